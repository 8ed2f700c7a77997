/*
 * Gives the current course a new state, place and weeks, or takes it off its place.
 * PoserCoursCourant narrows the weeks asked for, hands a father's request down to its children,
 * has DeplacerCoursGenants unplace the blockers, splits the course through the compaction
 * interface, then writes the record and compacts. Unplacing a blocker or a child is itself a call
 * to PoserCoursCourant, so these functions recurse. They all work on the tables' current record:
 * after a step that may move or rewrite it, local copies have to be read again.
 */
#include "planning/placement/PoserCours.h"

#include <algorithm>
#include <map>

#include "database/TableXi.h"
#include "planning/base/ContextePlanning.h"
#include "planning/placement/SemainesMasque.h"
#include "planning/placement/ValPlaces.h"
#include "planning/tables/Cours.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/TraiterRessource.h"

namespace {

ICompactagePlacement* g_compactage = nullptr;

// Compaction suspended for the life of the object, resumed however it ends.
class TCompactageSuspendu {
 public:
  // These suspensions nest: a blocker is unplaced, with a suspension of its own, while the outer
  // placement still holds one. An ICompactagePlacement has to accept such nested pairs.
  TCompactageSuspendu() {
    if (g_compactage) g_compactage->SuspendreCompactage();
  }
  ~TCompactageSuspendu() { Reprendre(); }
  // actif_ makes the resumption happen once: after an explicit call the destructor does nothing.
  void Reprendre() {
    if (actif_ && g_compactage) g_compactage->ReprendreCompactage();
    actif_ = false;
  }

 private:
  bool actif_ = true;
};

// The current record read again from the table.
void Recharger(TModuleCours& cours) { XiAccederArticle(cours.Table(), XiNumeroCourant(cours.Table())); }

TMasqueSemaines Verrouillees() { return MasqueDe(ContextePlanning().Parametres.SemainesVerrouillees()); }

bool EtatRetenu(TEtatsCours etats, std::uint8_t etat) { return (etats >> etat) & 1; }

// Unplaces the current course K (a blocker of course c) on weeks X.
void DeposerCoursCourant(std::int32_t c, TMasqueSemaines x, const TOptionsPoser& options,
                         std::vector<std::int32_t>& deposes) {
  TModuleCours& cours = *ModuleCours();
  const TArticleCours k = cours.ArticleCourant();
  const bool manuel = ContextePlacement().PlacementManuelEnCours;
  const std::uint8_t drapeau2 = (!manuel || k.IndicateurB) ? 1 : 0;
  // A blocker with Fractionnement 0 leaves all its unlocked weeks, not just those in conflict,
  // unless SemainesEnConflitSeules is set. On weeks 1 to 10 with week 1 locked and a conflict in
  // week 3, it is unplaced on 2 to 10.
  if (k.Fractionnement == 0 && !options.SemainesEnConflitSeules) x = MasqueDe(k.Domaine) & ~Verrouillees();
  TOptionsPoser defaut = options;
  defaut.Ponderations = PonderationsParDefaut;
  PoserCoursCourant(0, kEtatAPoser, drapeau2, cours.PlaceCoursNonPlace(), DomaineDe(x), defaut, DomaineDe(x), nullptr,
                    false);
  // Read after the call, because a split or a compaction may have made another course current;
  // that one is listed for the later compaction.
  const std::int32_t courant = std::int32_t(cours.NumeroCourant().Valeur);
  deposes.push_back(courant);
  // The marks come after PoserCoursCourant, which works out kMarqueModifie itself and could clear
  // one set earlier.
  if (manuel && courant != c) {
    cours.Article().IndicateursPlacement |= kMarqueModifie | kMarqueDeposee;
    XiModifier(cours.Table());
    cours.Reecrire();
  }
}

}  // namespace

void DefinirCompactagePlacement(ICompactagePlacement* compactage) { g_compactage = compactage; }
ICompactagePlacement* CompactagePlacement() { return g_compactage; }

void RecalculerValeursCoursEtFils(const TOptionsPoser& o, const TypeDomaineHebdomadaire& semaines) {
  TModuleCours* cours = ModuleCours();
  if (!cours || !cours->Table() || !XiNumeroCourant(cours->Table())) return;
  // Returning false keeps the walk over the children going.
  auto calculer = [&] {
    CalculerValeursPlacesCoursCourant(false, true, false, o.IgnorerJoursFeries, o.EtatsFilsRetenus,
                                      o.SemainesEnConflitSeules, o.Ponderations, semaines);
    return false;
  };
  calculer();
  if (cours->ArticleCourant().Parente == kCoursPere)
    if (TModuleRelationParenteCours* parente = ModuleRelationParenteCours()) parente->ParcourirCoursFils(calculer);
}

bool DeplacerCoursGenants(std::int32_t place, std::int32_t duree, const TypeDomaineHebdomadaire& semaines,
                          const TOptionsPoser& options, std::vector<std::int32_t>& deposes) {
  TModuleCours& cours = *ModuleCours();
  TModuleRelationCours* relations = ModuleRelationCours();
  // Without a relation table no blocker can be found, so the place counts as free.
  if (!relations) return true;
  const std::int32_t evalue = std::int32_t(cours.NumeroCourant().Valeur);
  const TMasqueSemaines f = MasqueDe(semaines);
  const TMasqueSemaines verrouillees = Verrouillees();
  const bool manuel = ContextePlacement().PlacementManuelEnCours;
  // First every blocker, with the weeks it blocks; the walk stops at the
  // first that refuses, and then nothing has been unplaced.
  std::map<std::int32_t, TMasqueSemaines> genants;
  // A course met through several resources is listed once, in the order first met, and its weeks
  // add up: weeks 1 to 4 by one resource and 3 to 6 by another give 1 to 6.
  std::vector<std::int32_t> ordre;
  bool refus = false;
  const bool autresClasses = ContextePlanning().Parametres.LienSelonAutresClasses;
  relations->ParcourirRessourcesCours([&] {
    const TMasqueSemaines semainesRelation = MasqueDe(relations->ArticleCourant().Semaines) & f;
    TraiterRessourceCouranteMethode(true, autresClasses, nullptr, [&](void*) {
      if (ContextePlanning().SalleMultipleCourante) return false;
      refus = relations->ParcourirCoursRessource([&] {
        const TArticleCours& k = cours.ArticleCourant();
        const std::int32_t numero = std::int32_t(cours.NumeroCourant().Valeur);
        // A course blocks only in weeks it is placed in, its relation to the resource covers, and
        // the request contains.
        const TMasqueSemaines x = MasqueDe(k.Domaine) & MasqueDe(relations->ArticleCourant().Semaines) & f;
        // Two courses that merely touch do not overlap: for place 10 and duration 4, a course
        // starting at 14 or ending at 10 is no blocker, while one starting at 13 is.
        if (k.Parente == kCoursPere || !EtatCoursPlace(k.Etat) || k.Place >= place + duree ||
            place >= k.Place + k.Duree || !x || numero == evalue)
          return false;
        // A locked week refuses in every case. An imposed course refuses too, except during a
        // manual placement whose EtatsFilsRetenus leaves that state out. True ends the inner walk,
        // and refus carries the stop to the outer ones.
        if ((x & verrouillees) || (k.Etat == kEtatImpose && (!manuel || EtatRetenu(options.EtatsFilsRetenus, kEtatImpose))))
          return true;
        if (!genants.count(numero)) ordre.push_back(numero);
        genants[numero] |= x;
        return false;
      }, false, false, false, DomaineDe(semainesRelation));
      return refus;
    });
    return refus;
  }, semaines, false);
  if (refus) return false;
  for (std::int32_t numero : ordre) {
    TPositionSauvee garde(cours.Table());
    // Unplacing an earlier blocker can change the others, so one that is no longer found or no
    // longer placed is skipped. garde brings the evaluated course back after each turn.
    if (!cours.AllerACours(TNumeroArticle(std::uint32_t(numero))) || !EtatCoursPlace(cours.ArticleCourant().Etat)) continue;
    DeposerCoursCourant(evalue, genants[numero], options, deposes);
  }
  return true;
}

bool PoserCoursCourant(std::uint8_t drapeau1, std::uint8_t e, std::uint8_t drapeau2, std::int32_t p,
                       TypeDomaineHebdomadaire semaines, const TOptionsPoser& o,
                       const TypeDomaineHebdomadaire& v, TResultPoserCoursCourant* resultat, bool force) {
  TModuleCours* modCours = ModuleCours();
  if (!modCours || !modCours->Table() || !XiNumeroCourant(modCours->Table())) return false;
  TModuleCours& cours = *modCours;
  TContextePlacement& contexte = ContextePlacement();
  Recharger(cours);
  TArticleCours c = cours.ArticleCourant();
  // Mode 1 places an unplaced course, 2 unplaces a placed one, 3 moves a placed one, and 0 changes
  // only the state and place of an unplaced one.
  int mode = (EtatCoursPlace(e) ? 1 : 0) + (EtatCoursPlace(c.Etat) ? 2 : 0);
  // A father that is not placed may still have placed children, so unplacing it has to go through
  // the week handling below.
  if (c.Parente == kCoursPere && mode == 0) mode = 2;
  TMasqueSemaines s = MasqueDe(semaines);
  // Surplus weeks are dropped from the end: 12 weeks offered to a course of 10 keep the first 10.
  if ((mode == 1 || mode == 3) && NombreSemainesMasque(s) > c.NombreSemaines) s = PremieresSemainesMasque(s, c.NombreSemaines);
  TMasqueSemaines sauvees = MasqueDe(c.Domaine);
  std::vector<std::int32_t> deposes;
  if (mode == 0) {
    if (c.Etat == e) return false;
  } else {
    // Weeks are taken away from those the course holds and given from those it may take; with none
    // left nothing is changed.
    s &= mode == 2 ? MasqueDe(c.Domaine) : MasqueDe(c.Potentiel);
    if (!s) return false;
    if (c.Parente == kCoursPere) {
      TModuleRelationParenteCours* parente = ModuleRelationParenteCours();
      if (!parente) return false;
      const TMasqueSemaines w0 = MasqueDe(v) & MasqueDe(c.Potentiel);
      // The children unplaced first, each on its own weeks.
      std::vector<std::int32_t> aDeposer;
      // The numbers are collected first, since unplacing inside the walk would alter the children
      // being walked. Imposed children stay, except in a manual placement that does not retain
      // their state.
      parente->ParcourirCoursFils([&] {
        const TArticleCours& k = cours.ArticleCourant();
        if (!EtatCoursPlace(k.Etat)) return false;
        if (k.Etat == kEtatImpose && !(contexte.PlacementManuelEnCours && !EtatRetenu(o.EtatsFilsRetenus, kEtatImpose)))
          return false;
        if (MasqueDe(k.Domaine) & w0) aDeposer.push_back(std::int32_t(cours.NumeroCourant().Valeur));
        return false;
      });
      for (std::int32_t numero : aDeposer) {
        TPositionSauvee garde(cours.Table());
        if (!cours.AllerACours(TNumeroArticle(std::uint32_t(numero)))) continue;
        TOptionsPoser defaut = o;
        defaut.Ponderations = PonderationsParDefaut;
        PoserCoursCourant(0, kEtatAPoser, 1, cours.PlaceCoursNonPlace(),
                          DomaineDe(MasqueDe(cours.ArticleCourant().Potentiel) & w0), defaut, v, nullptr, false);
      }
      // Compacted before the listing, so that the list holds the children as they stand
      // afterwards.
      if (g_compactage) g_compactage->CompacterCoursCourant(false, 0);
      std::vector<TNumeroArticle> liste;
      const std::uint8_t etats = (1u << kEtatEchec) | (1u << kEtatAPoser) | (1u << kEtatNonPlacable);
      if (!parente->ListerCoursFilsSelonEtat(liste, etats, DomaineDe(s))) return false;
      // With a single child left to handle, that child takes the father's role in the rest of the
      // function; mode and s keep the values worked out from the father.
      if (liste.size() == 1) {
        if (!cours.AllerACours(liste.front())) return false;
        c = cours.ArticleCourant();
        sauvees = MasqueDe(c.Domaine);
      } else {
        const TNumeroArticle pere = cours.NumeroCourant();
        // Mobile children share the weeks in list order: weeks 1 to 10 for children of 4 and 6
        // weeks become 1 to 4 and 5 to 10. A child that is not mobile is placed within its own
        // Domaine and takes nothing from reste.
        TMasqueSemaines reste = s;
        for (TNumeroArticle fils : liste) {
          if (!cours.AllerACours(fils)) continue;
          const TArticleCours k = cours.ArticleCourant();
          if (k.Mobilite) {
            if (!reste) break;
            const TMasqueSemaines x = PremieresSemainesMasque(reste, k.NombreSemaines);
            PoserCoursCourant(drapeau1, e, drapeau2, p, DomaineDe(x), o, v, nullptr, false);
            reste &= ~x;
          } else {
            PoserCoursCourant(drapeau1, e, drapeau2, p, DomaineDe(s & MasqueDe(k.Domaine)), o, v, nullptr, false);
          }
        }
        cours.AllerACours(pere);
        return false;
      }
    }
    // A single course.
    sauvees = MasqueDe(c.Domaine);
    TCompactageSuspendu suspendu;
    if (EtatCoursPlace(e)) {
      // Judged on the place values as they stand before the evaluation below refreshes them.
      // Unless forced, blockers are therefore unplaced only when the place looked free before and
      // the fresh values forbid some of its weeks.
      const bool libre = force || !(s & MasqueDe(contexte.ValPlaces ? contexte.ValPlaces->SemainesInterdites(std::uint32_t(p))
                                                                   : TypeDomaineHebdomadaire::Vide()));
      RecalculerValeursCoursEtFils(o, v);
      const TMasqueSemaines f =
          contexte.ValPlaces ? s & MasqueDe(contexte.ValPlaces->SemainesInterdites(std::uint32_t(p))) : 0;
      if (f) {
        if (!libre) return false;
        if (!DeplacerCoursGenants(p, c.Duree, DomaineDe(f), o, deposes)) return false;
      }
      // The evaluation rewrote the record and unplacing blockers may have touched it; writing back
      // the older copy would lose that.
      Recharger(cours);
      c = cours.ArticleCourant();
    }
    TMasqueSemaines g = s;
    std::int32_t t = NombreSemainesMasque(s);
    // A placed mobile course gives up one held week for each new one. Holding 1 to 6, able to take
    // 1 to 10 and asked for 1, 2 and 7, with none locked and no manual placement: k is 1, g is 1,
    // 2, 3 and 7 to 10, and t is 3. The part split off has three placed weeks to move, and weeks 4
    // to 6 stay with the other part.
    if (EtatCoursPlace(e) && c.Mobilite && EtatCoursPlace(c.Etat)) {
      const TMasqueSemaines domaine = MasqueDe(c.Domaine);
      const TMasqueSemaines x = contexte.PlacementManuelEnCours ? MasqueDe(v) & MasqueDe(c.Potentiel)
                                                                : MasqueDe(c.Potentiel) & ~Verrouillees();
      const int k = NombreSemainesMasque(s & ~domaine);
      g = s | (x & ~domaine) | PremieresSemainesMasque(x & domaine & ~s, k);
      t = NombreSemainesMasque(g & domaine);
    }
    if (t > 0 && g_compactage) {
      std::int32_t premier = 0, second = 0;
      // On success the work goes on with the first part; otherwise the undivided course is placed
      // and resultat is left as it was.
      if (g_compactage->FractionnerCours(DomaineDe(g), t, v, premier, second)) {
        cours.AllerACours(TNumeroArticle(std::uint32_t(premier)));
        if (resultat) {
          resultat->PremierCours = premier;
          resultat->SecondCours = second;
        }
      }
    }
    c = cours.ArticleCourant();
    // Taken again after the split, so that the test for a change compares with the weeks of this
    // part and not of the whole course.
    sauvees = MasqueDe(c.Domaine);
    // An unplaced mobile course holds no weeks, while one that is not mobile keeps those of s.
    c.Domaine = (!EtatCoursPlace(e) && c.Mobilite) ? TypeDomaineHebdomadaire::Vide() : DomaineDe(s);
    cours.Article() = c;
    // Resumed here and not at the end of the block, so that the weeks are already settled and the
    // compactions below no longer run suspended.
    suspendu.Reprendre();
  }
  // The record written and told.
  c = cours.ArticleCourant();
  c.Etat = e;
  c.Place = p;
  c.MarqueCompactage = 0;
  cours.Article() = c;
  XiModifier(cours.Table());
  cours.Reecrire();
  // A move leaves the child placed, so its father's state is not worked out again. In the other
  // modes the child is read again afterwards.
  if (mode != 3 && c.Parente == kCoursFils) {
    cours.RecalculerEtatCoursPere();
    Recharger(cours);
  }
  c = cours.ArticleCourant();
  // The mark follows the comparison both ways: a course back at its PlaceReference with unchanged
  // weeks loses it. A change of weeks counts only for a placed course.
  const bool modifie = c.PlaceReference != c.Place || (EtatCoursPlace(c.Etat) && MasqueDe(c.Domaine) != sauvees);
  c.IndicateursPlacement = std::uint8_t(modifie ? c.IndicateursPlacement | kMarqueModifie
                                                : c.IndicateursPlacement & ~kMarqueModifie);
  cours.Article() = c;
  XiModifier(cours.Table());
  cours.Reecrire();
  if (mode != 0 && c.Parente == kCoursFils && c.Mobilite && c.Fractionnement != 2 && g_compactage)
    g_compactage->RecalculerPotentielsFils();
  const std::uint8_t modePlacement = contexte.ModePlacement;
  // Compaction runs with the mode at 0 and receives the real one as an argument; the context gets
  // it back afterwards.
  contexte.ModePlacement = 0;
  if (g_compactage) {
    g_compactage->CompacterCoursCourant(true, modePlacement);
    // The course current after its own compaction is taken off the list, so it is not compacted a
    // second time.
    std::erase(deposes, std::int32_t(cours.NumeroCourant().Valeur));
    g_compactage->CompacterListeCours(deposes);
  }
  contexte.ModePlacement = modePlacement;
  (void)drapeau1;
  (void)drapeau2;
  return true;
}
