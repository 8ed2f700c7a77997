/*
 * Pins down two value types: versions compared part by part, up to a count or an array's length,
 * and hours typed as text. Time texts are completed or emptied in place, so those tests check the
 * string as well as the result.
 */
#include "kernel/values/Version.h"

#include <gtest/gtest.h>

#include "kernel/values/CustomTime.h"
#include "platform/rtl/Exceptions.h"

TEST(Version, ComparaisonSurLesNPremieresParties) {
  auto a = TypeVersion::De("Base", 3, 0, 19, 9);
  auto b = TypeVersion::De("Base", 3, 0, 20, 0);
  // Over three parts 19 < 20 decides; over two, 3.0 equals 3.0 and nothing is lower.
  EXPECT_TRUE(VersionInferieure(a, b, 3));
  EXPECT_FALSE(VersionInferieure(a, b, 2));
  EXPECT_FALSE(VersionInferieure(b, b, 4));
  EXPECT_TRUE(VersionsEgales(b, b, 4));
  // With a count of zero, versions are neither equal nor lower.
  EXPECT_FALSE(VersionsEgales(a, b, 0));
  EXPECT_FALSE(VersionInferieure(a, b, 0));
  auto quatre = TypeVersion::De("", 4);
  // The first differing part settles it: 4 > 3 holds even though the later zeros are below 9.
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(VersionInferieureAValeurs(quatre, 3, 9, 9, 9, n)) << n;
  EXPECT_TRUE(VersionEgaleAValeurs(quatre, 4, 1, 1, 1, 1));
}

TEST(Version, PartiesCompareesSansSigne) {
  // Read as a signed 32-bit number, this part would be negative and sort below 5.
  auto grande = TypeVersion::De("", 0x80000000u);
  EXPECT_TRUE(VersionInferieureA(TypeVersion::De("", 5), {0x80000000u}));
  EXPECT_FALSE(VersionInferieureA(grande, {5}));
}

TEST(Version, ComparaisonAUnTableauSurSaLongueur) {
  auto v = TypeVersion::De("", 3, 1, 0, 0);
  EXPECT_TRUE(VersionInferieureOuEgaleA(v, {3, 1}));
  EXPECT_FALSE(VersionInferieureOuEgaleA(v, {3, 0}));
  EXPECT_TRUE(VersionEgaleA(v, {3, 1, 0}));
  // An empty array matches nothing, not even as equal.
  EXPECT_FALSE(VersionEgaleA(v, std::span<const std::uint32_t>()));
  EXPECT_FALSE(VersionInferieureOuEgaleA(v, std::span<const std::uint32_t>()));
  EXPECT_TRUE(VersionInferieureA(v, {3, 1, 0, 1}));
}

TEST(Version, TexteAvecOuSansNom) {
  auto v = TypeVersion::De("Serveur", 6, 0, 7, 2);
  EXPECT_EQ(VersionEnChaine(v, true, 3, "version"), "Serveur version 6.0.7");
  EXPECT_EQ(VersionEnChaine(v, true, 1, "version"), "Serveur version 6");
  EXPECT_EQ(VersionEnChaine(v, false, 4, "version"), "6.0.7.2");
  EXPECT_EQ(VersionEnChaine(v, false, 1, "version"), "6");
  // Without a name, the word "version" is dropped too.
  EXPECT_EQ(VersionEnChaine(TypeVersion::De("", 1, 2), true, 2, "version"), "1.2");
}

TEST(Version, CrochetIdentiteVideAuDemarrage) { EXPECT_EQ(HookIdentiteProduit, nullptr); }

namespace {

struct CasHeure {
  const char* entree;
  bool valide;
  const char* sortie;
};

class ValidationHeure : public ::testing::TestWithParam<CasHeure> {};

}  // namespace

TEST_P(ValidationHeure, CompleteEtControle) {
  String t = GetParam().entree;
  EXPECT_EQ(TCustomTime::ValiderHeure(t, ':'), GetParam().valide);
  EXPECT_EQ(t, GetParam().sortie);
}

// A lone hour digit moves right and a missing minute digit becomes zero, so "9 :3 " gives " 9:30".
// "1 :7 " would give 70 minutes: it is refused, yet its hour stays realigned. "12:3" is refused
// for want of its fifth character.
INSTANTIATE_TEST_SUITE_P(
    CustomTime, ValidationHeure,
    ::testing::Values(CasHeure{"9 :3 ", true, " 9:30"}, CasHeure{"23:59", true, "23:59"},
                      CasHeure{"24:00", false, "24:00"}, CasHeure{"12:60", false, "12:60"},
                      CasHeure{"  :  ", false, "  :  "}, CasHeure{"12.30", false, "12.30"},
                      CasHeure{"30:00", false, "30:00"}, CasHeure{"1 :  ", true, " 1:00"},
                      CasHeure{"  :45", true, " 0:45"}, CasHeure{"1 :7 ", false, " 1:7 "},
                      CasHeure{"12:3", false, "12:3"}));

TEST(CustomTime, SeparateurSansDistinctionDeCasse) {
  String t = "10h30";
  EXPECT_TRUE(TCustomTime::ValiderHeure(t, 'H'));
}

TEST(CustomTime, HeureVideVideLeTexte) {
  String t = "  :  ";
  EXPECT_TRUE(TCustomTime::HeureVide(t));
  EXPECT_EQ(t, "");
  t = " 9:30";
  EXPECT_FALSE(TCustomTime::HeureVide(t));
  EXPECT_EQ(t, " 9:30");
}

TEST(CustomTime, EncodageEnFractionDeJour) {
  EXPECT_EQ(TCustomTime::EncoderHeure(24, 0), 1.0);
  // From 24 hours up the result is one whole day, and the 70 minutes raise nothing, unlike the 60
  // below.
  EXPECT_EQ(TCustomTime::EncoderHeure(25, 70), 1.0);
  EXPECT_DOUBLE_EQ(TCustomTime::EncoderHeure(12, 30), 12.5 / 24);
  EXPECT_THROW(TCustomTime::EncoderHeure(12, 60), EConvertError);
}
