/*
 * Checks the conversion between day counts and calendar dates in both directions, then the
 * replacement of the clock that Now() reads. That clock is shared by the process, so the test must
 * put the original back.
 */
#include "platform/loop/Horloge.h"

#include <gtest/gtest.h>

namespace {

struct CasDate {
  TDateTime valeur;
  int annee, mois, jour, heure, minute, seconde;
};

// Known points of the day count that files and messages store.
const CasDate kCas[] = {
    {0.0, 1899, 12, 30, 0, 0, 0},
    {1.0, 1899, 12, 31, 0, 0, 0},
    {2.0, 1900, 1, 1, 0, 0, 0},
    {25569.0, 1970, 1, 1, 0, 0, 0},
    {36526.5, 2000, 1, 1, 12, 0, 0},
    {36585.75, 2000, 2, 29, 18, 0, 0},
    {-1.25, 1899, 12, 29, 6, 0, 0},
};

TEST(Horloge, DecodageDesJoursDepuis1899SuitLeCalendrier) {
  for (const auto& c : kCas) {
    SCOPED_TRACE(c.valeur);
    // For -1.25 the whole part goes back one day to 29 December and the fraction still counts
    // forward: 0.25 day is 6 h.
    TDateHeureDecodee d = DecoderDateHeure(c.valeur);
    EXPECT_EQ(d.Annee, c.annee);
    EXPECT_EQ(d.Mois, c.mois);
    EXPECT_EQ(d.Jour, c.jour);
    EXPECT_EQ(d.Heure, c.heure);
    EXPECT_EQ(d.Minute, c.minute);
    EXPECT_EQ(d.Seconde, c.seconde);
    EXPECT_DOUBLE_EQ(EncoderDateHeure(c.annee, c.mois, c.jour, c.heure, c.minute, c.seconde), c.valeur);
  }
}

TEST(Horloge, HorlogeRemplaceeEstCelleDuProcessusPuisRestauree) {
  THorlogeManuelle manuelle(EncoderDateHeure(2026, 12, 16, 2, 45, 0), 1000);
  DefinirHorloge(&manuelle);
  EXPECT_DOUBLE_EQ(Now(), EncoderDateHeure(2026, 12, 16, 2, 45, 0));
  manuelle.Avancer(60000);
  // 1000 ms at the start plus 60000 gives 61000.
  EXPECT_EQ(Horloge().Maintenant(), 61000);
  TDateHeureDecodee d = DecoderDateHeure(Now());
  EXPECT_EQ(d.Minute, 46);
  // Must come before manuelle goes out of scope, since the process clock points to it.
  DefinirHorloge(nullptr);
  EXPECT_GT(Now(), EncoderDateHeure(2020, 1, 1));
}

}  // namespace
