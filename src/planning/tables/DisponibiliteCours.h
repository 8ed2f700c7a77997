#pragma once
// The unavailabilities of the courses (the shared record and core are in
// Disponibilite.h). A course's unavailabilities are always its father's:
// the records name the father, and every child reads them there. The file
// names the course by its identifier; a record whose course is unknown
// cannot be read.
#include <cstdint>

#include "planning/tables/Disponibilite.h"

inline constexpr std::uint8_t kGenreTableDisponibiliteCours = GT_IndisponibilitesCours;

enum : std::uint32_t {
  CM_CREER_DISPONIBILITES_COURS_PAR_DEFAUT = 0x801e0000,
};

const TDescriptionTable& DescriptionDisponibiliteCours();

class TModuleCours;

class TModuleDisponibiliteCours : public TModuleDisponibilite {
 public:
  explicit TModuleDisponibiliteCours(TContextePlanning& contexte)
      : TModuleDisponibilite(DescriptionDisponibiliteCours(), contexte) {}
  // The courses stop asking a module that is gone.
  ~TModuleDisponibiliteCours() override;

  bool AllerADisponibiliteCours(TIdentifiant identifiant) { return AllerA(identifiant); }
  // The element of the current course: its father's record number (its
  // own for a course that is not a child, or a child without its father);
  // 0 without a current course.
  TNumeroArticle ElementCoursCourant() const;
  // The records of one kind of the current course's father, as the
  // resources' walk; the current course is made current again after each
  // call and at the end.
  bool ParcourirIndisponibilitesCours(std::uint8_t genre, const TypeDomaineHebdomadaire& semaines,
                                      bool toutesSemaines, const TAction& action);

 private:
  TModuleCours* Cours() const;
};

TModuleDisponibiliteCours& InstallerModuleDisponibiliteCours(TContextePlanning& contexte);
void RetirerModuleDisponibiliteCours(TContextePlanning& contexte);
TModuleDisponibiliteCours* ModuleDisponibiliteCours();
