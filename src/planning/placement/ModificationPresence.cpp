/*
 * Adds or removes weeks of one resource in one course, in a list of courses or across a family of
 * child courses, and answers the three commands that ask for this or for a period change. Executer
 * reads and checks the message, positions the resource cursor and calls the list or single-course
 * function; both end in ModifierPresenceRessourceCoursCourant, which trims the request and hands
 * each relation to AppliquerModificationRelation. Resource and course are not passed as arguments:
 * they are the current records of their modules, so callers must position both cursors first.
 * After a change in a family, the father's presences are recomputed and the family is compacted,
 * which can make a child course disappear. The same logic is also offered to the course commands
 * through a presence object installed together with the executor.
 */
#include "planning/placement/ModificationPresence.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/Journal.h"
#include "planning/base/LecteurParametres.h"
#include "planning/placement/ContextePlacement.h"
#include "planning/placement/ModificationPeriode.h"
#include "planning/placement/PoserCours.h"
#include "planning/placement/PresencesPeres.h"
#include "planning/placement/SemainesLibres.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Groupes.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using Semaines = TypeDomaineHebdomadaire;

enum : std::uint32_t {
  CM_MODIFIER_PERIODE_LISTE_COURS = 0x801c0200,
  CM_MODIFIER_PRESENCE_LISTE_COURS = 0x801c0201,
  CM_MODIFIER_PRESENCE_COURS_COURANT = 0x801c0202,
};

// The functions below dereference these four modules without testing them again once this has
// returned true. The parent-relation module is not covered, so each use of it tests the pointer
// and its table separately.
bool Pret() {
  TModuleRessource* r = ModuleRessource();
  TModuleRelationCours* rc = ModuleRelationCours();
  TModuleCours* c = ModuleCours();
  TModuleRelationRessource* l = ModuleRelationRessource();
  return r && r->Table() && rc && rc->Table() && c && c->Table() && l && l->Table();
}

Semaines Verrouillees() { return ContextePlanning().Parametres.SemainesVerrouillees(); }

// The numbers are gathered before anything is changed, so callers can modify or delete relations
// while looping over the result. A room group can have several relations with one course, and
// their order here decides which copy gains or loses a week first.
std::vector<TNumeroArticle> Copies(TNumeroArticle ressource, TNumeroArticle cours) {
  TModuleRelationCours& relations = *ModuleRelationCours();
  std::vector<TNumeroArticle> v;
  relations.ParcourirRelationsRessourceCours(ressource, cours, [&] {
    v.push_back(relations.NumeroCourant());
    return false;
  });
  return v;
}

// Reads the stored record again at each call, so comparing a value taken before a change with one
// taken after it shows what the relation really gained.
Semaines SemainesDe(TNumeroArticle relation) {
  TArticleRelationCours a{};
  XiLireArticle(ModuleRelationCours()->Table(), relation.Valeur, &a);
  return a.Semaines;
}

// The number of rooms makes the difference, not the genre: a GR_Salle with NombreSalles 1 is a
// single room, with 3 it is a group.
bool EstGroupeDeSalles(TNumeroArticle r) {
  TArticleRessource a{};
  return XiLireArticle(ModuleRessource()->Table(), r.Valeur, &a) && a.Genre == GR_Salle && a.NombreSalles > 1;
}

std::int32_t NombreSallesDe(TNumeroArticle r) {
  TArticleRessource a{};
  XiLireArticle(ModuleRessource()->Table(), r.Valeur, &a);
  return a.NombreSalles;
}

void Marquer() {
  if (IRelationsCoursExterieur* e = ModuleRelationCours()->Exterieur) e->MarquerSemainesModifieesRessourcesCours();
}

// The free weeks of a resource in the current course, the resource's
// cursor kept.
Semaines Libres(TNumeroArticle ressource, const Semaines& semaines, std::int32_t marge,
                TNumeroArticle relation = TNumeroArticle()) {
  if (semaines.EstVide()) return Semaines{};
  TModuleRessource& r = *ModuleRessource();
  TCurseurSauve garde(&r);
  // A resource that cannot be found counts as free in no week, so the additions asked for it
  // simply fall away.
  if (!r.AllerARessource(ressource)) return Semaines{};
  return InterSemaines(SemainesLibresCoursCourant(true, semaines, marge, relation), semaines);
}

// One relation of the current course takes the added weeks where its
// resource is free and loses the removed ones; emptied, it goes. True when
// its weeks changed.
}  // namespace

// The relation must belong to the current course, whose mobility and parentage decide how an
// emptied relation is treated. The relation cursor may be left elsewhere. `retrait` is taken by
// value because a mobile course extends it below.
bool AppliquerModificationRelation(TNumeroArticle relation, const Semaines& ajout, Semaines retrait) {
  TModuleRelationCours& relations = *ModuleRelationCours();
  TModuleCours& cours = *ModuleCours();
  const TArticleCours k = cours.ArticleCourant();
  TArticleRelationCours a{};
  if (!XiLireArticle(relations.Table(), relation.Valeur, &a)) return false;
  const TNumeroArticle r(a.Ressource);
  Semaines s{};
  if (!ajout.EstVide()) {
    if (k.Mobilite) {
      s = Libres(r, ajout, 0, relation);
      // A mobile course's resource is not kept where it is not free.
      retrait = UnionSemaines(retrait, ajout.Moins(s));
    } else {
      s = Libres(r, ajout, 1);
    }
    // A room of a group the course already uses whole takes no more weeks.
    if (a.Genre == GR_Salle && !EstGroupeDeSalles(r))
      if (const TNumeroArticle g = ModuleRelationRessource()->GroupeDeSallesDeSalle(r); g.Valeur != 0) {
        // parSemaine runs from 0 for week 1 to 51 for week 52. With a group of 3 rooms and
        // parSemaine[9] at 3, week 10 is struck from the weeks to add. It is not put into
        // `retrait`, so a room that already holds week 10 keeps it.
        const std::int32_t n = NombreSallesDe(g);
        const auto parSemaine = relations.CompterSallesParSemaineCoursCourant(g);
        for (int w = 1; w <= 52; ++w)
          if (n > 1 && parSemaine[std::size_t(w - 1)] >= n) s.Exclure(w);
      }
  }
  // Removal comes last and wins over addition. On a mobile course, a relation on weeks 1 to 4
  // asked to add 5 and 6 and to lose 1, with only 5 free, gets 5, has 6 joined to the removals,
  // and ends on 2 to 5.
  const Semaines nouvelles = UnionSemaines(a.Semaines, s).Moins(retrait);
  if (nouvelles == a.Semaines || !relations.AllerARelation(relation)) return false;
  // Weeks a resource loses are changed weeks of its timetable too: marked
  // while the relation still holds them.
  if (!a.Semaines.Moins(nouvelles).EstVide()) {
    Marquer();
    // The relation is selected again after the marking because the deletion or change below acts
    // on the current relation.
    if (!relations.AllerARelation(relation)) return false;
  }
  // Only a mobile or a simple course drops an emptied relation. In a father or child course that
  // is not mobile, the relation stays with an empty week set.
  if (nouvelles.EstVide() && (k.Mobilite || k.Parente == kCoursSimple))
    relations.SupprimerRelationCoursCourante();
  else
    relations.ModifierPresenceRessourceCours(nouvelles);
  // This second marking is made with the new weeks in place, so that gained weeks are covered as
  // well as the lost ones marked above.
  Marquer();
  // A class or part taken away takes its groups of the course with it.
  const Semaines otees = a.Semaines.Moins(nouvelles);
  if (!otees.EstVide() && a.Genre >= GR_Classe && a.Genre <= GR_PartieSansNom) {
    // The groups are listed first because the loop after the walk may delete the very relations
    // being walked. Each one loses just the weeks taken from the class or part: if weeks 5 and 6
    // went, a group on 5 to 8 keeps 7 and 8.
    std::vector<TNumeroArticle> groupes;
    relations.ParcourirRelationsCoursCourant([&] {
      const TArticleRelationCours& g = relations.ArticleCourant();
      if (g.Genre == GR_Groupe && ModuleRelationRessource()->RessourcesEnRelation(TNumeroArticle(g.Ressource), r))
        groupes.push_back(relations.NumeroCourant());
      return false;
    });
    for (TNumeroArticle g : groupes) {
      const Semaines avant = SemainesDe(g);
      const Semaines apres = avant.Moins(otees);
      if (apres == avant || !relations.AllerARelation(g)) continue;
      if (apres.EstVide() && (k.Mobilite || k.Parente == kCoursSimple))
        relations.SupprimerRelationCoursCourante();
      else
        relations.ModifierPresenceRessourceCours(apres);
    }
  }
  return true;
}

namespace {

// Whether the course keeps a resource once the group loses those weeks:
// one that is not the group nor a member of it, or one with other weeks.
bool AutreRessourceQueLeGroupe(TNumeroArticle groupe, const Semaines& retrait) {
  // The walk stops at the first relation that proves the point. A resource not linked to the group
  // counts whatever its weeks; the group itself or a linked resource counts only if it holds a
  // week outside `retrait`.
  TModuleRelationCours& relations = *ModuleRelationCours();
  TModuleRelationRessource& liens = *ModuleRelationRessource();
  return relations.ParcourirRelationsCoursCourant([&] {
    const TArticleRelationCours& a = relations.ArticleCourant();
    const TNumeroArticle r(a.Ressource);
    if (r == groupe) return !a.Semaines.Moins(retrait).EstVide();
    return !liens.RessourcesEnRelation(groupe, r) || !a.Semaines.Moins(retrait).EstVide();
  });
}

}  // namespace

// A block that is too short is refused before `m` is touched. Bytes 17 to 19 are not read.
bool LireModificationPresence(std::span<const std::uint8_t> o, TModificationPresence& m) {
  if (o.size() < kTailleModificationPresence) return false;
  std::memcpy(m.AjoutSemaines.Octets, o.data(), 7);
  std::memcpy(m.RetraitSemaines.Octets, o.data() + 7, 7);
  // Seven bytes give 56 bits, while the loops here run over weeks 1 to 52. Bits outside Tous() are
  // cleared at once, otherwise a set with no real week could fail the emptiness tests.
  m.AjoutSemaines = InterSemaines(m.AjoutSemaines, Semaines::Tous());
  m.RetraitSemaines = InterSemaines(m.RetraitSemaines, Semaines::Tous());
  m.AjouterSiAbsente = o[14] != 0;
  m.SemainesPartielles = o[15] != 0;
  m.SansControleRetrait = o[16] != 0;
  m.NombreModifications = LirePetitBoutiste<std::int32_t>(o.data() + 20);
  return true;
}

void EcrireModificationPresence(const TModificationPresence& m, std::vector<std::uint8_t>& o) {
  const std::size_t d = o.size();
  // The block is appended to whatever the buffer already holds, hence the offset `d`. The zero
  // fill also gives bytes 17 to 19, which are not written below, a fixed value.
  o.resize(d + kTailleModificationPresence, 0);
  std::memcpy(o.data() + d, m.AjoutSemaines.Octets, 7);
  std::memcpy(o.data() + d + 7, m.RetraitSemaines.Octets, 7);
  o[d + 14] = m.AjouterSiAbsente;
  o[d + 15] = m.SemainesPartielles;
  o[d + 16] = m.SansControleRetrait;
  EcrirePetitBoutiste<std::int32_t>(o.data() + d + 20, m.NombreModifications);
}

// Works on the current resource and the current course, and refuses a father course, whose
// children must be changed instead. The request is first reduced to what may be done, then
// applied. False means that nothing changed, whether refused or already as asked.
bool ModifierPresenceRessourceCoursCourant(TModificationPresence& m) {
  if (!Pret()) return false;
  TModuleRessource& ressources = *ModuleRessource();
  TModuleRelationCours& relations = *ModuleRelationCours();
  TModuleCours& cours = *ModuleCours();
  const TNumeroArticle e = ressources.NumeroCourant(), kNumero = cours.NumeroCourant();
  if (e.Valeur == 0 || kNumero.Valeur == 0) return false;
  const TArticleCours k = cours.ArticleCourant();
  if (k.Parente == kCoursPere) return false;
  const std::uint8_t genre = ressources.ArticleCourant().Genre;
  const bool groupeDeSalles = EstGroupeDeSalles(e);
  TCurseurSauve gardeRelations(&relations);

  // Prepare.
  Semaines ajout = m.AjoutSemaines, retrait = m.RetraitSemaines;
  // A protected course takes no additions, but its removals still go on.
  if (IEntitesPlacement* entites = ContextePlacement().Entites; entites && entites->CoursCourantProtege())
    ajout = Semaines{};
  // The protection of a room blocks removal only when a client asked for the change; the server's
  // own calls pass.
  if (ChangementDemandeParClient() && genre == GR_Salle && relations.Exterieur &&
      relations.Exterieur->RessourceNumeroProtegee(e))
    retrait = Semaines{};
  const std::vector<TNumeroArticle> copies = Copies(e, kNumero);
  Semaines presence{};
  for (TNumeroArticle c : copies) presence = UnionSemaines(presence, SemainesDe(c));
  if (!m.SansControleRetrait && !retrait.EstVide()) {
    // A removal that would take the resource's last weeks is dropped unless the course has another
    // resource. For a course that is not mobile only the weeks of its Domaine count: with Domaine
    // 1 to 10 and presence 1 to 12, removing 1 to 10 triggers the test, while on a mobile course
    // weeks 11 and 12 remain and it does not.
    const Semaines tenues = k.Mobilite ? presence : InterSemaines(presence, k.Domaine);
    if (!tenues.EstVide() && tenues.Moins(retrait).EstVide()) {
      const bool autre = genre == GR_Groupe ? AutreRessourceQueLeGroupe(e, retrait)
                                            : relations.NombreRessourcesHorsGroupesCoursCourant() > 1;
      if (!autre) retrait = Semaines{};
    }
  }
  // A mobile child is bounded by its father's potential weeks rather than by its own.
  Semaines potentiel = k.Potentiel;
  if (k.Mobilite && k.Parente == kCoursFils)
    if (TModuleRelationParenteCours* parentes = ModuleRelationParenteCours(); parentes && parentes->Table())
      potentiel = parentes->PotentielCoursPere();
  // Weeks outside the potential, and locked weeks, are neither added nor removed; they are dropped
  // silently instead of failing the request.
  ajout = InterSemaines(ajout, potentiel).Moins(Verrouillees());
  retrait = InterSemaines(retrait, potentiel).Moins(Verrouillees());
  // Weeks it already holds need nothing (a room group may hold a week once per copy).
  if (!groupeDeSalles) ajout = ajout.Moins(presence);
  if (ajout.EstVide() && retrait.EstVide()) return false;
  if (!ajout.EstVide()) {
    const Semaines libres = Libres(e, ajout, 1);
    // Without SemainesPartielles it is all or nothing, removals included. Asked for weeks 3, 4 and
    // 5 with 4 taken, the call returns false and changes nothing; with the flag, it goes on with 3
    // and 5.
    if (!m.SemainesPartielles && !(libres == ajout)) return false;
    ajout = libres;
  }
  ++m.NombreModifications;
  bool change = false;

  if (groupeDeSalles) {
    Semaines tenuesParLeGroupe{};
    for (TNumeroArticle c : copies) tenuesParLeGroupe = UnionSemaines(tenuesParLeGroupe, SemainesDe(c));
    // Only weeks that no copy holds yet are shared out, each to the first copy able to take it.
    // With 5 and 6 left and the first copy free in 5 alone, the second copy is offered just 6.
    Semaines reste = ajout.Moins(tenuesParLeGroupe);
    for (TNumeroArticle c : copies) {
      if (reste.EstVide()) break;
      const Semaines avant = SemainesDe(c);
      if (AppliquerModificationRelation(c, reste, Semaines{})) change = true;
      reste = reste.Moins(SemainesDe(c).Moins(avant));
    }
    // A further copy is created for the weeks still left, as long as the course has fewer copies
    // than the group has rooms. The copies are counted afresh because the loop above may have
    // deleted one.
    if (!reste.EstVide() && m.AjouterSiAbsente && std::int32_t(Copies(e, kNumero).size()) < NombreSallesDe(e)) {
      const Semaines libres = EtatCoursPlace(k.Etat) ? Libres(e, reste, 1) : reste;
      if (!libres.EstVide() && relations.AjouterRessourceAuCours(kNumero, e, libres)) change = true;
    }
    // Removed weeks come from the last copies first.
    const std::vector<TNumeroArticle> maintenant = Copies(e, kNumero);
    // Each removed week is charged to one copy only, the last that holds it. With a first copy on
    // 3 and 4 and a second on 4, removing 4 empties the second and leaves the first alone.
    // Removals are collected per copy so that each relation is changed once.
    std::vector<Semaines> otees(maintenant.size());
    for (int w = 1; w <= 52; ++w)
      if (retrait.Contient(w))
        for (std::size_t i = maintenant.size(); i-- > 0;)
          if (SemainesDe(maintenant[i]).Contient(w)) {
            otees[i].Inclure(w);
            break;
          }
    for (std::size_t i = maintenant.size(); i-- > 0;)
      if (!otees[i].EstVide() && AppliquerModificationRelation(maintenant[i], Semaines{}, otees[i])) change = true;
  } else {
    // A change to a group is also applied to the resources linked to it. They are listed
    // beforehand, since the walk moves the resource cursor, which the guard then puts back on the
    // group.
    std::vector<TNumeroArticle> concernees{e};
    if (genre == GR_Groupe) {
      TCurseurSauve garde(&ressources);
      ModuleRelationRessource()->ParcourirRessourcesLiees(false, [&] {
        concernees.push_back(ressources.NumeroCourant());
        return false;
      });
    }
    for (TNumeroArticle q : concernees) {
      const std::vector<TNumeroArticle> deQ = Copies(q, kNumero);
      if (!deQ.empty()) {
        if (AppliquerModificationRelation(deQ.front(), ajout, retrait)) change = true;
      } else if (m.AjouterSiAbsente && !ajout.EstVide()) {
        // A group not yet in the course gets only weeks that none of its linked resources holds
        // there: asked for 1 to 4 with a linked class on 3, it is tried on 1, 2 and 4.
        Semaines w = ajout;
        if (ressources.GenreRessource(q) == GR_Groupe) {
          TCurseurSauve garde(&ressources);
          ModuleRelationRessource()->ParcourirRessourcesLiees(false, [&] {
            for (TNumeroArticle c : Copies(ressources.NumeroCourant(), kNumero)) w = w.Moins(SemainesDe(c));
            return false;
          });
        }
        const Semaines libres = Libres(q, w, 1);
        if (!libres.EstVide() && relations.AjouterRessourceAuCours(kNumero, q, libres)) {
          change = true;
          Marquer();
        }
      }
    }
    if (genre >= GR_Groupe && genre <= GR_PartieSansNom) VerifierGroupesCoursCourant(true);
  }
  // The count is taken back when nothing moved, so over a list or a family it adds up the calls
  // that changed something.
  if (!change) --m.NombreModifications;
  return change;
}

// A father course passes the change to each of its children and any other course takes it
// directly. The family update that follows runs even when nothing changed. The course cursor is
// restored on return, but a child may no longer exist after the compaction.
bool ModifierPresenceCoursCourant(TModificationPresence& m) {
  if (!Pret()) return false;
  TModuleCours& cours = *ModuleCours();
  TModuleRessource& ressources = *ModuleRessource();
  TModuleRelationParenteCours* parentes = ModuleRelationParenteCours();
  const TNumeroArticle k = cours.NumeroCourant(), e = ressources.NumeroCourant();
  if (k.Valeur == 0 || e.Valeur == 0) return false;
  TCurseurSauve gardeCours(&cours);
  const TArticleCours c = cours.ArticleCourant();
  bool change = false;
  if (c.Parente == kCoursPere) {
    if (parentes && parentes->Table())
      parentes->ParcourirCoursFils([&] {
        if (ModifierPresenceRessourceCoursCourant(m)) change = true;
        return false;
      });
  } else {
    change = ModifierPresenceRessourceCoursCourant(m);
  }
  // The condition moves the course cursor as it is tested: back to the starting course, then up to
  // its father. The recalculations and the compaction below need the father as the current course,
  // so the order of the terms matters.
  if (c.Parente != kCoursSimple && parentes && parentes->Table() && cours.AllerACours(k) &&
      parentes->AllerAuCoursPere() && cours.ArticleCourant().Parente == kCoursPere) {
    const std::uint8_t genre = ressources.ArticleCourant().Genre;
    if (genre == GR_Groupe) {
      RecalculerPresencesCoursCourant();
    } else {
      RecalculerPresencesRessource(e);
      if (genre >= GR_Classe && genre <= GR_PartieSansNom) {
        // The linked resources are gathered before any recalculation, which keeps the walk apart
        // from work that may move the cursors. Each needs its own pass, because a change to a
        // class or part can also alter its groups.
        std::vector<TNumeroArticle> liees;
        TCurseurSauve garde(&ressources);
        ModuleRelationRessource()->ParcourirRessourcesLiees(false, [&] {
          liees.push_back(ressources.NumeroCourant());
          return false;
        });
        for (TNumeroArticle r : liees) RecalculerPresencesRessource(r);
      }
    }
    if (ICompactagePlacement* compactage = CompactagePlacement()) compactage->CompacterCoursCourant(false, 0);
  }
  return change;
}

// On return `liste` holds the courses that remain, in their first order, without duplicates or
// courses that could not be found. The count in `m` accumulates over the whole list.
void ModifierPresenceListeCours(TModificationPresence& m, std::vector<TNumeroArticle>& liste) {
  if (!Pret()) return;
  TModuleCours& cours = *ModuleCours();
  TModuleRelationParenteCours* parentes = ModuleRelationParenteCours();
  TCurseurSauve garde(&cours);
  std::vector<TNumeroArticle> resultat;
  for (TNumeroArticle n : liste) {
    if (!cours.AllerACours(n)) continue;
    TNumeroArticle pere;
    // The father is noted before the change, since it can no longer be looked up from a child that
    // has been merged away. If children 11 and 12 of course 10 both vanish, the list ends with 10
    // once.
    if (parentes && parentes->Table() && cours.ArticleCourant().Parente == kCoursFils) pere = parentes->NumeroCoursPere();
    ModifierPresenceCoursCourant(m);
    // A course merged away by the compaction leaves its father in its place.
    const TNumeroArticle garde = XiArticleExiste(cours.Table(), n.Valeur) ? n : pere;
    if (garde.Valeur != 0 && std::find(resultat.begin(), resultat.end(), garde) == resultat.end())
      resultat.push_back(garde);
  }
  liste = resultat;
}

// Tries to extend the resources of each mobile course, fathers excepted, to all its potential
// weeks, keeping whatever part of them is free.
void CompleterPresencesCoursMobiles() {
  if (!Pret()) return;
  TModuleCours& cours = *ModuleCours();
  TModuleRessource& ressources = *ModuleRessource();
  TModuleRelationCours& relations = *ModuleRelationCours();
  TModuleRelationParenteCours* parentes = ModuleRelationParenteCours();
  TCurseurSauve gardeCours(&cours);
  TCurseurSauve gardeRessources(&ressources);
  std::vector<TNumeroArticle> mobiles;
  cours.Parcourir([&] {
    const TArticleCours& c = cours.ArticleCourant();
    if (c.Parente != kCoursPere && c.Mobilite) mobiles.push_back(cours.NumeroCourant());
    return false;
  });
  for (TNumeroArticle n : mobiles) {
    if (!cours.AllerACours(n)) continue;
    const TArticleCours c = cours.ArticleCourant();
    const Semaines potentiel =
        c.Parente == kCoursFils && parentes && parentes->Table() ? parentes->PotentielCoursPere() : c.Potentiel;
    std::vector<TArticleRelationCours> liste;
    relations.ParcourirRelationsCours(n, [&] {
      liste.push_back(relations.ArticleCourant());
      return false;
    });
    // Genres from GR_Classe to GR_PartieSansNom are treated as one sort, so a class and a part
    // present in the same week count as sharing it.
    const auto sorte = [](std::uint8_t genre) { return genre >= GR_Classe && genre <= GR_PartieSansNom ? 2 : genre; };
    bool partage = false, couvert = true;
    for (std::size_t i = 0; i < liste.size(); ++i) {
      if (!potentiel.Moins(liste[i].Semaines).EstVide()) couvert = false;
      for (std::size_t j = i + 1; j < liste.size(); ++j)
        if (sorte(liste[i].Genre) == sorte(liste[j].Genre) && SemainesSeRencontrent(liste[i].Semaines, liste[j].Semaines))
          partage = true;
    }
    // The course is left alone if each relation already covers the potential, which includes a
    // course with no relation, or if two resources of one sort meet: rooms on weeks 1 to 3 and 3
    // to 5 meet in week 3.
    if (couvert || partage) continue;
    for (const TArticleRelationCours& r : liste) {
      // Both cursors are set again on each turn, as the previous change may have moved them.
      // `liste` holds copies of the records, so the loop does not depend on relations that have
      // changed since.
      if (!ressources.AllerARessource(TNumeroArticle(r.Ressource)) || !cours.AllerACours(n)) continue;
      TModificationPresence m;
      // With a potential of 1 to 10 and a relation on 1 to 6, weeks 7 to 10 are asked for.
      m.AjoutSemaines = potentiel.Moins(r.Semaines);
      m.SemainesPartielles = true;
      if (!m.AjoutSemaines.EstVide()) ModifierPresenceRessourceCoursCourant(m);
    }
  }
}

// --- the executor

namespace {

// A list of the message: its size in bytes, then the identifiers (a count
// and one identifier each), which must fill it exactly.
bool LireListe(TLecteurParametres& lecteur, std::vector<TNumeroArticle>& liste) {
  std::int32_t taille = 0;
  std::span<const std::uint8_t> octets;
  // An empty list still has a size of at least 4 bytes, for its count. The inner reader is
  // confined to those bytes, so a wrong count cannot run into the next list.
  if (!lecteur.Entier(taille) || taille < 4 || !lecteur.Octets(std::size_t(taille), octets)) return false;
  TLecteurParametres l(octets);
  std::vector<TIdentifiant> identifiants;
  if (!l.Identifiants(identifiants) || l.Restants() != 0) return false;
  liste = ModuleCours()->Numeros(identifiants);
  return true;
}

void AjouterListe(std::vector<std::uint8_t>& o, std::span<const TNumeroArticle> liste) {
  const std::vector<std::uint8_t> tampon = ModuleCours()->EmballerIdentifiants(liste);
  const std::size_t d = o.size();
  // The size goes in front of the packed identifiers, the form LireListe reads; an empty list is
  // written too, so the reply keeps its shape.
  o.resize(d + 4);
  EcrirePetitBoutiste<std::int32_t>(o.data() + d, std::int32_t(tampon.size()));
  o.insert(o.end(), tampon.begin(), tampon.end());
}

// The message must hold the block, the list of courses and a list of failures, with nothing after
// them. A request that changes no week and no number of weeks succeeds without being logged or
// answered.
bool ExecuterPeriode(TLecteurParametres& lecteur) {
  std::span<const std::uint8_t> bloc;
  TypeModificationPeriodeCours m;
  std::vector<TNumeroArticle> liste, echecs;
  if (!lecteur.Octets(kTailleModificationPeriodeCours, bloc) || !LireModificationPeriodeCours(bloc, m) ||
      !LireListe(lecteur, liste) || !LireListe(lecteur, echecs) || lecteur.Restants() != 0)
    return false;
  // Without the right nothing is done, and that is no success.
  if (ChangementDemandeParClient() && !DroitModifierCours()) return false;
  if (m.AjoutPotentiel.EstVide() && m.RetraitPotentiel.EstVide() && m.AjoutDomaine.EstVide() &&
      m.RetraitDomaine.EstVide() && m.NouveauNombreSemaines <= 0)
    return true;
  TCommandeEnCours enCours(CM_MODIFIER_PERIODE_LISTE_COURS);
  JournaliserModificationCours(0, CM_MODIFIER_PERIODE_LISTE_COURS, liste);
  // The failures received serve only the message format; the list is emptied and filled again with
  // the courses that fail this time.
  echecs.clear();
  const bool resultat = ModifierPeriodeListeCours(m, liste, echecs);
  std::vector<std::uint8_t> reponse;
  EcrireModificationPeriodeCours(m, reponse);
  AjouterListe(reponse, liste);
  AjouterListe(reponse, echecs);
  RepondreRequete(CM_MODIFIER_PERIODE_LISTE_COURS, resultat ? 1 : 0, reponse, true);
  return resultat;
}

// For the two presence commands `valeur` is the identifier of the resource, and the cursors moved
// here are restored on return. Rights are tested only for a client's request, and both are needed:
// to modify courses and to modify that genre of resource.
bool Executer(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) {
  if (!Pret()) return false;
  if (code == CM_MODIFIER_PERIODE_LISTE_COURS) return ExecuterPeriode(lecteur);
  if (code != CM_MODIFIER_PRESENCE_LISTE_COURS && code != CM_MODIFIER_PRESENCE_COURS_COURANT) return false;
  std::span<const std::uint8_t> bloc;
  TModificationPresence m;
  std::vector<TNumeroArticle> liste, echecs;
  if (!lecteur.Octets(kTailleModificationPresence, bloc) || !LireModificationPresence(bloc, m) ||
      !LireListe(lecteur, liste) || !LireListe(lecteur, echecs) || lecteur.Restants() != 0)
    return false;
  TModuleRessource& ressources = *ModuleRessource();
  TCurseurSauve gardeRessources(&ressources);
  TCurseurSauve gardeCours(ModuleCours());
  if (!ressources.AllerARessource(TIdentifiant(std::int32_t(valeur)))) return false;
  if (ChangementDemandeParClient() &&
      (!DroitModifierCours() || !DroitSurGenre(ressources.ArticleCourant().Genre, TActionDroit::Modifier)))
    return false;
  // The count sent in the block is ignored; the reply carries the one made here.
  m.NombreModifications = 0;
  TCommandeEnCours enCours(code);
  JournaliserModificationCours(0, code, liste);
  std::vector<std::uint8_t> reponse;
  bool resultat = true;
  if (code == CM_MODIFIER_PRESENCE_LISTE_COURS) {
    // The list command answers success even when no course changed; the count in the returned
    // block tells the difference.
    ModifierPresenceListeCours(m, liste);
    EcrireModificationPresence(m, reponse);
    AjouterListe(reponse, liste);
    AjouterListe(reponse, {});
  } else {
    // A client names its course first in the list; the server's own calls
    // work on the current course.
    if (!liste.empty() && !ModuleCours()->AllerACours(liste.front())) return false;
    resultat = ModifierPresenceCoursCourant(m);
    EcrireModificationPresence(m, reponse);
    AjouterListe(reponse, {});
    AjouterListe(reponse, {});
  }
  RepondreRequete(code, resultat ? 1 : 0, reponse, true);
  return resultat;
}

}  // namespace

namespace {

// The course commands' presence questions, answered by this layer: real
// free weeks (other courses at the course's place, unavailable places, the
// rooms left in a room group) in place of the plain default's.
class TPresencesCoursPeriodes final : public IPresencesCours {
 public:
  // The leading :: calls the free function of the same name; without it the method would call
  // itself without end.
  bool ModifierPresenceCoursCourant(TypeModificationPresence& m) override { return ::ModifierPresenceCoursCourant(m); }
  Semaines SemainesLibresCoursCourant(bool avecIndisponibilites, const Semaines& semaines, std::int32_t marge,
                                      std::uint32_t relationIgnoree) override {
    const TNumeroArticle ignoree(relationIgnoree);
    return InterSemaines(::SemainesLibresCoursCourant(avecIndisponibilites, semaines, marge, ignoree), semaines);
  }
  Semaines SemainesPresenceRessourceCours() override { return ::SemainesPresenceRessourceCours(); }
};

// The presence layer is given the address of this object, which therefore has to live as long as
// the program.
TPresencesCoursPeriodes g_presencesCours;

}  // namespace

// Withdrawal removes the presence object only if it is still the one installed, so another one set
// meanwhile stays in place. When there is no planning context, the presence part is still done and
// only the executor is skipped.
void EnregistrerExecuteurDomaine(bool enregistrer) {
  // Installed with the module's executor, withdrawn with it.
  if (enregistrer)
    DefinirPresencesCours(&g_presencesCours);
  else if (&PresencesCours() == &g_presencesCours)
    DefinirPresencesCours(nullptr);
  if (!ContextePlanningExiste()) return;
  if (!enregistrer) {
    ContextePlanning().Commandes.EnregistrerExecuteur(MC_Domaine, nullptr);
    return;
  }
  ContextePlanning().Commandes.EnregistrerExecuteur(
      MC_Domaine, [](std::uint32_t code, std::uint32_t valeur, std::uint32_t taille, const std::uint8_t* parametre) {
        TLecteurParametres lecteur(taille, parametre);
        return Executer(code, valeur, lecteur);
      });
}
