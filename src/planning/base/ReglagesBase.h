#pragma once
// The commands of the base-wide settings: modules 0x01 (base parameters),
// 0x02 (working days), 0x03 (half-board) and 0x04 (hour labels), over the
// parameters and the grid of the planning context.
//
// Every setter follows one sequence:
//   1. the new value compared with the current one: when equal, False and
//      nothing pushed, stored, written or sent;
//   2. the code pushed (popped on every way out);
//   3. the value stored, the change marked (the parameters' modified flag,
//      or the work session of the base);
//   4. the side effects of the setter;
//   5. the request sent to every logged-in client;
//   6. True.
// The executors read every parameter through the bounded reader first (a
// short request changes nothing), run the setter, then write the parameters
// file of the base (module 0x01 and 0x02 after any code, 0x03 and 0x04
// after a change).
//
// Folders and file names that requests set are names under the server's
// root folder (TParametresBase::RacineDossiers); only an administrator
// changes them, and a name that is empty, absolute, holds "..", or leaves the
// root through a symbolic link is refused.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "planning/base/ParametresBase.h"

class TContextePlanning;

// What a client's request of a setting asks (checked before anything is
// read or written): the settings of the placement (the locked weeks, the
// spacings, the grouping around half-board, half-board, the hour labels)
// the right to modify courses; every other setting an administrator. True
// outside a change a client asked for itself.
bool ReglageAutorise(std::uint32_t code);

// The full path of `relatif` under `racine`, or empty when it is refused.
String CheminSousRacine(const String& racine, std::string_view relatif);

class TReglagesBase {
 public:
  explicit TReglagesBase(TContextePlanning& contexte) : contexte_(contexte) {}

  // --- module 0x01
  bool ModifierPremiereDate(double date);
  bool ModifierDomaineVerrouillage(const TypeDomaineVerrouillage& domaine);
  // Adds to the locked weeks every week of the base before the current one
  // (at most 53); False when none is past or nothing changed.
  bool VerrouillerSemainesPassees();
  // The automatic closing of the weeks gone by: with the base's automatic
  // closing on, VerrouillerSemainesPassees; otherwise nothing (False).
  bool CloturerSemainesEcoulees();
  bool ModifierNomEtablissement(std::string_view nom);
  bool ModifierApportProfesseurAnnuel(bool valeur);
  // The 32-bit teacher-service values (codes 0x80010201 to 0x8001020C), the
  // spacings and the half day (0x80010300 to 0x80010302), the days of the journal.
  bool ModifierEntier(std::uint32_t code, std::int32_t valeur);
  // The Booleans of codes 0x80010304, 0500, 0600, 0800, 0401, 0700, 0B00, 0D00, 0E00.
  bool ModifierBooleen(std::uint32_t code, bool valeur);
  bool ModifierFichierRacineHTML(std::string_view nom);
  bool ModifierParametresSauvegarde(const TypeParametresSauvegarde& valeur);
  bool ModifierParametresArchivage(const TypeParametresArchivage& valeur);
  // The same from the server's own settings form, which keeps its folders
  // under the root itself (a full path there, as the defaults hold).
  bool RemettreParametresSauvegarde(const TypeParametresSauvegarde& valeur);
  bool RemettreParametresArchivage(const TypeParametresArchivage& valeur);
  bool ModifierParametresExportAuto(const TypeParametresExportAutoQuellar& valeur);
  bool SupprimerJournauxInutiles();
  // --- module 0x02; a set without any weekday is refused (the grid needs a day)
  bool ModifierJoursOuvres(std::uint8_t jours);
  // --- module 0x03
  bool ModifierDemiPension(std::uint32_t code, std::uint32_t valeur);
  // --- module 0x04: ligne 0 or 1, place 0 .. PlacesParJour
  bool ModifierLibelleHeure(std::int32_t ligne, std::int32_t place, std::string_view libelle);
  bool ModifierVisibiliteLibelleHeure(std::uint32_t code, std::int32_t ligne, std::int32_t place, bool visible);
  // The grid of the grid dialog: hours per day and places per hour (the site
  // settings back to their defaults when either changes); False for a grid
  // that is not valid.
  bool ModifierGrille(std::int32_t heuresParJour, std::int32_t placesParHeure);

  bool ExecuterCommandeParametres(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                  const std::uint8_t* parametre);
  bool ExecuterCommandeJoursOuvres(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                   const std::uint8_t* parametre);
  bool ExecuterCommandeDemiPension(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                   const std::uint8_t* parametre);
  bool ExecuterCommandeLibelleHeure(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                    const std::uint8_t* parametre);

 private:
  TParametresBase& P() const;
  bool DossierAccepte(std::string_view ancien, std::string_view nouveau) const;
  void DebuterSessionDeTravail() const;

  TContextePlanning& contexte_;
};

// Registers the four executors in the context's dispatcher.
void InstallerReglagesBase(TContextePlanning& contexte);
// The parameters file of network base 0 written, its error ignored: outside
// a save job the control file refuses, and the next save writes them.
void EnregistrerParametresBase();
