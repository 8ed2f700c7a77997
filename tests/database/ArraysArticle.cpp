// Arrays over the record store's element types.
#include <gtest/gtest.h>

#include "Schema.h"
#include "database/ArraysArticle.h"
#include "database/Champs.h"
#include "kernel/objects/Formatter.h"

namespace {

using ArraysArticle = SchemaFixture;

TEST_F(ArraysArticle, ReferencesComparentParTableEtLigneSansLInterface) {
  TypeReferenceArticle a = Ref(pays, 3), b = Ref(pays, 3);
  b.Interface = static_cast<IInterface*>(pays);
  EXPECT_EQ(TMethodesReferenceArticle::Comparer(a, b, 0, 0), 0);
  TypeReferenceArticle c = Ref(villes, 1), d = Ref(pays, 9);
  const std::int8_t parTable = reinterpret_cast<std::uintptr_t>(villes) < reinterpret_cast<std::uintptr_t>(pays) ? -1 : 1;
  EXPECT_EQ(TMethodesReferenceArticle::Comparer(c, d, 0, 0), parTable);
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
  flux.SetPosition(0);
  TArrayOfReferenceArticle lu(32, true, false, false);
  lu.Lire(f, nullptr);
  ASSERT_EQ(lu.NombreElements(), 1);
  EXPECT_TRUE(EstReferenceNulle(lu.GetElement(0)));
}

TEST_F(ArraysArticle, TexteEtTraceDUneReference) {
  AjouterPays("France", 33);
  EXPECT_EQ(TMethodesReferenceArticle::TexteArticle(Ref(pays, 1)), "France | 33");
  EXPECT_EQ(TMethodesReferenceArticle::TexteArticle(Ref(pays, 2)), "");
  EXPECT_EQ(TMethodesReferenceArticle::Tracer(kReferenceNulle, false, nullptr), "");
  TCustomTraceur traceur;
  const String s = TMethodesReferenceArticle::Tracer(Ref(pays, 1), false, &traceur);
  EXPECT_NE(s.find("TMethodesReferenceArticle"), String::npos) << s;
  EXPECT_NE(s.find("IndiceArticle = 0"), String::npos) << s;
  pays->SetTraceActive(false);
  EXPECT_EQ(TMethodesReferenceArticle::TexteArticle(Ref(pays, 1)), "");
}

struct CasMode {
  std::intptr_t Mode;
  bool TrouveAutreCasse;
  bool TrouveMemeObjet;
};

TEST_F(ArraysArticle, ChampsParNomParIdentiteOuTousEgaux) {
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
  EXPECT_EQ(ElementsArticle::Comparer(a, b, 1, 0), a->Handle() < b->Handle() ? -1 : 1);
  EXPECT_EQ(ElementsArticle::Comparer(a, a, 1, 0), 0);
  EXPECT_EQ(ElementsArticle::Comparer(a, b, 3, 0), 0);
  EXPECT_EQ(ElementsArticle::Comparer(a, b, 0, 0), 1) << "by value: B after A";
}

TEST(ArraysArticleSeuls, BasesEtTablesComparentParBaseSeule) {
  TBase b("x", false);
  TypeBaseEtTable p1{&b, reinterpret_cast<TCustomTable*>(1)}, p2{&b, reinterpret_cast<TCustomTable*>(2)};
  EXPECT_EQ(ElementsBaseEtTable::Comparer(p1, p2, 0, 0), 0);
}

TEST(ArraysArticleSeuls, EtapesDAccesEcritesEtRelues) {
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
  EXPECT_EQ(lu.GetElement(1).ClasseArticle, nullptr) << "TArticle is not registered by name";
  std::unique_ptr<TIterateurArrayOfItemInfoAcces> it(t.CreerIterateur());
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
  TypeDomaineHebdomadaire dix = TypeDomaineHebdomadaire::Vide();
  for (int s = 1; s <= 10; ++s) dix.Inclure(s);
  TParametreEnsemble p(dix);
  TArrayOfDomaine coupe(32, true, false, false);
  coupe.Assigner(t, &p);
  EXPECT_TRUE(coupe.GetElement(0) == TypeDomaineHebdomadaire::De({1, 5}));
}

// The element bytes of a week domain: its count, then each week.
TEST(ArraysArticleSeuls, OctetsDUnDomaine) {
  TMemoryStream flux;
  TBinaryFormatter f(&flux);
  ElementsDomaine::Ecrire(TypeDomaineHebdomadaire::De({2, 9}), f, nullptr);
  const std::uint8_t attendu[] = {2, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0};
  ASSERT_EQ(flux.Size(), std::int64_t(sizeof attendu));
  EXPECT_EQ(std::memcmp(flux.Memory(), attendu, sizeof attendu), 0);
}

TEST(ArraysArticleSeuls, RegistreDesClassesDeChamps) {
  EXPECT_EQ(ClasseChampDuType("int32"), &TChampInteger::Classe());
  EXPECT_EQ(ClasseChampDuType("TypeNumeroArticle"), &TChampInteger::Classe());
  EXPECT_EQ(ClasseChampDuType("longcard"), &TChampCardinal::Classe());
  EXPECT_EQ(ClasseChampDuType("Inconnu"), nullptr);
  EnregistrerClasseChamp(TChampInteger::Classe());
  EnregistrerClasseChamp(TChampCardinal::Classe());
  EXPECT_EQ(ClasseChampDuType("INTEGER"), &TChampInteger::Classe());
}

}  // namespace
