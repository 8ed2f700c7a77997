/*
 * Tests three containers of unsigned 32-bit values: a plain table handled by free functions, the
 * serialisable class TTableauIndices, and a set whose copies share storage until one of them
 * changes. Positions start at 1 in the first two and at 0 in the set, so expected positions differ
 * by one. Sorted insertion and binary search assume ascending unsigned order, while the append
 * functions keep the order given. Later tests compare searches with a linear answer and sorting
 * with the standard library, then check the trace text.
 */
#include "kernel/values/TableauIndices.h"
#include "kernel/traces/Traceur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "support/CasRecherche.h"

namespace {

// Owns a plain table for the length of a test.
struct Table {
  // Must be initialised before any other table function uses it and released at the end, which the
  // constructors and the destructor take care of.
  TypeTableInd t;
  Table() { InitialiserTableInd(t); }
  // Appends in the order given, without sorting, so a test that needs an ordered table must pass
  // ordered values.
  explicit Table(std::vector<std::uint32_t> valeurs) {
    InitialiserTableInd(t);
    for (auto v : valeurs) AjouterTableInd(v, t);
  }
  ~Table() { LibererTableInd(t); }
  std::vector<std::uint32_t> Valeurs() const { return std::vector<std::uint32_t>(t.Valeurs, t.Valeurs + t.Nombre); }
};

}  // namespace

TEST(TableInd, RechercheSurTableVideOuAuDelaDonnePositionDInsertion) {
  Table vide;
  std::int32_t p = -1;
  EXPECT_FALSE(ChercherTableInd(3, vide.t, p));
  // On a miss, p receives the position where the value would have to go: 1 in an empty table,
  // Nombre + 1 past the last value.
  EXPECT_EQ(p, 1);
  Table t({2, 4, 6});
  EXPECT_FALSE(ChercherTableInd(9, t.t, p));
  EXPECT_EQ(p, 4);
  EXPECT_FALSE(ChercherTableInd(3, t.t, p));
  EXPECT_EQ(p, 2);
  EXPECT_TRUE(ChercherTableInd(6, t.t, p));
  EXPECT_EQ(p, 3);
}

TEST(TableInd, ValeursNegativesSontClasseesCommeNonSignees) {
  Table t;
  EXPECT_TRUE(InsererTableInd(1, t.t));
  // -1 becomes 0xFFFFFFFF and therefore sorts last.
  EXPECT_TRUE(InsererTableInd(std::uint32_t(-1), t.t));
  EXPECT_TRUE(InsererTableInd(7, t.t));
  EXPECT_EQ(t.Valeurs(), (std::vector<std::uint32_t>{1, 7, 0xFFFFFFFFu}));
  EXPECT_FALSE(InsererTableInd(7, t.t));
  EXPECT_EQ(t.t.Nombre, 3);
  // The plain insertion refuses a value already present; this variant stores it beside its equal.
  EXPECT_TRUE(InsererTableIndDoublon(7, t.t));
  EXPECT_EQ(t.Valeurs(), (std::vector<std::uint32_t>{1, 7, 7, 0xFFFFFFFFu}));
}

TEST(TableInd, CapaciteCroitEtDecroitParCinq) {
  Table t;
  for (std::uint32_t v = 1; v <= 6; ++v) AjouterTableInd(v, t.t);
  // Capacity moves in steps of five, so six values need ten slots, and going back to five values
  // gives five slots up.
  EXPECT_EQ(t.t.Capacite, 10);
  SupprimerTableInd(1, t.t);
  EXPECT_EQ(t.t.Capacite, 5);
  EXPECT_EQ(t.Valeurs(), (std::vector<std::uint32_t>{2, 3, 4, 5, 6}));
  for (int k = 0; k < 5; ++k) SupprimerTableInd(1, t.t);
  EXPECT_EQ(t.t.Capacite, 0);
  // Removing the last value frees the storage, and a later append must be able to start again from
  // a null pointer.
  EXPECT_EQ(t.t.Valeurs, nullptr);
  EXPECT_TRUE(AjouterTableInd(9, t.t));
  EXPECT_EQ(t.t.Capacite, 5);
  EXPECT_EQ(t.Valeurs(), (std::vector<std::uint32_t>{9}));
}

TEST(TableInd, ParcoursSansArretVisiteToutEtFinitAuNombre) {
  Table t({5, 6, 7});
  std::vector<std::uint32_t> vus;
  std::int32_t p = -1;
  // The callback stops the walk by returning true. A completed walk leaves p at the count, which
  // is also what stopping on the last value would give, so only the result tells the two apart.
  bool r = ParcourirTableInd(
      t.t, [](std::uint32_t v, void* d) { static_cast<std::vector<std::uint32_t>*>(d)->push_back(v); return false; },
      &vus, p);
  EXPECT_FALSE(r);
  EXPECT_EQ(p, 3);
  EXPECT_EQ(vus, (std::vector<std::uint32_t>{5, 6, 7}));
  r = ParcourirTableInd(t.t, [](std::uint32_t v, void*) { return v == 6; }, nullptr, p);
  EXPECT_TRUE(r);
  EXPECT_EQ(p, 2);
  Table vide;
  EXPECT_FALSE(ParcourirTableInd(vide.t, [](std::uint32_t, void*) { return true; }, nullptr, p));
  // An empty table never calls the callback and sets p to 0.
  EXPECT_EQ(p, 0);
}

TEST(TableInd, FusionGardeLesCommunsUneFois) {
  Table source({2, 5, 9});
  Table destination({1, 5, 7});
  // The second table receives the union; the first is only read.
  FusionnerTableInd(source.t, destination.t);
  EXPECT_EQ(destination.Valeurs(), (std::vector<std::uint32_t>{1, 2, 5, 7, 9}));
}

// A removal leaves the old value in the slot past the count: the merge must
// not take it for a value already present.
TEST(TableInd, FusionIgnoreLesCasesAuDelaDuNombre) {
  Table destination({1, 9});
  SupprimerTableInd(2, destination.t);
  // Index 1 is beyond the count of 1 but still inside the five allocated slots, so this write is
  // valid.
  destination.t.Valeurs[1] = 9;  // what a stale slot can hold
  Table source({9});
  FusionnerTableInd(source.t, destination.t);
  EXPECT_EQ(destination.Valeurs(), (std::vector<std::uint32_t>{1, 9}));
}

TEST(TableInd, IntersectionEtSoustraction) {
  Table a({1, 2, 3});
  Table b({2, 4});
  // The first table is reduced to the common values, and the result is false when none remain.
  EXPECT_TRUE(IntersecterTableInd(a.t, b.t));
  EXPECT_EQ(a.Valeurs(), (std::vector<std::uint32_t>{2}));
  Table c({1, 2, 3});
  Table vide;
  EXPECT_FALSE(IntersecterTableInd(c.t, vide.t));
  EXPECT_EQ(c.t.Nombre, 0);
  Table d({1, 2, 3, 4});
  Table e({2, 4, 8});
  // The arguments are the other way round from the intersection: the values of the first table are
  // taken out of the second.
  SoustraireTableInd(e.t, d.t);
  EXPECT_EQ(d.Valeurs(), (std::vector<std::uint32_t>{1, 3}));
}

TEST(TableInd, ComparaisonParNombrePuisValeursNonSignees) {
  Table a({1, 2});
  Table b({1, 2, 3});
  Table c({1, std::uint32_t(-1)});
  EXPECT_EQ(ComparerTableInd(a.t, b.t), -1);
  EXPECT_EQ(ComparerTableInd(b.t, a.t), 1);
  // The counts are equal, so the values decide: 2 is below 0xFFFFFFFF, although -1 would be
  // smaller if read as signed.
  EXPECT_EQ(ComparerTableInd(a.t, c.t), -1);
  EXPECT_EQ(ComparerTableInd(a.t, a.t), 0);
}

TEST(TableInd, TriRangeEnOrdreNonSigne) {
  Table t({9, std::uint32_t(-2), 3, 3, 0, 7, 1});
  TrierTableInd(t.t);
  EXPECT_EQ(t.Valeurs(), (std::vector<std::uint32_t>{0, 1, 3, 3, 7, 9, 0xFFFFFFFEu}));
}

TEST(TableInd, TamponPorteLeNombrePuisLesValeursEnPetitBoutiste) {
  Table vide;
  std::int32_t taille = 0;
  std::vector<std::uint8_t> tampon;
  TableIndEnTampon(vide.t, taille, tampon);
  // Even an empty table writes its four-byte count.
  EXPECT_EQ(taille, 4);
  EXPECT_EQ(tampon, (std::vector<std::uint8_t>{0, 0, 0, 0}));
  Table t({0x01020304, 0xFFFFFFFF});
  TableIndEnTampon(t.t, taille, tampon);
  EXPECT_EQ(tampon, (std::vector<std::uint8_t>{2, 0, 0, 0, 4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF}));
  TypeTableInd relu;
  // Filled without a prior InitialiserTableInd, and released by hand because no Table owns it. The
  // returned pointer is just past what was read: 4 + 2 * 4 = 12 bytes.
  const std::uint8_t* fin = TableIndDepuisTampon(tampon.data(), tampon.size(), relu);
  EXPECT_EQ(fin, tampon.data() + 12);
  EXPECT_EQ(ComparerTableInd(relu, t.t), 0);
  LibererTableInd(relu);
}

TEST(TableInd, TamponAuNombreExcessifNeLitPasAuDelaDeSaTaille) {
  // The count claims 2147483647 values, but after its four bytes only one value fits. The reader
  // keeps that one, whereas the stream reader of TTableauIndices rejects such input.
  std::vector<std::uint8_t> tampon{0xFF, 0xFF, 0xFF, 0x7F, 5, 0, 0, 0};
  TypeTableInd t;
  TableIndDepuisTampon(tampon.data(), tampon.size(), t);
  EXPECT_EQ(t.Nombre, 1);
  EXPECT_EQ(t[1], 5u);
  LibererTableInd(t);
}

TEST(TableauIndices, InsertionAuDelaDuNombreCompleteParDesZeros) {
  TTableauIndices t(16);
  // The arguments are the value, then its position. Position 4 in an empty array creates three
  // zeros in front of it; position 0 is refused.
  EXPECT_TRUE(t.Inserer(42, 4));
  EXPECT_EQ(t.Nombre(), 4);
  EXPECT_EQ(t.Element(1), 0u);
  EXPECT_EQ(t.Element(3), 0u);
  EXPECT_EQ(t.Element(4), 42u);
  EXPECT_FALSE(t.Inserer(1, 0));
  EXPECT_EQ(t.Nombre(), 4);
}

TEST(TableauIndices, SuppressionHorsBornesNeRetireRien) {
  TTableauIndices t(4);
  // Ajouter sorts, so the array holds 1, 2, 3 and the attempts at 0, 4 and -1 fall just outside
  // it.
  for (std::uint32_t v : {3u, 1u, 2u}) t.Ajouter(v);
  t.SupprimerPosition(0);
  t.SupprimerPosition(4);
  t.SupprimerPosition(-1);
  ASSERT_EQ(t.Nombre(), 3);
  EXPECT_EQ(t.Element(3), 3u);
  t.SupprimerPosition(3);
  EXPECT_EQ(t.Nombre(), 2);
  EXPECT_EQ(t.Element(2), 2u);
}

TEST(TableauIndices, CapaciteSuitLePas) {
  // The constructor argument is the growth step: three values need two steps, hence 4, and the
  // capacity falls back to 0 once the array is empty.
  TTableauIndices t(2);
  for (std::uint32_t v = 1; v <= 3; ++v) t.Ajouter(v);
  EXPECT_EQ(t.Capacite(), 4);
  EXPECT_TRUE(t.Retirer(2));
  EXPECT_EQ(t.Capacite(), 2);
  EXPECT_FALSE(t.Retirer(2));
  t.Retirer(1);
  t.Retirer(3);
  EXPECT_EQ(t.Capacite(), 0);
}

TEST(TableauIndices, AjoutTrieEtEmpilementEnFin) {
  TTableauIndices t(16);
  EXPECT_TRUE(t.Ajouter(5));
  EXPECT_TRUE(t.Ajouter(std::uint32_t(-1)));
  EXPECT_TRUE(t.Ajouter(2));
  EXPECT_FALSE(t.Ajouter(5));
  // Empiler puts the value at the end whatever the order, so 1 follows 0xFFFFFFFF and the array is
  // no longer sorted; a binary search on it can't be relied on.
  EXPECT_TRUE(t.Empiler(1));
  ASSERT_EQ(t.Nombre(), 4);
  EXPECT_EQ(t.Element(1), 2u);
  EXPECT_EQ(t.Element(3), 0xFFFFFFFFu);
  EXPECT_EQ(t.Element(4), 1u);
  // The copy takes over the growth step as well as the values.
  TTableauIndices copie(&t);
  EXPECT_EQ(copie.Pas(), 16);
  EXPECT_EQ(copie.Nombre(), 4);
  EXPECT_EQ(copie.Element(4), 1u);
}

TEST(TableauIndices, FormeSerialiseeEstLeNombrePuisLesValeurs) {
  TTableauIndices t(16);
  t.Ajouter(0x0A0B0C0D);
  t.Ajouter(1);
  TBinaryFormatter f;
  t.Serialiser(f, nullptr);
  std::vector<std::uint8_t> octets(f.Memoire(), f.Memoire() + f.Taille());
  // The growth step isn't part of the stream, which is why an array created with step 0 ends up
  // with the default of 16 after reading.
  EXPECT_EQ(octets, (std::vector<std::uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A}));
  f.DefinirPosition(0);
  TTableauIndices relu(0);
  relu.Deserialiser(f, nullptr);
  EXPECT_EQ(relu.Pas(), 16);
  EXPECT_EQ(relu.Capacite(), 16);
  ASSERT_EQ(relu.Nombre(), 2);
  EXPECT_EQ(relu.Element(2), 0x0A0B0C0Du);
}

struct CasNombreLu {
  const char* Nom;
  std::vector<std::uint8_t> Octets;
  std::int32_t Nombre;
  bool Echec;
};

class NombreLuDuFlux : public ::testing::TestWithParam<CasNombreLu> {};

// A count the stream cannot hold marks the read failed, as a string's length
// does, and allocates nothing; the values that are there are not taken.
TEST_P(NombreLuDuFlux, NombreAuDelaDuFluxMarqueLaLectureEchoueeSansAllouer) {
  const CasNombreLu& c = GetParam();
  TBinaryFormatter f;
  f.EcrireTampon(c.Octets.data(), std::int32_t(c.Octets.size()));
  f.DefinirPosition(0);
  TTableauIndices relu(16);
  // Gives the array earlier content, so the test also proves that a failed read empties it.
  relu.Ajouter(9);
  relu.Deserialiser(f, nullptr);
  EXPECT_EQ(f.LectureEchouee(), c.Echec);
  EXPECT_EQ(relu.Nombre(), c.Nombre);
  if (c.Nombre == 0) {
    EXPECT_EQ(relu.Capacite(), 0);
  }
}

// The count 0x40000000 matters because four times it is exactly 2 to the 32nd, which wraps to 0 in
// 32 bits and would slip through a size check done that way. A count of zero is a valid empty
// array, not a failure, and a last value missing one byte invalidates the whole read.
INSTANTIATE_TEST_SUITE_P(
    TableauIndices, NombreLuDuFlux,
    ::testing::Values(CasNombreLu{"DeuxPuissanceTrentePourUneValeur", {0, 0, 0, 0x40, 7, 0, 0, 0}, 0, true},
                      CasNombreLu{"UneValeurDeTrop", {2, 0, 0, 0, 7, 0, 0, 0}, 0, true},
                      CasNombreLu{"ValeurTronquee", {1, 0, 0, 0, 7, 0, 0}, 0, true},
                      CasNombreLu{"NombreNegatif", {0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0}, 0, true},
                      CasNombreLu{"NombreNul", {0, 0, 0, 0}, 0, false},
                      CasNombreLu{"NombreExact", {1, 0, 0, 0, 7, 0, 0, 0}, 1, false}),
    [](const ::testing::TestParamInfo<CasNombreLu>& i) { return std::string(i.param.Nom); });

TEST(TableauIndices, EnregistreSousSonNomDeClasse) {
  EXPECT_EQ(TGestionnaireNomsDeClasse::TrouverClasse("TTableauIndices"), &TTableauIndices::Classe());
}

#include "kernel/values/TemplateEnsemble.h"

TEST(Ensemble, AjoutTrieSansDoublon) {
  TEMPLATE_ENSEMBLE e;
  for (std::uint32_t v : {5u, 1u, 0xFFFFFFFFu, 3u, 5u}) e.Ajouter(v);
  ASSERT_EQ(e.Nombre(), 4);
  EXPECT_EQ(e.Element(0), 1u);
  EXPECT_EQ(e.Element(2), 5u);
  // Negative indexes count from the end, so -1 is the last element.
  EXPECT_EQ(e.Element(-1), 0xFFFFFFFFu);
  EXPECT_EQ(e.Longueur(), 21);  // grows by the gap and 20 more
  std::int32_t i = -1;
  EXPECT_TRUE(e.Chercher(3, i));
  EXPECT_EQ(i, 1);
  EXPECT_FALSE(e.Chercher(4, i));
  EXPECT_EQ(i, 2);
  // The third argument is the index to start from, so the 1 at index 0 is not seen and the
  // insertion place is the starting index.
  EXPECT_FALSE(e.Chercher(1, i, 1));
  EXPECT_EQ(i, 1);
}

TEST(Ensemble, IndexHorsDomaineLeveErreurIntervalle) {
  TEMPLATE_ENSEMBLE e;
  EXPECT_THROW(e.Element(0), ERangeError);
  e.Ajouter(7);
  EXPECT_THROW(e.Element(1), ERangeError);
  EXPECT_THROW(e.Element(-2), ERangeError);
  // With one element, index 2 would leave a gap, which is refused here, whereas TTableauIndices
  // fills it with zeros.
  EXPECT_THROW(e.Inserer(2, 9), ERangeError);
  e.Inserer(-1, 4);  // counts from the end: before the last
  EXPECT_EQ(e.Element(0), 4u);
  EXPECT_EQ(e.Element(1), 7u);
}

TEST(Ensemble, CopiePartageeJusquAuPremierChangement) {
  TEMPLATE_ENSEMBLE a;
  a.Ajouter(1);
  a.Ajouter(2);
  TEMPLATE_ENSEMBLE b = a;
  EXPECT_TRUE(b.Partage());
  // The first change gives b its own storage, so a must keep two values.
  b.Ajouter(3);
  EXPECT_FALSE(b.Partage());
  EXPECT_EQ(a.Nombre(), 2);
  EXPECT_EQ(b.Nombre(), 3);
  // By now a is independent too: adding 0 in front of its values must not move those of b.
  a.Ajouter(0);
  EXPECT_EQ(a.Element(0), 0u);
  EXPECT_EQ(b.Element(0), 1u);
  b.Vider();
  EXPECT_EQ(b.Nombre(), 0);
  EXPECT_EQ(a.Nombre(), 3);
}

TEST(TableauIndices, ReluParSonNomDeClasseAvecLePasParDefaut) {
  TTableauIndices t(512);
  t.Ajouter(9);
  t.Ajouter(4);
  TBinaryFormatter f;
  f.EcrireObjet(&t, nullptr);
  f.DefinirPosition(0);
  std::unique_ptr<TTableauIndices> relu(f.LireObjet<TTableauIndices>());
  ASSERT_NE(relu, nullptr);
  // The stream carries no step, so the 512 of the original is lost and the default applies.
  EXPECT_EQ(relu->Pas(), 16);
  ASSERT_EQ(relu->Nombre(), 2);
  EXPECT_EQ(relu->Element(1), 4u);
  EXPECT_EQ(relu->Element(2), 9u);
}

// ---------------------------------------------------------------------------
// Searches against the linear answer, and the sort against std::stable_sort.

namespace {

class RechercheTableInd : public ::testing::TestWithParam<CasRecherche> {};

// The place given for an equal value was wherever the halving met one; an
// insertion or a removal among duplicates needs the first.
TEST_P(RechercheTableInd, PremierEgalSinonPlaceDInsertion) {
  const CasRecherche& c = GetParam();
  Table t;
  TTableauIndices objet(4);
  TEMPLATE_ENSEMBLE ensemble;
  // All three are filled by appending, which keeps duplicates and the order of the case; the
  // sorted additions would drop the repeats under test.
  for (std::int32_t v : c.Valeurs) {
    AjouterTableInd(std::uint32_t(v), t.t);
    objet.Empiler(std::uint32_t(v));
    ensemble.Inserer(ensemble.Nombre(), std::uint32_t(v));
  }
  const std::uint32_t cherchee = std::uint32_t(c.Cherchee);
  std::int32_t p = -1;
  EXPECT_EQ(ChercherTableInd(cherchee, t.t, p), c.Present());
  // Premier is a zero-based index, hence the + 1 for the containers that count from 1.
  EXPECT_EQ(p, c.Premier() + 1);
  // The direct table search is called only when there is a value to look at; the method of the
  // class is also tried on an empty array.
  if (!c.Valeurs.empty()) {
    EXPECT_EQ(RechercheDichotomiqueTableInd(cherchee, t.t), c.Premier() + 1);
  }
  p = -1;
  EXPECT_EQ(objet.Chercher(cherchee, p), c.Present());
  EXPECT_EQ(p, c.Premier() + 1);
  EXPECT_EQ(objet.RechercheDichotomique(cherchee), c.Premier() + 1);
  p = -1;
  EXPECT_EQ(ensemble.Chercher(cherchee, p), c.Present());
  EXPECT_EQ(p, c.Premier());
  // From a later index, the values before it are not looked at.
  const std::int32_t debut = std::int32_t(c.Valeurs.size()) / 2;
  // Recomputes the answer by a plain scan from the middle: the first value that is not below the
  // one searched for, or the end.
  std::int32_t attendu = debut;
  while (attendu < std::int32_t(c.Valeurs.size()) && c.Valeurs[std::size_t(attendu)] < c.Cherchee) ++attendu;
  const bool present = attendu < std::int32_t(c.Valeurs.size()) && c.Valeurs[std::size_t(attendu)] == c.Cherchee;
  EXPECT_EQ(ensemble.Chercher(cherchee, p, debut), present);
  EXPECT_EQ(p, attendu);
}

INSTANTIATE_TEST_SUITE_P(Cas, RechercheTableInd, ::testing::ValuesIn(CasDeRecherche()),
                         [](const auto& info) { return NomDuCas(info.param); });

// Inputs that a quicksort pivoting on an end element, or recursing on one
// side only, handles badly.
struct EntreeDeTri {
  const char* Nom;
  std::vector<std::uint32_t> (*Fabriquer)(std::uint32_t n);
};

std::vector<std::uint32_t> Triee(std::uint32_t n) {
  std::vector<std::uint32_t> v(n);
  for (std::uint32_t i = 0; i < n; ++i) v[i] = i * 3;
  return v;
}
std::vector<std::uint32_t> Inversee(std::uint32_t n) {
  auto v = Triee(n);
  std::reverse(v.begin(), v.end());
  return v;
}
std::vector<std::uint32_t> TousEgaux(std::uint32_t n) { return std::vector<std::uint32_t>(n, 7); }
// Values rise then fall: five elements give 0, 1, 2, 1, 0.
std::vector<std::uint32_t> EnOrgue(std::uint32_t n) {
  std::vector<std::uint32_t> v(n);
  for (std::uint32_t i = 0; i < n; ++i) v[i] = std::min(i, n - 1 - i);
  return v;
}
std::vector<std::uint32_t> AleatoireAvecDoublons(std::uint32_t n) {
  std::vector<std::uint32_t> v(n);
  // A fixed non-zero seed keeps the sequence the same on each run; with zero, the shifts and
  // exclusive-ors would yield zeros forever.
  std::uint32_t x = 2463534242u;
  for (auto& e : v) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // At most 100 different values can come out, so 5000 elements contain many duplicates.
    e = x % 50 + (x & 0x80000000u);  // high values too: the order is unsigned
  }
  return v;
}

class TriTableInd : public ::testing::TestWithParam<EntreeDeTri> {};

TEST_P(TriTableInd, MemeResultatQueLeTriStable) {
  // Covers the empty and tiny tables, where partition bounds easily go wrong, and one large enough
  // to show trouble with depth or time.
  for (std::uint32_t n : {0u, 1u, 2u, 3u, 17u, 5000u}) {
    SCOPED_TRACE(n);
    const auto entree = GetParam().Fabriquer(n);
    Table t(entree);
    TrierTableInd(t.t);
    auto attendu = entree;
    // Equal integers can't be told apart, so there is a single correct result and the two sorts
    // can be compared exactly.
    std::stable_sort(attendu.begin(), attendu.end());
    EXPECT_EQ(t.Valeurs(), attendu);
  }
}

INSTANTIATE_TEST_SUITE_P(Entrees, TriTableInd,
                         ::testing::Values(EntreeDeTri{"Triee", Triee}, EntreeDeTri{"Inversee", Inversee},
                                           EntreeDeTri{"TousEgaux", TousEgaux}, EntreeDeTri{"EnOrgue", EnOrgue},
                                           EntreeDeTri{"AleatoireAvecDoublons", AleatoireAvecDoublons}),
                         [](const auto& info) { return std::string(info.param.Nom); });

}  // namespace

namespace {

struct CasTraceIndices {
  bool detail;
  const char* attendu;
};

class TraceTableauIndices : public ::testing::TestWithParam<CasTraceIndices> {};

TEST_P(TraceTableauIndices, ProprietesPuisValeurs) {
  TTableauIndices t(16);
  t.Ajouter(7);
  t.Ajouter(0xFFFFFFFFu);
  TCustomTraceur traceur;
  EXPECT_EQ(t.Tracer(GetParam().detail, &traceur), GetParam().attendu);
  // Each indentation level opened during the trace must be closed again, or the text of the next
  // object would be shifted.
  EXPECT_EQ(traceur.Niveau(), 0);
}

// Without detail the values share one line; with it, each gets a nested block. Both print
// 0xFFFFFFFF as 4294967295, never as -1.
INSTANTIATE_TEST_SUITE_P(TableauIndices, TraceTableauIndices,
                         ::testing::Values(CasTraceIndices{false,
                                                           "TTableauIndices\r\n"
                                                           "  TaillePage = 16\r\n"
                                                           "  NombreMaxElements = 16\r\n"
                                                           "  NombreElements = 2\r\n"
                                                           "  Elements = [7, 4294967295]\r\n"},
                                           CasTraceIndices{true,
                                                           "TTableauIndices\r\n"
                                                           "  TaillePage = 16\r\n"
                                                           "  NombreMaxElements = 16\r\n"
                                                           "  NombreElements = 2\r\n"
                                                           "  CARDINAL\r\n"
                                                           "    Valeur = 7\r\n"
                                                           "  CARDINAL\r\n"
                                                           "    Valeur = 4294967295\r\n"}));

TEST(TableauIndices, TraceEteinteRallumeeParLaLecture) {
  TTableauIndices t(16);
  t.Ajouter(3);
  t.SetTraceActive(false);
  TCustomTraceur traceur;
  EXPECT_EQ(t.Tracer(true, &traceur), "");
  EXPECT_EQ(t.TracerContenu(false, &traceur), "");
  TBinaryFormatter f;
  t.Serialiser(f, nullptr);
  f.DefinirPosition(0);
  t.Deserialiser(f, nullptr);
  // The flag was off when the array was written, yet reading turns it back on, so a caller that
  // wants silence must switch it off again after each read.
  EXPECT_TRUE(t.GetTraceActive());
  EXPECT_NE(Supports<ITracable>(static_cast<TObject*>(&t)), nullptr);
}

}  // namespace
