// The place values and the place search against the naive reference: seeded
// operation sequences on both, then the search, compared place by place;
// and the edge cases of the search as one table run on both.
#include <gtest/gtest.h>

#include <random>

#include "DeuxMoteurs.h"

namespace essai_placement {
namespace {

// Week sets drawn so that ties, runs and holes all occur.
TMasqueSemaines SemainesAuHasard(std::mt19937& g) {
  switch (g() % 4) {
    case 0: return kToutesSemaines;
    case 1: {
      const int a = 1 + int(g() % 52), b = a + int(g() % 10);
      return Plage(a, std::min(b, 52));
    }
    case 2: return (TMasqueSemaines(g()) << 32 | g()) & kToutesSemaines & ((TMasqueSemaines(g()) << 32) | g());
    default: return (TMasqueSemaines(g()) << 32 | g()) & kToutesSemaines;
  }
}

std::int32_t ValeurAuHasard(std::mt19937& g) {
  static constexpr std::int32_t kValeurs[] = {0, 1, 2, 3, -1, -2, -3, 5, 10, -10, 20000, -20000, 32767, -32767, 70000};
  return kValeurs[g() % std::size(kValeurs)];
}

// One seeded scenario: a grid that grows with the seed, values and bans on
// both engines, then searches with drawn arguments. Empty when they agree,
// else what differs first.
std::string Scenario(std::uint32_t graine) {
  std::mt19937 g(graine);
  const int jours = 1 + int(graine % 7) * int(graine > 40);
  const int ppjs[] = {2, 3, 4, 6, 8, 10, 20};
  const int ppj = ppjs[(graine / 7) % 7];
  const TGeometriePlacement geo = Geometrie(jours, ppj, int(g() % std::uint32_t(ppj + 1)), g() % 2);
  DeuxMoteurs m(geo.PlacesGrille, 2, geo);
  m.Diagnostics(g() % 2);
  m.Reference(SemainesAuHasard(g));
  for (int recherche = 0; recherche < 3; ++recherche) {
    const int operations = 1 + int(g() % std::uint32_t(4 * geo.PlacesGrille));
    for (int i = 0; i < operations; ++i) {
      const int p = int(g() % std::uint32_t(geo.PlacesGrille));
      switch (g() % 5) {
        case 0: m.Interdire(p, SemainesAuHasard(g), int(g() % 24), g() % 2); break;
        case 1: m.Retrancher(p, SemainesAuHasard(g), ValeurAuHasard(g)); break;
        default: m.Ajouter(p, SemainesAuHasard(g), ValeurAuHasard(g), int(g() % 24), g() % 2); break;
      }
    }
    std::vector<std::uint32_t> courantes;
    for (int c = int(g() % 3); c > 0; --c) courantes.push_back(g() % std::uint32_t(geo.PlacesGrille));
    const TMasqueSemaines w = SemainesAuHasard(g);
    const int n = int(g() % 4 == 0 ? 0 : g() % 53);
    const int duree = 1 + int(g() % std::uint32_t(ppj));
    const TMasqueSemaines preferees = g() % 2 ? SemainesAuHasard(g) : 0;
    const auto r = m.Chercher(w, n, courantes, duree, preferees);
    if (std::string e = DeuxMoteurs::EcartRecherche(r); !e.empty()) return "search " + std::to_string(recherche) + ": " + e;
    if (std::string e = m.Ecart(); !e.empty()) return e;
    if (g() % 3 == 0) m.Initialiser(int(g() % 3));
  }
  return m.Ecart();
}

// Seeds in increasing grid size: the first failure is the smallest grid.
TEST(ValPlaces, LeMoteurRendLesMemesValeursEtLeMemeChoixQueLaReference) {
  for (std::uint32_t graine = 1; graine <= 600; ++graine) {
    const std::string ecart = Scenario(graine);
    ASSERT_TRUE(ecart.empty()) << "seed " << graine << ": " << ecart;
  }
}

// --- the edge cases of the search, each run on both engines

struct CasRecherche {
  const char* nom;
  TGeometriePlacement geometrie;
  // The values and bans, then the search's arguments.
  std::function<void(DeuxMoteurs&)> preparer;
  TMasqueSemaines semaines;
  int necessaires;
  std::vector<std::uint32_t> courantes;
  int duree;
  TMasqueSemaines preferees;
  bool diagnostics;
  // Expected.
  std::uint32_t place;
  TMasqueSemaines semainesChoisies;
  std::int32_t meilleure;
  std::int32_t seconde;
  int convenables;
};

void PrintTo(const CasRecherche& c, std::ostream* o) { *o << c.nom; }

class RechercheDePlaces : public ::testing::TestWithParam<CasRecherche> {};

TEST_P(RechercheDePlaces, LesDeuxMoteursDonnentLeResultatAttendu) {
  const CasRecherche& c = GetParam();
  DeuxMoteurs m(c.geometrie.PlacesGrille, 2, c.geometrie);
  m.Diagnostics(c.diagnostics);
  m.Reference(kToutesSemaines);
  if (c.preparer) c.preparer(m);
  const auto r = m.Chercher(c.semaines, c.necessaires, c.courantes, c.duree, c.preferees);
  EXPECT_EQ(DeuxMoteurs::EcartRecherche(r), "");
  EXPECT_EQ(m.Ecart(), "");
  EXPECT_EQ(r.moteur.MeilleurePlace, c.place);
  EXPECT_EQ(MasqueDe(r.moteur.MeilleuresSemaines), c.semainesChoisies);
  EXPECT_EQ(r.moteur.MeilleureValeur, c.meilleure);
  EXPECT_EQ(r.moteur.SecondeValeur, c.seconde);
  EXPECT_EQ(r.moteur.NombrePlacesConvenables, c.convenables);
}

constexpr std::int32_t kMoins = -2147483647;

INSTANTIATE_TEST_SUITE_P(
    Bords, RechercheDePlaces,
    ::testing::Values(
        // N = 0: every place fits with value 0, nothing chosen; the current place wins.
        CasRecherche{"ZeroSemaineToutesLesPlacesConviennent", Geometrie(1, 6),
                     [](DeuxMoteurs& m) { m.Ajouter(2, Sem({1, 2}), 7); }, Sem({1, 2}), 0, {4}, 1, 0, false, 4, 0, 0,
                     0, 6},
        // Without current places, the smaller tie distance (place in the day) wins.
        CasRecherche{"EgaliteLaPlusPetiteDistanceGagne", Geometrie(2, 4), nullptr, Sem({3}), 1, {}, 1, 0, false, 0,
                     Sem({3}), 0, 0, 8},
        // Equal weeks and values: the place among the current ones wins over an earlier one.
        CasRecherche{"EgaliteLaPlaceCouranteGagne", Geometrie(2, 4), nullptr, Sem({3}), 1, {6}, 1, 0, false, 6,
                     Sem({3}), 0, 0, 8},
        // Grouping around the half day: a course ending exactly there has distance 0.
        CasRecherche{"RegroupementFinALaDemiJournee", Geometrie(1, 8, 4, true), nullptr, Sem({3}), 1, {}, 2, 0, false,
                     2, Sem({3}), 0, 0, 8},
        // No place offers N weeks: both values minus infinity, the place with the most weeks named.
        CasRecherche{"AucunePlaceNOffreAssezDeSemaines", Geometrie(1, 4),
                     [](DeuxMoteurs& m) {
                       m.Interdire(0, Sem({1, 2, 3}), 7);
                       m.Interdire(1, Sem({1, 2}), 7);
                       m.Interdire(2, Sem({1, 2, 3}), 7);
                       m.Interdire(3, Sem({1, 2, 3}), 7);
                     },
                     Sem({1, 2, 3}), 2, {}, 1, 0, false, 1, Sem({3}), kMoins, kMoins, 0},
        // The best value wins and the second best is reported.
        CasRecherche{"LaMeilleureValeurEtLaSeconde", Geometrie(1, 4),
                     [](DeuxMoteurs& m) {
                       m.Ajouter(1, Sem({5}), 9);
                       m.Ajouter(3, Sem({5}), 4);
                     },
                     Sem({5}), 1, {}, 1, 0, false, 1, Sem({5}), 9, 4, 4},
        // Preferred weeks beyond the need: chosen among them only, at the best values.
        CasRecherche{"PlusDeSemainesPrefereesQueNecessaires", Geometrie(1, 2),
                     [](DeuxMoteurs& m) {
                       m.Interdire(1, kToutesSemaines, 7);
                       m.Ajouter(0, Sem({1}), 50);
                       m.Ajouter(0, Sem({4}), 3);
                       m.Ajouter(0, Sem({6}), 2);
                     },
                     Plage(1, 8), 2, {}, 1, Sem({4, 5, 6}), false, 0, Sem({4, 6}), 5, kMoins, 1},
        // A group of equal values that would overshoot fills a hole first, then next to chosen weeks.
        CasRecherche{"UnGroupeQuiDepasseComblePremierLesTrous", Geometrie(1, 1),
                     [](DeuxMoteurs& m) {
                       m.Ajouter(0, Sem({2, 4}), 5);
                     },
                     Plage(1, 8), 4, {}, 1, 0, false, 0, Sem({2, 3, 4, 1}), 10, kMoins, 1},
        // Diagnostics off: a place with fewer weeks than the best so far takes no part (value 0).
        CasRecherche{"SansDiagnosticUnePlaceMoinsFournieNeComptePas", Geometrie(1, 3),
                     [](DeuxMoteurs& m) {
                       m.Interdire(1, Sem({1}), 7);
                       m.Ajouter(1, Sem({2}), 100);
                     },
                     Sem({1, 2}), 2, {}, 1, 0, false, 0, Sem({1, 2}), 0, 0, 2}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(ValPlaces, UnePlaceEntierementInterditeGardeSesResultatsPrecedents) {
  DeuxMoteurs m(4, 2, Geometrie(1, 4));
  m.Reference(kToutesSemaines);
  m.Ajouter(2, Sem({1}), 6);
  m.Chercher(Sem({1}), 1, {}, 1, 0);
  ASSERT_TRUE(m.moteur.Convient(2));
  ASSERT_EQ(m.moteur.ValeurPlace(2), 6);
  m.Interdire(2, Sem({1}), 7);
  m.Chercher(Sem({1}), 1, {}, 1, 0);
  EXPECT_TRUE(m.moteur.Convient(2));
  EXPECT_EQ(m.moteur.ValeurPlace(2), 6);
  EXPECT_EQ(MasqueDe(m.moteur.SemainesChoisies(2)), Sem({1}));
  EXPECT_EQ(m.Ecart(), "");
}

TEST(ValPlaces, MoinsLInfiniInterditEtUnSeulDiagnosticLeDit) {
  DeuxMoteurs m(2, 2, Geometrie(1, 2));
  m.Diagnostics(true);
  m.Reference(kToutesSemaines);
  m.Interdire(0, Sem({3}), 7);
  m.Ajouter(0, Sem({2, 3, 4}), -32767, 9);
  m.Ajouter(1, Sem({2, 3}), 32767, 9);
  EXPECT_EQ(m.moteur.MasqueInterdites(0), Sem({2, 3, 4}));
  EXPECT_EQ(m.diag.ListeComplete().MasqueCause(0, 9), Sem({2, 4})) << "the weeks already forbidden are skipped";
  EXPECT_EQ(m.moteur.MasqueInterdites(1), 0u);
  EXPECT_EQ(m.moteur.ValeurSemaine(1, 2), 32767);
  EXPECT_EQ(m.Ecart(), "");
}

// A counter initialised to c forbids its week at the c-th subtraction of 1,
// and holds maxima past 255 (a byte would wrap and block the resource at once).
TEST(ValPlaces, UnCompteurInterditALaNiemeSoustractionMemeAuDelaDe255) {
  for (int depart : {0, 1, 3, 300, 1008}) {
    SCOPED_TRACE(depart);
    DeuxMoteurs m(2, 1, Geometrie(1, 2));
    m.Initialiser(depart);
    int soustractions = 0;
    while (!(m.moteur.MasqueInterdites(0) & Sem({7})) && soustractions < 2000) {
      m.Retrancher(0, Sem({7}), 1);
      ++soustractions;
    }
    EXPECT_EQ(soustractions, std::max(depart, 1));
    EXPECT_EQ(m.Ecart(), "");
  }
}

TEST(ValPlaces, CumulerJointLesInterditsPlaceParPlace) {
  TValPlaces a(3, 2), b(3, 1);
  a.InterdireMasque(0, Sem({1}), 0, false, 0, 0);
  b.InterdireMasque(0, Sem({2}), 0, false, 0, 0);
  b.InterdireMasque(2, Sem({5}), 0, false, 0, 0);
  a.Cumuler(b);
  EXPECT_EQ(a.MasqueInterdites(0), Sem({1, 2}));
  EXPECT_EQ(a.MasqueInterdites(1), 0u);
  EXPECT_EQ(a.MasqueInterdites(2), Sem({5}));
  a.SemainesReference = Dom(Sem({2, 5}));
  EXPECT_EQ(MasqueDe(a.SemainesInterdites(0)), Sem({2})) << "forbidden weeks are read inside the reference weeks";
}

#ifndef NDEBUG
TEST(ValPlacesDeathTest, UnePlaceAuDelaDeLaGrilleEstRefusee) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TValPlaces v(4, 2);
  EXPECT_DEATH(v.InterdireMasque(4, Sem({1}), 7, false, 0, 0), "beyond the grid");
}

// The evaluation context is one: an evaluation started inside another is refused.
TEST(ValPlacesDeathTest, UneEvaluationDansUneAutreEstRefusee) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TContextePlacementLocal local;
  EXPECT_DEATH(
      {
        TEvaluationEnCours premiere;
        TEvaluationEnCours seconde;
      },
      "inside another");
}
#endif

}  // namespace
}  // namespace essai_placement
