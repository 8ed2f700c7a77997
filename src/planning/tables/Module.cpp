/*
 * Adapts the description shared with the cursus to the modules, and adds creation from a label
 * alone. That creation is read by hand in ExecuterAutreCommande, while the rest follows the
 * generic table code.
 */
#include "planning/tables/Module.h"

#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/RelationCursusModule.h"

const TDescriptionTable& DescriptionModule() {
  static const TDescriptionTable description = [] {
    TDescriptionTable d = DescriptionCursusModule("Module", MC_Module, kGenreTableModule, ".MDL");
    // The creation from the file form is 0x0101; 0x0100 takes the label alone.
    for (TLigneCommande& ligne : d.Commandes)
      if (ligne.Genre == TGenreCommande::Creer) ligne.Operation = 0x0101;
    return d;
  }();
  return description;
}

// Without the relations table, no module counts as used.
bool TModuleModule::Utilise(TNumeroArticle numero) {
  TModuleRelationCursusModule* relations = Relations();
  return relations && relations->ModuleUtilise(numero);
}

// Removes the subject contributions and the family relations that name this module, while its
// number is still its own.
void TModuleModule::AvantSuppression(TNumeroArticle numero) {
  if (!References) return;
  References->SupprimerApportsMatiere(kGenreApportModule, numero);
  References->SupprimerRelationsFamille(kGenreFamilleModule, numero);
}

// Any other code is answered False; a label that cannot be read creates nothing.
bool TModuleModule::ExecuterAutreCommande(std::uint32_t code, std::uint32_t, TLecteurParametres& lecteur) {
  if (code != CM_CREER_MODULE) return false;
  std::string_view libelle;
  return lecteur.ChaineCourte(libelle) && CreerModule(libelle);
}

TModuleModule& InstallerModuleModule(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleModule>(contexte);
  TModuleModule& modules = *module;
  contexte.Modules[kGenreTableModule] = std::move(module);
  modules.EnregistrerExecuteur();
  return modules;
}

TModuleModule* ModuleModule() {
  return ModulePlanning<TModuleModule>(kGenreTableModule);
}
