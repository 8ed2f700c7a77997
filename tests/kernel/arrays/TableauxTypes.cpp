// The same operations and options over every element type: each type brings
// two distinct values a < b in its own order.
#include "SupportTableaux.h"

namespace {

// Each test of this fixture runs once per element type, with a and b taken from Echantillon<E>.
// Contents are compared through Egaux<E> rather than ==, so one test body serves objects, dates
// and strings alike.
template <class E>
class TableauxTypes : public ::testing::Test {
 protected:
  using T = typename E::Type;
  using Tableau = TArrayOf<E>;
  T a = Echantillon<E>::A();
  T b = Echantillon<E>::B();

  // Ranks in order, seen through the type's own comparison.
  static bool Contenu(const Tableau& t, std::initializer_list<T> attendu) {
    if (t.NombreElements() != std::int32_t(attendu.size())) return false;
    std::int32_t r = 0;
    // GetElement takes a rank among the occupied slots, while GetCase takes a slot number, so this
    // check passes over holes.
    for (const T& e : attendu)
      if (!Egaux<E>(t.GetElement(r++), e)) return false;
    return true;
  }
};

using Types = ::testing::Types<ElementsObjet, ElementsInterface, ElementsClasse, ElementsCardinal, ElementsInteger,
                               ElementsInt64, ElementsBooleen, ElementsDouble, ElementsSingle, ElementsReal,
                               ElementsDateHeure, ElementsDuree, ElementsString, ElementsWideString>;
TYPED_TEST_SUITE(TableauxTypes, Types);

TYPED_TEST(TableauxTypes, AjouterRemplitLesCasesDansLOrdreEtGranditParPage) {
  // The first argument is the page size. Two adds fill the first page and the third opens another,
  // so the slots go from 2 to 4 while only 3 are occupied.
  typename TestFixture::Tableau t(2, false, false, false);
  EXPECT_EQ(t.Ajouter(this->b), 0);
  EXPECT_EQ(t.Ajouter(this->a), 1);
  EXPECT_EQ(t.NombreTotalElements(), 2);
  EXPECT_EQ(t.Ajouter(this->b), 2);
  EXPECT_EQ(t.NombreTotalElements(), 4);
  EXPECT_TRUE(this->Contenu(t, {this->b, this->a, this->b}));
}

TYPED_TEST(TableauxTypes, DoublonsRefusesSansChangerLeTableau) {
  typename TestFixture::Tableau t(4, false, false, false);
  t.Ajouter(this->a);
  t.Ajouter(this->a);
  // With a held twice the option cannot be turned off: the call leaves it on. Once Retirer has
  // taken one a away, the same call succeeds.
  t.SetAvecDoublons(false);
  EXPECT_TRUE(t.AvecDoublons()) << "refused while two equal elements are held";
  t.Retirer(this->a);
  t.SetAvecDoublons(false);
  EXPECT_FALSE(t.AvecDoublons());
  EXPECT_EQ(t.Ajouter(this->a), -1);
  EXPECT_EQ(t.NombreElements(), 1);
  EXPECT_GE(t.Ajouter(this->b), 0);
}

TYPED_TEST(TableauxTypes, TrieAjouteALaPlaceDansLeSensDemande) {
  typename TestFixture::Tableau t(4, false, false, false);
  t.Ajouter(this->b);
  t.Ajouter(this->a);
  t.Ajouter(this->b);
  t.Ajouter(this->a);
  // Turning the sort on reorders what is already held: b a b a becomes a a b b. The next a then
  // goes to slot 2, behind its equals and ahead of both b.
  t.SetToujoursTrie(true);
  EXPECT_TRUE(this->Contenu(t, {this->a, this->a, this->b, this->b}));
  EXPECT_EQ(t.Ajouter(this->a), 2) << "after the equal elements, in the order they came";
  std::int32_t p = -1;
  EXPECT_TRUE(t.Chercher(this->b, p));
  EXPECT_GE(p, 3);
  t.SetTriInverse(true);
  EXPECT_TRUE(this->Contenu(t, {this->b, this->b, this->a, this->a, this->a}));
  // The result follows the array's direction: slot 0 now holds b, and a comes after it in the
  // reversed order, hence 1. The new b lands in slot 2, behind the two already there.
  EXPECT_EQ(t.Comparer(this->a, 0, false), 1);
  EXPECT_EQ(t.Ajouter(this->b), 2);
}

TYPED_TEST(TableauxTypes, SupprimerLaisseUnTrouQueLeRangSaute) {
  typename TestFixture::Tableau t(8, false, false, false);
  t.Ajouter(this->a);
  t.Ajouter(this->b);
  t.Ajouter(this->a);
  // Slot 1 becomes a hole and nothing moves: the second a stays in slot 2 but now has rank 1.
  // Comparer answers -2 for an empty slot, apart from the results of a real comparison.
  t.Supprimer(1, true);
  EXPECT_EQ(t.NombreElements(), 2);
  EXPECT_TRUE(t.CaseVide(1));
  EXPECT_EQ(t.Comparer(this->a, 1, true), -2);
  EXPECT_TRUE(this->Contenu(t, {this->a, this->a}));
  EXPECT_FALSE(t.Contient(this->b));
  EXPECT_EQ(t.Ajouter(this->b), 1) << "the hole is filled first";
}

TYPED_TEST(TableauxTypes, InsererEtSupprimerPositionDecalentLesCases) {
  typename TestFixture::Tableau t(2, false, false, false);
  t.Ajouter(this->a);
  t.Ajouter(this->a);
  // The only page of 2 is full, so the insertion needs a second one (4 slots) and moves the last a
  // from slot 1 to slot 2.
  t.Inserer(this->b, 1, false);
  EXPECT_EQ(t.NombreTotalElements(), 4);
  EXPECT_TRUE(this->Contenu(t, {this->a, this->b, this->a}));
  EXPECT_TRUE(t.SupprimerPosition(0, false));
  EXPECT_TRUE(this->Contenu(t, {this->b, this->a}));
  EXPECT_FALSE(t.SupprimerPosition(5, false));
}

TYPED_TEST(TableauxTypes, DynamiqueRendLaPlaceDesCasesVidees) {
  typename TestFixture::Tableau dynamique(2, true, false, false), fixe(2, false, false, false);
  // Both arrays go through the same steps: three elements need two pages of 2, and removing slot 2
  // leaves the second page empty. Only the dynamic one falls back to 2 slots.
  for (auto* t : {&dynamique, &fixe}) {
    t->Ajouter(this->a);
    t->Ajouter(this->a);
    t->Ajouter(this->b);
    t->Supprimer(2, true);
  }
  EXPECT_EQ(dynamique.NombreTotalElements(), 2);
  EXPECT_EQ(fixe.NombreTotalElements(), 4);
}

TYPED_TEST(TableauxTypes, AssignerReproduitOptionsEtTrous) {
  // The copy starts with another page size and the opposite options, so the values checked below
  // must have come from the source, as must the hole at slot 1.
  typename TestFixture::Tableau source(4, true, false, false), copie(8, false, false, false);
  source.SetAvecDoublons(false);
  source.SetCase(this->a, 0);
  source.SetCase(this->b, 2);
  copie.Assigner(source);
  EXPECT_EQ(copie.ElementsParPage(), 4);
  EXPECT_TRUE(copie.Dynamique());
  EXPECT_FALSE(copie.AvecDoublons());
  EXPECT_TRUE(copie.CaseVide(1));
  EXPECT_TRUE(Egaux<TypeParam>(copie.GetCase(2), this->b));
  EXPECT_EQ(copie.ComparerTableau(source), 0);
}

TYPED_TEST(TableauxTypes, AllerRetourParLeFormatterRendLesMemesCases) {
  // For an element type whose AllerRetour is false the body is discarded at compile time, and the
  // test passes without checking anything.
  if constexpr (Echantillon<TypeParam>::AllerRetour) {
    typename TestFixture::Tableau t(4, false, false, false);
    t.SetCase(this->b, 0);
    t.SetCase(this->a, 3);
    t.SetCase(this->a, 5);
    TBinaryFormatter f;
    f.EcrireObjet(&t, nullptr);
    f.DefinirPosition(0);
    std::unique_ptr<TObject> lu(f.LireObjet(TArrayOf<TypeParam>::Classe()));
    auto& l = dynamic_cast<typename TestFixture::Tableau&>(*lu);
    EXPECT_EQ(l.NombreTotalElements(), 8);
    EXPECT_EQ(l.NombreElements(), 3);
    EXPECT_TRUE(l.CaseVide(1));
    EXPECT_TRUE(Egaux<TypeParam>(l.GetCase(0), this->b));
    EXPECT_TRUE(Egaux<TypeParam>(l.GetCase(5), this->a));
    // Ending exactly at the end shows that the reader consumed as many bytes as were written.
    EXPECT_EQ(f.Position(), f.Taille());
  }
}

TYPED_TEST(TableauxTypes, TraceUnBlocElementParElementAvecLeLibelleDuType) {
  typename TestFixture::Tableau t(4, false, false, false);
  t.Ajouter(this->a);
  t.Ajouter(this->b);
  TCustomTraceur traceur;
  String texte = t.Tracer(false, &traceur);
  String libelle = String(TypeParam::Libelle) + "\r\n";
  std::size_t n = 0;
  // An element's block is recognised by its indented label line; the search restarts one character
  // past each hit, and two elements must give two hits.
  for (std::size_t p = texte.find("  " + libelle); p != String::npos; p = texte.find("  " + libelle, p + 1)) ++n;
  EXPECT_EQ(n, 2u) << texte;
  EXPECT_EQ(texte.rfind(t.ClassName() + "\r\n", 0), 0u) << texte;
  t.SetTraceActive(false);
  EXPECT_EQ(t.Tracer(false, &traceur), "");
}

// The paged and fixed shapes over every type that has them.
template <class E>
class FormesTypes : public TableauxTypes<E> {};
using TypesFormes = ::testing::Types<ElementsObjet, ElementsCardinal, ElementsInteger, ElementsInt64, ElementsBooleen,
                                     ElementsDouble, ElementsSingle, ElementsReal, ElementsDateHeure, ElementsDuree,
                                     ElementsString, ElementsWideString>;
TYPED_TEST_SUITE(FormesTypes, TypesFormes);

TYPED_TEST(FormesTypes, PagineSeComporteCommeLePlainParRang) {
  TPagedArrayOf<TypeParam> t(2, true, false, false);
  t.Ajouter(this->b);
  t.Ajouter(this->a);
  t.Ajouter(this->b);
  EXPECT_EQ(t.NombrePages(), 2);
  t.SetToujoursTrie(true);
  EXPECT_TRUE(Egaux<TypeParam>(t.GetElement(0), this->a));
  EXPECT_TRUE(Egaux<TypeParam>(t.GetElement(2), this->b));
  // Sorted, the array is a b b over two pages of 2. Removing slot 2 empties the second page, which
  // is given back.
  t.Supprimer(2, false);
  EXPECT_EQ(t.NombrePages(), 1);
  EXPECT_EQ(t.NombreElements(), 2);
}

TYPED_TEST(FormesTypes, FixeCommenceOccupeParLaValeurVide) {
  // All 3 slots count as occupied from the start and hold Vide(). Vider puts Vide() back in them
  // instead of lowering the count.
  TFixedArrayOf<TypeParam> t(3, false, false);
  EXPECT_EQ(t.NombreElements(), 3);
  EXPECT_TRUE(Egaux<TypeParam>(t.GetElement(2), TypeParam::Vide()));
  t.SetCase(this->b, 1);
  t.Vider();
  EXPECT_EQ(t.NombreElements(), 3);
  EXPECT_TRUE(Egaux<TypeParam>(t.GetCase(1), TypeParam::Vide()));
}

TYPED_TEST(FormesTypes, PagineEtFixeRelusParLeurNom) {
  if constexpr (Echantillon<TypeParam>::AllerRetour) {
    TPagedArrayOf<TypeParam> pagine(2, false, false, false);
    pagine.SetCase(this->b, 1);
    // Slot 4 falls in the third page of 2, so three pages must come back although only two slots
    // are occupied; a is then the element of rank 1.
    pagine.SetCase(this->a, 4);
    TFixedArrayOf<TypeParam> fixe(3, false, false);
    fixe.SetCase(this->b, 2);
    TBinaryFormatter f;
    f.EcrireObjet(&pagine, nullptr);
    f.EcrireObjet(&fixe, nullptr);
    f.DefinirPosition(0);
    std::unique_ptr<TObject> p(f.LireObjet(TPagedArrayOf<TypeParam>::Classe()));
    std::unique_ptr<TObject> x(f.LireObjet(TFixedArrayOf<TypeParam>::Classe()));
    auto& lp = dynamic_cast<TPagedArrayOf<TypeParam>&>(*p);
    auto& lx = dynamic_cast<TFixedArrayOf<TypeParam>&>(*x);
    EXPECT_EQ(lp.NombrePages(), 3);
    EXPECT_EQ(lp.NombreElements(), 2);
    EXPECT_TRUE(Egaux<TypeParam>(lp.GetElement(1), this->a));
    EXPECT_EQ(lx.NombreTotalElements(), 3);
    EXPECT_EQ(lx.NombreMaximum(), 3);
    EXPECT_TRUE(Egaux<TypeParam>(lx.GetCase(2), this->b));
  }
}

}  // namespace
