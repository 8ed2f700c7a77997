#include "planning/entities/ExterieurRelationsCours.h"

#include "planning/base/ContextePlanning.h"
#include "planning/entities/ProtectionCours.h"

namespace {

TExterieurRelationsCours& Exterieur() {
  static TExterieurRelationsCours exterieur;
  return exterieur;
}

TProtectionsIndisponibilites& Protections() {
  static TProtectionsIndisponibilites protections;
  return protections;
}

TModuleRelationCours* Relations(TContextePlanning& contexte) {
  return dynamic_cast<TModuleRelationCours*>(contexte.Modules[kGenreTableRelationCours].get());
}

bool CoursCourantProtege() {
  TModuleProtectionCours* protections = ModuleProtectionCours();
  return protections && protections->CoursProtege();
}

}  // namespace

bool TExterieurRelationsCours::CoursProtege() { return CoursCourantProtege(); }
bool TProtectionsIndisponibilites::CoursProtege() { return CoursCourantProtege(); }

void BrancherExterieurRelationsCours(TContextePlanning& contexte) {
  if (TModuleRelationCours* relations = Relations(contexte); relations && !relations->Exterieur)
    relations->Exterieur = &Exterieur();
  for (std::uint8_t selecteur : {kSelecteurCours, kSelecteurRessources})
    if (TModuleDisponibilite* d = ModuleDisponibilite(contexte, selecteur); d && !d->Protections)
      d->Protections = &Protections();
}

void DebrancherExterieurRelationsCours(TContextePlanning& contexte) {
  if (TModuleRelationCours* relations = Relations(contexte); relations && relations->Exterieur == &Exterieur())
    relations->Exterieur = nullptr;
  for (std::uint8_t selecteur : {kSelecteurCours, kSelecteurRessources})
    if (TModuleDisponibilite* d = ModuleDisponibilite(contexte, selecteur); d && d->Protections == &Protections())
      d->Protections = nullptr;
}
