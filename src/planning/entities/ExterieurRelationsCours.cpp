/*
 * Relays what the course, relation and unavailability tables ask to the module that knows: course
 * locks, room access, compaction or week marking. The modules are looked up at each call, so a
 * missing one means "not locked" and not a failure. Plugging fills empty pointers with the
 * addresses of static objects, and unplugging compares those same addresses, so an answerer set by
 * someone else survives both.
 */
#include "planning/entities/ExterieurRelationsCours.h"

#include "planning/base/ContextePlanning.h"
#include "planning/entities/CompactageCours.h"
#include "planning/entities/PlacementCours.h"
#include "planning/entities/ProtectionCours.h"
#include "planning/tables/ProtectionRessource.h"

namespace {

// Built at the first call and kept until the program ends, so its address can serve both as the
// plugged pointer and as the mark of ownership tested when unplugging.
TExterieurRelationsCours& Exterieur() {
  static TExterieurRelationsCours exterieur;
  return exterieur;
}

TProtectionsIndisponibilites& Protections() {
  static TProtectionsIndisponibilites protections;
  return protections;
}

TModuleRelationCours* Relations(TContextePlanning& contexte) {
  return ModulePlanning<TModuleRelationCours>(contexte, kGenreTableRelationCours);
}

bool CoursCourantProtege() {
  TModuleProtectionCours* protections = ModuleProtectionCours();
  return protections && protections->CoursProtege();
}

}  // namespace

bool TExterieurRelationsCours::CoursProtege() { return CoursCourantProtege(); }
bool TProtectionsIndisponibilites::CoursProtege() { return CoursCourantProtege(); }

void TExterieurRelationsCours::MarquerSemainesModifieesRessourcesCours() {
  MarquerSemainesModifieesRessourcesCoursCourant(1, TypeDomaineHebdomadaire(), false);
}

// The relation table reaches the compaction through here; the mark is evaluated on the course
// under the cursor, so the caller must already stand on it.
void TExterieurRelationsCours::EvaluerCompactabiliteCoursCourant() {
  CompactageCours().EvaluerCompactabiliteCoursCourant();
}

bool TExterieurRelationsCours::RessourceNumeroProtegee(TNumeroArticle ressource) {
  TModuleProtectionRessource* acces = ModuleProtectionRessource();
  return acces && acces->RessourceNumeroProtegee(ressource);
}

bool TSallesProtegees::RessourceProtegee(TNumeroArticle ressource) {
  TModuleProtectionRessource* acces = ModuleProtectionRessource();
  return acces && acces->RessourceNumeroProtegee(ressource);
}

TSallesProtegees& SallesProtegees() {
  static TSallesProtegees salles;
  return salles;
}

bool TProtectionsIndisponibilites::RessourceProtegee() {
  TModuleProtectionRessource* acces = ModuleProtectionRessource();
  return acces && acces->RessourceProtegee();
}

void BrancherExterieurRelationsCours(TContextePlanning& contexte) {
  if (TModuleProtectionCours* cours = ModuleProtectionCours(); cours && !cours->RessourcesProtegees)
    cours->RessourcesProtegees = &SallesProtegees();
  if (TModuleRelationCours* relations = Relations(contexte); relations && !relations->Exterieur)
    relations->Exterieur = &Exterieur();
  // Both unavailability tables, of the courses and of the resources, share one stateless object.
  for (std::uint8_t selecteur : {kSelecteurCours, kSelecteurRessources})
    if (TModuleDisponibilite* d = ModuleDisponibilite(contexte, selecteur); d && !d->Protections)
      d->Protections = &Protections();
}

void DebrancherExterieurRelationsCours(TContextePlanning& contexte) {
  if (TModuleProtectionCours* cours = ModuleProtectionCours(); cours && cours->RessourcesProtegees == &SallesProtegees())
    cours->RessourcesProtegees = nullptr;
  if (TModuleRelationCours* relations = Relations(contexte); relations && relations->Exterieur == &Exterieur())
    relations->Exterieur = nullptr;
  // Each table is tested by itself, as one may hold another answerer while the other holds ours.
  for (std::uint8_t selecteur : {kSelecteurCours, kSelecteurRessources})
    if (TModuleDisponibilite* d = ModuleDisponibilite(contexte, selecteur); d && d->Protections == &Protections())
      d->Protections = nullptr;
}
