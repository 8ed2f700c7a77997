// Reference columns and the integrity rules of deletion.
#include <gtest/gtest.h>

#include "Schema.h"
#include "database/TraiterArticle.h"

namespace {

using Integrite = SchemaFixture;

// The column under rule RSR_ValeurParDefaut is checked in full, and the RSR_SuppressionInterdite
// column only for its rule. The dynamic_cast proves that Champ really returned a reference column,
// so the other tests can reach such columns with a static_cast.
TEST_F(Integrite, ColonneReferenceAUnIndexInverseEtLeNomDeLaClasse) {
  auto* c = dynamic_cast<TChampReference*>(villes->Champ(kVillePaysDefaut));
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->IndexInverse(), nullptr);
  EXPECT_TRUE(c->ReferenceNulle());
  EXPECT_EQ(c->RegleSuppression(), RSR_ValeurParDefaut);
  EXPECT_EQ(c->NomType(), "TPays");
  EXPECT_EQ(static_cast<TChampReference*>(villes->Champ(kVillePaysInterdit))->RegleSuppression(),
            RSR_SuppressionInterdite);
}

// Paris points at France through the second reference of AjouterVille, the one under the
// forbidding rule. A refusal must leave both tables as they were, and the error is read on pays,
// the table asked to delete, not on villes, which holds the blocking reference.
TEST_F(Integrite, SuppressionInterditeRefuseEtNeSupprimeRien) {
  const std::int32_t p = AjouterPays("France", 33);
  AjouterVille("Paris", kMaxInt, p, kMaxInt);
  TArticle* a = pays->Article(p, false);
  EXPECT_FALSE(a->PeutEtreSupprime());
  EXPECT_FALSE(pays->SupprimerIndice(p));
  EXPECT_EQ(pays->DerniereErreur(), -6);
  EXPECT_EQ(pays->TexteErreur(), "CustomTable : Suppression article impossible");
  EXPECT_EQ(pays->NombreArticles(), 1);
  EXPECT_EQ(villes->NombreArticles(), 1);
}

// France takes Paris and Lyon with it, and each town takes its inhabitant: two levels from one
// call. Rome has three null references, so it shows that the cascade follows references and does
// not simply empty the table.
TEST_F(Integrite, CascadeSupprimeLesReferencantsSurDeuxNiveaux) {
  const std::int32_t p = AjouterPays("France", 33);
  const std::int32_t v1 = AjouterVille("Paris", p, kMaxInt, kMaxInt);
  const std::int32_t v2 = AjouterVille("Lyon", p, kMaxInt, kMaxInt);
  AjouterVille("Rome", kMaxInt, kMaxInt, kMaxInt);
  AjouterHabitant("Jean", v1);
  AjouterHabitant("Paul", v2);
  ASSERT_TRUE(pays->SupprimerIndice(p));
  EXPECT_EQ(pays->NombreArticles(), 0);
  EXPECT_EQ(villes->NombreArticles(), 1);
  EXPECT_EQ(habitants->NombreArticles(), 0);
  // Rome was the third town inserted and is still read as number 3 after rows 1 and 2 have gone: a
  // deletion does not renumber the rows that remain.
  EXPECT_EQ(villes->Article(3, false)->LireString(0), "Rome");
}

// The third reference of AjouterVille carries the default-value rule. It does not block the
// deletion, so PeutEtreSupprime is true. The town survives, and its column is reset in both parts,
// leaving no pointer to the table of the deleted row.
TEST_F(Integrite, ValeurParDefautRemetLaReferenceANulEtGardeLaLigne) {
  const std::int32_t p = AjouterPays("France", 33);
  const std::int32_t v = AjouterVille("Paris", kMaxInt, kMaxInt, p);
  EXPECT_TRUE(pays->Article(p, false)->PeutEtreSupprime());
  ASSERT_TRUE(pays->SupprimerIndice(p));
  ASSERT_EQ(villes->NombreArticles(), 1);
  const TypeReferenceArticle r = villes->Article(v, false)->LireReference(kVillePaysDefaut);
  EXPECT_TRUE(EstReferenceNulle(r));
  EXPECT_EQ(r.Table, nullptr);
}

// A town that the cascade would delete also forbids the deletion.
TEST_F(Integrite, CascadeRefuseeAvantToutEffacement) {
  const std::int32_t p1 = AjouterPays("France", 33);
  AjouterVille("Paris", p1, kMaxInt, kMaxInt);
  AjouterVille("Nice", p1, kMaxInt, kMaxInt);
  // Lille refers to France through both the cascade and the forbidding column, and comes after
  // Paris and Nice, which have only the cascade. Deleting while walking the referrers would
  // already have removed those two before meeting the refusal, so a count of 3 shows that the
  // check is finished first.
  AjouterVille("Lille", p1, p1, kMaxInt);
  EXPECT_FALSE(pays->SupprimerIndice(p1));
  EXPECT_EQ(pays->DerniereErreur(), -6);
  EXPECT_EQ(villes->NombreArticles(), 3) << "no town deleted by a refused cascade";
}

// France would delete Paris and Lyon by cascade, but an inhabitant forbids
// the deletion of Lyon: nothing at all is deleted, Paris included.
TEST_F(Integrite, CascadeRefuseeAuSecondNiveauNEfaceRien) {
  const std::int32_t p = AjouterPays("France", 33);
  const std::int32_t paris = AjouterVille("Paris", p, kMaxInt, kMaxInt);
  const std::int32_t lyon = AjouterVille("Lyon", p, kMaxInt, kMaxInt);
  AjouterHabitant("Jean", paris);
  // Paul's null first reference keeps him out of the cascade; his second one forbids deleting
  // Lyon. The obstacle is therefore two steps from France, and PeutEtreSupprime on the country has
  // to look through the towns to find it.
  AjouterHabitant("Paul", kMaxInt, lyon);
  EXPECT_FALSE(pays->Article(p, false)->PeutEtreSupprime());
  EXPECT_FALSE(pays->SupprimerIndice(p));
  EXPECT_EQ(pays->DerniereErreur(), -6);
  EXPECT_EQ(pays->NombreArticles(), 1);
  EXPECT_EQ(villes->NombreArticles(), 2);
  EXPECT_EQ(habitants->NombreArticles(), 2);
}

// A refers to B and B to A, so deleting A leads to B, which leads back to A. Both the prior check
// and the deletion itself must stop at a row already visited. One call then removes the two rows
// and the count drops from 2 to 0.
TEST_F(Integrite, JumeauxQuiSeReferencentSontSupprimesSansRecursionInfinie) {
  TTable* jumeaux = base->CreerTable(TJumeau::Classe());
  auto inserer = [&](const String& nom) {
    TArticle* j = TArticle::CreerTransitoire(TJumeau::Classe(), nullptr, kMaxInt);
    j->EcrireString(0, nom);
    const std::int32_t n = jumeaux->Inserer(j);
    // Inserer gives back the number of the stored row and leaves the working copy with the caller,
    // who still has to return it.
    j->RendreTransitoire();
    return n;
  };
  const std::int32_t a = inserer("A");
  const std::int32_t b = inserer("B");
  auto lier = [&](std::int32_t de, std::int32_t vers) {
    TArticle* t = jumeaux->Article(de, true);
    // Rows are numbered from 1 but columns are addressed by index from 0, hence vers - 1. The
    // write goes to the copy's own column and row, reached through t, and the stored row changes
    // only when ModifierDepuis is called. lier(1, 2) thus writes index 1 for B.
    static_cast<TChampReference*>(t->Table()->Champ(1))->DefinirReference(vers - 1, jumeaux, t->IndiceArticle());
    ASSERT_TRUE(t->ModifierDepuis(nullptr));
    t->RendreTransitoire();
  };
  lier(a, b);
  lier(b, a);
  EXPECT_TRUE(jumeaux->Article(a, false)->PeutEtreSupprime());
  EXPECT_TRUE(jumeaux->SupprimerIndice(a));
  EXPECT_EQ(jumeaux->NombreArticles(), 0);
}

// The towns take indices 0 to 3 in order of insertion: Paris 0, Rome 1, Lyon 2, Nice 3. Rome
// belongs to Italy, so the referrers of France are 0, 2 and 3, in ascending order. The caller owns
// the list returned, even when it is empty.
TEST_F(Integrite, IndexInverseDonneLesReferencantsDansLOrdreEtLeFiltre) {
  const std::int32_t p = AjouterPays("France", 33);
  const std::int32_t q = AjouterPays("Italie", 39);
  AjouterVille("Paris", p, kMaxInt, kMaxInt);
  AjouterVille("Rome", q, kMaxInt, kMaxInt);
  AjouterVille("Lyon", p, kMaxInt, kMaxInt);
  AjouterVille("Nice", p, kMaxInt, kMaxInt);
  auto* c = static_cast<TChampReference*>(villes->Champ(kVillePaysCascade));
  std::unique_ptr<TListeArticles> l(c->Referencants(Ref(pays, p), nullptr));
  ASSERT_EQ(l->NombreElements(), 3);
  EXPECT_EQ(l->GetElement(0).IndiceArticle, 0);
  EXPECT_EQ(l->GetElement(1).IndiceArticle, 2);
  EXPECT_EQ(l->GetElement(2).IndiceArticle, 3);
  EXPECT_EQ(l->GetElement(0).Table, villes);

  struct ToutRefuser : TCustomFiltreArticle {
    ToutRefuser() : TCustomFiltreArticle(false) {}
    // This overload judges the column as a whole, so refusing it leaves out all three towns that
    // the unfiltered call has just found.
    bool Filtrer(TChampReference*) override { return false; }
  };
  std::unique_ptr<ToutRefuser> f(new ToutRefuser());
  std::unique_ptr<TListeArticles> vide(c->Referencants(Ref(pays, p), f.get()));
  EXPECT_EQ(vide->NombreElements(), 0);
}

TEST_F(Integrite, AnnulerReferencesSansReferencantNeChangeRien) {
  const std::int32_t p = AjouterPays("France", 33);
  const std::int32_t q = AjouterPays("Italie", 39);
  AjouterVille("Paris", p, kMaxInt, kMaxInt);
  auto* c = static_cast<TChampReference*>(villes->Champ(kVillePaysCascade));
  // The result tells whether a reference was reset: nothing refers to Italy, so false. The next
  // call returns true because Paris still pointed at France, which also shows that the first call
  // did not touch it.
  EXPECT_FALSE(c->AnnulerReferences(Ref(pays, q)));
  EXPECT_TRUE(c->AnnulerReferences(Ref(pays, p)));
  EXPECT_TRUE(EstReferenceNulle(villes->Article(1, false)->LireReference(kVillePaysCascade)));
}

TEST_F(Integrite, DefinirReferenceAvecLigneMaxIntDonneLaReferenceNulle) {
  AjouterPays("France", 33);
  const std::int32_t v = AjouterVille("Paris", kMaxInt, kMaxInt, kMaxInt);
  auto* c = static_cast<TChampReference*>(villes->Champ(kVillePaysCascade));
  // A row of kMaxInt makes the whole reference null: the table passed is dropped too, so Valeur
  // gives back a null Table and not pays with an unusable index.
  c->DefinirReference(kMaxInt, pays, v - 1);
  const TypeReferenceArticle r = c->Valeur(v - 1);
  EXPECT_EQ(r.Table, nullptr);
  EXPECT_EQ(r.IndiceArticle, kMaxInt);
}

TEST_F(Integrite, ReferentielTrouveLesReferencantsDeToutesLesColonnes) {
  const std::int32_t p = AjouterPays("France", 33);
  AjouterVille("Paris", p, kMaxInt, kMaxInt);
  AjouterVille("Lyon", kMaxInt, p, p);
  std::unique_ptr<TListeArticles> l(TReferentiel::Referencants(Ref(pays, p), nullptr, true, base.get()));
  EXPECT_EQ(l->NombreElements(), 3) << "Paris once, Lyon through two columns";
  // With the third argument false a row is listed once however many of its columns match, so Lyon
  // counts once and the total falls from 3 to 2.
  std::unique_ptr<TListeArticles> sans(TReferentiel::Referencants(Ref(pays, p), nullptr, false, base.get()));
  EXPECT_EQ(sans->NombreElements(), 2);
  // Without a base or a filter the working copies count too; a filter that
  // ignores them leaves them out.
  std::unique_ptr<TCustomFiltreArticle> f(new TCustomFiltreArticle(true));
  std::unique_ptr<TListeArticles> filtre(TReferentiel::Referencants(Ref(pays, p), f.get(), true, nullptr));
  EXPECT_EQ(filtre->NombreElements(), 3);
}

TEST_F(Integrite, FiltreSuppressionGardeEtSignaleLaRegleInterdite) {
  const std::int32_t p = AjouterPays("France", 33);
  AjouterVille("Paris", p, kMaxInt, kMaxInt);
  AjouterVille("Lyon", kMaxInt, p, kMaxInt);
  AjouterVille("Nice", kMaxInt, kMaxInt, p);
  std::unique_ptr<TFiltreSuppressionReferencant> f(new TFiltreSuppressionReferencant());
  // Paris (cascade) and Lyon (forbidden) are kept and Nice (default value) is left out, which
  // gives 2. The forbidding referrer stays in the list and also raises SuppressionInterdite, so
  // the flag has to be read after the search has run.
  std::unique_ptr<TListeArticles> l(TReferentiel::Referencants(Ref(pays, p), f.get(), true, nullptr));
  EXPECT_EQ(l->NombreElements(), 2) << "rule 2 left out";
  EXPECT_TRUE(f->SuppressionInterdite);
}

TEST_F(Integrite, ReferenceNonNulleObligatoireRefuseeEtNonIndexee) {
  const std::int32_t v = AjouterVille("Paris", kMaxInt, kMaxInt, kMaxInt);
  auto* c = static_cast<TChampReference*>(villes->Champ(kVillePaysInterdit));
  EXPECT_TRUE(c->ReferenceAutorisee(kReferenceNulle));
  std::unique_ptr<TChampReference> strict(TChampReference::Creer("X", villes, &TPays::Classe(), 32, false,
                                                                 RSR_SuppressionInterdite, true));
  // This column is created apart from those of the schema and has no row yet; row 0 must exist
  // before Indexer(0) can look at it. Its reference is null, which the column refuses, so it does
  // not enter the index.
  strict->ReserverLigne(0);
  EXPECT_FALSE(strict->ReferenceAutorisee(kReferenceNulle));
  EXPECT_FALSE(strict->Indexer(0));
  // No country has been added in this test, yet the reference is accepted: the check does not
  // require the row to exist.
  EXPECT_TRUE(strict->ReferenceAutorisee(Ref(pays, 1)));
  std::unique_ptr<TChampReference> defaut(TChampReference::Creer("Y", villes, &TPays::Classe(), 32, false,
                                                                 RSR_ValeurParDefaut, false));
  EXPECT_FALSE(defaut->ReferenceAutorisee(Ref(pays, 1))) << "no default record for the class";
  const auto erreurs = villes->VerifierLigne(v - 1);
  EXPECT_TRUE(erreurs.empty());
}

// What a working copy of a country stands for when a table is asked to
// delete it.
enum class OrigineCopie { LigneLibre, LigneInterdite, LigneDUneAutreTable, Aucune };

struct CasSuppressionParCopie {
  const char* Nom;
  OrigineCopie Origine;
  bool Supprime;
  // Compared only when the deletion is refused; the 0 of the successful case is never read.
  std::int32_t Erreur;
};

class SuppressionParCopie : public SchemaFixture, public ::testing::WithParamInterface<CasSuppressionParCopie> {};

// The copy's own row number also names a row of the table, one that a town
// forbids to delete: only the row the copy stands for may go, under its own
// rules, and only when it belongs to the table asked.
TEST_P(SuppressionParCopie, SupprimeLaLigneDesigneeJamaisCelleDuNumeroDeLaCopie) {
  const CasSuppressionParCopie& c = GetParam();
  TArticle* copie = TArticle::CreerTransitoire(TPays::Classe(), nullptr, kMaxInt);
  const std::int32_t numeroDeLaCopie = copie->Numero();
  while (pays->NombreArticles() < numeroDeLaCopie + 1) AjouterPays("P" + IntToStr(pays->NombreArticles()), 0);
  const std::int32_t designe = numeroDeLaCopie + 1;
  AjouterVille("Garde", kMaxInt, numeroDeLaCopie, kMaxInt);
  // Declared outside the switch so that the foreign table is still alive when SupprimerArticle
  // examines the copy and when the copy is returned.
  std::unique_ptr<TBase> autreBase;
  switch (c.Origine) {
    case OrigineCopie::LigneLibre: copie->Attacher(pays, designe, true); break;
    case OrigineCopie::LigneInterdite:
      AjouterVille("Bloque", kMaxInt, designe, kMaxInt);
      copie->Attacher(pays, designe, true);
      break;
    case OrigineCopie::LigneDUneAutreTable: {
      autreBase = std::make_unique<TBase>("Autre", false);
      TTable* autres = autreBase->CreerTable(TPays::Classe());
      TArticle* t = TArticle::CreerTransitoire(TPays::Classe(), nullptr, kMaxInt);
      t->EcrireString(0, "Ailleurs");
      const std::int32_t n = autres->Inserer(t);
      t->RendreTransitoire();
      copie->Attacher(autres, n, true);
      break;
    }
    case OrigineCopie::Aucune: break;
  }
  // Counted after the preparation, so that the difference comes from SupprimerArticle alone.
  const std::int32_t avant = pays->NombreArticles();
  EXPECT_EQ(pays->SupprimerArticle(copie), c.Supprime);
  if (!c.Supprime) {
    EXPECT_EQ(pays->DerniereErreur(), c.Erreur);
  }
  EXPECT_TRUE(pays->ArticleExiste(numeroDeLaCopie - 1)) << "the row the town forbids to delete stays";
  // ArticleExiste takes an index from 0, hence the - 1 on both row numbers. In the foreign and
  // unattached cases the designated row of pays must survive as well.
  EXPECT_EQ(pays->ArticleExiste(designe - 1), !c.Supprime);
  EXPECT_EQ(pays->NombreArticles(), avant - (c.Supprime ? 1 : 0));
  if (autreBase) {
    EXPECT_EQ(autreBase->Table(TPays::Classe())->NombreArticles(), 1);
  }
  copie->RendreTransitoire();
}

// The name of each case becomes a suffix of the test name, so it must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Integrite, SuppressionParCopie,
    ::testing::Values(CasSuppressionParCopie{"LigneLibreSupprimee", OrigineCopie::LigneLibre, true, 0},
                      CasSuppressionParCopie{"LigneInterditeRefusee", OrigineCopie::LigneInterdite, false,
                                             ET_SuppressionImpossible},
                      CasSuppressionParCopie{"LigneDUneAutreTableRefusee", OrigineCopie::LigneDUneAutreTable, false,
                                             ET_ArticleInexistant},
                      CasSuppressionParCopie{"CopieSansOrigineRefusee", OrigineCopie::Aucune, false,
                                             ET_ArticleInexistant}),
    [](const ::testing::TestParamInfo<CasSuppressionParCopie>& i) { return std::string(i.param.Nom); });

}  // namespace
