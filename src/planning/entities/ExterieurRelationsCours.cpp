#include "planning/entities/ExterieurRelationsCours.h"

#include "planning/base/ContextePlanning.h"
#include "planning/entities/ProtectionCours.h"

namespace {

TExterieurRelationsCours& Exterieur() {
  static TExterieurRelationsCours exterieur;
  return exterieur;
}

TModuleRelationCours* Relations(TContextePlanning& contexte) {
  return dynamic_cast<TModuleRelationCours*>(contexte.Modules[kGenreTableRelationCours].get());
}

}  // namespace

bool TExterieurRelationsCours::CoursProtege() {
  TModuleProtectionCours* protections = ModuleProtectionCours();
  return protections && protections->CoursProtege();
}

void BrancherExterieurRelationsCours(TContextePlanning& contexte) {
  if (TModuleRelationCours* relations = Relations(contexte); relations && !relations->Exterieur)
    relations->Exterieur = &Exterieur();
}

void DebrancherExterieurRelationsCours(TContextePlanning& contexte) {
  if (TModuleRelationCours* relations = Relations(contexte); relations && relations->Exterieur == &Exterieur())
    relations->Exterieur = nullptr;
}
