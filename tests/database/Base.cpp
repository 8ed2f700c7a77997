// Bases and the referential: tables by class, copies, XML documents.
#include <gtest/gtest.h>

#include "Schema.h"

namespace {

using Base = SchemaFixture;

TEST_F(Base, TablesParClasseEtReferentielOrdonne) {
  EXPECT_EQ(base->Table(TPays::Classe()), pays);
  EXPECT_EQ(base->Table(TVille::Classe()), villes);
  EXPECT_EQ(base->NombreTables(), 3);
  // Table gives null as soon as a base class fits several tables, instead of picking one; Tables
  // lists them all.
  EXPECT_EQ(base->Table(TArticle::Classe()), nullptr) << "three tables of descendant classes";
  EXPECT_EQ(base->Tables(TArticle::Classe()).size(), 3u);
  TNoeudReferentiel* np = TReferentiel::Noeud(TPays::Classe());
  TNoeudReferentiel* nv = TReferentiel::Noeud(TVille::Classe());
  ASSERT_NE(np, nullptr);
  ASSERT_NE(nv, nullptr);
  // TVille has columns of type TPays, so TPays must carry the lower number. Work done in number
  // order then meets a referenced class before the classes that refer to it.
  EXPECT_LT(np->Numero(), nv->Numero()) << "a referenced class comes first";
  EXPECT_EQ(np->Profondeur(), 1);
  EXPECT_NE(np->PaireDe(base.get()), nullptr);
  EXPECT_NE(TReferentiel::Racine()->PaireDe(base.get()), nullptr) << "the root holds the base's marker";
  // The marker is a pair without a table: it records that the base has tables in the tree, so code
  // walking the pairs must expect a null Table at the root.
  EXPECT_EQ(TReferentiel::Racine()->PaireDe(base.get())->Table, nullptr);
}

TEST_F(Base, DeuxBasesGardentLeursMarqueurs) {
  auto autre = std::make_unique<TBase>("Autre", false);
  TTable* t = autre->CreerTable(TPays::Classe());
  // Both bases share the node of a class, and each has its own pair there.
  TNoeudReferentiel* np = TReferentiel::Noeud(TPays::Classe());
  EXPECT_NE(np->PaireDe(autre.get()), nullptr);
  EXPECT_NE(np->PaireDe(base.get()), nullptr);
  // Deleting the table withdraws its pair from the node. As it was the last table of that base,
  // the root marker goes too, while the pairs of the first base stay.
  delete t;
  EXPECT_EQ(np->PaireDe(autre.get()), nullptr);
  EXPECT_EQ(TReferentiel::Racine()->PaireDe(autre.get()), nullptr) << "no table of that base is left";
  EXPECT_NE(TReferentiel::Racine()->PaireDe(base.get()), nullptr);
}

TEST_F(Base, CopieDeBaseAvecReferencesVersLaCopie) {
  const std::int32_t p = AjouterPays("France", 33);
  AjouterVille("Paris", p, kMaxInt, kMaxInt);
  // The name and flag start out different from the source's, so the checks below prove that
  // Assigner overwrote both.
  auto copie = std::make_unique<TBase>("Copie", true);
  copie->Assigner(base.get(), false);
  EXPECT_EQ(copie->Nom, "Test");
  EXPECT_FALSE(copie->Drapeau);
  auto* cp = dynamic_cast<TTable*>(copie->Table(TPays::Classe()));
  auto* cv = dynamic_cast<TTable*>(copie->Table(TVille::Classe()));
  ASSERT_NE(cp, nullptr);
  ASSERT_NE(cv, nullptr);
  EXPECT_NE(cp, pays);
  EXPECT_EQ(cp->NombreArticles(), 1);
  EXPECT_EQ(cp->Article(1, false)->LireString(0), "France");
  // The copied town must point to the copied country table. Had the reference kept the source
  // table, the cascade below would not reach the town in the copy.
  EXPECT_EQ(cv->Article(1, false)->LireReference(kVillePaysCascade).Table, cp);
  // The copy works on its own: a cascade in it leaves the source alone.
  ASSERT_TRUE(cp->SupprimerIndice(1));
  EXPECT_EQ(cv->NombreArticles(), 0);
  EXPECT_EQ(villes->NombreArticles(), 1);
  auto sansTables = std::make_unique<TBase>("X", true);
  // With true as second argument the tables are left out, although the source has some.
  sansTables->Assigner(copie.get(), true);
  EXPECT_EQ(sansTables->NombreTables(), 0);
}

TEST_F(Base, SerialiseNomEtDrapeau) {
  TMemoryStream flux;
  TBinaryFormatter f(&flux);
  TBase b("Lyon", true);
  b.Ecrire(f, nullptr);
  // The name is written as a 32-bit length, low byte first, and its four characters, then the flag
  // takes one byte: 9 bytes in all.
  const std::uint8_t attendu[] = {4, 0, 0, 0, 'L', 'y', 'o', 'n', 1};
  ASSERT_EQ(flux.Size(), std::int64_t(sizeof attendu));
  EXPECT_EQ(std::memcmp(flux.Memory(), attendu, sizeof attendu), 0);
  flux.SetPosition(0);
  // Starts with an empty name and the opposite flag, so a Lire that left either field alone would
  // fail the checks.
  TBase lue("", false);
  lue.Lire(f, nullptr);
  EXPECT_EQ(lue.Nom, "Lyon");
  EXPECT_TRUE(lue.Drapeau);
  EXPECT_EQ(b.TexteTrace(), "TBase contenant 0 tables(s)");
}

// TAller and TRetour are given columns that refer to each other, so no order of the tree can put
// the referenced class first for both.
class TAller : public TArticle {
  VR_CLASSE(TAller, TArticle)
};
class TRetour : public TArticle {
  VR_CLASSE(TRetour, TArticle)
};
VR_CLASSE_IMPL(TAller)
VR_CLASSE_IMPL(TRetour)

TEST_F(Base, VerificationDuReferentielSignaleLesTablesQuiSeReferencent) {
  // A clean check returns null rather than an empty error; any error returned belongs to the
  // caller.
  std::unique_ptr<TErreur> sain(TReferentiel::Verifier());
  EXPECT_EQ(sain, nullptr) << "a referenced class comes first";
  EnregistrerClasse(TAller::Classe());
  EnregistrerClasse(TRetour::Classe());
  DeclarerColonne(TAller::Classe(), "Retour", "TRetour", TTypeKind::tkClass);
  DeclarerColonne(TRetour::Classe(), "Aller", "TAller", TTypeKind::tkClass);
  base->CreerTable(TAller::Classe());
  base->CreerTable(TRetour::Classe());
  std::unique_ptr<TErreur> e(TReferentiel::Verifier());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->LeMessage(), "TVerifierReferentiel.Verifier");
  // Whichever of the two classes comes first, just one of the references points forward, so a
  // single fault is expected. With TAller first, it is TRetour --> TAller.
  ASSERT_EQ(e->NombreFils(), 1);
  auto* premiere = static_cast<TErreur*>(e->Fils(0));
  EXPECT_EQ(premiere->LeMessage(), "Erreur d'ordonnancement des tables dans le référentiel : TRetour --> TAller"_cp);
  EXPECT_EQ(premiere->NombreFils(), 0);
}

// A second pair that refer to each other, apart from TAller and TRetour, so that this test adds
// new nodes even if the other one has already run.
class TAvant : public TArticle {
  VR_CLASSE(TAvant, TArticle)
};
class TApres : public TArticle {
  VR_CLASSE(TApres, TArticle)
};
VR_CLASSE_IMPL(TAvant)
VR_CLASSE_IMPL(TApres)

// The service reaches the referential's checks, and a second pass without a
// change of the tree does not repeat them.
TEST_F(Base, ReferentielVerifieParLeServiceApresChaqueChangement) {
  IVerifiable* v = TReferentiel::Verifiable();
  ASSERT_NE(v, nullptr);
  EXPECT_GE(TSingletonVerifiables::Service()->Liste()->IndiceDe(v), 0);
  TOptionsVerification options(OV_Globale, OV_Toutes, false);
  // This pass serves to bring the check to rest. Its result is dropped, since it may hold errors
  // left by earlier tests; deleting a null result is harmless.
  delete v->Verifier(&options);
  EXPECT_FALSE(v->GetVerificationActive());
  // Null has two meanings here: nothing wrong, or nothing checked because the check is at rest.
  // GetVerificationActive, read before the call, tells them apart.
  EXPECT_EQ(v->Verifier(&options), nullptr) << "nothing changed since the last pass";

  EnregistrerClasse(TAvant::Classe());
  EnregistrerClasse(TApres::Classe());
  DeclarerColonne(TAvant::Classe(), "Apres", "TApres", TTypeKind::tkClass);
  DeclarerColonne(TApres::Classe(), "Avant", "TAvant", TTypeKind::tkClass);
  base->CreerTable(TAvant::Classe());
  base->CreerTable(TApres::Classe());
  EXPECT_TRUE(v->GetVerificationActive()) << "new nodes switch the check on";
  std::unique_ptr<TErreur> e(v->Verifier(&options));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->LeMessage(), "TVerifierReferentiel.Verifier");
  bool trouve = false;
  // The message is searched for among the children and one level below, because its place and the
  // number of other errors are not fixed when more faults exist in the tree.
  for (std::int32_t i = 0; i < e->NombreFils(); ++i) {
    const String m = static_cast<TErreur*>(e->Fils(i))->LeMessage();
    trouve = trouve || m.find("TApres --> TAvant") != String::npos;
    for (std::int32_t j = 0; j < e->Fils(i)->NombreFils(); ++j)
      trouve = trouve || static_cast<TErreur*>(e->Fils(i)->Fils(j))->LeMessage().find("TApres --> TAvant") != String::npos;
  }
  EXPECT_TRUE(trouve);
  EXPECT_FALSE(v->GetVerificationActive());
  // The fault is still there, but the pass above switched the check off, so it is not reported a
  // second time.
  EXPECT_EQ(v->Verifier(&options), nullptr);
}

// Runs the callback on a fresh export root and then serialises, so the callback has to have
// written its nodes by the time it returns.
String Xml(const std::function<void(TNoeudXml)>& ecrire) {
  TDocumentXml doc;
  TNoeudXml racine = doc.CreerRacine("export");
  ecrire(racine);
  return doc.EnOctets("windows-1252", true);
}

TEST_F(Base, SchemaEtDonneesEnXml) {
  // The literal is split because e is a hexadecimal digit: written in one piece, \xE7e would be
  // read as a single escape.
  const std::int32_t p = AjouterPays("Fran\xE7" "e", 33);
  AjouterVille("Paris", p, kMaxInt, kMaxInt);
  // The first base element carries the tables and their indexes, the second the rows. A set
  // reference appears as the summary of the row it points to, a null one as an empty field
  // element, and a table with nothing to write is still named.
  const String attendu =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
      "<export>\n"
      "  <base classe=\"TBase\">\n"
      "    <table classe=\"TPays\">\n"
      "      <index nom=\"PaysParNom\" unicite=\"unique\">\n"
      "        <champ nom=\"Nom\" type=\"STRING\" sens=\"croissant\" mode=\"0\"/>\n"
      "      </index>\n"
      "    </table>\n"
      "    <table classe=\"TVille\"/>\n"
      "    <table classe=\"THabitant\"/>\n"
      "  </base>\n"
      "  <base classe=\"TBase\">\n"
      "    <table classe=\"TPays\">\n"
      "      <article numero=\"1\">\n"
      "        <champ nom=\"Nom\">Fran\xE7" "e</champ>\n"
      "        <champ nom=\"Code\">33</champ>\n"
      "      </article>\n"
      "    </table>\n"
      "    <table classe=\"TVille\">\n"
      "      <article numero=\"1\">\n"
      "        <champ nom=\"Nom\">Paris</champ>\n"
      "        <champ nom=\"PaysCascade\">Fran\xE7" "e | 33</champ>\n"
      "        <champ nom=\"PaysInterdit\"/>\n"
      "        <champ nom=\"PaysDefaut\"/>\n"
      "      </article>\n"
      "    </table>\n"
      "    <table classe=\"THabitant\"/>\n"
      "  </base>\n"
      "</export>\n";
  EXPECT_EQ(Xml([&](TNoeudXml r) {
              TNoeudXml n;
              // Mode 1 writes the schema and mode 2 the rows. Each call adds its own base element
              // under the root, so the order of the calls is the order in the document.
              base->EcrireXML(r, 1, n);
              base->EcrireXML(r, 2, n);
            }),
            attendu);
}

TEST_F(Base, ReferentielEnXmlPourUneBase) {
  const String attendu =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
      "<export>\n"
      "  <referentiel>\n"
      "    <noeud classe=\"TArticle\">\n"
      "      <noeud classe=\"TPays\">\n"
      "        <champ nom=\"Nom\" type=\"STRING\"/>\n"
      "        <champ nom=\"Code\" type=\"INTEGER\"/>\n"
      "      </noeud>\n"
      "      <noeud classe=\"TVille\">\n"
      "        <champ nom=\"Nom\" type=\"STRING\"/>\n"
      "        <champ nom=\"PaysCascade\" type=\"TPAYS\"/>\n"
      "        <champ nom=\"PaysInterdit\" type=\"TPAYS\"/>\n"
      "        <champ nom=\"PaysDefaut\" type=\"TPAYS\"/>\n"
      "      </noeud>\n"
      "      <noeud classe=\"THabitant\">\n"
      "        <champ nom=\"Nom\" type=\"STRING\"/>\n"
      "        <champ nom=\"Ville\" type=\"TVILLE\"/>\n"
      "        <champ nom=\"VilleInterdite\" type=\"TVILLE\"/>\n"
      "      </noeud>\n"
      "    </noeud>\n"
      "  </referentiel>\n"
      "</export>\n";
  EXPECT_EQ(Xml([&](TNoeudXml r) {
              TNoeudXml n;
              // Mode 0 describes classes and columns instead of tables and rows: TArticle at the
              // top, the three classes of this base below it, and column types in capitals.
              base->EcrireXML(r, 0, n);
            }),
            attendu);
}

TEST_F(Base, ReferentielSchemaEtDonneesDUneBaseDansUnSeulDocument) {
  AjouterPays("Nord", 1);
  const String attendu =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
      "<export>\n"
      "  <schema>\n"
      "    <base classe=\"TBase\">\n"
      "      <table classe=\"TPays\">\n"
      "        <index nom=\"PaysParNom\" unicite=\"unique\">\n"
      "          <champ nom=\"Nom\" type=\"STRING\" sens=\"croissant\" mode=\"0\"/>\n"
      "        </index>\n"
      "      </table>\n"
      "      <table classe=\"TVille\"/>\n"
      "      <table classe=\"THabitant\"/>\n"
      "    </base>\n"
      "  </schema>\n"
      "  <data>\n"
      "    <base classe=\"TBase\">\n"
      "      <table classe=\"TPays\">\n"
      "        <article numero=\"1\">\n"
      "          <champ nom=\"Nom\">Nord</champ>\n"
      "          <champ nom=\"Code\">1</champ>\n"
      "        </article>\n"
      "      </table>\n"
      "      <table classe=\"TVille\"/>\n"
      "      <table classe=\"THabitant\"/>\n"
      "    </base>\n"
      "  </data>\n"
      "</export>\n";
  // The mode numbers of this method are not those of TBase::EcrireXML, used above with 0 to 2.
  // Here 6 puts the schema and the rows of the given base under separate schema and data elements.
  EXPECT_EQ(Xml([&](TNoeudXml r) { TReferentiel::EcrireXML(r, 6, base.get()); }), attendu);
}

}  // namespace
