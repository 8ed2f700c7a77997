/*
 * Binds the shared unavailability core to the table of resources. Walks start from the current
 * resource and go through the core's walk by element; the current resource can also be given a
 * copy of the records of the first resource of its genre. Installation hands the resources' module
 * a callback that deletes a resource's records, if that module is already there, and the
 * destructor clears it because it refers to this object.
 */
#include "planning/tables/DisponibiliteRessource.h"

#include "planning/base/ContextePlanning.h"
#include "planning/tables/Ressource.h"

const TDescriptionTable& DescriptionDisponibiliteRessource() {
  static const TDescriptionTable description = DescriptionDisponibilite(
      "DisponibiliteRessource", MC_DisponibiliteRessource, kGenreTableDisponibiliteRessource, ".IRS", GT_Ressources);
  return description;
}

TModuleRessource* TModuleDisponibiliteRessource::Ressources() const {
  return ModulePlanning<TModuleRessource>(Contexte(), GT_Ressources);
}

bool TModuleDisponibiliteRessource::ParcourirIndisponibilitesRessource(std::uint8_t genre,
                                                                       const TypeDomaineHebdomadaire& semaines,
                                                                       bool toutesSemaines, const TAction& action) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table() || r->NumeroCourant().Valeur == 0) return false;
  const TNumeroArticle ressource = r->NumeroCourant();
  TPositionSauvee garde(r->Table());
  return ParcourirIndisponibilitesElement(ressource, genre, semaines, toutesSemaines, [&] {
    const bool fin = action();
    // An action that moves to another resource would leave the next call on the wrong one; the
    // guard above only acts at the end of the walk.
    r->AllerARessource(ressource);
    return fin;
  });
}

void TModuleDisponibiliteRessource::CopierIndisponibilitesRessourceParDefaut() {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table() || r->NumeroCourant().Valeur == 0) return;
  const TNumeroArticle cible = r->NumeroCourant();
  TNumeroArticle source;
  {
    // The guard's block ends before the copy, so the target is current again by then. With no
    // resource found, the source stays 0 and nothing is copied.
    TCurseurSauve garde(r);
    if (r->ChercherPremiereRessourceDuGenre(r->ArticleCourant().Genre)) source = r->NumeroCourant();
  }
  if (source.Valeur != 0) CopierIndisponibilites(source, cible);
}

TModuleDisponibiliteRessource& InstallerModuleDisponibiliteRessource(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleDisponibiliteRessource>(contexte);
  TModuleDisponibiliteRessource& disponibilites = *module;
  contexte.Modules[kGenreTableDisponibiliteRessource] = std::move(module);
  disponibilites.EnregistrerExecuteur();
  EnregistrerExecuteurAutorisation(contexte);
  if (auto* ressources = ModulePlanning<TModuleRessource>(contexte, GT_Ressources))
    ressources->SupprimerIndisponibilites = [&disponibilites](TNumeroArticle ressource) {
      disponibilites.SupprimerIndisponibilitesElement(ressource);
    };
  return disponibilites;
}

TModuleDisponibiliteRessource::~TModuleDisponibiliteRessource() {
  if (auto* ressources = ModulePlanning<TModuleRessource>(Contexte(), GT_Ressources))
    ressources->SupprimerIndisponibilites = nullptr;
}

void RetirerModuleDisponibiliteRessource(TContextePlanning& contexte) {
  contexte.Commandes.EnregistrerExecuteur(MC_DisponibiliteRessource, nullptr);
  contexte.Modules[kGenreTableDisponibiliteRessource].reset();
  RetirerExecuteurAutorisation(contexte);
}

TModuleDisponibiliteRessource* ModuleDisponibiliteRessource() {
  if (!ContextePlanningExiste()) return nullptr;
  // An empty slot gives null, as does a module of another type.
  return dynamic_cast<TModuleDisponibiliteRessource*>(
      ContextePlanning().Modules[kGenreTableDisponibiliteRessource].get());
}
