// Arrays over the record store's element types.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Schema.h"
#include "database/ArraysArticle.h"
#include "database/Champs.h"
#include "kernel/objects/Formatter.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"

namespace {

using ArraysArticle = SchemaFixture;

TEST_F(ArraysArticle, ReferencesComparentParTableEtLigneSansLInterface) {
  TypeReferenceArticle a = Ref(pays, 3), b = Ref(pays, 3);
  // Only a receives an interface, and the two references must still compare equal.
  b.Interface = static_cast<IInterface*>(pays);
  EXPECT_EQ(TMethodesReferenceArticle::Comparer(a, b, 0, kSansDonneeComparaison), 0);
  TypeReferenceArticle c = Ref(villes, 1), d = Ref(pays, 9);
  // Tables are ordered by address, which changes from run to run, so the expected sign is computed
  // here. The rows, 1 against 9, must not decide while the tables differ.
  const std::int8_t parTable = reinterpret_cast<std::uintptr_t>(villes) < reinterpret_cast<std::uintptr_t>(pays) ? -1 : 1;
  EXPECT_EQ(TMethodesReferenceArticle::Comparer(c, d, 0, kSansDonneeComparaison), parTable);
  // A row number of kMaxInt gives a null reference even with a table, and so does a valid row
  // index without a table.
  EXPECT_TRUE(EstReferenceNulle(Ref(pays, kMaxInt)));
  TypeReferenceArticle sansTable;
  sansTable.IndiceArticle = 0;
  EXPECT_TRUE(EstReferenceNulle(sansTable));
}

TEST_F(ArraysArticle, ReferenceEcriteEtRelueEstNulle) {
  TArrayOfReferenceArticle t(32, true, false, false);
  t.Ajouter(Ref(pays, 1));
  TMemoryStream flux;
  TBinaryFormatter f(&flux);
  t.Ecrire(f, nullptr);
  // Writing leaves the position at the end of the stream; without this rewind the read would start
  // after the data.
  flux.SetPosition(0);
  TArrayOfReferenceArticle lu(32, true, false, false);
  lu.Lire(f, nullptr);
  ASSERT_EQ(lu.NombreElements(), 1);
  // The array keeps its element count through the stream, but the reference itself comes back
  // null, so a reader cannot rely on it to find the row again.
  EXPECT_TRUE(EstReferenceNulle(lu.GetElement(0)));
}

TEST_F(ArraysArticle, TexteEtTraceDUneReference) {
  AjouterPays("France", 33);
  EXPECT_EQ(TMethodesReferenceArticle::TexteArticle(Ref(pays, 1)), "France | 33");
  // Only one country was added, so row 2 does not exist and gives an empty text rather than an
  // error.
  EXPECT_EQ(TMethodesReferenceArticle::TexteArticle(Ref(pays, 2)), "");
  EXPECT_EQ(TMethodesReferenceArticle::Tracer(kReferenceNulle, false, nullptr), "");
  TCustomTraceur traceur;
  const String s = TMethodesReferenceArticle::Tracer(Ref(pays, 1), false, &traceur);
  EXPECT_NE(s.find("TMethodesReferenceArticle"), String::npos) << s;
  // Ref takes row numbers from 1 while the reference holds an index from 0, so row 1 is traced as
  // 0.
  EXPECT_NE(s.find("IndiceArticle = 0"), String::npos) << s;
  // Switching off the table's trace also empties the text of its rows, although the row is still
  // there.
  pays->SetTraceActive(false);
  EXPECT_EQ(TMethodesReferenceArticle::TexteArticle(Ref(pays, 1)), "");
}

// One comparison mode with the results expected from two searches: a separate field object whose
// name differs in case, and the very object stored in the array.
struct CasMode {
  std::intptr_t Mode;
  bool TrouveAutreCasse;
  bool TrouveMemeObjet;
};

TEST_F(ArraysArticle, ChampsParNomParIdentiteOuTousEgaux) {
  // Mode 0 compares names without regard to case, so CODE finds Code. Mode 1 compares identity, so
  // the separate object is missed. Under 7 both searches succeed.
  const CasMode cas[] = {{0, true, true}, {1, false, true}, {7, true, true}};
  for (const CasMode& c : cas) {
    SCOPED_TRACE(c.Mode);
    TArrayOfChamp t(32, true, false, false);
    t.SetParametreComparaison(c.Mode);
    t.Ajouter(pays->Champ(1));
    std::unique_ptr<TCustomChamp> autre(TCustomChamp::Creer(TChampInteger::Classe(), "CODE", nullptr, 32));
    std::int32_t p = -1;
    EXPECT_EQ(t.Chercher(autre.get(), p), c.TrouveAutreCasse);
    EXPECT_EQ(t.Chercher(pays->Champ(1), p), c.TrouveMemeObjet);
  }
}

TEST_F(ArraysArticle, ArticlesParHandleLePremierFaitDAbord) {
  AjouterPays("A", 1);
  AjouterPays("B", 2);
  TArticle* a = pays->Article(1, false);
  TArticle* b = pays->Article(2, false);
  // The expected sign comes from the handles themselves, so the test does not depend on which row
  // object was made first. Here the smaller handle gives -1, whereas by value, in mode 0 below,
  // the smaller first argument gives 1. Mode 3 treats two different rows as equal.
  EXPECT_EQ(ElementsArticle::Comparer(a, b, 1, 0), a->Handle() < b->Handle() ? -1 : 1);
  EXPECT_EQ(ElementsArticle::Comparer(a, a, 1, 0), 0);
  EXPECT_EQ(ElementsArticle::Comparer(a, b, 3, 0), 0);
  EXPECT_EQ(ElementsArticle::Comparer(a, b, 0, 0), 1) << "by value: B after A";
}

TEST(ArraysArticleSeuls, BasesEtTablesComparentParBaseSeule) {
  TBase b("x", false);
  // The table pointers are the made-up addresses 1 and 2, which would crash if followed. The
  // comparison must therefore stop at the base, which both pairs share.
  TypeBaseEtTable p1{&b, reinterpret_cast<TCustomTable*>(1)}, p2{&b, reinterpret_cast<TCustomTable*>(2)};
  EXPECT_EQ(ElementsBaseEtTable::Comparer(p1, p2, 0, 0), 0);
}

TEST(ArraysArticleSeuls, EtapesDAccesEcritesEtRelues) {
  // There is no fixture in this test, so it declares the schema itself; the class TPays has to be
  // found by name when the array is read back.
  DeclarerSchema();
  TArrayOfItemInfoAcces t(32, true, false, false);
  t.Ajouter({&TPays::Classe(), 1, nullptr});
  t.Ajouter({&TArticle::Classe(), 4, nullptr});
  TMemoryStream flux;
  TBinaryFormatter f(&flux);
  t.Ecrire(f, nullptr);
  flux.SetPosition(0);
  TArrayOfItemInfoAcces lu(32, true, false, false);
  lu.Lire(f, nullptr);
  ASSERT_EQ(lu.NombreElements(), 2);
  EXPECT_EQ(lu.GetElement(0).ClasseArticle, &TPays::Classe());
  EXPECT_EQ(lu.GetElement(0).NumeroChamp, 1);
  // The class travels as a name. A name that cannot be resolved leaves a null class, yet the
  // element stays, so the count is still 2.
  EXPECT_EQ(lu.GetElement(1).ClasseArticle, nullptr) << "TArticle is not registered by name";
  std::unique_ptr<TIterateurArrayOfItemInfoAcces> it(t.CreerIterateur());
  // Before the first Suivant the iterator stands on no stored step: Courant gives TArticle with
  // kMaxInt, not the second element, whose field number is 4. Callers have to advance before using
  // the value.
  EXPECT_EQ(it->Courant().ClasseArticle, &TArticle::Classe());
  EXPECT_EQ(it->Courant().NumeroChamp, kMaxInt);
  EXPECT_TRUE(it->Suivant());
  TArrayOfItemInfoAcces vide(32, true, false, false);
  std::unique_ptr<TIterateurArrayOfItemInfoAcces> iv(vide.CreerIterateur());
  EXPECT_FALSE(iv->Suivant());
}

TEST(ArraysArticleSeuls, DomainesEcritsEtRelusEtCoupes) {
  TArrayOfDomaine t(32, true, false, false);
  t.Ajouter(TypeDomaineHebdomadaire::De({1, 5, 52}));
  t.Ajouter(TypeDomaineHebdomadaire::Vide());
  TMemoryStream flux;
  TBinaryFormatter f(&flux);
  t.Ecrire(f, nullptr);
  flux.SetPosition(0);
  TArrayOfDomaine lu(32, true, false, false);
  lu.Lire(f, nullptr);
  ASSERT_EQ(lu.NombreElements(), 2);
  EXPECT_TRUE(lu.GetElement(0) == TypeDomaineHebdomadaire::De({1, 5, 52}));
  EXPECT_TRUE(lu.GetElement(1) == TypeDomaineHebdomadaire::Vide());
  // The parameter holds weeks 1 to 10, and Assigner keeps what the copied domain shares with it:
  // {1, 5, 52} becomes {1, 5}, as 52 lies outside.
  TypeDomaineHebdomadaire dix = TypeDomaineHebdomadaire::Vide();
  for (int s = 1; s <= 10; ++s) dix.Inclure(s);
  TParametreEnsemble p(dix);
  TArrayOfDomaine coupe(32, true, false, false);
  coupe.Assigner(t, &p);
  EXPECT_TRUE(coupe.GetElement(0) == TypeDomaineHebdomadaire::De({1, 5}));
}

// A field position as comparison data orders references by the rows' values
// in that field; field 0 is a position like any other, and naming none goes
// back to the order of tables and rows.
TEST_F(ArraysArticle, ReferencesTrieesParUnChamp) {
  AjouterPays("Chili", 2);
  AjouterPays("Autriche", 3);
  AjouterPays("Belgique", 1);
  TListeArticles liste(false, 32, true);
  for (std::int32_t n : {1, 2, 3}) liste.Ajouter(Ref(pays, n));
  // Reads the list back as row numbers, adding 1 to the stored index so the expectations match the
  // order of the AjouterPays calls.
  auto ordre = [&] {
    std::vector<std::int32_t> numeros;
    for (std::int32_t i = 0; i < liste.NombreElements(); ++i) numeros.push_back(liste.GetElement(i).IndiceArticle + 1);
    return numeros;
  };
  EXPECT_EQ(liste.DonneeComparaison(), kSansDonneeComparaison);
  // Field 0 is the name: Autriche is row 2, Belgique row 3 and Chili row 1.
  liste.SetDonneeComparaison(0);
  liste.Trier();
  EXPECT_EQ(ordre(), (std::vector<std::int32_t>{2, 3, 1}));
  // Field 1 is the code: 1 belongs to row 3, 2 to row 1 and 3 to row 2. Changing the comparison
  // data is followed by a new Trier before the order is read.
  liste.SetDonneeComparaison(1);
  liste.Trier();
  EXPECT_EQ(ordre(), (std::vector<std::int32_t>{3, 1, 2}));
  // Chili has code 2 and Belgique code 1, so row 1 comes after row 3, the reverse of what row
  // order would give.
  EXPECT_EQ(TMethodesReferenceArticle::Comparer(Ref(pays, 1), Ref(pays, 3), 0, 1), 1);
  EXPECT_EQ(TMethodesReferenceArticle::Comparer(Ref(pays, 1), Ref(pays, 1), 0, 0), 0);
  liste.SetDonneeComparaison(kSansDonneeComparaison);
  liste.Trier();
  EXPECT_EQ(ordre(), (std::vector<std::int32_t>{1, 2, 3}));
  // A position beyond the table's fields names no field.
  EXPECT_EQ(TMethodesReferenceArticle::Comparer(Ref(pays, 1), Ref(pays, 3), 0, 99), -1);
}

// An index whose key is a reference column still orders by reference: the
// index hands the field no comparison data.
TEST_F(ArraysArticle, IndexSurUneReferenceGardeLOrdreDesReferences) {
  const std::int32_t p1 = AjouterPays("Zambie", 1), p2 = AjouterPays("Albanie", 2);
  // The first town points to the second country and the second town to the first. Ordering by
  // country name or by insertion would put V1, index 0, in front; ordering by reference puts V2,
  // index 1, there.
  AjouterVille("V1", p2, kMaxInt, kMaxInt);
  AjouterVille("V2", p1, kMaxInt, kMaxInt);
  const std::int32_t i = villes->AjouterIndex("ParPays", {kVillePaysCascade, 0, 0}, ruiSansRegle);
  // The list is handed over to the caller, so the unique_ptr frees it.
  std::unique_ptr<TListeArticles> l(villes->ListeSelonIndex(i));
  ASSERT_EQ(l->NombreElements(), 2);
  // Rows of the country table in row order: Zambie's town first.
  EXPECT_EQ(l->GetElement(0).IndiceArticle, 1);
}

// The week set of a domain copy is a typed parameter: it copies, travels by
// its class name and traces its weeks.
TEST(ArraysArticleSeuls, ParametreEnsembleEstUnParametreType) {
  TParametreEnsemble p(TypeDomaineHebdomadaire::De({2, 3, 4, 9}), "Semaines");
  // The copy is made through the base type, which checks that Affecter carries over the weeks and
  // the name without knowing the concrete class.
  TCustomParametre* base = &p;
  TParametreEnsemble copie;
  copie.Affecter(base);
  EXPECT_TRUE(copie.GetValeur() == TypeDomaineHebdomadaire::De({2, 3, 4, 9}));
  EXPECT_EQ(copie.Nom, "Semaines");
  // No stream is given here: the formatter is written, repositioned to 0 and read through itself.
  TBinaryFormatter f;
  f.EcrireObjet(&p, nullptr);
  f.DefinirPosition(0);
  std::unique_ptr<TObject> lu(f.LireObjet(TCustomParametre::Classe()));
  // LireObjet is asked for the base class only; the cast shows that the name in the data restored
  // the derived type.
  auto* relu = dynamic_cast<TParametreEnsemble*>(lu.get());
  ASSERT_NE(relu, nullptr);
  EXPECT_TRUE(relu->GetValeur() == TypeDomaineHebdomadaire::De({2, 3, 4, 9}));
  TCustomTraceur traceur;
  EXPECT_NE(p.Tracer(false, &traceur).find("Valeur = " + TMethodesDomaine::DomaineEnChaine(p.GetValeur())),
            String::npos);
  TParametreInteger autre;
  TArrayOfDomaine source(32, true, false, false), cible(32, true, false, false);
  source.Ajouter(TypeDomaineHebdomadaire::De({1}));
  // A parameter of another type is refused with an exception rather than ignored, which would
  // leave an uncut copy unnoticed.
  EXPECT_THROW(cible.Assigner(source, &autre), EInvalidCast);
}

// The element bytes of a week domain: its count, then each week.
TEST(ArraysArticleSeuls, OctetsDUnDomaine) {
  TMemoryStream flux;
  TBinaryFormatter f(&flux);
  ElementsDomaine::Ecrire(TypeDomaineHebdomadaire::De({2, 9}), f, nullptr);
  // Three 32-bit values, low byte first, 12 bytes in all: the first 2 is the count, the second 2
  // is a week, then comes week 9.
  const std::uint8_t attendu[] = {2, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0};
  ASSERT_EQ(flux.Size(), std::int64_t(sizeof attendu));
  EXPECT_EQ(std::memcmp(flux.Memory(), attendu, sizeof attendu), 0);
}

// Stored and sent forms name the paged and fixed week-domain arrays with the
// type's name; they were registered under the element's short name, so a
// stored form naming them could not be read back.
struct CasNomTableauDomaine {
  // The class and a new array come through function pointers, so both are obtained when the test
  // runs. The array made by creer belongs to the caller.
  const char* nom;
  const TClass& (*classe)();
  TCustomArray* (*creer)();
  // Lets the test framework show a case by its class name in its output instead of dumping the
  // bytes of the structure.
  friend void PrintTo(const CasNomTableauDomaine& c, std::ostream* os) { *os << c.nom; }
};

class NomTableauDomaine : public ::testing::TestWithParam<CasNomTableauDomaine> {};

TEST_P(NomTableauDomaine, TrouveParSonNomEtEcritSousCeNom) {
  const CasNomTableauDomaine& c = GetParam();
  EXPECT_EQ(TGestionnaireNomsDeClasse::TrouverClasse(c.nom), &c.classe());
  std::unique_ptr<TCustomArray> tableau(c.creer());
  TMemoryStream flux;
  TBinaryFormatter f(&flux);
  f.EcrireObjet(tableau.get(), nullptr);
  // The framed form opens with the class name: length 24, then its bytes.
  const std::uint8_t attendu[] = {0x18, 0, 0, 0};
  // Four length bytes plus 24 name bytes make 28. A shorter stream must end the test here, or the
  // comparisons below would read past its end. Both names happen to have 24 characters; a case
  // with another length would need other figures.
  ASSERT_GE(flux.Size(), 28);
  EXPECT_EQ(std::memcmp(flux.Memory(), attendu, 4), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(flux.Memory()) + 4, 24), c.nom);
}

// The casts give the lambdas the exact return type TCustomArray*, without which they would not
// convert to the function pointer in the structure.
INSTANTIATE_TEST_SUITE_P(
    Domaines, NomTableauDomaine,
    ::testing::Values(CasNomTableauDomaine{"TPagedArrayOfTypeDomaine", &TPagedArrayOfTypeDomaine::Classe,
                                           [] { return static_cast<TCustomArray*>(new TPagedArrayOfTypeDomaine(
                                                    32, true, false, false)); }},
                      CasNomTableauDomaine{"TFixedArrayOfTypeDomaine", &TFixedArrayOfTypeDomaine::Classe,
                                           [] { return static_cast<TCustomArray*>(new TFixedArrayOfTypeDomaine(
                                                    3, false, false)); }}));

TEST(ArraysArticleSeuls, RegistreDesClassesDeChamps) {
  EXPECT_EQ(ClasseChampDuType("int32"), &TChampInteger::Classe());
  EXPECT_EQ(ClasseChampDuType("TypeNumeroArticle"), &TChampInteger::Classe());
  EXPECT_EQ(ClasseChampDuType("longcard"), &TChampCardinal::Classe());
  // An unknown type name gives a null class, not an exception, so callers have to test for it.
  EXPECT_EQ(ClasseChampDuType("Inconnu"), nullptr);
  // Both classes were already found above; registering them again must leave the lookup by name
  // working, here in capitals.
  EnregistrerClasseChamp(TChampInteger::Classe());
  EnregistrerClasseChamp(TChampCardinal::Classe());
  EXPECT_EQ(ClasseChampDuType("INTEGER"), &TChampInteger::Classe());
}

}  // namespace
