#include "database/TableXi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "database/ModulesDatabase.h"
#include "kernel/objects/AppelRoutine.h"
#include "kernel/values/ShortString.h"

namespace {

// The record numbers in the order of an index. While no number is free the
// engine keeps no order of numbers (an empty one): it is 1 to the count. An
// order that waits for its first use is built by a search that moves nothing.
std::vector<std::uint32_t> NumerosDansLOrdre(TypeTableXi t, std::int32_t index) {
  if (XiOrdreEnAttente(t, index)) XiChercherNumero(t, index, t);
  const TIndexOrdonne& o = XiEntete(t)->Index[std::size_t(index)].Ordre;
  std::vector<std::uint32_t> numeros(o.begin(), o.end());
  if (index == 0 && numeros.empty()) {
    numeros.resize(XiNombreArticles(t));
    std::iota(numeros.begin(), numeros.end(), 1u);
  }
  return numeros;
}

// Whether the table keeps its order of numbers.
bool OrdreDesNumerosGarde(TypeTableXi t) { return XiEntete(t)->Index[0].Ordre.Nombre() != 0; }

// A record as a planning table lays it out: fields at fixed offsets, some of
// them unaligned.
#pragma pack(push, 1)
struct Article {
  std::uint8_t Octet;
  std::int32_t Cle;       // offset 1: unaligned
  std::uint32_t Unique;   // offset 5
  TShortString<11> Nom;   // offset 9
  std::uint8_t Bourrage;  // total 22
};
#pragma pack(pop)
static_assert(sizeof(Article) == 22);

// A table of Article with index 1 on Cle, index 2 unique on Unique, index 3 on
// Nom then Octet.
class Table : public ::testing::Test {
 protected:
  void SetUp() override { Creer(-1); }
  void TearDown() override { XiDetruireTable(t); }

  void Creer(std::int32_t maximum) {
    XiCreerTable(t, maximum, sizeof(Article), 3);
    XiDefinirIndex(t, 1, 1, false);
    XiDefinirSegment(t, 1, 1, t + offsetof(Article, Cle), 4, &ComparerEntiers);
    XiDefinirIndex(t, 2, 1, true);
    XiDefinirSegment(t, 2, 1, t + offsetof(Article, Unique), 4, &ComparerCardinaux);
    XiDefinirIndex(t, 3, 2, false);
    XiDefinirSegment(t, 3, 1, t + offsetof(Article, Nom), 0, &ComparerChainesCourtes);
    XiDefinirSegment(t, 3, 2, t + offsetof(Article, Octet), 1, &ComparerOctets);
  }

  Article Tampon() const {
    Article a;
    std::memcpy(&a, t, sizeof a);
    return a;
  }
  void Remplir(std::int32_t cle, std::uint32_t unique, const char* nom = "", std::uint8_t octet = 0) {
    Article a{};
    a.Octet = octet;
    a.Cle = cle;
    a.Unique = unique;
    a.Nom = nom;
    std::memcpy(t, &a, sizeof a);
  }
  std::uint32_t Inserer(std::int32_t cle, std::uint32_t unique, const char* nom = "", std::uint8_t octet = 0) {
    Remplir(cle, unique, nom, octet);
    EXPECT_TRUE(XiInserer(t)) << "statut " << StatutXi;
    return XiNumeroCourant(t);
  }
  // The record numbers in the order of an index.
  std::vector<std::uint32_t> Ordre(std::int32_t index) { return NumerosDansLOrdre(t, index); }
  std::vector<std::uint32_t> Libres() { return XiEntete(t)->Libres.Lister(); }

  TypeTableXi t = nullptr;
};

using V = std::vector<std::uint32_t>;

}  // namespace

TEST(TableXiCreation, LongueurPaireEtArticlesParPage) {
  struct {
    std::int32_t maximum, longueur, longueurAttendue, parPage, taillePage;
  } cas[] = {
      {-1, 7, 8, 1024, 8192},
      {0, 300, 300, 873, 262144},
      {10, 200, 200, 10, 2000},
      {100000, 200, 200, 1310, 262144},
      {-1, 262144, 262144, 1, 262144},
      {-1, 300001, 300002, 1, 300002},  // one record a page at least
  };
  for (auto c : cas) {
    TypeTableXi t = nullptr;
    XiCreerTable(t, c.maximum, c.longueur, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(XiEntete(t)->LongueurArticle, c.longueurAttendue) << c.longueur;
    EXPECT_EQ(XiEntete(t)->ArticlesParPage, c.parPage) << c.longueur;
    EXPECT_EQ(XiEntete(t)->TaillePage, c.taillePage) << c.longueur;
    EXPECT_EQ(StatutXi, 0);
    EXPECT_EQ(XiEntete(t)->NombrePages, 0);
    std::memset(t, 0x11, std::size_t(c.longueurAttendue));
    EXPECT_TRUE(XiInserer(t));
    EXPECT_EQ(XiEntete(t)->NombrePages, 1);
    std::memset(t, 0x22, std::size_t(c.longueurAttendue));
    EXPECT_TRUE(XiInserer(t));
    std::vector<std::uint8_t> lu(std::size_t(c.longueurAttendue));
    EXPECT_TRUE(XiLireArticle(t, 1, lu.data()));
    EXPECT_EQ(lu.front(), 0x11);
    EXPECT_EQ(lu.back(), 0x11);
    XiDetruireTable(t);
  }
}

// Every record lands in its own place, whatever the number of records a page.
TEST(TableXiCreation, ChaqueNumeroASaPlace) {
  for (std::int32_t longueur : {131072, 87382, 37450, 300, 256}) {
    TypeTableXi t = nullptr;
    XiCreerTable(t, -1, longueur, 0);
    const std::uint32_t n = std::uint32_t(XiEntete(t)->ArticlesParPage) * 3 + 2;
    for (std::uint32_t i = 1; i <= n; ++i) {
      std::memcpy(t, &i, 4);
      std::memcpy(t + longueur - 4, &i, 4);
      ASSERT_TRUE(XiInserer(t));
    }
    std::vector<std::uint8_t> lu(std::size_t(XiEntete(t)->LongueurArticle));
    for (std::uint32_t i = 1; i <= n; ++i) {
      ASSERT_TRUE(XiLireArticle(t, i, lu.data()));
      std::uint32_t debut, fin;
      std::memcpy(&debut, lu.data(), 4);
      std::memcpy(&fin, lu.data() + longueur - 4, 4);
      ASSERT_EQ(debut, i) << longueur;
      ASSERT_EQ(fin, i) << longueur;
    }
    EXPECT_EQ(XiEntete(t)->NombrePages, 4);
    XiDetruireTable(t);
  }
}

TEST_F(Table, RechercheTrouveLePremierEgalOuLaCleSuivante) {
  std::uint32_t n10 = Inserer(10, 1);
  std::uint32_t n20a = Inserer(20, 2);
  Inserer(30, 3);
  std::uint32_t n20b = Inserer(20, 4);
  EXPECT_EQ(Ordre(1), (V{n10, n20a, n20b, 3}));
  struct {
    std::int32_t cle;
    std::int32_t position;
    std::int32_t statut;
    std::uint32_t numero;
  } cas[] = {{20, 2, 1, n20a}, {25, 4, 2, 3}, {35, 5, 0, 0}, {5, 1, 2, n10}, {10, 1, 1, n10}};
  for (auto c : cas) {
    Remplir(c.cle, 0);
    EXPECT_EQ(XiRechercher(t, 1), c.position) << c.cle;
    EXPECT_EQ(StatutXi, c.statut) << c.cle;
    EXPECT_EQ(XiNumeroCourant(t), c.numero) << c.cle;
    if (c.numero) {
      EXPECT_EQ(+Tampon().Cle, c.cle <= 10 ? 10 : c.cle <= 20 ? 20 : 30);
    } else {
      EXPECT_EQ(+Tampon().Cle, 0);  // buffer cleared
    }
  }
  Remplir(20, 0);
  EXPECT_EQ(XiRechercher(t, 0), 0);
  EXPECT_EQ(StatutXi, 0);
}

TEST_F(Table, NumerosLibresReutilisesDuPlusBas) {
  for (int i = 1; i <= 5; ++i) Inserer(i, std::uint32_t(i));
  XiAccederArticle(t, 4);
  XiSupprimer(t);
  XiAccederArticle(t, 2);
  XiSupprimer(t);
  EXPECT_EQ(Libres(), (V{2, 4}));
  EXPECT_FALSE(XiArticleExiste(t, 2));
  EXPECT_TRUE(XiArticleExiste(t, 3));
  EXPECT_FALSE(XiArticleExiste(t, 6));
  EXPECT_EQ(Inserer(10, 10), 2u);
  EXPECT_EQ(Inserer(11, 11), 4u);
  EXPECT_EQ(Inserer(12, 12), 6u);
  EXPECT_EQ(Ordre(0), (V{1, 2, 3, 4, 5, 6}));
}

TEST_F(Table, SuppressionDuPlusHautRendLesNumerosCompacts) {
  for (int i = 1; i <= 3; ++i) Inserer(i, std::uint32_t(i));
  XiAccederArticle(t, 2);
  XiSupprimer(t);
  EXPECT_EQ(Libres(), (V{2}));
  XiAccederArticle(t, 3);
  XiSupprimer(t);
  EXPECT_EQ(Libres(), V{});
  EXPECT_EQ(Inserer(9, 9), 2u);
  EXPECT_EQ(XiNombreArticles(t), 2u);
}

// The order of numbers is kept nowhere while no number is free, and built by
// the first deletion below the highest: positions, steps and copies on index
// 0 agree with the numbers in use through each change of form; a table
// emptied and loaded again is back to the count alone.
TEST_F(Table, OrdreDesNumerosGardeDuPremierTrouAuRechargement) {
  const TypeEnteteXi* e = XiEntete(t);
  auto pas = [](TypeTableXi table) {  // the numbers met stepping on index 0
    V vus;
    for (bool b = XiAccederAuPremier(table, 0); b; b = XiAccederAuSuivant(table, 0))
      vus.push_back(XiNumeroCourant(table));
    return vus;
  };
  for (int i = 1; i <= 6; ++i) Inserer(i, std::uint32_t(i));
  EXPECT_FALSE(OrdreDesNumerosGarde(t));
  EXPECT_EQ(e->Index[0].Ordre.Octets(), 0u) << "nothing kept while the numbers are dense";
  EXPECT_EQ(pas(t), (V{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(XiPositionArticle(t, 5, 0), 5);
  XiAccederArticle(t, 6);  // the highest: no number is left free
  ASSERT_TRUE(XiSupprimer(t));
  EXPECT_FALSE(OrdreDesNumerosGarde(t));
  ASSERT_TRUE(XiAccederAuDernier(t, 0));
  EXPECT_EQ(XiNumeroCourant(t), 5u);
  TypeTableXi dense = nullptr;
  XiDupliquerTable(t, dense);

  ASSERT_TRUE(XiAccederPosition(t, 0, 3));
  ASSERT_TRUE(XiSupprimer(t));  // number 3 free
  EXPECT_TRUE(OrdreDesNumerosGarde(t));
  ASSERT_TRUE(XiAccederAuSuivant(t, 0));
  EXPECT_EQ(XiNumeroCourant(t), 5u) << "the position stays: the step goes on from it, as on any index";
  EXPECT_EQ(pas(t), (V{1, 2, 4, 5}));
  EXPECT_EQ(XiPositionArticle(t, 4, 0), 3);
  EXPECT_EQ(XiPositionArticle(t, 3, 0), 0);
  EXPECT_EQ(Inserer(9, 9), 3u);
  EXPECT_EQ(pas(t), (V{1, 2, 3, 4, 5}));
  EXPECT_TRUE(OrdreDesNumerosGarde(t)) << "kept once built";

  // Each copy keeps its own form and its own numbers.
  TypeTableXi gardee = nullptr;
  XiDupliquerTable(t, gardee);
  XiAccederArticle(gardee, 2);
  ASSERT_TRUE(XiSupprimer(gardee));
  XiAccederArticle(dense, 1);
  ASSERT_TRUE(XiSupprimer(dense));
  EXPECT_EQ(pas(gardee), (V{1, 3, 4, 5}));
  EXPECT_EQ(pas(dense), (V{2, 3, 4, 5}));
  EXPECT_EQ(XiPositionArticle(dense, 4, 0), 3);
  EXPECT_EQ(pas(t), (V{1, 2, 3, 4, 5}));
  XiDetruireTable(gardee);
  XiDetruireTable(dense);

  while (XiAccederAuPremier(t, 0)) ASSERT_TRUE(XiSupprimer(t));
  XiDifererIndex(t);
  ASSERT_TRUE(XiIndexDifferes(t));
  EXPECT_FALSE(OrdreDesNumerosGarde(t));
  for (int i = 1; i <= 3; ++i) Inserer(i, std::uint32_t(i));
  Inserer(4, 2);  // refused when the orders are built, above every record kept
  EXPECT_EQ(XiConstruireIndex(t), 1u);
  EXPECT_FALSE(OrdreDesNumerosGarde(t));
  EXPECT_EQ(pas(t), (V{1, 2, 3}));
  EXPECT_EQ(Ordre(2), (V{1, 2, 3}));
}

TEST_F(Table, DoublonSurIndexUniqueRefuseSansRienChanger) {
  Inserer(1, 7, "a");
  Remplir(2, 7, "b");
  EXPECT_FALSE(XiInserer(t));
  EXPECT_EQ(StatutXi, XI_DOUBLON_INSERTION);
  EXPECT_EQ(IndexDoublonXi, 2);
  EXPECT_EQ(XiNombreArticles(t), 1u);
  EXPECT_EQ(+Tampon().Cle, 2);  // the refused record stays in the buffer
  EXPECT_EQ(XiNumeroCourant(t), 1u);
  Remplir(2, 8, "b");
  EXPECT_TRUE(XiInserer(t));
  EXPECT_EQ(IndexDoublonXi, 0);
}

TEST_F(Table, ModificationVersLaCleDUnAutreRefusee) {
  Inserer(1, 7);
  Inserer(2, 8);
  XiAccederArticle(t, 2);
  Article a = Tampon();
  a.Unique = 7;
  std::memcpy(t, &a, sizeof a);
  EXPECT_FALSE(XiModifier(t));
  EXPECT_EQ(StatutXi, XI_DOUBLON_MODIFICATION);
  EXPECT_EQ(IndexDoublonXi, 2);
  a.Unique = 8;  // its own key
  a.Cle = 5;
  std::memcpy(t, &a, sizeof a);
  EXPECT_TRUE(XiModifier(t));
  EXPECT_EQ(StatutXi, 0);
}

TEST_F(Table, ModificationDeplaceDansLesIndexConcernes) {
  for (int i = 1; i <= 5; ++i) Inserer(i * 10, std::uint32_t(i), "m");
  struct {
    std::uint32_t numero;
    std::int32_t cle;
    V ordre;
  } cas[] = {{2, 45, {1, 3, 4, 2, 5}}, {2, 5, {2, 1, 3, 4, 5}}, {5, 30, {2, 1, 3, 5, 4}}, {3, 30, {2, 1, 3, 5, 4}},
             {1, 99, {2, 3, 5, 4, 1}}};
  for (auto& c : cas) {
    ASSERT_TRUE(XiAccederArticle(t, c.numero));
    Article a = Tampon();
    a.Cle = c.cle;
    std::memcpy(t, &a, sizeof a);
    ASSERT_TRUE(XiModifier(t));
    EXPECT_EQ(Ordre(1), c.ordre) << c.numero << " -> " << c.cle;
  }
  EXPECT_EQ(Ordre(3), (V{1, 2, 3, 4, 5}));  // untouched: its key did not change
  Article lu;
  XiLireArticle(t, 1, &lu);
  EXPECT_EQ(+lu.Cle, 99);
}

TEST_F(Table, IndexSurChaineCourtePuisOctet) {
  Inserer(1, 1, "\xE9t\xE9", 2);
  Inserer(2, 2, "Ete", 9);
  Inserer(3, 3, "abc", 0);
  Inserer(4, 4, "ete", 1);
  EXPECT_EQ(Ordre(3), (V{3, 4, 2, 1}));
}

TEST_F(Table, IndexSurOctetsRangeLesValeurs) {
  TypeTableXi u = nullptr;
  XiCreerTable(u, -1, 2, 1);
  XiDefinirIndex(u, 1, 1, false);
  XiDefinirSegment(u, 1, 1, u, 1, &ComparerOctets);
  for (std::uint8_t v : {0, 5, 3}) {
    u[0] = v;
    XiInserer(u);
  }
  std::vector<std::uint8_t> vus;
  for (bool ok = XiAccederAuPremier(u, 1); ok; ok = XiAccederAuSuivant(u, 1)) vus.push_back(u[0]);
  EXPECT_EQ(vus, (std::vector<std::uint8_t>{0, 3, 5}));
  XiDetruireTable(u);
}

TEST_F(Table, DeplacementsEtFinDeParcours) {
  Inserer(30, 1);
  Inserer(10, 2);
  Inserer(20, 3);
  EXPECT_TRUE(XiAccederAuPremier(t, 1));
  EXPECT_EQ(+Tampon().Cle, 10);
  EXPECT_TRUE(XiAccederAuSuivant(t, 1));
  EXPECT_EQ(+Tampon().Cle, 20);
  EXPECT_EQ(StatutXi, 2);  // moved to a different key
  EXPECT_TRUE(XiAccederAuSuivant(t, 1));
  EXPECT_FALSE(XiAccederAuSuivant(t, 1));
  EXPECT_EQ(StatutXi, 0);
  EXPECT_EQ(XiNumeroCourant(t), 0u);
  EXPECT_TRUE(XiAccederAuSuivant(t, 1));
  EXPECT_EQ(+Tampon().Cle, 10);
  EXPECT_TRUE(XiAccederAuDernier(t, 1));
  EXPECT_EQ(+Tampon().Cle, 30);
  EXPECT_TRUE(XiAccederAuPrecedent(t, 1));
  EXPECT_EQ(+Tampon().Cle, 20);
  // From a record made current by number, the position is found by key.
  XiAccederArticle(t, 2);
  EXPECT_EQ(XiPositionCourante(t, 1), 1);
  EXPECT_TRUE(XiAccederAuSuivant(t, 1));
  EXPECT_EQ(XiNumeroCourant(t), 3u);
  EXPECT_EQ(XiPositionArticle(t, 1, 1), 3);
  EXPECT_EQ(XiPositionArticle(t, 1, 4), 0);
  EXPECT_EQ(XiPositionArticle(t, 9, 1), 0);
  EXPECT_EQ(XiNumeroCourant(t), 3u);  // the cursor is back
}

TEST_F(Table, PositionsDesEgauxParNumero) {
  for (int i = 0; i < 6; ++i) Inserer(7, std::uint32_t(i + 1));
  for (std::uint32_t n = 1; n <= 6; ++n) EXPECT_EQ(XiPositionArticle(t, n, 1), std::int32_t(n));
  XiAccederArticle(t, 3);
  XiSupprimer(t);
  for (std::uint32_t n : {4u, 5u, 6u}) EXPECT_EQ(XiPositionArticle(t, n, 0), std::int32_t(n - 1));
}

TEST_F(Table, SuppressionGardeLaPositionCourante) {
  for (int i = 1; i <= 4; ++i) Inserer(i, std::uint32_t(i));
  XiAccederPosition(t, 1, 2);
  EXPECT_TRUE(XiSupprimer(t));
  EXPECT_EQ(XiNumeroCourant(t), 0u);
  EXPECT_EQ(+Tampon().Cle, 0);
  EXPECT_TRUE(XiAccederAuSuivant(t, 1));
  EXPECT_EQ(+Tampon().Cle, 4);
  EXPECT_FALSE(XiSupprimer(t) && XiSupprimer(t));
  EXPECT_EQ(StatutXi, XI_SUPPRESSION_SANS_COURANT);
  EXPECT_FALSE(XiModifier(t));
  EXPECT_EQ(StatutXi, XI_MODIFICATION_SANS_COURANT);
}

TEST_F(Table, PileDePositions) {
  Inserer(1, 1);
  Inserer(2, 2);
  XiAccederArticle(t, 1);
  XiEmpilerPosition(t);
  XiAccederArticle(t, 2);
  XiEmpilerPosition(t);
  XiAccederAuDernier(t, 1);
  EXPECT_TRUE(XiDepilerPosition(t));
  EXPECT_EQ(XiNumeroCourant(t), 2u);
  XiSupprimer(t);
  XiAccederArticle(t, 1);
  XiEmpilerPosition(t);
  XiSupprimer(t);
  Remplir(55, 55);
  EXPECT_FALSE(XiDepilerPosition(t));  // the pushed record was deleted
  EXPECT_EQ(StatutXi, 0);
  EXPECT_EQ(+Tampon().Cle, 0);
  EXPECT_FALSE(XiDepilerPosition(t));  // the first push was record 1, deleted too
  StatutXi = 7;
  EXPECT_FALSE(XiDepilerPosition(t));  // empty stack: nothing changes
  EXPECT_EQ(StatutXi, 7);
  XiEmpilerPosition(nullptr);
  EXPECT_FALSE(XiDepilerPosition(nullptr));
}

TEST_F(Table, TablePleine) {
  XiDetruireTable(t);
  Creer(5);
  for (int i = 1; i <= 5; ++i) Inserer(i, std::uint32_t(i));
  XiAccederArticle(t, 3);
  Remplir(6, 6);
  EXPECT_FALSE(XiInserer(t));
  EXPECT_EQ(StatutXi, XI_TABLE_PLEINE);
  EXPECT_EQ(XiNumeroCourant(t), 3u);
  EXPECT_EQ(XiNombreArticles(t), 5u);
}

TEST_F(Table, PagesAjouteesEtRendues) {
  XiDetruireTable(t);
  XiCreerTable(t, 0, 65536, 0);  // four records a page
  for (int i = 1; i <= 9; ++i) XiInserer(t);
  EXPECT_EQ(XiEntete(t)->NombrePages, 3);
  EXPECT_EQ(XiEntete(t)->Capacite, 12u);
  EXPECT_EQ(XiEntete(t)->Pages[2].NombreUtilises, 1);
  XiDetruireTable(t);
  XiCreerTable(t, 0, 100000, 0);  // 2 records a page
  for (int i = 0; i < 5; ++i) XiInserer(t);
  EXPECT_EQ(XiEntete(t)->NombrePages, 3);
  XiAccederArticle(t, 5);
  XiSupprimer(t);
  EXPECT_EQ(XiEntete(t)->NombrePages, 2);
  EXPECT_EQ(XiEntete(t)->Capacite, 4u);
  XiAccederArticle(t, 3);
  XiSupprimer(t);
  EXPECT_EQ(XiEntete(t)->NombrePages, 2);  // number 4 still lives in page 2
  XiAccederArticle(t, 4);
  XiSupprimer(t);
  EXPECT_EQ(XiEntete(t)->NombrePages, 1);
  EXPECT_EQ(Libres(), V{});
  EXPECT_EQ(XiNombreArticles(t), 2u);
}

TEST_F(Table, ParcoursSurInstantane) {
  for (int i = 1; i <= 6; ++i) Inserer(i, std::uint32_t(i));
  struct Contexte {
    TypeTableXi t;
    std::vector<std::int32_t> vus;
  } c{t, {}};
  auto supprimer = [](void* a) {
    auto* c = static_cast<Contexte*>(a);
    Article lu;
    std::memcpy(&lu, c->t, sizeof lu);
    c->vus.push_back(+lu.Cle);
    XiSupprimer(c->t);
    return false;
  };
  XiAccederArticle(t, 2);
  EXPECT_FALSE(XiParcourir(t, 1, supprimer, &c, nullptr, nullptr, true));
  EXPECT_EQ(c.vus, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(XiNombreArticles(t), 0u);
  EXPECT_EQ(XiNumeroCourant(t), 0u);  // the saved record is gone
}

TEST_F(Table, ParcoursFiltreEtArret) {
  for (int i = 1; i <= 6; ++i) Inserer(i, std::uint32_t(i));
  std::int32_t compte = 0;
  auto pair = [](void* a) {
    Article lu;
    std::memcpy(&lu, a, sizeof lu);
    return lu.Cle % 2 == 0;
  };
  XiAccederArticle(t, 5);
  EXPECT_FALSE(XiParcourir(t, 1, &RoutineCompter, &compte, pair, t, true));
  EXPECT_EQ(compte, 3);
  EXPECT_EQ(XiNumeroCourant(t), 5u);
  std::vector<std::uint32_t> vus;
  EXPECT_TRUE(XiParcourirAvecContexte(
      t, 1, nullptr,
      [&](void*) {
        vus.push_back(XiNumeroCourant(t));
        return vus.size() == 2;
      },
      nullptr, nullptr, false));
  EXPECT_EQ(vus, (V{1, 2}));
  EXPECT_FALSE(XiParcourir(nullptr, 1, &RoutineCompter, &compte, nullptr, nullptr, true));
}

TEST_F(Table, IterateurDepuisUneCle) {
  for (std::int32_t cle : {50, 10, 40, 20, 30}) Inserer(cle, std::uint32_t(cle));
  std::uint32_t courant = XiNumeroCourant(t);
  Article cle{};
  cle.Cle = 25;
  TypeParcoursXi p;
  XiInitialiserParcours(p, t, 1, &cle);
  std::vector<std::int32_t> vus;
  Article lu;
  while (XiLireSuivant(p, &lu)) {
    vus.push_back(+lu.Cle);
    if (lu.Cle == 40) {
      // A record deleted during the walk: the walk goes on after it.
      XiAccederArticle(t, p.Numero);
      XiSupprimer(t);
    }
  }
  EXPECT_EQ(vus, (std::vector<std::int32_t>{30, 40, 50}));
  EXPECT_FALSE(XiParcoursSuivant(p));
  XiAccederArticle(t, courant);
  cle.Cle = 99;
  XiInitialiserParcours(p, t, 1, &cle);
  EXPECT_FALSE(XiParcoursSuivant(p));
}

// Over several blocks, the step inside a block, the step into the next one, a
// step after a search has moved the order's hint elsewhere, and a step after
// the record just read was deleted each give the next record once, in order.
TEST_F(Table, IterateurAuTraversDesBlocs) {
  constexpr std::int32_t kN = 2000;
  for (std::int32_t i = 1; i <= kN; ++i) Inserer(i, std::uint32_t(i));
  Article cle{};
  TypeParcoursXi p;
  XiInitialiserParcours(p, t, 1, &cle);
  std::vector<std::int32_t> vus;
  Article lu;
  while (XiLireSuivant(p, &lu)) {
    vus.push_back(+lu.Cle);
    if (lu.Cle % 7 == 0) {
      XiAccederArticle(t, p.Numero);
      XiSupprimer(t);
    }
    if (lu.Cle % 11 == 0) {
      Remplir(kN + 1 - lu.Cle, 0);
      XiRechercher(t, 1);
    }
  }
  std::vector<std::int32_t> attendus(kN);
  std::iota(attendus.begin(), attendus.end(), 1);
  EXPECT_EQ(vus, attendus);
}

TEST_F(Table, IterateurNeBougePasLeCurseur) {
  for (std::int32_t cle : {1, 2, 3}) Inserer(cle, std::uint32_t(cle));
  XiAccederArticle(t, 2);
  StatutXi = 1;
  Article cle{};
  TypeParcoursXi p;
  XiInitialiserParcours(p, t, 1, &cle);
  int n = 0;
  while (XiParcoursSuivant(p)) ++n;
  EXPECT_EQ(n, 3);
  EXPECT_EQ(XiNumeroCourant(t), 2u);
  EXPECT_EQ(StatutXi, 1);
  EXPECT_EQ(+Tampon().Cle, 2);
}

// The in-place step hands the records the copying step hands, where they
// lie, through the steps inside a block, into the next block and past a
// deletion, and moves neither the cursor nor the buffer.
TEST_F(Table, IterateurEnPlaceCommeParCopie) {
  constexpr std::int32_t kN = 1500;
  for (std::int32_t i = 1; i <= kN; ++i) Inserer(i % 2 ? i : -i, std::uint32_t(i));
  XiAccederArticle(t, 2);
  const Article tampon = Tampon();
  Article cle{};
  cle.Cle = -700;
  TypeParcoursXi copie, enPlace;
  XiInitialiserParcours(copie, t, 1, &cle);
  XiInitialiserParcours(enPlace, t, 1, &cle);
  Article lu;
  std::int32_t n = 0;
  while (XiLireSuivant(copie, &lu)) {
    const std::uint8_t* article = XiLireSuivantEnPlace(enPlace);
    ASSERT_NE(article, nullptr) << n;
    ASSERT_EQ(enPlace.Numero, copie.Numero) << n;
    EXPECT_EQ(article, XiArticleEnPlace(t, copie.Numero));
    ASSERT_EQ(std::memcmp(article, &lu, sizeof lu), 0) << n;
    if (++n % 9 == 0) {
      // The record just read deleted: both go on with the next one.
      const std::uint32_t courant = XiNumeroCourant(t);
      XiAccederArticle(t, copie.Numero);
      XiSupprimer(t);
      XiAccederArticle(t, courant);
    }
  }
  EXPECT_EQ(XiLireSuivantEnPlace(enPlace), nullptr);
  // The negative keys from -700 up, and every positive one.
  EXPECT_EQ(n, 350 + kN / 2);
  EXPECT_EQ(XiNumeroCourant(t), 2u);
  EXPECT_EQ(std::memcmp(t, &tampon, sizeof tampon), 0);
}

// The addresses read once for a listing are the records' own, whatever the
// records a page (a power of two or not, one); a record made current from
// its listed address reads as after XiAccederArticleEnPlace while the table
// is unchanged, and once it changed is found by number again, or passed
// over, nothing moved, when its number is no longer in use.
TEST(TableXiAdresses, UneAdresseListeeVautTantQueLaTableNeChangePas) {
  for (std::int32_t longueur : {131072, 87382, 262144, 300, 256, 24, 8}) {
    TypeTableXi t = nullptr;
    XiCreerTable(t, -1, longueur, 0);
    const std::uint32_t n = std::uint32_t(XiEntete(t)->ArticlesParPage) * 2 + 3;
    for (std::uint32_t i = 1; i <= n; ++i) {
      std::memcpy(t, &i, 4);
      ASSERT_TRUE(XiInserer(t));
    }
    const TAdressesXi adresses(t);
    std::vector<const std::uint8_t*> listees(n + 1);
    for (std::uint32_t i = 1; i <= n; ++i) {
      listees[i] = adresses(i);
      ASSERT_EQ(listees[i], XiArticleEnPlace(t, i)) << longueur << " " << i;
    }
    const std::uint64_t version = XiVersion(t);
    ASSERT_TRUE(XiAccederAdresseEnPlace(t, 2, listees[2], version));
    EXPECT_EQ(StatutXi, 1);
    EXPECT_TRUE(XiEnPlace(t));
    EXPECT_EQ(XiVue(t), listees[2]);
    EXPECT_TRUE(XiAccederAuSuivant(t, 0));
    EXPECT_EQ(XiNumeroCourant(t), 3u) << longueur;
    // The last page emptied and given back; the last number but one again,
    // on a new page.
    const std::uint32_t parPage = std::uint32_t(XiEntete(t)->ArticlesParPage);
    for (std::uint32_t i = n; i > 2 * parPage; --i) {
      ASSERT_TRUE(XiAccederArticle(t, i));
      ASSERT_TRUE(XiSupprimer(t));
    }
    const std::uint32_t repris = 2 * parPage + 1;
    std::memcpy(XiTampon(t), &n, 4);
    ASSERT_TRUE(XiInserer(t));
    ASSERT_EQ(XiNumeroCourant(t), repris);
    ASSERT_TRUE(XiAccederArticle(t, 1));
    EXPECT_FALSE(XiAccederAdresseEnPlace(t, n, listees[n], version)) << longueur;
    EXPECT_EQ(XiNumeroCourant(t), 1u);
    EXPECT_FALSE(XiEnPlace(t));
    ASSERT_TRUE(XiAccederAdresseEnPlace(t, repris, listees[repris], version)) << longueur;
    EXPECT_EQ(XiVue(t), XiArticleEnPlace(t, repris));
    std::uint32_t lu = 0;
    std::memcpy(&lu, XiVue(t), 4);
    EXPECT_EQ(lu, n);
    ASSERT_TRUE(XiAccederAdresseEnPlace(t, 2, listees[2], version));
    EXPECT_EQ(XiVue(t), XiArticleEnPlace(t, 2));
    XiDetruireTable(t);
  }
}

struct CasResume {
  const char* nom;
  std::int32_t decalage;
  std::int32_t valeur;
  RoutineComparaisonXi routine;
  std::uint32_t debut, largeur;  // the summary expected
  friend std::ostream& operator<<(std::ostream& os, const CasResume& c) { return os << c.nom; }
};

// A block's summary must hold every byte its index's routines read, from
// where the field starts: a narrower or shifted copy sends searches to the
// wrong block, a wider one than the record reads past the record.
class ResumeDeBloc : public ::testing::TestWithParam<CasResume> {};

TEST_P(ResumeDeBloc, CouvreLesOctetsLusEtRienAuDela) {
  const CasResume c = GetParam();
  TypeTableXi t = nullptr;
  XiCreerTable(t, -1, 22, 1);
  // A first segment on a byte every record shares, so that the summary starts
  // before the field that decides.
  XiDefinirIndex(t, 1, 2, false);
  XiDefinirSegment(t, 1, 1, t, 1, &ComparerOctets);
  XiDefinirSegment(t, 1, 2, t + c.decalage, c.valeur, c.routine);
  const TIndexOrdonne& ordre = XiEntete(t)->Index[1].Ordre;
  EXPECT_EQ(ordre.LargeurResume(), c.largeur);
  EXPECT_EQ(ordre.DebutResume(), c.debut);
  // The key in the field as its routine reads it, the rest of the record as a
  // neighbour field that the summary must leave alone.
  auto ecrire = [&](std::uint32_t cle) {
    std::memset(t, 0xA5, 22);
    if (c.routine == &ComparerChainesCourtes) {
      TShortString<15> nom;
      nom = std::to_string(cle + 1000);
      std::memcpy(t + c.decalage, &nom, c.valeur > 0 ? std::size_t(c.valeur) : sizeof nom);
    } else {
      std::memcpy(t + c.decalage, &cle, 4);
    }
  };
  for (std::uint32_t n = 0; n < 2000; ++n) {
    ecrire((n * 7919u) % 2000u);
    ASSERT_TRUE(XiInserer(t));
  }
  EXPECT_TRUE(ordre.Verifier());
  for (std::uint32_t cle = 0; cle < 2000; cle += 37) {
    ecrire(cle);
    std::uint8_t sonde[22];
    std::memcpy(sonde, t, 22);
    const std::int32_t p = XiRechercher(t, 1);
    ASSERT_EQ(StatutXi, 1) << cle;
    ASSERT_EQ(c.routine(t + c.decalage, sonde + c.decalage, c.valeur), 0) << cle;
    if (p > 1) {
      std::uint8_t avant[22];
      XiLireArticle(t, ordre[std::uint32_t(p - 2)], avant);
      EXPECT_LT(c.routine(avant + c.decalage, sonde + c.decalage, c.valeur), 0) << cle;
    }
  }
  XiDetruireTable(t);
}

INSTANTIATE_TEST_SUITE_P(
    Segments, ResumeDeBloc,
    ::testing::Values(CasResume{"Entier", 2, 4, &ComparerEntiers, 0, 6},
                      CasResume{"MemoireJusquAuBout", 18, 4, &ComparerMemoire, 0, 22},
                      CasResume{"ChaineJusquAuBout", 6, 0, &ComparerChainesCourtes, 0, 22},
                      // A short string of a size given ends where its field ends.
                      CasResume{"ChaineDeSaTaille", 2, 16, &ComparerChainesCourtes, 0, 18},
                      CasResume{"ChaineCourteParNumero", 2, 6, &ComparerChainesCourtes, 0, 8}),
    [](const ::testing::TestParamInfo<CasResume>& i) { return std::string(i.param.nom); });

struct CasStatutDePas {
  const char* nom;
  RoutineComparaisonXi routine;
  std::int32_t valeur;
  std::vector<std::uint32_t> cles;  // written in the field's first `largeur` bytes, little-endian
  std::size_t largeur;
  friend std::ostream& operator<<(std::ostream& os, const CasStatutDePas& c) { return os << c.nom; }
};

// A walk's step answers 1 when the record reached has the key the buffer held,
// as the index's routine judges it, else 2. Keys equal but for a high byte,
// and neighbouring bytes that differ between records of one key, show a step
// that looks at too few bytes, too many, or the wrong ones.
class StatutDePas : public ::testing::TestWithParam<CasStatutDePas> {};

TEST_P(StatutDePas, UnSurLaCleDuTamponDeuxAilleurs) {
  const CasStatutDePas c = GetParam();
  constexpr std::int32_t kLongueur = 12, kChamp = 3;  // unaligned field
  TypeTableXi t = nullptr;
  XiCreerTable(t, -1, kLongueur, 1);
  XiDefinirIndex(t, 1, 1, false);
  XiDefinirSegment(t, 1, 1, t + kChamp, c.valeur, c.routine);
  std::uint8_t voisin = 0x11;
  for (std::size_t i = 0; i < c.cles.size(); ++i) {
    // Every byte outside the key differs from one record to the next.
    std::memset(t, voisin += 0x22, kLongueur);
    const std::uint32_t cle = c.cles[(i * 5) % c.cles.size()];  // not in key order
    std::memcpy(t + kChamp, &cle, c.largeur);
    ASSERT_TRUE(XiInserer(t));
  }
  std::uint8_t avant[kLongueur];
  std::memcpy(avant, t, kLongueur);
  bool ok = XiAccederAuPremier(t, 1);
  for (std::size_t pas = 0; ok; ++pas) {
    const std::int32_t attendu = c.routine(t + kChamp, avant + kChamp, c.valeur) == 0 ? 1 : 2;
    EXPECT_EQ(StatutXi, attendu) << "step " << pas;
    std::memcpy(avant, t, kLongueur);
    ok = XiAccederAuSuivant(t, 1);
  }
  // A key the caller puts in the buffer before a step is the one compared.
  ASSERT_TRUE(XiAccederAuPremier(t, 1));
  std::uint8_t second[kLongueur];
  XiLireArticle(t, XiEntete(t)->Index[1].Ordre[1], second);
  std::memcpy(t + kChamp, second + kChamp, c.largeur);
  ASSERT_TRUE(XiAccederAuSuivant(t, 1));
  EXPECT_EQ(StatutXi, 1);
  XiDetruireTable(t);
}

INSTANTIATE_TEST_SUITE_P(
    Routines, StatutDePas,
    ::testing::Values(
        CasStatutDePas{"Entiers", &ComparerEntiers, 4, {5, 5, 0x01000005, 0x02000005, 0x02000005, 0x0200FF05}, 4},
        CasStatutDePas{"Cardinaux", &ComparerCardinaux, 4, {5, 5, 0x01000005, 0x02000005, 0x02000005, 0x0200FF05}, 4},
        CasStatutDePas{"CardinauxInverse", &ComparerCardinauxInverse, 4, {5, 0x01000005, 0x01000005, 0x0200FF05}, 4},
        CasStatutDePas{"Octets", &ComparerOctets, 1, {5, 5, 6, 6, 6, 7}, 1},
        CasStatutDePas{"OctetsInverse", &ComparerOctetsInverse, 1, {5, 6, 6, 7, 7}, 1},
        // Routines judged by themselves: a memory compare of two bytes, and
        // of none (every key equal).
        CasStatutDePas{"MemoireDeDeuxOctets", &ComparerMemoire, 2, {0x0105, 0x0105, 0x0205, 0x0205, 0x0206}, 4},
        CasStatutDePas{"MemoireDeRien", &ComparerMemoire, 0, {5, 6, 7}, 4}),
    [](const ::testing::TestParamInfo<CasStatutDePas>& i) { return std::string(i.param.nom); });

// Positions saved around changes come back in reverse order however deep the
// nesting goes and however often the stack empties and fills again, and a
// copy of the table takes the saved positions with it, then keeps its own.
TEST_F(Table, PositionsImbriqueesAutourDeChangements) {
  for (int i = 1; i <= 30; ++i) Inserer(i, std::uint32_t(i));
  for (int tour = 0; tour < 3; ++tour) {
    for (std::uint32_t n = 1; n <= 25; ++n) {
      ASSERT_TRUE(XiAccederArticle(t, n));
      XiEmpilerPosition(t);
      Remplir(100 * tour + std::int32_t(n), 1000 + n);  // a change between two saves
      ASSERT_TRUE(XiModifier(t)) << StatutXi;
    }
    const std::uint32_t ajoute = Inserer(-1, 5000 + std::uint32_t(tour));
    for (std::uint32_t n = 25; n >= 1; --n) {
      ASSERT_TRUE(XiDepilerPosition(t)) << n;
      EXPECT_EQ(XiNumeroCourant(t), n);
      EXPECT_EQ(+Tampon().Cle, 100 * tour + std::int32_t(n));
    }
    EXPECT_FALSE(XiDepilerPosition(t));
    ASSERT_TRUE(XiAccederArticle(t, ajoute));
    EXPECT_TRUE(XiSupprimer(t));
  }

  XiAccederArticle(t, 4);
  XiEmpilerPosition(t);
  XiAccederArticle(t, 9);
  XiEmpilerPosition(t);
  TypeTableXi copie = nullptr;
  XiDupliquerTable(t, copie);
  EXPECT_TRUE(XiDepilerPosition(t));
  EXPECT_EQ(XiNumeroCourant(t), 9u);
  XiAccederArticle(copie, 2);
  XiEmpilerPosition(copie);
  EXPECT_TRUE(XiDepilerPosition(copie));
  EXPECT_EQ(XiNumeroCourant(copie), 2u);
  EXPECT_TRUE(XiDepilerPosition(copie));
  EXPECT_EQ(XiNumeroCourant(copie), 9u);
  EXPECT_TRUE(XiDepilerPosition(copie));
  EXPECT_EQ(XiNumeroCourant(copie), 4u);
  EXPECT_FALSE(XiDepilerPosition(copie));
  EXPECT_TRUE(XiDepilerPosition(t));
  EXPECT_EQ(XiNumeroCourant(t), 4u);
  EXPECT_FALSE(XiDepilerPosition(t));
  XiDetruireTable(copie);
}

TEST_F(Table, CopieIndependante) {
  for (int i = 1; i <= 3; ++i) Inserer(i, std::uint32_t(i));
  XiAccederArticle(t, 2);
  TypeTableXi copie = nullptr;
  XiDupliquerTable(t, copie);
  EXPECT_EQ(StatutXi, 0);
  EXPECT_NE(copie, t);
  EXPECT_EQ(XiNumeroCourant(copie), 2u);
  Article lu;
  std::memcpy(&lu, copie, sizeof lu);
  EXPECT_EQ(+lu.Cle, 2);
  XiSupprimer(copie);
  EXPECT_EQ(XiNombreArticles(copie), 2u);
  EXPECT_EQ(XiNombreArticles(t), 3u);
  EXPECT_TRUE(XiArticleExiste(t, 2));
  XiDetruireTable(copie);
  XiDetruireTable(nullptr);
}

// The version moves with every change of the records, whatever refuses or
// only reads leaves it, and no two tables or states share one: a copy,
// a table made again at the same address, a table made later.
TEST_F(Table, LaVersionSuitChaqueChangementEtNeRevientJamais) {
  EXPECT_EQ(XiVersion(nullptr), 0u);
  std::vector<std::uint64_t> vues{XiVersion(t)};
  auto change = [&](const char* quoi) {
    EXPECT_GT(XiVersion(t), vues.back()) << quoi;
    vues.push_back(XiVersion(t));
  };
  auto reste = [&](const char* quoi) { EXPECT_EQ(XiVersion(t), vues.back()) << quoi; };
  Inserer(1, 1, "a");
  change("insertion");
  Inserer(2, 2, "b");
  change("second insertion");
  Remplir(3, 2);
  EXPECT_FALSE(XiInserer(t));
  reste("insertion refused on a unique key");
  XiAccederArticle(t, 1);
  Remplir(1, 0);
  XiRechercher(t, 1);
  XiAccederAuSuivant(t, 1);
  XiAccederArticleEnPlace(t, 2);
  std::uint8_t lu[sizeof(Article)];
  XiLireArticle(t, 2, lu);
  reste("moves and reads");
  ASSERT_TRUE(XiAccederArticle(t, 1));
  XiTampon(t)[offsetof(Article, Cle)] = 9;
  reste("a buffer changed but not written");
  ASSERT_TRUE(XiModifier(t));
  change("update");
  ASSERT_TRUE(XiAccederArticle(t, 1));
  Remplir(1, 2);
  EXPECT_FALSE(XiModifier(t));
  reste("update refused on a unique key");
  ASSERT_TRUE(XiAccederArticle(t, 2));
  ASSERT_TRUE(XiSupprimer(t));
  change("deletion");
  EXPECT_FALSE(XiSupprimer(t));
  reste("deletion without a current record");

  TypeTableXi copie = nullptr;
  XiDupliquerTable(t, copie);
  EXPECT_GT(XiVersion(copie), vues.back()) << "a copy is a table of its own";
  XiDetruireTable(t);
  t = nullptr;
  Creer(-1);
  EXPECT_GT(XiVersion(t), XiVersion(copie)) << "made again, maybe at the same address";
  XiDetruireTable(copie);

  // A load: each insertion while the orders wait, then their building,
  // which may drop records.
  vues.push_back(XiVersion(t));
  XiDifererIndex(t);
  Inserer(5, 1, "x");
  change("insertion while the orders wait");
  Inserer(6, 1, "y");
  change("second insertion while the orders wait");
  EXPECT_EQ(XiConstruireIndex(t), 1u);
  change("orders built, a record dropped");
}

// The records changed since a version, as the table tells them: in order,
// one entry per change, refusals left out; nothing told for a version the
// table never had (another table's, a copy's source), for one older than
// what it remembers, or across a change of all the records together.
TEST_F(Table, LesChangementsDepuisUneVersionSuiventLesEcritures) {
  std::vector<std::uint32_t> n{99};
  EXPECT_FALSE(XiChangementsDepuis(nullptr, 0, n));
  const std::uint64_t v0 = XiVersion(t);
  EXPECT_TRUE(XiChangementsDepuis(t, v0, n));
  EXPECT_EQ(n, V{});
  Inserer(1, 1);
  const std::uint64_t v1 = XiVersion(t);
  Inserer(2, 2);
  Remplir(3, 2);
  EXPECT_FALSE(XiInserer(t));
  ASSERT_TRUE(XiAccederArticle(t, 1));
  ASSERT_TRUE(XiModifier(t));
  ASSERT_TRUE(XiAccederArticle(t, 2));
  ASSERT_TRUE(XiSupprimer(t));
  EXPECT_TRUE(XiChangementsDepuis(t, v0, n));
  EXPECT_EQ(n, (V{1, 2, 1, 2}));
  EXPECT_TRUE(XiChangementsDepuis(t, v1, n));
  EXPECT_EQ(n, (V{2, 1, 2}));
  EXPECT_FALSE(XiChangementsDepuis(t, v1 + 1000000, n)) << "a version to come";

  TypeTableXi autre = nullptr;
  XiCreerTable(autre, -1, 8, 0);
  EXPECT_FALSE(XiChangementsDepuis(t, XiVersion(autre), n)) << "a version of another table, between two of this one's";
  TypeTableXi copie = nullptr;
  XiDupliquerTable(t, copie);
  EXPECT_FALSE(XiChangementsDepuis(copie, XiVersion(t), n)) << "the copy's source";
  EXPECT_TRUE(XiChangementsDepuis(copie, XiVersion(copie), n));
  XiDetruireTable(copie);
  XiDetruireTable(autre);

  // More changes than the table remembers: the oldest versions are lost,
  // the latest still told.
  const std::uint64_t ancienne = XiVersion(t);
  std::uint64_t recente = 0;
  for (std::uint32_t i = 0; i < TypeEnteteXi::kTailleJournal + 1; ++i) {
    if (i == TypeEnteteXi::kTailleJournal - 2) recente = XiVersion(t);
    Inserer(std::int32_t(10 + i), 10 + i);
  }
  EXPECT_FALSE(XiChangementsDepuis(t, ancienne, n));
  EXPECT_TRUE(XiChangementsDepuis(t, recente, n));
  EXPECT_EQ(n.size(), 3u);
}

// A lookup of a key answers the record a search would make current with a
// status of 1 (the lowest number among equal keys), or 0 for a key no record
// holds (where a search lands on the next greater key), and moves nothing.
TEST_F(Table, ChercherUnNumeroSansBougerNiCopier) {
  Inserer(7, 70, "b");
  Inserer(5, 50, "a");
  Inserer(7, 71, "c");
  ASSERT_TRUE(XiAccederArticle(t, 3));
  reinterpret_cast<Article*>(t)->Nom = "garde";
  Article cle{};
  cle.Cle = 7;
  EXPECT_EQ(XiChercherNumero(t, 1, &cle), 1u);
  cle.Cle = 6;
  EXPECT_EQ(XiChercherNumero(t, 1, &cle), 0u);
  cle.Unique = 71;
  EXPECT_EQ(XiChercherNumero(t, 2, &cle), 3u);
  EXPECT_EQ(XiChercherNumero(t, 9, &cle), 0u);
  EXPECT_EQ(XiNumeroCourant(t), 3u);
  EXPECT_EQ(Tampon().Nom.Vue(), "garde");
}

// --- the current record read in place

// Record 2 made current in place is read there, and the buffer asked for
// holds it (copy on write); a record read in place by number needs no move.
TEST_F(Table, LectureEnPlaceSansCopieEtTamponSurDemande) {
  Inserer(7, 70, "sept");
  Inserer(8, 80, "huit");
  ASSERT_TRUE(XiAccederArticle(t, 1));
  ASSERT_TRUE(XiAccederArticleEnPlace(t, 2));
  EXPECT_EQ(StatutXi, 1);
  EXPECT_EQ(XiNumeroCourant(t), 2u);
  EXPECT_TRUE(XiEnPlace(t));
  const std::uint8_t* vue = XiVue(t);
  EXPECT_NE(vue, t);
  EXPECT_EQ(vue, XiArticleEnPlace(t, 2));
  Article lu;
  std::memcpy(&lu, vue, sizeof lu);
  EXPECT_EQ(+lu.Cle, 8);
  EXPECT_EQ(lu.Nom.Vue(), "huit");
  EXPECT_EQ(XiTampon(t), t);
  EXPECT_FALSE(XiEnPlace(t));
  EXPECT_EQ(XiVue(t), t);
  EXPECT_EQ(+Tampon().Cle, 8);
  EXPECT_EQ(Tampon().Nom.Vue(), "huit");
  EXPECT_EQ(XiArticleEnPlace(t, 3), nullptr);
  EXPECT_EQ(XiArticleEnPlace(t, 0), nullptr);
  // A number not in use: nothing current, the buffer cleared, as a copying move.
  EXPECT_FALSE(XiAccederArticleEnPlace(t, 9));
  EXPECT_EQ(XiNumeroCourant(t), 0u);
  EXPECT_FALSE(XiEnPlace(t));
  EXPECT_EQ(+Tampon().Cle, 0);
}

// An edit after a walk in place: the record made current in place, its
// buffer asked for, changed and written; the next records visited in place
// show their own content, the edited one its new content, and the other
// records are untouched.
TEST_F(Table, EditionApresUnParcoursEnPlace) {
  for (int i = 1; i <= 4; ++i) Inserer(i, std::uint32_t(10 * i), "nom");
  std::vector<std::int32_t> vues;
  for (std::uint32_t n = 1; n <= 4; ++n) {
    ASSERT_TRUE(XiAccederArticleEnPlace(t, n));
    Article lu;
    std::memcpy(&lu, XiVue(t), sizeof lu);
    vues.push_back(+lu.Cle);
    if (n == 2) {
      auto* a = reinterpret_cast<Article*>(XiTampon(t));
      a->Cle = 20;
      a->Nom = "change";
      ASSERT_TRUE(XiModifier(t));
    }
  }
  EXPECT_EQ(vues, (std::vector<std::int32_t>{1, 2, 3, 4}));
  ASSERT_TRUE(XiAccederArticleEnPlace(t, 2));
  Article lu;
  std::memcpy(&lu, XiVue(t), sizeof lu);
  EXPECT_EQ(+lu.Cle, 20);
  EXPECT_EQ(lu.Nom.Vue(), "change");
  EXPECT_EQ(Ordre(1), (V{1, 3, 4, 2}));
  XiLireArticle(t, 3, &lu);
  EXPECT_EQ(+lu.Cle, 3);
  EXPECT_EQ(lu.Nom.Vue(), "nom");
}

// A view in place is good until the table changes: after the record is
// written its place holds the new content, and after it is deleted no view
// of it is given any more (the buffer, cleared, stands for the current
// record).
TEST_F(Table, UneVueEnPlaceSuitLesEcrituresEtDisparaitALaSuppression) {
  Inserer(1, 10, "un");
  Inserer(2, 20, "deux");
  ASSERT_TRUE(XiAccederArticleEnPlace(t, 1));
  reinterpret_cast<Article*>(XiTampon(t))->Unique = 11;
  ASSERT_TRUE(XiModifier(t));
  EXPECT_EQ(+reinterpret_cast<const Article*>(XiArticleEnPlace(t, 1))->Unique, 11u);
  ASSERT_TRUE(XiAccederArticleEnPlace(t, 1));
  ASSERT_TRUE(XiSupprimer(t));
  EXPECT_EQ(XiArticleEnPlace(t, 1), nullptr);
  EXPECT_FALSE(XiEnPlace(t));
  EXPECT_EQ(XiVue(t), t);
  EXPECT_EQ(+Tampon().Cle, 0);
  EXPECT_EQ(+Tampon().Unique, 0u);
  // The record inserted in the freed place is not the view of the old one.
  ASSERT_TRUE(XiAccederArticleEnPlace(t, 2));
  XiTampon(t);
  Remplir(3, 30, "trois");
  ASSERT_TRUE(XiInserer(t));
  EXPECT_EQ(XiNumeroCourant(t), 1u);
  EXPECT_EQ(+reinterpret_cast<const Article*>(XiArticleEnPlace(t, 1))->Cle, 3);
  EXPECT_EQ(XiVue(t), t);
}

struct CasEnPlace {
  const char* nom;
  // Run on a table whose record 2 was made current, in place or copied.
  std::function<bool(TypeTableXi)> operation;
  friend std::ostream& operator<<(std::ostream& os, const CasEnPlace& c) { return os << c.nom; }
};

// Each call of the engine that reads the buffer, run after a move in place,
// works as after a copying move: the same answer, status, current record,
// buffer and records. Two tables of the same records, one moved each way.
class EnPlaceCommeCopie : public ::testing::TestWithParam<CasEnPlace> {};

TEST_P(EnPlaceCommeCopie, MemeEffetQuApresUneCopie) {
  struct Etat {
    bool reponse;
    std::int32_t statut, doublon;
    std::uint32_t courant, nombre;
    std::string vue;
    std::vector<std::string> articles;
    bool operator==(const Etat&) const = default;
  };
  auto executer = [&](bool enPlace) {
    TypeTableXi t = nullptr;
    XiCreerTable(t, -1, sizeof(Article), 2);
    XiDefinirCle(t, 1, false, {{offsetof(Article, Cle), 4, &ComparerEntiers}});
    XiDefinirCle(t, 2, true, {{offsetof(Article, Unique), 4, &ComparerCardinaux}});
    for (std::int32_t cle : {5, 6, 6, 9}) {
      Article a{};
      a.Cle = cle;
      a.Unique = std::uint32_t(100 + cle * 10 + XiNombreArticles(t));
      a.Nom = "n";
      std::memcpy(t, &a, sizeof a);
      EXPECT_TRUE(XiInserer(t));
    }
    XiAccederArticle(t, 4);
    if (enPlace)
      EXPECT_TRUE(XiAccederArticleEnPlace(t, 2));
    else
      EXPECT_TRUE(XiAccederArticle(t, 2));
    Etat e;
    e.reponse = GetParam().operation(t);
    e.statut = StatutXi;
    e.doublon = IndexDoublonXi;
    e.courant = XiNumeroCourant(t);
    e.nombre = XiNombreArticles(t);
    e.vue.assign(reinterpret_cast<const char*>(XiVue(t)), sizeof(Article));
    for (std::uint32_t n = 1; n <= 5; ++n) {
      std::string article(sizeof(Article), '\0');
      if (XiLireArticle(t, n, article.data())) e.articles.push_back(article);
    }
    XiDetruireTable(t);
    return e;
  };
  const Etat copie = executer(false), enPlace = executer(true);
  EXPECT_TRUE(enPlace == copie);
  EXPECT_EQ(enPlace.reponse, copie.reponse);
  EXPECT_EQ(enPlace.statut, copie.statut);
  EXPECT_EQ(enPlace.courant, copie.courant);
  EXPECT_EQ(enPlace.vue, copie.vue);
}

INSTANTIATE_TEST_SUITE_P(
    Appels, EnPlaceCommeCopie,
    ::testing::Values(
        CasEnPlace{"ModifierSansChangement", [](TypeTableXi t) { return XiModifier(t); }},
        CasEnPlace{"InsererLaMemeCleUnique", [](TypeTableXi t) { return XiInserer(t); }},
        CasEnPlace{"InsererApresTampon",
                   [](TypeTableXi t) {
                     reinterpret_cast<Article*>(XiTampon(t))->Unique = 999;
                     return XiInserer(t);
                   }},
        CasEnPlace{"RechercherSaCle", [](TypeTableXi t) { return XiRechercher(t, 1) > 0; }},
        CasEnPlace{"Supprimer", [](TypeTableXi t) { return XiSupprimer(t); }},
        // The status of a step compares the key of the record left.
        CasEnPlace{"PasSuivantDeMemeCle",
                   [](TypeTableXi t) { return XiPositionCourante(t, 1) > 0 && XiAccederAuSuivant(t, 1); }},
        CasEnPlace{"PasSuivantDAutreCle",
                   [](TypeTableXi t) {
                     return XiAccederAuSuivant(t, 1) && XiAccederArticleEnPlace(t, 3) && XiAccederAuSuivant(t, 1);
                   }},
        CasEnPlace{"PileDePositions",
                   [](TypeTableXi t) {
                     XiEmpilerPosition(t);
                     XiAccederArticleEnPlace(t, 4);
                     return XiDepilerPosition(t);
                   }},
        CasEnPlace{"PositionDUnAutre", [](TypeTableXi t) { return XiPositionArticle(t, 3, 1) == 2; }},
        CasEnPlace{"Copie",
                   [](TypeTableXi t) {
                     TypeTableXi copie = nullptr;
                     XiDupliquerTable(t, copie);
                     const bool pareil = XiNumeroCourant(copie) == 2 && std::memcmp(copie, XiVue(t), sizeof(Article)) == 0;
                     XiDetruireTable(copie);
                     return pareil;
                   }}),
    [](const ::testing::TestParamInfo<CasEnPlace>& i) { return std::string(i.param.nom); });

#ifndef NDEBUG
// A caller that writes into the buffer while the record is read in place,
// without asking XiTampon first, is stopped at the next write of the table.
TEST(TableXiEnPlaceDeathTest, EcrireDansLeTamponSansLeDemanderArrete) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        TypeTableXi t = nullptr;
        XiCreerTable(t, -1, 8, 0);
        XiInserer(t);
        XiAccederArticleEnPlace(t, 1);
        t[0] = 1;
        XiModifier(t);
      },
      "written while the current record was read in place");
}
#endif

namespace {

// Records of numbers of fixed width, unaligned. Each key is read by two
// indexes on the same fields: one through the engine's routines of fixed
// width, which a search compares itself, and one through the same routines
// wrapped, which the engine calls as any other routine. The second is the
// reference: both must order and search alike.
#pragma pack(push, 1)
struct ArticleFixe {
  std::uint8_t Octet;
  std::uint32_t Cardinal;  // offset 1
  std::int32_t Entier;     // offset 5
  std::uint8_t Autre;      // offset 9
  std::uint32_t Second;    // offset 10
};
#pragma pack(pop)

std::int32_t Octets(const void* a, const void* b, std::int32_t v) { return ComparerOctets(a, b, v); }
std::int32_t OctetsInverse(const void* a, const void* b, std::int32_t v) { return ComparerOctetsInverse(a, b, v); }
std::int32_t Cardinaux(const void* a, const void* b, std::int32_t v) { return ComparerCardinaux(a, b, v); }
std::int32_t CardinauxInverse(const void* a, const void* b, std::int32_t v) {
  return ComparerCardinauxInverse(a, b, v);
}
std::int32_t Entiers(const void* a, const void* b, std::int32_t v) { return ComparerEntiers(a, b, v); }

struct SegmentFixe {
  std::size_t decalage;
  std::int32_t largeur;
  RoutineComparaisonXi routine, enveloppe;
};
const SegmentFixe kOctet{offsetof(ArticleFixe, Octet), 1, &ComparerOctets, &Octets};
const SegmentFixe kOctetInverse{offsetof(ArticleFixe, Octet), 1, &ComparerOctetsInverse, &OctetsInverse};
const SegmentFixe kAutre{offsetof(ArticleFixe, Autre), 1, &ComparerOctets, &Octets};
const SegmentFixe kCardinal{offsetof(ArticleFixe, Cardinal), 4, &ComparerCardinaux, &Cardinaux};
const SegmentFixe kCardinalInverse{offsetof(ArticleFixe, Cardinal), 4, &ComparerCardinauxInverse,
                                   &CardinauxInverse};
const SegmentFixe kEntier{offsetof(ArticleFixe, Entier), 4, &ComparerEntiers, &Entiers};
const SegmentFixe kSecond{offsetof(ArticleFixe, Second), 4, &ComparerCardinaux, &Cardinaux};

struct CasCleFixe {
  const char* nom;
  std::vector<SegmentFixe> segments;
};
std::ostream& operator<<(std::ostream& os, const CasCleFixe& c) { return os << c.nom; }

class CleDeLargeurFixe : public ::testing::TestWithParam<CasCleFixe> {};

}  // namespace

// Over the edge values of each width (0, the sign's edge, the highest),
// many equal keys, insertions, changes and deletions: the order of the
// index compared by the engine is the reference's, and a search for any key,
// present or not, lands on the same record.
TEST_P(CleDeLargeurFixe, OrdonneEtChercheCommeLesRoutines) {
  const std::vector<SegmentFixe>& segments = GetParam().segments;
  TypeTableXi t = nullptr;
  XiCreerTable(t, -1, sizeof(ArticleFixe), 2);
  for (std::int32_t index : {1, 2}) {
    XiDefinirIndex(t, index, std::int32_t(segments.size()), false);
    for (std::size_t k = 0; k < segments.size(); ++k)
      XiDefinirSegment(t, index, std::int32_t(k + 1), t + segments[k].decalage, segments[k].largeur,
                       index == 1 ? segments[k].routine : segments[k].enveloppe);
  }
  const std::uint32_t cardinaux[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
  const std::int32_t entiers[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX};
  const std::uint8_t octets[] = {0, 1, 0x7F, 0x80, 0xFF};
  std::uint64_t graine = 99;
  auto alea = [&](std::size_t n) {
    graine = graine * 6364136223846793005ull + 1442695040888963407ull;
    return std::size_t((graine >> 33) % n);
  };
  auto tirer = [&] {
    ArticleFixe a{};
    a.Octet = octets[alea(std::size(octets))];
    a.Cardinal = cardinaux[alea(std::size(cardinaux))];
    a.Entier = entiers[alea(std::size(entiers))];
    a.Autre = octets[alea(std::size(octets))];
    a.Second = cardinaux[alea(std::size(cardinaux))];
    return a;
  };
  auto memesRecherches = [&] {
    for (int essai = 0; essai < 300; ++essai) {
      const ArticleFixe cle = tirer();
      ASSERT_EQ(XiChercherNumero(t, 1, &cle), XiChercherNumero(t, 2, &cle)) << essai;
      TypeParcoursXi p1, p2;
      XiInitialiserParcours(p1, t, 1, &cle);
      XiInitialiserParcours(p2, t, 2, &cle);
      ASSERT_EQ(p1.Position, p2.Position) << essai;
    }
  };
  for (int i = 0; i < 2500; ++i) {
    const ArticleFixe a = tirer();
    std::memcpy(t, &a, sizeof a);
    ASSERT_TRUE(XiInserer(t));
  }
  ASSERT_EQ(NumerosDansLOrdre(t, 1), NumerosDansLOrdre(t, 2));
  memesRecherches();
  // Changes and deletions find each record's place by its old key.
  for (std::uint32_t n = 1; n <= 2500; n += 3) {
    ASSERT_TRUE(XiAccederArticle(t, n));
    if (n % 2) {
      ASSERT_TRUE(XiSupprimer(t));
    } else {
      const ArticleFixe a = tirer();
      std::memcpy(t, &a, sizeof a);
      ASSERT_TRUE(XiModifier(t));
    }
  }
  ASSERT_EQ(NumerosDansLOrdre(t, 1), NumerosDansLOrdre(t, 2));
  for (std::uint32_t n = 1; n <= 2500; n += 50)
    if (XiArticleExiste(t, n)) ASSERT_EQ(XiPositionArticle(t, n, 1), XiPositionArticle(t, n, 2)) << n;
  memesRecherches();
  XiDetruireTable(t);
}

INSTANTIATE_TEST_SUITE_P(
    TableXiCles, CleDeLargeurFixe,
    ::testing::Values(CasCleFixe{"Cardinal", {kCardinal}}, CasCleFixe{"EntierPuisOctet", {kEntier, kAutre}},
                      CasCleFixe{"Inverses", {kCardinalInverse, kOctetInverse, kEntier}},
                      // 14 bytes, the most of this record.
                      CasCleFixe{"CinqChamps", {kOctet, kCardinal, kEntier, kSecond, kAutre}},
                      // 20 bytes: past what a key read as numbers holds.
                      CasCleFixe{"TropLarge", {kCardinal, kEntier, kSecond, kSecond, kEntier}},
                      // Fields out of the record's order, one twice.
                      CasCleFixe{"Desordre", {kSecond, kOctet, kEntier, kOctetInverse}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(TableXiStatut, StatutEtDoublonParFil) {
  TypeTableXi t = nullptr;
  XiCreerTable(t, 1, 4, 1);
  XiDefinirIndex(t, 1, 1, true);
  XiDefinirSegment(t, 1, 1, t, 4, &ComparerEntiers);
  XiInserer(t);
  XiInserer(t);
  ASSERT_EQ(StatutXi, XI_TABLE_PLEINE);
  std::int32_t statutAutre = 99, doublonAutre = 99;
  TypeTableXi u = nullptr;
  std::thread fil([&] {
    statutAutre = StatutXi;  // a new thread starts at 0
    XiCreerTable(u, -1, 4, 1);
    XiDefinirIndex(u, 1, 1, true);
    XiDefinirSegment(u, 1, 1, u, 4, &ComparerEntiers);
    XiInserer(u);
    XiInserer(u);
    doublonAutre = IndexDoublonXi;
    statutAutre = StatutXi;
  });
  fil.join();
  EXPECT_EQ(statutAutre, XI_DOUBLON_INSERTION);
  EXPECT_EQ(doublonAutre, 1);
  EXPECT_EQ(StatutXi, XI_TABLE_PLEINE);
  EXPECT_EQ(IndexDoublonXi, 0);
  XiDetruireTable(t);
  XiDetruireTable(u);
}

TEST(TableXiModule, DemarrageRemetLeStatutAZeroEtSeTrace) {
  auto modules = ModulesDatabase();
  ASSERT_FALSE(modules.empty());
  EXPECT_STREQ(modules[0].Nom, "Xi");
  EXPECT_TRUE(modules[0].TraceInitialisation);
  StatutXi = -4;
  IndexDoublonXi = 3;
  modules[0].Initialiser();
  EXPECT_EQ(StatutXi, 0);
  EXPECT_EQ(IndexDoublonXi, 0);
}

// Random insertions, deletions and key changes, checked after each step
// against a plain model: orders, numbers in use, free numbers and pages.
TEST(TableXiModele, SuiteAleatoireConformeAuModele) {
  constexpr std::int32_t kLongueur = 20000;  // 13 records a page: pages come and go
  TypeTableXi t = nullptr;
  XiCreerTable(t, -1, kLongueur, 2);
  XiDefinirIndex(t, 1, 1, false);
  XiDefinirSegment(t, 1, 1, t + 3, 4, &ComparerEntiers);  // unaligned on purpose
  XiDefinirIndex(t, 2, 1, true);
  XiDefinirSegment(t, 2, 1, t + 7, 4, &ComparerCardinaux);
  std::map<std::uint32_t, std::pair<std::int32_t, std::uint32_t>> modele;
  std::uint32_t prochainUnique = 1;
  std::uint64_t graine = 12345;
  auto alea = [&](std::uint32_t n) {
    graine = graine * 6364136223846793005ull + 1442695040888963407ull;
    return std::uint32_t((graine >> 33) % n);
  };
  auto ecrire = [&](std::int32_t cle, std::uint32_t unique) {
    std::memset(t, 0, kLongueur);
    std::memcpy(t + 3, &cle, 4);
    std::memcpy(t + 7, &unique, 4);
  };
  for (int pas = 0; pas < 600; ++pas) {
    std::uint32_t choix = alea(10);
    if (modele.empty() || choix < 5) {
      std::int32_t cle = std::int32_t(alea(40)) - 20;
      ecrire(cle, prochainUnique);
      ASSERT_TRUE(XiInserer(t));
      std::uint32_t attendu = 1;
      while (modele.count(attendu)) ++attendu;
      ASSERT_EQ(XiNumeroCourant(t), attendu) << "lowest free number first";
      modele[attendu] = {cle, prochainUnique++};
    } else {
      auto it = modele.begin();
      std::advance(it, alea(std::uint32_t(modele.size())));
      ASSERT_TRUE(XiAccederArticle(t, it->first));
      if (choix < 8) {
        ASSERT_TRUE(XiSupprimer(t));
        modele.erase(it);
      } else {
        std::int32_t cle = std::int32_t(alea(40)) - 20;
        std::memcpy(t + 3, &cle, 4);
        ASSERT_TRUE(XiModifier(t));
        it->second.first = cle;
      }
    }
    const std::uint32_t N = XiNombreArticles(t);
    ASSERT_EQ(N, modele.size());
    std::vector<std::uint32_t> numeros;
    for (auto& [n, v] : modele) numeros.push_back(n);
    std::vector<std::uint32_t> parCle = numeros, parUnique = numeros;
    std::stable_sort(parCle.begin(), parCle.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return modele[a].first < modele[b].first; });
    std::sort(parUnique.begin(), parUnique.end(),
              [&](std::uint32_t a, std::uint32_t b) { return modele[a].second < modele[b].second; });
    const TypeEnteteXi* e = XiEntete(t);
    ASSERT_EQ(NumerosDansLOrdre(t, 0), numeros);
    ASSERT_EQ(NumerosDansLOrdre(t, 1), parCle);
    ASSERT_EQ(NumerosDansLOrdre(t, 2), parUnique);
    const std::uint32_t plusHaut = modele.empty() ? 0 : modele.rbegin()->first;
    ASSERT_EQ(N + e->Libres.Nombre(), plusHaut) << "numbers stay compact";
    ASSERT_EQ(e->Capacite, std::uint32_t(e->NombrePages) * 13u);
    ASSERT_EQ(std::uint32_t(e->NombrePages), (plusHaut + 12) / 13) << "only trailing empty pages go";
    for (std::uint32_t n = 1; n <= plusHaut + 2; ++n) ASSERT_EQ(XiArticleExiste(t, n), modele.count(n) == 1) << n;
    for (auto& [n, v] : modele) {
      ASSERT_EQ(XiPositionArticle(t, n, 1),
                std::int32_t(std::find(parCle.begin(), parCle.end(), n) - parCle.begin()) + 1);
      ASSERT_EQ(XiPositionArticle(t, n, 0),
                std::int32_t(std::find(numeros.begin(), numeros.end(), n) - numeros.begin()) + 1);
    }
  }
  XiDetruireTable(t);
}

// At the size of a large base, insertions, deletions and key changes mixed,
// each checked against a plain model (a sorted vector of keys and numbers):
// the number given, the position of the record touched, a search, and now and
// then every order whole.
TEST(TableXiModele, GrandeTableConformeAuModele) {
  constexpr std::uint32_t kDepart = 100000;
  constexpr std::uint32_t kCles = 30000;  // many equal keys
  TypeTableXi t = nullptr;
  XiCreerTable(t, -1, 12, 2);
  XiDefinirIndex(t, 1, 1, false);
  XiDefinirSegment(t, 1, 1, t, 4, &ComparerEntiers);
  XiDefinirIndex(t, 2, 1, true);
  XiDefinirSegment(t, 2, 1, t + 4, 4, &ComparerCardinaux);
  std::uint64_t graine = 777;
  auto alea = [&](std::uint32_t n) {
    graine = graine * 6364136223846793005ull + 1442695040888963407ull;
    return std::uint32_t((graine >> 33) % n);
  };
  // Index 1 of the model: key then number in one integer, sorted.
  std::vector<std::uint64_t> parCle;
  auto entree = [](std::int32_t cle, std::uint32_t numero) { return std::uint64_t(cle) << 32 | numero; };
  std::map<std::uint32_t, std::pair<std::int32_t, std::uint32_t>> articles;  // number -> key, unique
  std::vector<std::uint32_t> libres;                                         // sorted
  std::uint32_t prochainUnique = 1;
  auto rang = [&](std::int32_t cle, std::uint32_t numero) {
    return std::int32_t(std::lower_bound(parCle.begin(), parCle.end(), entree(cle, numero)) - parCle.begin()) + 1;
  };
  auto verifierTout = [&] {
    const TypeEnteteXi* e = XiEntete(t);
    std::vector<std::uint32_t> numeros, parUnique, ordre1;
    std::vector<std::uint64_t> uniques;
    for (auto& [n, v] : articles) {
      numeros.push_back(n);
      uniques.push_back(std::uint64_t(v.second) << 32 | n);
    }
    std::sort(uniques.begin(), uniques.end());
    for (std::uint64_t x : uniques) parUnique.push_back(std::uint32_t(x));
    for (std::uint64_t x : parCle) ordre1.push_back(std::uint32_t(x));
    ASSERT_EQ(NumerosDansLOrdre(t, 0), numeros);
    {
      TPositionSauvee garde(t);
      V pas;  // the numbers met stepping on index 0, as a caller meets them
      for (bool b = XiAccederAuPremier(t, 0); b; b = XiAccederAuSuivant(t, 0)) pas.push_back(XiNumeroCourant(t));
      ASSERT_EQ(pas, numeros);
    }
    ASSERT_EQ(V(e->Index[1].Ordre.begin(), e->Index[1].Ordre.end()), ordre1);
    ASSERT_EQ(V(e->Index[2].Ordre.begin(), e->Index[2].Ordre.end()), parUnique);
    ASSERT_EQ(e->Libres.Lister(), libres);
    ASSERT_TRUE(e->Libres.Verifier());
    // Each block's summary holds its last record's key.
    std::uint8_t article[12];
    auto source = [&](std::uint32_t numero) -> const std::uint8_t* {
      XiLireArticle(t, numero, article);
      return article;
    };
    for (std::size_t n = 0; n < 3; ++n) ASSERT_TRUE(e->Index[n].Ordre.Verifier(source));
  };
  // While filling, the model is sorted once at the end.
  auto inserer = [&](bool enOrdre) {
    const auto cle = std::int32_t(alea(kCles));
    std::memcpy(t, &cle, 4);
    std::memcpy(t + 4, &prochainUnique, 4);
    ASSERT_TRUE(XiInserer(t));
    const std::uint32_t attendu = libres.empty() ? std::uint32_t(articles.size()) + 1 : libres.front();
    ASSERT_EQ(XiNumeroCourant(t), attendu);
    if (!libres.empty()) libres.erase(libres.begin());
    articles[attendu] = {cle, prochainUnique++};
    if (!enOrdre) {
      parCle.push_back(entree(cle, attendu));
      return;
    }
    parCle.insert(parCle.begin() + rang(cle, attendu) - 1, entree(cle, attendu));
    ASSERT_EQ(XiPositionArticle(t, attendu, 1), rang(cle, attendu));
  };
  for (std::uint32_t i = 0; i < kDepart && !HasFatalFailure(); ++i) inserer(false);
  std::sort(parCle.begin(), parCle.end());
  verifierTout();
  for (int pas = 0; pas < 20000 && !HasFatalFailure(); ++pas) {
    const std::uint32_t choix = alea(3);
    if (choix == 0) {
      inserer(true);
      continue;
    }
    auto it = articles.lower_bound(1 + alea(articles.rbegin()->first));
    const std::uint32_t numero = it->first;
    ASSERT_TRUE(XiAccederArticle(t, numero));
    parCle.erase(parCle.begin() + rang(it->second.first, numero) - 1);
    if (choix == 1) {
      ASSERT_TRUE(XiSupprimer(t));
      const std::uint32_t plusHaut = articles.rbegin()->first;
      articles.erase(it);
      if (numero < plusHaut) {
        libres.insert(std::lower_bound(libres.begin(), libres.end(), numero), numero);
      } else {
        const std::uint32_t reste = articles.empty() ? 0 : articles.rbegin()->first;
        while (!libres.empty() && libres.back() > reste) libres.pop_back();
      }
    } else {
      const auto cle = std::int32_t(alea(kCles));
      std::memcpy(t, &cle, 4);
      ASSERT_TRUE(XiModifier(t));
      it->second.first = cle;
      parCle.insert(parCle.begin() + rang(cle, numero) - 1, entree(cle, numero));
      ASSERT_EQ(XiPositionArticle(t, numero, 1), rang(cle, numero));
    }
    ASSERT_EQ(XiNombreArticles(t), articles.size());
    const auto sonde = std::int32_t(alea(kCles));
    std::memcpy(t, &sonde, 4);
    const std::int32_t attendue = rang(sonde, 0);
    ASSERT_EQ(XiRechercher(t, 1), attendue) << "pas " << pas;
    if (std::size_t(attendue) <= parCle.size()) {
      const std::uint64_t trouve = parCle[std::size_t(attendue - 1)];
      ASSERT_EQ(XiNumeroCourant(t), std::uint32_t(trouve));
      ASSERT_EQ(StatutXi, std::int32_t(trouve >> 32) == sonde ? 1 : 2);
    }
    if (pas % 5000 == 4999) verifierTout();
  }
  XiDetruireTable(t);
}

namespace {

// Two tables of one layout: keys of every routine the loading sorts on, among
// them text whose collation and bytes disagree, one text in two keys, and a
// unique key.
#pragma pack(push, 1)
struct ArticleCharge {
  std::int32_t Cle;                // 0
  std::uint32_t Unique;            // 4
  TShortString<7> Nom;             // 8
  std::uint8_t Octet;              // 16
  std::uint8_t Memoire[3];         // 17
  std::uint32_t Cardinaux[2];      // 20
  std::uint32_t Cardinal;          // 28
};
#pragma pack(pop)
constexpr std::int32_t kIndexCharges = 5;

void DefinirTableChargee(TypeTableXi& t) {
  XiCreerTable(t, -1, sizeof(ArticleCharge), kIndexCharges);
  XiDefinirCle(t, 5, false,
               {{offsetof(ArticleCharge, Octet), 1, &ComparerOctets},
                {offsetof(ArticleCharge, Memoire), 3, &ComparerMemoire},
                {offsetof(ArticleCharge, Cardinaux), 8, &ComparerTableauxCardinaux},
                {offsetof(ArticleCharge, Cardinal), 4, &ComparerCardinaux}});
  XiDefinirCle(t, 1, false, {{offsetof(ArticleCharge, Cle), 4, &ComparerEntiers}});
  XiDefinirCle(t, 2, true, {{offsetof(ArticleCharge, Unique), 4, &ComparerCardinauxInverse}});
  XiDefinirCle(t, 3, false,
               {{offsetof(ArticleCharge, Nom), sizeof(TShortString<7>), &ComparerChainesCourtes},
                {offsetof(ArticleCharge, Octet), 1, &ComparerOctetsInverse}});
  XiDefinirCle(t, 4, true, {{offsetof(ArticleCharge, Nom), sizeof(TShortString<7>), &ComparerChainesCourtes}});
}

std::vector<std::uint32_t> OrdreDe(TypeTableXi t, std::int32_t index) { return NumerosDansLOrdre(t, index); }

}  // namespace

// The records of a table in the order of an index, as their bytes: two
// tables that number the same records in the same order agree on it.
std::vector<std::string> Contenus(TypeTableXi t, std::int32_t index) {
  std::vector<std::string> contenus;
  std::string article(std::size_t(XiEntete(t)->LongueurArticle), '\0');
  for (std::uint32_t numero : OrdreDe(t, index)) {
    XiLireArticle(t, numero, article.data());
    contenus.push_back(article);
  }
  return contenus;
}

// The keys of an index in its order (for index 0, the records sorted): two
// tables that hold the same records under other numbers agree on it.
std::vector<std::string> Cles(TypeTableXi t, std::int32_t index) {
  std::vector<std::string> cles = Contenus(t, index);
  if (index == 0) {
    std::sort(cles.begin(), cles.end());
    return cles;
  }
  for (std::string& article : cles) {
    std::string cle;
    for (const TypeSegmentXi& s : XiEntete(t)->Index[std::size_t(index)].Segments)
      AjouterCleTri(s.Routine, article.data() + s.Decalage, s.Valeur, cle);
    article = cle;
  }
  return cles;
}

// The same records, duplicates among them, inserted into one table record by
// record and into the other with its indexes built at once: the same records
// kept, as many refused, the same orders, sound in every invariant, and
// insertions after the build alike. With `finPartielle`, the load ends with
// only the unique keys and index 1 built: the insertions that follow come
// while the other orders wait, which are then built on their first use.
static void ChargerCommeArticleParArticle(int nombre, std::uint64_t graine, const std::string& lettres,
                                          bool finPartielle = false) {
  TypeTableXi a = nullptr, b = nullptr;
  DefinirTableChargee(a);
  DefinirTableChargee(b);
  if (finPartielle) XiConstruireALaFinDuChargement(b, 1);
  XiDifererIndex(b);
  ASSERT_TRUE(XiIndexDifferes(b));
  auto alea = [&](std::uint32_t n) {
    graine = graine * 6364136223846793005ull + 1442695040888963407ull;
    return std::uint32_t((graine >> 33) % n);
  };
  std::uint32_t refuses = 0;
  auto inserer = [&](int nombre) {
    for (int k = 0; k < nombre; ++k) {
      ArticleCharge r{};
      r.Cle = std::int32_t(alea(200)) - 100;
      // Some repeat: refused on index 2; half above 2^31, where a signed
      // reading would misplace them.
      r.Unique = alea(4000) | (alea(2) << 31);
      std::string nom;
      for (std::uint32_t n = 1 + alea(5); n > 0; --n) nom.push_back(lettres[alea(std::uint32_t(lettres.size()))]);
      r.Nom = nom.c_str();  // short names repeat too: refused on index 4
      r.Octet = std::uint8_t(alea(3));
      // Few values, so that each segment of index 5 decides between some
      // records; bytes above 0x7F where a signed reading would misplace them.
      r.Memoire[0] = std::uint8_t(0x7E + alea(3));
      r.Memoire[2] = std::uint8_t(alea(2) * 0xF0);
      r.Cardinaux[0] = alea(2) * 0x80000001u;
      r.Cardinaux[1] = alea(3) << 24 | alea(2);
      r.Cardinal = alea(2) ? 0xFFFFFF00u + alea(2) : alea(2);
      std::memcpy(a, &r, sizeof r);
      std::memcpy(b, &r, sizeof r);
      refuses += XiInserer(a) ? 0 : 1;
      const std::int32_t statutA = StatutXi;
      const bool differe = XiIndexDifferes(b);
      const bool rb = XiInserer(b);
      if (differe) {
        ASSERT_TRUE(rb) << k;
      } else {
        ASSERT_EQ(StatutXi, statutA) << k;
      }
    }
  };
  inserer(nombre);
  ASSERT_GT(refuses, std::uint32_t(nombre / 30));
  ASSERT_TRUE(XiIndexDifferes(b));
  EXPECT_EQ(finPartielle ? XiTerminerChargement(b) : XiConstruireIndex(b), refuses);
  EXPECT_FALSE(XiIndexDifferes(b));
  EXPECT_EQ(finPartielle ? XiTerminerChargement(b) : XiConstruireIndex(b), 0u) << "counted once";
  // Until the numbers the refused records left free are taken again, both
  // tables number the same records in the order they came, so that equal
  // keys fall alike; after, the same keys in the same order.
  auto comparer = [&](const char* quand, auto&& projection) {
    ASSERT_EQ(XiNombreArticles(b), XiNombreArticles(a)) << quand;
    std::uint8_t article[sizeof(ArticleCharge) + 1];  // the engine rounds lengths up to even
    auto source = [&](std::uint32_t numero) -> const std::uint8_t* {
      XiLireArticle(b, numero, article);
      return article;
    };
    for (std::int32_t n = 0; n <= kIndexCharges; ++n) {
      EXPECT_EQ(projection(b, n), projection(a, n)) << quand << ", index " << n;
      EXPECT_TRUE(XiEntete(b)->Index[std::size_t(n)].Ordre.Verifier(source)) << quand << ", index " << n;
    }
    EXPECT_TRUE(XiEntete(b)->Libres.Verifier()) << quand;
  };
  if (finPartielle) {
    for (std::int32_t n = 1; n <= kIndexCharges; ++n)
      EXPECT_EQ(XiOrdreEnAttente(b, n), n == 3 || n == 5) << "index " << n;
    inserer(500);
    EXPECT_TRUE(XiOrdreEnAttente(b, 3) && XiOrdreEnAttente(b, 5)) << "an insertion builds no order";
    comparer("after insertions while orders wait", Cles);
    XiDetruireTable(a);
    XiDetruireTable(b);
    return;
  }
  comparer("after the build", Contenus);
  refuses = 0;
  inserer(500);
  comparer("after more insertions", Cles);
  XiDetruireTable(a);
  XiDetruireTable(b);
}

TEST(TableXiChargement, IndexBatisEnUneFoisCommeArticleParArticle) {
  ChargerCommeArticleParArticle(3000, 99, "aAeE\xE9\xC9-' 1");
}

TEST(TableXiChargement, OrdresAttendantLeurPremierUsageCommeArticleParArticle) {
  ChargerCommeArticleParArticle(3000, 99, "aAeE\xE9\xC9-' 1", true);
  TXiTamponsGardes gardes;
  ChargerCommeArticleParArticle(2000, 5, "\x9C\xE6" "aA", true);
}

// A base read keeps the sorts' buffers from one table to the next: a table
// built after a larger one is not misled by what the buffers still hold, the
// refusals of one do not leak into the next, and texts whose keys outgrow the
// room reserved for the usual text (ligatures, each one more element) are
// sorted as well.
TEST(TableXiChargement, TamponsGardesDUneTableALAutreCommeArticleParArticle) {
  TXiTamponsGardes gardes;
  ChargerCommeArticleParArticle(3000, 7, "aAeE\xE9\xC9-' 1");
  ChargerCommeArticleParArticle(200, 8, "\x9C\x8C\xE6\xC6\xDF");
  ChargerCommeArticleParArticle(2000, 9, "\x9C\xE6" "aA");
}

// A caller that reads an index in the middle of a load (a hook that looks a
// record up) finds it whole; the next insertions keep it so.
TEST(TableXiChargement, UnIndexLuPendantLeChargementEstBatiAvant) {
  TypeTableXi t = nullptr;
  DefinirTableChargee(t);
  XiDifererIndex(t);
  auto inserer = [&](std::int32_t cle, std::uint32_t unique, const char* nom) {
    ArticleCharge r{};
    r.Cle = cle;
    r.Unique = unique;
    r.Nom = nom;
    std::memcpy(t, &r, sizeof r);
    return XiInserer(t);
  };
  ASSERT_TRUE(inserer(5, 1, "b"));
  ASSERT_TRUE(inserer(3, 2, "a"));
  ASSERT_TRUE(XiIndexDifferes(t));
  ArticleCharge cle{};
  cle.Nom = "B";
  std::memcpy(t, &cle, sizeof cle);
  EXPECT_EQ(XiRechercher(t, 4), 2);
  EXPECT_EQ(StatutXi, 1);
  EXPECT_EQ(XiNumeroCourant(t), 1u);
  EXPECT_FALSE(XiIndexDifferes(t));
  ASSERT_TRUE(inserer(4, 3, "c"));
  ASSERT_FALSE(inserer(9, 4, "A")) << "a unique name after the build";
  EXPECT_EQ(IndexDoublonXi, 4);
  EXPECT_EQ(OrdreDe(t, 1), (V{2, 3, 1}));
  EXPECT_EQ(OrdreDe(t, 2), (V{3, 2, 1}));
  EXPECT_EQ(OrdreDe(t, 4), (V{2, 1, 3}));
  XiDetruireTable(t);
}

// A record refused on one unique key holds none of its others: the record
// after it with one of those keys stays, as it would have one by one; the
// refused records leave their numbers free, the highest compacted away.
TEST(TableXiChargement, UnRefusNeTientPasSesAutresCles) {
  TypeTableXi t = nullptr;
  DefinirTableChargee(t);
  XiDifererIndex(t);
  auto inserer = [&](std::uint32_t unique, const char* nom) {
    ArticleCharge r{};
    r.Unique = unique;
    r.Nom = nom;
    std::memcpy(t, &r, sizeof r);
    return XiInserer(t);
  };
  ASSERT_TRUE(inserer(1, "x"));
  ASSERT_TRUE(inserer(2, "X"));  // the name is taken: refused, unique 2 stays free
  ASSERT_TRUE(inserer(2, "y"));
  ASSERT_TRUE(inserer(1, "z"));  // unique 1 is taken: refused
  EXPECT_EQ(XiConstruireIndex(t), 2u);
  EXPECT_EQ(XiNombreArticles(t), 2u);
  EXPECT_EQ(OrdreDe(t, 0), (V{1, 3}));
  EXPECT_TRUE(OrdreDesNumerosGarde(t)) << "number 2 is free";
  EXPECT_EQ(OrdreDe(t, 4), (V{1, 3}));
  EXPECT_EQ(OrdreDe(t, 2), (V{3, 1}));
  EXPECT_EQ(XiEntete(t)->Libres.Lister(), V{2});
  EXPECT_FALSE(XiArticleExiste(t, 2));
  EXPECT_FALSE(XiArticleExiste(t, 4));
  ASSERT_TRUE(inserer(4, "w"));
  EXPECT_EQ(XiNumeroCourant(t), 2u) << "the lowest free number";
  XiDetruireTable(t);
}

// Each way of reading an index through an order that waits, right after a
// load ended with the unique keys alone (and index 1) built: the same answer,
// status, cursor and walk as on a table whose every order was kept record by
// record, and only the orders read are built. Index 5's keys repeat (equal
// keys lie in number order); a name is searched in another case; one record
// of the load is refused on a unique key.
struct CasOrdreEnAttente {
  const char* nom;
  std::vector<std::int32_t> lus;  // the waiting indexes (3, 5) the case reads
  std::function<std::vector<std::int64_t>(TypeTableXi)> lire;
};

class OrdreEnAttente : public ::testing::TestWithParam<CasOrdreEnAttente> {};

ArticleCharge ArticleEnAttente(std::int32_t k) {
  // Unique on index 4.
  static const char* const noms[] = {"mb", "ma", "Mc", "z", "", "md", "ab"};
  ArticleCharge r{};
  r.Cle = k % 5;
  r.Unique = std::uint32_t(1000 - k);
  r.Nom = (std::string(noms[k % 7]) + char('a' + k / 7)).c_str();
  r.Octet = std::uint8_t(k % 4);
  r.Memoire[0] = std::uint8_t(0x70 + k % 3 * 0x10);
  r.Cardinal = std::uint32_t(k % 2) * 0xFFFFFF00u;
  return r;
}

// The current record and the status, after a call.
std::vector<std::int64_t> Etat(TypeTableXi t, std::int64_t reponse) {
  return {reponse, StatutXi, XiNumeroCourant(t)};
}

std::vector<std::int64_t> Marche(TypeTableXi t, std::int32_t index, bool avant) {
  std::vector<std::int64_t> vus;
  for (bool present = avant ? XiAccederAuPremier(t, index) : XiAccederAuDernier(t, index); present;
       present = avant ? XiAccederAuSuivant(t, index) : XiAccederAuPrecedent(t, index))
    vus.push_back(XiNumeroCourant(t));
  return vus;
}

void PoserCle(TypeTableXi t, const char* nom, std::uint8_t octet) {
  ArticleCharge cle{};
  cle.Nom = nom;
  cle.Octet = octet;
  std::memcpy(t, &cle, sizeof cle);
}

TEST_P(OrdreEnAttente, MemeReponseQuUnOrdreTenuArticleParArticle) {
  const CasOrdreEnAttente& cas = GetParam();
  TypeTableXi modele = nullptr, charge = nullptr;
  DefinirTableChargee(modele);
  DefinirTableChargee(charge);
  XiConstruireALaFinDuChargement(charge, 1);
  XiDifererIndex(charge);
  for (std::int32_t k = 0; k < 40; ++k) {
    ArticleCharge r = ArticleEnAttente(k);
    if (k == 21) r.Unique = 1000 - 20;  // refused: a unique key taken
    std::memcpy(charge, &r, sizeof r);
    ASSERT_TRUE(XiInserer(charge));
    // The model takes a record in its place and deletes it after, so that
    // both number the same records alike (number 22 free).
    if (k == 21) r.Unique = 1;
    std::memcpy(modele, &r, sizeof r);
    ASSERT_TRUE(XiInserer(modele));
  }
  ASSERT_EQ(XiTerminerChargement(charge), 1u);
  ASSERT_TRUE(XiAccederArticle(modele, 22));
  ASSERT_TRUE(XiSupprimer(modele));
  ASSERT_EQ(XiNombreArticles(charge), 39u);
  ASSERT_EQ(XiNombreArticles(modele), 39u);
  ASSERT_FALSE(XiArticleExiste(charge, 22));
  ASSERT_TRUE(XiOrdreEnAttente(charge, 3) && XiOrdreEnAttente(charge, 5));
  ASSERT_FALSE(XiOrdreEnAttente(charge, 1) || XiOrdreEnAttente(charge, 2) || XiOrdreEnAttente(charge, 4));
  // The buffers as the load left them aside, the cursor on no record.
  XiAccederArticle(modele, 0);
  XiAccederArticle(charge, 0);

  EXPECT_EQ(cas.lire(charge), cas.lire(modele));
  for (std::int32_t n : {3, 5}) {
    const bool lu = std::find(cas.lus.begin(), cas.lus.end(), n) != cas.lus.end();
    EXPECT_EQ(XiOrdreEnAttente(charge, n), !lu) << "index " << n;
  }
  for (std::int32_t n = 0; n <= kIndexCharges; ++n) {
    EXPECT_EQ(OrdreDe(charge, n), OrdreDe(modele, n)) << "index " << n;
    EXPECT_TRUE(XiEntete(charge)->Index[std::size_t(n)].Ordre.Verifier()) << "index " << n;
  }
  XiDetruireTable(modele);
  XiDetruireTable(charge);
}

INSTANTIATE_TEST_SUITE_P(
    TableXiChargement, OrdreEnAttente,
    ::testing::Values(
        CasOrdreEnAttente{"Recherche", {3},
                          [](TypeTableXi t) {
                            PoserCle(t, "MBB", 3);
                            return Etat(t, XiRechercher(t, 3));
                          }},
        CasOrdreEnAttente{"RechercheSansEgal", {3},
                          [](TypeTableXi t) {
                            PoserCle(t, "mb", 9);
                            return Etat(t, XiRechercher(t, 3));
                          }},
        CasOrdreEnAttente{"NumeroSansBouger", {5},
                          [](TypeTableXi t) {
                            ArticleCharge cle = ArticleEnAttente(13);
                            std::memcpy(t, &cle, sizeof cle);
                            return Etat(t, XiChercherNumero(t, 5, t));
                          }},
        CasOrdreEnAttente{"MarcheEnAvant", {3}, [](TypeTableXi t) { return Marche(t, 3, true); }},
        CasOrdreEnAttente{"MarcheEnArriere", {5}, [](TypeTableXi t) { return Marche(t, 5, false); }},
        CasOrdreEnAttente{"PositionDUnArticle", {3},
                          [](TypeTableXi t) { return Etat(t, XiPositionArticle(t, 17, 3)); }},
        CasOrdreEnAttente{"PositionDuCourantPuisSuivant", {5},
                          [](TypeTableXi t) {
                            XiAccederArticle(t, 8);
                            const std::int32_t position = XiPositionCourante(t, 5);
                            std::vector<std::int64_t> vu = Etat(t, position);
                            vu.push_back(XiAccederAuSuivant(t, 5));
                            vu.push_back(XiNumeroCourant(t));
                            return vu;
                          }},
        CasOrdreEnAttente{"Iterateur", {3},
                          [](TypeTableXi t) {
                            PoserCle(t, "ma", 0);
                            TypeParcoursXi p;
                            XiInitialiserParcours(p, t, 3, t);
                            std::vector<std::int64_t> vus;
                            while (XiParcoursSuivant(p)) vus.push_back(p.Numero);
                            return vus;
                          }},
        CasOrdreEnAttente{"ParcoursAvecAction", {5},
                          [](TypeTableXi t) {
                            std::vector<std::int64_t> vus;
                            XiParcourirAvecContexte(
                                t, 5, nullptr,
                                [&](void*) {
                                  vus.push_back(XiNumeroCourant(t));
                                  return false;
                                },
                                {}, nullptr, true);
                            return vus;
                          }},
        // Changes while the orders wait: a creation, a key changed, a
        // deletion below the highest number, a duplicate of a unique key
        // refused; then the orders' first use.
        CasOrdreEnAttente{"ChangementsPuisMarches", {3, 5},
                          [](TypeTableXi t) {
                            std::vector<std::int64_t> vus;
                            ArticleCharge r = ArticleEnAttente(50);
                            std::memcpy(t, &r, sizeof r);
                            vus.push_back(XiInserer(t));
                            vus.push_back(XiNumeroCourant(t));
                            XiAccederArticle(t, 9);
                            ArticleCharge* courant = reinterpret_cast<ArticleCharge*>(XiTampon(t));
                            courant->Nom = "aa";
                            courant->Octet = 3;
                            courant->Cardinal = 7;
                            vus.push_back(XiModifier(t));
                            XiAccederArticle(t, 4);
                            vus.push_back(XiSupprimer(t));
                            r = ArticleEnAttente(51);
                            r.Unique = 1000 - 30;
                            std::memcpy(t, &r, sizeof r);
                            vus.push_back(XiInserer(t));
                            vus.push_back(StatutXi);
                            for (std::int64_t n : Marche(t, 3, true)) vus.push_back(n);
                            for (std::int64_t n : Marche(t, 5, false)) vus.push_back(n);
                            return vus;
                          }},
        CasOrdreEnAttente{"Copie", {},
                          [](TypeTableXi t) {
                            TypeTableXi copie = nullptr;
                            XiDupliquerTable(t, copie);
                            EXPECT_EQ(XiOrdreEnAttente(copie, 3), XiOrdreEnAttente(t, 3)) << "the copy waits too";
                            std::vector<std::int64_t> vus = Marche(copie, 3, true);
                            for (std::int64_t n : Marche(copie, 5, true)) vus.push_back(n);
                            XiDetruireTable(copie);
                            return vus;
                          }}),
    [](const ::testing::TestParamInfo<CasOrdreEnAttente>& info) { return std::string(info.param.nom); });

// Texts that repeat from one record to the next, in two fields that change
// at different records (and a text of the same length that differs, one that
// differs in case alone, an empty one): every order built at once is the
// order built record by record.
TEST(TableXiChargement, TextesRepetesDUnArticleAuSuivantCommeArticleParArticle) {
#pragma pack(push, 1)
  struct Article {
    TShortString<7> A;  // 0
    TShortString<7> B;  // 8
    std::uint8_t Rang;  // 16
  };
#pragma pack(pop)
  auto definir = [](TypeTableXi& t) {
    XiCreerTable(t, -1, sizeof(Article), 3);
    const TSegmentXi a{offsetof(Article, A), sizeof(TShortString<7>), &ComparerChainesCourtes};
    const TSegmentXi b{offsetof(Article, B), sizeof(TShortString<7>), &ComparerChainesCourtes};
    XiDefinirCle(t, 1, false, {a});
    XiDefinirCle(t, 2, false, {b, {offsetof(Article, Rang), 1, &ComparerOctetsInverse}});
    XiDefinirCle(t, 3, false, {b, a});
  };
  const std::vector<std::pair<const char*, const char*>> articles = {
      {"mb", "q"}, {"mb", "q"}, {"ma", "q"}, {"ma", "r"}, {"ma", "r"}, {"MB", "s"}, {"mb", "s"},
      {"z", "s"},  {"z", ""},   {"", ""},    {"", "q"},   {"mb", "Q"}, {"mb", "Q"}, {"ab", "Q"},
  };
  TypeTableXi unParUn = nullptr, enUneFois = nullptr;
  definir(unParUn);
  definir(enUneFois);
  XiDifererIndex(enUneFois);
  ASSERT_TRUE(XiIndexDifferes(enUneFois));
  for (std::size_t k = 0; k < articles.size(); ++k) {
    Article r{};
    r.A = articles[k].first;
    r.B = articles[k].second;
    r.Rang = std::uint8_t(k % 3);
    for (TypeTableXi t : {unParUn, enUneFois}) {
      std::memcpy(t, &r, sizeof r);
      ASSERT_TRUE(XiInserer(t)) << k;
    }
  }
  EXPECT_EQ(XiConstruireIndex(enUneFois), 0u);
  for (std::int32_t n = 1; n <= 3; ++n) EXPECT_EQ(OrdreDe(enUneFois, n), OrdreDe(unParUn, n)) << "index " << n;
  EXPECT_EQ(OrdreDe(enUneFois, 1), (V{10, 11, 14, 3, 4, 5, 1, 2, 6, 7, 12, 13, 8, 9})) << "case set aside";
  XiDetruireTable(unParUn);
  XiDetruireTable(enUneFois);
}

// A load whose unique keys hold no key twice leaves their orders waiting too;
// the first insertion or change after it checks its keys on them all the
// same. Each case loads the same records into a table that inserts one by
// one and into one that loads, then makes the same change in both: the same
// status and index refused, the same records kept, the same orders. Texts
// equal once case is folded are the same key (index 4), so that a check on
// the texts' bytes would let them through.
struct CasUniquesApresChargement {
  const char* nom;
  std::vector<std::pair<std::uint32_t, const char*>> fichier;  // Unique, Nom
  std::uint32_t refusesALaLecture;
  // The change after the load: an insertion, or record `numero` given new keys.
  std::uint32_t numero;
  std::pair<std::uint32_t, const char*> cles;
  std::int32_t statut;
  std::int32_t indexEnDoublon;
};

class UniquesApresChargement : public ::testing::TestWithParam<CasUniquesApresChargement> {};

TEST_P(UniquesApresChargement, UneCleTenueDeuxFoisEstRefuseeCommeArticleParArticle) {
  const CasUniquesApresChargement& cas = GetParam();
  TypeTableXi unParUn = nullptr, charge = nullptr;
  DefinirTableChargee(unParUn);
  DefinirTableChargee(charge);
  XiConstruireALaFinDuChargement(charge, 1);
  XiDifererIndex(charge);
  auto poser = [](TypeTableXi t, std::pair<std::uint32_t, const char*> cles, std::int32_t rang) {
    ArticleCharge r{};
    r.Cle = rang % 3;
    r.Unique = cles.first;
    r.Nom = cles.second;
    r.Octet = std::uint8_t(rang % 2);
    std::memcpy(t, &r, sizeof r);
  };
  std::uint32_t refuses = 0;
  for (std::size_t k = 0; k < cas.fichier.size(); ++k) {
    poser(unParUn, cas.fichier[k], std::int32_t(k));
    refuses += XiInserer(unParUn) ? 0 : 1;
    poser(charge, cas.fichier[k], std::int32_t(k));
    ASSERT_TRUE(XiInserer(charge)) << k;
  }
  ASSERT_EQ(refuses, cas.refusesALaLecture);
  ASSERT_EQ(XiTerminerChargement(charge), cas.refusesALaLecture);
  const bool sansDoublon = cas.refusesALaLecture == 0;
  EXPECT_EQ(XiOrdreEnAttente(charge, 2), sansDoublon);
  EXPECT_EQ(XiOrdreEnAttente(charge, 4), sansDoublon);
  EXPECT_FALSE(XiOrdreEnAttente(charge, 1));
  std::int32_t statuts[2], doublons[2];
  const TypeTableXi tables[2] = {unParUn, charge};
  for (int i = 0; i < 2; ++i) {
    TypeTableXi t = tables[i];
    if (cas.numero != 0) {
      ASSERT_TRUE(XiAccederArticle(t, cas.numero));
      poser(t, cas.cles, 7);
      XiModifier(t);
    } else {
      poser(t, cas.cles, 7);
      XiInserer(t);
    }
    statuts[i] = StatutXi;
    doublons[i] = IndexDoublonXi;
  }
  EXPECT_EQ(statuts[0], cas.statut);
  EXPECT_EQ(statuts[1], cas.statut);
  if (cas.indexEnDoublon != 0) {
    EXPECT_EQ(doublons[0], cas.indexEnDoublon);
    EXPECT_EQ(doublons[1], cas.indexEnDoublon);
  }
  ASSERT_EQ(XiNombreArticles(charge), XiNombreArticles(unParUn));
  for (std::int32_t n = 0; n <= kIndexCharges; ++n) {
    EXPECT_EQ(Contenus(charge, n), Contenus(unParUn, n)) << "index " << n;
    EXPECT_TRUE(XiEntete(charge)->Index[std::size_t(n)].Ordre.Verifier()) << "index " << n;
  }
  XiDetruireTable(unParUn);
  XiDetruireTable(charge);
}

const std::vector<std::pair<std::uint32_t, const char*>> kFichierSansDoublon = {
    {7, "ab"}, {0x80000001u, "Ba"}, {3, "\xE9t"}, {9, "et"}, {1, ""}, {12, "abc"}, {5, "b a"}};

INSTANTIATE_TEST_SUITE_P(
    TableXiChargement, UniquesApresChargement,
    ::testing::Values(
        CasUniquesApresChargement{"InsertionDUnNombrePris", kFichierSansDoublon, 0, 0, {9, "neuf"}, XI_DOUBLON_INSERTION, 2},
        CasUniquesApresChargement{"InsertionDUnNomPrisAUneCassePres", kFichierSansDoublon, 0, 0, {4, "AB"},
                                  XI_DOUBLON_INSERTION, 4},
        CasUniquesApresChargement{"InsertionDeClesLibres", kFichierSansDoublon, 0, 0, {4, "zz"}, 1, 0},
        CasUniquesApresChargement{"ChangementVersUnNomPris", kFichierSansDoublon, 0, 5, {1, "bA"},
                                  XI_DOUBLON_MODIFICATION, 4},
        CasUniquesApresChargement{"ChangementVersUnNombrePris", kFichierSansDoublon, 0, 2, {12, "Ba"},
                                  XI_DOUBLON_MODIFICATION, 2},
        CasUniquesApresChargement{"ChangementGardantSesCles", kFichierSansDoublon, 0, 6, {12, "ABC"}, 0, 0},
        CasUniquesApresChargement{"NomEnDoubleAUneCassePresDansLeFichier",
                                  {{7, "ab"}, {8, "x"}, {9, "AB"}, {10, "Ab"}, {11, "y"}}, 2, 0, {12, "X"},
                                  XI_DOUBLON_INSERTION, 4},
        CasUniquesApresChargement{"NombreEnDoubleDansLeFichier", {{7, "a"}, {8, "b"}, {7, "c"}}, 1, 0, {8, "d"},
                                  XI_DOUBLON_INSERTION, 2},
        // A ligature weighs as its letters, a soft hyphen nothing: texts whose
        // keys the general routine makes, equal to plain ones.
        CasUniquesApresChargement{"NomEnDoubleParUneLigatureDansLeFichier",
                                  {{7, "c\x9C"}, {8, "x"}, {9, "COE"}, {10, "a\xAD" "b"}, {11, "AB"}}, 2, 0, {12, "X"},
                                  XI_DOUBLON_INSERTION, 4},
        CasUniquesApresChargement{"InsertionEnLettresDUneLigaturePrise", {{7, "c\x9C"}, {8, "a\xAD" "b"}}, 0, 0,
                                  {9, "Coe"}, XI_DOUBLON_INSERTION, 4}),
    [](const ::testing::TestParamInfo<CasUniquesApresChargement>& info) { return std::string(info.param.nom); });

// Nothing waits where a key has no sort key or the table holds records.
TEST(TableXiChargement, RienNEstDiffereSansCleDeTriNiSurUneTableRemplie) {
  TypeTableXi reels = nullptr;
  XiCreerTable(reels, -1, 16, 1);
  XiDefinirCle(reels, 1, false, {{0, 8, &ComparerTableauxReels}});
  XiDifererIndex(reels);
  EXPECT_FALSE(XiIndexDifferes(reels));
  XiDetruireTable(reels);
  TypeTableXi t = nullptr;
  DefinirTableChargee(t);
  ArticleCharge r{};
  r.Nom = "a";
  std::memcpy(t, &r, sizeof r);
  ASSERT_TRUE(XiInserer(t));
  XiDifererIndex(t);
  EXPECT_FALSE(XiIndexDifferes(t));
  XiDetruireTable(t);
  // A table with a maximum refuses a record over it at once, which a later
  // refusal could not give back.
  TypeTableXi bornee = nullptr;
  XiCreerTable(bornee, 10, 8, 1);
  XiDefinirCle(bornee, 1, true, {{0, 4, &ComparerEntiers}});
  XiDifererIndex(bornee);
  EXPECT_FALSE(XiIndexDifferes(bornee));
  XiDetruireTable(bornee);
}

// Pages taken at once for a load: the records read and change as in any
// table, and a page the table gives back (its memory returned to the
// system) reads as zeros when it is taken again, while the records of the
// page before it, which shares a system page with it, are untouched
// (22-byte records: pages do not end on the system's page boundaries).
TEST_F(Table, PagesReserveesRenduesEtReprisesSansToucherLeursVoisines) {
  XiReserverArticles(t, 3 * 1024);
  const std::int32_t parPage = XiEntete(t)->ArticlesParPage;
  ASSERT_EQ(parPage, 1024);
  const auto n = std::uint32_t(2 * parPage + 5);
  for (std::uint32_t i = 1; i <= n; ++i) Inserer(std::int32_t(i % 7), i, "nom", std::uint8_t(i));
  ASSERT_EQ(XiEntete(t)->NombrePages, 3);
  // The third page's records go: the page goes back.
  for (std::uint32_t i = n; i > std::uint32_t(2 * parPage); --i) {
    ASSERT_TRUE(XiAccederArticle(t, i));
    ASSERT_TRUE(XiSupprimer(t));
  }
  ASSERT_EQ(XiEntete(t)->NombrePages, 2);
  const std::uint32_t nouveau = Inserer(99, 100000, "dernier", 0xAB);
  ASSERT_EQ(nouveau, std::uint32_t(2 * parPage + 1));
  ASSERT_EQ(XiEntete(t)->NombrePages, 3);
  const TypePageXi& page = XiEntete(t)->Pages[2];
  const std::size_t longueur = std::size_t(XiEntete(t)->LongueurArticle);
  const std::size_t taille = std::size_t(XiEntete(t)->TaillePage);
  EXPECT_TRUE(std::all_of(page.Octets + longueur, page.Octets + taille, [](std::uint8_t o) { return o == 0; }))
      << "the slots of the records deleted and those never written read as zeros";
  for (std::uint32_t i = 1; i <= std::uint32_t(2 * parPage); ++i) {
    ASSERT_TRUE(XiAccederArticle(t, i));
    ASSERT_EQ(+Tampon().Unique, i);
    ASSERT_EQ(+Tampon().Octet, +std::uint8_t(i));
  }
  ASSERT_TRUE(XiAccederArticle(t, nouveau));
  EXPECT_EQ(+Tampon().Unique, 100000u);
  // Searches find the records of either kind of page.
  Remplir(0, 2 * std::uint32_t(parPage));
  EXPECT_EQ(XiRechercher(t, 2), 2 * parPage);
  EXPECT_EQ(StatutXi, 1);
  EXPECT_EQ(XiNumeroCourant(t), 2u * std::uint32_t(parPage));
  // Past the room taken, pages come one by one.
  for (std::uint32_t i = 1; i <= std::uint32_t(parPage); ++i) Inserer(1, 200000 + i);
  EXPECT_EQ(XiEntete(t)->NombrePages, 4);
  EXPECT_EQ(XiNombreArticles(t), 3u * std::uint32_t(parPage) + 1);
}

// A copy holds the same bytes in every page, up to the page's end: the
// slots past the last number read as zeros in both.
TEST_F(Table, CopieDUneTableReserveeOctetPourOctet) {
  XiReserverArticles(t, 4000);
  for (std::uint32_t i = 1; i <= 1500; ++i) Inserer(std::int32_t(i), i, "x", 7);
  ASSERT_TRUE(XiAccederArticle(t, 1500));
  ASSERT_TRUE(XiSupprimer(t));
  ASSERT_TRUE(XiAccederArticle(t, 20));
  ASSERT_TRUE(XiSupprimer(t));
  TypeTableXi copie = nullptr;
  XiDupliquerTable(t, copie);
  const TypeEnteteXi* e = XiEntete(t);
  const TypeEnteteXi* c = XiEntete(copie);
  ASSERT_EQ(c->NombrePages, e->NombrePages);
  for (std::int32_t p = 0; p < e->NombrePages; ++p)
    EXPECT_EQ(std::memcmp(c->Pages[std::size_t(p)].Octets, e->Pages[std::size_t(p)].Octets, std::size_t(e->TaillePage)),
              0)
        << "page " << p;
  Inserer(5000, 5000);
  EXPECT_EQ(XiNombreArticles(copie), 1498u);
  EXPECT_FALSE(XiArticleExiste(copie, 20));
  XiDetruireTable(copie);
}
