/*
 * Binds the shared unavailability core to the table of courses. A walk starts from the current
 * course, turns it into the element that holds its records (its father when one is found), and
 * hands that element to the core. Installation puts the module in the context, registers the
 * executors and hangs a deletion cascade on the courses' module, provided that module is already
 * installed; the destructor takes the cascade off.
 */
#include "planning/tables/DisponibiliteCours.h"

#include "planning/base/ContextePlanning.h"
#include "planning/tables/Cours.h"
#include "planning/tables/RelationParenteCours.h"

const TDescriptionTable& DescriptionDisponibiliteCours() {
  static const TDescriptionTable description = DescriptionDisponibilite(
      "DisponibiliteCours", MC_DisponibiliteCours, kGenreTableDisponibiliteCours, ".ICR", GT_Cours);
  return description;
}

TModuleCours* TModuleDisponibiliteCours::Cours() const {
  return ModulePlanning<TModuleCours>(Contexte(), GT_Cours);
}

TNumeroArticle TModuleDisponibiliteCours::ElementCoursCourant() const {
  TModuleCours* c = Cours();
  if (!c || !c->Table()) return TNumeroArticle();
  const TNumeroArticle cours = c->NumeroCourant();
  if (cours.Valeur == 0) return cours;
  auto* parentes = ModulePlanning<TModuleRelationParenteCours>(Contexte(), GT_RelationsCoursParent);
  if (!parentes || !parentes->Table()) return cours;
  // The guard puts the courses' cursor back whatever the search for the father does to it; the
  // number to fall back on was read before.
  TCurseurSauve garde(c);
  const TNumeroArticle pere = parentes->NumeroCoursPere();
  return pere.Valeur != 0 ? pere : cours;
}

bool TModuleDisponibiliteCours::ParcourirIndisponibilitesCours(std::uint8_t genre,
                                                               const TypeDomaineHebdomadaire& semaines,
                                                               bool toutesSemaines, const TAction& action) {
  TModuleCours* c = Cours();
  const TNumeroArticle element = ElementCoursCourant();
  if (!c || element.Valeur == 0) return false;
  const TNumeroArticle cours = c->NumeroCourant();
  const bool fin = ParcourirIndisponibilitesElement(element, genre, semaines, toutesSemaines, [&] {
    const bool f = action();
    // The action may move the courses' cursor, so the course is selected again before the core
    // goes on to the next record.
    c->AllerACours(cours);
    return f;
  });
  c->AllerACours(cours);
  return fin;
}

TModuleDisponibiliteCours& InstallerModuleDisponibiliteCours(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleDisponibiliteCours>(contexte);
  TModuleDisponibiliteCours& disponibilites = *module;
  contexte.Modules[kGenreTableDisponibiliteCours] = std::move(module);
  disponibilites.EnregistrerExecuteur();
  EnregistrerExecuteurAutorisation(contexte);
  // A deleted course takes its records (a child has none of its own).
  if (auto* cours = ModulePlanning<TModuleCours>(contexte, GT_Cours))
    cours->AjouterCascadeSuppression(kGenreTableDisponibiliteCours, [&disponibilites](TNumeroArticle n) {
      disponibilites.SupprimerIndisponibilitesElement(n);
    });
  return disponibilites;
}

TModuleDisponibiliteCours::~TModuleDisponibiliteCours() {
  if (TModuleCours* cours = Cours()) cours->RetirerCascadeSuppression(kGenreTableDisponibiliteCours);
}

void RetirerModuleDisponibiliteCours(TContextePlanning& contexte) {
  contexte.Commandes.EnregistrerExecuteur(MC_DisponibiliteCours, nullptr);
  // The slot must be empty before the next call: the shared executor is withdrawn only once
  // neither table's module is there.
  contexte.Modules[kGenreTableDisponibiliteCours].reset();
  RetirerExecuteurAutorisation(contexte);
}

TModuleDisponibiliteCours* ModuleDisponibiliteCours() {
  return ModulePlanning<TModuleDisponibiliteCours>(kGenreTableDisponibiliteCours);
}
