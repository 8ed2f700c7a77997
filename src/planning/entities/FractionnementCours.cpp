// The mobility and split modes of courses and the splitting of a course
// along its weeks: workers of the course commands' table.
#include <algorithm>
#include <cstring>

#include "database/TableXi.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/entities/CommandesCours.h"
#include "planning/entities/SemainesCommandes.h"
#include "planning/entities/CompactageCours.h"
#include "planning/entities/MemoCours.h"
#include "planning/entities/PlacementCours.h"
#include "planning/placement/PoserCours.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using semaines_commandes::Compte;
using semaines_commandes::LireSemaines;
using semaines_commandes::Moins;
using semaines_commandes::Semaines;

// The mobility mode as one number: 0 fixed, 1 mobile, 2 mobile with Fractionnement 2. The sum
// works because ModifierMobiliteCours sets both fields for mode 2 and brings Fractionnement 2 back
// to 1 for the other modes.
std::uint8_t ModeMobilite(const TArticleCours& c) {
  return std::uint8_t((c.Mobilite ? 1 : 0) + (c.Fractionnement == 2 ? 1 : 0));
}

// A course in state Echec given to the placement again.
void ReplacerSiEchec(TModuleCours& cours) {
  if (cours.ArticleCourant().Etat != kEtatEchec) return;
  // A copy, so the weeks handed to the placement do not change with the record it writes.
  const Semaines potentiel = cours.ArticleCourant().Potentiel;
  TOptionsPoser options;
  PoserCoursCourant(0, kEtatAPoser, 1, cours.PlaceCoursNonPlace(), potentiel, options, potentiel, nullptr, false);
}

}  // namespace

// --- the tests

bool TCommandesCours::FilsDisjoints() {
  // The children's weeks are gathered one child after another, and the walk stops at the first
  // placed child that meets those gathered before it. Placed children on weeks 1-3 and 4-6 are
  // disjoint; on 1-3 and 3-5 they share week 3 and are not.
  TModuleCours* cours = Cours();
  Semaines reunion{};
  return !ParcourirCoursFils([&] {
    const TArticleCours& c = cours->ArticleCourant();
    if (EtatCoursPlace(c.Etat) && SemainesSeRencontrent(c.Domaine, reunion)) return true;
    reunion = UnionSemaines(reunion, c.Domaine);
    return false;
  });
}

// Answers a bit set, bit n standing for mode n, without the current mode. An unsplit fixed course
// gives 0b010: mobile is its one choice, since mode 2 needs a split course. A course in
// Fractionnement 2 gets no mode at all when its potential is shorter than its week count or its
// children overlap.
std::uint8_t TCommandesCours::ModesMobiliteAutorises() {
  TModuleCours* cours = Cours();
  const TArticleCours c = cours->ArticleCourant();
  const std::uint8_t courant = std::uint8_t(1u << ModeMobilite(c));
  std::uint8_t modes = 0;
  if (c.Fractionnement == 0)
    modes = std::uint8_t(0b011 & ~courant);
  else if (c.Fractionnement == 1)
    modes = std::uint8_t(0b111 & ~courant);
  else if (Compte(c.Potentiel) >= c.NombreSemaines && FilsDisjoints())
    modes = std::uint8_t(0b111 & ~courant);
  // A mobile course may become fixed only when its weeks are settled: potential exactly as long as
  // the week count, or, for a father, placed or with fewer than two unplaced children. That last
  // limit matters because ChangerMobiliteCours gives each unplaced child all the family's free
  // weeks, and two of them would get the same ones.
  if (c.Mobilite) {
    bool garderFixe = false;
    if (c.Parente != kCoursPere)
      garderFixe = Compte(c.Potentiel) == c.NombreSemaines;
    else if (EtatCoursPlace(c.Etat))
      garderFixe = true;
    else if (c.Fractionnement != 2)
      if (TModuleRelationParenteCours* p = Parentes()) garderFixe = p->NombreCoursFilsNonPlaces() < 2;
    if (!garderFixe) modes = std::uint8_t(modes & ~1u);
  }
  return modes;
}

// Checks the pair as a whole before ModifierModeCours writes anything: a request that changes
// nothing is refused, mode 2 requires a split course, and a family cannot become unsplit unless it
// was in Fractionnement 2.
bool TCommandesCours::ChangementModeAutorise(bool fractionne, std::uint8_t mode) {
  const TArticleCours c = Cours()->ArticleCourant();
  const bool changeFraction = (c.Fractionnement != 0) != fractionne;
  if (!changeFraction && mode == ModeMobilite(c)) return false;
  if (mode == 2) return fractionne;
  if (!fractionne && c.Fractionnement != 0 && c.Parente != kCoursSimple) return false;
  // Leaving Fractionnement 2 needs enough potential weeks for the count; an independent course has
  // no children to test for overlap.
  if (c.Fractionnement == 2)
    return Compte(c.Potentiel) >= c.NombreSemaines && (c.Parente == kCoursSimple || FilsDisjoints());
  return true;
}

// Both parts must receive weeks, so m lies between 1 and NombreSemaines - 1. Outside
// Fractionnement 2 the split weeks must also take some of the reference and leave some: with weeks
// 1-4, a split on 1-2 passes and one on 1-4 is refused.
bool TCommandesCours::CoursFractionnable(const Semaines& x, std::int32_t m) {
  const TArticleCours c = Cours()->ArticleCourant();
  if (m == 0 || m >= c.NombreSemaines) return false;
  if (c.Fractionnement == 2) return true;
  const Semaines reference = (c.Mobilite && !EtatCoursPlace(c.Etat)) ? c.Potentiel : c.Domaine;
  return SemainesSeRencontrent(x, reference) && !Moins(reference, x).EstVide();
}

// --- mobility

void TCommandesCours::ChangerMobiliteCours(bool mobile) {
  TModuleCours* cours = Cours();
  TModuleRelationParenteCours* parentes = Parentes();
  TArticleCours c = cours->ArticleCourant();
  if (c.Parente == kCoursFils || (c.Mobilite != 0) == mobile) return;
  const bool pere = c.Parente == kCoursPere;
  // The father's weeks before the change, kept because its record is rewritten first while the
  // children still need the old free weeks, p0 less d0.
  Semaines p0{}, d0{};
  if (pere) {
    p0 = c.Potentiel;
    d0 = c.Mobilite ? c.Domaine : (parentes ? parentes->DomaineCoursFils() : Semaines{});
  }
  TArticleCours& a = cours->Article();
  if (mobile) {
    if (pere)
      a.Domaine = d0;
    else if (!EtatCoursPlace(a.Etat))
      a.Domaine = Semaines{};
  } else if (pere) {
    // The father keeps its domain and is completed with the earliest other weeks of its potential.
    // With 5 weeks to hold, domain 3-4 and potential 1-10, the three added are 1, 2 and 5, giving
    // 1-5.
    const Semaines s = UnionSemaines(
        a.Domaine, TMethodesDomaine::PremieresSemaines(Moins(a.Potentiel, a.Domaine), a.NombreSemaines - Compte(a.Domaine)));
    a.Potentiel = s;
    a.Domaine = s;
  } else if (EtatCoursPlace(a.Etat)) {
    a.Potentiel = a.Domaine;
  } else {
    a.Potentiel = TMethodesDomaine::PremieresSemaines(a.Potentiel, a.NombreSemaines);
    a.Domaine = a.Potentiel;
  }
  a.Mobilite = mobile ? 1 : 0;
  // A refused write stops here, before any child is changed.
  if (!cours->Reecrire()) return;
  if (pere) {
    const TNumeroArticle numero = cours->NumeroCourant();
    for (TNumeroArticle f : NumerosCoursFils()) {
      if (!cours->AllerACours(f)) continue;
      TArticleCours& k = cours->Article();
      if (mobile) {
        if (!EtatCoursPlace(k.Etat)) k.Domaine = Semaines{};
        // A mobile child may use its own weeks and those no child holds: with p0 1-10, d0 1-6 and
        // a child on 1-3, its potential becomes 1-3 and 7-10.
        k.Potentiel = UnionSemaines(k.Domaine, Moins(p0, d0));
      } else {
        if (!EtatCoursPlace(k.Etat)) k.Domaine = Moins(p0, d0);
        k.Potentiel = k.Domaine;
      }
      k.Mobilite = mobile ? 1 : 0;
      cours->Reecrire();
    }
    cours->AllerACours(numero);
  }
  cours->DebuterSessionCours();
}

// Changes the mobility of an independent course or a father, then brings the children into line,
// compacts or marks the family again, and retries failed placements. Children are refused, since
// their mobility follows the father's.
bool TCommandesCours::ModifierMobiliteCours(std::uint8_t mode) {
  TModuleCours* cours = Cours();
  if (!cours || cours->NumeroCourant().Valeur == 0 || mode > 2) return false;
  const TArticleCours avant = cours->ArticleCourant();
  if (avant.Parente == kCoursFils || !((ModesMobiliteAutorises() >> mode) & 1)) return false;
  TCommandeEnCours enCours(CM_MODIFIER_MOBILITE_COURS);
  const TNumeroArticle numero = cours->NumeroCourant();
  const bool mobile = mode != 0;
  if (avant.Parente == kCoursPere) {
    // The resources are adjusted while the father still has its old mobility; the cursor is set
    // again afterwards because these calls work through the family.
    if (mobile && !avant.Mobilite) CompactageCours().HarmoniserRessourcesCoursFils();
    if (!mobile && avant.Mobilite) CompactageCours().RestreindreRelationsCoursFils();
  }
  cours->AllerACours(numero);
  if ((avant.Mobilite != 0) != mobile) ChangerMobiliteCours(mobile);
  cours->AllerACours(numero);
  const bool etaitSplitMobile = avant.Fractionnement == 2;
  TArticleCours& a = cours->Article();
  a.Mobilite = mobile ? 1 : 0;
  // Mode 2 sets 2; leaving it gives 1, so the course stays split; otherwise 0 or 1 is kept.
  a.Fractionnement = mode == 2 ? 2 : (a.Fractionnement == 2 ? 1 : a.Fractionnement);
  const bool resultat = cours->Reecrire();
  if (resultat) {
    // Read again after the write, so that the children follow the father's new state and not
    // `avant`.
    const TArticleCours c = cours->ArticleCourant();
    if (c.Parente == kCoursPere) {
      TModuleRelationParenteCours* parentes = Parentes();
      const Semaines p = c.Potentiel;
      const Semaines d = c.Mobilite ? c.Domaine : (parentes ? parentes->DomaineCoursFils() : Semaines{});
      for (TNumeroArticle f : NumerosCoursFils()) {
        if (!cours->AllerACours(f)) continue;
        TArticleCours& k = cours->Article();
        k.Mobilite = c.Mobilite;
        k.Fractionnement = c.Fractionnement == 2 ? 2 : (k.Fractionnement == 2 ? 1 : k.Fractionnement);
        if (k.Mobilite) {
          if (!EtatCoursPlace(k.Etat)) k.Domaine = Semaines{};
          // In Fractionnement 2 the children all share the father's whole potential; otherwise
          // each has its own weeks and the free ones.
          k.Potentiel = k.Fractionnement == 2 ? p : UnionSemaines(k.Domaine, Moins(p, d));
        } else {
          k.Potentiel = k.Domaine;
        }
        cours->Reecrire();
        ReplacerSiEchec(*cours);
      }
      cours->AllerACours(numero);
      // The father's domain is gathered again after the loop, because the loop empties the domain
      // of unplaced children.
      if (c.Mobilite && !avant.Mobilite) {
        if (parentes) cours->Article().Domaine = parentes->DomaineCoursFils();
        cours->Reecrire();
      } else if (!c.Mobilite && c.Fractionnement == 1) {
        cours->Article().Domaine = cours->ArticleCourant().Potentiel;
        cours->Reecrire();
      }
    }
    cours->AllerACours(numero);
    // A course leaving Fractionnement 2 is compacted, as children that differed may now be
    // equivalent; other changes only need the difference mark refreshed.
    if (etaitSplitMobile)
      CompactageCours().Compacter(false, 0);
    else
      CompactageCours().EvaluerCompactabiliteCoursCourant();
    // `c` dates from before the compaction: a father's children were already retried in the loop,
    // so only a course that was independent is retried here.
    if (cours->AllerACours(numero) && c.Parente == kCoursSimple) ReplacerSiEchec(*cours);
    cours->DebuterSessionCours();
  }
  return resultat;
}

bool TCommandesCours::ModifierFractionnementCours(bool fractionne) {
  TModuleCours* cours = Cours();
  if (!cours || cours->NumeroCourant().Valeur == 0) return false;
  const TArticleCours avant = cours->ArticleCourant();
  if (avant.Parente == kCoursFils || (avant.Fractionnement != 0) == fractionne) return false;
  // Here the request can only be to leave Fractionnement 2 for 0, which is allowed on the same
  // terms as becoming fixed.
  if (avant.Fractionnement == 2 && !(ModesMobiliteAutorises() & 1)) return false;
  TCommandeEnCours enCours(CM_MODIFIER_FRACTIONNEMENT_COURS);
  const TNumeroArticle numero = cours->NumeroCourant();
  // Noted before the write, which replaces the 2 that decides on the compaction below.
  const bool splitMobilePlace = avant.Fractionnement == 2 && EtatCoursPlace(avant.Etat);
  cours->Article().Fractionnement = fractionne ? 1 : 0;
  const bool resultat = cours->Reecrire();
  if (resultat) {
    const TArticleCours c = cours->ArticleCourant();
    if (c.Parente == kCoursPere) {
      TModuleRelationParenteCours* parentes = Parentes();
      const Semaines p = c.Potentiel;
      const Semaines d = c.Mobilite ? c.Domaine : (parentes ? parentes->DomaineCoursFils() : Semaines{});
      for (TNumeroArticle f : NumerosCoursFils()) {
        if (!cours->AllerACours(f)) continue;
        TArticleCours& k = cours->Article();
        k.Fractionnement = c.Fractionnement;
        // Once out of Fractionnement 2, a mobile child no longer shares the whole potential: it
        // keeps its own weeks plus those no child holds. A fixed child has no other weeks than its
        // domain.
        k.Potentiel = k.Mobilite ? UnionSemaines(k.Domaine, Moins(p, d)) : k.Domaine;
        cours->Reecrire();
        ReplacerSiEchec(*cours);
      }
      cours->AllerACours(numero);
      if (!c.Mobilite) {
        cours->Article().Domaine = cours->ArticleCourant().Potentiel;
        cours->Reecrire();
      }
    }
    cours->AllerACours(numero);
    if (splitMobilePlace) CompactageCours().Compacter(false, 0);
    if (cours->AllerACours(numero) && c.Parente == kCoursSimple) ReplacerSiEchec(*cours);
    cours->DebuterSessionCours();
  }
  return resultat;
}

// Reaches a split state and a mobility mode together by chaining the two single changes, each of
// which does its own checks and writes.
bool TCommandesCours::ModifierModeCours(bool fractionne, std::uint8_t mode) {
  TModuleCours* cours = Cours();
  if (!cours || cours->NumeroCourant().Valeur == 0 || mode > 2) return false;
  // The right is asked only for a client's request; changes made by the server itself pass.
  if (ChangementDemandeParClient() && !DroitModifierCours()) return false;
  const TArticleCours c = cours->ArticleCourant();
  if (c.Parente == kCoursFils || !ChangementModeAutorise(fractionne, mode)) return false;
  TCommandeEnCours enCours(CM_MODIFIER_MODE_COURS);
  const TNumeroArticle numero = cours->NumeroCourant();
  bool resultat = true;
  // Each step goes back to the course and reads it again, because the other step may have changed
  // both fields. The call stands before `&& resultat`, so the second step is tried even if the
  // first failed.
  auto etapeMode = [&] {
    cours->AllerACours(numero);
    if (ModeMobilite(cours->ArticleCourant()) != mode) resultat = ModifierMobiliteCours(mode) && resultat;
  };
  auto etapeFraction = [&] {
    cours->AllerACours(numero);
    if ((cours->ArticleCourant().Fractionnement != 0) != fractionne)
      resultat = ModifierFractionnementCours(fractionne) && resultat;
  };
  // The order matters. From unsplit, mode 2 is not among the allowed modes, so the split must come
  // first. From Fractionnement 2, the mode step first brings the value to 1, and the split step
  // then has to act only if 0 is wanted.
  if (c.Fractionnement == 2) {
    etapeMode();
    etapeFraction();
  } else {
    etapeFraction();
    etapeMode();
  }
  cours->AllerACours(numero);
  return resultat;
}

// --- splitting

bool TCommandesCours::CreerCoursFils(TNumeroArticle pere, std::int32_t k, const Semaines& e, const Semaines& v) {
  // Inserts a copy of the current course as a child of `pere`, with the week count less k and the
  // domain less e: from 10 weeks on 1-10, k 4 and e 1-4 give a child of 6 weeks on 5-10. On
  // success the cursor stays on the new child, where FractionnerCours reads its number; on a
  // refused insertion it returns to the source.
  TModuleCours* cours = Cours();
  const TArticleCours c = cours->ArticleCourant();
  const TNumeroArticle source = cours->NumeroCourant();
  if (c.NombreSemaines <= k) return false;
  Semaines domainePere = c.Domaine, potentielPere = c.Potentiel;
  {
    TCurseurSauve garde(cours);
    if (cours->AllerACours(pere)) {
      domainePere = cours->ArticleCourant().Domaine;
      potentielPere = cours->ArticleCourant().Potentiel;
    }
  }
  std::string memo;
  // The text is read while the cursor is on the source. The copy starts with Memo 0 and receives
  // its own memo once inserted, so the two courses do not share one.
  if (TModuleMemoCours* memos = Memos(); memos && c.Memo != 0) {
    bool coupe = false;
    memo = memos->MemoCoursTexte(0, 0, {}, coupe);
  }
  TArticleCours f = c;
  f.Numero = 0;
  f.Parente = kCoursFils;
  f.NombreSemaines = c.NombreSemaines - k;
  f.Domaine = Moins(c.Domaine, e);
  // In Fractionnement 2 the copied potential stays whole; otherwise the child has its own weeks
  // plus those outside the father's domain.
  if (c.Fractionnement != 2) f.Potentiel = UnionSemaines(f.Domaine, Moins(c.Potentiel, domainePere));
  // The copied state no longer holds when a placed course gives the child no week, or when a
  // failed one gives it a potential outside v: the child is then to be placed.
  if ((f.Domaine.EstVide() && EtatCoursPlace(c.Etat)) || (c.Etat == kEtatEchec && !SemainesSeRencontrent(f.Potentiel, v)))
    f.Etat = kEtatAPoser;
  f.Memo = 0;
  cours->Article() = f;
  if (!cours->Inserer()) {
    cours->AllerACours(source);
    return false;
  }
  const TNumeroArticle n = cours->NumeroCourant();
  if (!memo.empty()) DonnerTexteMemoCoursCourant(memo);
  // Resources, unavailabilities and the family link need the new number, so they follow the
  // insertion.
  if (TModuleRelationCours* relations = Relations()) relations->DupliquerRessourcesCours(source, n, potentielPere, false);
  if (CopierIndisponibilites) CopierIndisponibilites(source, n);
  if (TModuleRelationParenteCours* p = Parentes()) p->CreerRelationParenteCours(pere, n);
  cours->AllerACours(n);
  return true;
}

bool TCommandesCours::FractionnerCours(const Semaines& w, std::int32_t n, const Semaines& v, std::int32_t& premier,
                                       std::int32_t& second) {
  premier = second = 0;
  TModuleCours* cours = Cours();
  if (!cours || cours->NumeroCourant().Valeur == 0) return false;
  const TArticleCours c = cours->ArticleCourant();
  const Semaines x = InterSemaines(w, c.Potentiel);
  // How many weeks go to the first part: all of x for a fixed course, those held within w for a
  // placed mobile one. n counts only for an unplaced mobile course: with w 1-6, potential 1-10 and
  // n 4, m is 4.
  std::int32_t m = Compte(x);
  if (c.Mobilite && EtatCoursPlace(c.Etat))
    m = Compte(InterSemaines(w, c.Domaine));
  else if (c.Mobilite)
    m = std::min(n, Compte(x));
  if (x.EstVide() || !CoursFractionnable(x, m)) return false;
  TCommandeEnCours enCours(CM_FRACTIONNER_COURS);
  {
    // Without this, the two parts could be merged again while the split is still being written.
    TSuspensionCompactage suspendu;
    const Semaines y = c.Mobilite ? c.Potentiel : c.Domaine;
    const Semaines d = InterSemaines(y, x);
    const std::int32_t compte = c.Fractionnement == 2 ? m : std::min(m, Compte(d));
    const TNumeroArticle numero = cours->NumeroCourant();
    // An independent course becomes the father and gets two new children. For a fixed course on
    // 1-10 split on 1-4, the second takes 6 weeks on 5-10 and the first 4 weeks on 1-4. The cursor
    // returns to the father in between, since each child is copied from the current course.
    if (c.Parente == kCoursSimple) {
      cours->Article().Parente = kCoursPere;
      cours->Reecrire();
      if (CreerCoursFils(numero, compte, d, v)) second = std::int32_t(cours->NumeroCourant().Valeur);
      cours->AllerACours(numero);
      if (CreerCoursFils(numero, c.NombreSemaines - compte, Moins(c.Potentiel, d), v))
        premier = std::int32_t(cours->NumeroCourant().Valeur);
    } else {
      // A child is split without a new level: it keeps the weeks of d, and a new sibling under the
      // same father takes the rest.
      TNumeroArticle pere = numero;
      if (c.Parente == kCoursFils)
        if (TModuleRelationParenteCours* p = Parentes()) pere = p->NumeroCoursPere();
      if (CreerCoursFils(pere, compte, d, v)) second = std::int32_t(cours->NumeroCourant().Valeur);
      cours->AllerACours(numero);
      TArticleCours& a = cours->Article();
      a.NombreSemaines = compte;
      // The weeks given away are those of the potential outside the split
      // weeks before the potential loses its siblings' weeks: the new sibling
      // is one of them now, and its weeks would otherwise stay here too
      // (held twice, one more than the course's count).
      const Semaines donnees = Moins(a.Potentiel, d);
      if (a.Fractionnement != 2)
        if (TModuleRelationParenteCours* p = Parentes()) a.Potentiel = Moins(a.Potentiel, p->DomaineCoursFreres());
      a.Domaine = Moins(a.Domaine, donnees);
      const bool mobile = a.Mobilite != 0;
      if (!mobile) a.Potentiel = a.Domaine;
      cours->Reecrire();
      if (!mobile)
        if (TModuleRelationCours* relations = Relations()) relations->AjusterRelationsAuDomaineCoursCourant();
      cours->AllerACours(numero);
      premier = std::int32_t(numero.Valeur);
    }
    if (premier != 0) cours->AllerACours(TNumeroArticle(std::uint32_t(premier)));
    cours->DebuterSessionCours();
  }
  // The answer is two 32-bit identifiers, first part then second, low byte first, with 0 for a
  // part that was not created.
  std::uint8_t resultat[8];
  EcrirePetitBoutiste<std::int32_t>(resultat, premier == 0 ? 0 : cours->Identifiant(TNumeroArticle(std::uint32_t(premier))).Valeur);
  EcrirePetitBoutiste<std::int32_t>(resultat + 4, second == 0 ? 0 : cours->Identifiant(TNumeroArticle(std::uint32_t(second))).Valeur);
  RepondreRequete(CM_FRACTIONNER_COURS, 1, resultat, false);
  return true;
}

// --- the executor's workers

bool TCommandesCours::ExecuterMode(TRequete& r) {
  TLecteurParametres l(r.Bloc);
  // Each list code follows its single code, whose parity varies (0x0207 and
  // 0x021b are odd, 0x0214 even): the pairs are named, not computed.
  std::uint32_t simple = r.Code;
  if (r.Code == CM_MODIFIER_MOBILITE_LISTE_COURS) simple = CM_MODIFIER_MOBILITE_COURS;
  if (r.Code == CM_MODIFIER_FRACTIONNEMENT_LISTE_COURS) simple = CM_MODIFIER_FRACTIONNEMENT_COURS;
  if (r.Code == CM_MODIFIER_MODE_LISTE_COURS) simple = CM_MODIFIER_MODE_COURS;
  // A code that was mapped to another one is a list code.
  const bool liste = simple != r.Code;
  std::uint8_t premier = 0, mode = 0;
  // The first byte is the mode for a mobility change and a yes or no for the other two; the
  // combined change carries its mode in a second byte. A block too short is refused before any
  // course is touched.
  if (!l.Octet(premier)) return false;
  if (simple == CM_MODIFIER_MODE_COURS && !l.Octet(mode)) return false;
  TModuleCours* cours = Cours();
  auto appliquer = [&] {
    switch (simple) {
      case CM_MODIFIER_MOBILITE_COURS: return ModifierMobiliteCours(premier);
      case CM_MODIFIER_FRACTIONNEMENT_COURS: return ModifierFractionnementCours(premier != 0);
      case CM_MODIFIER_MODE_COURS: return ModifierModeCours(premier != 0, mode);
      default: return false;
    }
  };
  if (!liste) {
    TCurseurSauve garde(cours);
    return cours->AllerACours(r.Cours) && appliquer();
  }
  // An empty list succeeds without opening a command or sending an answer.
  if (r.Liste.empty()) return true;
  TCommandeEnCours enCours(r.Code);
  std::vector<TNumeroArticle> changes;
  {
    TCurseurSauve garde(cours);
    for (TNumeroArticle n : r.Liste)
      if (cours->AllerACours(n) && appliquer()) changes.push_back(n);
  }
  // Changing one course may compact its family and delete a course noted earlier, so the list is
  // filtered before its identifiers are packed.
  std::erase_if(changes, [&](TNumeroArticle n) { return !XiArticleExiste(cours->Table(), n.Valeur); });
  RepondreRequete(r.Code, 1, cours->EmballerIdentifiants(changes), false);
  return true;
}

bool TCommandesCours::ExecuterFractionnement(TRequete& r) {
  TLecteurParametres l(r.Bloc);
  Semaines w{}, v{};
  std::int32_t n = 0;
  // The block holds the split weeks, the count, then v, in that order; the guard below puts the
  // cursor back after the split.
  if (!LireSemaines(l, w) || !l.Entier(n) || !LireSemaines(l, v)) return false;
  TModuleCours* cours = Cours();
  TCurseurSauve garde(cours);
  std::int32_t premier = 0, second = 0;
  return cours->AllerACours(r.Cours) && FractionnerCours(w, n, v, premier, second);
}
