/*
 * Keeps the links between classes and parts, each link written as two mirrored records (a to b and
 * b to a) that carry the same obligatory flag. Lookups work by filling the key fields in the
 * table's own record buffer and searching, so they move the current record, and most public
 * operations save and restore it. Creation passes the rights, then the state of the pair, then
 * insertion; walks first copy the pairs they will visit, so that their action may rewrite or
 * delete records. The executor at the end turns received commands into these calls, and the
 * installation plugs the module into the resource and relation tables.
 */
#include "planning/tables/LiensPartie.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Cours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/Partition.h"
#include "planning/tables/RecalculRessources.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/RelationRessourceEleve.h"
#include "planning/tables/Ressource.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

// Positions in the Champs list below; the stored layout refers to fields by these values, so both
// must keep the same order.
enum : std::uint8_t { ChampPremiere, ChampSeconde, ChampObligatoire };

TDescriptionTable Construire() {
  using A = TArticleLienPartie;
  TDescriptionTable d;
  d.Nom = "LiensPartie";
  d.Module = MC_LiensPartie;
  d.Genre = kGenreTableLiensPartie;
  d.Extension = ".LPP";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 3;
  d.CleIdentifiant = 3;
  d.CleParcours = 0;
  d.Champs = {
      {offsetof(A, Premiere), TGenreChamp::Reference, 0, GT_Ressources},
      {offsetof(A, Seconde), TGenreChamp::Reference, 0, GT_Ressources},
      {offsetof(A, Obligatoire), TGenreChamp::Octet},
  };
  // Key 1 sorts by Premiere, then Seconde: one search finds an exact pair, and the links of one
  // resource stand side by side, which Liees depends on. Key 2 is the same pair the other way
  // round.
  const TSegmentXi premiere{offsetof(A, Premiere), 4, &ComparerCardinaux};
  const TSegmentXi seconde{offsetof(A, Seconde), 4, &ComparerCardinaux};
  d.Cles = {
      {1, true, {premiere, seconde}},
      {2, false, {seconde, premiere}},
      {3, false, {{offsetof(A, Identifiant), 4, &ComparerEntiers}}},
  };
  // Three reserved bytes after the flag.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeLienPartie, {{0, ChampPremiere}, {4, ChampSeconde}, {8, ChampObligatoire}}}};
  d.Commandes = {{0x0000, TGenreCommande::ParDefaut}};
  return d;
}

// Views the table's record buffer as a link. Writing through it prepares the key of a search as
// well as the contents of an insertion or a rewrite.
TArticleLienPartie* Article(TypeTableXi table) { return reinterpret_cast<TArticleLienPartie*>(table); }

// A range test: it relies on the kinds from GR_Classe to GR_PartieSansNom being consecutive, and a
// kind inserted between them would be accepted too.
bool EstClasseOuPartie(std::uint8_t genre) { return genre >= GR_Classe && genre <= GR_PartieSansNom; }

// In these states a course counts with its Place and its Domaine; in the others,
// SansCoursSimultanes takes its Potentiel and DisponiblePourCoursDe ignores it.
bool EtatPlace(std::uint8_t etat) { return etat == 1 || etat == 2 || etat == 5; }

}  // namespace

const TDescriptionTable& DescriptionLiensPartie() {
  static const TDescriptionTable description = Construire();
  return description;
}

// Null when the resource table is not installed in this context, so callers test it before use;
// the same goes for Relations.
TModuleRessource* TModuleLiensPartie::Ressources() const {
  return ModulePlanning<TModuleRessource>(Contexte(), GT_Ressources);
}

TModuleRelationRessource* TModuleLiensPartie::Relations() const {
  return ModulePlanning<TModuleRelationRessource>(Contexte(), GT_RelationsRessources);
}

// Both ends must be set: a record read with Premiere 12 and Seconde 0 is answered false.
bool TModuleLiensPartie::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article, TypeGenreModif) const {
  const TArticleLienPartie* a = Article(article);
  return a->Premiere != 0 && a->Seconde != 0;
}

// --- lookups

bool TModuleLiensPartie::AllerALienPartie(TNumeroArticle a, TNumeroArticle b, bool classesEtParties) {
  TypeTableXi table = Table();
  if (!table) return false;
  // With classesEtParties, both ends must be classes or parts before any search; the internal
  // callers that only need the record pass false.
  if (classesEtParties) {
    TModuleRessource* r = Ressources();
    if (!r || !EstClasseOuPartie(r->GenreRessource(a)) || !EstClasseOuPartie(r->GenreRessource(b))) return false;
  }
  // Noted before the key fields overwrite the buffer, so that a failed search can bring the former
  // record back.
  const std::uint32_t avant = XiNumeroCourant(table);
  Article(table)->Premiere = a.Valeur;
  Article(table)->Seconde = b.Valeur;
  // A positive result alone may be a neighbouring record, as Liees uses it; the status test
  // demands the exact pair. On success the link stays current for the caller.
  if (XiRechercher(table, 1) > 0 && StatutXi == 1) return true;
  if (avant != 0) XiAccederArticle(table, avant);
  return false;
}

// Looks for the pair in either direction and leaves the table's position as it was. The flag is
// copied out while the link is still current, and is 0 when there is no link.
bool TModuleLiensPartie::TrouverLien(TNumeroArticle a, TNumeroArticle b, std::uint8_t& obligatoire) {
  obligatoire = 0;
  TypeTableXi table = Table();
  if (!table) return false;
  TPositionSauvee garde(table);
  if (!AllerALienPartie(a, b, true) && !AllerALienPartie(b, a, true)) return false;
  obligatoire = ArticleCourant().Obligatoire;
  return true;
}

bool TModuleLiensPartie::ExisteLien(TNumeroArticle a, TNumeroArticle b) {
  std::uint8_t obligatoire = 0;
  return TrouverLien(a, b, obligatoire);
}

std::vector<TNumeroArticle> TModuleLiensPartie::Liees(TNumeroArticle ressource) {
  std::vector<TNumeroArticle> liees;
  TypeTableXi table = Table();
  if (!table) return liees;
  TPositionSauvee garde(table);
  // With Seconde at zero, the search lands on the first link of the resource. With links (5,3),
  // (5,9) and (6,5), asking for 5 searches (5,0), reaches (5,3), then (5,9), and stops at (6,5):
  // the answer is 3 and 9.
  std::memset(table, 0, sizeof(TArticleLienPartie));
  Article(table)->Premiere = ressource.Valeur;
  bool present = XiRechercher(table, 1) > 0 && XiNumeroCourant(table) != 0;
  while (present && ArticleCourant().Premiere == ressource.Valeur) {
    // A link of a resource with itself is left out. Following Premiere alone is enough, since each
    // link is also stored the other way round.
    if (ArticleCourant().Seconde != ressource.Valeur) liees.push_back(TNumeroArticle(ArticleCourant().Seconde));
    present = XiAccederAuSuivant(table, 1);
  }
  return liees;
}

// Gives the class a resource belongs to, a class being its own. An empty number means that no
// class was found, so two such resources compare as equal in the tests of same or other class.
TNumeroArticle TModuleLiensPartie::Rattachement(TNumeroArticle ressource) const {
  TModuleRelationRessource* relations = Relations();
  if (relations) return relations->RessourceDeRattachement(ressource);
  // Without the relations between resources, a part's class is still its
  // partition's.
  TModuleRessource* r = Ressources();
  const std::uint8_t genre = r ? r->GenreRessource(ressource) : 0xFF;
  if (genre == GR_Classe) return ressource;
  auto* partitions = ModulePlanning<TModulePartition>(Contexte(), GT_Partitions);
  if (!EstPartie(genre) || !partitions || !partitions->Table()) return TNumeroArticle();
  TPositionSauvee garde(partitions->Table());
  return partitions->AllerAPartitionDePartie(ressource) ? TNumeroArticle(partitions->ArticleCourant().Classe)
                                                        : TNumeroArticle();
}

// Puts the resource cursor on each linked resource in turn and calls the action, stopping at the
// first true, which becomes the answer. The links are copied beforehand, so the action may change
// them.
bool TModuleLiensPartie::ParcourirLiensRessource(TNumeroArticle ressource, const TAction& action, bool memeClasse,
                                                 bool autresClasses) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table()) return false;
  const TNumeroArticle classe = Rattachement(ressource);
  const std::vector<TNumeroArticle> liees = Liees(ressource);
  r->EmpilerCurseur();
  bool reponse = false;
  for (std::size_t i = 0; i < liees.size() && !reponse; ++i) {
    const bool meme = Rattachement(liees[i]) == classe;
    // memeClasse keeps the links within the class and autresClasses those leaving it; neither
    // keeps all of them, and both together keep none.
    if ((memeClasse && !meme) || (autresClasses && meme)) continue;
    if (r->AllerARessource(liees[i])) reponse = action();
  }
  r->DepilerCurseur();
  return reponse;
}

bool TModuleLiensPartie::ParcourirLiens(const TAction& action, bool memeClasse, bool autresClasses) {
  TModuleRessource* r = Ressources();
  return r && r->Table() && ParcourirLiensRessource(r->NumeroCourant(), action, memeClasse, autresClasses);
}

// --- linking tests

bool TModuleLiensPartie::SansCoursSimultanes(TNumeroArticle p, TNumeroArticle q) {
  // True when p and q have no courses that would clash in common weeks. Without the tables needed
  // to tell, nothing is held against the link.
  auto* relations = ModulePlanning<TModuleRelationCours>(Contexte(), GT_RelationsCours);
  auto* cours = ModulePlanning<TModuleCours>(Contexte(), GT_Cours);
  TModuleRessource* r = Ressources();
  if (!relations || !cours || !r || !relations->Table() || !cours->Table()) return true;
  struct Presence {
    TArticleRelationCours relation;
    TArticleCours cours;
  };
  // Each relation of the resource with its course, read into local copies rather than through the
  // tables' current records, so the two lists can be compared freely.
  auto presences = [&](TNumeroArticle ressource) {
    std::vector<Presence> liste;
    for (TNumeroArticle n : relations->RelationsDeRessource(ressource)) {
      Presence e{};
      XiLireArticle(relations->Table(), n.Valeur, &e.relation);
      if (XiLireArticle(cours->Table(), e.relation.Cours, &e.cours)) liste.push_back(e);
    }
    return liste;
  };
  const bool qGroupe = r->GenreRessource(q) == GR_Groupe;
  const std::vector<Presence> deQ = presences(q);
  for (const Presence& c : presences(p)) {
    // A placed course counts for the weeks it is placed in, an unplaced one for the weeks it could
    // take; both are then cut down to the weeks of the resource's own relation.
    const TypeDomaineHebdomadaire propres = EtatPlace(c.cours.Etat) ? c.cours.Domaine : c.cours.Potentiel;
    const TypeDomaineHebdomadaire communes = InterSemaines(c.relation.Semaines, propres);
    if (communes.EstVide()) continue;
    for (const Presence& d : deQ) {
      const TypeDomaineHebdomadaire semainesD = EtatPlace(d.cours.Etat) ? d.cours.Domaine : d.cours.Potentiel;
      if (!SemainesSeRencontrent(InterSemaines(d.relation.Semaines, semainesD), communes)) continue;
      if (EtatPlace(c.cours.Etat)) {
        // The end is exclusive. A course at place 10 lasting 4 covers 10 to 13: another at 13
        // lasting 2 clashes (13 < 14 and 10 < 15), one at 14 does not. A placed course shared by
        // both resources overlaps itself and so clashes too.
        if (EtatPlace(d.cours.Etat) && d.cours.Place < c.cours.Place + c.cours.Duree &&
            c.cours.Place < d.cours.Place + d.cours.Duree)
          return false;
      } else if (!qGroupe && d.relation.Cours == c.relation.Cours) {
        // An unplaced course has no place to compare, so it clashes only when p and q both take
        // part in that same course in common weeks; this is not held against a group q.
        return false;
      }
    }
  }
  return true;
}

// Says why a pair may not be linked, the first reason found winning. The tests on kinds come
// first, and the comparison of courses, which reads every relation of both resources, comes last.
// CreerLienPartie goes on only with EL_Possible.
std::int32_t TModuleLiensPartie::EtatLien(TNumeroArticle p, TNumeroArticle q) {
  TModuleRessource* r = Ressources();
  if (!r || p.Valeur == q.Valeur) return EL_Inexistant;
  const std::uint8_t gp = r->GenreRessource(p), gq = r->GenreRessource(q);
  if (gp == 0xFF || gq == 0xFF) return EL_Inexistant;
  if (!EstClasseOuPartie(gp) || !EstClasseOuPartie(gq)) return EL_GenreExclu;
  // Refuses a class with one of its own parts. Two parts of the same class pass this test and can
  // be linked.
  if ((gp == GR_Classe && Rattachement(q) == p) || (gq == GR_Classe && Rattachement(p) == q)) return EL_MemeClasse;
  // Belonging to a common group gives the same answer as a class and its part.
  if (DansUnMemeGroupe(p, q)) return EL_MemeClasse;
  if (!SansCoursSimultanes(p, q)) return EL_CoursSimultanes;
  return EL_Possible;
}

bool TModuleLiensPartie::DansUnMemeGroupe(TNumeroArticle p, TNumeroArticle q) {
  TModuleRessource* r = Ressources();
  TModuleRelationRessource* relations = Relations();
  if (!r || !relations || !relations->Table()) return false;
  bool ensemble = false;
  relations->EmpilerCurseur();
  // Walks the groups p belongs to, each being the current resource during the call, and looks for
  // a relation between that group and q. Returning true ends the walk at the first common group.
  relations->ParcourirGroupesDeRessource(r->GenreRessource(p), p, [&] {
    ensemble = relations->AllerARelationEntre(r->NumeroCourant(), q);
    return ensemble;
  });
  relations->DepilerCurseur();
  return ensemble;
}

// Tests q against the current resource. Unlike EtatLien it does not look at kinds or classes, only
// at common groups and clashing courses; with no current resource the answer is false.
bool TModuleLiensPartie::RessourcesIncompatibles(TNumeroArticle q) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table() || r->NumeroCourant().Valeur == 0) return false;
  const TNumeroArticle p = r->NumeroCourant();
  if (p.Valeur == q.Valeur) return false;
  return DansUnMemeGroupe(p, q) || !SansCoursSimultanes(p, q);
}

// Tells whether p is free at every placed course of q. Courses that are not placed, or have no
// duration, are passed over, and a missing table counts as free.
bool TModuleLiensPartie::DisponiblePourCoursDe(TNumeroArticle p, TNumeroArticle q) {
  auto* relations = ModulePlanning<TModuleRelationCours>(Contexte(), GT_RelationsCours);
  auto* cours = ModulePlanning<TModuleCours>(Contexte(), GT_Cours);
  auto* disponibilites =
      ModulePlanning<TModuleDisponibiliteRessource>(Contexte(), GT_IndisponibilitesRessources);
  TModuleRessource* r = Ressources();
  if (!relations || !cours || !disponibilites || !r || !relations->Table() || !cours->Table() ||
      !disponibilites->Table())
    return true;
  // A part is unavailable wherever its class is.
  TNumeroArticle disponible = p;
  if (EstPartie(r->GenreRessource(p)))
    if (const TNumeroArticle classe = Rattachement(p); classe.Valeur != 0) disponible = classe;
  for (TNumeroArticle n : relations->RelationsDeRessource(q)) {
    TArticleRelationCours relation;
    TArticleCours c;
    if (!XiLireArticle(relations->Table(), n.Valeur, &relation) ||
        !XiLireArticle(cours->Table(), relation.Cours, &c) || !EtatPlace(c.Etat) || c.Duree <= 0)
      continue;
    // The last place is inclusive here: place 10 with duration 4 gives 10 to 13. An unavailability
    // from 13 to 20 meets it, one from 14 to 20 does not.
    const std::int32_t premiere = c.Place, derniere = c.Place + c.Duree - 1;
    auto rencontre = [&] {
      const TArticleDisponibilite& d = disponibilites->ArticleCourant();
      return d.PremierePlace <= derniere && premiere <= d.DernierePlace;
    };
    if (disponibilites->ParcourirIndisponibilitesElement(disponible, GI_Indisponible, c.Domaine, false, rencontre))
      return false;
  }
  return true;
}

// --- changes

bool TModuleLiensPartie::Autorise(TNumeroArticle a, TNumeroArticle b) const {
  // A pair containing a class needs the right on classes, one containing a part the right on
  // parts, so a class linked with a part needs both. Without the resource table the kinds are
  // unknown and the change is refused.
  TModuleRessource* r = Ressources();
  if (!r) return false;
  const std::uint8_t ga = r->GenreRessource(a), gb = r->GenreRessource(b);
  if ((ga == GR_Classe || gb == GR_Classe) && !DroitModifierDiplomes()) return false;
  if ((EstPartie(ga) || EstPartie(gb)) && !DroitModifierTDEtOptions()) return false;
  return true;
}

// Writes the two mirrored records with the same flag. The caller has already checked that the
// table exists and the pair is not linked, and saves the position, which moves here.
bool TModuleLiensPartie::Inserer(TNumeroArticle a, TNumeroArticle b, bool obligatoire) {
  TypeTableXi table = Table();
  bool reponse = false;
  for (auto [premiere, seconde] : {std::pair{a, b}, std::pair{b, a}}) {
    // Emptied on each turn so that the second record keeps nothing of the first, then filled with
    // the ends swapped.
    ViderArticle();
    TArticleLienPartie* lien = Article(table);
    lien->Obligatoire = obligatoire ? 1 : 0;
    lien->Premiere = premiere.Valeur;
    lien->Seconde = seconde.Valeur;
    reponse = TModuleTable::Inserer();
  }
  return reponse;
}

// Links a and b if the rights and the state of the pair allow it. A pair already linked counts as
// a success.
bool TModuleLiensPartie::CreerLienPartie(TNumeroArticle a, TNumeroArticle b, bool obligatoire) {
  TypeTableXi table = Table();
  TModuleRessource* r = Ressources();
  if (!table || !r || !Autorise(a, b) || a.Valeur == b.Valeur) return false;
  const std::uint8_t ga = r->GenreRessource(a), gb = r->GenreRessource(b);
  // A class is not linked with what is attached to it. Two parts of one class go on, since neither
  // is a class.
  if (Rattachement(a) == Rattachement(b) && Rattachement(a).Valeur != 0 && (ga == GR_Classe || gb == GR_Classe))
    return false;
  // With an unnamed part the obligatory request is dropped: a new link is optional, and an
  // existing one keeps its flag.
  if (ga == GR_PartieSansNom || gb == GR_PartieSansNom) obligatoire = false;
  TCommandeEnCours enCours(CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES);
  r->EmpilerCurseur();
  bool reponse = false;
  if (EtatLien(a, b) == EL_Possible) {
    std::uint8_t existant = 0;
    if (TrouverLien(a, b, existant)) {
      // An existing link is only raised from optional to obligatory; asking for an optional link
      // does not lower it.
      if (obligatoire && !existant) ModifierObligatoireLien(a, b, true);
      reponse = true;
    } else {
      TPositionSauvee garde(table);
      reponse = Inserer(a, b, obligatoire);
    }
  }
  r->DepilerCurseur();
  return reponse;
}

bool TModuleLiensPartie::CreerLiensPartieAvecListe(TNumeroArticle a, const std::vector<TNumeroArticle>& liste,
                                                   std::int32_t& nombre) {
  TCommandeEnCours enCours(CM_CREER_LIENS_PARTIE_ENTRE_RESSOURCE_ET_TABLEAU);
  nombre = 0;
  bool dernier = false;
  for (TNumeroArticle b : liste) {
    // The count takes in the pairs that were already linked, while the answer is that of the last
    // pair alone. Results true, true, false give a count of 2 and the answer false; an empty list
    // gives 0 and false.
    dernier = CreerLienPartie(a, b, false);
    if (dernier) ++nombre;
  }
  std::uint8_t compte[4];
  // The count goes out as four bytes, lowest first: 3 becomes 03 00 00 00.
  EcrirePetitBoutiste<std::int32_t>(compte, nombre);
  RepondreRequete(CM_CREER_LIENS_PARTIE_ENTRE_RESSOURCE_ET_TABLEAU, dernier ? 1 : 0, compte, false);
  return dernier;
}

bool TModuleLiensPartie::ModifierObligatoireLien(TNumeroArticle a, TNumeroArticle b, bool obligatoire) {
  TypeTableXi table = Table();
  if (!table) return false;
  TPositionSauvee garde(table);
  const std::uint8_t valeur = obligatoire ? 1 : 0;
  bool changer = false;
  // A first pass only looks, so that no command is opened when both records already hold the
  // value; the answer is then false.
  for (auto [premiere, seconde] : {std::pair{a, b}, std::pair{b, a}})
    if (AllerALienPartie(premiere, seconde, false) && ArticleCourant().Obligatoire != valeur) changer = true;
  if (!changer) return false;
  TCommandeEnCours enCours(CM_MODIFIER_OBLIGATOIRE_LIENSPARTIESDECLASSE);
  bool reponse = false;
  for (auto [premiere, seconde] : {std::pair{a, b}, std::pair{b, a}}) {
    // Each direction is tested again, so only a record that differs is rewritten and the two end
    // up with the same flag.
    if (!AllerALienPartie(premiere, seconde, false) || ArticleCourant().Obligatoire == valeur) continue;
    Article(table)->Obligatoire = valeur;
    reponse = Reecrire();
  }
  return reponse;
}

bool TModuleLiensPartie::SupprimerLienPartie(TNumeroArticle a, TNumeroArticle b, bool force) {
  TypeTableXi table = Table();
  if (!table || !Autorise(a, b)) return false;
  TCommandeEnCours enCours(CM_SUPPRIMER_LIENS_PARTIE_ENTRE_LES_RESSOURCES);
  TPositionSauvee garde(table);
  bool trouve = AllerALienPartie(a, b, false);
  // Without force an obligatory link keeps both its records.
  if (trouve && (force || !ArticleCourant().Obligatoire)) {
    Effacer();
    // The mirrored record is searched for afresh, the erased one being no longer there to start
    // from.
    trouve = AllerALienPartie(b, a, false);
    if (trouve) Effacer();
  }
  return trouve;
}

bool TModuleLiensPartie::SupprimerLiensPartiesDeRessource(TNumeroArticle ressource, bool force) {
  TCommandeEnCours enCours(CM_SUPPRIMER_LIENS_PARTIES_DE_RESSOURCE);
  // Liees returns a copy, so deleting links during the loop does not disturb the walk.
  for (TNumeroArticle b : Liees(ressource)) SupprimerLienPartie(ressource, b, force);
  return false;
}

bool TModuleLiensPartie::SupprimerLiensPartieAvecListe(TNumeroArticle a, const std::vector<TNumeroArticle>& liste,
                                                       bool force) {
  TCommandeEnCours enCours(CM_SUPPRIMER_LIENS_PARTIES_ENTRE_RESSOURCE_ET_TABLEAU);
  TModuleRessource* r = Ressources();
  // The kind 0xFF stands for a resource that does not exist: no link is then touched.
  if (r && r->GenreRessource(a) != 0xFF)
    for (TNumeroArticle b : liste) SupprimerLienPartie(a, b, force);
  return true;
}

// Null when the table is not installed or not open, so callers have a single test to make.
TModuleRelationRessourceEleve* TModuleLiensPartie::RelationsEleves() const {
  auto* eleves = ModulePlanning<TModuleRelationRessourceEleve>(Contexte(), GT_RelationsRessourceEleve);
  return eleves && eleves->Table() ? eleves : nullptr;
}

bool TModuleLiensPartie::PartagentAutreEleve(TNumeroArticle a, TNumeroArticle b, TNumeroArticle eleve) {
  TModuleRelationRessourceEleve* eleves = RelationsEleves();
  return eleves && eleves->PartagentAutreEleve(a, b, eleve);
}

// Until the installation sets ElevesCommuns, no resources share a student. The two lists are
// required by the call and dropped here.
bool TModuleLiensPartie::Partagent(TNumeroArticle a, TNumeroArticle b) {
  std::vector<TNumeroArticle> elevesA, elevesB;
  return ElevesCommuns && ElevesCommuns(a, b, elevesA, elevesB);
}

std::int32_t TModuleLiensPartie::NombreEleves(TNumeroArticle classe) {
  TModuleRelationRessourceEleve* eleves = RelationsEleves();
  return eleves ? eleves->NombreElevesClasse(classe) : 0;
}

// Only ever raises the flag. The link and its flag are checked first, so the students are compared
// only for an optional link.
void TModuleLiensPartie::RendreObligatoireSiPartage(TNumeroArticle a, TNumeroArticle b) {
  std::uint8_t obligatoire = 0;
  if (TrouverLien(a, b, obligatoire) && !obligatoire && Partagent(a, b)) ModifierObligatoireLien(a, b, true);
}

std::vector<TNumeroArticle> TModuleLiensPartie::PartiesDeClasse(TNumeroArticle classe) {
  std::vector<TNumeroArticle> parties;
  TModuleRessource* r = Ressources();
  // Class 0 is refused, as it would match the parts for which Rattachement finds no class.
  if (!r || classe.Valeur == 0) return parties;
  // The parts are returned as a list so that the caller can move the resource cursor while using
  // them; returning false carries the walk on.
  for (std::uint8_t genre : {GR_PartieNommee, GR_PartieSansNom})
    r->ParcourirRessourcesDuGenre(genre, [&] {
      if (Rattachement(r->NumeroCourant()) == classe) parties.push_back(r->NumeroCourant());
      return false;
    });
  return parties;
}

// Makes obligatory the optional links between parts of the class that share a student and, if the
// parameters say so, its links with other classes. It creates no link and lowers none.
void TModuleLiensPartie::RendreObligatoiresLiensClasse(TNumeroArticle classe) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table() || !Table()) return;
  {
    // Only a class of its own, with students, whose links follow them.
    TPositionSauvee garde(r->Table());
    if (!r->AllerARessource(classe) || r->ArticleCourant().Genre != GR_Classe || r->EstRessourceParDefaut() ||
        r->ArticleCourant().LiensSelonEleves == 0 || NombreEleves(classe) == 0)
      return;
  }
  const std::vector<TNumeroArticle> parties = PartiesDeClasse(classe);
  // Each pair is taken once, a link being found in either direction: three parts give (0,1), (0,2)
  // and (1,2).
  for (std::size_t i = 0; i < parties.size(); ++i)
    for (std::size_t j = i + 1; j < parties.size(); ++j) RendreObligatoireSiPartage(parties[i], parties[j]);
  if (!Contexte().Parametres.LienSelonAutresClasses) return;
  for (TNumeroArticle autre : Liees(classe))
    if (r->GenreRessource(autre) == GR_Classe) RendreObligatoireSiPartage(classe, autre);
}

void TModuleLiensPartie::ChangerLiensFacultatifsEnObligatoires() {
  TCommandeEnCours enCours(CM_CHANGER_LIENS_FACULTATIFS_EN_OBLIGATOIRES);
  TModuleRessource* r = Ressources();
  if (!r || !r->Table() || !Table()) return;
  auto* eleves = ModulePlanning<TModuleTable>(Contexte(), GT_Eleves);
  // Optional because the student table may be absent; when present, its position is put back on
  // leaving.
  std::optional<TPositionSauvee> gardeEleves;
  if (eleves && eleves->Table()) gardeEleves.emplace(eleves->Table());
  // Listed before any change, as RendreObligatoiresLiensClasse moves the resource cursor the walk
  // depends on.
  std::vector<TNumeroArticle> classes;
  r->ParcourirRessourcesDuGenre(GR_Classe, [&] {
    classes.push_back(r->NumeroCourant());
    return false;
  });
  for (TNumeroArticle classe : classes) RendreObligatoiresLiensClasse(classe);
  if (!Contexte().Parametres.LienSelonAutresClasses) return;
  // The pass by class covers parts of one class and pairs of classes. This one takes every
  // optional link whose ends belong to different classes, so also parts of two classes, whatever
  // each class's own setting.
  ParcourirLiensFiltres([this](const TArticleLienPartie& l) { return !l.Obligatoire && LienEntreClasses(l); },
                        [this] {
                          const TArticleLienPartie& l = ArticleCourant();
                          if (Partagent(TNumeroArticle(l.Premiere), TNumeroArticle(l.Seconde)))
                            ModifierObligatoireLienCourant(true);
                        });
}

// Lists each link once: of (5,9) and (9,5) only the first has Premiere below Seconde. The filter
// sees that record alone.
std::vector<std::pair<TNumeroArticle, TNumeroArticle>> TModuleLiensPartie::Paires(
    const std::function<bool(const TArticleLienPartie&)>& filtre) {
  std::vector<std::pair<TNumeroArticle, TNumeroArticle>> liens;
  Parcourir([&] {
    const TArticleLienPartie& l = ArticleCourant();
    if (l.Premiere < l.Seconde && filtre(l)) liens.push_back({TNumeroArticle(l.Premiere), TNumeroArticle(l.Seconde)});
    return false;
  });
  return liens;
}

bool TModuleLiensPartie::LienDansClasse(const TArticleLienPartie& lien, TNumeroArticle classe) const {
  return Rattachement(TNumeroArticle(lien.Premiere)) == classe && Rattachement(TNumeroArticle(lien.Seconde)) == classe;
}

// Two ends without a class both give an empty number, so their link does not count as one between
// classes.
bool TModuleLiensPartie::LienEntreClasses(const TArticleLienPartie& lien) const {
  return Rattachement(TNumeroArticle(lien.Premiere)) != Rattachement(TNumeroArticle(lien.Seconde));
}

bool TModuleLiensPartie::ModifierObligatoireLienCourant(bool obligatoire) {
  if (!Table() || NumeroCourant().Valeur == 0) return false;
  // A copy, since the searches that follow overwrite the buffer the current record is read from.
  const TArticleLienPartie l = ArticleCourant();
  return ModifierObligatoireLien(TNumeroArticle(l.Premiere), TNumeroArticle(l.Seconde), obligatoire);
}

bool TModuleLiensPartie::SupprimerLienCourant() {
  if (!Table() || NumeroCourant().Valeur == 0) return false;
  const TArticleLienPartie l = ArticleCourant();
  // Forced, so an obligatory link goes as well.
  return SupprimerLienPartie(TNumeroArticle(l.Premiere), TNumeroArticle(l.Seconde), true);
}

// Runs the action with each matching link current, in its lower to higher direction. The list is
// drawn up first, then each pair is searched for again, so a link that an earlier action removed
// is skipped. The position is restored at the end.
void TModuleLiensPartie::ParcourirLiensFiltres(const std::function<bool(const TArticleLienPartie&)>& filtre,
                                               const std::function<void()>& action) {
  TypeTableXi table = Table();
  if (!table) return;
  TPositionSauvee garde(table);
  for (auto [a, b] : Paires(filtre))
    if (AllerALienPartie(a, b, false)) action();
}

void TModuleLiensPartie::ChangerLiensObligatoiresEnFacultatifs() {
  TCommandeEnCours enCours(CM_CHANGER_LIENS_OBLIGATOIRES_EN_FACULTATIFS);
  // No filter is needed: a link that is already optional is left untouched by
  // ModifierObligatoireLien.
  ParcourirLiensFiltres([](const TArticleLienPartie&) { return true; }, [this] { ModifierObligatoireLienCourant(false); });
}

void TModuleLiensPartie::SupprimerLiensEntreClasses() {
  ParcourirLiensFiltres([this](const TArticleLienPartie& l) { return LienEntreClasses(l); },
                        [this] { SupprimerLienCourant(); });
}

// Turned on, links between resources sharing students become obligatory and the others keep their
// flag. Turned off, every link inside the class becomes optional, and links with other classes are
// left alone.
void TModuleLiensPartie::ChangerLiensSelonElevesClasse(TNumeroArticle classe, bool selonEleves) {
  if (selonEleves) {
    RendreObligatoiresLiensClasse(classe);
    return;
  }
  ParcourirLiensFiltres([&](const TArticleLienPartie& l) { return LienDansClasse(l, classe); },
                        [this] { ModifierObligatoireLienCourant(false); });
}

// Turns the old relations between two parts into links, then deletes them. Records are inserted
// directly, without the rights or course tests of CreerLienPartie. A relation between 5 and 9 of
// Type 1 gives (5,9) and (9,5), both obligatory; a second one from 9 to 5 finds them there and is
// only deleted.
void TModuleLiensPartie::ConvertirRelationsEntreParties() {
  TModuleRelationRessource* relations = Relations();
  TypeTableXi table = Table();
  if (!relations || !relations->Table() || !table) return;
  std::vector<TNumeroArticle> anciennes;
  relations->ParcourirRelationsRessource([&] {
    const TArticleRelationRessource& a = relations->ArticleCourant();
    // Collected first, because the loop below deletes from the table being walked.
    if (EstPartie(a.Genre1) && EstPartie(a.Genre2) && a.Ressource1 != a.Ressource2)
      anciennes.push_back(relations->NumeroCourant());
    return false;
  });
  TPositionSauvee garde(table);
  TPositionSauvee gardeRelations(relations->Table());
  for (TNumeroArticle n : anciennes) {
    if (!XiAccederArticle(relations->Table(), n.Valeur)) continue;
    // Copied because the relation's record may not stay current until both links are written.
    const TArticleRelationRessource a = relations->ArticleCourant();
    for (auto [premiere, seconde] : {std::pair{a.Ressource1, a.Ressource2}, std::pair{a.Ressource2, a.Ressource1}}) {
      // A relation each way gives the same pair twice: the first one holds.
      if (AllerALienPartie(TNumeroArticle(premiere), TNumeroArticle(seconde), false)) continue;
      ViderArticle();
      TArticleLienPartie* lien = Article(table);
      lien->Obligatoire = a.Type != 0 ? 1 : 0;
      lien->Premiere = premiere;
      lien->Seconde = seconde;
      TModuleTable::Inserer();
    }
    // Made current again just before the deletion, which acts on the current relation.
    if (XiAccederArticle(relations->Table(), n.Valeur)) relations->SupprimerRelationRessourceCourante();
  }
}

// --- the executor

std::vector<TNumeroArticle> TModuleLiensPartie::Lister(const std::vector<TIdentifiant>& identifiants) const {
  TModuleRessource* r = Ressources();
  return r ? r->Numeros(identifiants) : std::vector<TNumeroArticle>{};
}

// Reads the parameters of a command and runs it. An unreadable parameter or an unknown code gives
// false; where valeur is used, it is the identifier of the resource concerned.
bool TModuleLiensPartie::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) {
  TModuleRessource* r = Ressources();
  if (!r || !Table()) return false;
  // Reads two identifiers and turns them into record numbers. The reader advances with each call,
  // so the order of the reads is the order of the parameters.
  auto deux = [&](TNumeroArticle& a, TNumeroArticle& b) {
    std::int32_t ia = 0, ib = 0;
    if (!lecteur.Entier(ia) || !lecteur.Entier(ib)) return false;
    a = r->Numero(TIdentifiant(ia));
    b = r->Numero(TIdentifiant(ib));
    return true;
  };
  TNumeroArticle a, b;
  std::int32_t drapeau = 0;
  switch (code) {
    case CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES:
      // The flag is read before the numbers are tested; a number 0 on either side creates nothing.
      return deux(a, b) && lecteur.Entier(drapeau) && a.Valeur != 0 && b.Valeur != 0 &&
             CreerLienPartie(a, b, drapeau != 0);
    case CM_CREER_LIENS_PARTIE_ENTRE_RESSOURCE_ET_TABLEAU: {
      std::vector<TIdentifiant> identifiants;
      // The whole list is read before anything is created, so an unreadable one changes nothing.
      if (!lecteur.Identifiants(identifiants)) return false;
      std::int32_t nombre = 0;
      return CreerLiensPartieAvecListe(r->Numero(TIdentifiant(std::int32_t(valeur))), Lister(identifiants), nombre);
    }
    case CM_MODIFIER_OBLIGATOIRE_LIENSPARTIESDECLASSE:
      // The rights are tested here because ModifierObligatoireLien, also called by the automatic
      // changes, does not test them itself.
      return deux(a, b) && lecteur.Entier(drapeau) && Autorise(a, b) && ModifierObligatoireLien(a, b, drapeau != 0);
    case CM_SUPPRIMER_LIENS_PARTIE_ENTRE_LES_RESSOURCES:
      return deux(a, b) && lecteur.Entier(drapeau) && SupprimerLienPartie(a, b, drapeau != 0);
    case CM_SUPPRIMER_LIENS_PARTIES_DE_RESSOURCE: {
      std::span<const std::uint8_t> force;
      if (!lecteur.Octets(1, force)) return false;
      return SupprimerLiensPartiesDeRessource(r->Numero(TIdentifiant(std::int32_t(valeur))), force[0] != 0);
    }
    case CM_SUPPRIMER_LIENS_PARTIES_ENTRE_RESSOURCE_ET_TABLEAU: {
      std::span<const std::uint8_t> force;
      std::vector<TIdentifiant> identifiants;
      // The force byte comes before the list, and both must be read before any deletion.
      if (!lecteur.Octets(1, force) || !lecteur.Identifiants(identifiants)) return false;
      return SupprimerLiensPartieAvecListe(r->Numero(TIdentifiant(std::int32_t(valeur))), Lister(identifiants),
                                           force[0] != 0);
    }
    case CM_CHANGER_LIENS_FACULTATIFS_EN_OBLIGATOIRES:
      ChangerLiensFacultatifsEnObligatoires();
      return true;
    case CM_CHANGER_LIENS_OBLIGATOIRES_EN_FACULTATIFS:
      ChangerLiensObligatoiresEnFacultatifs();
      return true;
    default:
      return false;
  }
}

// Installs the module in the context and plugs it into the others. The resource and relation
// tables must already be installed, since a hook on an absent one is simply skipped.
TModuleLiensPartie& InstallerModuleLiensPartie(TContextePlanning& contexte) {
  auto nouveau = std::make_unique<TModuleLiensPartie>(contexte);
  // The reference stays good after the move below: ownership passes to the context but the object
  // does not change address.
  TModuleLiensPartie& liens = *nouveau;
  contexte.Modules[kGenreTableLiensPartie] = std::move(nouveau);
  liens.EnregistrerExecuteur();
  TContextePlanning* c = &contexte;
  // The hooks look the module up at each call instead of keeping a pointer to it, so they do
  // nothing once it is gone. They do keep the address of the context, which must outlive them.
  auto module = [c] { return ModulePlanning<TModuleLiensPartie>(*c, kGenreTableLiensPartie); };
  // A resource deleted takes its links with it, forced, after its relations
  // (whose kind comes first).
  if (auto* r = ModulePlanning<TModuleRessource>(contexte, GT_Ressources))
    r->AjouterCascadeSuppression(kGenreTableLiensPartie, [module](TNumeroArticle ressource) {
      if (TModuleLiensPartie* l = module()) l->SupprimerLiensPartiesDeRessource(ressource, true);
    });
  // A class's links follow its students, or no longer.
  if (auto* r = ModulePlanning<TModuleRessource>(contexte, GT_Ressources))
    r->ChangerLiensSelonEleves = [module](TNumeroArticle classe, bool selonEleves) {
      if (TModuleLiensPartie* l = module()) l->ChangerLiensSelonElevesClasse(classe, selonEleves);
    };
  // The management by students gone, the links between classes go.
  InstallerRecalculRessourcesClasses(contexte);
  // Two resources share a student as their memberships say.
  liens.ElevesCommuns = [c](TNumeroArticle a, TNumeroArticle b, std::vector<TNumeroArticle>& elevesA,
                            std::vector<TNumeroArticle>& elevesB) {
    auto* eleves = ModulePlanning<TModuleRelationRessourceEleve>(*c, GT_RelationsRessourceEleve);
    auto* r = ModulePlanning<TModuleRessource>(*c, GT_Ressources);
    // Emptied first, so the caller finds no earlier contents even when a table is missing and the
    // answer is false.
    elevesA.clear();
    elevesB.clear();
    if (!eleves || !eleves->Table() || !r) return false;
    // Both lists are filled completely before the comparison, so they are whole whichever student
    // is found in common.
    elevesA = eleves->ElevesDeRessource(r->GenreRessource(a), a);
    elevesB = eleves->ElevesDeRessource(r->GenreRessource(b), b);
    for (TNumeroArticle e : elevesA)
      if (std::find(elevesB.begin(), elevesB.end(), e) != elevesB.end()) return true;
    return false;
  };
  // The walks over related resources follow the links from now on.
  if (auto* relations = ModulePlanning<TModuleRelationRessource>(contexte, GT_RelationsRessources)) {
    relations->RessourcesLiees = [c](TNumeroArticle ressource) {
      auto* l = ModulePlanning<TModuleLiensPartie>(*c, kGenreTableLiensPartie);
      // An empty list when the links table is not installed, so the walk over relations finds
      // nothing more to follow.
      return l ? l->Liees(ressource) : std::vector<TNumeroArticle>{};
    };
  }
  return liens;
}

TModuleLiensPartie* ModuleLiensPartie() {
  return ModulePlanning<TModuleLiensPartie>(kGenreTableLiensPartie);
}
