// The plain shape's positions, options and faults, on arrays of integers.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "SupportTableaux.h"
#include "support/CasRecherche.h"

#include "kernel/services/RamasseMiettes.h"

namespace {

// The slots of an array as written: the value, or -1 for a hole.
std::vector<std::int32_t> Cases(const TArrayOfInteger& t) {
  std::vector<std::int32_t> v;
  // The walk stops at the last used slot, and -1 stands for a hole, so the values under test must
  // not be negative.
  for (std::int32_t i = 0; i <= t.DernierIndice(); ++i) v.push_back(t.CaseVide(i) ? -1 : t.GetCase(i));
  return v;
}

// Reading by rank skips the holes: two arrays with different slots can give the same list here,
// where Cases tells them apart.
std::vector<std::int32_t> Rangs(const TArrayOfInteger& t) {
  std::vector<std::int32_t> v;
  for (std::int32_t r = 0; r < t.NombreElements(); ++r) v.push_back(t.GetElement(r));
  return v;
}

// Puts the values in slots 0, 1, ...; -1 leaves a hole.
void Remplir(TArrayOfInteger& t, std::initializer_list<std::int32_t> valeurs) {
  // The index moves on for a hole too: {3, -1, 1, 2} fills slots 0, 2 and 3 and leaves slot 1
  // empty.
  std::int32_t i = 0;
  for (std::int32_t v : valeurs) {
    if (v >= 0) t.SetCase(v, i);
    ++i;
  }
}

using V = std::vector<std::int32_t>;

TEST(Tableau, PremierAjoutPrendUnePageEtLeDixSeptiemeUneSeconde) {
  // The arguments are the page size, then the flags for dynamic, owning its elements, and
  // temporary.
  TArrayOfInteger t(16, false, false, false);
  EXPECT_EQ(t.Ajouter(1), 0);
  EXPECT_EQ(t.NombreTotalElements(), 16);
  EXPECT_EQ(t.NombreElements(), 1);
  for (int k = 2; k <= 16; ++k) t.Ajouter(k);
  EXPECT_EQ(t.NombreTotalElements(), 16);
  EXPECT_EQ(t.Ajouter(17), 16);
  EXPECT_EQ(t.NombreTotalElements(), 32);
}

TEST(Tableau, TrouLaisseParSupprimerEstSauteParRangPuisReprisParAjouter) {
  TArrayOfInteger t(16, false, false, false);
  Remplir(t, {10, 11, 12, 13, 14});
  // Slots become [10, hole, 12, 13, 14]. Rank 1 is then 12 in slot 2, the hole itself answers with
  // rank 0, that of the element before it, and Ajouter fills slot 1 rather than slot 5.
  t.Supprimer(1, true);
  EXPECT_EQ(t.NombreElements(), 4);
  EXPECT_EQ(t.NombreTotalElements(), 16);
  EXPECT_EQ(t.GetElement(1), 12);
  EXPECT_EQ(t.IndiceVersRang(1), 0);
  EXPECT_EQ(t.RangVersIndice(1), 2);
  EXPECT_EQ(t.Ajouter(99), 1);
}

TEST(Tableau, DynamiqueRameneLaCapaciteAuDernierElement) {
  TArrayOfInteger dynamique(4, true, false, false), statique(4, false, false, false);
  // Five elements in pages of four take two pages, eight slots. Once slot 4 is emptied the last
  // element is in slot 3, so one page is enough, and only the dynamic array gives the other back.
  Remplir(dynamique, {0, 1, 2, 3, 4});
  Remplir(statique, {0, 1, 2, 3, 4});
  EXPECT_EQ(dynamique.NombreTotalElements(), 8);
  dynamique.Supprimer(4, true);
  statique.Supprimer(4, true);
  EXPECT_EQ(dynamique.NombreTotalElements(), 4);
  EXPECT_EQ(statique.NombreTotalElements(), 8);
}

TEST(Tableau, ToujoursTrieCompacteTriePuisChercheParMoitie) {
  TArrayOfInteger t(16, false, false, false);
  Remplir(t, {3, -1, 1, 2});
  // Turning the option on closes the hole and sorts what is already there, so slots and ranks
  // agree from here on.
  t.SetToujoursTrie(true);
  EXPECT_EQ(Cases(t), (V{1, 2, 3}));
  std::int32_t p = -1;
  EXPECT_TRUE(t.Chercher(2, p));
  EXPECT_EQ(p, 1);
  // A failed search still sets p, to the rank where the value would go: 4 belongs after 1, 2 and
  // 3, at rank 3.
  EXPECT_FALSE(t.Chercher(4, p));
  EXPECT_EQ(p, 3);
  EXPECT_EQ(t.Ajouter(0), 0);
  EXPECT_EQ(Cases(t), (V{0, 1, 2, 3}));
}

TEST(Tableau, TriInverseTrieEnDescendantSaufLeMoinsDeuxDUneCaseVide) {
  TArrayOfInteger t(16, false, false, false);
  Remplir(t, {3, -1, 1, 2});
  // With true the position is a slot: slot 1 is the hole, hence -2. Read as a rank it would be the
  // element 1, and 5 against 1 would not give -2.
  EXPECT_EQ(t.Comparer(5, 1, true), -2);
  t.SetTriInverse(true);
  EXPECT_EQ(t.Comparer(5, 1, true), -2);
  t.SetToujoursTrie(true);
  EXPECT_EQ(Cases(t), (V{3, 2, 1}));
  // Rank 0 now holds 3. In plain order 1 against 3 gives -1; the inverse order turns it into 1.
  EXPECT_EQ(t.Comparer(1, 0, false), 1);
}

// A sorted array that is not Dynamique keeps the hole of a removal; the next
// Ajouter must still put the element at its sorted place, not take the search
// rank for a slot index, which left [25, 20, 30] silently unsorted.
TEST(Tableau, TrieNonDynamiqueResteTrieApresSupprimerPuisAjouter) {
  TArrayOfInteger t(16, false, false, false);
  t.SetToujoursTrie(true);
  for (int v : {30, 10, 20}) t.Ajouter(v);
  t.Supprimer(0, false);
  EXPECT_TRUE(t.CaseVide(0));
  // Slots are [hole, 20, 30] at this point. 25 goes at rank 1, but slot 1 holds 20, so rank and
  // slot must not be mixed up.
  EXPECT_EQ(t.Ajouter(25), 1);
  EXPECT_EQ(Rangs(t), (V{20, 25, 30}));
  EXPECT_TRUE(t.ToujoursTrie());
  std::int32_t p = -1;
  EXPECT_TRUE(t.Chercher(30, p));
  EXPECT_EQ(p, 2);
}

TEST(Tableau, TrieDynamiqueFermeLeTrouDuRetrait) {
  TArrayOfInteger t(16, true, false, false);
  t.SetToujoursTrie(true);
  for (int v : {30, 10, 20}) t.Ajouter(v);
  EXPECT_TRUE(t.Retirer(10));
  // Cases reads slots, not ranks, so this shows the hole really closed, unlike in the array that
  // is not dynamic above.
  EXPECT_EQ(Cases(t), (V{20, 30}));
}

TEST(Tableau, SetCaseQuiLaisseUnTrouSousLeNombreCoupeLeTri) {
  TArrayOfInteger t(16, false, false, false);
  t.SetToujoursTrie(true);
  for (int v : {1, 2, 3}) t.Ajouter(v);
  // Slots 0 to 2 are taken, so writing slot 5 leaves 3 and 4 empty. The option goes off although 9
  // comes after 3 in order: the gap is enough.
  t.SetCase(9, 5);
  EXPECT_FALSE(t.ToujoursTrie());
}

TEST(Tableau, ChercherDepuisUnRangSauteLesPremiers) {
  TArrayOfInteger t(16, false, false, false);
  Remplir(t, {5, 7, 5});
  std::int32_t p = -1;
  // The value 5 is at ranks 0 and 2. Starting from rank 1 passes over the first one.
  EXPECT_TRUE(t.Chercher(5, p, 1));
  EXPECT_EQ(p, 2);
  EXPECT_TRUE(t.ChercherDernier(5, p));
  EXPECT_EQ(p, 2);
  // With 2 as last argument the 5 at rank 2 is no longer a candidate, and the one at rank 0 is
  // found.
  EXPECT_TRUE(t.ChercherDernier(5, p, 2));
  EXPECT_EQ(p, 0);
}

TEST(Tableau, RangEgalAuNombreVisePremiereCaseApresLaCapacite) {
  TArrayOfInteger t(4, false, false, false);
  Remplir(t, {1, 2});
  // Rank 2 equals the count, so it names no element yet. It maps to slot 4, just past the page of
  // four, and not to the free slot 2; SetElement then brings in a second page and leaves slots 2
  // and 3 empty.
  EXPECT_EQ(t.RangVersIndice(2), 4);
  EXPECT_EQ(t.RangVersIndice(-1), -1);
  t.SetElement(2, 3);
  EXPECT_EQ(t.GetCase(4), 3);
  EXPECT_EQ(t.NombreTotalElements(), 8);
}

TEST(Tableau, DeplacerGardeLesTrousEtTousLesElements) {
  TArrayOfInteger t(16, false, false, false);
  Remplir(t, {1, 2, 3, 4});
  // The target is counted before the element leaves its place: moving slot 0 to 3 puts 1 in front
  // of the 4, in slot 2. A hole moves in the same way, as the second array shows.
  t.Deplacer(0, 3, true);
  EXPECT_EQ(Cases(t), (V{2, 3, 1, 4}));
  TArrayOfInteger h(16, false, false, false);
  Remplir(h, {1, -1, 3, 4});
  h.Deplacer(1, 3, true);
  EXPECT_EQ(Cases(h), (V{1, 3, -1, 4}));
  t.Echanger(0, 3, true);
  EXPECT_EQ(Cases(t), (V{4, 3, 1, 2}));
}

TEST(Tableau, CompacterFermeChaqueTrouDansLOrdre) {
  TArrayOfInteger t(4, false, false, false);
  // Eight slots, two pages, for four elements. Compacter gives the second page back even though
  // the array is not dynamic.
  Remplir(t, {-1, 1, -1, -1, 2, 3, -1, 4});
  t.Compacter();
  EXPECT_EQ(Cases(t), (V{1, 2, 3, 4}));
  EXPECT_EQ(t.NombreTotalElements(), 4);
}

TEST(Tableau, ComparerTableauLexicographique) {
  struct Cas {
    std::initializer_list<std::int32_t> a, b;
    std::int8_t attendu;
  };
  // The first difference decides before the length does: {1, 3} is above {1, 2, 3} because 3 > 2.
  // With no difference the shorter one comes first, so the empty array is below {4}.
  const Cas cas[] = {{{1, 2}, {1, 2, 3}, -1}, {{1, 3}, {1, 2, 3}, 1}, {{1, 2}, {1, 2}, 0}, {{}, {4}, -1}};
  for (const Cas& c : cas) {
    TArrayOfInteger a(4, false, false, false), b(4, false, false, false);
    for (int v : c.a) a.Ajouter(v);
    for (int v : c.b) b.Ajouter(v);
    EXPECT_EQ(a.ComparerTableau(b), c.attendu);
  }
}

TEST(Tableau, OperationsEntreTypesDifferentsEchouent) {
  TArrayOfInteger entiers(4, false, false, false);
  TArrayOfString chaines(4, false, false, false);
  chaines.Ajouter("x");
  entiers.Ajouter(1);
  EXPECT_THROW(entiers.AjouterTableau(chaines), EInvalidCast);
  EXPECT_THROW(entiers.ComparerTableau(chaines), EInvalidCast);
  // The old contents do not survive a failed Assigner: the element added above is gone by the time
  // the exception arrives.
  EXPECT_THROW(entiers.Assigner(chaines), EInvalidCast);
  EXPECT_EQ(entiers.NombreElements(), 0) << "Assigner empties first";
}

TEST(Tableau, AjouterTableauDeSoiNeBouclePas) {
  TArrayOfInteger t(4, false, false, false);
  Remplir(t, {1, 2});
  // The source grows while it is read. Only the two elements present at the start are added; in
  // the removal below, the source shrinks under the loop instead.
  t.AjouterTableau(t);
  EXPECT_EQ(Rangs(t), (V{1, 2, 1, 2}));
  t.RetirerTableau(t);
  EXPECT_EQ(t.NombreElements(), 0);
}

TEST(Tableau, IndicesHorsLimitesLevent) {
  TArrayOfInteger t(4, false, false, false);
  EXPECT_THROW(t.GetCase(0), EListError);
  EXPECT_THROW(t.SetCase(1, -1), EListError);
  // Using slot INT32_MAX would need a slot count of INT32_MAX + 1, which a 32-bit signed integer
  // cannot hold.
  EXPECT_THROW(t.SetCase(1, INT32_MAX), EListError) << "no slot after it to count";
  EXPECT_THROW(TArrayOfInteger(0, false, false, false), EListError);
}

TEST(Tableau, TriRapideSurBeaucoupDeValeursEtDoublons) {
  TArrayOfInteger t(16, false, false, false);
  std::vector<std::int32_t> v;
  std::uint32_t x = 12345;
  for (int k = 0; k < 500; ++k) {
    // A fixed seed and unsigned wrap-around give the same sequence at each run. The shift by 24
    // keeps values from 0 to 255, so 500 draws must contain duplicates.
    x = x * 1103515245u + 12345u;
    v.push_back(std::int32_t(x >> 24));
    t.Ajouter(v.back());
  }
  // The sort has to cope with a hole in the middle. Slot 7 and index 7 of the reference are the
  // same element, since no hole comes before it.
  t.Supprimer(7, true);
  v.erase(v.begin() + 7);
  t.Trier();
  std::sort(v.begin(), v.end());
  EXPECT_EQ(Rangs(t), v);
}

// ---------------------------------------------------------------------------
// Owned objects.

TEST(TableauObjets, SupprimerLibereEtSupprimerPositionRendLObjet) {
  // Counts are compared with this starting value, not with zero, as the static samples of other
  // tests may be alive.
  const std::int32_t avant = TValeurTest::Vivantes;
  {
    TArrayOfTObject t(4, false, true, false);
    auto* a = new TValeurTest(1);
    auto* b = new TValeurTest(2);
    t.Ajouter(a);
    t.Ajouter(b);
    // SupprimerPosition takes the object out without freeing it, so ownership passes to the
    // caller, who deletes it below. Supprimer frees the one it removes.
    EXPECT_TRUE(t.SupprimerPosition(1, false));
    EXPECT_EQ(b->Valeur, 2) << "taken out, still alive";
    delete b;
    t.Supprimer(0, false);
    EXPECT_EQ(TValeurTest::Vivantes, avant);
    t.Ajouter(new TValeurTest(3));
  }
  EXPECT_EQ(TValeurTest::Vivantes, avant) << "freed with the array";
}

TEST(TableauObjets, LeMemeObjetDeuxFoisNEstLibereQuALaFin) {
  const std::int32_t avant = TValeurTest::Vivantes;
  TArrayOfTObject t(4, false, true, false);
  auto* a = new TValeurTest(1);
  t.Ajouter(a);
  t.Ajouter(a);
  // The other slot still refers to the object, so it must stay alive. Vider then has to free it
  // once, not once per slot.
  t.Supprimer(0, false);
  EXPECT_EQ(TValeurTest::Vivantes, avant + 1);
  t.Vider();
  EXPECT_EQ(TValeurTest::Vivantes, avant);
}

// Two distinct objects that compare equal are both owned: the one that
// leaves is freed, not kept alive by its look-alike and lost.
TEST(TableauObjets, ObjetEgalMaisDistinctEstLibereQuandIlPart) {
  const std::int32_t avant = TValeurTest::Vivantes;
  TArrayOfTObject t(4, false, true, false);
  t.Ajouter(new TValeurTest(1));
  t.Ajouter(new TValeurTest(1));
  t.Supprimer(0, false);
  EXPECT_EQ(TValeurTest::Vivantes, avant + 1);
  // The new object adds one and the one it replaces in slot 1 takes one away, so the count stays
  // at avant + 1.
  t.SetCase(new TValeurTest(1), 1);
  EXPECT_EQ(TValeurTest::Vivantes, avant + 1) << "the replaced object is freed";
  t.Vider();
  EXPECT_EQ(TValeurTest::Vivantes, avant);
}

TEST(TableauObjets, AssignerTransmetLaPossessionSansDoubleLiberation) {
  const std::int32_t avant = TValeurTest::Vivantes;
  {
    TArrayOfTObject copie(4, false, false, false);
    {
      TArrayOfTObject source(4, false, true, false);
      source.Ajouter(new TValeurTest(1));
      // The target was built as not owning. Assigner gives it the option along with the object,
      // and the source, destroyed at the next brace, must leave that object alive for the read
      // that follows.
      copie.Assigner(source);
      EXPECT_TRUE(copie.LibererElements());
    }
    EXPECT_EQ(TValeurTest::Vivantes, avant + 1);
    EXPECT_EQ(dynamic_cast<TValeurTest*>(copie.GetElement(0))->Valeur, 1);
  }
  EXPECT_EQ(TValeurTest::Vivantes, avant);
}

// Every shape that owns its objects frees the one it lets go: removed,
// replaced, emptied or destroyed with the array.
template <class T>
class TableauPossedant : public ::testing::Test {};
using FormesPossedantes = ::testing::Types<TArrayOfTObject, TPagedArrayOfTObject>;
TYPED_TEST_SUITE(TableauPossedant, FormesPossedantes);

TYPED_TEST(TableauPossedant, LibereLObjetSupprimeRemplaceVideOuDetruit) {
  const std::int32_t avant = TValeurTest::Vivantes;
  {
    // Pages of two make the three objects span two pages, which also exercises the paged shape
    // across a page boundary.
    TypeParam t(2, false, true, false);
    for (int v : {1, 2, 3}) t.Ajouter(new TValeurTest(v));
    t.Supprimer(0, false);
    EXPECT_EQ(TValeurTest::Vivantes, avant + 2) << "removed";
    // The removal may have left slot 0 empty. Writing there would fill the hole and replace
    // nothing, so the slot of the first remaining element is asked for.
    t.SetCase(new TValeurTest(4), t.RangVersIndice(0));
    EXPECT_EQ(TValeurTest::Vivantes, avant + 2) << "replaced";
    t.Vider();
    EXPECT_EQ(TValeurTest::Vivantes, avant) << "emptied";
    t.Ajouter(new TValeurTest(5));
  }
  EXPECT_EQ(TValeurTest::Vivantes, avant) << "destroyed with the array";
}

TEST(TableauObjets, ObjetsComparesParIComparable) {
  TValeurTest un(1), deux(2), trois(3);
  // The objects live on the stack, so the array must not own them: it would delete them.
  TArrayOfTObject t(4, false, false, false);
  t.Ajouter(&trois);
  t.Ajouter(&un);
  t.Ajouter(&deux);
  t.SetToujoursTrie(true);
  EXPECT_EQ(t.GetElement(0), &un);
  EXPECT_EQ(t.GetElement(2), &trois);
}

TEST(TableauObjets, TableauTemporaireLibereParLeRamasseMiettesAvecSesObjets) {
  const std::int32_t avant = TValeurTest::Vivantes;
  auto* t = new TArrayOfTObject(4, false, true, true);
  EXPECT_TRUE(t->EstTemporaire());
  t->Ajouter(new TValeurTest(1));
  // The collector frees the temporary array, which frees the object it owns. The pointer t is dead
  // after this call and must not be deleted.
  TSingletonRamasseMiettes::Executer();
  EXPECT_EQ(TValeurTest::Vivantes, avant);
  auto* garde = new TArrayOfInteger(4, false, false, true);
  // Made permanent, the array leaves the collector: the next run spares it and the test has to
  // delete it.
  garde->RendrePermanent();
  TSingletonRamasseMiettes::Executer();
  EXPECT_FALSE(garde->EstTemporaire());
  delete garde;
}

// ---------------------------------------------------------------------------
// Search and sort of sorted arrays, against the linear answer and against
// std::stable_sort.

// A sorted array with duplicates, compact or with a hole before its first
// element (ranks are then no longer slot indexes).
struct FormeTriee {
  const char* Nom;
  bool Trou;
};

// GoogleTest finds this by argument-dependent lookup and shows the name in place of the raw bytes
// of the parameter.
void PrintTo(const FormeTriee& f, std::ostream* os) { *os << f.Nom; }

class RechercheTableauTrie : public ::testing::TestWithParam<std::tuple<CasRecherche, FormeTriee>> {};

// The rank given for an equal value was wherever the halving met one; the
// last-equal search gave the same rank.
TEST_P(RechercheTableauTrie, PremierEtDernierEgalSinonRangDInsertion) {
  const auto& [c, forme] = GetParam();
  TArrayOfInteger t(4, false, false, false);
  t.SetToujoursTrie(true);
  for (std::int32_t v : c.Valeurs) t.Ajouter(v);
  if (forme.Trou) {
    // The value -100 must be below all those of the case to land at rank 0. Its removal leaves
    // slot 0 empty, so each rank is one less than its slot.
    t.Ajouter(-100);
    t.Supprimer(0, false);
    ASSERT_TRUE(t.CaseVide(0));
  }
  ASSERT_TRUE(t.ToujoursTrie());
  ASSERT_EQ(Rangs(t), c.Valeurs);
  // Set again before each search to a value that is no rank, so that a position left untouched
  // cannot pass for an answer.
  std::int32_t p = -2;
  EXPECT_EQ(t.Chercher(c.Cherchee, p), c.Present());
  EXPECT_EQ(p, c.Premier());
  p = -2;
  EXPECT_EQ(t.ChercherDernier(c.Cherchee, p), c.Present());
  // Apres is the rank just past the equal values, so the last one is right before it. For an
  // absent value the rank given by ChercherDernier is not checked.
  if (c.Present()) {
    EXPECT_EQ(p, c.Apres() - 1);
  }
  EXPECT_EQ(t.Contient(c.Cherchee), c.Present());
}

INSTANTIATE_TEST_SUITE_P(Cas, RechercheTableauTrie,
                         ::testing::Combine(::testing::ValuesIn(CasDeRecherche()),
                                            ::testing::Values(FormeTriee{"Compact", false},
                                                              FormeTriee{"AvecTrou", true})),
                         [](const auto& info) {
                           return NomDuCas(std::get<0>(info.param)) + std::get<1>(info.param).Nom;
                         });

// A sorted array put an added element wherever the search met an equal one.
TEST(Tableau, AjoutTrieRangeLesEgauxDansLeurOrdreDArrivee) {
  TArrayOfString t(4, false, false, false);
  t.SetToujoursTrie(true);
  // Case is ignored in the order but kept in the texts, so equal entries can be told apart: m, M,
  // m must come out as they arrived, each placed after its equals.
  for (const char* s : {"m", "A", "M", "a", "m", "z", "Z"}) t.Ajouter(s);
  std::vector<String> rangs;
  for (std::int32_t r = 0; r < t.NombreElements(); ++r) rangs.push_back(t.GetElement(r));
  EXPECT_EQ(rangs, (std::vector<String>{"A", "a", "m", "M", "m", "z", "Z"}));
}

// Texts equal but for case compare equal and stay distinct, so the order
// that equal elements keep can be seen.
struct EntreeDeTri {
  const char* Nom;
  std::int32_t (*Cle)(std::int32_t i, std::int32_t n);
};

// Keys by position i of n. Triee and Inversee make runs of equal keys, EnOrgue rises then falls
// (0, 1, 2, 1, 0 for n = 5), and Aleatoire keeps the top six bits of a wrapping product, 0 to 63,
// so 3000 elements repeat many keys.
const EntreeDeTri kEntreesDeTri[] = {
    {"Triee", [](std::int32_t i, std::int32_t) { return i / 3; }},
    {"Inversee", [](std::int32_t i, std::int32_t n) { return (n - i) / 3; }},
    {"TousEgaux", [](std::int32_t, std::int32_t) { return 0; }},
    {"EnOrgue", [](std::int32_t i, std::int32_t n) { return std::min(i, n - 1 - i); }},
    {"Aleatoire", [](std::int32_t i, std::int32_t) { return std::int32_t((std::uint32_t(i) * 2654435761u) >> 26); }},
};

void PrintTo(const EntreeDeTri& e, std::ostream* os) { *os << e.Nom; }

String Texte(std::int32_t cle, std::int32_t i) {
  // Adding 100000 gives every key six digits, so text order follows key order. The case of both
  // ends depends on i and marks equal keys: Texte(5, 3) is "K00005A".
  String s = IntToStr(100000 + cle);
  s[0] = (i % 2) ? 'K' : 'k';
  return s + (i % 3 ? "a" : "A");
}

class TriTableau : public ::testing::TestWithParam<std::tuple<EntreeDeTri, bool, bool>> {};

// The quicksort let equal elements trade places, even in input already in order.
TEST_P(TriTableau, OrdreDuTriStableEtEgauxDansLeurOrdre) {
  const auto& [entree, inverse, trou] = GetParam();
  for (std::int32_t n : {0, 1, 2, 3, 40, 3000}) {
    SCOPED_TRACE(n);
    TArrayOfString t(16, false, false, false);
    std::vector<String> attendu;
    for (std::int32_t i = 0; i < n; ++i) {
      attendu.push_back(Texte(entree.Cle(i, n), i));
      // Starting at slot 1 leaves slot 0 empty, so the sort must work with slots and ranks that
      // differ.
      t.SetCase(attendu.back(), trou ? i + 1 : i);
    }
    t.SetTriInverse(inverse);
    t.Trier();
    // The inverse order is a reversed test, not a reversed result, which would also reverse the
    // equal elements. The capture with an initialiser is needed because C++17 lambdas cannot
    // capture a structured binding by name.
    std::stable_sort(attendu.begin(), attendu.end(), [inverse = inverse](const String& a, const String& b) {
      const std::int8_t r = ElementsString::Comparer(a, b, 0, 0);
      return inverse ? r > 0 : r < 0;
    });
    std::vector<String> obtenu;
    for (std::int32_t r = 0; r < t.NombreElements(); ++r) obtenu.push_back(t.GetElement(r));
    EXPECT_EQ(obtenu, attendu);
    // With n = 0 nothing was written and there is no slot 0 to ask about.
    if (trou && n > 0) {
      EXPECT_TRUE(t.CaseVide(0)) << "the hole stays where it was";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Entrees, TriTableau,
                         ::testing::Combine(::testing::ValuesIn(kEntreesDeTri), ::testing::Bool(),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Nom) +
                                  (std::get<1>(info.param) ? "Inverse" : "Direct") +
                                  (std::get<2>(info.param) ? "AvecTrou" : "Compact");
                         });

// An order that makes up its answers as the sort asks, always consistently,
// so as to push a quicksort into its worst case: two elements not yet
// ranked make the one last asked about rank below every later one.
struct Adversaire {
  // Rank of each element by its number. The value Gaz(), the size of the table, means not ranked
  // yet, so the table must be filled with its own size before the first comparison.
  std::vector<std::int32_t> Rang;
  std::int32_t Fixes = 0;
  std::int32_t Candidat = -1;
  std::int64_t Comparaisons = 0;
  std::int32_t Gaz() const { return std::int32_t(Rang.size()); }
  // With nothing ranked, (0, 1) gives 1 the rank 0, makes 0 the candidate and answers 1. Then (0,
  // 2) ranks the candidate 0 at 1 and answers -1. Answers already given stay true: an unranked
  // element is above all ranked ones, and the rank it gets later is higher than those handed out
  // before.
  std::int8_t Comparer(std::int32_t x, std::int32_t y) {
    ++Comparaisons;
    if (Rang[std::size_t(x)] == Gaz() && Rang[std::size_t(y)] == Gaz())
      Rang[std::size_t(x == Candidat ? x : y)] = Fixes++;
    if (Rang[std::size_t(x)] == Gaz())
      Candidat = x;
    else if (Rang[std::size_t(y)] == Gaz())
      Candidat = y;
    const std::int32_t a = Rang[std::size_t(x)], b = Rang[std::size_t(y)];
    return a < b ? -1 : b < a ? 1 : 0;
  }
};

class TElementAdverse : public TValeurTest {
 public:
  // The number passed as Valeur is the index into Rang. The Adversaire is held by reference and
  // must outlive the element.
  TElementAdverse(Adversaire& a, std::int32_t numero) : TValeurTest(numero), adversaire_(a) {}
  std::int8_t Comparer(TObject* autre, std::intptr_t) override {
    return adversaire_.Comparer(Valeur, static_cast<TElementAdverse*>(autre)->Valeur);
  }

 private:
  Adversaire& adversaire_;
};

// The quicksort took a quadratic number of comparisons on such an order and
// recursed on its left part whatever its size.
TEST(TableauObjets, TriFaceAUnOrdreAdverseResteEnNLogN) {
  constexpr std::int32_t n = 3000;
  Adversaire adversaire;
  adversaire.Rang.assign(n, n);
  TArrayOfTObject t(64, false, true, false);
  for (std::int32_t i = 0; i < n; ++i) t.SetCase(new TElementAdverse(adversaire, i), i);
  t.Trier();
  // About 104,000 comparisons for n = 3000, where comparing every pair would take about 4.5
  // million.
  const double plafond = 3.0 * n * std::log2(double(n));
  // Read before the loop below, whose own comparisons go through the same counter.
  EXPECT_LT(double(adversaire.Comparaisons), plafond);
  for (std::int32_t r = 1; r < n; ++r)
    EXPECT_LE(ElementsObjet::Comparer(t.GetElement(r - 1), t.GetElement(r), 0, 0), 0) << r;
}

// Rock, paper, scissors: an order with cycles cannot be sorted, but the sort
// must still hand back every element once, so that each owned one is freed once.
class TElementCyclique : public TValeurTest {
 public:
  using TValeurTest::TValeurTest;
  std::int8_t Comparer(TObject* autre, std::intptr_t) override {
    const std::int32_t w = static_cast<TElementCyclique*>(autre)->Valeur;
    if (w % 3 == Valeur % 3) return 0;
    // Remainders form a ring: 0 is below 1, 1 below 2 and 2 below 0. For 2 against 0, (0 + 3 - 2)
    // % 3 is 1, hence -1. The values must not be negative, or the remainders would be too.
    return (w % 3 + 3 - Valeur % 3) % 3 == 1 ? -1 : 1;
  }
};

TEST(TableauObjets, TriSurOrdreCycliqueNePerdNiNeRepeteAucunElement) {
  const std::int32_t avant = TValeurTest::Vivantes;
  {
    TArrayOfTObject t(16, false, true, false);
    // A multiset of addresses shows an element returned twice as well as a lost one; a plain set
    // would hide the repeat.
    std::multiset<TObject*> entree;
    for (std::int32_t i = 0; i < 500; ++i) {
      auto* e = new TElementCyclique(std::int32_t((std::uint32_t(i) * 2654435761u) >> 20));
      t.SetCase(e, i);
      entree.insert(e);
    }
    EXPECT_NO_THROW(t.Trier());
    std::multiset<TObject*> sortie;
    for (std::int32_t r = 0; r < t.NombreElements(); ++r) sortie.insert(t.GetElement(r));
    EXPECT_EQ(sortie, entree);
  }
  EXPECT_EQ(TValeurTest::Vivantes, avant);
}

}  // namespace
