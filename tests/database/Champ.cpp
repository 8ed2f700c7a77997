// Fields: the class chosen per column and the value operations of the family.
#include <gtest/gtest.h>

#include "Schema.h"

namespace {

// A record class for these tests, given one column of each type under test in SetUp.
class TDivers : public TArticle {
  VR_CLASSE(TDivers, TArticle)
};
VR_CLASSE_IMPL(TDivers)

class Champs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The columns are declared on the class, which outlives a single test, so a static flag keeps
    // them from being declared again. The base and its table are rebuilt for each test.
    static bool fait = false;
    if (!fait) {
      fait = true;
      DeclarerColonne(TDivers::Classe(), "Texte", "string", TTypeKind::tkLString);
      DeclarerColonne(TDivers::Classe(), "Entier", "Int32", TTypeKind::tkInteger);
      DeclarerColonne(TDivers::Classe(), "Naturel", "Cardinal", TTypeKind::tkInteger);
      DeclarerColonne(TDivers::Classe(), "Objet", "TObject", TTypeKind::tkClass);
      DeclarerColonne(TDivers::Classe(), "Drapeau", "Boolean", TTypeKind::tkEnumeration);
    }
    base = std::make_unique<TBase>("Champs", false);
    table = base->CreerTable(TDivers::Classe());
    std::int32_t l = 0;
    // Reserves rows 0 and 1 without giving them values; the tests below rely on both being there.
    // The index returned in l is not used.
    ASSERT_TRUE(table->ReserverIndice(l));
    ASSERT_TRUE(table->ReserverIndice(l));
  }
  std::unique_ptr<TBase> base;
  TTable* table = nullptr;
};

TEST_F(Champs, ClasseDuChampSelonLeTypeEtNumeroDansLOrdre) {
  // Same order as the DeclarerColonne calls in SetUp, which also fixes the field numbers, counted
  // from 0.
  const TClass* attendues[] = {&TChampString::Classe(), &TChampInteger::Classe(), &TChampCardinal::Classe(),
                               &TChampObject::Classe(), &TChampBooleen::Classe()};
  ASSERT_EQ(table->NombreChamps(), 5);
  for (std::int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(&table->Champ(i)->ClassType(), attendues[i]) << i;
    EXPECT_EQ(table->Champ(i)->Numero(), i);
  }
}

TEST_F(Champs, ValeursParDefautTextesEtComparaisons) {
  auto* s = static_cast<TChampString*>(table->Champ(0));
  EXPECT_EQ(s->Valeur(0), "");
  EXPECT_TRUE(s->EstValeurParDefaut(0));
  s->SetValeur(0, "abc");
  EXPECT_FALSE(s->EstValeurParDefaut(0));
  EXPECT_EQ(s->ValeurTexte(0), "abc");
  auto* c = static_cast<TChampCardinal*>(table->Champ(2));
  // The largest 32-bit value, which would print as -1 if the field treated it as signed.
  c->SetValeur(0, 4294967295u);
  EXPECT_EQ(c->ValeurTexte(0), "4294967295");
  auto* b = static_cast<TChampBooleen*>(table->Champ(4));
  b->SetValeur(0, true);
  EXPECT_EQ(b->ValeurTexte(0), "True");
  // No object was stored at this row, yet the text is the fixed word.
  EXPECT_EQ(table->Champ(3)->ValeurTexte(0), "objet");
  s->SetValeur(1, "abc");
  EXPECT_EQ(s->ComparerValeur(s, 1, 0, 0, 0), 0);
  // Row 5 was not reserved. The result -2 keeps a missing value apart from the ordinary results,
  // such as the 0 just above for two equal texts.
  EXPECT_EQ(s->ComparerValeur(s, 1, 5, 0, 0), -2) << "no value at that row";
  EXPECT_THROW(s->ComparerValeur(c, 0, 0, 0, 0), EInvalidCast);
}

TEST_F(Champs, LibererLigneNotifieMemeSurUneLigneVide) {
  struct Compte : TObjetAbonne {
    int n = 0;
    bool RecevoirEvenement(TObject*, TypeEventId, TObject*) override {
      ++n;
      return true;
    }
  } abonne;
  TCustomChamp* c = table->Champ(1);
  c->Abonner(&abonne, {c->EventId()});
  EXPECT_TRUE(c->LibererLigne(1));
  // The second call has nothing left to free and returns false, but subscribers are told all the
  // same, hence two events.
  EXPECT_FALSE(c->LibererLigne(1));
  EXPECT_EQ(abonne.n, 2);
  // The subscriber lives on this function's stack while the field lasts longer, so it must be
  // removed before the function ends.
  c->Desabonner(&abonne);
}

TEST_F(Champs, ChercherValeurAvantEtArriere) {
  auto* e = static_cast<TChampInteger*>(table->Champ(1));
  std::int32_t l = 0;
  // Adds a third row, as SetUp reserved only 0 and 1 and the value at index 2 is set below.
  table->ReserverIndice(l);
  e->SetValeur(0, 7);
  e->SetValeur(1, 3);
  e->SetValeur(2, 7);
  std::int32_t trouve = 0;
  // kMaxInt as start means from the first row. Passing the last hit continues after it: 7 is found
  // at 0, then at 2, then no more, and the result is reset to kMaxInt. Backwards, kMaxInt means
  // from the last row.
  ASSERT_TRUE(e->ChercherValeur(7, trouve, kMaxInt));
  EXPECT_EQ(trouve, 0);
  ASSERT_TRUE(e->ChercherValeur(7, trouve, trouve));
  EXPECT_EQ(trouve, 2);
  EXPECT_FALSE(e->ChercherValeur(7, trouve, trouve));
  EXPECT_EQ(trouve, kMaxInt);
  ASSERT_TRUE(e->ChercherValeurArriere(7, trouve, kMaxInt));
  EXPECT_EQ(trouve, 2);
}

TEST_F(Champs, XmlDuChampSelonLeMode) {
  TDocumentXml doc;
  TNoeudXml r = doc.CreerRacine("r"), n;
  table->Champ(0)->EcrireXML(r, 2, n);
  // Mode 2 leaves the type out and mode 1 writes it, in capitals; n receives the element just
  // created.
  EXPECT_FALSE(n.AAttribut("type"));
  table->Champ(0)->EcrireXML(r, 1, n);
  EXPECT_EQ(n.Attribut("type"), "STRING");
}

TEST_F(Champs, DescriptionDepuisLaReflexion) {
  std::unique_ptr<TChampPublie> d(
      TChampPublie::CreerDepuisInfo(&TDivers::Classe(), TDivers::Classe().ProprietesPropres()[0]));
  EXPECT_TRUE(d->ReferenceIndexee);
  EXPECT_TRUE(d->ReferenceNulle);
  EXPECT_EQ(d->RegleSuppressionReference, RSR_ValeurParDefaut);
  EXPECT_EQ(RegleSuppressionEnChaine(7), "Inconnu");
}

}  // namespace

#include "kernel/services/RamasseMiettes.h"
#include "kernel/parameters/Parametres.h"

namespace {

TEST_F(Champs, ValeurVersEtDepuisUnParametreDuType) {
  auto* s = static_cast<TChampString*>(table->Champ(0));
  s->SetValeur(0, "abc");
  TParametreString ps;
  s->ValeurVersParametre(0, &ps);
  EXPECT_EQ(ps.GetValeur(), "abc");
  ps.SetValeur("xyz");
  s->ValeurDepuisParametre(1, &ps);
  EXPECT_EQ(s->Valeur(1), "xyz");
  // The natural number field accepts an identifier parameter as well, whereas the text field
  // refuses an integer parameter below with an exception.
  TParametreIdent ident;
  ident.SetValeur(77);
  table->Champ(2)->ValeurDepuisParametre(0, &ident);
  EXPECT_EQ(static_cast<TChampCardinal*>(table->Champ(2))->Valeur(0), 77u);
  TParametreInteger entier;
  EXPECT_THROW(s->ValeurVersParametre(0, &entier), EInvalidCast);
}

// An object read into a parameter belongs to the collector; stored in a row
// it is taken back, so that the next idle pass does not free it under the row.
TEST_F(Champs, ObjetDuRamasseMiettesRepriseQuandIlEstRange) {
  auto* objet = new TObjetTemporaire(true);
  TParametreObject p;
  p.SetValeur(objet);
  table->Champ(3)->ValeurDepuisParametre(0, &p);
  // Forces the collector's pass right after the row has taken the object; one still marked
  // temporary could be freed here and the row would hold a dead pointer.
  TSingletonRamasseMiettes::Executer();
  TObject* range = static_cast<TChampObject*>(table->Champ(3))->Valeur(0);
  ASSERT_EQ(range, objet);
  EXPECT_FALSE(objet->EstTemporaire());
  // The object is no longer temporary, so the test frees it itself.
  delete objet;
}

}  // namespace
