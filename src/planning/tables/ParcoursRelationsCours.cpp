/*
 * Gathers copies of relations into a list, then runs an action on each copy with the relation,
 * resource and course cursors moved beforehand and put back afterwards. The Collecter methods all
 * add through AjouterRelationCourante and never clear the list, so several may be called before
 * one Parcourir. Parcourir settles the order and stops at the first true answer, while
 * TraiterRelation applies the week filter and moves the cursors for one entry. Except for
 * `cle2Unique`, which acts while collecting, the settings are read during the walk and may be set
 * after the collection.
 */
#include "planning/tables/ParcoursRelationsCours.h"

#include <algorithm>
#include <numeric>

#include "planning/base/ContextePlanning.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Ressource.h"

TParcoursRelationsCours::TParcoursRelationsCours(TModuleRelationCours& relations, bool cle2Unique)
    : relations_(relations), cle2Unique_(cle2Unique) {}

void TParcoursRelationsCours::AjouterRelationCourante() {
  TypeTableXi table = relations_.Table();
  if (!table || XiNumeroCourant(table) == 0) return;
  TArticleRelationCours entree = relations_.ArticleCourant();
  entree.Numero = std::int32_t(XiNumeroCourant(table));
  if (cle2Unique_)
    for (TArticleRelationCours& e : entrees_)
      if (e.Cours == entree.Cours && e.Genre == entree.Genre && e.Ressource == entree.Ressource) {
        // Only the weeks are joined: the entry keeps the Numero of the first relation met. Weeks 1
        // to 3 then 10 to 12 of the same triple give one entry of six weeks, while the record made
        // current for it is the first one.
        e.Semaines = UnionSemaines(e.Semaines, entree.Semaines);
        return;
      }
  entrees_.push_back(entree);
}

void TParcoursRelationsCours::CollecterRelationsCours(TNumeroArticle cours) {
  TypeTableXi table = relations_.Table();
  if (!table) return;
  TPositionSauvee garde(table);
  for (TNumeroArticle n : relations_.RelationsDuCours(cours, -1))
    if (XiAccederArticle(table, n.Valeur)) AjouterRelationCourante();
}

void TParcoursRelationsCours::CollecterRelationsRessourceCours(TNumeroArticle ressource, TNumeroArticle cours) {
  TypeTableXi table = relations_.Table();
  if (!table) return;
  TPositionSauvee garde(table);
  for (TNumeroArticle n : relations_.RelationsRessourceCours(cours, ressource))
    if (XiAccederArticle(table, n.Valeur)) AjouterRelationCourante();
}

void TParcoursRelationsCours::CollecterToutesRelations() {
  // Answers false after each addition so that the walk goes on to the last relation.
  relations_.Parcourir([this] { return AjouterRelationCourante(), false; }, 0);
}

bool TParcoursRelationsCours::Parcourir(std::int32_t cle, const std::function<bool()>& action) {
  // Indices are sorted rather than entries, so a later walk by key 0 still finds the collection
  // order. Entries of equal key keep that order too.
  std::vector<std::size_t> ordre(entrees_.size());
  std::iota(ordre.begin(), ordre.end(), std::size_t(0));
  if (cle == 2)
    std::stable_sort(ordre.begin(), ordre.end(), [this](std::size_t a, std::size_t b) {
      const TArticleRelationCours &x = entrees_[a], &y = entrees_[b];
      if (x.Cours != y.Cours) return x.Cours < y.Cours;
      if (x.Genre != y.Genre) return x.Genre < y.Genre;
      return x.Ressource < y.Ressource;
    });
  // Copies: the action may add to nothing here, but must not be able to
  // invalidate the entry being treated.
  const std::vector<TArticleRelationCours> entrees = entrees_;
  for (std::size_t i : ordre)
    if (TraiterRelation(entrees[i], action)) return true;
  return false;
}

bool TParcoursRelationsCours::TraiterRelation(const TArticleRelationCours& entree,
                                              const std::function<bool()>& action) {
  // An entry filtered out answers false, not ReponseSiAbsent, so it can't stop the walk.
  if (!ToutesSemaines && !SemainesSeRencontrent(entree.Semaines, Semaines) &&
      !(AussiSansSemaines && entree.Semaines.EstVide()))
    return false;
  TContextePlanning& contexte = relations_.Contexte();
  TModuleRessource* ressources = relations_.Ressources();
  TModuleCours* cours = relations_.Cours();
  TypeTableXi table = relations_.Table();
  if (!table) return ReponseSiAbsent;
  const std::uint8_t salleMultiple = contexte.SalleMultipleCourante;
  // These three choices are fixed before the action runs: even if it changes the settings, each
  // cursor pushed is popped once.
  const bool sauverRelation = AllerARelation && SauverRelation;
  const bool sauverRessource = AllerARessource && SauverRessource && ressources && ressources->Table();
  const bool sauverCours = AllerACours && SauverCours && cours && cours->Table();
  if (sauverRelation) relations_.EmpilerCurseur();
  if (sauverRessource) ressources->EmpilerCurseur();
  if (sauverCours) cours->EmpilerCurseur();
  const std::uint32_t numero = std::uint32_t(entree.Numero);
  bool present = true;
  if (AllerARelation)
    present = XiArticleExiste(table, numero) && XiAccederArticle(table, numero);
  if (present && AllerARessource) {
    present = ressources && ressources->AllerARessource(TNumeroArticle(entree.Ressource));
    if (present) contexte.SalleMultipleCourante = ressources->EstGroupeDeSalles() ? 1 : 0;
  }
  if (present && AllerACours) present = cours && cours->AllerACours(TNumeroArticle(entree.Cours));
  const bool reponse = present ? action() : ReponseSiAbsent;
  if (sauverRelation) relations_.DepilerCurseur();
  if (sauverRessource) {
    ressources->DepilerCurseur();
    // The room-group flag describes the current resource, so it goes back with that cursor;
    // without SauverRessource both stay as the entry left them.
    contexte.SalleMultipleCourante = salleMultiple;
  }
  if (sauverCours) cours->DepilerCurseur();
  return reponse;
}
