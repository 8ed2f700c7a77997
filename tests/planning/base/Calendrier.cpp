// The grid of places and the calendar settings: the derived values of the
// grid after each change, the hour labels around midnight, the half-board
// brought back within the grid, the ranks of the working days.
#include "planning/base/Calendrier.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "planning/base/ContextePlanning.h"
#include "planning/base/GrillePlaces.h"
#include "planning/base/PreferencesBase.h"
#include "platform/loop/Horloge.h"

namespace {

struct CasGrille {
  const char* nom;
  std::int32_t jours, heures, placesParHeure;
  // Expected: places per day, places of the grid, last word, words.
  std::int32_t parJour, grille, dernierMot, mots;
};

class Grille : public ::testing::TestWithParam<CasGrille> {};

// Every value derived from the three that define the grid follows them.
TEST_P(Grille, ChaqueValeurDeriveeSuitLesJoursLesHeuresEtLesPlaces) {
  const CasGrille& c = GetParam();
  TGrillePlaces g;
  ASSERT_TRUE(g.Definir(c.jours, c.heures, c.placesParHeure));
  EXPECT_EQ(g.PlacesParJour, c.parJour);
  EXPECT_EQ(g.DernierePlaceJour, c.parJour - 1);
  EXPECT_EQ(g.PlacesGrille, c.grille);
  EXPECT_EQ(g.DernierePlaceGrille, c.grille - 1);
  EXPECT_EQ(g.DernierMotPlacesGrille, c.dernierMot);
  EXPECT_EQ(g.MotsPlacesGrille, c.mots);
  EXPECT_EQ(g.DernierJourGrille, c.jours - 1);
  EXPECT_EQ(g.PasGrille, c.placesParHeure);
}

INSTANTIATE_TEST_SUITE_P(Cas, Grille,
                         ::testing::Values(CasGrille{"ParDefaut", 1, 10, 2, 20, 20, 0, 1},
                                           CasGrille{"SixJoursDemiHeures", 6, 10, 2, 20, 120, 3, 4},
                                           CasGrille{"ExactementUnMot", 1, 16, 2, 32, 32, 1, 2},
                                           CasGrille{"QuartsDHeure", 5, 11, 4, 44, 220, 6, 7},
                                           CasGrille{"PlusGrandeJournee", 7, 24, 6, 144, 1008, 31, 32},
                                           CasGrille{"HeuresEntieres", 7, 1, 1, 1, 7, 0, 1}),
                         [](const auto& info) { return std::string(info.param.nom); });

struct CasGrilleRefusee {
  const char* nom;
  std::int32_t jours, heures, placesParHeure;
};

class GrilleRefusee : public ::testing::TestWithParam<CasGrilleRefusee> {};

// A grid the hour labels (145 entries) and the arrays of places cannot hold
// is refused and the grid in force stays whole.
TEST_P(GrilleRefusee, NeChangeRien) {
  const CasGrilleRefusee& c = GetParam();
  TGrillePlaces g;
  ASSERT_TRUE(g.Definir(5, 8, 4));
  EXPECT_FALSE(g.Definir(c.jours, c.heures, c.placesParHeure));
  EXPECT_EQ(g.NombreJours, 5);
  EXPECT_EQ(g.PlacesParJour, 32);
  EXPECT_EQ(g.PlacesGrille, 160);
}

INSTANTIATE_TEST_SUITE_P(Cas, GrilleRefusee,
                         ::testing::Values(CasGrilleRefusee{"AucuneHeure", 5, 0, 2},
                                           CasGrilleRefusee{"VingtCinqHeures", 5, 25, 1},
                                           CasGrilleRefusee{"TroisPlacesParHeure", 5, 10, 3},
                                           CasGrilleRefusee{"AucunePlaceParHeure", 5, 10, 0},
                                           CasGrilleRefusee{"AucunJour", 0, 10, 2},
                                           CasGrilleRefusee{"HuitJours", 8, 10, 2}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The owner of the site settings, counting the times it is put back to its defaults.
struct ReglagesSitesEssai : IProprietaireParametresSites {
  int initialisations = 0;
  std::array<std::uint8_t, 36> EcrireParametres() const override { return {}; }
  void LireParametres(std::span<const std::uint8_t, 36>) override {}
  void InitialiserParametres() override { ++initialisations; }
};

struct CasChangementGrille {
  const char* nom;
  std::int32_t heures, placesParHeure;
  bool valide;
  std::int32_t placesParJour;  // expected
  int initialisations;
};

class ChangementGrille : public ::testing::TestWithParam<CasChangementGrille> {};

// A new grid keeps the days and puts the site settings back to their
// defaults, whose pauses are places of the day; the same grid again, or a
// grid that cannot hold, leaves them.
TEST_P(ChangementGrille, RemetLesReglagesDesSitesAuxDefautsDeLaNouvelleGrille) {
  const CasChangementGrille& c = GetParam();
  TContextePlanningLocal planning;
  ReglagesSitesEssai sites;
  planning->ParametresSites = &sites;
  ASSERT_TRUE(planning->Grille.Definir(5, 10, 2));
  EXPECT_EQ(ChangerGrille(*planning, c.heures, c.placesParHeure), c.valide);
  EXPECT_EQ(planning->Grille.NombreJours, 5);
  EXPECT_EQ(planning->Grille.PlacesParJour, c.placesParJour);
  EXPECT_EQ(planning->Grille.PlacesGrille, 5 * c.placesParJour);
  EXPECT_EQ(sites.initialisations, c.initialisations);
  planning->ParametresSites = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cas, ChangementGrille,
                         ::testing::Values(CasChangementGrille{"AutresHeures", 3, 2, true, 6, 1},
                                           CasChangementGrille{"AutresPlacesParHeure", 10, 4, true, 40, 1},
                                           CasChangementGrille{"MemeGrille", 10, 2, true, 20, 0},
                                           CasChangementGrille{"TroisPlacesParHeure", 10, 3, false, 20, 0},
                                           CasChangementGrille{"TropDePlaces", 25, 6, false, 20, 0}),
                         [](const auto& info) { return std::string(info.param.nom); });

struct CasLibelle {
  std::int32_t heures, minutes;
  const char* attendu;
};

class Composition : public ::testing::TestWithParam<CasLibelle> {};

// One carry of minutes into the hours, and the hours wrap around midnight.
TEST_P(Composition, ReporteLesMinutesEtFaitLeTourDeMinuit) {
  const CasLibelle& c = GetParam();
  EXPECT_EQ(ComposerLibelleHeure(c.heures, c.minutes), c.attendu);
}

INSTANTIATE_TEST_SUITE_P(Cas, Composition,
                         ::testing::Values(CasLibelle{23, 75, "00h15"}, CasLibelle{0, -5, "23h55"},
                                           CasLibelle{8, 5, "08h05"}, CasLibelle{24, 0, "00h00"},
                                           CasLibelle{12, 60, "13h00"}, CasLibelle{-1, 30, "23h30"},
                                           CasLibelle{47, 59, "23h59"}));

TEST(LibellesHeures, DecompositionEtValiditeSuiventLeSeparateur) {
  std::int32_t h = -1, m = -1;
  DecomposerLibelleHeure(" 9h 05", h, m);
  EXPECT_EQ(h, 9);
  EXPECT_EQ(m, 5);
  DecomposerLibelleHeure("14", h, m);
  EXPECT_EQ(h, 14);
  EXPECT_EQ(m, 0);
  DecomposerLibelleHeure("xxhyy", h, m);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(m, 0);
  EXPECT_TRUE(EstLibelleHeureValide("08h30"));
  EXPECT_TRUE(EstLibelleHeureValide(" 8h30"));
  EXPECT_FALSE(EstLibelleHeureValide("8h30"));
  EXPECT_FALSE(EstLibelleHeureValide("08:30"));
  EXPECT_FALSE(EstLibelleHeureValide("0ah30"));
  EXPECT_FALSE(EstLibelleHeureValide(""));
}

TEST(LibellesHeures, ParDefautHuitHeuresDemiHeuresVisiblesAChaqueHeureJusquALaCloture) {
  TGrillePlaces g;
  TLibellesHeures l{};
  LibellesHeuresParDefaut(l, g);
  EXPECT_EQ(l[0][0].Libelle.Vue(), "08h00");
  EXPECT_EQ(l[0][0].VisibleEcran, 1);
  EXPECT_EQ(l[0][0].VisibleImpression, 1);
  EXPECT_EQ(l[0][1].Libelle.Vue(), "08h30");
  EXPECT_EQ(l[0][1].VisibleEcran, 0);
  EXPECT_EQ(l[1][1].Libelle.Vue(), "09h00");
  EXPECT_EQ(l[1][1].VisibleEcran, 1);
  EXPECT_EQ(l[1][0].VisibleEcran, 0);
  EXPECT_EQ(l[0][20].Libelle.Vue(), "18h00");
  EXPECT_EQ(l[1][20].Libelle.Vue(), "18h30");
  EXPECT_TRUE(l[0][21].Libelle.Vide());
  EXPECT_EQ(PlaceDeMidi(l, g), 8);
}

// A day running past midnight in ten-minute places.
TEST(LibellesHeures, GenerationPasseMinuitEnPlacesDeDixMinutes) {
  TGrillePlaces g;
  ASSERT_TRUE(g.Definir(1, 2, 6));
  TLibellesHeures l{};
  GenererLibellesHeures(l, g, 0, "23h40");
  EXPECT_EQ(l[0][0].Libelle.Vue(), "23h40");
  EXPECT_EQ(l[0][2].Libelle.Vue(), "00h00");
  EXPECT_EQ(l[1][1].Libelle.Vue(), "00h00");
  EXPECT_EQ(l[0][12].Libelle.Vue(), "01h40");
  EXPECT_EQ(l[0][6].VisibleEcran, 1);
  EXPECT_EQ(l[0][2].VisibleEcran, 0);
  EXPECT_EQ(l[1][5].VisibleEcran, 1);
  // No label of the day begins with twelve: the middle of the day.
  EXPECT_EQ(PlaceDeMidi(l, g), 6);
}

TEST(LibellesHeures, RecopieDesVisibilitesDepuisLeDebutDeLaPlaceSuivante) {
  TGrillePlaces g;
  TLibellesHeures l{};
  l[0][3].VisibleEcran = 1;
  l[0][20].VisibleImpression = 1;
  RecopierVisibilitesLibellesHeures(l, g);
  EXPECT_EQ(l[0][0].VisibleEcran, 1);
  EXPECT_EQ(l[1][2].VisibleEcran, 1);
  EXPECT_EQ(l[1][2].VisibleImpression, 0);
  EXPECT_EQ(l[1][19].VisibleEcran, 0);
  EXPECT_EQ(l[1][19].VisibleImpression, 1);
}

// Labels of an older grid brought to the current one. The old days have
// breaks (an end is not the next start), which a regeneration from the
// first label would lose.
struct CasReechantillon {
  const char* nom;
  std::int32_t anciennesHeures, anciennesParHeure;
  std::vector<const char*> anciensDebuts, anciennesFins;
  std::int32_t heures, parHeure;
  std::vector<const char*> debuts, fins;
};

class Reechantillon : public ::testing::TestWithParam<CasReechantillon> {};

TEST_P(Reechantillon, GardeLesBornesAnciennesEtDecaleLesAutres) {
  const CasReechantillon& c = GetParam();
  TLibellesHeures anciens{};
  for (std::size_t place = 0; place < c.anciensDebuts.size(); ++place) {
    anciens[0][place].Libelle.Affecter(c.anciensDebuts[place]);
    anciens[1][place].Libelle.Affecter(c.anciennesFins[place]);
  }
  TGrillePlaces g;
  ASSERT_TRUE(g.Definir(5, c.heures, c.parHeure));
  TLibellesHeures l{};
  ReechantillonnerLibellesHeures(l, anciens, c.anciennesHeures * c.anciennesParHeure, c.anciennesParHeure, g);
  ASSERT_EQ(c.debuts.size(), std::size_t(g.PlacesParJour));
  for (std::size_t place = 0; place < c.debuts.size(); ++place) {
    EXPECT_EQ(l[0][place].Libelle.Vue(), c.debuts[place]) << place;
    EXPECT_EQ(l[1][place].Libelle.Vue(), c.fins[place]) << place;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Reechantillon,
    ::testing::Values(
        // Hours cut in halves; the day grows past the old one, from its closing label.
        CasReechantillon{"HeuresEnDemiHeures", 3, 1, {"08h00", "09h00", "10h05"}, {"08h55", "10h00", "11h00"},
                         4, 2,
                         {"08h00", "08h30", "09h00", "09h30", "10h05", "10h35", "11h00", "11h30"},
                         {"08h30", "08h55", "09h30", "10h00", "10h35", "11h00", "11h30", "12h00"}},
        // Quarters joined in halves: each new end is the end of the second quarter.
        CasReechantillon{"QuartsEnDemiHeures", 1, 4, {"08h00", "08h15", "08h30", "08h45"},
                         {"08h10", "08h25", "08h40", "08h55"}, 1, 2, {"08h00", "08h30"}, {"08h25", "08h55"}},
        // Ten minutes to quarters: every other boundary falls within an old place.
        CasReechantillon{"DixMinutesEnQuarts", 1, 6, {"07h50", "08h00", "08h10", "08h20", "08h30", "08h40"},
                         {"08h00", "08h10", "08h20", "08h30", "08h40", "08h50"}, 1, 4,
                         {"07h50", "08h05", "08h20", "08h35"}, {"08h05", "08h20", "08h35", "08h50"}},
        // A shorter day at the same places per hour: the same labels.
        CasReechantillon{"JourraccourciMemesPlaces", 2, 1, {"13h00", "14h10"}, {"14h00", "15h00"}, 1, 1,
                         {"13h00"}, {"14h00"}}),
    [](const auto& info) { return std::string(info.param.nom); });

// A start or an end that was one keeps the screen and print visibility it
// had; a new start is visible on the hour, a new end as the next start.
TEST(LibellesHeures, ReechantillonGardeLesVisibilitesDesBornesAnciennes) {
  TLibellesHeures anciens{};
  const char* debuts[] = {"08h00", "09h00", "10h05"};
  const char* fins[] = {"08h55", "10h00", "11h00"};
  for (std::size_t place = 0; place < 3; ++place) {
    anciens[0][place].Libelle.Affecter(debuts[place]);
    anciens[1][place].Libelle.Affecter(fins[place]);
  }
  anciens[0][1] = {anciens[0][1].Libelle, 1, 0};
  anciens[0][2] = {anciens[0][2].Libelle, 0, 0};
  anciens[1][0] = {anciens[1][0].Libelle, 0, 1};
  TGrillePlaces g;
  ASSERT_TRUE(g.Definir(5, 4, 2));
  TLibellesHeures l{};
  ReechantillonnerLibellesHeures(l, anciens, 3, 1, g);
  auto Vis = [](const TLibelleHeure& e) { return std::pair<int, int>(e.VisibleEcran, e.VisibleImpression); };
  EXPECT_EQ(Vis(l[0][0]), std::pair(0, 0));  // kept: the old first start was not visible
  EXPECT_EQ(Vis(l[0][2]), std::pair(1, 0));
  EXPECT_EQ(Vis(l[0][4]), std::pair(0, 0));  // kept, although on the hour
  EXPECT_EQ(Vis(l[0][1]), std::pair(0, 0));
  EXPECT_EQ(Vis(l[0][6]), std::pair(1, 1));  // the old day's closing, on the hour
  EXPECT_EQ(Vis(l[1][1]), std::pair(0, 1));  // the old first end
  EXPECT_EQ(Vis(l[1][0]), std::pair(0, 0));  // as the start of place 1
  EXPECT_EQ(Vis(l[1][5]), std::pair(0, 0));  // the old last end
  EXPECT_EQ(Vis(l[1][6]), std::pair(0, 0));  // as the start of place 7, not on the hour
  EXPECT_EQ(Vis(l[1][7]), std::pair(1, 1));  // the new day's closing, on the hour
}

struct CasDemiPension {
  const char* nom;
  std::int32_t mode, heures, placesParHeure;
  TDemiPension avant;
  std::uint32_t debut, fin, duree;
  bool activation;
  std::uint8_t genres;
};

TDemiPension DP(bool activation, std::uint32_t debut, std::uint32_t fin, std::uint32_t duree, std::uint8_t genres) {
  TDemiPension d;
  d.Activation = activation;
  d.Debut = debut;
  d.Fin = fin;
  d.DureeService = duree;
  d.GenresRessources = genres;
  return d;
}

class ValidationDemiPension : public ::testing::TestWithParam<CasDemiPension> {};

TEST_P(ValidationDemiPension, RameneLaPeriodeDansLaGrille) {
  const CasDemiPension& c = GetParam();
  TGrillePlaces g;
  ASSERT_TRUE(g.Definir(1, c.heures, c.placesParHeure));
  TDemiPension d = c.avant;
  d.Valider(c.mode, g);
  EXPECT_EQ(d.Debut, c.debut);
  EXPECT_EQ(d.Fin, c.fin);
  EXPECT_EQ(d.DureeService, c.duree);
  EXPECT_EQ(d.Activation, c.activation);
  EXPECT_EQ(d.GenresRessources, c.genres);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ValidationDemiPension,
    ::testing::Values(
        CasDemiPension{"RemiseAZero", 0, 10, 2, DP(true, 3, 5, 1, 7), 8, 12, 2, false, 29},
        CasDemiPension{"ValeursValidesGardees", 1, 10, 2, DP(true, 9, 13, 3, 7), 9, 13, 3, true, 7},
        CasDemiPension{"DebutAuDelaDeLaJournee", 1, 10, 2, DP(true, 19, 13, 3, 7), 8, 13, 3, true, 7},
        CasDemiPension{"FinAvantLeDebut", 1, 10, 2, DP(true, 9, 9, 3, 7), 9, 12, 3, true, 7},
        CasDemiPension{"DureePlusLongueQueLaPeriode", 1, 10, 2, DP(true, 9, 11, 5, 7), 9, 11, 2, true, 7},
        CasDemiPension{"DureeNulle", 1, 10, 2, DP(false, 9, 11, 0, 7), 9, 11, 2, false, 7},
        // Two places a day: the period shrinks to the one place it can hold.
        CasDemiPension{"JourneeDUneHeure", 0, 1, 2, DP(true, 0, 0, 0, 7), 1, 2, 1, false, 29},
        CasDemiPension{"HeuresEntieres", 0, 10, 1, DP(false, 0, 0, 0, 29), 4, 6, 1, false, 29}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(JoursOuvres, RangsEtNiemeJourSautentLesJoursChomes) {
  TJoursOuvres j;
  EXPECT_EQ(j.NombreJoursOuvres(), 6);
  EXPECT_EQ(j.NiemeJourOuvre(6), 1);  // no seventh working day
  EXPECT_EQ(j.NiemeJourOuvre(5), 6);
  j.Definir(0b00110110);  // Monday, Tuesday, Thursday, Friday
  EXPECT_EQ(j.RangJourOuvre(4, 1), 2);
  EXPECT_EQ(j.NiemeJourOuvre(2), 4);
  EXPECT_EQ(j.PremierJourOuvre(), 1);
  EXPECT_EQ(j.DernierJourOuvre(), 5);
  EXPECT_FALSE(j.EstJourOuvre(3));
  EXPECT_FALSE(j.EstJourOuvre(8));
  j.Definir(0);
  EXPECT_EQ(j.PremierJourOuvre(), 1);
  EXPECT_EQ(j.DernierJourOuvre(), 1);
}

// --- weekdays, on dates whose weekday is known

struct CasDate {
  const char* nom;
  int annee, mois, jour;
  std::int32_t jourSemaine;
  // The Monday and the Sunday of its week; the Wednesday three weeks on.
  int lundi[3], dimanche[3], mercrediTroisSemaines[3];
};
void PrintTo(const CasDate& c, std::ostream* os) { *os << c.nom; }

class JourVR : public ::testing::TestWithParam<CasDate> {};

TEST_P(JourVR, LeJourEtLesDatesDeSaSemaineTraversentMoisEtAnnees) {
  const CasDate& c = GetParam();
  const double date = EncoderDateHeure(c.annee, c.mois, c.jour) + 0.75;  // 18:00: the time of day does not count
  auto d = [](const int (&a)[3]) { return EncoderDateHeure(a[0], a[1], a[2]); };
  EXPECT_EQ(TJourVR::JourDeLaSemaine(date), c.jourSemaine);
  EXPECT_EQ(TJourVR::IndiceJour(c.jourSemaine), c.jourSemaine - 1);
  EXPECT_EQ(std::floor(TJourVR::DateJourMemeSemaine(1, date)), d(c.lundi));
  EXPECT_EQ(std::floor(TJourVR::DateJourMemeSemaine(7, date)), d(c.dimanche));
  EXPECT_EQ(std::floor(TJourVR::DateJourDeSemaine(3, 4, date)), d(c.mercrediTroisSemaines));
  EXPECT_EQ(std::floor(TJourVR::DateJourDeSemaine(c.jourSemaine, 1, date)), std::floor(date));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, JourVR,
    ::testing::Values(
        // Thursday 31 December 2026: its week runs from 28 December to 3 January 2027.
        CasDate{"SemaineAChevalSurLAnnee", 2026, 12, 31, 4, {2026, 12, 28}, {2027, 1, 3}, {2027, 1, 20}},
        // Sunday 1 March 2026: the last day of a week begun in February.
        CasDate{"DimancheAChevalSurLeMois", 2026, 3, 1, 7, {2026, 2, 23}, {2026, 3, 1}, {2026, 3, 18}},
        // Monday 1 January 1900, the first Monday of the date scale.
        CasDate{"PremierLundiDeLEchelle", 1900, 1, 1, 1, {1900, 1, 1}, {1900, 1, 7}, {1900, 1, 24}},
        // Saturday 30 December 1899, day 0 of the scale.
        CasDate{"JourZeroDeLEchelle", 1899, 12, 30, 6, {1899, 12, 25}, {1899, 12, 31}, {1900, 1, 17}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(JourVR, NomsLongsEtCourtsEnCapitalesOuNonEtRienHorsDeLaSemaine) {
  EXPECT_EQ(TJourVR::NomJour(1, true), "lundi");
  EXPECT_EQ(TJourVR::NomJour(7, true, true), "Dimanche");
  EXPECT_EQ(TJourVR::NomJour(3, false, false, true), "MER.");
  EXPECT_EQ(TJourVR::NomJour(6, false, true, true), "SAM.");
  for (std::int32_t autre : {0, 8, -1}) {
    EXPECT_EQ(TJourVR::NomJour(autre, true, true, true), "") << autre;
    EXPECT_EQ(TJourVR::NomJour(autre, false), "") << autre;
  }
}

TEST(JourVR, UnDecalageResteDansLaSemaineQuiCommenceAuPremierJour) {
  struct {
    std::int32_t jour, decalage, premier, resultat, effectif;
  } cas[] = {
      {3, 0, 1, 3, 0},  {3, 2, 1, 5, 2},   {3, 9, 1, 7, 4},   {3, -5, 1, 1, -2},
      {6, 3, 4, 9, 3},  {6, -4, 4, 4, -2}, {1, 10, 1, 7, 6},  {7, -10, 1, 1, -6},
  };
  for (const auto& c : cas) {
    std::int32_t effectif = 99;
    EXPECT_EQ(TJourVR::DecalerJour(c.jour, c.decalage, c.premier, effectif), c.resultat)
        << c.jour << " " << c.decalage << " " << c.premier;
    EXPECT_EQ(effectif, c.effectif);
  }
}

TEST(JoursOuvres, LeJourDUnePlaceSuitLesJoursOuvres) {
  TGrillePlaces g;
  ASSERT_TRUE(g.Definir(5, 10, 2));  // 20 places a day
  TJoursOuvres j;
  j.Definir(0b00110110);  // Monday, Tuesday, Thursday, Friday: Wednesday not working
  EXPECT_EQ(j.JourDePlace(0, g), 1);
  EXPECT_EQ(j.JourDePlace(19, g), 1);
  EXPECT_EQ(j.JourDePlace(20, g), 2);
  EXPECT_EQ(j.JourDePlace(45, g), 4) << "the third day of the grid is Thursday";
  EXPECT_EQ(j.JourDePlace(79, g), 5);
  // From Tuesday: one rank further.
  EXPECT_EQ(j.JourDePlaceDepuis(20, 2, g), 4);
  // Tuesday to Saturday working: counted from the first working day, one
  // rank further per day off before it (Monday), as the rule stands.
  j.Definir(0b01111100);
  EXPECT_EQ(j.JourDePlace(0, g), 3);
  EXPECT_EQ(j.JourDePlace(60, g), 6);
  EXPECT_EQ(j.JourDePlaceDepuis(0, 1, g), 2);
}

TEST(JoursOuvres, BornesDesJoursOuvresDUnePeriode) {
  TJoursOuvres j;
  j.Definir(0b00110110);  // Monday, Tuesday, Thursday, Friday
  std::int32_t premier = -1, dernier = -1;
  // Wednesday to Saturday: Thursday (rank 2 from Monday) to Friday (rank 3).
  EXPECT_TRUE(j.BornesJoursOuvres(3, 6, 1, premier, dernier));
  EXPECT_EQ(premier, 2);
  EXPECT_EQ(dernier, 3);
  // Wednesday alone: no working day.
  EXPECT_FALSE(j.BornesJoursOuvres(3, 3, 1, premier, dernier));
  // Saturday to Sunday: no working day before the end.
  EXPECT_FALSE(j.BornesJoursOuvres(6, 7, 1, premier, dernier));
  // Saturday to Monday: the step goes round Sunday to Monday.
  EXPECT_TRUE(j.BornesJoursOuvres(6, 1, 1, premier, dernier));
  EXPECT_EQ(premier, 0);
  EXPECT_EQ(dernier, 0);
  // Bounds that are no weekdays never loop.
  EXPECT_FALSE(j.BornesJoursOuvres(9, 0, 1, premier, dernier));
  // Two days from Monday onwards: Monday and Tuesday.
  EXPECT_TRUE(j.BornesPeriodeJoursOuvres(2, true, 1, premier, dernier));
  EXPECT_EQ(premier, 0);
  EXPECT_EQ(dernier, 1);
  // Three days ending a week after Monday (Friday to Sunday): Friday, rank 3.
  EXPECT_TRUE(j.BornesPeriodeJoursOuvres(3, false, 1, premier, dernier));
  EXPECT_EQ(premier, 3);
  EXPECT_EQ(dernier, 3);
  EXPECT_FALSE(j.BornesPeriodeJoursOuvres(0, true, 1, premier, dernier));
}

TEST(TableauDomaine, VideAuDepartRempliOuAffecteParPosition) {
  TTableauDomaine t(3);
  ASSERT_EQ(t.Nombre(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(t.Domaine(i).EstVide());
  t.Remplir(TypeDomaineHebdomadaire::De({1, 52}));
  t.AffecterDomaine(1, TypeDomaineHebdomadaire::De({7}));
  EXPECT_EQ(t.Domaine(0), TypeDomaineHebdomadaire::De({1, 52}));
  EXPECT_EQ(t.Domaine(1), TypeDomaineHebdomadaire::De({7}));
  EXPECT_EQ(t.Domaine(2), TypeDomaineHebdomadaire::De({1, 52}));
}

}  // namespace
