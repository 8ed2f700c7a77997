#include "database/NumerosLibres.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <vector>

namespace {

struct CasLibres {
  std::uint32_t portee;  // numbers drawn below it
  int pas;
  friend std::ostream& operator<<(std::ostream& os, const CasLibres& c) {
    return os << "numeros sous " << c.portee << ", " << c.pas << " pas";
  }
};

// Numbers freed and taken at random against a plain set, the range growing as
// higher numbers come: a summary bit left set over an empty word, or cleared
// over a word that still holds one, gives a wrong lowest or highest number;
// a growth that loses level 0 forgets free numbers. The ranges give one, two,
// three and four levels.
class NumerosLibresModele : public ::testing::TestWithParam<CasLibres> {};

TEST_P(NumerosLibresModele, SuiteConformeAuEnsemble) {
  const CasLibres c = GetParam();
  TNumerosLibres libres;
  std::set<std::uint32_t> modele;
  std::uint64_t graine = 4242;
  auto alea = [&](std::uint32_t n) {
    graine = graine * 6364136223846793005ull + 1442695040888963407ull;
    return std::uint32_t((graine >> 33) % n);
  };
  for (int pas = 0; pas < c.pas; ++pas) {
    // The range reached so far widens over the run, so that levels are added
    // while numbers are free.
    const std::uint32_t haut = 1 + std::uint32_t(std::uint64_t(c.portee) * std::uint64_t(pas + 1) / std::uint64_t(c.pas));
    std::uint32_t numero = 1 + alea(haut);
    if (!modele.empty() && alea(3) == 0) {
      // The engine takes the lowest or drops the highest.
      numero = alea(2) == 0 ? *modele.begin() : *modele.rbegin();
    }
    if (alea(5) < 3) {
      libres.Reserver(numero);
      libres.Ajouter(numero);
      modele.insert(numero);
    } else if (numero < libres.Portee()) {
      libres.Retirer(numero);
      modele.erase(numero);
    }
    ASSERT_EQ(libres.Nombre(), modele.size()) << "pas " << pas;
    if (!modele.empty()) {
      ASSERT_EQ(libres.Premier(), *modele.begin()) << "pas " << pas;
      ASSERT_EQ(libres.Dernier(), *modele.rbegin()) << "pas " << pas;
    }
    const std::uint32_t sonde = 1 + alea(haut + 70);
    ASSERT_EQ(libres.Contient(sonde), modele.count(sonde) == 1) << "pas " << pas << ", " << sonde;
    if (pas % 97 == 0) {
      ASSERT_TRUE(libres.Verifier()) << "pas " << pas;
    }
  }
  EXPECT_TRUE(libres.Verifier());
  EXPECT_EQ(libres.Lister(), std::vector<std::uint32_t>(modele.begin(), modele.end()));
  for (std::uint32_t n : modele) libres.Retirer(n);
  EXPECT_EQ(libres.Nombre(), 0u);
  EXPECT_TRUE(libres.Verifier());
}

INSTANTIATE_TEST_SUITE_P(Portees, NumerosLibresModele,
                         ::testing::Values(CasLibres{60, 2000}, CasLibres{3000, 6000}, CasLibres{200000, 8000},
                                           CasLibres{400000, 8000}));

// Adding a number already free, or taking one not free, must not move the
// count: the engine reads the count to know the highest number in use.
TEST(NumerosLibres, AjoutOuRetraitRepeteNeChangePasLeCompte) {
  TNumerosLibres libres;
  libres.Reserver(130);
  libres.Ajouter(130);
  libres.Ajouter(130);
  EXPECT_EQ(libres.Nombre(), 1u);
  libres.Retirer(7);
  EXPECT_EQ(libres.Nombre(), 1u);
  libres.Retirer(130);
  libres.Retirer(130);
  EXPECT_EQ(libres.Nombre(), 0u);
  EXPECT_FALSE(libres.Contient(130));
  EXPECT_FALSE(libres.Contient(1u << 30)) << "beyond the range nothing is free";
  EXPECT_TRUE(libres.Verifier());
}

}  // namespace
