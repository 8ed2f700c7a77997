/*
 * Decides whether a component may join or leave a group, and makes that change in both the
 * resource relations and the group's courses. The checks compare the places and weeks of the
 * placed courses of both resources, and the component's unavailability ranges. The two commands
 * test modules and rights first, then the composition rules, then change the relation, and only
 * after that carry the change to the group's courses. Client requests reach them through an
 * executor that turns identifiers into record numbers. The commands move table cursors shared with
 * other code, so guards hold them for the length of a scope.
 */
#include "planning/tables/ComposantesGroupe.h"

#include <set>
#include <vector>

#include "network/sessions/PileCommandes.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Groupes.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Cours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/RelationCours.h"

namespace {

// A placed course of a resource: its places and the weeks the resource
// holds it.
struct TCoursPlace {
  std::uint32_t Cours;
  // Both ends are inclusive.
  std::int32_t Premiere, Derniere;
  TypeDomaineHebdomadaire Semaines;
};

// Missing modules or tables give an empty list, which callers read as a resource with no placed
// course.
std::vector<TCoursPlace> CoursPlaces(TContextePlanning& contexte, TNumeroArticle ressource) {
  std::vector<TCoursPlace> liste;
  auto* relations = ModulePlanning<TModuleRelationCours>(contexte, GT_RelationsCours);
  auto* cours = ModulePlanning<TModuleCours>(contexte, GT_Cours);
  if (!relations || !cours || !relations->Table() || !cours->Table()) return liste;
  for (TNumeroArticle n : relations->RelationsDeRessource(ressource)) {
    TArticleRelationCours relation;
    TArticleCours c;
    if (!XiLireArticle(relations->Table(), n.Valeur, &relation) || !XiLireArticle(cours->Table(), relation.Cours, &c))
      continue;
    if (c.Parente == kCoursPere || !EtatCoursPlace(c.Etat) || c.Duree <= 0) continue;
    // The resource is held only in weeks common to the course and to its relation: a course in
    // weeks 1 to 10 with a relation for weeks 5 to 20 counts for weeks 5 to 10. With no common
    // week, it is left out.
    const TypeDomaineHebdomadaire w = InterSemaines(c.Domaine, relation.Semaines);
    if (w.EstVide()) continue;
    // A course at place 10 lasting 4 places occupies 10 to 13, hence the minus one.
    liste.push_back({relation.Cours, c.Place, c.Place + c.Duree - 1, w});
  }
  return liste;
}

}  // namespace

// Two courses clash when their inclusive ranges meet and they share a week: 10 to 13 meets 13 to
// 14, but not 14 to 15.
bool ComposanteSansConflitCours(TContextePlanning& contexte, TNumeroArticle composante, TNumeroArticle groupe) {
  const std::vector<TCoursPlace> deGroupe = CoursPlaces(contexte, groupe);
  for (const TCoursPlace& a : CoursPlaces(contexte, composante))
    for (const TCoursPlace& b : deGroupe)
      // One course holding both is no clash: it is the same lesson.
      if (a.Cours != b.Cours && a.Premiere <= b.Derniere && b.Premiere <= a.Derniere &&
          SemainesSeRencontrent(a.Semaines, b.Semaines))
        return false;
  return true;
}

bool ComposanteDisponiblePourCoursGroupe(TContextePlanning& contexte, TNumeroArticle composante,
                                         TNumeroArticle groupe) {
  auto* disponibilites =
      ModulePlanning<TModuleDisponibiliteRessource>(contexte, GT_IndisponibilitesRessources);
  // With no unavailability table nothing can stand against the component, so the answer is yes.
  if (!disponibilites || !disponibilites->Table()) return true;
  const std::vector<TPlageIndisponibilite> indisponibles = disponibilites->Plages(composante, GI_Indisponible);
  for (const TCoursPlace& b : CoursPlaces(contexte, groupe))
    for (const TPlageIndisponibilite& x : indisponibles)
      if (x.Premiere <= b.Derniere && b.Premiere <= x.Derniere && SemainesSeRencontrent(x.Semaines, b.Semaines))
        return false;
  return true;
}

// --- the composition commands

namespace {

// The pointers may be null, so Complets must have returned true before any other function here
// uses them.
struct TModulesComposition {
  TModuleRessource* ressources;
  TModuleRelationRessource* liens;
  TModuleRelationCours* relations;
  TModuleCours* cours;
  bool Complets() const {
    return ressources && ressources->Table() && liens && liens->Table() && relations && relations->Table() && cours &&
           cours->Table();
  }
};

TModulesComposition Modules(TContextePlanning& contexte) {
  return {ModulePlanning<TModuleRessource>(contexte, GT_Ressources),
          ModulePlanning<TModuleRelationRessource>(contexte, GT_RelationsRessources),
          ModulePlanning<TModuleRelationCours>(contexte, GT_RelationsCours),
          ModulePlanning<TModuleCours>(contexte, GT_Cours)};
}

// The resources related to one (itself among them), the cursor kept.
std::set<std::uint32_t> Liees(const TModulesComposition& m, TNumeroArticle ressource) {
  // The resource is put in first, so a resource that cannot be found still yields a set holding
  // itself.
  std::set<std::uint32_t> liees{ressource.Valeur};
  TCurseurSauve garde(m.ressources);
  if (!m.ressources->AllerARessource(ressource)) return liees;
  m.liens->ParcourirRessourcesLiees(false, [&] {
    liees.insert(m.ressources->NumeroCourant().Valeur);
    return false;
  });
  return liees;
}

// The group's courses but its fathers, in record order.
std::vector<TNumeroArticle> CoursDuGroupe(const TModulesComposition& m, TNumeroArticle groupe) {
  // The set keeps one entry per course even when several relations link it to the group. The
  // result is a finished copy, so the caller can add or remove relations while looping over it.
  std::set<std::uint32_t> numeros;
  for (TNumeroArticle n : m.relations->RelationsDeRessource(groupe)) {
    TArticleRelationCours relation;
    TArticleCours c;
    if (XiLireArticle(m.relations->Table(), n.Valeur, &relation) && XiLireArticle(m.cours->Table(), relation.Cours, &c) &&
        c.Parente != kCoursPere)
      numeros.insert(relation.Cours);
  }
  return std::vector<TNumeroArticle>(numeros.begin(), numeros.end());
}

// This range test relies on the component kinds staying contiguous in their enumeration.
bool EstComposante(std::uint8_t genre) { return genre >= GR_Classe && genre <= GR_PartieSansNom; }

// The change a client asks needs the modify rights of both and the
// courses' right, since it changes the group's courses.
bool CompositionPermise(const TModulesComposition& m, TNumeroArticle composante, TNumeroArticle groupe) {
  // Changes that do not come from a client pass without any rights test.
  if (!ChangementDemandeParClient()) return true;
  return DroitSurGenre(m.ressources->GenreRessource(composante), TActionDroit::Modifier) &&
         DroitSurGenre(m.ressources->GenreRessource(groupe), TActionDroit::Modifier) && DroitModifierCours();
}

// Each course of the group given or taken the component; a locked one only
// has its groups checked and repaired.
void PorterAuxCours(const TModulesComposition& m, TNumeroArticle composante, TNumeroArticle groupe, bool ajout) {
  TCurseurSauve gardeCours(m.cours);
  for (TNumeroArticle c : CoursDuGroupe(m, groupe)) {
    // The protection test and the group check below take no course number and work on the current
    // course, so the cursor must be moved first.
    if (!m.cours->AllerACours(c)) continue;
    if (m.relations->Exterieur && m.relations->Exterieur->CoursProtege()) {
      VerifierGroupesCoursCourant(true);
    } else if (ajout) {
      m.relations->AjouterRessourceAuCours(c, composante, TypeDomaineHebdomadaire::Tous());
    } else {
      m.relations->RetirerRessourceCours(c, composante);
    }
  }
}

}  // namespace

// Returns 0 when the addition is allowed, 1 for a wrong kind, 2 for a shared related resource, 3
// for a course clash, 4 for an unavailability, and 5 for missing tables, an unknown resource or a
// resource added to itself. The first failure among 2, 3 and 4 is the one reported.
std::uint8_t VerifierAjoutComposante(TContextePlanning& contexte, TNumeroArticle composante, TNumeroArticle groupe) {
  const TModulesComposition m = Modules(contexte);
  if (!m.Complets()) return 5;
  std::uint8_t code = 0;
  const std::uint8_t genreComposante = m.ressources->GenreRessource(composante);
  if (genreComposante == 0xFF || composante == groupe)
    code = 5;
  else if (!EstComposante(genreComposante))
    code = 1;
  // The group's result replaces the component's: a component of a wrong kind gives 1, but an
  // unknown group then turns it into 5.
  const std::uint8_t genreGroupe = m.ressources->GenreRessource(groupe);
  if (genreGroupe == 0xFF)
    code = 5;
  else if (genreGroupe != GR_Groupe)
    code = 1;
  if (code != 0) return code;
  // If the group is related to A and B, and the component to B, both sets hold B and the answer is
  // 2. Each set also holds its own resource, so a component already in the group is refused the
  // same way. The group itself is skipped.
  const std::set<std::uint32_t> duGroupe = Liees(m, groupe);
  for (std::uint32_t n : Liees(m, composante))
    if (n != groupe.Valeur && duGroupe.count(n)) return 2;
  if (!ComposanteSansConflitCours(contexte, composante, groupe)) return 3;
  if (!ComposanteDisponiblePourCoursGroupe(contexte, composante, groupe)) return 4;
  return 0;
}

// Refuses when the group has exactly one related resource and at least one course relation, since
// removal would leave those courses with an empty group. With two components, or no course,
// removal is allowed.
bool ComposanteRetirable(TContextePlanning& contexte, TNumeroArticle groupe) {
  const TModulesComposition m = Modules(contexte);
  if (!m.Complets()) return false;
  std::int32_t composantes = 0;
  for (std::uint32_t n : Liees(m, groupe))
    if (n != groupe.Valeur) ++composantes;
  return !(composantes == 1 && !m.relations->RelationsDeRessource(groupe).empty());
}

bool AjouterComposanteAuGroupe(TContextePlanning& contexte, TNumeroArticle composante, TNumeroArticle groupe) {
  const TModulesComposition m = Modules(contexte);
  // The order matters: the rights test dereferences the resource module, which Complets has just
  // checked.
  if (!m.Complets() || !CompositionPermise(m, composante, groupe)) return false;
  TCommandeEnCours enCours(CM_AJOUTER_COMPOSANTE_AU_GROUPE);
  TCurseurSauve garde(m.ressources);
  if (!EstComposante(m.ressources->GenreRessource(composante)) || m.ressources->GenreRessource(groupe) != GR_Groupe)
    return false;
  if (VerifierAjoutComposante(contexte, composante, groupe) != 0) return false;
  // Each change begins the work session itself.
  if (m.liens->CreerRelationRessource(groupe, composante).Valeur != 0) PorterAuxCours(m, composante, groupe, true);
  return true;
}

bool SoustraireComposanteDuGroupe(TContextePlanning& contexte, TNumeroArticle composante, TNumeroArticle groupe) {
  const TModulesComposition m = Modules(contexte);
  if (!m.Complets() || !CompositionPermise(m, composante, groupe)) return false;
  TCommandeEnCours enCours(CM_SOUSTRAIRE_COMPOSANTE_DU_GROUPE);
  TCurseurSauve garde(m.ressources);
  if (!ComposanteRetirable(contexte, groupe)) return false;
  if (!EstComposante(m.ressources->GenreRessource(composante)) || m.ressources->GenreRessource(groupe) != GR_Groupe)
    return false;
  bool existait = false;
  // Several relations may link the same pair, so the loop deletes until none is found. A refused
  // deletion ends it, as the same relation would otherwise be found forever.
  while (m.liens->AllerARelationEntre(groupe, composante)) {
    if (!m.liens->SupprimerRelationRessourceCourante()) break;
    existait = true;
  }
  // Courses are touched only if at least one relation was really deleted.
  if (existait) PorterAuxCours(m, composante, groupe, false);
  return true;
}

void EnregistrerExecuteurGroupe(TContextePlanning& contexte) {
  // The executor keeps a reference to the context, which must therefore outlive it.
  contexte.Commandes.EnregistrerExecuteur(
      MC_Groupe, [&contexte](std::uint32_t code, std::uint32_t, std::uint32_t taille, const std::uint8_t* parametre) {
        TLecteurParametres lecteur(taille, parametre);
        std::int32_t composante = 0, groupe = 0;
        // The component is read before the group, so the sender must write them in that order.
        if (!lecteur.Entier(composante) || !lecteur.Entier(groupe)) return false;
        TModuleRessource* ressources = ModulePlanning<TModuleRessource>(contexte, GT_Ressources);
        if (!ressources || !ressources->Table()) return false;
        const TNumeroArticle c = ressources->Numero(TIdentifiant(composante));
        const TNumeroArticle g = ressources->Numero(TIdentifiant(groupe));
        // Record number 0 means the identifier matched no resource.
        if (c.Valeur == 0 || g.Valeur == 0) return false;
        switch (code) {
          case CM_AJOUTER_COMPOSANTE_AU_GROUPE: return AjouterComposanteAuGroupe(contexte, c, g);
          case CM_SOUSTRAIRE_COMPOSANTE_DU_GROUPE: return SoustraireComposanteDuGroupe(contexte, c, g);
          default: return false;
        }
      });
}
