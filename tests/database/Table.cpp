// Tables: rows, writes under uniqueness rules, events and error codes.
#include <gtest/gtest.h>

#include "Schema.h"

namespace {

using Table = SchemaFixture;

// Row 2 is freed first and row 1 second, so D takes 1 and E then takes 2. Reuse in the order of
// freeing would give 2 to D.
TEST_F(Table, LignesLibereesSontReutiliseesEnDernierLibereEnPremier) {
  EXPECT_EQ(AjouterPays("A", 1), 1);
  EXPECT_EQ(AjouterPays("B", 2), 2);
  EXPECT_EQ(AjouterPays("C", 3), 3);
  ASSERT_TRUE(pays->SupprimerIndice(2));
  ASSERT_TRUE(pays->SupprimerIndice(1));
  EXPECT_EQ(AjouterPays("D", 4), 1);
  EXPECT_EQ(AjouterPays("E", 5), 2);
  EXPECT_EQ(pays->NombreArticles(), 3);
}

TEST_F(Table, DoublonRefuseSansEvenementNiChangement) {
  AjouterPays("France", 33);
  // A refused insertion answers kMaxInt in place of a numero. The index reported below is 1,
  // PaysParNom, since the table already has an index 0 of its own.
  EXPECT_EQ(AjouterPays("FRANCE", 1), kMaxInt) << "names compare without regard to case";
  EXPECT_EQ(pays->DerniereErreur(), -2);
  EXPECT_EQ(pays->TexteErreur(), "Table : Création d'un doublon"_cp);
  EXPECT_EQ(pays->DernierIndexViole(), 1);
  EXPECT_EQ(pays->NombreArticles(), 1);
  AjouterPays("Italie", 39);
  EXPECT_EQ(pays->TexteErreur(), "Table : Création d'un doublon"_cp) << "success never clears the code";
}

}  // namespace

namespace {

// One error code with the text expected for it. Codes 0 and -11 lie just outside the known range
// and have an empty text.
struct CasTexte {
  std::int32_t Code;
  const char* Texte;
};

// The texts as they stand, in Windows-1252.
const CasTexte kTextes[] = {
    {-1, "CustomTable : Article inexistant"},
    {-2, "Table : Cr\xE9" "ation d'un doublon"},
    {-3, "Table : Erreur sur indexation"},
    {-4, "Table : Index non existant"},
    {-5, "Table : Echec dans le tri des articles selon index"},
    {-6, "CustomTable : Suppression article impossible"},
    {-7, "CustomTable : Assignation impossible"},
    {-8, "CustomTable : Table pleine"},
    {-9, "TableDeTransitoires : Pas de champ original"},
    {-10, "TableDeTransitoires : Pas d'article original"},
    {0, ""},
    {-11, ""},
};

// The same code is set on an ordinary table and on a transient one, since each knows only part of
// the texts. Code -1 reads alike on both, -2 has a text on pays alone, and -9 on the transient
// table alone.
TEST_F(Table, TexteDeChaqueCodeDErreur) {
  TTableDeTransitoires* tt = TTableDeTransitoires::TableDeTransitoiresDe(TPays::Classe());
  for (const CasTexte& c : kTextes) {
    SCOPED_TRACE(c.Code);
    pays->SetDerniereErreur(c.Code);
    tt->SetDerniereErreur(c.Code);
    const bool deTableSeule = c.Code >= -5 && c.Code <= -2;
    const bool deTransitoiresSeules = c.Code <= -9 && c.Code >= -10;
    EXPECT_EQ(pays->TexteErreur(), deTransitoiresSeules ? String() : String(c.Texte));
    EXPECT_EQ(tt->TexteErreur(), deTableSeule ? String() : String(c.Texte));
  }
}

// A success does not clear the last error, so the codes checked in turn differ from one to the
// next (-1, -4, -1, -7): each check proves that a new code was set, not that an old one remained.
TEST_F(Table, ErreursProvoqueesLaissentLeurCode) {
  const std::int32_t p = AjouterPays("France", 33);
  TArticle* a = pays->Article(p, false);
  EXPECT_FALSE(pays->AffecterArticle(a, 7));
  EXPECT_EQ(pays->DerniereErreur(), -1);
  std::uint8_t resultat = 0;
  EXPECT_EQ(pays->ChercherParIndex(a, 9, resultat), kMaxInt);
  EXPECT_EQ(resultat, 2);
  EXPECT_EQ(pays->DerniereErreur(), -4);
  EXPECT_EQ(pays->ListeSelonIndex(9), nullptr);
  EXPECT_EQ(pays->NumeroALaPosition(kMaxInt, 0), kMaxInt);
  EXPECT_EQ(pays->DerniereErreur(), -1);
  // A row record assigned a duplicate name: the write refuses (-2), the
  // assignment reports -7.
  const std::int32_t q = AjouterPays("Italie", 39);
  EXPECT_FALSE(pays->Article(q, false)->Assigner(a));
  EXPECT_EQ(pays->DerniereErreur(), -7);
  EXPECT_EQ(pays->Article(q, false)->LireString(0), "Italie");
}

TEST_F(Table, CreerUnDoublonDonneLArbreDErreur) {
  AjouterPays("France", 33);
  TArticle* t = TArticle::CreerTransitoire(TPays::Classe(), nullptr, kMaxInt);
  t->EcrireString(0, "France");
  // The caller owns the error tree that Creer answers, and null means success. The root names the
  // operation that failed, and its child carries the table's own reason.
  std::unique_ptr<TErreur> e(t->Creer(pays));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->LeMessage(), "TPays.Creer : Impossible de créer l'article"_cp);
  ASSERT_EQ(e->NombreFils(), 1);
  EXPECT_EQ(static_cast<TErreur*>(e->Fils(0))->LeMessage(), "Table : Création d'un doublon"_cp);
  EXPECT_EQ(pays->DerniereErreur(), -2);
  t->EcrireString(0, "Espagne");
  EXPECT_EQ(t->Creer(pays), nullptr);
  EXPECT_EQ(t->Reference().Table, pays) << "the copy now stands for the new row";
  // France holds index 0, so Espagne at index 1 shows that the refused attempt used up no row.
  EXPECT_EQ(t->Reference().IndiceArticle, 1);
  t->RendreTransitoire();
}

// The text a transient table takes from the origin's refusal belongs to that
// refusal: any code set after it answers its own text.
TEST_F(Table, TexteRepriseDeLOrigineNeSurvitPasAuCodeSuivant) {
  AjouterPays("France", 33);
  const std::int32_t q = AjouterPays("Italie", 39);
  // With true, Article answers a transient copy of the row, to be given back at the end; edits
  // stay in the copy until it is written.
  TArticle* t = pays->Article(q, true);
  t->EcrireString(0, "France");
  EXPECT_FALSE(t->ModifierDepuis(nullptr));
  TCustomTable* tt = t->Table();
  EXPECT_EQ(tt->TexteErreur(), "Table : Création d'un doublon"_cp);
  // None of these codes has a text of its own on a transient table, so a text left from the
  // refusal would show. The list starts with -2, the code of that very refusal, to show that
  // setting the same code again also drops the text.
  for (std::int32_t code : {-2, -3, -4, -5, 0, -11}) {
    SCOPED_TRACE(code);
    tt->SetDerniereErreur(code);
    EXPECT_EQ(tt->TexteErreur(), "");
  }
  t->RendreTransitoire();
}

TEST_F(Table, ModifierUneCopieDontLOrigineEstSupprimee) {
  const std::int32_t p = AjouterPays("France", 33);
  TArticle* t = pays->Article(p, true);
  t->EcrireInteger(1, 34);
  // The copy outlives its row: it can still be edited, and only the write finds that the origin is
  // gone.
  ASSERT_TRUE(pays->SupprimerIndice(p));
  std::unique_ptr<TErreur> e(t->Modifier(nullptr));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->LeMessage(), "TPays.Creer : Impossible de modifier l'article");
  EXPECT_EQ(static_cast<TErreur*>(e->Fils(0))->LeMessage(), "TableDeTransitoires : Pas d'article original");
  t->RendreTransitoire();
}

// France would take Paris with it by cascade, but Jean refers to Paris through the field whose
// rule forbids deletion. The refusal therefore climbs from TVille to TPays, and the check tells
// the whole path while Supprimer gives the table's general reason.
TEST_F(Table, SupprimerRefuseDonneLArbreAvecLeRefusDuReferencant) {
  const std::int32_t p = AjouterPays("France", 33);
  const std::int32_t paris = AjouterVille("Paris", p, kMaxInt, kMaxInt);
  AjouterHabitant("Jean", kMaxInt, paris);
  std::unique_ptr<TErreur> v(pays->Article(p, false)->VerifierSuppression());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->LeMessage(), "Suppression article Impossible : TPays");
  ASSERT_EQ(v->NombreFils(), 1);
  auto* fils = static_cast<TErreur*>(v->Fils(0));
  EXPECT_EQ(fils->LeMessage(), "Suppression article Impossible : TVille");
  EXPECT_EQ(fils->NombreFils(), 0) << "refused by a rule: no child";
  std::unique_ptr<TErreur> s(pays->Article(p, false)->Supprimer());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->LeMessage(), "TPays.Supprimer : Impossible de supprimer l'article");
  EXPECT_EQ(static_cast<TErreur*>(s->Fils(0))->LeMessage(), "CustomTable : Suppression article impossible");
}

// Counts the table's events.
struct Compteur : TObjetAbonne {
  std::int32_t avant = 0, apres = 0, avantSuppression = 0, apresSuppression = 0;
  // Before and after are counted apart, so that a write announced but not completed would show as
  // unequal counts. Other events are ignored.
  bool RecevoirEvenement(TObject*, TypeEventId id, TObject*) override {
    if (id == EventAvantEcriture) ++avant;
    if (id == EventApresEcriture) ++apres;
    if (id == EventAvantSuppression) ++avantSuppression;
    if (id == EventApresSuppression) ++apresSuppression;
    return true;
  }
};

TEST_F(Table, EcritureSansChangementNEnvoieAucunEvenement) {
  const std::int32_t p = AjouterPays("France", 33);
  Compteur c;
  pays->Abonner(&c, {EventAvantEcriture, EventApresEcriture, EventAvantSuppression, EventApresSuppression});
  TArticle* t = pays->Article(p, true);
  // The copy still equals its row, so this write succeeds with nothing to do. The next one changes
  // Code from 33 to 34 and sends one event of each kind.
  EXPECT_EQ(t->Modifier(nullptr), nullptr);
  EXPECT_EQ(c.avant, 0);
  t->EcrireInteger(1, 34);
  EXPECT_EQ(t->Modifier(nullptr), nullptr);
  EXPECT_EQ(c.avant, 1);
  EXPECT_EQ(c.apres, 1);
  EXPECT_EQ(pays->Article(p, false)->LireInteger(1), 34);
  t->EcrireString(0, "Italie");
  AjouterPays("Italie", 39);
  // Taken after Italie is inserted, so that whatever that insertion sends stays out of the
  // comparison.
  const std::int32_t avant = c.avant;
  EXPECT_NE(t->Modifier(nullptr), nullptr);
  EXPECT_EQ(c.avant, avant) << "a refused duplicate sends nothing";
  t->RendreTransitoire();
  EXPECT_TRUE(pays->SupprimerIndice(p));
  EXPECT_EQ(c.avantSuppression, 1);
  EXPECT_EQ(c.apresSuppression, 1);
  // The counter is a local, while the table lives until TearDown; the subscription ends while the
  // counter still exists.
  pays->Desabonner(&c);
}

// An index that refuses every placement at once, so that a write fails after
// its values were written.
class TIndexRefusant : public TIndex {
 public:
  using TIndex::TIndex;
  // Answers true only when no changed field belongs to this index. For an index on field 1, a
  // change of Code is refused and a change of Nom alone passes.
  bool PlacerLigne(std::int32_t, const TypeEnsembleChamps& changes, bool, bool) override {
    return (changes & ChampsConcernes()).none();
  }
};

TEST_F(Table, PlacementRefuseRemetLesValeursEtRendLaLigne) {
  const std::int32_t p = AjouterPays("France", 33);
  pays->AjouterIndexObjet(new TIndexRefusant("ParCode", pays, std::vector<std::int32_t>{1, 0, 0}, ruiSansRegle));
  TArticle* t = pays->Article(p, true);
  t->EcrireInteger(1, 34);
  EXPECT_FALSE(pays->EcrireArticle(p, t));
  EXPECT_EQ(pays->DerniereErreur(), -3);
  EXPECT_EQ(pays->Article(p, false)->LireInteger(1), 33) << "old values put back";
  // The name must change before the insertion: with France still in the copy, the unique name
  // index would refuse it as a duplicate and the placement would not be what fails.
  t->EcrireString(0, "Italie");
  EXPECT_EQ(pays->Inserer(t), kMaxInt);
  EXPECT_EQ(pays->NombreArticles(), 1) << "the new row is given back";
  // The name index still finds France, and only France.
  TArticle* cherche = TArticle::CreerTransitoire(TPays::Classe(), nullptr, kMaxInt);
  cherche->EcrireString(0, "France");
  // Starts at 9, a value the search is not expected to give, so that the 0 checked below must come
  // from the call.
  std::uint8_t resultat = 9;
  EXPECT_EQ(pays->ChercherParIndex(cherche, 1, resultat), 1);
  EXPECT_EQ(resultat, 0);
  EXPECT_EQ(pays->NombreIndex(), 3);
  cherche->RendreTransitoire();
  t->RendreTransitoire();
}

TEST_F(Table, TexteResumeEtLigneDeDescription) {
  AjouterPays("France", 33);
  AjouterPays("Italie", 39);
  AjouterPays("Espagne", 34);
  // The qualified call runs the base class's version, which gives the class and the count. The
  // table's own version lists the rows by numero, not by name, with no line break after the last,
  // and is empty once the trace is off.
  EXPECT_EQ(pays->TCustomTable::TexteResume(), "Table de 'TPays' (3 élément(s))"_cp);
  EXPECT_EQ(pays->TexteResume(), "France | 33\r\nItalie | 39\r\nEspagne | 34");
  pays->SetTraceActive(false);
  EXPECT_EQ(pays->TexteResume(), "");
}

TEST_F(Table, AjouterIndexDeNomExistantEnAutreCasse) {
  // Index names compare without regard to case, so this one is already taken. The answer is -1 and
  // both counts stay at 2: the table's own index and PaysParNom.
  EXPECT_EQ(pays->AjouterIndex("INDEX0", {}, ruiSansRegle), -1);
  EXPECT_EQ(pays->NombreIndex(), 2);
  EXPECT_EQ(pays->NombreIndexDeclares(), 2);
}

}  // namespace
