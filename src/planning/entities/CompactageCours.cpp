/*
 * Merges courses of one father that compare as equal, and turns a family left with a single child
 * back into a simple course. Comparison runs through a table of criteria filtered by a mask. Its
 * result either lets a merge go ahead or is stored as a mark in the Options of the father and the
 * children. A merge carries resources and weeks over to the surviving course, deletes the other
 * one, then has the father rebuilt from its remaining children. The methods share the cursor of
 * the course module, so numbers are collected before records change and the cursor is put back
 * explicitly between steps.
 */
#include "planning/entities/CompactageCours.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "database/TableXi.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/entities/CommandesCours.h"
#include "planning/entities/MemoCours.h"
#include "planning/placement/ContextePlacement.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Groupes.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/TypologieCours.h"
#include "platform/rtl/Collation.h"

namespace {

using Semaines = TypeDomaineHebdomadaire;

// Set difference, byte by byte: the weeks of a that are not in b. For one byte, 0b0111 minus
// 0b0010 gives 0b0101.
Semaines Moins(const Semaines& a, const Semaines& b) {
  Semaines r{};
  for (std::size_t i = 0; i < 7; ++i) r.Octets[i] = std::uint8_t(a.Octets[i] & ~b.Octets[i]);
  return r;
}

// The two states that a merge or a dissolution overwrites with kEtatPose before it has the course
// deleted.
bool Verrouille(std::uint8_t etat) { return etat == kEtatImpose || etat == kEtatTjsPose; }

// Dereferences without a test, so a caller must already know that the course module exists.
TModuleCours& Cours() { return *ModuleCours(); }

// Number 0 stands for no course. The module and the table are tested first, so this may be called
// before either is there.
bool Existe(TNumeroArticle n) {
  TModuleCours* c = ModuleCours();
  return c && c->Table() && n.Valeur != 0 && XiArticleExiste(c->Table(), n.Valeur);
}

// Reads by number into a zeroed copy, without going through AllerACours. Later moves of the cursor
// or rewrites do not change the copy.
TArticleCours Lire(TNumeroArticle n) {
  TArticleCours a{};
  XiLireArticle(Cours().Table(), n.Valeur, &a);
  return a;
}

// The memo text of a course on one line, the course cursor kept.
std::string TexteMemo(TNumeroArticle n) {
  TModuleMemoCours* memos = ModuleMemoCours();
  if (!memos || !memos->Table() || !Existe(n) || Lire(n).Memo == 0) return {};
  // The memo module reads the memo of the current course, so the cursor has to move to n; the
  // guard brings it back on return.
  TCurseurSauve garde(&Cours());
  Cours().AllerACours(n);
  return memos->MemoCoursSurUneLigne(0);
}

// Whether record `a` of the table comes before record `b` in the table's
// first key; none (0) or a missing record is outside the order and is
// neither taken nor replaced.
bool AvantDansOrdrePrincipal(TModuleTable* module, std::int32_t a, std::int32_t b) {
  if (!module || !module->Table() || a == b || a <= 0 || b <= 0) return false;
  // A position of 0 means that the record was not found in the key, hence the tests for non-zero
  // below.
  const std::int32_t pa = XiPositionArticle(module->Table(), std::uint32_t(a), 1);
  const std::int32_t pb = XiPositionArticle(module->Table(), std::uint32_t(b), 1);
  return pa != 0 && pb != 0 && pa < pb;
}

std::int32_t NombreRessources(TNumeroArticle n) {
  TModuleRelationCours* relations = ModuleRelationCours();
  if (!relations) return 0;
  // The count is made on the current course, so the cursor goes to n and is restored by the guard.
  TCurseurSauve garde(&Cours());
  Cours().AllerACours(n);
  return relations->NombreRessourcesCours();
}

// Whether a resource of a (same resource, same rank) is missing from b or
// has other weeks there.
bool RessourcesDifferent(TNumeroArticle a, TNumeroArticle b) {
  TModuleRelationCours* relations = ModuleRelationCours();
  if (!relations) return false;
  // The walk below only looks for a's resources in b. Comparing the counts first catches a
  // resource that b has in addition.
  if (NombreRessources(a) != NombreRessources(b)) return true;
  return relations->ParcourirRelationsCours(a, [&] {
    // Relation and rank are both copied here because the search in b moves the same relation
    // cursor. The rank tells apart several relations of the course with one resource.
    const TArticleRelationCours r = relations->ArticleCourant();
    const std::int32_t rang = relations->RangRelationCourante();
    if (!relations->AllerANiemeRelationRessourceCours(b, TNumeroArticle(r.Ressource), rang)) return true;
    return !(relations->ArticleCourant().Semaines == r.Semaines);
  });
}

// One criterion of the comparison: its mask bit, the difference it gives,
// and whether the two courses differ by it.
struct TComparaison {
  // Plain fields are compared on the two record copies; the numbers serve the criteria that must
  // look further, for memo texts and resources.
  TNumeroArticle NumeroA, NumeroB;
  const TArticleCours& A;
  const TArticleCours& B;
};
// Differe is a plain function pointer, so the lambdas of the table cannot capture anything and
// receive all they need through TComparaison.
struct TCritere {
  std::uint16_t Bit;
  std::uint8_t Difference;
  bool (*Differe)(const TComparaison&);
};

// States are compared by group: kEtatEchec and kEtatAPoser count as equal, and so do two placed
// states. A placed course against a failed one differs.
bool EtatsDifferent(std::uint8_t a, std::uint8_t b) {
  auto nonPlace = [](std::uint8_t e) { return e == kEtatEchec || e == kEtatAPoser; };
  if (a == b || (nonPlace(a) && nonPlace(b)) || (EtatCoursPlace(a) && EtatCoursPlace(b))) return false;
  return true;
}

// In their order of test: the first that differs decides.
const std::array<TCritere, 15> kCriteres = {{
    {0x0001, 6, [](const TComparaison& c) { return c.A.Duree != c.B.Duree; }},
    {0x0002, 6, [](const TComparaison& c) { return c.A.Matiere != c.B.Matiere; }},
    {0x0004, 2, [](const TComparaison& c) { return c.A.Typologie != c.B.Typologie; }},
    {0x0008, 2, [](const TComparaison& c) { return c.A.Ponderation != c.B.Ponderation; }},
    {0x0010, 2, [](const TComparaison& c) { return c.A.PonderationT2 != c.B.PonderationT2; }},
    {0x0020, 2, [](const TComparaison& c) { return c.A.ModeAcces != c.B.ModeAcces; }},
    {0x0040, 2, [](const TComparaison& c) { return c.A.Proprietaire.Vue() != c.B.Proprietaire.Vue(); }},
    {0x0080, 2,
     [](const TComparaison& c) {
       // Two courses without a memo are equal without reading any text. If only one has a memo, it
       // is compared with an empty text, so a memo that is itself empty makes no difference.
       if (c.A.Memo == 0 && c.B.Memo == 0) return false;
       return ComparerTexteLocaleSansCasse(TexteMemo(c.NumeroA), TexteMemo(c.NumeroB)) != 0;
     }},
    {0x4000, 2, [](const TComparaison& c) { return c.A.Site != c.B.Site; }},
    {0x0200, 2, [](const TComparaison& c) { return c.A.Mobilite != c.B.Mobilite; }},
    {0x0400, 2, [](const TComparaison& c) { return c.A.Fractionnement != c.B.Fractionnement; }},
    {0x0100, 1, [](const TComparaison& c) { return EtatsDifferent(c.A.Etat, c.B.Etat); }},
    {0x0800, 1, [](const TComparaison& c) { return EtatCoursPlace(c.B.Etat) && c.A.Place != c.B.Place; }},
    {0x1000, 1,
     [](const TComparaison& c) { return EtatCoursPlace(c.B.Etat) && SemainesSeRencontrent(c.A.Domaine, c.B.Domaine); }},
    {0x2000, 6,
     [](const TComparaison& c) { return c.B.Mobilite != 0 && RessourcesDifferent(c.NumeroA, c.NumeroB); }},
}};

// The children of the current father, in walk order.
std::vector<TNumeroArticle> FilsDuPere() {
  // The numbers are gathered in a list because callers then move the cursor, rewrite or delete
  // these courses. The callback returns false to keep the walk going to the last child.
  std::vector<TNumeroArticle> fils;
  if (TModuleRelationParenteCours* p = ModuleRelationParenteCours())
    p->ParcourirCoursFils([&] { return fils.push_back(Cours().NumeroCourant()), false; }, false);
  return fils;
}

// Moves the course cursor to the father of the family. Callers also use it when the current course
// may already be the father.
bool AllerAuPere() {
  TModuleRelationParenteCours* p = ModuleRelationParenteCours();
  return p && p->AllerAuCoursPere();
}

// The current course's Options written when it differs; whether it was.
bool EcrireOptions(std::uint8_t options) {
  // An equal value costs no write and gives false, which lets Compacter tell whether a mark really
  // changed.
  if (Cours().ArticleCourant().Options == options) return false;
  Cours().Article().Options = options;
  return Cours().Reecrire();
}

void RepondreCours(std::uint32_t code, bool resultat) {
  // The number field of the answer stays zero when there is no course table to copy from.
  std::uint8_t numero[4] = {};
  if (Cours().Table()) std::memcpy(numero, Cours().Table(), 4);
  RepondreRequete(code, resultat ? 1 : 0, numero, false);
}

}  // namespace

// A single instance, built at first use. Its address is what BrancherCompactage registers and
// DebrancherCompactage compares, and its suspension count holds for all callers.
TCompactageCours& CompactageCours() {
  static TCompactageCours compactage;
  return compactage;
}

// The former mode is saved even when it is not replaced, so a change made by code inside the scope
// is undone as well.
TModePlacementGarde::TModePlacementGarde(bool remplacer, std::uint8_t mode)
    : precedent_(ContextePlacement().ModePlacement) {
  if (remplacer) ContextePlacement().ModePlacement = mode;
}
TModePlacementGarde::~TModePlacementGarde() { ContextePlacement().ModePlacement = precedent_; }

// Restores the former value rather than false, so an inner guard that ends leaves the flag set for
// the outer one.
TPlacementManuelGarde::TPlacementManuelGarde() : precedent_(ContextePlacement().PlacementManuelEnCours) {
  ContextePlacement().PlacementManuelEnCours = true;
}
TPlacementManuelGarde::~TPlacementManuelGarde() { ContextePlacement().PlacementManuelEnCours = precedent_; }

// Returns the difference of the first criterion that is both in the mask and unequal, or 0.
// Courses unequal in Matiere and Typologie give 6, not 2, if both bits are set, because Matiere is
// tested earlier. A missing course gives 6. The order of the arguments matters: several criteria
// look only at the state or mobility of the second course.
std::uint8_t TCompactageCours::ComparerCours(TNumeroArticle premier, TNumeroArticle second, std::uint16_t masque) {
  if (!Existe(premier) || !Existe(second)) return 6;
  const TArticleCours a = Lire(premier), b = Lire(second);
  const TComparaison c{premier, second, a, b};
  for (const TCritere& critere : kCriteres)
    if ((masque & critere.Bit) && critere.Differe(c)) return critere.Difference;
  return 0;
}

std::uint8_t TCompactageCours::MarqueCompactabilite(const std::vector<TNumeroArticle>& fils) {
  // The differences of the pairs are combined bit by bit: a pair giving 2 and another giving 1
  // make 3. With fewer than two children the mark is 0; writing i + 1 < size avoids an unsigned
  // underflow on an empty list.
  std::uint8_t d = 0;
  for (std::size_t i = 0; i + 1 < fils.size(); ++i)
    for (std::size_t j = i + 1; j < fils.size() && d != 6; ++j)
      d |= ComparerCours(fils[i], fils[j], kMasqueCompactabilite);
  return d;
}

// Only refreshes the marks and merges nothing. The father and all its children receive the same
// value, and the cursor returns to where it was.
void TCompactageCours::EvaluerCompactabiliteCoursCourant() {
  TModuleCours* cours = ModuleCours();
  if (!cours || !cours->Table() || cours->NumeroCourant().Valeur == 0) return;
  if (cours->ArticleCourant().Parente == kCoursSimple) return;
  TCurseurSauve garde(cours);
  if (!AllerAuPere()) return;
  const TNumeroArticle pere = cours->NumeroCourant();
  std::vector<TNumeroArticle> fils = FilsDuPere();
  const std::uint8_t d = MarqueCompactabilite(fils);
  // Walking the children has moved the cursor, and EcrireOptions writes to the current course.
  cours->AllerACours(pere);
  EcrireOptions(d);
  for (TNumeroArticle f : fils)
    if (cours->AllerACours(f)) EcrireOptions(d);
}

// Works on the family of the current course and returns whether a merge or a dissolution took
// place. Afterwards the cursor is on the father if the family was dissolved, otherwise on the
// starting course, or on the father if that course can no longer be reached.
bool TCompactageCours::Compacter(bool remplacerMode, std::uint8_t mode) {
  TModuleCours* cours = ModuleCours();
  // With no current course, or while suspended, the result is true and no answer is sent.
  // CompacterListe therefore tests the suspension itself before it trusts the result.
  if (!cours || !cours->Table() || cours->NumeroCourant().Valeur == 0 || suspension_ > 0) return true;
  TCommandeEnCours enCours(CM_COMPACTER_COURS);
  if (cours->ArticleCourant().Parente == kCoursSimple) {
    RepondreCours(CM_COMPACTER_COURS, false);
    return false;
  }
  const TNumeroArticle depart = cours->NumeroCourant();
  const bool pere = cours->ArticleCourant().Parente == kCoursPere;
  bool fusion = false;
  // Whether the family changed at all (a merge, a dissolution, a mark): the
  // answer of a client's request, which must not say False after a change.
  bool change = false;
  {
    // These guards end with the block, so the placement mode is restored before the final answer
    // goes out.
    TSuspensionCompactage suspendu;
    TModePlacementGarde modeGarde(remplacerMode, mode);
    std::vector<TNumeroArticle> liste;
    if (pere) {
      liste = FilsDuPere();
    } else {
      // Started from a child, that child heads the list and is the only one its brothers are
      // compared with.
      liste.push_back(depart);
      if (TModuleRelationParenteCours* p = ModuleRelationParenteCours())
        p->ParcourirCoursFreres([&] { return liste.push_back(cours->NumeroCourant()), false; }, false);
    }
    // The walk over the brothers or children moved the cursor; it must be back in this family
    // before going up to the father.
    cours->AllerACours(depart);
    if (!AllerAuPere()) {
      RepondreCours(CM_COMPACTER_COURS, false);
      return false;
    }
    const TNumeroArticle numeroPere = cours->NumeroCourant();
    std::uint8_t d = 0;
    bool reconstruit = false;
    if (liste.size() >= 2) {
      // Each pass compares the head of the list with all the others, then drops it. For a father
      // with children 1, 2, 3, 4 where 3 equals 1, the first pass merges 3 into 1 and the second
      // compares 2 with 4. Started from a child, there is one pass only.
      do {
        const TNumeroArticle p = liste.front();
        for (std::size_t i = 1; i < liste.size();) {
          bool fusionne = false;
          const std::uint8_t difference = FusionnerCoursSiEquivalents(p, liste[i], fusionne);
          if (fusionne) {
            fusion = true;
            // The index stays put, since the next course has moved into the freed position.
            liste.erase(liste.begin() + std::ptrdiff_t(i));
          } else {
            d |= difference;
            ++i;
          }
        }
        liste.erase(liste.begin());
      } while (pere && liste.size() >= 2);
      cours->AllerACours(numeroPere);
      RecalculerCoursPere();
      reconstruit = true;
      // The father has been rewritten even if no pair was merged, so the client is told of a
      // change while the method may still return false.
      change = true;
    }
    cours->AllerACours(numeroPere);
    // Read again from the family links, because merged courses are gone and, when started from a
    // child, the list was used up differently.
    const std::vector<TNumeroArticle> restants = FilsDuPere();
    if (restants.size() == 1) {
      // The father must hold the values of its last child before that child is deleted; this is
      // skipped if the rebuild above has just done it.
      if (!reconstruit) RecalculerCoursPere();
      cours->AllerACours(restants.front());
      if (Verrouille(cours->ArticleCourant().Etat)) {
        cours->Article().Etat = kEtatPose;
        cours->Reecrire();
      }
      // Copied before the deletion. RecalculerCoursPere does not carry over Matiere and gives the
      // father the place of an unplaced course, so both are taken from this copy below.
      const TArticleCours fils = cours->ArticleCourant();
      SupprimerCoursCourantCompacte();
      cours->AllerACours(numeroPere);
      TArticleCours& p = cours->Article();
      p.Matiere = fils.Matiere;
      p.Place = fils.Place;
      if (p.Etat == kEtatAPoser) p.Etat = fils.Etat;
      if (p.Etat == kEtatEchec && p.MarqueCompactage == 0) p.MarqueCompactage = fils.MarqueCompactage;
      // From here on the father is an ordinary course that takes over from its only child, with no
      // family and no mark.
      p.Parente = kCoursSimple;
      p.Options = 0;
      cours->Reecrire();
      fusion = true;
    } else {
      // Placement differences are left out of the stored mark. The rest, gathered from the pairs
      // that did not merge, goes to the father and to each remaining child.
      d = std::uint8_t(d & ~kDifferencePlacement);
      change = EcrireOptions(d) || change;
      for (TNumeroArticle f : restants)
        if (cours->AllerACours(f)) change = EcrireOptions(d) || change;
      if (!cours->AllerACours(depart)) cours->AllerACours(numeroPere);
    }
  }
  RepondreCours(CM_COMPACTER_COURS, fusion || change);
  return fusion;
}

// Leaves the cursor where Compacter puts it; the former position is not restored.
bool TCompactageCours::CompacterCours(TNumeroArticle numero) {
  TModuleCours* cours = ModuleCours();
  if (!cours || !cours->AllerACours(numero)) return false;
  return Compacter(false, 0);
}

// The list is both input and output: it comes in with the courses to compact and goes out with the
// surviving courses of the families where something was merged. An empty list returns at once,
// without an answer.
void TCompactageCours::CompacterListe(std::vector<TNumeroArticle>& liste) {
  TModuleCours* cours = ModuleCours();
  if (!cours || !cours->Table() || liste.empty()) return;
  TCommandeEnCours enCours(CM_COMPACTER_LISTE_COURS);
  std::vector<TNumeroArticle> copie;
  copie.swap(liste);
  {
    TCurseurSauve garde(cours);
    for (TNumeroArticle n : copie) {
      // A number may have disappeared meanwhile, merged into a brother that came earlier in the
      // list.
      if (!cours->AllerACours(n)) continue;
      // While suspended nothing is compacted and nothing is listed.
      if (suspension_ > 0) break;
      // The course recorded is the one under the cursor after the merge, which may be the father
      // instead of n.
      if (Compacter(false, 0) && cours->NumeroCourant().Valeur != 0 && Existe(cours->NumeroCourant()))
        liste.push_back(cours->NumeroCourant());
    }
  }
  // The duplicates must be neighbours for std::unique to drop them, so the sort comes first.
  std::sort(liste.begin(), liste.end(), [](TNumeroArticle a, TNumeroArticle b) { return a.Valeur < b.Valeur; });
  liste.erase(std::unique(liste.begin(), liste.end(), [](TNumeroArticle a, TNumeroArticle b) { return a.Valeur == b.Valeur; }),
              liste.end());
  RepondreRequete(CM_COMPACTER_LISTE_COURS, 1, cours->EmballerIdentifiants(liste), false);
}

void TCompactageCours::CompacterListeCours(const std::vector<std::int32_t>& numeros) {
  // The caller's list is left as it is; the resulting courses are known only through the answer
  // that CompacterListe sends.
  std::vector<TNumeroArticle> liste;
  for (std::int32_t n : numeros) liste.push_back(TNumeroArticle(std::uint32_t(n)));
  CompacterListe(liste);
}

void TCompactageCours::CompacterTousLesCoursPeres() {
  TModuleCours* cours = ModuleCours();
  if (!cours || !cours->Table()) return;
  // The fathers are listed in full before the first merge, because compacting deletes and rewrites
  // records of the table being walked.
  std::vector<TNumeroArticle> peres;
  {
    TCurseurSauve garde(cours);
    cours->Parcourir([&] {
      if (cours->ArticleCourant().Parente == kCoursPere) peres.push_back(cours->NumeroCourant());
      return false;
    });
  }
  CompacterListe(peres);
  cours->DebuterSessionCours();
}

// Merges q into p if they compare as equal under kMasqueFusion. A result of 0 alone does not prove
// a merge, since a course may be out of reach; only fusionne does.
std::uint8_t TCompactageCours::FusionnerCoursSiEquivalents(TNumeroArticle p, TNumeroArticle q, bool& fusionne) {
  fusionne = false;
  const std::uint8_t d = ComparerCours(p, q, kMasqueFusion);
  if (d != 0) return d;
  TModuleCours& cours = Cours();
  if (!cours.AllerACours(q)) return d;
  // Keeps q as it was before its state is overwritten and its record deleted; the weeks, the lock
  // and the mark given to p below come from here.
  const TArticleCours ancienQ = cours.ArticleCourant();
  // Has to precede the deletion, which takes q's relations with it.
  ReporterRessourcesSurCours(p);
  cours.AllerACours(q);
  if (Verrouille(cours.ArticleCourant().Etat)) {
    cours.Article().Etat = kEtatPose;
    cours.Reecrire();
  }
  SupprimerCoursCourantCompacte();
  if (!cours.AllerACours(p)) return d;
  fusionne = true;
  if (cours.ArticleCourant().Etat == kEtatAPoser && ancienQ.Etat == kEtatEchec) {
    const Semaines potentiel = cours.ArticleCourant().Potentiel;
    PoserCoursCourant(0, kEtatAPoser, 1, cours.PlaceCoursNonPlace(), potentiel, TOptionsPoser{}, potentiel, nullptr,
                      false);
    cours.AllerACours(p);
  }
  TArticleCours& a = cours.Article();
  // Weeks are united, NombreSemaines is added and Effectif takes the larger value: counts of 3 and
  // 2 give 5, sizes of 24 and 30 give 30.
  a.Domaine = UnionSemaines(a.Domaine, ancienQ.Domaine);
  a.Potentiel = UnionSemaines(a.Potentiel, ancienQ.Potentiel);
  a.NombreSemaines += ancienQ.NombreSemaines;
  a.Effectif = std::max(a.Effectif, ancienQ.Effectif);
  // A locked state of q passes to p, except that kEtatImpose on p is kept. It is read from the
  // copy, since q itself was set to kEtatPose before deletion.
  if (Verrouille(ancienQ.Etat) && a.Etat != kEtatImpose) a.Etat = ancienQ.Etat;
  if (a.Etat == kEtatEchec && a.MarqueCompactage == 0) a.MarqueCompactage = ancienQ.MarqueCompactage;
  cours.Reecrire();
  // The merge has changed p's weeks, on which the potentials of its brothers depend as well.
  if (cours.ArticleCourant().Mobilite && cours.ArticleCourant().Fractionnement != 2) RecalculerPotentielsFils();
  cours.AllerACours(p);
  VerifierGroupesCoursCourant(true);
  cours.AllerACours(p);
  return 0;
}

// Deletes the current course, taking it out of its placement first if it is placed. The cursor no
// longer stands on a valid course afterwards, so callers must move it before going on.
void TCompactageCours::SupprimerCoursCourantCompacte() {
  TModuleCours& cours = Cours();
  const TNumeroArticle numero = cours.NumeroCourant();
  if (numero.Valeur == 0) return;
  {
    TSuspensionCompactage suspendu;
    if (EtatCoursPlace(cours.ArticleCourant().Etat))
      PoserCoursCourant(0, kEtatAPoser, 1, cours.PlaceCoursNonPlace(), Semaines::Tous(), TOptionsPoser{},
                        Semaines::Tous(), nullptr, false);
  }
  // Whatever names the course goes with it: its relations, its family
  // links, its unavailabilities, its access entries, its memo.
  cours.ExecuterCascadesSuppression(numero);
  // The cascades may have moved the cursor, and Effacer acts on the current record.
  if (cours.AllerACours(numero)) cours.Effacer();
}

// Adds the resources of the current course to the target. Nothing happens unless the current
// course is a child without mobility and the target exists. Both cursors are restored.
void TCompactageCours::ReporterRessourcesSurCours(TNumeroArticle cible) {
  TModuleCours& cours = Cours();
  TModuleRelationCours* relations = ModuleRelationCours();
  const TArticleCours q = cours.ArticleCourant();
  if (!relations || q.Mobilite || q.Parente != kCoursFils || !Existe(cible)) return;
  TCurseurSauve gardeCours(&cours);
  TCurseurSauve gardeRelation(relations);
  struct TCopie {
    TArticleRelationCours Relation;
    std::int32_t Rang;
  };
  // The relations are copied first, because the loop below inserts into, rewrites and removes from
  // the table that the walk reads.
  std::vector<TCopie> copies;
  relations->ParcourirRelationsCoursCourant([&] {
    copies.push_back({relations->ArticleCourant(), relations->RangRelationCourante()});
    return false;
  });
  for (const TCopie& c : copies) {
    const TNumeroArticle ressource(c.Relation.Ressource);
    // Relations are paired by resource and rank, so a resource used twice by the source meets the
    // target's two relations one to one.
    if (relations->AllerANiemeRelationRessourceCours(cible, ressource, c.Rang)) {
      const Semaines avant = relations->ArticleCourant().Semaines;
      const Semaines apres = UnionSemaines(avant, c.Relation.Semaines);
      // Neither side has any week for this resource, so the target drops it. The removal acts on
      // the current course, hence the move to the target first.
      if (apres.EstVide()) {
        cours.AllerACours(cible);
        relations->RetirerRessourceDuCours(false);
      } else if (!(apres == avant)) {
        relations->Article().Semaines = apres;
        relations->Reecrire();
      }
    } else if (!c.Relation.Semaines.EstVide()) {
      // The target lacks this relation and receives a new one with the source's weeks; a relation
      // without weeks is not created.
      relations->InitialiserArticleRelationCours();
      TArticleRelationCours& r = relations->Article();
      r.Cours = cible.Valeur;
      r.Ressource = ressource.Valeur;
      r.Genre = c.Relation.Genre;
      r.Semaines = c.Relation.Semaines;
      relations->Inserer();
    }
  }
}

// Rebuilds the father from its children, starting from any course of the family, and leaves the
// cursor on the father.
void TCompactageCours::RecalculerCoursPere() {
  TModuleCours& cours = Cours();
  if (!AllerAuPere()) return;
  const TNumeroArticle pere = cours.NumeroCourant();
  {
    // Starting values for the accumulation below: empty sets for the unions, 0 for the sum and the
    // state from which EtatCoursDominant begins. Effectif is not reset, so the father's earlier
    // value takes part in the maximum.
    TArticleCours& p = cours.Article();
    p.Etat = kEtatNonPlacable;
    p.Domaine = Semaines{};
    p.Potentiel = Semaines{};
    p.NombreSemaines = 0;
    cours.Reecrire();
  }
  std::string memo = TexteMemo(pere);
  bool premier = true;
  for (TNumeroArticle f : FilsDuPere()) {
    const TArticleCours c = Lire(f);
    cours.AllerACours(pere);
    TArticleCours& p = cours.Article();
    // The first child supplies these fields outright; later children replace some of them only
    // through the ordering rules below.
    if (premier) {
      p.Duree = c.Duree;
      p.Typologie = c.Typologie;
      p.Ponderation = c.Ponderation;
      p.PonderationT2 = c.PonderationT2;
      p.ModeAcces = c.ModeAcces;
      p.Proprietaire = c.Proprietaire;
      memo = TexteMemo(f);
    } else {
      // The record that comes first in its table's main order wins: the
      // typology of the first name, the weighting of the smallest value.
      TModuleTypologieCours* typologies = ModuleTypologieCours();
      TModulePonderation* ponderations = ModulePonderation();
      if (AvantDansOrdrePrincipal(typologies, c.Typologie, p.Typologie)) p.Typologie = c.Typologie;
      if (AvantDansOrdrePrincipal(ponderations, c.Ponderation, p.Ponderation)) p.Ponderation = c.Ponderation;
      if (AvantDansOrdrePrincipal(ponderations, c.PonderationT2, p.PonderationT2)) p.PonderationT2 = c.PonderationT2;
      const std::string texte = TexteMemo(f);
      // Among the children's memos the last one in alphabetical order, ignoring case, is kept:
      // "Abd" wins over "abc".
      if (ComparerTexteLocaleSansCasse(texte, memo) > 0) memo = texte;
    }
    p.Effectif = std::max(p.Effectif, c.Effectif);
    p.Etat = EtatCoursDominant(p.Etat, c.Etat);
    p.Place = cours.PlaceCoursNonPlace();
    // Only a failed child gives its mark, and only while the father has none, so the first
    // non-zero mark stays.
    if (c.Etat == kEtatEchec && p.MarqueCompactage == 0) p.MarqueCompactage = c.MarqueCompactage;
    p.Potentiel = UnionSemaines(p.Potentiel, c.Potentiel);
    p.Domaine = UnionSemaines(p.Domaine, c.Domaine);
    p.NombreSemaines += c.NombreSemaines;
    cours.Reecrire();
    premier = false;
  }
  cours.AllerACours(pere);
  // The memo is written only if the text has changed, and to the current course, which is why the
  // cursor was just moved to the father.
  if (memo != TexteMemo(pere))
    if (TCommandesCours* commandes = CommandesCours()) commandes->DonnerTexteMemoCoursCourant(memo);
  cours.AllerACours(pere);
}

// Gives each child its own weeks plus those of the father's potential that no child occupies.
void TCompactageCours::RecalculerPotentielsFils() {
  TModuleCours& cours = Cours();
  TModuleRelationParenteCours* parentes = ModuleRelationParenteCours();
  if (!parentes) return;
  TCurseurSauve garde(&cours);
  if (!AllerAuPere()) return;
  const Semaines f = cours.ArticleCourant().Potentiel;
  const Semaines u = parentes->DomaineCoursFils();
  for (TNumeroArticle n : FilsDuPere()) {
    if (!cours.AllerACours(n)) continue;
    // With a father's potential of weeks 1 to 6 and children on weeks 1-2 and 3, weeks 4 to 6 are
    // free: the first child gets 1, 2, 4, 5, 6 and the second gets 3, 4, 5, 6.
    const Semaines potentiel = UnionSemaines(cours.ArticleCourant().Domaine, Moins(f, u));
    if (potentiel == cours.ArticleCourant().Potentiel) continue;
    cours.Article().Potentiel = potentiel;
    cours.Reecrire();
  }
}

// Spreads resources among the children of the current father in two passes over neighbours. The
// forward pass gathers them towards the last child, the backward pass hands them back to the
// first. A child with mobility passes nothing on, as ReporterRessourcesSurCours refuses it as a
// source.
void TCompactageCours::HarmoniserRessourcesCoursFils() {
  TModuleCours& cours = Cours();
  TCurseurSauve garde(&cours);
  if (cours.ArticleCourant().Parente != kCoursPere) return;
  const std::vector<TNumeroArticle> fils = FilsDuPere();
  for (std::size_t i = 0; i + 1 < fils.size(); ++i)
    if (cours.AllerACours(fils[i])) ReporterRessourcesSurCours(fils[i + 1]);
  // With three children, i takes the values 2 and 1, so the targets are 1 and 0. With none or one
  // the body never runs.
  for (std::size_t i = fils.size(); i-- > 1;)
    if (cours.AllerACours(fils[i])) ReporterRessourcesSurCours(fils[i - 1]);
}

// Cuts the weeks of each child's relations down to those the child can use: its domain once
// placed, its potential before that.
void TCompactageCours::RestreindreRelationsCoursFils() {
  TModuleCours& cours = Cours();
  TModuleRelationCours* relations = ModuleRelationCours();
  if (!relations || cours.ArticleCourant().Parente != kCoursPere) return;
  TCurseurSauve garde(&cours);
  TCurseurSauve gardeRelation(relations);
  for (TNumeroArticle n : FilsDuPere()) {
    if (!cours.AllerACours(n)) continue;
    const TArticleCours c = cours.ArticleCourant();
    const Semaines garder = EtatCoursPlace(c.Etat) ? c.Domaine : c.Potentiel;
    // Listed first, since relations may be deleted while the list is worked through.
    std::vector<TNumeroArticle> liste;
    relations->ParcourirRelationsCoursCourant([&] { return liste.push_back(relations->NumeroCourant()), false; });
    for (TNumeroArticle r : liste) {
      if (!relations->AllerARelation(r)) continue;
      const Semaines avant = relations->ArticleCourant().Semaines;
      // Relation weeks 1 to 4 against kept weeks 2, 3 and 9 leave 2 and 3. If nothing is left, the
      // relation is deleted rather than stored empty.
      const Semaines apres = InterSemaines(avant, garder);
      if (apres == avant) continue;
      if (apres.EstVide()) {
        relations->SupprimerRelationCoursCourante();
      } else {
        relations->Article().Semaines = apres;
        relations->Reecrire();
      }
    }
  }
}

bool TCompactageCours::FractionnerCours(const TypeDomaineHebdomadaire& g, std::int32_t t,
                                        const TypeDomaineHebdomadaire& v, std::int32_t& premier, std::int32_t& second) {
  // Both results are 0 unless Fractionner is set and fills them; without it the answer is false.
  premier = second = 0;
  return Fractionner && Fractionner(g, t, v, premier, second);
}

// Registers only if the place is free, so an implementation connected earlier stays in force.
void BrancherCompactage(TContextePlanning&) {
  if (!CompactagePlacement()) DefinirCompactagePlacement(&CompactageCours());
}

// Withdraws only its own registration and leaves any other one alone.
void DebrancherCompactage(TContextePlanning&) {
  if (CompactagePlacement() == &CompactageCours()) DefinirCompactagePlacement(nullptr);
}
