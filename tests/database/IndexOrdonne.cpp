#include "database/IndexOrdonne.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using V = std::vector<std::uint32_t>;

V Contenu(const TIndexOrdonne& ordre) { return V(ordre.begin(), ordre.end()); }

enum class Motif { Hasard, Croissant, Decroissant };

struct CasModele {
  std::uint32_t tailleBloc;
  Motif motif;
  int pas;
  bool resumes = false;  // blocks found on copies of their last keys
  // Bytes copied: up to 8 a copy per number, beyond that one per group.
  std::uint32_t largeur = 4;
  bool renouveler = false;  // searches hand the source, renewing stale groups
  friend std::ostream& operator<<(std::ostream& os, const CasModele& c) {
    return os << "blocs de " << c.tailleBloc << ", motif " << int(c.motif) << ", " << c.pas << " pas"
              << (c.resumes ? ", resumes de " + std::to_string(c.largeur) : "")
              << (c.renouveler ? ", renouveles" : "");
  }
};

// Numbers ordered on a key with ties by number, as the engine orders records:
// each insertion finds its rank with PremierRang, each step is compared with a
// plain sorted vector, and the count rises then falls back to zero so that
// blocks are cut, merged and dropped. With summaries, a summary left stale by
// a cut, a merge or a new last number sends the search to the wrong block,
// and one left behind by a shift inside a block to the wrong places; the
// bytes after the key name the number, so that a copy of an equal key taken
// from another record shows too.
class IndexOrdonneModele : public ::testing::TestWithParam<CasModele> {};

TEST_P(IndexOrdonneModele, SuiteConformeAuVecteurTrie) {
  const CasModele c = GetParam();
  TIndexOrdonne ordre(c.tailleBloc);
  std::map<std::uint32_t, std::int32_t> cles;
  // Each number's record, its key at bytes 4 to 7 and its number at 8 to 11;
  // a removed number has none, so that reading it for a summary fails.
  std::map<std::uint32_t, std::array<std::uint8_t, 16>> articles;
  auto source = [&articles](std::uint32_t numero) -> const std::uint8_t* { return articles.at(numero).data(); };
  if (c.resumes) ordre.DefinirResume(4, c.largeur, source);
  V modele;
  std::uint32_t prochain = 1;
  std::uint64_t graine = 99;
  auto alea = [&](std::uint32_t n) {
    graine = graine * 6364136223846793005ull + 1442695040888963407ull;
    return std::uint32_t((graine >> 33) % n);
  };
  auto avant = [&](std::int32_t cle, std::uint32_t R) {
    return [&cles, cle, R](std::uint32_t numero) {
      std::int32_t k = cles.at(numero);
      return k < cle || (k == cle && numero < R);
    };
  };
  auto avantResume = [](std::int32_t cle, std::uint32_t R) {
    return [cle, R](const std::uint8_t* resume, std::uint32_t numero) {
      std::int32_t k;
      std::memcpy(&k, resume, 4);
      return k < cle || (k == cle && numero < R);
    };
  };
  auto premierRang = [&](std::int32_t cle, std::uint32_t R) {
    if (c.renouveler) return ordre.PremierRang(avantResume(cle, R), avant(cle, R), [](std::uint32_t) {}, source);
    return c.resumes ? ordre.PremierRang(avantResume(cle, R), avant(cle, R), [](std::uint32_t) {})
                     : ordre.PremierRang(avant(cle, R));
  };
  for (int pas = 0; pas < c.pas; ++pas) {
    const bool montee = pas < c.pas * 2 / 3;
    const std::uint32_t choix = alea(10);
    if (modele.empty() || (montee ? choix < 7 : choix < 3)) {
      std::int32_t cle = c.motif == Motif::Hasard ? std::int32_t(alea(50)) : c.motif == Motif::Croissant ? pas : -pas;
      const std::uint32_t numero = prochain++;
      cles[numero] = cle;
      std::array<std::uint8_t, 16> article{0xEE, 0xEE, 0xEE, 0xEE};
      std::memcpy(article.data() + 4, &cle, 4);
      std::memcpy(article.data() + 8, &numero, 4);
      articles[numero] = article;
      auto attendu =
          std::uint32_t(std::partition_point(modele.begin(), modele.end(), avant(cle, numero)) - modele.begin());
      const std::uint32_t rang = premierRang(cle, numero);
      ASSERT_EQ(rang, attendu) << "pas " << pas;
      ordre.Inserer(rang, numero, source);
      modele.insert(modele.begin() + rang, numero);
    } else {
      const std::uint32_t rang = alea(std::uint32_t(modele.size()));
      ASSERT_EQ(ordre[rang], modele[rang]) << "pas " << pas;
      ordre.Retirer(rang, source);
      articles.erase(modele[rang]);
      modele.erase(modele.begin() + rang);
    }
    ASSERT_TRUE(ordre.Verifier(source)) << "pas " << pas;
    ASSERT_EQ(ordre.Nombre(), modele.size());
    ASSERT_EQ(Contenu(ordre), modele) << "pas " << pas;
    if (pas % 7 == 0) {
      // Backwards, and a probe of a key alone: the first of its equals.
      for (std::uint32_t r = std::uint32_t(modele.size()); r-- > 0;) ASSERT_EQ(ordre[r], modele[r]);
      if (!modele.empty()) {
        // A piece read in one go holds the numbers that follow.
        const std::uint32_t r = alea(std::uint32_t(modele.size()));
        std::uint32_t suite = 0;
        const std::uint32_t* ici = ordre.Suite(r, suite);
        ASSERT_GE(suite, 1u);
        ASSERT_LE(r + suite, modele.size());
        ASSERT_TRUE(std::equal(ici, ici + suite, modele.begin() + r));
      }
      const auto sonde = std::int32_t(alea(60)) - 5;
      ASSERT_EQ(premierRang(sonde, 0),
                std::uint32_t(std::partition_point(modele.begin(), modele.end(), avant(sonde, 0)) - modele.begin()));
    }
  }
  while (!modele.empty()) {
    ordre.Retirer(0, source);
    articles.erase(modele.front());
    modele.erase(modele.begin());
    ASSERT_TRUE(ordre.Verifier(source));
  }
  EXPECT_EQ(ordre.NombreBlocs(), 0u);
  EXPECT_EQ(ordre.PremierRang([](std::uint32_t) { return true; }), 0u);
}

INSTANTIATE_TEST_SUITE_P(TaillesEtMotifs, IndexOrdonneModele,
                         ::testing::Values(CasModele{2, Motif::Hasard, 1500}, CasModele{3, Motif::Hasard, 1500},
                                           CasModele{4, Motif::Hasard, 3000}, CasModele{16, Motif::Hasard, 3000},
                                           CasModele{4, Motif::Croissant, 1500}, CasModele{5, Motif::Decroissant, 1500},
                                           CasModele{512, Motif::Hasard, 3000}, CasModele{2, Motif::Hasard, 1500, true},
                                           CasModele{4, Motif::Hasard, 3000, true},
                                           CasModele{4, Motif::Croissant, 1500, true},
                                           CasModele{5, Motif::Decroissant, 1500, true},
                                           CasModele{16, Motif::Hasard, 3000, true},
                                           CasModele{512, Motif::Hasard, 3000, true},
                                           CasModele{16, Motif::Hasard, 3000, true, 12},
                                           CasModele{16, Motif::Hasard, 3000, true, 12, true},
                                           CasModele{5, Motif::Decroissant, 1500, true, 12, true},
                                           CasModele{64, Motif::Croissant, 1500, true, 12, true},
                                           CasModele{512, Motif::Hasard, 3000, true, 12, true}));

// After a change at the front of a block every group is stale: a search that
// hands the source renews those it meets, so that the same search again reads
// the records of its last group alone.
TEST(IndexOrdonne, RechercheRenouvelleLesGroupesPerimes) {
  TIndexOrdonne ordre;
  std::map<std::uint32_t, std::array<std::uint8_t, 12>> articles;
  int lus = 0;
  auto source = [&](std::uint32_t numero) -> const std::uint8_t* {
    ++lus;
    return articles.at(numero).data();
  };
  auto ajouter = [&](std::uint32_t numero, std::uint32_t rang) {
    std::array<std::uint8_t, 12> a{};
    std::memcpy(a.data(), &numero, 4);  // the key is the number
    articles[numero] = a;
    ordre.Inserer(rang, numero, source);
  };
  ordre.DefinirResume(0, 12, source);
  for (std::uint32_t n = 1; n <= 400; ++n) ajouter(n, n - 1);
  ajouter(0, 0);
  ASSERT_EQ(ordre.NombreBlocs(), 1u);
  auto chercher = [&](std::uint32_t cle) {
    lus = 0;
    const std::uint32_t rang = ordre.PremierRang(
        [&](const std::uint8_t* resume, std::uint32_t) {
          std::uint32_t k;
          std::memcpy(&k, resume, 4);
          return k < cle;
        },
        [&](std::uint32_t numero) {
          ++lus;
          return numero < cle;
        },
        [](std::uint32_t) {}, source);
    EXPECT_EQ(rang, cle);
    return lus;
  };
  EXPECT_GT(chercher(301), 3);
  EXPECT_LE(chercher(301), 3) << "the groups met were not renewed";
  EXPECT_TRUE(ordre.Verifier(source));
}

// Filling from either end must not leave half-empty blocks behind: a base
// opened in key order would otherwise hold twice the blocks it needs.
TEST(IndexOrdonne, RemplissageParUnBoutGardeLesBlocsPleins) {
  struct {
    bool auDebut;
  } cas[] = {{false}, {true}};
  for (auto c : cas) {
    TIndexOrdonne ordre(8);
    for (std::uint32_t n = 1; n <= 80; ++n) ordre.Inserer(c.auDebut ? 0 : ordre.Nombre(), n);
    EXPECT_EQ(ordre.NombreBlocs(), 10u) << c.auDebut;
    EXPECT_TRUE(ordre.Verifier());
    EXPECT_EQ(ordre[0], c.auDebut ? 80u : 1u);
    EXPECT_EQ(ordre[79], c.auDebut ? 1u : 80u);
  }
}

// A copied table must not share its orders with the table it came from.
TEST(IndexOrdonne, CopieIndependante) {
  TIndexOrdonne ordre(4);
  for (std::uint32_t n = 1; n <= 20; ++n) ordre.Inserer(ordre.Nombre(), n);
  TIndexOrdonne copie(ordre);
  ordre.Retirer(3);
  ordre.Inserer(0, 99);
  EXPECT_TRUE(copie.Verifier());
  EXPECT_EQ(copie.Nombre(), 20u);
  EXPECT_EQ(copie[3], 4u);
  EXPECT_EQ(copie[0], 1u);
  copie.Inserer(20, 21);  // the copy has its own room
  EXPECT_EQ(Contenu(copie).back(), 21u);
  copie = ordre;
  EXPECT_EQ(Contenu(copie), Contenu(ordre));
  EXPECT_TRUE(copie.Verifier());
  ordre.Vider();
  EXPECT_EQ(ordre.Nombre(), 0u);
  EXPECT_TRUE(ordre.Verifier());
  EXPECT_EQ(copie.Nombre(), 20u);
}

}  // namespace
