// Verification of a table's rows: reference rules and the records' checks.
#include <gtest/gtest.h>

#include "Schema.h"

namespace {

// A country is required; every row also reports itself.
class TCommune : public TArticle {
  VR_CLASSE(TCommune, TArticle)
  TListeChampsPublies* ChampsPublies() const override {
    TListeChampsPublies* l = TArticle::ChampsPublies();
    // Item 1 is Pays, the second column declared in SetUp; changing that order would put these
    // rules on Nom.
    l->Items(1)->ReferenceNulle = false;
    l->Items(1)->RegleSuppressionReference = RSR_Suppression;
    return l;
  }
  // Always returning an error makes each visited row leave one message, so the tests can tell
  // which rows a pass visited and in what order.
  TErreur* Verifier(TOptionsVerification*) override { return new TErreur("vue " + LireString(0)); }
};
VR_CLASSE_IMPL(TCommune)

class Verification : public SchemaFixture {
 protected:
  void SetUp() override {
    SchemaFixture::SetUp();
    // The columns belong to the class, which outlives each fixture, so they are declared once per
    // process; the table is created for each test, after them.
    static bool fait = false;
    if (!fait) {
      fait = true;
      DeclarerColonne(TCommune::Classe(), "Nom", "String", TTypeKind::tkLString);
      DeclarerColonne(TCommune::Classe(), "Pays", "TPays", TTypeKind::tkClass);
    }
    communes = base->CreerTable(TCommune::Classe());
  }
  std::int32_t Ajouter(const String& nom, std::int32_t p) {
    TArticle* c = TArticle::CreerTransitoire(TCommune::Classe(), nullptr, kMaxInt);
    c->EcrireString(0, nom);
    // Row numbers become indexes by subtracting 1, but kMaxInt must pass unchanged: kMaxInt - 1
    // would no longer mean null.
    static_cast<TChampReference*>(c->Table()->Champ(1))
        ->DefinirReference(p == kMaxInt ? kMaxInt : p - 1, pays, c->IndiceArticle());
    const std::int32_t n = communes->Inserer(c);
    c->RendreTransitoire();
    return n;
  }
  static std::vector<String> Textes(TErreur* e) {
    std::vector<String> t;
    // Only direct children are read, and a null error gives an empty list.
    for (std::int32_t i = 0; e && i < e->NombreFils(); ++i) t.push_back(static_cast<TErreur*>(e->Fils(i))->LeMessage());
    return t;
  }
  TTable* communes = nullptr;
};

TEST_F(Verification, ReferenceNulleInterditeEtVerificationDeLArticle) {
  const std::int32_t p = AjouterPays("France", 33);
  Ajouter("Nice", p);
  Ajouter("Nulle", kMaxInt);
  TOptionsVerification options(OV_Globale, OV_Toutes, false);
  std::unique_ptr<TErreur> e(communes->VerifierArticles(&options));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->LeMessage(), "Erreur Verification Articles");
  const auto t = Textes(e.get());
  // Two rows give three messages: Nice only reports itself, while Nulle first breaks the reference
  // rule and then reports itself too.
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], "vue Nice");
  EXPECT_EQ(t[1], "Erreur de règle d'intégrité du champ référence"_cp);
  EXPECT_EQ(t[2], "vue Nulle");
  // The rule's message is a heading; the field at fault is named one level down, in its child.
  auto* regle = static_cast<TErreur*>(e->Fils(1));
  ASSERT_EQ(regle->NombreFils(), 1);
  EXPECT_EQ(static_cast<TErreur*>(regle->Fils(0))->LeMessage(),
            "Référence nulle non autorisée pour le champ TCommune.Pays"_cp);
  EXPECT_EQ(communes->ArticlesAVerifier(), nullptr) << "a global pass forgets its list";
}

TEST_F(Verification, PartielleNeVisiteQueLesLignesEcritesDepuis) {
  const std::int32_t p = AjouterPays("France", 33);
  Ajouter("A", p);
  Ajouter("B", p);
  TOptionsVerification partielle(OV_Partielle, OV_Toutes, false);
  // The same options serve all three passes, since the list of rows still to check is kept by the
  // table. Each pass uses it up: A and B, then C and D, then nothing.
  std::unique_ptr<TErreur> premiere(communes->VerifierArticles(&partielle));
  EXPECT_EQ(Textes(premiere.get()).size(), 2u);
  Ajouter("C", p);
  Ajouter("D", p);
  std::unique_ptr<TErreur> seconde(communes->VerifierArticles(&partielle));
  EXPECT_EQ(Textes(seconde.get()), (std::vector<String>{"vue C", "vue D"}));
  std::unique_ptr<TErreur> vide(communes->VerifierArticles(&partielle));
  // With no row to visit the result is null, not an error without children.
  EXPECT_EQ(vide, nullptr);
}

}  // namespace

namespace {

TEST_F(Verification, LaTableEtLArticleOffrentIVerifiable) {
  const std::int32_t p = AjouterPays("France", 33);
  Ajouter("Nice", p);
  // The cast to TObject hides the static type, so the interface has to be found at run time.
  IVerifiable* v = Supports<IVerifiable>(static_cast<TObject*>(communes));
  ASSERT_NE(v, nullptr);
  TOptionsVerification options(OV_Globale, OV_Toutes, false);
  std::unique_ptr<TErreur> e(v->Verifier(&options));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Textes(e.get()), (std::vector<String>{"vue Nice"}));
  IVerifiable* a = Supports<IVerifiable>(static_cast<TObject*>(communes->Article(1, false)));
  ASSERT_NE(a, nullptr);
  std::unique_ptr<TErreur> ea(a->Verifier(&options));
  ASSERT_NE(ea, nullptr);
  // A record returns its own error directly, whereas the table hangs the records' errors under a
  // parent, which is why Textes is not used here.
  EXPECT_EQ(ea->LeMessage(), "vue Nice");
}

}  // namespace
