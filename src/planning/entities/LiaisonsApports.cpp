/*
 * Lets planning tables reach the subject contributions and their periods without holding pointers
 * to those modules. Brancher puts the member objects into the tables' References slots and sets
 * lambdas in their hooks; a table then calls through these, and the module concerned is looked up
 * at that moment by Apports or Periodes. When it or its table is missing, the call does nothing or
 * answers false. Debrancher recognises its own objects by address, so both calls must go through
 * the same TLiaisonsApports.
 */
#include "planning/entities/LiaisonsApports.h"

#include "planning/base/ContextePlanning.h"
#include "planning/entities/ApportMatiere.h"
#include "planning/entities/RelationApportPeriode.h"
#include "planning/tables/Calendrier.h"
#include "planning/tables/Module.h"
#include "planning/tables/Ressource.h"

namespace {

// A module without a table counts as missing, so callers test one pointer for both conditions.
TModuleApportMatiere* Apports() {
  TModuleApportMatiere* a = ModuleApportMatiere();
  return a && a->Table() ? a : nullptr;
}
TModuleRelationApportPeriode* Periodes() {
  TModuleRelationApportPeriode* p = ModuleRelationApportPeriode();
  return p && p->Table() ? p : nullptr;
}
// The periods of every contribution the walk selects.
template <class Parcourir>
void SupprimerPeriodesDes(Parcourir&& parcourir) {
  // Both modules are needed: the contributions to select from and the periods to delete from. If
  // either is missing, nothing is deleted.
  TModuleApportMatiere* apports = Apports();
  TModuleRelationApportPeriode* periodes = Periodes();
  if (!apports || !periodes) return;
  std::vector<TNumeroArticle> liste;
  // Numbers are gathered first and periods deleted after the walk, so no deletion runs while the
  // contributions are being walked. The comma expression makes the callback return false after
  // each push, whereas a true return is how ConflitApports reports a find.
  parcourir(*apports, [&] { return liste.push_back(apports->NumeroCourant()), false; });
  for (TNumeroArticle a : liste) periodes->SupprimerRelationsApportPeriodeDApport(a);
}

}  // namespace

TLiaisonsApports& LiaisonsApports() {
  static TLiaisonsApports liaisons;
  return liaisons;
}

bool TLiaisonsApports::TTypologies::ADesApportsMatiere(TNumeroArticle typologie) {
  TModuleApportMatiere* apports = Apports();
  return apports && apports->ADesApportsMatiere(typologie);
}

void TLiaisonsApports::TTypologies::SupprimerRelationsApportsPeriodes(TNumeroArticle typologie) {
  SupprimerPeriodesDes([typologie](TModuleApportMatiere& a, const std::function<bool()>& action) {
    a.ParcourirApportsMatiereDeTypologie(typologie, action);
  });
}

bool TLiaisonsApports::TRelations::ConflitApports(TNumeroArticle cursus, TNumeroArticle module) {
  TModuleApportMatiere* apports = Apports();
  if (!apports) return false;
  // The conflict check takes a list of cursus; here it holds just the one being related.
  const TNumeroArticle liste[] = {cursus};
  // The callback's true means a conflicting contribution, and the walk's result is handed back as
  // the answer. A module with no contributions therefore has no conflict.
  return apports->ParcourirApportsMatiereElement(module, kGenreApportModule, [&] {
    const TArticleApportMatiere& a = apports->ArticleCourant();
    return apports->ConflitApportMatiere(TNumeroArticle(a.Matiere), TNumeroArticle(a.Typologie), liste);
  });
}

void TLiaisonsApports::TRelations::SupprimerRelationsApportsPeriodes(TNumeroArticle module) {
  SupprimerPeriodesDes([module](TModuleApportMatiere& a, const std::function<bool()>& action) {
    a.ParcourirApportsMatiereElement(module, kGenreApportModule, action);
  });
}

void TLiaisonsApports::TCursusModules::SupprimerApportsMatiere(std::uint8_t genreElement, TNumeroArticle element) {
  if (TModuleApportMatiere* apports = Apports()) apports->SupprimerApportsMatiereElement(element, genreElement);
}

void TLiaisonsApports::Brancher(TContextePlanning& contexte) {
  // The address test makes a second call harmless: without it avant would receive typologies_
  // itself, and a forwarded call such as PlacesParHeure would recurse without end.
  if (auto* t = ModulePlanning<TModuleTypologieCours>(contexte, GT_TypologiesCours);
      t && t->References != &typologies_) {
    typologies_.avant = t->References;
    t->References = &typologies_;
  }
  // relations_ has no avant to forward to, so it takes the slot only when empty and leaves an
  // interface already there in place.
  if (auto* r = ModulePlanning<TModuleRelationCursusModule>(contexte, GT_RelationsCursusModule);
      r && !r->References)
    r->References = &relations_;
  // cursus_ and modules_ are two objects of one class because each table may have held a different
  // interface, and each needs its own avant.
  if (auto* c = ModulePlanning<TModuleCursusModule>(contexte, GT_Cursus); c && c->References != &cursus_) {
    cursus_.avant = c->References;
    c->References = &cursus_;
  }
  if (auto* m = ModulePlanning<TModuleCursusModule>(contexte, GT_Modules);
      m && m->References != &modules_) {
    modules_.avant = m->References;
    m->References = &modules_;
  }
  // The GT_Modules entry is fetched a second time under another type, since the conversion hook
  // belongs to TModuleModule and References to TModuleCursusModule.
  if (auto* m = ModulePlanning<TModuleModule>(contexte, GT_Modules))
    m->ConvertirApportsMatiere = [] {
      if (TModuleApportMatiere* apports = Apports()) apports->ConvertirApportsMatiere();
    };
  if (auto* r = ModulePlanning<TModuleRessource>(contexte, GT_Ressources)) {
    r->CopierPeriodesRessource = [](TNumeroArticle source, TNumeroArticle copie) {
      if (TModuleRelationApportPeriode* p = Periodes()) p->CopierRelationsApportPeriode(source, copie);
    };
    r->SupprimerPeriodesRessource = [](TNumeroArticle ressource) {
      if (TModuleRelationApportPeriode* p = Periodes()) p->SupprimerRelationsApportPeriodeDeRessource(ressource);
    };
    // The cascade is filed under the period table's genre, the same key Debrancher passes to
    // withdraw it.
    r->AjouterCascadeSuppression(kGenreTableRelationApportPeriode, [](TNumeroArticle ressource) {
      if (TModuleRelationApportPeriode* p = Periodes()) p->SupprimerRelationsApportPeriodeDeRessource(ressource);
    });
  }
  if (auto* c = ModulePlanning<TModuleCalendrier>(contexte, GT_Calendriers))
    c->DetacherPeriodesCalendrier = [](TNumeroArticle calendrier) {
      if (TModuleRelationApportPeriode* p = Periodes()) p->DetacherRelationsApportPeriodeDeCalendrier(calendrier);
    };
}

// An interface is given back only where the slot still holds this object's answer; one installed
// over it since is left alone. The function hooks have no such test and are cleared outright.
void TLiaisonsApports::Debrancher(TContextePlanning& contexte) {
  if (auto* t = ModulePlanning<TModuleTypologieCours>(contexte, GT_TypologiesCours);
      t && t->References == &typologies_)
    t->References = typologies_.avant;
  if (auto* r = ModulePlanning<TModuleRelationCursusModule>(contexte, GT_RelationsCursusModule);
      r && r->References == &relations_)
    r->References = nullptr;
  if (auto* c = ModulePlanning<TModuleCursusModule>(contexte, GT_Cursus); c && c->References == &cursus_)
    c->References = cursus_.avant;
  if (auto* m = ModulePlanning<TModuleCursusModule>(contexte, GT_Modules);
      m && m->References == &modules_)
    m->References = modules_.avant;
  if (auto* m = ModulePlanning<TModuleModule>(contexte, GT_Modules)) m->ConvertirApportsMatiere = nullptr;
  if (auto* r = ModulePlanning<TModuleRessource>(contexte, GT_Ressources)) {
    r->CopierPeriodesRessource = nullptr;
    r->SupprimerPeriodesRessource = nullptr;
    r->RetirerCascadeSuppression(kGenreTableRelationApportPeriode);
  }
  if (auto* c = ModulePlanning<TModuleCalendrier>(contexte, GT_Calendriers))
    c->DetacherPeriodesCalendrier = nullptr;
  // Cleared last, because the restorations above read these pointers. From here on a forwarded
  // question gets the default answer: 0, an empty string or false.
  typologies_.avant = nullptr;
  cursus_.avant = modules_.avant = nullptr;
}
