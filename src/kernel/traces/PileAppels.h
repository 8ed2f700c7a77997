#pragma once
// The call stack of the calling thread, captured for a log when something
// goes wrong, and its text: each frame's code address and, when the program
// carries debug information, its unit, line, routine and frame variables.
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/objects/Objet.h"

class TAppel : public TObject {
 public:
  std::uintptr_t Adresse = 0;  // the return address minus 4, inside the calling instruction
  std::uintptr_t Debut = 0;    // where the copied stack bytes began
  std::int32_t Taille = 0;
  std::vector<std::uint8_t> Octets;  // the frame's bytes; the caller's frame pointer is at their end

  // Widths of the unit and line columns (0 leaves the column out).
  String EnChaine(std::int32_t largeurUnite, std::int32_t largeurLigne, bool avecVariables) const;
};

class TPileDAppel : public TObject {
 public:
  // Frames are numbered from this constructor's own, 0; the first `aSauter` are left out.
  explicit TPileDAppel(std::int32_t aSauter);
  TPileDAppel() = default;

  std::int32_t Nombre() const { return std::int32_t(Appels.size()); }
  // CR LF, then one numbered line per frame, each ended by CR LF.
  String EnChaine() const;

  std::vector<std::unique_ptr<TAppel>> Appels;
};

// Called once at start by the planning base layer; there is nothing to install.
void InstallerDebogage();

// Tells whether the application's main window is being destroyed, when the
// window layer has one: nothing is captured then.
using TypeTestFenetrePrincipaleEnDestruction = bool (*)();
extern TypeTestFenetrePrincipaleEnDestruction TestFenetrePrincipaleEnDestruction;

void FinaliserPileAppels();
