#pragma once
// What the resource actions and the group checks ask of the relations
// between resources: the resources whose courses are bound to those of the
// current resource, its containers of a genre, and whether one resource
// contains another. Each walk makes every resource it visits current for
// the action, stops at the first True (its answer) and restores the
// positions it moved.
#include <cstdint>
#include <functional>

#include "network/bases/Identifiants.h"

class IRessourcesLiees {
 public:
  virtual ~IRessourcesLiees() = default;
  // A group's or a class's members, a room group's rooms; for a part, the
  // part itself then the parts linked to it (of its class, or of any class
  // with the other-classes flag); with that flag, a class also reaches the
  // resources of other classes linked to it.
  virtual bool ParcourirRessourcesLiees(bool autresClasses, const std::function<bool()>& action) = 0;
  // The containers of that genre of the current resource.
  virtual bool ParcourirRessourcesLieesListe(std::uint8_t genre, const std::function<bool()>& action) = 0;
  // Whether the first resource contains the second.
  virtual bool RelationEntre(TNumeroArticle premier, TNumeroArticle second) = 0;
};

// The context's when it holds one; else the walks of the relations' table,
// null when that table is not installed.
IRessourcesLiees* RessourcesLiees();
