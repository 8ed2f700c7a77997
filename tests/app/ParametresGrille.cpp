// The grid's values edited apart and applied on validation: the derived
// values of the process's grid, the working days, the half day at midday,
// the site settings reset, the CFA choice of a new base only, and the
// refusal of a grid without a working day.
#include "app/ParametresGrille.h"

#include <gtest/gtest.h>

#include "planning/base/Calendrier.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/GrillePlaces.h"
#include "planning/base/PreferencesBase.h"

namespace {

class SitesEssai : public IProprietaireParametresSites {
 public:
  std::array<std::uint8_t, 36> EcrireParametres() const override { return {}; }
  void LireParametres(std::span<const std::uint8_t, 36>) override {}
  void InitialiserParametres() override { ++reinitialisations; }
  int reinitialisations = 0;
};

// ContextePlanning() is shared by the tests, so the fixture copies its grid and parameters by
// value before each one and puts them back afterwards.
class Grille : public ::testing::Test {
 protected:
  void SetUp() override {
    sauve_ = ContextePlanning().Grille;
    parametres_ = ContextePlanning().Parametres;
    ContextePlanning().ParametresSites = &sites;
  }
  void TearDown() override {
    // The context holds a raw pointer to a member of this fixture, so it must be cleared before
    // the fixture is destroyed.
    ContextePlanning().ParametresSites = nullptr;
    ContextePlanning().Grille = sauve_;
    ContextePlanning().Parametres = parametres_;
  }
  SitesEssai sites;

 private:
  TGrillePlaces sauve_;
  TParametresBase parametres_;
};

TEST_F(Grille, HuitHeuresAQuinzeMinutesUnJourDonnentTrenteDeuxPlacesEtDeuxMots) {
  TSaisieGrille s = TSaisieGrille::Depuis(ContextePlanning(), false);
  // BasculerJour flips a day rather than setting it, so the mask is emptied first to leave Monday
  // alone.
  s.JoursOuvres = 0;
  s.BasculerJour(1);  // Monday alone
  s.HeuresParJour = 8;
  s.PlacesParHeure = 4;
  ASSERT_EQ(ValiderGrille(ContextePlanning(), s), TResultatGrille::Validee);
  const TGrillePlaces& g = ContextePlanning().Grille;
  // 8 hours of 4 places give 32 places, numbered from 0 to 31.
  EXPECT_EQ(g.PlacesParJour, 32);
  EXPECT_EQ(g.DernierePlaceJour, 31);
  EXPECT_EQ(g.NombreJours, 1);
  EXPECT_EQ(g.PlacesGrille, 32);
  EXPECT_EQ(g.DernierePlaceGrille, 31);
  EXPECT_EQ(g.DernierMotPlacesGrille, 1) << "full words: 32 div 32";
  // One more than the last word index: 32 div 32 gives index 1, hence 2 words, although place 31
  // still falls in word 0.
  EXPECT_EQ(g.MotsPlacesGrille, 2);
  // Day n is bit n of the mask, so Monday alone is 1 shifted left by 1, which is 2.
  EXPECT_EQ(ContextePlanning().Parametres.JoursOuvres.Jours(), 2);
  EXPECT_EQ(sites.reinitialisations, 1) << "the sites follow the new places per day";
  const TParametresBase& p = ContextePlanning().Parametres;
  EXPECT_EQ(p.PlaceDemiJournee, PlaceDeMidi(p.LibellesHeures, g));
}

TEST_F(Grille, JourBasculeDeuxFoisRevientEtAucunJourOuvreEstRefuse) {
  TSaisieGrille s;
  // Bits 1 to 6: 2 + 4 + 8 + 16 + 32 + 64 = 126. Bit 0 stands for no day.
  s.JoursOuvres = 126;  // Monday to Saturday
  s.BasculerJour(1);
  EXPECT_FALSE(s.JourOuvre(1));
  EXPECT_EQ(s.NombreJours(), 5);
  s.BasculerJour(1);
  EXPECT_TRUE(s.JourOuvre(1));
  EXPECT_EQ(s.JoursOuvres, 126);
  s.BasculerJour(0);
  s.BasculerJour(8);
  EXPECT_EQ(s.JoursOuvres, 126) << "no day outside Monday to Sunday";

  // A copy, not a reference: a reference would compare the grid with itself after the refusal.
  const TGrillePlaces avant = ContextePlanning().Grille;
  s.JoursOuvres = 0;
  EXPECT_FALSE(s.Valide());
  EXPECT_EQ(ValiderGrille(ContextePlanning(), s), TResultatGrille::Invalide);
  EXPECT_EQ(ContextePlanning().Grille.PlacesGrille, avant.PlacesGrille) << "nothing changed";
  EXPECT_EQ(sites.reinitialisations, 0);
}

struct CasPas {
  std::int32_t heures, placesParHeure;
  bool valide;
};

// Grille is already a gtest Test, so the parameter comes through WithParamInterface and each case
// still gets the saved and restored context.
class PasDeLaGrille : public Grille, public ::testing::WithParamInterface<CasPas> {};

TEST_P(PasDeLaGrille, QuatrePasEtDeuxAVingtQuatreHeuresSeulement) {
  // JoursOuvres keeps its default, so the accepted cases also rely on that default having a
  // working day.
  TSaisieGrille s;
  s.HeuresParJour = GetParam().heures;
  s.PlacesParHeure = GetParam().placesParHeure;
  EXPECT_EQ(s.Valide(), GetParam().valide);
}

// Each refused pair breaks one bound: 1 and 25 hours fall just outside the accepted 2 and 24,
// while 3 and 0 places per hour fail with an accepted 10 hours.
INSTANTIATE_TEST_SUITE_P(Grille, PasDeLaGrille,
                         ::testing::Values(CasPas{2, 6, true}, CasPas{24, 6, true}, CasPas{24, 1, true},
                                           CasPas{10, 2, true}, CasPas{1, 2, false}, CasPas{25, 1, false},
                                           CasPas{10, 3, false}, CasPas{10, 0, false}));

// A new base starts from default parameters with the CFA choice; a
// conversion has no CFA choice and keeps what it reads.
TEST_F(Grille, NouvelleBaseParametresNeufsAvecCFAConversionSansChoixCFA) {
  // A reference into the context, so the checks below read what each validation wrote.
  TParametresBase& p = ContextePlanning().Parametres;
  p.NomEtablissement.Affecter("Lycee Hugo");
  p.RacineDossiers = "/srv/vr";
  TSaisieGrille nouvelle = TSaisieGrille::Depuis(ContextePlanning(), false);
  EXPECT_TRUE(nouvelle.ChoixCFA());
  nouvelle.CFA = true;
  ASSERT_EQ(ValiderGrille(ContextePlanning(), nouvelle), TResultatGrille::Validee);
  EXPECT_TRUE(p.ActivationCFA);
  EXPECT_EQ(p.NomEtablissement.Vue(), kNomEtablissementParDefaut);
  EXPECT_EQ(p.RacineDossiers, "/srv/vr") << "the server's root is not the base's";

  // ActivationCFA is still true from the first validation, so the final false cannot be a
  // leftover, and it holds even with CFA set by hand.
  TSaisieGrille conversion = TSaisieGrille::Depuis(ContextePlanning(), true);
  EXPECT_FALSE(conversion.ChoixCFA());
  conversion.CFA = true;
  ASSERT_EQ(ValiderGrille(ContextePlanning(), conversion), TResultatGrille::Validee);
  EXPECT_FALSE(p.ActivationCFA);
}

}  // namespace
