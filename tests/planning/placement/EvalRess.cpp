// The evaluator of a resource's day against the reference: seeded markings
// compared row by row and value by value, the values its rules give on
// small days, and a memo that never answers for another key.
#include <gtest/gtest.h>

#include <random>

#include "DeuxMoteurs.h"

namespace essai_placement {
namespace {

struct DeuxEvaluateurs {
  explicit DeuxEvaluateurs(const TGeometriePlacement& g) : moteur(g), ref(g) {}
  void Preparer(int genre) {
    moteur.Preparer(std::uint8_t(genre));
    ref.Preparer(genre);
  }
  void Cours(TMasqueSemaines s, int place, int duree) {
    moteur.EvaluerCours(s, place, duree);
    ref.Marquer(reference::SemainesDe(s), place, place + duree - 1, true);
  }
  void Plage(TMasqueSemaines s, int premiere, int derniere) {
    moteur.EvaluerRessource(s, premiere, derniere);
    ref.Marquer(reference::SemainesDe(s), premiere, derniere, false);
  }
  std::string Ecart() const {
    for (int p = 0; p < ref.G.PlacesGrille; ++p)
      for (int w = 1; w <= 52; ++w) {
        const auto& l = ref.Lignes[std::size_t(p)];
        const auto i = std::size_t(w);
        if (moteur.O(p, w) != l.O[i] || moteur.X(p, w) != l.X[i] || moteur.E(p, w) != l.E[i] ||
            moteur.B(p, w) != l.B[i] || moteur.A(p, w) != l.A[i])
          return "row of place " + std::to_string(p) + " week " + std::to_string(w);
      }
    return {};
  }
  TEvalOldRess moteur;
  reference::EvalRess ref;
};

std::string Scenario(std::uint32_t graine) {
  std::mt19937 g(graine);
  const int jours = 1 + int(graine % 3);
  const int ppjs[] = {4, 6, 10, 20};
  const int ppj = ppjs[(graine / 3) % 4];
  TGeometriePlacement geo = Geometrie(jours, ppj, int(g() % std::uint32_t(ppj + 2)));
  if (g() % 3 == 0) {
    geo.ActivationDemiPension = true;
    geo.DebutDemiPension = int(g() % std::uint32_t(ppj));
    geo.FinDemiPension = geo.DebutDemiPension + int(g() % 3);
  }
  DeuxEvaluateurs e(geo);
  DeuxMoteurs m(geo.PlacesGrille, 2, geo);
  m.Reference(kToutesSemaines);
  auto semaines = [&] {
    return g() % 2 ? kToutesSemaines : (TMasqueSemaines(g()) << 32 | g()) & kToutesSemaines;
  };
  for (int ressource = 0; ressource < 3; ++ressource) {
    e.Preparer(int(g() % 4));
    for (int i = int(g() % 6); i > 0; --i) {
      const int p = int(g() % std::uint32_t(geo.PlacesGrille));
      if (g() % 3 == 0)
        e.Plage(semaines(), p, std::min(p + int(g() % std::uint32_t(ppj + ppj / 2)), geo.PlacesGrille - 1));
      else
        e.Cours(semaines(), p, 1 + int(g() % std::uint32_t(std::min(3, geo.PlacesGrille - p))));
      if (std::string x = e.Ecart(); !x.empty()) return x;
    }
    PonderationsPlacement pd = PonderationsParDefaut;
    if (g() % 2)
      for (auto& v : pd) v = int(g() % 61) - 30;
    const int duree = 1 + int(g() % std::uint32_t(ppj));
    const TMasqueSemaines s = semaines();
    m.moteur.EvaluerRessource(e.moteur, Dom(s), duree, pd);
    reference::EvaluerRessource(m.ref, e.ref, reference::SemainesDe(s), duree, pd);
    if (std::string x = m.Ecart(); !x.empty()) return x;
  }
  return {};
}

TEST(EvalRess, LeMoteurMarqueEtEvalueCommeLaReference) {
  for (std::uint32_t graine = 1; graine <= 400; ++graine) {
    const std::string ecart = Scenario(graine);
    ASSERT_TRUE(ecart.empty()) << "seed " << graine << ": " << ecart;
  }
}

// Values of one day of 20 places cut at 10, default weights, week 1.
struct CasValeur {
  const char* nom;
  int genre;
  std::function<void(DeuxEvaluateurs&)> marquer;
  int place;
  int duree;
  PonderationsPlacement ponderations;
  std::int16_t attendu;
};

void PrintTo(const CasValeur& c, std::ostream* o) { *o << c.nom; }

class ValeurDePlace : public ::testing::TestWithParam<CasValeur> {};

TEST_P(ValeurDePlace, LesDeuxEvaluateursDonnentLaValeurDeLaRegle) {
  const CasValeur& c = GetParam();
  DeuxEvaluateurs e(Geometrie(1, 20, 10));
  e.Preparer(c.genre);
  if (c.marquer) c.marquer(e);
  EXPECT_EQ(e.moteur.ValeurPlace(c.place, 1, c.duree, c.ponderations), c.attendu);
  EXPECT_EQ(e.ref.ValeurPlace(c.place, 1, c.duree, c.ponderations), c.attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Regles, ValeurDePlace,
    ::testing::Values(
        // A day without course: ((b^2 + g^2 - h^2 - 100) x 30) div 100, truncated toward zero.
        CasValeur{"JourVideDebutDeSegment", 0, nullptr, 0, 1, PonderationsParDefaut, -35},
        CasValeur{"JourVideFinDeSegment", 0, nullptr, 9, 1, PonderationsParDefaut, -35},
        CasValeur{"JourVideMilieuDeSegment", 0, nullptr, 4, 1, PonderationsParDefaut, -47},
        // Filling a hole between two courses gains 10 per place.
        CasValeur{"TrouEntreDeuxCours", 0,
                  [](DeuxEvaluateurs& e) {
                    e.Cours(Sem({1}), 2, 1);
                    e.Cours(Sem({1}), 6, 1);
                  },
                  4, 2, PonderationsParDefaut, 20},
        // A course longer than the free run after its start reads the row of its last place.
        CasValeur{"CoursPlusLongQueLaPlageLibre", 2, [](DeuxEvaluateurs& e) { e.Plage(Sem({1}), 6, 6); }, 4, 3,
                  PonderationsParDefaut, -36},
        // After the day's courses: shape plus 10 lost per place of distance (E).
        CasValeur{"ApresLesCoursDuJour", 0, [](DeuxEvaluateurs& e) { e.Cours(Sem({1}), 1, 2); }, 5, 1,
                  PonderationsParDefaut, std::int16_t(((4 * 4 - 7 * 7) * 30) / 100 - 10 * 2)},
        // Above 32767 comes back as 32766.
        CasValeur{"ValeurTropGrandeRameneeA32766", 0, nullptr, 1, 2,
                  PonderationsPlacement{10, 30, -10, -10, 50, 40000, 15, 50, -10}, 32766}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(EvalRess, LaDemiPensionCoupeLaJourneeEnTroisSegments) {
  TGeometriePlacement g = Geometrie(1, 20, 10);
  g.ActivationDemiPension = true;
  g.DebutDemiPension = 8;
  g.FinDemiPension = 10;
  DeuxEvaluateurs e(g);
  EXPECT_EQ(e.moteur.Coupures(), (std::vector<std::int32_t>{0, 8, 10, 20}));
  EXPECT_EQ(e.ref.Coupures, (std::vector<int>{0, 8, 10, 20}));
  e.Preparer(0);
  EXPECT_EQ(e.moteur.A(8, 1), 1);
  EXPECT_EQ(e.moteur.B(10, 1), 0);
  EXPECT_EQ(e.Ecart(), "");
}

// The memo answers only for the whole key: another genre class, other
// weights or another last row of the course give their own value.
TEST(EvalRess, LeMemoNeRepondJamaisPourUneAutreCle) {
  DeuxEvaluateurs e(Geometrie(1, 20, 10));
  e.Preparer(0);
  // Weeks 1 and 2 share the row of place 5 but not the row of place 7,
  // where a course of 3 places starting at 5 ends.
  e.Plage(Sem({1, 2}), 6, 6);
  e.Plage(Sem({2}), 8, 8);
  ASSERT_NE(e.ref.ValeurPlace(5, 1, 3, PonderationsParDefaut), e.ref.ValeurPlace(5, 2, 3, PonderationsParDefaut));
  for (int w : {1, 2, 1})
    EXPECT_EQ(e.moteur.ValeurPlace(5, w, 3, PonderationsParDefaut), e.ref.ValeurPlace(5, w, 3, PonderationsParDefaut))
        << "week " << w;
  // Other weights, then another genre class, on the same rows.
  e.Cours(Sem({1, 2}), 1, 2);
  PonderationsPlacement autres = PonderationsParDefaut;
  autres[2] = -40;
  ASSERT_NE(e.ref.ValeurPlace(4, 1, 1, autres), e.ref.ValeurPlace(4, 1, 1, PonderationsParDefaut));
  EXPECT_EQ(e.moteur.ValeurPlace(4, 1, 1, PonderationsParDefaut), e.ref.ValeurPlace(4, 1, 1, PonderationsParDefaut));
  EXPECT_EQ(e.moteur.ValeurPlace(4, 1, 1, autres), e.ref.ValeurPlace(4, 1, 1, autres));
  DeuxEvaluateurs classe(Geometrie(1, 20, 10));
  classe.Preparer(2);
  classe.Cours(Sem({1}), 1, 2);
  classe.moteur.ValeurPlace(4, 1, 1, autres);
  EXPECT_EQ(classe.moteur.ValeurPlace(4, 1, 1, autres), classe.ref.ValeurPlace(4, 1, 1, autres));
}

// A course without length has no start place: nothing is evaluated, and
// nothing past the grid is read.
TEST(EvalRess, UnCoursDeDureeNulleNEvalueRien) {
  DeuxMoteurs m(4, 2, Geometrie(1, 4));
  m.Reference(kToutesSemaines);
  DeuxEvaluateurs e(Geometrie(1, 4));
  e.Preparer(0);
  m.moteur.EvaluerRessource(e.moteur, Dom(kToutesSemaines), 0, PonderationsParDefaut);
  reference::EvaluerRessource(m.ref, e.ref, reference::SemainesDe(kToutesSemaines), 0, PonderationsParDefaut);
  for (std::uint32_t p = 0; p < 4; ++p) EXPECT_EQ(m.moteur.ValeurSemaine(p, 1), 0);
  EXPECT_EQ(m.Ecart(), "");
}

}  // namespace
}  // namespace essai_placement
