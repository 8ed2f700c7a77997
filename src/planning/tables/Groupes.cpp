/*
 * Compares groups of resources by their member lists and checks that a course carries the group
 * matching its classes and parts. Membres turns the related resources into a sorted list without
 * duplicates, and the searches compare such lists with plain equality. VerifierGroupesCoursCourant
 * builds on them: it looks for the expected group from the course's own relations, then compares
 * weeks. The modules work on a shared current record, so a function that moves it pushes the
 * cursor first and pops it before returning. RessourcesLiees supplies the walks, from the
 * context's own object or from a default one on the relations table.
 */
#include "planning/tables/Groupes.h"

#include <algorithm>

#include "planning/base/ContextePlanning.h"

#include "planning/tables/Cours.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/RessourcesLiees.h"

namespace {

// A range test: it holds only while the class and part genres stay consecutive in the enumeration.
bool EstClasseOuPartie(std::uint8_t genre) { return genre >= GR_Classe && genre <= GR_PartieSansNom; }

// The resources related to that one (all genres, or its classes and parts
// only), sorted; empty when it is absent.
TListeMembres Membres(TNumeroArticle ressource, bool classesEtParties) {
  TListeMembres membres;
  TModuleRessource* ressources = ModuleRessource();
  IRessourcesLiees* liees = RessourcesLiees();
  if (!ressources || !liees || !ressources->Table()) return membres;
  // Pushed only after the early return above, so that each push meets its pop at the end.
  ressources->EmpilerCurseur();
  if (ressources->AllerARessource(ressource)) {
    // Inside the walk the related resource is the current one. The callback returns false to go
    // on; true would stop at the first member.
    liees->ParcourirRessourcesLiees(false, [&] {
      if (!classesEtParties || EstClasseOuPartie(ressources->ArticleCourant().Genre))
        membres.push_back(ressources->NumeroCourant().Valeur);
      return false;
    });
  }
  ressources->DepilerCurseur();
  // Order and repeats must not count: 7, 3, 7 becomes 3, 7, which lets callers compare two lists
  // with ==.
  std::sort(membres.begin(), membres.end());
  membres.erase(std::unique(membres.begin(), membres.end()), membres.end());
  return membres;
}

// Takes its own copy, so the caller's list keeps its order.
TListeMembres Trie(TListeMembres liste) {
  std::sort(liste.begin(), liste.end());
  liste.erase(std::unique(liste.begin(), liste.end()), liste.end());
  return liste;
}

}  // namespace

// Compares members of all genres, unlike GroupeAPourMembres. Two resources without members, or
// absent, compare equal, since both lists are empty.
bool MemesMembres(TNumeroArticle a, TNumeroArticle b) { return Membres(a, false) == Membres(b, false); }

bool GroupeAPourMembres(const TListeMembres& membres, TNumeroArticle groupe) {
  return Membres(groupe, true) == Trie(membres);
}

bool ChercherGroupeDeMembres(const TListeMembres& membres, TNumeroArticle exclu, TNumeroArticle& groupe) {
  groupe = TNumeroArticle();
  TModuleRessource* ressources = ModuleRessource();
  if (!ressources || !ressources->Table()) return false;
  // Sorted once, before the walk; an empty list is not refused and matches a group without classes
  // or parts.
  const TListeMembres liste = Trie(membres);
  ressources->ParcourirRessourcesDuGenre(GR_Groupe, [&] {
    // The blank default group stands for no combination.
    if (ressources->EstRessourceParDefaut()) return false;
    // GroupeAPourMembres moves the resources' cursor and restores it, which the walk around it
    // needs in order to continue from this candidate.
    const TNumeroArticle candidat = ressources->NumeroCourant();
    if (candidat.Valeur == exclu.Valeur || !GroupeAPourMembres(liste, candidat)) return false;
    groupe = candidat;
    return true;
  });
  return groupe.Valeur != 0;
}

bool ChercherGroupeDuCours(TNumeroArticle cours, TNumeroArticle& groupe) {
  groupe = TNumeroArticle();
  TModuleCours* moduleCours = ModuleCours();
  TModuleRelationCours* relations = ModuleRelationCours();
  TModuleRessource* ressources = ModuleRessource();
  if (!moduleCours || !relations || !ressources || !moduleCours->Table()) return false;
  TListeMembres membres;
  moduleCours->EmpilerCurseur();
  if (moduleCours->AllerACours(cours)) {
    relations->ParcourirRessourcesCours(
        [&] {
          // Genre and resource number come from the relation itself, so the resources' cursor is
          // not moved here.
          if (EstClasseOuPartie(relations->ArticleCourant().Genre)) membres.push_back(relations->ArticleCourant().Ressource);
          return false;
        },
        moduleCours->ArticleCourant().Domaine, false);
  }
  moduleCours->DepilerCurseur();
  // Number 0 excludes no group. The course's cursor is already restored at this point.
  return ChercherGroupeDeMembres(membres, TNumeroArticle(), groupe);
}

// The result tells whether something was wrong, not whether a repair succeeded. Father courses and
// courses without a group give false.
bool VerifierGroupesCoursCourant(bool reparer) {
  TModuleCours* cours = ModuleCours();
  TModuleRelationCours* relations = ModuleRelationCours();
  if (!cours || !relations || !cours->Table() || !relations->Table() || cours->NumeroCourant().Valeur == 0) return false;
  const TArticleCours& article = cours->ArticleCourant();
  if (article.Parente == kCoursPere) return false;
  if (!relations->CoursCourantAGenre(GR_Groupe)) return false;
  relations->EmpilerCurseur();
  const TNumeroArticle numero = cours->NumeroCourant();
  // Copied, because article refers to the current record while the steps below may move cursors
  // and change relations.
  const TypeDomaineHebdomadaire domaine = article.Domaine;
  // The numbers are gathered before the deletion starts, so that no relation is removed under a
  // running walk.
  auto groupes = [&](bool toutesSemaines) {
    TListeMembres liste;
    relations->ParcourirRessourcesCoursDuGenre(
        GR_Groupe, [&] { return liste.push_back(relations->ArticleCourant().Ressource), false; }, domaine,
        toutesSemaines);
    return liste;
  };
  auto retirer = [&](const TListeMembres& liste) {
    for (std::uint32_t g : liste) relations->RetirerRessourceCours(numero, TNumeroArticle(g));
  };
  bool reponse = false;
  const TListeMembres presents = groupes(false);
  if (presents.size() > 1) {
    reponse = true;
    // With several groups present none is preferred: all those listed are removed, and finding the
    // right one is left to the caller.
    if (reparer) retirer(presents);
  } else if (!relations->CoursCourantAGenre(GR_Classe) && !relations->CoursCourantAGenre(GR_PartieNommee) &&
             !relations->CoursCourantAGenre(GR_PartieSansNom)) {
    reponse = true;
    // Without a class or part no group has a meaning, so those of all weeks go, even when none was
    // listed in the course's own weeks.
    if (reparer) retirer(groupes(true));
  } else if (presents.size() == 1) {
    const TNumeroArticle g(presents.front());
    TNumeroArticle attendu;
    const bool trouve = ChercherGroupeDuCours(numero, attendu);
    // Another group than the one found is accepted when its members are the same, so duplicates of
    // one combination raise nothing.
    if (!trouve || (g.Valeur != attendu.Valeur && !MemesMembres(g, attendu))) {
      reponse = true;
      if (reparer) relations->RetirerRessourceCours(numero, g);
    } else {
      // The weeks that every class and part of the course shares.
      TypeDomaineHebdomadaire communes = TypeDomaineHebdomadaire::Tous();
      relations->ParcourirRelationsCoursCourant([&] {
        const TArticleRelationCours& r = relations->ArticleCourant();
        // A relation wholly outside the course's weeks is passed over; intersecting it would empty
        // communes within those weeks.
        if (EstClasseOuPartie(r.Genre) && SemainesSeRencontrent(r.Semaines, domaine))
          communes = InterSemaines(communes, r.Semaines);
        return false;
      });
      // Makes the group's relation current, which ModifierPresenceRessourceCours below then acts
      // on.
      if (relations->AllerANiemeRelationRessourceCours(numero, g, 1)) {
        const TypeDomaineHebdomadaire rg = relations->ArticleCourant().Semaines;
        const TypeDomaineHebdomadaire dedans = InterSemaines(InterSemaines(communes, domaine), rg);
        // Only surplus weeks count. Course in weeks 1 to 10, a class in 1 to 10, a part in 1 to 6,
        // group in 1 to 12: dedans is 1 to 6 against 1 to 10, so the group is wrong.
        if (!(dedans == InterSemaines(domaine, rg))) {
          reponse = true;
          // The group's weeks outside the course's are kept: in that example 11 and 12 are joined
          // to 1 to 6.
          if (reparer) relations->ModifierPresenceRessourceCours(UnionSemaines(rg.Moins(domaine), dedans));
        }
      }
    }
  }
  relations->DepilerCurseur();
  return reponse;
}

bool VerifierGroupesCours(void* reparer) {
  // A null datum means check without repair. The answer is dropped, since returning true would end
  // the walk.
  VerifierGroupesCoursCourant(reparer && *static_cast<bool*>(reparer));
  return false;
}

bool RessourceCouranteDansGroupe(TNumeroArticle groupe) {
  TModuleRessource* ressources = ModuleRessource();
  IRessourcesLiees* liees = RessourcesLiees();
  if (!ressources || !liees || !ressources->Table() || ressources->NumeroCourant().Valeur == 0) return false;
  // Tested before the relation is sought, so a related resource of another genre is not taken for
  // a member.
  if (!EstClasseOuPartie(ressources->ArticleCourant().Genre)) return false;
  return liees->RelationEntre(groupe, ressources->NumeroCourant());
}

namespace {

// The walks of the relations' table of the process's context.
class TRessourcesLieesTable : public IRessourcesLiees {
 public:
  // The module is looked up again at each call: the object outlives a context and must not hold a
  // pointer into one.
  bool ParcourirRessourcesLiees(bool autresClasses, const std::function<bool()>& action) override {
    TModuleRelationRessource* relations = ModuleRelationRessource();
    return relations && relations->Table() && relations->ParcourirRessourcesLiees(autresClasses, action);
  }
  bool ParcourirRessourcesLieesListe(std::uint8_t genre, const std::function<bool()>& action) override {
    TModuleRelationRessource* relations = ModuleRelationRessource();
    return relations && relations->Table() && relations->ParcourirRessourcesLieesListe(genre, action);
  }
  bool RelationEntre(TNumeroArticle premier, TNumeroArticle second) override {
    TModuleRelationRessource* relations = ModuleRelationRessource();
    if (!relations || !relations->Table()) return false;
    relations->EmpilerCurseur();
    // Finding the relation moves the cursor, so the answer is kept in a local until the former
    // position is back.
    const bool existe = relations->AllerARelationEntre(premier, second);
    relations->DepilerCurseur();
    return existe;
  }
};

}  // namespace

IRessourcesLiees* RessourcesLiees() {
  if (!ContextePlanningExiste()) return nullptr;
  // An object set in the context goes before the table's. The default is one static instance
  // without state, which callers must not delete.
  if (IRessourcesLiees* liees = ContextePlanning().RessourcesLiees) return liees;
  static TRessourcesLieesTable table;
  return ModuleRelationRessource() ? &table : nullptr;
}
