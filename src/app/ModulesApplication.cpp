#include "app/ModulesApplication.h"

#include "app/ApplicationServeur.h"
#include "app/BasesRecentes.h"
#include "app/FicheGlobales.h"
#include "platform/service/GestionnaireServices.h"

namespace {

// Whether a service manager answers is asked again in each run.
void InitialiserNoyau() { services::TServiceControlManager::ViderCache(); }

void InitialiserVrServeurPrincipalNouveau() {
  // No entry of the recent-bases menu is left from a previous run.
  ViderEntreesMenuBases();
}

void InitialiserEcrGlobale() { FicheGlobales = nullptr; }

const TModule kModules[] = {
    {"Noyau", &InitialiserNoyau, nullptr, true, false},
    {"VrServeurPrincipalNouveau", &InitialiserVrServeurPrincipalNouveau, nullptr, true, true},
    {"EcrGlobale", &InitialiserEcrGlobale, nullptr, true, false},
};

}  // namespace

std::span<const TModule> ModulesApplication() { return kModules; }
