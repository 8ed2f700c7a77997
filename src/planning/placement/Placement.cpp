/*
 * Evaluates the current course over the grid, searches the result for its best place and weeks,
 * and writes these and a placement value on the course record. One module per process, created on
 * first use, keeps the evaluator, its input and the two parts whose life follows the open base.
 * InstallerPlacement enters those parts in the planning context, which then builds and frees them
 * through Construire and Liberer. The evaluation reads the place values through the placement
 * context, not from the module, so a caller may put its own there; with none there it does
 * nothing.
 */
#include "planning/placement/Placement.h"

#include <algorithm>
#include <vector>

#include "database/TableXi.h"
#include "kernel/values/Arithmetique.h"
#include "planning/base/ContextePlanning.h"
#include "planning/placement/Diagnostics.h"
#include "planning/placement/EntreeEvaluation.h"
#include "planning/placement/EvaluationContraintes.h"
#include "planning/placement/LectureEvaluation.h"
#include "planning/placement/ValPlaces.h"
#include "planning/tables/Cours.h"
#include "planning/tables/RelationParenteCours.h"

namespace {

using M = TMethodesMathematique;

// The evaluator and its input stay here from one evaluation to the next. nombreRessources holds
// the count of the last completed evaluation, 0 before the first.
struct TModulePlacement {
  TPartieValPlaces valPlaces;
  TPartieDiagnostics diagnostics;
  TEvaluateurContraintes evaluateur;
  TEntreeEvaluation entree;
  std::uint32_t nombreRessources = 0;
};
std::unique_ptr<TModulePlacement> g_module;

TModulePlacement& Module() {
  // The engine works without the module installed too (its tools and
  // tests): a module of its own then serves.
  if (!g_module) g_module = std::make_unique<TModulePlacement>();
  return *g_module;
}

}  // namespace

// A negative number of places counts as zero. Called again, it frees the earlier instance and
// points the context to the new one.
void TPartieValPlaces::Construire(std::int32_t placesGrille) {
  instance_ = std::make_unique<TValPlaces>(std::uint32_t(std::max(placesGrille, 0)), 2);
  ContextePlacement().ValPlaces = instance_.get();
}

void TPartieValPlaces::Liberer() {
  // The context is cleared only while it points to this instance, so place values put there by a
  // caller stay. The test has to come before the reset: afterwards instance_ is null and the
  // context would keep a pointer to freed memory.
  if (ContextePlacement().ValPlaces == instance_.get()) ContextePlacement().ValPlaces = nullptr;
  instance_.reset();
}

void TPartieDiagnostics::Construire(std::int32_t placesGrille) {
  instance_ = std::make_unique<TDiagnostics>(std::max(placesGrille, 0));
  ContextePlacement().Diagnostics = instance_.get();
}

void TPartieDiagnostics::Liberer() {
  if (ContextePlacement().Diagnostics == instance_.get()) ContextePlacement().Diagnostics = nullptr;
  instance_.reset();
}

void InstallerPlacement(TContextePlanning& contexte) {
  TModulePlacement& m = Module();
  for (IPartieEtatBase* partie : {static_cast<IPartieEtatBase*>(&m.valPlaces), static_cast<IPartieEtatBase*>(&m.diagnostics)}) {
    // A second installation does not list a part twice, but with a base open it does build both
    // parts afresh.
    if (std::find(contexte.PartiesEtatBase.begin(), contexte.PartiesEtatBase.end(), partie) == contexte.PartiesEtatBase.end())
      contexte.PartiesEtatBase.push_back(partie);
    if (contexte.EtatPlacement.Present) partie->Construire(contexte.Grille.PlacesGrille);
  }
}

void RetirerPlacement(TContextePlanning& contexte) {
  if (!g_module) return;
  for (IPartieEtatBase* partie : {static_cast<IPartieEtatBase*>(&g_module->valPlaces), static_cast<IPartieEtatBase*>(&g_module->diagnostics)}) {
    // The list holds plain pointers to members of the module, so they must leave it before the
    // module is destroyed below.
    std::erase(contexte.PartiesEtatBase, partie);
    partie->Liberer();
  }
  g_module.reset();
}

std::uint32_t NombreRessourcesEvaluees() { return Module().nombreRessources; }

void CalculerValeursPlacesCoursCourant(bool diagnostics, bool calculerPlace, bool utiliserSemaines,
                                       bool ignorerJoursFeries, TEtatsCours etatsFilsRetenus,
                                       bool semainesEnConflitSeules, const PonderationsPlacement& ponderations,
                                       const TypeDomaineHebdomadaire& semaines) {
  TModulePlacement& m = Module();
  TContextePlacement& contexte = ContextePlacement();
  TModuleCours* modCours = ModuleCours();
  // On this early return the course record and the count of resources keep their earlier values.
  if (!contexte.ValPlaces || !modCours || !LireEntreeEvaluation(m.entree)) return;
  TArticleCours c = modCours->ArticleCourant();
  const TMasqueSemaines s = MasqueDe(semaines);
  const TMasqueSemaines potentiel = MasqueDe(c.Potentiel);
  // With utiliserSemaines the weeks given are evaluated even outside the course's Potentiel; the
  // search further down is still held to s & potentiel. Without it, w is cut to the Potentiel from
  // the start.
  TMasqueSemaines w = utiliserSemaines ? s : s & potentiel;
  TOptionsEvaluation options;
  options.Semaines = w;
  options.Diagnostics = diagnostics;
  options.EvaluerRessources = calculerPlace;
  options.UtiliserSemaines = utiliserSemaines;
  options.IgnorerJoursFeries = ignorerJoursFeries;
  options.EtatsFilsRetenus = etatsFilsRetenus;
  options.SemainesEnConflitSeules = semainesEnConflitSeules;
  options.Ponderations = ponderations;
  const std::uint32_t r = m.evaluateur.Evaluer(m.entree, options, *contexte.ValPlaces, diagnostics ? contexte.Diagnostics : nullptr);
  m.nombreRessources = r;
  if (!calculerPlace) return;
  // The weeks still needed.
  const std::int32_t disponibles = NombreSemainesMasque(s & potentiel);
  std::int32_t n;
  TModuleRelationParenteCours* parente = ModuleRelationParenteCours();
  std::vector<std::uint32_t> courantes;
  // A father needs its own number of weeks less what its children keep. With 10 weeks, an imposed
  // child of 3 that counts as fixed leaves 7; another child with 1 week outside w leaves 6. A
  // fixed child's weeks also leave w, unless its Fractionnement is 2, so that the search does not
  // offer them again.
  if (c.Parente == kCoursPere) {
    n = c.NombreSemaines;
    if (parente)
      parente->ParcourirCoursFils([&] {
        const TArticleCours& k = modCours->ArticleCourant();
        if ((k.Options & 4) || (k.Etat == kEtatImpose && (((etatsFilsRetenus >> kEtatImpose) & 1) || !utiliserSemaines))) {
          n -= k.NombreSemaines;
          if (k.Fractionnement != 2) w &= ~MasqueDe(k.Domaine);
        } else {
          n -= NombreSemainesMasque(MasqueDe(k.Domaine) & ~w);
        }
        return false;
      });
    n = std::min(n, disponibles);
  } else if (!EtatCoursPlace(c.Etat)) {
    n = std::min(c.NombreSemaines, disponibles);
  } else {
    // A placed course keeps its weeks outside w, and only the others are searched: 12 weeks with 4
    // of them outside w give 8.
    n = c.NombreSemaines - NombreSemainesMasque(MasqueDe(c.Domaine) & ~w);
  }
  const TypeDomaineHebdomadaire preferees = c.Parente == kCoursFils ? c.Domaine : TypeDomaineHebdomadaire::Vide();
  // The current places handed to the search: for an unplaced father, those of its placed children
  // that have a week in w; otherwise the course's own place.
  if (c.Parente == kCoursPere && !EtatCoursPlace(c.Etat)) {
    if (parente)
      parente->ParcourirCoursFils([&] {
        const TArticleCours& k = modCours->ArticleCourant();
        if (EtatCoursPlace(k.Etat) && (MasqueDe(k.Domaine) & w)) courantes.push_back(std::uint32_t(k.Place));
        return false;
      });
  } else {
    courantes.push_back(std::uint32_t(c.Place));
  }
  std::sort(courantes.begin(), courantes.end());
  TypeTableInd table{};
  InitialiserTableInd(table);
  for (std::uint32_t p : courantes) InsererTableInd(p, table);
  TValPlaces::TResultatRecherche resultat;
  contexte.ValPlaces->ChercherPlaces(DomaineDe(utiliserSemaines ? s & potentiel : w), n, table, c.Duree, preferees,
                                     TGeometriePlacement::DuContexte(), resultat);
  LibererTableInd(table);
  // The course as the evaluation left it (the walks put it back current).
  c = modCours->ArticleCourant();
  c.PlaceRetenue = std::int32_t(resultat.MeilleurePlace);
  c.SemainesRetenues = resultat.MeilleuresSemaines;
  c.ValeurMeilleurePlace = resultat.MeilleureValeur;
  if (c.Parente != kCoursPere) {
    std::int32_t v;
    // The value starts from the second best minus the best: 500 and 300 give -200. With a weight
    // of 1, 3 suitable places add 10 * 9 = 90 and a course of 12 weeks adds 10 * 40 = 400, so the
    // result is 290.
    if (resultat.SecondeValeur > TMethodesMathematique::kMoinsInfini) {
      v = resultat.SecondeValeur;
      M::Ajouter(v, resultat.MeilleureValeur == TMethodesMathematique::kMoinsInfini ? TMethodesMathematique::kPlusInfini
                                                                                  : -resultat.MeilleureValeur);
    } else {
      // With no second value, the start depends on the duration and the resources walked: duration
      // 4 and 5 resources give -1240 - 50 = -1290.
      v = M::Multiplier(-10, M::Multiplier(31, c.Duree));
      M::Ajouter(v, M::Multiplier(-10, std::int32_t(r)));
    }
    v = M::Multiplier(ponderations[0], v);
    M::Ajouter(v, M::Multiplier(10, M::Multiplier(resultat.NombrePlacesConvenables, resultat.NombrePlacesConvenables)));
    if (c.NombreSemaines < 52) M::Ajouter(v, M::Multiplier(10, 52 - c.NombreSemaines));
    c.ValeurPlacement = v;
  }
  // The whole record is replaced, which is why c was read again after the walks. Unlike
  // PoserCoursCourant, no Reecrire follows.
  modCours->Article() = c;
  XiModifier(modCours->Table());
}
