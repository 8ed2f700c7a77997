#include "planning/tables/ModulesPlanningTables.h"

#include "planning/base/ContextePlanning.h"
#include "planning/tables/Civilite.h"
#include "planning/tables/Discipline.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/ModaliteAdmission.h"
#include "planning/tables/Pays.h"

namespace {

// A table module's exit: no executor of its commands left, the module freed.
void Retirer(std::uint8_t module, std::uint8_t genre) {
  if (!ContextePlanningExiste()) return;
  TContextePlanning& contexte = ContextePlanning();
  contexte.Commandes.EnregistrerExecuteur(module, nullptr);
  contexte.Modules[genre].reset();
}

void InitialiserCivilite() { InstallerModuleCivilite(ContextePlanning()); }
void FinaliserCivilite() { Retirer(MC_Civilite, kGenreTableCivilite); }

void InitialiserModaliteAdmission() { InstallerModuleModaliteAdmission(ContextePlanning()); }
void FinaliserModaliteAdmission() { Retirer(MC_ModaliteAdmission, kGenreTableModaliteAdmission); }

void InitialiserLieu() { InstallerModuleLieu(ContextePlanning()); }
void FinaliserLieu() { Retirer(MC_Lieu, kGenreTableLieu); }

void InitialiserDiscipline() { InstallerModuleDiscipline(ContextePlanning()); }
void FinaliserDiscipline() {
  if (ContextePlanningExiste()) ContextePlanning().ModuleDiscipline.reset();
}

void InitialiserPays() { InstallerModulePays(ContextePlanning()); }

void FinaliserPays() {
  if (!ContextePlanningExiste()) return;
  TContextePlanning& contexte = ContextePlanning();
  contexte.Commandes.EnregistrerExecuteur(MC_Pays, nullptr);
  contexte.Modules[kGenreTablePays].reset();
}

const TModule kModules[] = {
    {"SupCivilite", &InitialiserCivilite, &FinaliserCivilite},
    {"SupModaliteAdmission", &InitialiserModaliteAdmission, &FinaliserModaliteAdmission},
    {"SupPays", &InitialiserPays, &FinaliserPays},
    {"SupLieu", &InitialiserLieu, &FinaliserLieu},
    {"SupDiscipline", &InitialiserDiscipline, &FinaliserDiscipline},
};

}  // namespace

std::span<const TModule> ModulesPlanningTables() { return kModules; }
