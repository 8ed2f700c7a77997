/*
 * Tests durations counted in days: their debug text and its reading back, tolerant comparison,
 * copying and binary form. The formatter writes the number followed by a breakdown into units, and
 * the parser recovers the number from that same text. A stored duration pairs a double with an
 * interface reference, and the tests show which operations touch the reference.
 */
#include "kernel/values/Duree.h"
#include "kernel/parameters/Resultat.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

struct CasTexte {
  double duree;
  const char* texte;
};

class DureeEnTexte : public ::testing::TestWithParam<CasTexte> {};

}  // namespace

TEST_P(DureeEnTexte, FormeDeDebogage) {
  TFormateurDureePourDebogage f;
  EXPECT_EQ(f.DureeEnChaine(GetParam().duree), GetParam().texte);
}

// Values within the tolerance of zero print as "0" with no breakdown. The number carries 15
// significant digits, as 1/24 shows, and 1e-5 day is 0.864 second, hence 864 milliseconds.
INSTANTIATE_TEST_SUITE_P(
    Duree, DureeEnTexte,
    ::testing::Values(CasTexte{1.5, "1.5 soit 1 jour 12 heures"}, CasTexte{-0.25, "-0.25 soit-  6 heures"},
                      CasTexte{std::numeric_limits<double>::quiet_NaN(), "NAN"},
                      CasTexte{std::numeric_limits<double>::infinity(), "+ infini"},
                      CasTexte{-std::numeric_limits<double>::infinity(), "- infini"}, CasTexte{1e-13, "0"},
                      CasTexte{2.0, "2 soit 2 jours"}, CasTexte{1.0 / 24, "0.0416666666666667 soit 1 heure"},
                      CasTexte{1e-5, "1E-5 soit 864 milli-secondes"}));

TEST(Duree, TexteRelitLaValeurImprimee) {
  TFormateurDureePourDebogage f;
  double d = 0;
  // A null result means success; otherwise the caller owns the returned error, which is why it
  // goes into a unique_ptr.
  std::unique_ptr<TErreurChaineEnDuree> e(f.ChaineEnDuree(f.DureeEnChaine(1.5), d));
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(d, 1.5);
  e.reset(f.ChaineEnDuree(f.DureeEnChaine(1.0 / 3), d));
  EXPECT_EQ(e, nullptr);
  // Only the 15 printed digits survive, so 1/3 doesn't come back exactly.
  EXPECT_EQ(d, 0.333333333333333);
  for (const char* t : {"NAN", "+ infini", "- infini"}) {
    e.reset(f.ChaineEnDuree(t, d));
    EXPECT_EQ(e, nullptr);
    // Compares the text because NaN is not equal to itself.
    EXPECT_EQ(f.DureeEnChaine(d), t);
  }
}

TEST(Duree, TexteIllisibleDonneNanEtLeMessage) {
  TFormateurDureePourDebogage f;
  // A decimal comma, another letter case and hexadecimal are all refused: only the exact spellings
  // of the formatter are read back.
  for (const char* t : {"1,5 soit 1 jour", "", "abc", "+ INFINI", "nan", "0x10"}) {
    double d = 0;
    std::unique_ptr<TErreurChaineEnDuree> e(f.ChaineEnDuree(t, d));
    ASSERT_NE(e, nullptr) << t;
    EXPECT_TRUE(std::isnan(d));
    EXPECT_EQ(e->LeMessage(), "Impossible de convertir en durée la chaîne \""_cp + t + "\".");
  }
  EXPECT_EQ(TErreurChaineEnDuree("x", "Cause").LeMessage(),
            "Impossible de convertir en durée la chaîne \"x\". Cause"_cp);
}

TEST(Duree, EgaliteTolerante) {
  TypeDureeStockee d;
  d.DepuisDouble(1e-13);
  EXPECT_TRUE(d.EgaleA(0));
  d.DepuisDouble(1e-11);
  EXPECT_FALSE(d.EgaleA(0));
  EXPECT_TRUE(d.SuperieureA(0));
  d.DepuisDouble(1e6);
  // The tolerance grows with the value: 1e-7 is negligible next to a million, though 1e-11 already
  // differs from zero.
  EXPECT_TRUE(d.EgaleA(1e6 + 1e-7));
  EXPECT_EQ(d.ComparerAValeur(1e6 + 1e-5), -1);
  TypeDureeStockee n;
  n.DepuisDouble(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(n.EstIndefinie());
  EXPECT_FALSE(n.EstInfinie());
}

TEST(Duree, CopierEffaceLaReferenceAffecterLaGarde) {
  // The object lives on the stack, so its counting methods do nothing and never delete it.
  struct : IInterface {
    HRESULT QueryInterface(const TGuid&, void**) override { return E_NOINTERFACE; }
    std::int32_t _AddRef() override { return 1; }
    std::int32_t _Release() override { return 1; }
  } objet;
  TypeDureeStockee source{2.5, nullptr};
  TypeDureeStockee destination{0, &objet};
  // Affecter changes only the value; Copier, below, also takes over the null reference of the
  // source.
  TypeDureeStockee::Affecter(source, destination);
  EXPECT_EQ(destination.Valeur(), 2.5);
  EXPECT_EQ(destination.Reference, &objet);
  TypeDureeStockee::Copier(source, destination);
  EXPECT_EQ(destination.Reference, nullptr);
  EXPECT_EQ(source.Multiplier(3), 7.5);
}

TEST(Duree, FormeSerialiseeEstLeDoubleSeul) {
  TBinaryFormatter f;
  TypeDureeStockee d{1.5, nullptr};
  d.Ecrire(f);
  std::vector<std::uint8_t> octets(f.Memoire(), f.Memoire() + f.Taille());
  // These are the eight bytes of 1.5 in little-endian order; the reference is not written.
  EXPECT_EQ(octets, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
  // Reading continues from the current position, so the stream must be rewound first.
  f.DefinirPosition(0);
  TypeDureeStockee relue;
  relue.Lire(f);
  EXPECT_EQ(relue.Valeur(), 1.5);
}
