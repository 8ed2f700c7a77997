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
  CM_AJOUTER_INDISPONIBILITE_JOURS_COURS = 0x801e0001,
  CM_AJOUTER_INDISPONIBILITE_JOURS_LISTE_COURS = 0x801e0002,
  CM_RETIRER_INDISPONIBILITE_JOURS_COURS = 0x801e0003,
  CM_RETIRER_INDISPONIBILITE_JOURS_LISTE_COURS = 0x801e0004,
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

  // The rectangle added to (or taken from) the current course's father;
  // the code: 0 done, 2 locked, 3 a change failed. The course stays
  // current.
  std::uint8_t ChangerIndisponibiliteJoursCoursCourant(bool ajouter, const TRectangleIndisponibilite& rectangle);
  // The places of the current course's records of that kind that meet
  // weeks 1 to 52.
  void EnsemblePlacesIndisponibilitesCours(TypeEnsemblePlaces& ensemble, std::uint8_t genre);
  // The current course's records of that kind in those weeks replaced by
  // the places of the set (read under the file's grid, and converted, while
  // a base read with another grid is loaded); False.
  bool DefinirIndisponibilitesCoursDepuisPlaces(const TypeEnsemblePlaces& ensemble, std::uint8_t genre,
                                                const TypeDomaineHebdomadaire& semaines);

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;

 private:
  TModuleCours* Cours() const;
};

TModuleDisponibiliteCours& InstallerModuleDisponibiliteCours(TContextePlanning& contexte);
void RetirerModuleDisponibiliteCours(TContextePlanning& contexte);
TModuleDisponibiliteCours* ModuleDisponibiliteCours();
