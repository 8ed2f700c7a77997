/*
 * Changes the weeks of a course, placed or potential, and the number of weeks it counts, and can
 * put it or its added weeks at a target place. TesterModificationPeriodeCours trims the request to
 * what really changes, or refuses it. ModifierPeriodeCoursCourantPlace then unplaces the course if
 * needed, writes the change into it and its relations, carries it to siblings and father, and
 * places it again. The steps share the course and relation cursors, so the course is made current
 * again by number after steps that may move them. Two functions convert a request to and from
 * bytes.
 */
#include "planning/placement/ModificationPeriode.h"

#include <algorithm>
#include <cstring>

#include "planning/base/ContextePlanning.h"
#include "planning/placement/ContextePlacement.h"
#include "planning/placement/Diagnostics.h"
#include "planning/placement/ModificationPresence.h"
#include "planning/placement/Placement.h"
#include "planning/placement/PoserCours.h"
#include "planning/placement/PresencesPeres.h"
#include "planning/tables/Cours.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/RubriqueCours.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using Semaines = TypeDomaineHebdomadaire;

int Nombre(const Semaines& s) { return TMethodesDomaine::NombreSemaines(s); }

// Reads exactly seven bytes, which the caller must have checked are there. The intersection clears
// bits outside the full set of weeks, so they cannot enter a later count.
Semaines Lire7(const std::uint8_t* o) {
  Semaines s{};
  std::memcpy(s.Octets, o, 7);
  return InterSemaines(s, Semaines::Tous());
}

bool Pret() {
  TModuleCours* c = ModuleCours();
  TModuleRelationCours* r = ModuleRelationCours();
  return c && c->Table() && r && r->Table() && c->NumeroCourant().Valeur != 0;
}

// Compaction held off while a course is unplaced and placed again, resumed
// on every way out.
class TCompactageSuspendu {
 public:
  // The pointer is taken once and kept, so the destructor resumes the same object that was
  // suspended. Without a compaction both ends do nothing.
  TCompactageSuspendu() : compactage_(CompactagePlacement()) {
    if (compactage_) compactage_->SuspendreCompactage();
  }
  ~TCompactageSuspendu() {
    if (compactage_) compactage_->ReprendreCompactage();
  }

 private:
  ICompactagePlacement* compactage_;
};

}  // namespace

// The size is checked before anything is read, so a short input leaves m unchanged; extra bytes
// are ignored. The two integers stand at offsets 32 and 40, which leaves bytes 29 to 31 and 39
// unread. EcrireModificationPeriodeCours must keep the same offsets.
bool LireModificationPeriodeCours(std::span<const std::uint8_t> o, TypeModificationPeriodeCours& m) {
  if (o.size() < kTailleModificationPeriodeCours) return false;
  m.AjoutPotentiel = Lire7(o.data());
  m.RetraitPotentiel = Lire7(o.data() + 7);
  m.AjoutDomaine = Lire7(o.data() + 14);
  m.RetraitDomaine = Lire7(o.data() + 21);
  m.SansAnciennesSemaines = o[28] != 0;
  m.NouveauNombreSemaines = LirePetitBoutiste<std::int32_t>(o.data() + 32);
  m.RetraitRessources = o[36] != 0;
  m.EtatsFilsRetenus = o[37];
  m.IgnorerJoursFeries = o[38];
  m.PlaceCible = LirePetitBoutiste<std::int32_t>(o.data() + 40);
  m.FiltreRessources = o[44] != 0;
  m.SemainesFiltre = Lire7(o.data() + 45);
  return true;
}

void EcrireModificationPeriodeCours(const TypeModificationPeriodeCours& m, std::vector<std::uint8_t>& o) {
  const std::size_t d = o.size();
  // Appends after what the vector already holds. The zero fill gives the unused bytes a fixed
  // value, and the pointer is taken only after the resize, which may move the storage.
  o.resize(d + kTailleModificationPeriodeCours, 0);
  std::uint8_t* p = o.data() + d;
  std::memcpy(p, m.AjoutPotentiel.Octets, 7);
  std::memcpy(p + 7, m.RetraitPotentiel.Octets, 7);
  std::memcpy(p + 14, m.AjoutDomaine.Octets, 7);
  std::memcpy(p + 21, m.RetraitDomaine.Octets, 7);
  p[28] = m.SansAnciennesSemaines;
  EcrirePetitBoutiste<std::int32_t>(p + 32, m.NouveauNombreSemaines);
  p[36] = m.RetraitRessources;
  p[37] = m.EtatsFilsRetenus;
  p[38] = m.IgnorerJoursFeries;
  EcrirePetitBoutiste<std::int32_t>(p + 40, m.PlaceCible);
  p[44] = m.FiltreRessources;
  std::memcpy(p + 45, m.SemainesFiltre.Octets, 7);
}

// Answers 0 for a change that can be made, 1 when nothing would change, 2 for a refused request,
// and 3 when the weeks left or counted do not fit. The steps run on a copy of the course, so each
// check sees the effect of those before it and the table is not written. The request itself is
// trimmed in place, and the caller applies the trimmed sets.
std::uint8_t TesterModificationPeriodeCours(TypeModificationPeriodeCours& m) {
  if (!Pret()) return 2;
  TArticleCours c = ModuleCours()->ArticleCourant();
  if (IEntitesPlacement* e = ContextePlacement().Entites; e && e->CoursCourantProtege()) return 2;
  TypeRubriqueCours rub;
  CalculerRubriqueCours(ContextePlanning(), rub);
  // For a child, q holds the father's potential weeks that the child lacks, and k the weeks the
  // father counts beyond this child's. Both stay empty and 0 for other courses, so the same
  // formulas serve below.
  Semaines q{};
  std::int32_t k = 0;
  if (c.Parente == kCoursFils)
    if (TModuleRelationParenteCours* p = ModuleRelationParenteCours(); p && p->Table()) {
      q = p->PotentielCoursPere().Moins(c.Potentiel);
      k = p->NombreSemainesCoursPere() - c.NombreSemaines;
    }
  // EtatsFilsRetenus is a bit mask indexed by state number. Only the bits of these two states can
  // refuse the change here.
  if ((c.Etat == kEtatImpose || c.Etat == kEtatTjsPose) && ((m.EtatsFilsRetenus >> c.Etat) & 1)) return 2;
  bool change = false;
  if (!m.RetraitDomaine.EstVide()) {
    if (rub.NombreCoursAvecDomaine == 0) return 2;
    // Weeks the course does not have are dropped without refusal. With placed weeks 3 to 6, a
    // request to remove 5 to 9 becomes 5 to 6, and the working copy is left with weeks 3 to 4 and
    // a count of 2.
    m.RetraitDomaine = InterSemaines(m.RetraitDomaine, c.Domaine);
    if (!m.RetraitDomaine.Moins(rub.SemainesPossibles).EstVide()) return 2;
    // Removing every placed week is accepted only when the same request adds some.
    if (m.RetraitDomaine == c.Domaine && m.AjoutDomaine.EstVide()) return 3;
    if (!m.RetraitDomaine.EstVide()) change = true;
    c.Domaine = c.Domaine.Moins(m.RetraitDomaine);
    c.NombreSemaines = Nombre(c.Domaine);
  }
  if (!m.AjoutDomaine.EstVide()) {
    if (rub.NombreCoursAvecDomaine == 0) return 2;
    // Unlike a removal, an addition with nothing new left in it is refused, as is one with a week
    // outside the possible weeks.
    m.AjoutDomaine = m.AjoutDomaine.Moins(c.Domaine);
    if (m.AjoutDomaine.EstVide() || !m.AjoutDomaine.Moins(rub.SemainesPossibles).EstVide()) return 2;
    c.Domaine = UnionSemaines(c.Domaine, m.AjoutDomaine);
    change = true;
    if (c.Mobilite && Nombre(c.Domaine) > rub.MaximumSemaines) return 3;
    if (c.Domaine.EstVide()) return 2;
  }
  if (!m.AjoutPotentiel.EstVide()) {
    if (rub.NombreCoursMobiles == 0) return 2;
    m.AjoutPotentiel = m.AjoutPotentiel.Moins(c.Potentiel);
    if (m.AjoutPotentiel.EstVide() || !m.AjoutPotentiel.Moins(rub.SemainesLibres).EstVide()) return 2;
    c.Potentiel = UnionSemaines(c.Potentiel, m.AjoutPotentiel);
    change = true;
  }
  // 0 or less means no new count is asked for. The comparison is with the working copy, whose
  // count a removal of placed weeks has already reset to the weeks that remain.
  if (m.NouveauNombreSemaines > 0 && m.NouveauNombreSemaines != c.NombreSemaines) {
    // Fractionnement 2 is held to the two bounds only. Otherwise the family's potential weeks must
    // hold the new count plus k. With 12 such weeks and k = 6, asking for 8 needs 14 and gives 3;
    // asking for 6 needs 12 and passes, if the minimum allows 6.
    if (c.Fractionnement == 2) {
      if (m.NouveauNombreSemaines < rub.MinimumSemaines || m.NouveauNombreSemaines > rub.MaximumSemaines) return 2;
    } else if (m.NouveauNombreSemaines < rub.MinimumSemaines ||
               Nombre(UnionSemaines(q, c.Potentiel)) < m.NouveauNombreSemaines + k) {
      return 3;
    }
    c.NombreSemaines = m.NouveauNombreSemaines;
    change = true;
  }
  if (!m.RetraitPotentiel.EstVide()) {
    if (rub.NombreCoursMobiles == 0) return 2;
    m.RetraitPotentiel = InterSemaines(m.RetraitPotentiel, c.Potentiel);
    if (m.RetraitPotentiel.EstVide() || !m.RetraitPotentiel.Moins(rub.SemainesLibres).EstVide()) return 2;
    if (m.RetraitPotentiel == c.Potentiel) return 3;
    c.Potentiel = c.Potentiel.Moins(m.RetraitPotentiel);
    change = true;
    const std::int32_t voulu = m.NouveauNombreSemaines > 0 ? m.NouveauNombreSemaines : c.NombreSemaines;
    // Checked after the new count, so a request that lowers the count and removes weeks together
    // is judged on its end state. With q empty and k = 0, 6 weeks left for a count of 7 gives 3.
    if (c.Fractionnement != 2 && Nombre(UnionSemaines(q, c.Potentiel)) < voulu + k) return 3;
  }
  return change ? 0 : 1;
}

// Rebuilds the father as the union of its children's weeks, the sum of their counts and their
// dominant state. Callers keep their current course, as the saved cursor goes back on every way
// out.
void RecalculerCoursPereDepuisFils() {
  TModuleCours& cours = *ModuleCours();
  TModuleRelationParenteCours* parentes = ModuleRelationParenteCours();
  if (!parentes || !parentes->Table()) return;
  TCurseurSauve garde(&cours);
  // From a child, its father; a father is rebuilt itself.
  if (cours.NumeroCourant().Valeur == 0) return;
  if (cours.ArticleCourant().Parente != kCoursPere && !parentes->AllerAuCoursPere()) return;
  if (cours.ArticleCourant().Parente != kCoursPere) return;
  Semaines domaine{}, potentiel{};
  std::int32_t nombre = 0;
  // The state follows the children too: one of them may have gone (a
  // deleted child) or changed state while compaction was held off.
  std::uint8_t etat = kEtatNonPlacable;
  bool fils = false;
  parentes->ParcourirCoursFils([&] {
    const TArticleCours& f = cours.ArticleCourant();
    domaine = UnionSemaines(domaine, f.Domaine);
    potentiel = UnionSemaines(potentiel, f.Potentiel);
    // Counts are added, not taken from the union: children counting 4 and 3 weeks give 7 even
    // where their potential weeks overlap.
    nombre += f.NombreSemaines;
    etat = EtatCoursDominant(etat, f.Etat);
    fils = true;
    return false;
  });
  // Relies on the father being current again after the walk: the number taken here is that of the
  // record about to be changed.
  const TNumeroArticle pere = cours.NumeroCourant();
  XiAccederArticle(cours.Table(), pere.Valeur);
  TArticleCours& p = cours.Article();
  // Without children the father keeps its state, while its weeks become empty and its count 0.
  if (!fils) etat = p.Etat;
  if (!(p.Domaine == domaine) || !(p.Potentiel == potentiel) || p.NombreSemaines != nombre || p.Etat != etat) {
    p.Domaine = domaine;
    p.Potentiel = potentiel;
    p.NombreSemaines = nombre;
    p.Etat = etat;
    cours.Reecrire();
  }
  // Done even when the record did not change, since the children's relations may have.
  RecalculerPresencesCoursCourant();
}

namespace {

// The change written into the current course and carried to each of its
// relations.
void AppliquerModificationPeriodeCoursCourant(const TypeModificationPeriodeCours& m) {
  TModuleCours& cours = *ModuleCours();
  TModuleRelationCours& relations = *ModuleRelationCours();
  const TNumeroArticle n = cours.NumeroCourant();
  XiAccederArticle(cours.Table(), n.Valeur);
  // Kept to compare with the record once changed. c below refers to the module's own record, so
  // the changes have to be rewritten before the cursor moves.
  const TArticleCours avant = cours.ArticleCourant();
  TArticleCours& c = cours.Article();
  const bool place = EtatCoursPlace(c.Etat);
  if (!m.AjoutDomaine.EstVide()) {
    // A mobile course not yet placed has no placed weeks to extend, so the addition only raises
    // its count: 5 weeks plus 2 added gives 7. A course that is not mobile keeps its potential
    // weeks in step with its placed ones, and its count equal to their number.
    if (c.Mobilite && !place) {
      c.NombreSemaines += Nombre(m.AjoutDomaine);
    } else {
      c.Domaine = UnionSemaines(c.Domaine, m.AjoutDomaine);
      if (!c.Mobilite) c.Potentiel = UnionSemaines(c.Potentiel, m.AjoutDomaine);
      if (!c.Mobilite) c.NombreSemaines = Nombre(c.Domaine);
    }
  }
  if (!m.RetraitDomaine.EstVide()) {
    // When nothing would remain, as for a course with no placed weeks, the weeks are left alone
    // and only the count goes down, never below 0: a count of 3 less 5 weeks gives 0.
    if (c.Domaine.Moins(m.RetraitDomaine).EstVide()) {
      c.NombreSemaines = std::max(0, c.NombreSemaines - Nombre(m.RetraitDomaine));
    } else {
      c.Domaine = c.Domaine.Moins(m.RetraitDomaine);
      if (!c.Mobilite) c.Potentiel = c.Potentiel.Moins(m.RetraitDomaine);
      if (!c.Mobilite) c.NombreSemaines = Nombre(c.Domaine);
    }
  }
  if (!m.AjoutPotentiel.EstVide()) c.Potentiel = UnionSemaines(c.Potentiel, m.AjoutPotentiel);
  // Comes after the additions and removals because a count asked for replaces the one they
  // derived.
  if (m.NouveauNombreSemaines > 0) c.NombreSemaines = m.NouveauNombreSemaines;
  if (!m.RetraitPotentiel.EstVide()) c.Potentiel = c.Potentiel.Moins(m.RetraitPotentiel);
  if (std::memcmp(&avant, &c, sizeof avant) != 0) cours.Reecrire();
  const TArticleCours k = cours.ArticleCourant();
  // The relation numbers are listed first, because changing a relation during the walk could
  // disturb it.
  std::vector<TNumeroArticle> liste;
  relations.ParcourirRelationsCours(n, [&] {
    liste.push_back(relations.NumeroCourant());
    return false;
  });
  for (TNumeroArticle rel : liste) {
    TArticleRelationCours a{};
    if (!XiLireArticle(relations.Table(), rel.Valeur, &a)) continue;
    Semaines ajout{}, retrait{};
    // The relations of a mobile course follow its potential weeks, those of other courses its
    // placed weeks. Removed weeks reach the resources only when RetraitRessources is set. The week
    // filter bears only on the placed weeks added to a course that is not mobile.
    if (k.Mobilite) {
      ajout = m.AjoutPotentiel;
      if (m.RetraitRessources) retrait = m.RetraitPotentiel;
    } else {
      if (!m.FiltreRessources || SemainesSeRencontrent(a.Semaines, m.SemainesFiltre)) ajout = m.AjoutDomaine;
      if (m.RetraitRessources) retrait = m.RetraitDomaine;
    }
    if (!ajout.EstVide() || !retrait.EstVide()) AppliquerModificationRelation(rel, ajout, retrait);
  }
}

// The siblings of a mobile child share its potential weeks: each takes the
// same potential change, with its resources. Their weeks and counts are
// their own and stay as they are.
void AppliquerAuxFreres(TNumeroArticle fils, const TypeModificationPeriodeCours& m) {
  if (m.AjoutPotentiel.EstVide() && m.RetraitPotentiel.EstVide()) return;
  TModuleCours& cours = *ModuleCours();
  TModuleRelationParenteCours* parentes = ModuleRelationParenteCours();
  if (!parentes || !parentes->Table() || !cours.AllerACours(fils)) return;
  // Listed under a saved cursor, then changed once the walk is over; the saved cursor also makes
  // the early return leave the child current.
  std::vector<TNumeroArticle> freres;
  {
    TCurseurSauve garde(&cours);
    if (!parentes->AllerAuCoursPere()) return;
    parentes->ParcourirCoursFils([&] {
      if (cours.NumeroCourant() != fils) freres.push_back(cours.NumeroCourant());
      return false;
    });
  }
  for (TNumeroArticle f : freres) {
    if (!cours.AllerACours(f)) continue;
    const TArticleCours frere = cours.ArticleCourant();
    if (!frere.Mobilite) continue;
    TypeModificationPeriodeCours p;
    // The change is trimmed again for each sibling, whose potential weeks may differ from the
    // child's. For a sibling placed in weeks 3 to 5, a removal of 4 to 8 becomes 6 to 8.
    p.AjoutPotentiel = m.AjoutPotentiel.Moins(frere.Potentiel);
    p.RetraitPotentiel = InterSemaines(m.RetraitPotentiel, frere.Potentiel);
    p.RetraitRessources = m.RetraitRessources;
    // A sibling's placed weeks stay in its potential weeks.
    if (EtatCoursPlace(frere.Etat)) p.RetraitPotentiel = p.RetraitPotentiel.Moins(frere.Domaine);
    if (p.AjoutPotentiel.EstVide() && p.RetraitPotentiel.EstVide()) continue;
    AppliquerModificationPeriodeCoursCourant(p);
  }
  cours.AllerACours(fils);
}

}  // namespace

// The request is taken by value because the test trims it to this course;
// ModifierPeriodeListeCours can then reuse its own for the next one. False means the change was
// refused or a placing failed. In the second case the new weeks are already written and stay so.
bool ModifierPeriodeCoursCourantPlace(TypeModificationPeriodeCours m) {
  if (!Pret()) return false;
  TModuleCours& cours = *ModuleCours();
  const TNumeroArticle n = cours.NumeroCourant();
  if (TesterModificationPeriodeCours(m) != 0) return false;
  const TArticleCours c = cours.ArticleCourant();
  const std::int32_t nonPlace = cours.PlaceCoursNonPlace();
  // A target place must be one where the course fits its day.
  const std::int32_t parJour = std::max<std::int32_t>(ContextePlanning().Grille.PlacesParJour, 1);
  // The number of the unplaced position stands for no target. With 10 places a day and a duration
  // of 3, place 27 fits, as 7 + 3 = 10, and place 28 does not, as 8 + 3 = 11. A duration of 0 is
  // tested as 1.
  if (m.PlaceCible != nonPlace &&
      (m.PlaceCible < 0 || m.PlaceCible >= nonPlace || m.PlaceCible % parJour + std::max(c.Duree, 1) > parJour))
    return false;
  TOptionsPoser options;
  options.IgnorerJoursFeries = m.IgnorerJoursFeries != 0;
  options.EtatsFilsRetenus = m.EtatsFilsRetenus;
  options.SemainesEnConflitSeules = true;
  options.Ponderations = PonderationsParDefaut;
  // Only a placed course that gains weeks or changes its count has to be taken off the grid. Other
  // changes are written with the course left where it is.
  const bool deplacer = EtatCoursPlace(c.Etat) &&
                        ((m.NouveauNombreSemaines > 0 && m.NouveauNombreSemaines != c.NombreSemaines) ||
                         !m.AjoutDomaine.EstVide());
  bool replace = true;
  {
    TCompactageSuspendu suspendu;
    Semaines anciennes{};
    if (deplacer) {
      anciennes = m.SansAnciennesSemaines ? Semaines{} : c.Domaine;
      PoserCoursCourant(0, kEtatAPoser, 0, nonPlace, c.Potentiel, options, c.Potentiel, nullptr, false);
      cours.AllerACours(n);
    }
    AppliquerModificationPeriodeCoursCourant(m);
    // Siblings come before the father, whose weeks are rebuilt from all the children. The copy c
    // still describes the course as it was before the change.
    if (c.Parente == kCoursFils && c.Mobilite) AppliquerAuxFreres(n, m);
    if (c.Parente == kCoursFils && cours.AllerACours(n)) RecalculerCoursPereDepuisFils();
    if (deplacer && cours.AllerACours(n)) {
      // With old weeks 1 to 6, removing 5 to 6 and adding 9 to 10 keeps 1 to 4 and adds 9 to 10.
      // With SansAnciennesSemaines no old week is placed again.
      const Semaines gardees = m.SansAnciennesSemaines ? Semaines{} : anciennes.Moins(m.RetraitDomaine);
      Semaines ajoutees = m.AjoutDomaine;
      CalculerValeursPlacesCoursCourant(true, false, false, options.IgnorerJoursFeries, options.EtatsFilsRetenus,
                                        true, options.Ponderations, UnionSemaines(gardees, ajoutees));
      const std::int32_t cible = m.PlaceCible == nonPlace ? c.Place : m.PlaceCible;
      // Only the added weeks are trimmed, by what the diagnostics report at the place aimed at: of
      // weeks 9 to 12, with 10 a holiday and 11 reported among the other weeks, 9 and 12 are left.
      // Kept weeks pass unchanged.
      if (TDiagnostics* d = ContextePlacement().Diagnostics) {
        Semaines autres{}, feries{};
        d->SemainesAutres(std::uint32_t(cible), 3, autres);
        ajoutees = ajoutees.Moins(autres);
        if (m.IgnorerJoursFeries == 0) {
          d->SemainesFeries(std::uint32_t(cible), 3, feries);
          ajoutees = ajoutees.Moins(feries);
        }
      }
      // Placing on fewer weeks than the course now counts splits it: the
      // part placed is current afterwards, the rest (the weeks nothing
      // could take) stays to place as its sibling.
      bool pose = false;
      TResultPoserCoursCourant parties;
      // Empty weeks count as success without placing anything, which is why pose separately
      // records that a placing really took place. The parts are reset on each placing, so
      // SecondCours cannot come from an earlier one. The course takes back the state it had before
      // it was unplaced.
      const auto poser = [&](std::int32_t place, const Semaines& semaines) {
        if (semaines.EstVide()) return true;
        parties = TResultPoserCoursCourant{};
        const bool fait = PoserCoursCourant(0, c.Etat, 0, place, semaines, options, semaines, &parties, false);
        pose = pose || fait;
        return fait;
      };
      // Without a target, kept and added weeks go back to the old place in a single placing. With
      // a target, a request that both removes and adds places just the added weeks there;
      // otherwise the kept weeks go to the old place and the added ones to the target, in two
      // placings.
      if (m.PlaceCible == nonPlace) {
        replace = poser(c.Place, UnionSemaines(gardees, ajoutees));
      } else if (!m.RetraitDomaine.EstVide() && !m.AjoutDomaine.EstVide()) {
        replace = poser(m.PlaceCible, ajoutees);
      } else {
        replace = poser(c.Place, gardees);
        // The added weeks went with the part split off the kept ones.
        if (parties.SecondCours != 0) cours.AllerACours(TNumeroArticle(std::uint32_t(parties.SecondCours)));
        // The placing stands before the test of replace so that the added weeks are tried even
        // when the kept ones failed.
        replace = poser(m.PlaceCible, ajoutees) && replace;
      }
      // A course unplaced for the change and placed again nowhere failed.
      if (!pose) replace = false;
    }
  }
  // The family compacted, the course being a father now when a placing
  // split it.
  if (cours.AllerACours(n) && cours.ArticleCourant().Parente != kCoursSimple)
    if (ICompactagePlacement* compactage = CompactagePlacement()) compactage->CompacterCoursCourant(false, 0);
  return replace;
}

// The list is replaced by the courses that succeeded, while failures are appended to whatever
// echecs holds. The answer is that of the last course that could be made current, not of the whole
// list: a success followed by a refusal gives false, and so does an empty list. Callers need
// echecs to know whether all went through.
bool ModifierPeriodeListeCours(TypeModificationPeriodeCours& m, std::vector<TNumeroArticle>& liste,
                               std::vector<TNumeroArticle>& echecs) {
  TModuleCours* cours = ModuleCours();
  if (!cours || !cours->Table()) return false;
  TCurseurSauve garde(cours);
  bool resultat = false;
  std::vector<TNumeroArticle> reussis;
  for (TNumeroArticle n : liste) {
    if (!cours->AllerACours(n)) {
      echecs.push_back(n);
      continue;
    }
    resultat = ModifierPeriodeCoursCourantPlace(m);
    if (resultat)
      reussis.push_back(n);
    else
      echecs.push_back(n);
  }
  liste = reussis;
  return resultat;
}
