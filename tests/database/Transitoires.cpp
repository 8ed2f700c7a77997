// Factories, transient tables, treatments and filters.
#include <gtest/gtest.h>

#include <algorithm>

#include "Schema.h"
#include "database/TraiterArticle.h"
#include "kernel/services/RamasseMiettes.h"

namespace {

using Transitoires = SchemaFixture;

// Frees the pooled copies of a class, so that the next copies are new.
void ViderReserve(const TClass& classe) {
  TTableDeTransitoires* tt = TTableDeTransitoires::TableDeTransitoiresDe(classe);
  // The loop ends only because ObtenirArticle takes from the reserve while it holds something, so
  // each turn shrinks it by one.
  while (tt->FabriqueTransitoires()->Reserve()->NombreElements() > 0) {
    TArticle* a = tt->ObtenirArticle(nullptr, kMaxInt);
    // ObtenirArticle has put the copy in service; it is withdrawn from that list first, so that no
    // pointer to it stays behind after the delete.
    tt->FabriqueTransitoires()->EnService()->Retirer(a);
    delete a;
  }
}


TEST_F(Transitoires, ArticleDeLigneRendLeMemeObjetPuisUnNouveauApresReemploi) {
  const std::int32_t p = AjouterPays("France", 33);
  TArticle* a = pays->Article(p, false);
  EXPECT_EQ(pays->Article(p, false), a);
  ASSERT_TRUE(pays->SupprimerIndice(p));
  // The shared object outlives its row: the pointer stays readable after the deletion and reports
  // the destroyed state instead of dangling.
  EXPECT_EQ(a->Etat(), EI_Detruite);
  EXPECT_FALSE(a->EstValide());
  const std::int32_t q = AjouterPays("Italie", 39);
  // The freed row number is handed out again, and the checks below rest on it: the same number
  // must now give Italie, with nothing left of France.
  ASSERT_EQ(q, p);
  TArticle* b = pays->Article(q, false);
  EXPECT_TRUE(b->EstValide());
  EXPECT_EQ(b->LireString(0), "Italie");
  // Only one row number has been used here, so 5 names no row: the answer is null, and the table
  // keeps -1 as its last error.
  EXPECT_EQ(pays->Article(5, false), nullptr);
  EXPECT_EQ(pays->DerniereErreur(), -1);
}

TEST_F(Transitoires, DeuxCopiesNeuvesPuisReemploiDeLaCopieRendue) {
  TTable* jumeaux = base->CreerTable(TJumeau::Classe());
  // Both copies must be built anew for their handles to follow each other; one taken from the
  // reserve could bring back an older handle.
  ViderReserve(TJumeau::Classe());
  TArticle* a = TArticle::CreerTransitoire(TJumeau::Classe(), nullptr, kMaxInt);
  TArticle* b = TArticle::CreerTransitoire(TJumeau::Classe(), nullptr, kMaxInt);
  EXPECT_EQ(b->Handle(), a->Handle() + 1);
  EXPECT_NE(a->IndiceArticle(), b->IndiceArticle());
  EXPECT_TRUE(a->EstTransitoire());
  a->RendreTransitoire();
  // b is still in service, so a is the only copy in the reserve and must come back at the same
  // address. The return of a just below therefore gives back this second loan.
  EXPECT_EQ(TArticle::CreerTransitoire(TJumeau::Classe(), nullptr, kMaxInt), a);
  a->RendreTransitoire();
  b->RendreTransitoire();
  (void)jumeaux;
}

TEST_F(Transitoires, CopieSansOrigineEcritUnArticleSansChamp) {
  TArticle* t = TArticle::CreerTransitoire(TPays::Classe(), nullptr, kMaxInt);
  TDocumentXml doc;
  TNoeudXml n;
  t->EcrireXML(doc.CreerRacine("r"), 2, n);
  // kMaxInt as the row means no origin, and the XML carries it as it is: 2147483647, the largest
  // 32-bit signed integer.
  EXPECT_EQ(n.Attribut("numero"), "2147483647");
  EXPECT_TRUE(n.Enfants().empty());
  EXPECT_TRUE(EstReferenceNulle(t->Reference()));
  t->RendreTransitoire();
}

TEST_F(Transitoires, CopieLitSesValeursSansToucherLOrigine) {
  const std::int32_t p = AjouterPays("France", 33);
  // With true the table gives a separate copy, to be returned with RendreTransitoire; with false,
  // as below, it gives the row's shared object.
  TArticle* t = pays->Article(p, true);
  EXPECT_EQ(t->LireString(0), "France");
  t->EcrireInteger(1, 99);
  EXPECT_EQ(pays->Article(p, false)->LireInteger(1), 33);
  EXPECT_EQ(t->Reference().Table, pays);
  // Row numbers start at 1 but references count from 0, so row 1 is referred to as index 0. The
  // copy's reference names its origin, not its own place in the transient table.
  EXPECT_EQ(t->Reference().IndiceArticle, p - 1);
  t->RendreTransitoire();
}

// An empty transient table handed to the collector, then used before the
// idle pass, must not be freed under its user.
TEST_F(Transitoires, TableVideRepriseAuRamasseMiettesQuandElleResert) {
  TTableDeTransitoires* tt = TTableDeTransitoires::TableDeTransitoiresDe(TJumeau::Classe());
  ViderReserve(TJumeau::Classe());
  ASSERT_EQ(tt->NombreArticles(), 0);
  TObject* resultat = nullptr;
  // Collecting an empty table does not free it on the spot: it is only handed to the collector,
  // which leaves a window in which it can be used again.
  tt->Collecter(OC_Globale, resultat);
  EXPECT_TRUE(tt->AuRamasseMiettes());
  // Asking for a copy takes the table back from the collector, and this has to happen before the
  // pass below, which would otherwise free it.
  TArticle* a = TArticle::CreerTransitoire(TJumeau::Classe(), nullptr, kMaxInt);
  EXPECT_FALSE(tt->AuRamasseMiettes());
  // The pass is run by hand, so the test does not depend on when the program would be idle.
  TSingletonRamasseMiettes::Executer();
  EXPECT_EQ(TGestionnaireTablesTransitoires::Existante(TJumeau::Classe()), tt);
  EXPECT_TRUE(a->EstValide());
  a->RendreTransitoire();
}

TEST_F(Transitoires, TableVideLibereeParLeRamasseMiettesPuisRefaite) {
  TTableDeTransitoires* tt = TTableDeTransitoires::TableDeTransitoiresDe(TJumeau::Classe());
  ViderReserve(TJumeau::Classe());
  ASSERT_EQ(tt->NombreArticles(), 0);
  TObject* resultat = nullptr;
  // Same steps as in the test before, except that no copy is asked for between the hand-over and
  // the pass, so nothing takes the table back.
  tt->Collecter(OC_Globale, resultat);
  TSingletonRamasseMiettes::Executer();
  // From here on tt points to a freed table and must not be read. The manager is asked instead,
  // through Existante, which answers null rather than making a table.
  EXPECT_EQ(TGestionnaireTablesTransitoires::Existante(TJumeau::Classe()), nullptr);
  TArticle* a = TArticle::CreerTransitoire(TJumeau::Classe(), nullptr, kMaxInt);
  EXPECT_TRUE(a->EstValide());
  a->RendreTransitoire();
}

TEST_F(Transitoires, CollecterSignaleLesCopiesEncoreEnService) {
  TTableDeTransitoires* tt = TTableDeTransitoires::TableDeTransitoiresDe(TPays::Classe());
  TArticle* t = tt->ObtenirArticle(nullptr, kMaxInt);
  const std::uint32_t handle = t->Handle();
  TCustomTraceur* traceur = TraceurParDefaut();
  String vu;
  // The hook captures the local vu by reference, so it has to be removed before the test returns;
  // it is set only around the one call whose trace matters.
  traceur->SurTrace = [&](TCustomTraceur*, const String& ligne) { vu += ligne; };
  TObject* resultat = nullptr;
  tt->Fabrique()->Collecter(OC_Globale, resultat);
  traceur->SurTrace = nullptr;
  EXPECT_NE(vu.find("Attention : Collecter d'une instance valide : Class = TPays; Handle = " + IntToStr(handle)),
            String::npos)
      << vu;
  EXPECT_TRUE(t->EstValide()) << "a copy in use is not freed under its user";
  t->RendreTransitoire();
  // The same call as above, but with the copy back in the reserve: what was spared while in
  // service is now freed, so t must not be used after this line.
  tt->Fabrique()->Collecter(OC_Globale, resultat);
  EXPECT_EQ(tt->FabriqueTransitoires()->Reserve()->NombreElements(), 0) << "the pool is freed";
}

TEST_F(Transitoires, CollecteNeLiberePasLObjetDUneLigneEnUsage) {
  const std::int32_t p = AjouterPays("France", 33);
  TArticle* a = pays->Article(p, false);
  TObject* resultat = nullptr;
  // The caller holds a as a plain pointer, so the collection must leave the object alone; the two
  // checks below need both its value and its address to be unchanged.
  pays->Fabrique()->Collecter(OC_Globale, resultat);
  EXPECT_EQ(a->LireString(0), "France");
  EXPECT_EQ(pays->Article(p, false), a);
}

TEST_F(Transitoires, TraitementDestructionVideLaListeEtLaTable) {
  AjouterPays("A", 1);
  AjouterPays("B", 2);
  AjouterPays("C", 3);
  std::unique_ptr<TListeArticles> l(pays->ListeSelonIndex(0));
  std::unique_ptr<TTraiterDestruction> t(new TTraiterDestruction());
  // A single walk applies the treatment to the three rows. Checking both counts afterwards shows
  // that the rows left the table itself and not just the list.
  EXPECT_EQ(l->Parcourir(t.get()), 0);
  EXPECT_EQ(l->NombreElements(), 0);
  EXPECT_EQ(pays->NombreArticles(), 0);
}

TEST_F(Transitoires, ListeSupprimablesGardeCeQuiPeutPartir) {
  const std::int32_t p = AjouterPays("France", 33);
  const std::int32_t q = AjouterPays("Italie", 39);
  // Rome refers to Italie through its second reference only. That is enough to keep Italie out of
  // the deletable rows, while France, which no city refers to, stays in.
  AjouterVille("Rome", kMaxInt, q, kMaxInt);
  std::unique_ptr<TListeArticles> l(pays->ListeSelonIndex(0));
  std::unique_ptr<TListeArticles> s(pays->Article(p, false)->ListeSupprimables(l.get()));
  ASSERT_EQ(s->NombreElements(), 1);
  EXPECT_EQ(s->GetElement(0).IndiceArticle, p - 1);
}

TEST_F(Transitoires, TracerArticleSimpleJoint) {
  AjouterPays("A", 1);
  AjouterPays("B", 2);
  std::unique_ptr<TTracerArticle> t(new TTracerArticle(nullptr, false, true));
  pays->ParcourirSelonIndex(0, t.get());
  // Fields are joined by a bar and rows by CR LF, with no separator after the last row.
  EXPECT_EQ(t->Texte, "A | 1\r\nB | 2");
}

TEST_F(Transitoires, ArticleEtReferenceRattacheLaMemeCopie) {
  AjouterPays("A", 1);
  AjouterPays("B", 2);
  std::unique_ptr<TArticleEtReference> r(new TArticleEtReference(false));
  r->DefinirReference(Ref(pays, 1));
  TArticle* a = r->Article();
  EXPECT_EQ(a->LireString(0), "A");
  r->DefinirReference(Ref(pays, 2));
  // The object is attached to the new row rather than replaced, so a pointer obtained earlier
  // silently changes content: a read A and now reads B.
  EXPECT_EQ(r->Article(), a);
  EXPECT_EQ(a->LireString(0), "B");
  r->DefinirReference(kReferenceNulle);
  EXPECT_EQ(r->Article(), nullptr);
}

TEST_F(Transitoires, ArticleEtReferenceNulleNeDonneAucuneCopie) {
  AjouterPays("A", 1);
  // Two ways for a reference to be null: a table with row kMaxInt, or a valid index with no table.
  TypeReferenceArticle ligneMaxInt;
  ligneMaxInt.Table = pays;
  ligneMaxInt.IndiceArticle = kMaxInt;
  TypeReferenceArticle sansTable;
  sansTable.IndiceArticle = 0;
  for (const TypeReferenceArticle& nulle : {ligneMaxInt, sansTable}) {
    SCOPED_TRACE(nulle.Table ? "ligne kMaxInt" : "sans table");
    // A new object for each case, so that the first check runs before any copy exists and the last
    // one after a copy was made.
    std::unique_ptr<TArticleEtReference> r(new TArticleEtReference(false));
    r->DefinirReference(nulle);
    EXPECT_EQ(r->Article(), nullptr) << "no copy yet";
    r->DefinirReference(Ref(pays, 1));
    ASSERT_NE(r->Article(), nullptr);
    r->DefinirReference(nulle);
    EXPECT_EQ(r->Article(), nullptr) << "a copy already made";
  }
}

// The rows of a transient reference column holding a reference, as the
// values say, and as the column's reverse index says.
std::vector<std::int32_t> LignesSelonLesValeurs(TChampReference* c, const TypeReferenceArticle& r) {
  std::vector<std::int32_t> lignes;
  // The search resumes after l and writes the row it finds back into l; kMaxInt means that nothing
  // has been found yet, so the first call starts at the beginning.
  std::int32_t l = kMaxInt;
  while (c->ChercherValeur(r, l, l)) lignes.push_back(l);
  return lignes;
}

std::vector<std::int32_t> LignesSelonLIndex(TChampReference* c, const TypeReferenceArticle& r) {
  std::unique_ptr<TListeArticles> liste(c->Referencants(r, nullptr));
  std::vector<std::int32_t> lignes;
  for (std::int32_t i = 0; i < liste->NombreElements(); ++i) lignes.push_back(liste->GetElement(i).IndiceArticle);
  // The index need not list rows in ascending order, and the vectors are compared element by
  // element.
  std::sort(lignes.begin(), lignes.end());
  return lignes;
}

// What becomes of the middle one of three copies whose reference the
// reverse index has already sorted; each leaves the copy's row without a
// reference.
enum class Devenir { Liberee, Reinitialisee, RecopieeDUneVilleSansPays };

struct CasIndexInverseTransitoire {
  const char* Nom;
  Devenir Cas;
};

class IndexInverseTransitoire : public SchemaFixture,
                                public ::testing::WithParamInterface<CasIndexInverseTransitoire> {};

TEST_P(IndexInverseTransitoire, ReferencantsSuiventLesValeursDesCopies) {
  const std::int32_t p[] = {AjouterPays("A", 1), AjouterPays("B", 2), AjouterPays("C", 3)};
  // Through a copy that never holds a reference, so that the reverse index
  // holds the three copies below and nothing else.
  std::int32_t sansPays = kMaxInt;
  {
    std::unique_ptr<TArticle> v(TArticle::Creer(TVille::Classe(), nullptr, GA_Transitoire, kMaxInt, nullptr));
    v->EcrireString(0, "Nulle part");
    sansPays = villes->Inserer(v.get());
  }
  std::unique_ptr<TArticle> copies[3];
  for (std::int32_t i = 0; i < 3; ++i) {
    copies[i].reset(TArticle::Creer(TVille::Classe(), nullptr, GA_Transitoire, kMaxInt, nullptr));
    copies[i]->EcrireReference(kVillePaysCascade, pays->Article(p[i], false));
  }
  // The column belongs to the transient table that the copies share, so the one reached through
  // the first copy covers all three.
  auto* colonne = static_cast<TChampReference*>(copies[0]->Table()->Champ(kVillePaysCascade));
  auto verifier = [&](const char* quand) {
    SCOPED_TRACE(quand);
    for (std::int32_t n : p)
      EXPECT_EQ(LignesSelonLIndex(colonne, Ref(pays, n)), LignesSelonLesValeurs(colonne, Ref(pays, n)));
  };
  // This first lookup also matters for what follows: it makes the index sort its entries before
  // the middle copy changes.
  verifier("before");
  switch (GetParam().Cas) {
    case Devenir::Liberee: copies[1].reset(); break;
    case Devenir::Reinitialisee: copies[1]->Reinitialiser(); break;
    case Devenir::RecopieeDUneVilleSansPays: copies[1]->Attacher(villes, sansPays, true); break;
  }
  verifier("after");
  // The row taken again by a new copy that refers to the first country.
  std::unique_ptr<TArticle> nouvelle(TArticle::Creer(TVille::Classe(), nullptr, GA_Transitoire, kMaxInt, nullptr));
  // Lyon refers to the first country, so that country should now have two referring copies:
  // copies[0] and this one.
  nouvelle->Attacher(villes, AjouterVille("Lyon", p[0], kMaxInt, kMaxInt), true);
  verifier("after a new copy");
  const std::vector<std::int32_t> lignes = LignesSelonLIndex(colonne, Ref(pays, p[0]));
  // Comparing index and values would still pass if both missed the same row, so the two expected
  // rows are looked for by name.
  for (TArticle* a : {copies[0].get(), nouvelle.get()})
    EXPECT_NE(std::find(lignes.begin(), lignes.end(), a->IndiceArticle()), lignes.end());
}

INSTANTIATE_TEST_SUITE_P(Transitoires, IndexInverseTransitoire,
                         ::testing::Values(CasIndexInverseTransitoire{"Liberee", Devenir::Liberee},
                                           CasIndexInverseTransitoire{"Reinitialisee", Devenir::Reinitialisee},
                                           CasIndexInverseTransitoire{"RecopieeDUneVilleSansPays",
                                                                      Devenir::RecopieeDUneVilleSansPays}),
                         [](const ::testing::TestParamInfo<CasIndexInverseTransitoire>& i) {
                           // GoogleTest accepts only letters, digits and underscores here, and
                           // each name must be unique in the suite.
                           return std::string(i.param.Nom);
                         });

TEST(CompresseurZip, ExtensionAjouteeSaufZipEnToutesCasses) {
  EXPECT_EQ(TCompresseurZip::NomArchive("sauvegarde"), "sauvegarde.zip");
  EXPECT_EQ(TCompresseurZip::NomArchive("base.ZiP"), "base.ZiP");
  EXPECT_EQ(TCompresseurZip::NomArchive("base.txt"), "base.txt.zip");
  // Only the end of the whole path counts: the .zip of the folder does not stop the extension from
  // being added.
  EXPECT_EQ(TCompresseurZip::NomArchive("rep.zip/base"), "rep.zip/base.zip");
}

}  // namespace
