#pragma once
// The unavailabilities of the resources (the shared record and core are in
// Disponibilite.h). The file names the resource by its identifier; a
// record whose resource is unknown cannot be read.
//
// This module keeps the table, its section, the walk of the current
// resource's records and their deletion with the resource. Deleting them
// by command needs the right to modify a resource of that genre; the
// deletion of the resource itself, whose right was checked, takes them
// without another.
#include <cstdint>

#include "planning/tables/Disponibilite.h"

inline constexpr std::uint8_t kGenreTableDisponibiliteRessource = GT_IndisponibilitesRessources;

enum : std::uint32_t {
  CM_CREER_DISPONIBILITES_RESSOURCE_PAR_DEFAUT = 0x801d0000,
  CM_AJOUTER_INDISPONIBILITE_JOURS_RESSOURCE = 0x801d0001,
  CM_AJOUTER_INDISPONIBILITE_JOURS_LISTE_RESSOURCES = 0x801d0002,
  CM_RETIRER_INDISPONIBILITE_JOURS_RESSOURCE = 0x801d0003,
  CM_RETIRER_INDISPONIBILITE_JOURS_LISTE_RESSOURCES = 0x801d0004,
};

const TDescriptionTable& DescriptionDisponibiliteRessource();

class TModuleRessource;

class TModuleDisponibiliteRessource : public TModuleDisponibilite {
 public:
  explicit TModuleDisponibiliteRessource(TContextePlanning& contexte)
      : TModuleDisponibilite(DescriptionDisponibiliteRessource(), contexte) {}
  // The resources stop asking a module that is gone.
  ~TModuleDisponibiliteRessource() override;

  bool AllerADisponibiliteRessource(TIdentifiant identifiant) { return AllerA(identifiant); }

  // The records of one kind of the current resource whose weeks meet the
  // set (every one with `toutesSemaines`), in key order, each made current
  // until the action answers True; that answer. The resource is made
  // current again after each call; both positions are restored.
  bool ParcourirIndisponibilitesRessource(std::uint8_t genre, const TypeDomaineHebdomadaire& semaines,
                                          bool toutesSemaines, const TAction& action);
  using TModuleDisponibilite::SupprimerIndisponibilitesElement;
  // False when the selector is not the resources'.
  bool SupprimerIndisponibilitesElement(TNumeroArticle element, std::uint8_t selecteur) {
    return selecteur == kSelecteurRessources && SupprimerIndisponibilitesElement(element);
  }

  // The current resource given a copy of the unavailabilities of the first
  // resource of its genre (none when it is that resource); it stays
  // current.
  void CopierIndisponibilitesRessourceParDefaut();

  // The rectangle added to (taken from) the current resource, the base's
  // locked weeks left out, with the room rules; the code: 0 done, 1 done
  // in part (a room rule), 2 locked, 3 a change failed.
  std::uint8_t AjouterIndisponibiliteJoursRessourceCourante(const TRectangleIndisponibilite& rectangle);
  std::uint8_t RetirerIndisponibiliteJoursRessourceCourante(const TRectangleIndisponibilite& rectangle);

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;

 private:
  // What both rectangle workers start from: the current resource, the
  // request without the locked weeks, and its ranges.
  struct TRectangleRessource {
    TNumeroArticle Ressource;
    TRectangleIndisponibilite Rectangle;
    std::vector<TPlageIndisponibilite> Plages;
  };
  // 0 when the work may start; else the worker's code (2 locked, 3 no
  // current resource).
  std::uint8_t PreparerRectangle(const TRectangleIndisponibilite& demande, TRectangleRessource& travail);
  // Each range added (taken) under the command, no room rule; its code.
  std::uint8_t AppliquerRectangle(std::uint32_t commande, const TRectangleRessource& travail);
  TNumeroArticle GroupeDeSallesCourant();
  bool ParcourirSallesDuGroupeCourant(const TAction& action);
  TModuleRessource* Ressources() const;
};

TModuleDisponibiliteRessource& InstallerModuleDisponibiliteRessource(TContextePlanning& contexte);
// Its executors withdrawn (the core's once neither table is there), the
// module freed.
void RetirerModuleDisponibiliteRessource(TContextePlanning& contexte);
TModuleDisponibiliteRessource* ModuleDisponibiliteRessource();
