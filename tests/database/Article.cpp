// Records: assignment, comparison, references and traces.
#include <gtest/gtest.h>

#include "Schema.h"

namespace {

using Article = SchemaFixture;

TEST_F(Article, AssignerLaMemeLigneNEcritRien) {
  const std::int32_t p = AjouterPays("France", 33);
  TArticle* a = pays->Article(p, false);
  // A second object on the same row as a. Assigning one to the other succeeds and leaves the
  // table's last error at 0.
  TArticle* r = TArticle::Creer(TPays::Classe(), pays, GA_Ligne, p, nullptr);
  EXPECT_TRUE(r->Assigner(a));
  EXPECT_EQ(pays->DerniereErreur(), 0);
  delete r;
}

TEST_F(Article, ArticleReferenceSeRepointeSansCopier) {
  const std::int32_t p = AjouterPays("France", 33);
  const std::int32_t q = AjouterPays("Italie", 39);
  std::unique_ptr<TArticle> r(TArticle::Creer(TPays::Classe(), pays, GA_Reference, p, nullptr));
  // In GA_Reference mode the assignment moves the object to row q; row p keeps its own values, as
  // the last check shows.
  EXPECT_TRUE(r->Assigner(pays->Article(q, false)));
  EXPECT_EQ(r->Numero(), q);
  EXPECT_EQ(pays->Article(p, false)->LireString(0), "France");
}

TEST_F(Article, ComparerParValeursPuisParNomDeClasse) {
  AjouterPays("A", 1);
  // Both codes are 1, so the names decide. A result of 1 means that the argument comes after the
  // object called, the reverse of the usual sign.
  AjouterPays("B", 1);
  TArticle* a = pays->Article(1, false);
  TArticle* b = pays->Article(2, false);
  EXPECT_EQ(a->Comparer(a), 0);
  EXPECT_EQ(a->Comparer(b), 1) << "the other's name comes after";
  EXPECT_EQ(b->Comparer(a), -1);
  const std::int32_t v = AjouterVille("V", kMaxInt, kMaxInt, kMaxInt);
  TArticle* ville = villes->Article(v, false);
  EXPECT_EQ(a->Comparer(ville), 1) << "TVille after TPays";
  EXPECT_EQ(ville->Comparer(a), -1);
}

TEST_F(Article, HandlesConsecutifsEtReferenceDUnArticleInvalide) {
  std::unique_ptr<TArticle> x(TArticle::Creer(TPays::Classe(), pays, GA_Ligne, 1, nullptr));
  std::unique_ptr<TArticle> y(TArticle::Creer(TVille::Classe(), villes, GA_Ligne, 1, nullptr));
  // This holds only while no other record object is created between the two lines above.
  EXPECT_EQ(y->Handle(), x->Handle() + 1);
  EXPECT_FALSE(x->EstValide());
  // No row was added, so row 1 does not exist. The reference drops the table as well, although the
  // object was created with one.
  const TypeReferenceArticle r = x->Reference();
  EXPECT_EQ(r.Table, nullptr);
  EXPECT_TRUE(EstReferenceNulle(r));
}

TEST_F(Article, TraceDetailleeDeLaLigneEtTexteDeLaTable) {
  const std::int32_t p = AjouterPays("France", 33);
  TCustomTraceur traceur;
  const String s = pays->Article(p, false)->Tracer(true, &traceur);
  EXPECT_EQ(s, "TPays\r\n  Nom = France\r\n  Code = 33\r\n");
  EXPECT_EQ(pays->Article(p, false)->TexteTrace(), "France | 33");
  // The switch set through this call is seen by the next call to Article, so it lasts beyond a
  // single access to the row.
  pays->Article(p, false)->SetTraceActive(false);
  EXPECT_EQ(pays->Article(p, false)->Tracer(true, &traceur), "");
}

TEST_F(Article, ValeurTexteDUneReferenceEstLeResumeDeLaLigne) {
  const std::int32_t p = AjouterPays("France", 33);
  const std::int32_t v = AjouterVille("Paris", p, kMaxInt, kMaxInt);
  // AjouterVille returns a row number from 1 and ValeurTexte takes an index from 0, hence v - 1.
  EXPECT_EQ(villes->Champ(kVillePaysCascade)->ValeurTexte(v - 1), "France | 33");
  EXPECT_EQ(villes->Champ(kVillePaysInterdit)->ValeurTexte(v - 1), "");
}

}  // namespace
