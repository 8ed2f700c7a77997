// Access paths: walking references forwards and backwards from one record.
#include "database/InfosAcces.h"

#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <set>
#include <vector>

#include "Schema.h"
#include "database/Champs.h"
#include "kernel/parameters/Parametres.h"
#include "kernel/services/ObjetTemporaire.h"
#include "kernel/services/RamasseMiettes.h"

namespace {

using InfosAcces = SchemaFixture;

// Gathers the zero-based rows of a list and checks on the way that each element belongs to the
// expected table. A set is used because callers ask which rows were reached, not in what order.
// The check is an EXPECT since an ASSERT cannot stand in a function that returns a value.
std::set<std::int32_t> Lignes(TListeArticles* l, TCustomTable* table) {
  std::set<std::int32_t> s;
  for (std::int32_t i = 0; i < l->NombreElements(); ++i) {
    EXPECT_EQ(l->GetElement(i).Table, table);
    s.insert(l->GetElement(i).IndiceArticle);
  }
  return s;
}

TEST_F(InfosAcces, CheminSuitLesReferencesDansLesDeuxSens) {
  // The helpers answer row numbers counted from 1, while lists give zero-based rows, hence the "-
  // 1" in the expectations below.
  const std::int32_t fr = AjouterPays("France", 33), it = AjouterPays("Italie", 39);
  const std::int32_t nice = AjouterVille("Nice", fr, kMaxInt, kMaxInt);
  const std::int32_t lyon = AjouterVille("Lyon", fr, kMaxInt, kMaxInt);
  AjouterVille("Rome", it, kMaxInt, kMaxInt);
  const std::int32_t a = AjouterHabitant("A", nice), b = AjouterHabitant("B", lyon);
  AjouterHabitant("C", kMaxInt);

  // From an inhabitant to the country of its town.
  TInfosAcces versPays;
  // A step is a class and one of its columns. Here each step's class is that of the record in
  // hand, so the references are followed forwards: the inhabitant's column 1 leads to the town,
  // and the town's column to the country.
  versPays.AjouterEtape(THabitant::Classe(), 1);
  versPays.AjouterEtape(TVille::Classe(), kVillePaysCascade);
  TInfosAccesPourChamp avant(&versPays);
  // Set by hand so that the walk can be seen to clear it. The walk also fills in Base from the
  // starting record.
  avant.Invalide = true;
  std::unique_ptr<TListeArticles> pays1(avant.ArticlesAtteints(Ref(habitants, a)));
  EXPECT_EQ(Lignes(pays1.get(), pays), std::set<std::int32_t>{fr - 1});
  EXPECT_FALSE(avant.Invalide);
  EXPECT_EQ(avant.Base, base.get());
  // Row 3 is C, added with kMaxInt for its town, which is the null reference. The answer is an
  // empty list, not a null pointer.
  std::unique_ptr<TListeArticles> aucun(avant.ArticlesAtteints(Ref(habitants, 3)));
  EXPECT_EQ(aucun->NombreElements(), 0) << "a null reference ends the path";

  // From a country back to the inhabitants of its towns.
  TInfosAcces versHabitants;
  // No direction is given to the steps. The walk starts from a country, but the first step names
  // the town's column that points to countries, so it is taken backwards, to the towns that refer
  // to that country. The second step does the same from towns to inhabitants.
  versHabitants.AjouterEtape(TVille::Classe(), kVillePaysCascade);
  versHabitants.AjouterEtape(THabitant::Classe(), 1);
  TInfosAccesPourChamp arriere(&versHabitants);
  std::unique_ptr<TListeArticles> gens(arriere.ArticlesAtteints(Ref(pays, fr)));
  EXPECT_EQ(Lignes(gens.get(), habitants), (std::set<std::int32_t>{a - 1, b - 1}));
  // Italy has Rome, but nobody lives there: the first step reaches a row and the second none.
  std::unique_ptr<TListeArticles> personne(arriere.ArticlesAtteints(Ref(pays, it)));
  EXPECT_EQ(personne->NombreElements(), 0);
}

// Refuses every row but the first of its table.
class TPremiereSeule : public TCustomFiltreArticle {
 public:
  TPremiereSeule() : TCustomFiltreArticle(false) {}
  // Answering true keeps the row under examination and false drops it. ReferenceCourante gives
  // that row zero-based, so only the first one passes.
  bool Filtrer(TChampReference*) override { return ReferenceCourante().IndiceArticle == 0; }
};

TEST_F(InfosAcces, LeFiltreDeLEtapeEcarteLesLignes) {
  const std::int32_t fr = AjouterPays("France", 33);
  AjouterVille("Nice", fr, kMaxInt, kMaxInt);
  AjouterVille("Lyon", fr, kMaxInt, kMaxInt);
  TInfosAcces chemin;
  chemin.AjouterEtape(TVille::Classe(), kVillePaysCascade, new TPremiereSeule);  // owned by the path
  // This object keeps a pointer to the path, so it is declared after it and destroyed before it.
  TInfosAccesPourChamp p(&chemin);
  std::unique_ptr<TListeArticles> villesAtteintes(p.ArticlesAtteints(Ref(pays, fr)));
  // Nice and Lyon both refer to France. Without the filter the set would be {0, 1}.
  EXPECT_EQ(Lignes(villesAtteintes.get(), villes), std::set<std::int32_t>{0});
}

// ---------------------------------------------------------------------------
// A derived column two steps away: a resident's country code, read through
// its town and the town's country.
class TResident : public TArticle {
  VR_CLASSE(TResident, TArticle)
  std::int32_t CodePays() const { return LireInteger(2); }
  // Takes the inherited list and hangs a path on column 2 before giving it back. The first two
  // steps go from the resident to its town and then to the country, and the last names the column
  // whose value is read there, the country's code.
  TListeChampsPublies* ChampsPublies() const override {
    TListeChampsPublies* l = TArticle::ChampsPublies();
    auto* chemin = new TInfosAcces;
    chemin->AjouterEtape(TResident::Classe(), 1);
    chemin->AjouterEtape(TVille::Classe(), kVillePaysCascade);
    chemin->AjouterEtape(TPays::Classe(), 1);
    l->Items(2)->SetInfosAcces(chemin);
    return l;
  }
};

// A country that shows its towns: the towns that refer to it, their names,
// and the name of the first one, each read back through the towns' column.
inline constexpr std::int32_t kResumeVilles = 2;
// These numbers must agree with the order in which Resumes::SetUp declares the columns. Columns 0
// and 1 come from TPays, so the three declared there are 2, 3 and 4.
inline constexpr std::int32_t kResumeNomsVilles = 3;
inline constexpr std::int32_t kResumePremiereVille = 4;

class TPaysResume : public TPays {
  VR_CLASSE(TPaysResume, TPays)
  TListeChampsPublies* ChampsPublies() const override {
    TListeChampsPublies* l = TPays::ChampsPublies();
    // Builds a new path at each call, so that no two columns share one. With nom false the path
    // ends on the towns themselves, which makes the value a list of records. With nom true a
    // further step reads their column 0, which makes it a list of names.
    auto versVilles = [](bool nom) {
      auto* chemin = new TInfosAcces;
      chemin->AjouterEtape(TVille::Classe(), kVillePaysCascade);
      if (nom) chemin->AjouterEtape(TVille::Classe(), 0);
      return chemin;
    };
    // An object column must say which class its values have: the records reached here, the array
    // of texts for the next column. The third column is a plain text with the same path as the
    // second, and keeps only the first value reached.
    l->Items(kResumeVilles)->ClasseDeclaree = &TListeArticles::Classe();
    l->Items(kResumeVilles)->SetInfosAcces(versVilles(false));
    l->Items(kResumeNomsVilles)->ClasseDeclaree = &TArrayOf<ElementsString>::Classe();
    l->Items(kResumeNomsVilles)->SetInfosAcces(versVilles(true));
    l->Items(kResumePremiereVille)->SetInfosAcces(versVilles(true));
    return l;
  }
};

}  // namespace

// The unnamed namespace is closed for these macros and opened again afterwards. Both classes stay
// visible here, since its names can be used in the rest of the same source file.
VR_CLASSE_IMPL(TResident)
VR_CLASSE_IMPL(TPaysResume)

namespace {

class Derivees : public SchemaFixture {
 protected:
  // The base's own set-up comes first because it makes the base used below. The class and its
  // columns are declared once per run, guarded by the static flag, while the table is made anew
  // for each test. The declaration order gives the column numbers 0, 1 and 2 on which the path and
  // the tests rely.
  void SetUp() override {
    SchemaFixture::SetUp();
    static bool fait = false;
    if (!fait) {
      fait = true;
      EnregistrerClasse(TResident::Classe());
      DeclarerColonne(TResident::Classe(), "Nom", "String", TTypeKind::tkLString);
      DeclarerColonne(TResident::Classe(), "Ville", "TVille", TTypeKind::tkClass);
      DeclarerColonne(TResident::Classe(), "CodePays", "Integer", TTypeKind::tkInteger);
    }
    residents = base->CreerTable(TResident::Classe());
    code = dynamic_cast<TChampInteger*>(residents->Champ(2));
    ASSERT_NE(code, nullptr);
  }
  // Fills a transient record and inserts it. The reference is written through the column of the
  // record's own table, at the record's own row there, and takes the target row zero-based, hence
  // ville - 1. The transient is handed back once the insertion is done, and the row number is the
  // answer.
  std::int32_t AjouterResident(const String& nom, std::int32_t ville) {
    TArticle* r = TArticle::CreerTransitoire(TResident::Classe(), nullptr, kMaxInt);
    r->EcrireString(0, nom);
    static_cast<TChampReference*>(r->Table()->Champ(1))->DefinirReference(ville - 1, villes, r->IndiceArticle());
    const std::int32_t n = residents->Inserer(r);
    r->RendreTransitoire();
    return n;
  }
  // Changes a country's code through a transient copy that is then written back. This is the
  // change along the path that the tests use to put derived values out of date.
  void ChangerCode(std::int32_t numeroPays, std::int32_t valeur) {
    TArticle* a = pays->Article(numeroPays, true);
    a->EcrireInteger(1, valeur);
    ASSERT_TRUE(a->ModifierDepuis(nullptr));
    a->RendreTransitoire();
  }
  std::vector<std::int32_t> Ordre(std::int32_t index) {
    std::vector<std::int32_t> numeros;
    std::unique_ptr<TListeArticles> l(residents->ListeSelonIndex(index));
    for (std::int32_t i = 0; i < l->NombreElements(); ++i) numeros.push_back(l->GetElement(i).IndiceArticle + 1);
    return numeros;
  }
  TTable* residents = nullptr;
  TChampInteger* code = nullptr;
};

TEST_F(Derivees, ColonneDeriveeNEstPasStockeeEtSeTrace) {
  std::unique_ptr<TListeChampsPublies> colonnes(TReferentiel::ChampsPublies(TResident::Classe()));
  TChampPublie* c = colonnes->Items(2);
  // The path makes the column derived, so it is not stored. The referential answers the same path
  // object for column 2, and null both for an ordinary column and for number 3, which is past the
  // last.
  ASSERT_TRUE(c->AInfosAcces());
  EXPECT_FALSE(c->Stocke);
  EXPECT_EQ(TReferentiel::InfosAcces(TResident::Classe(), 2), c->InfosAcces);
  EXPECT_EQ(TReferentiel::InfosAcces(TResident::Classe(), 1), nullptr);
  EXPECT_EQ(TReferentiel::InfosAcces(TResident::Classe(), 3), nullptr);
  TCustomTraceur traceur;
  EXPECT_NE(c->TracerProprietes(&traceur).find("InfosAcces = "), String::npos);
  EXPECT_TRUE(code->AInfosAcces());
  EXPECT_FALSE(residents->Champ(1)->AInfosAcces());
}

TEST_F(Derivees, LectureSuitLeCheminUneFoisPuisApresUnChangement) {
  const std::int32_t fr = AjouterPays("France", 33), it = AjouterPays("Italie", 39);
  const std::int32_t nice = AjouterVille("Nice", fr, kMaxInt, kMaxInt);
  const std::int32_t rome = AjouterVille("Rome", it, kMaxInt, kMaxInt);
  const std::int32_t a = AjouterResident("A", nice), b = AjouterResident("B", rome);
  // NonListe is true as long as the row's value has not been computed. The first read walks from A
  // through Nice to France and gives 33, after which the row answers from its slot.
  EXPECT_TRUE(code->NonListe(a - 1));
  EXPECT_EQ(code->Valeur(a - 1), 33);
  EXPECT_EQ(code->Valeur(b - 1), 39);
  EXPECT_FALSE(code->NonListe(a - 1)) << "the value is cached";
  EXPECT_FALSE(code->InfosAccesInvalides());
  // The cache answers without walking: its slot is what is read.
  code->StockerValeurCalculee(-5, a - 1);
  EXPECT_EQ(code->Valeur(a - 1), -5);
  // A change of a column along the path forgets every cached value.
  ChangerCode(fr, 34);
  EXPECT_TRUE(code->InfosAccesInvalides());
  // The -5 planted in the slot is gone and the path is walked again, giving 34. Row B is computed
  // again too and still gives 39, since Italy did not change.
  EXPECT_EQ(code->Valeur(a - 1), 34);
  EXPECT_EQ(code->Valeur(b - 1), 39);
  EXPECT_EQ(code->ValeurTexte(a - 1), "34");
  TArticle* r = residents->Article(a, true);
  EXPECT_EQ(static_cast<TResident*>(r)->CodePays(), 34) << "a transient copy reads the derived value too";
  r->RendreTransitoire();
}

TEST_F(Derivees, IndexSurLaColonneDeriveeRetrieApresUnChangement) {
  const std::int32_t fr = AjouterPays("France", 33), it = AjouterPays("Italie", 39);
  const std::int32_t nice = AjouterVille("Nice", fr, kMaxInt, kMaxInt);
  const std::int32_t rome = AjouterVille("Rome", it, kMaxInt, kMaxInt);
  AjouterResident("A", rome);
  AjouterResident("B", nice);
  AjouterResident("C", rome);
  // The rows hold 39, 33 and 39, so the order is 2, 1, 3 with the tie in row order. Once Italy's
  // code is 1 they hold 1, 33 and 1, and the order becomes 1, 3, 2, although no resident was
  // written.
  const std::int32_t i = residents->AjouterIndex("ParCodePays", {2, 0, 0}, ruiSansRegle);
  EXPECT_EQ(Ordre(i), (std::vector<std::int32_t>{2, 1, 3}));
  ChangerCode(it, 1);
  EXPECT_EQ(Ordre(i), (std::vector<std::int32_t>{1, 3, 2}));
  EXPECT_EQ(residents->Index(i)->NombreATrier(), 0);
  // A read of the column before the index's own clears the path's flag: the
  // index sorts again all the same.
  ChangerCode(it, 50);
  EXPECT_EQ(code->Valeur(0), 50);
  EXPECT_FALSE(code->InfosAccesInvalides());
  // The codes are now 50, 33 and 50. The column's flag is already clear, so the index must know by
  // some other means that its order is out of date.
  EXPECT_EQ(Ordre(i), (std::vector<std::int32_t>{2, 1, 3}));
}

// A table along the path freed first: the derived column forgets it, and
// freeing the rest afterwards touches nothing freed (address sanitizer).
TEST_F(Derivees, TableDuCheminLibereeEstOubliee) {
  const std::int32_t fr = AjouterPays("France", 33);
  const std::int32_t a = AjouterResident("A", AjouterVille("Nice", fr, kMaxInt, kMaxInt));
  EXPECT_EQ(code->Valeur(a - 1), 33);
  // The state behind the column is taken after a first read, which has listed the tables. There is
  // one for each of the three steps: residents, towns and countries.
  TInfosAccesPourChamp* etat = code->InfosAccesPourChamp();
  ASSERT_NE(etat, nullptr);
  EXPECT_EQ(etat->TablesParEtape.size(), 3u);
  EXPECT_EQ(etat->Emetteurs().size(), 3u);
  delete pays;
  pays = nullptr;
  // Losing one table empties the whole list rather than leaving two tables out of three, and marks
  // the path invalid, so no later walk can use a partial list. Only the lost table leaves the
  // emitters, which go from 3 to 2.
  EXPECT_TRUE(etat->TablesParEtape.empty());
  EXPECT_TRUE(code->InfosAccesInvalides());
  EXPECT_EQ(etat->Emetteurs().size(), 2u);
  delete residents;  // leaves the town and resident columns, still alive
  residents = nullptr;
}

// The referential's check of paths: a step before the last must go through a
// reference column.
TEST_F(Derivees, VerificationSignaleLEtapeIncorrecte) {
  std::unique_ptr<TListeChampsPublies> colonnes(TReferentiel::ChampsPublies(TResident::Classe()));
  TChampPublie* c = colonnes->Items(2);
  {
    // The untouched schema must pass first; otherwise an error found below could come from
    // something other than the wrong path.
    std::unique_ptr<TErreur> sain(TReferentiel::Verifier());
    EXPECT_EQ(sain, nullptr);
  }
  auto* faux = new TInfosAcces;
  faux->AjouterEtape(TResident::Classe(), 1);
  faux->AjouterEtape(TVille::Classe(), 0);  // the town's name: no reference
  faux->AjouterEtape(TPays::Classe(), 1);
  TInfosAcces* bon = c->InfosAcces;
  // The column belongs to the referential, shared by the whole run, so the right path is put back
  // before the wrong one is deleted and before an ASSERT can leave the test. Any other order could
  // leave later tests with a deleted path.
  c->InfosAcces = faux;
  TErreur* erreur = TReferentiel::Verifier();
  c->InfosAcces = bon;
  delete faux;
  ASSERT_NE(erreur, nullptr);
  std::vector<String> textes;
  // The message may stand one or two levels below the root, so both the children and their own
  // children are gathered.
  for (std::int32_t i = 0; i < erreur->NombreFils(); ++i) {
    TResultat* f = erreur->Fils(i);
    textes.push_back(f->GetLibelle());
    for (std::int32_t k = 0; k < f->NombreFils(); ++k) textes.push_back(f->Fils(k)->GetLibelle());
  }
  EXPECT_NE(std::find(textes.begin(), textes.end(), "L'élément (TVille, 0) du chemin est incorrect"_cp),
            textes.end());
}


// Searching a derived column compares the derived values, computed on the
// way, not what the slots held before.
struct CasRecherche {
  const char* nom;
  bool arriere;
  std::int32_t valeur;
  // Row from which the search starts, itself left out. With 33 in rows 0 and 2, starting from 0
  // finds 2. kMaxInt means no starting row: forwards begins at the first row, backwards at the
  // last.
  std::int32_t depart;
  bool trouve;
  // Row expected in the output, zero-based, or kMaxInt when nothing is found.
  std::int32_t ligne;
};

// GoogleTest finds this overload by the argument's type and prints the case by its name instead of
// as raw bytes.
void PrintTo(const CasRecherche& c, std::ostream* os) { *os << c.nom; }

class RechercheDerivee : public Derivees, public ::testing::WithParamInterface<CasRecherche> {};

TEST_P(RechercheDerivee, ChercherValeurLitLaValeurDerivee) {
  const CasRecherche& cas = GetParam();
  const std::int32_t fr = AjouterPays("France", 33), it = AjouterPays("Italie", 39);
  const std::int32_t nice = AjouterVille("Nice", fr, kMaxInt, kMaxInt);
  const std::int32_t rome = AjouterVille("Rome", it, kMaxInt, kMaxInt);
  AjouterResident("A", nice);
  AjouterResident("B", rome);
  AjouterResident("C", nice);
  // Neither a row nor kMaxInt, so a failed search that leaves the output unwritten is noticed. No
  // value is read beforehand, so the search has to compute them itself.
  std::int32_t ligne = -1;
  const bool trouve = cas.arriere ? code->ChercherValeurArriere(cas.valeur, ligne, cas.depart)
                                  : code->ChercherValeur(cas.valeur, ligne, cas.depart);
  EXPECT_EQ(trouve, cas.trouve);
  EXPECT_EQ(ligne, cas.ligne);
}

// The rows hold 33, 39 and 33. The last two cases look for 0, which no row derives, so neither
// direction may report a slot that is not a row.
INSTANTIATE_TEST_SUITE_P(
    Cas, RechercheDerivee,
    ::testing::Values(CasRecherche{"DepuisLeDebut", false, 33, kMaxInt, true, 0},
                      CasRecherche{"DepuisUneLigne", false, 33, 0, true, 2},
                      CasRecherche{"ApresLaDerniere", false, 33, 2, false, kMaxInt},
                      CasRecherche{"ArriereDepuisLaFin", true, 33, kMaxInt, true, 2},
                      CasRecherche{"ArriereDepuisUneLigne", true, 33, 2, true, 0},
                      CasRecherche{"ValeurDesCasesReserveesAbsente", false, 0, kMaxInt, false, kMaxInt},
                      CasRecherche{"ArriereValeurDesCasesReserveesAbsente", true, 0, kMaxInt, false, kMaxInt}),
    [](const ::testing::TestParamInfo<CasRecherche>& i) { return std::string(i.param.nom); });

TEST_F(Derivees, ChercherValeurApresUnChangementTrouveLaNouvelleValeur) {
  const std::int32_t fr = AjouterPays("France", 33);
  const std::int32_t a = AjouterResident("A", AjouterVille("Nice", fr, kMaxInt, kMaxInt));
  // This read fills the cache with 33, so that the searches after the change meet an outdated
  // value and not an empty slot.
  EXPECT_EQ(code->Valeur(a - 1), 33);
  ChangerCode(fr, 34);
  std::int32_t ligne = -1;
  EXPECT_FALSE(code->ChercherValeur(33, ligne, kMaxInt)) << "the cached value is out of date";
  EXPECT_TRUE(code->ChercherValeur(34, ligne, kMaxInt));
  EXPECT_EQ(ligne, a - 1);
  EXPECT_TRUE(code->ChercherValeurArriere(34, ligne, kMaxInt));
  EXPECT_EQ(ligne, a - 1);
}

// ---------------------------------------------------------------------------
// Countries that show their towns through derived columns. They live in a
// base of their own: a base holds no table of a class beside a table of one
// of its descendants.
class Resumes : public SchemaFixture {
 protected:
  // The flag is separate from the one in Derivees, so each class is declared once whichever test
  // runs first. The three columns must keep this order to match the kResume constants.
  void SetUp() override {
    SchemaFixture::SetUp();
    static bool fait = false;
    if (!fait) {
      fait = true;
      EnregistrerClasse(TPaysResume::Classe());
      DeclarerColonne(TPaysResume::Classe(), "Villes", "TListeArticles", TTypeKind::tkClass);
      DeclarerColonne(TPaysResume::Classe(), "NomsVilles", "TArrayOfString", TTypeKind::tkClass);
      DeclarerColonne(TPaysResume::Classe(), "PremiereVille", "String", TTypeKind::tkLString);
    }
    monde = std::make_unique<TBase>("Monde", false);
    resumes = monde->CreerTable(TPaysResume::Classe());
    villesMonde = monde->CreerTable(TVille::Classe());
  }
  // This base goes before the inherited clean-up. It owns both tables, so the raw pointers to them
  // must not be used after the reset.
  void TearDown() override {
    monde.reset();
    SchemaFixture::TearDown();
  }
  static std::int32_t AjouterResume(TTable* table, const String& nom) {
    TArticle* p = TArticle::CreerTransitoire(TPaysResume::Classe(), nullptr, kMaxInt);
    p->EcrireString(0, nom);
    const std::int32_t n = table->Inserer(p);
    p->RendreTransitoire();
    return n;
  }
  // The tables are parameters because some tests fill a base other than monde. The reference names
  // both the target row and its table, and the two tables must come from the same base for the
  // path to find the town.
  static std::int32_t AjouterVilleVers(TTable* tableVilles, const String& nom, TTable* tablePays,
                                       std::int32_t numeroPays) {
    TArticle* v = TArticle::CreerTransitoire(TVille::Classe(), nullptr, kMaxInt);
    v->EcrireString(0, nom);
    static_cast<TChampReference*>(v->Table()->Champ(kVillePaysCascade))
        ->DefinirReference(numeroPays - 1, tablePays, v->IndiceArticle());
    const std::int32_t n = tableVilles->Inserer(v);
    v->RendreTransitoire();
    return n;
  }
  static TChampObject* ChampObjet(TTable* table, std::int32_t numero) {
    auto* c = dynamic_cast<TChampObject*>(table->Champ(numero));
    EXPECT_NE(c, nullptr);
    return c;
  }
  static std::vector<String> Noms(TObject* valeur) {
    auto* t = dynamic_cast<TArrayOf<ElementsString>*>(valeur);
    EXPECT_NE(t, nullptr);
    std::vector<String> noms;
    // A value of another class, or null, is reported just above and then gives an empty list
    // instead of a crash.
    for (std::int32_t i = 0; t && i < t->NombreElements(); ++i) noms.push_back(t->GetElement(i));
    return noms;
  }
  void Renommer(std::int32_t numeroVille, const String& nom) {
    TArticle* v = villesMonde->Article(numeroVille, true);
    v->EcrireString(0, nom);
    ASSERT_TRUE(v->ModifierDepuis(nullptr));
    v->RendreTransitoire();
  }
  std::unique_ptr<TBase> monde;
  TTable* resumes = nullptr;
  TTable* villesMonde = nullptr;
};

// A table that joins the base after the path's tables were listed is walked
// too: the cached values and the index on the column follow it.
TEST_F(Resumes, TableAjouteeALaBaseApresLeCheminEstSuivie) {
  TBase autre("Autre", false);
  TTable* paysAutres = autre.CreerTable(TPaysResume::Classe());
  const std::int32_t fr = AjouterResume(paysAutres, "France"), it = AjouterResume(paysAutres, "Italie");
  TCustomChamp* premiere = paysAutres->Champ(kResumePremiereVille);
  const std::int32_t index = paysAutres->AjouterIndex("ParPremiereVille", {kResumePremiereVille, 0, 0}, ruiSansRegle);
  auto ordre = [&] {
    std::vector<std::int32_t> numeros;
    std::unique_ptr<TListeArticles> l(paysAutres->ListeSelonIndex(index));
    for (std::int32_t i = 0; i < l->NombreElements(); ++i) numeros.push_back(l->GetElement(i).IndiceArticle + 1);
    return numeros;
  };
  // There is no town table yet, so the path reaches nothing and the text is empty. Both keys are
  // then equal and the index keeps row order.
  EXPECT_EQ(premiere->ValeurTexte(fr - 1), "");
  EXPECT_EQ(ordre(), (std::vector<std::int32_t>{fr, it}));

  TTable* villesAutres = autre.CreerTable(TVille::Classe());
  AjouterVilleVers(villesAutres, "Rome", paysAutres, fr);
  AjouterVilleVers(villesAutres, "Nice", paysAutres, it);
  EXPECT_EQ(premiere->ValeurTexte(fr - 1), "Rome") << "a cached row";
  EXPECT_EQ(premiere->ValeurTexte(it - 1), "Nice") << "a row not read before";
  // Italy shows Nice and France shows Rome, so Italy now comes first. No country was written: the
  // new table alone puts the order out of date.
  EXPECT_EQ(ordre(), (std::vector<std::int32_t>{it, fr}));
}

// Derived object columns: the field makes each value (a list of records, an
// array of values) and owns it; the sanitizers check that each is freed once.
TEST_F(Resumes, ObjetDeriveEstFaitParLeChampEtRefaitApresUnChangement) {
  const std::int32_t fr = AjouterResume(resumes, "France"), it = AjouterResume(resumes, "Italie");
  const std::int32_t nice = AjouterVilleVers(villesMonde, "Nice", resumes, fr);
  const std::int32_t lyon = AjouterVilleVers(villesMonde, "Lyon", resumes, fr);
  TChampObject* liste = ChampObjet(resumes, kResumeVilles);
  TChampObject* noms = ChampObjet(resumes, kResumeNomsVilles);
  TObject* premiere = liste->Valeur(fr - 1);
  auto* l = dynamic_cast<TListeArticles*>(premiere);
  ASSERT_NE(l, nullptr) << "the records reached are the value";
  EXPECT_EQ(Lignes(l, villesMonde), (std::set<std::int32_t>{nice - 1, lyon - 1}));
  EXPECT_EQ(liste->Valeur(fr - 1), premiere) << "cached: the same object";
  EXPECT_EQ(Noms(noms->Valeur(fr - 1)), (std::vector<String>{"Nice", "Lyon"}));
  EXPECT_EQ(liste->Valeur(it - 1), nullptr) << "no record reached, no object";
  EXPECT_EQ(noms->Valeur(it - 1), nullptr);
  // The first town is the one with the lowest row, not the first by name, which would be Lyon.
  EXPECT_EQ(resumes->Champ(kResumePremiereVille)->ValeurTexte(fr - 1), "Nice");

  Renommer(lyon, "Lille");
  EXPECT_EQ(Noms(noms->Valeur(fr - 1)), (std::vector<String>{"Nice", "Lille"}));
  // Read again instead of reusing the earlier pointer, because the field may have freed that
  // object when it computed the value anew.
  auto* apres = dynamic_cast<TListeArticles*>(liste->Valeur(fr - 1));
  ASSERT_NE(apres, nullptr);
  EXPECT_EQ(Lignes(apres, villesMonde), (std::set<std::int32_t>{nice - 1, lyon - 1}));
}

// What happens to a derived object after it was read; each case ends with
// both bases freed, so a value freed twice or never shows under the sanitizers.
enum class Suite {
  LigneSupprimee,
  ValeurEffacee,
  ValeurSupprimee,
  CopieTransitoire,
  CopieTransitoireApresUnRecalcul,
  CopieDeLaBase,
  CopieVersUneAutreLigne
};

struct CasPropriete {
  const char* nom;
  Suite suite;
};

void PrintTo(const CasPropriete& c, std::ostream* os) { *os << c.nom; }

class ProprieteObjetsDerives : public Resumes, public ::testing::WithParamInterface<CasPropriete> {};

TEST_P(ProprieteObjetsDerives, ObjetDeriveLibereUneFoisParSonChamp) {
  const std::int32_t fr = AjouterResume(resumes, "France");
  AjouterVilleVers(villesMonde, "Nice", resumes, fr);
  AjouterVilleVers(villesMonde, "Lyon", resumes, fr);
  TChampObject* liste = ChampObjet(resumes, kResumeVilles);
  TObject* lu = liste->Valeur(fr - 1);
  ASSERT_NE(dynamic_cast<TListeArticles*>(lu), nullptr);
  switch (GetParam().suite) {
    case Suite::LigneSupprimee:
      ASSERT_TRUE(resumes->SupprimerIndice(fr));
      EXPECT_TRUE(liste->LigneVide(fr - 1));
      break;
    case Suite::ValeurEffacee: {
      // Erasing puts the row back to not computed, so the next read makes a new list.
      // SupprimerValeur, in the next case, leaves the row empty instead. In both, lu must not be
      // used afterwards.
      liste->EffacerValeur(fr - 1);
      EXPECT_TRUE(liste->NonListe(fr - 1));
      auto* l = dynamic_cast<TListeArticles*>(liste->Valeur(fr - 1));
      ASSERT_NE(l, nullptr) << "computed again";
      EXPECT_EQ(l->NombreElements(), 2);
      break;
    }
    case Suite::ValeurSupprimee:
      liste->SupprimerValeur(fr - 1);
      EXPECT_TRUE(liste->LigneVide(fr - 1));
      break;
    case Suite::CopieTransitoire: {
      // The transient copy shows the table's object and frees nothing.
      TArticle* copie = resumes->Article(fr, true);
      EXPECT_EQ(copie->LireObjet(kResumeVilles), lu);
      EXPECT_EQ(Noms(copie->LireObjet(kResumeNomsVilles)), (std::vector<String>{"Nice", "Lyon"}));
      copie->RendreTransitoire();
      EXPECT_EQ(liste->Valeur(fr - 1), lu);
      // Reading through lu after the copy has gone lets the sanitizer catch a copy that freed the
      // table's object.
      EXPECT_EQ(static_cast<TListeArticles*>(lu)->NombreElements(), 2);
      break;
    }
    case Suite::CopieTransitoireApresUnRecalcul: {
      // The field frees the object it computed before; the transient column,
      // read raw with no read in between, must not show it.
      TArticle* copie = resumes->Article(fr, true);
      EXPECT_EQ(copie->LireObjet(kResumeVilles), lu);
      // The new town puts the path out of date, and the read that follows replaces the list that
      // the copy's slot was showing.
      AjouterVilleVers(villesMonde, "Lille", resumes, fr);
      TObject* nouveau = liste->Valeur(fr - 1);
      ASSERT_NE(dynamic_cast<TListeArticles*>(nouveau), nullptr);
      EXPECT_NE(nouveau, lu);
      auto* champCopie = dynamic_cast<TChampObject*>(copie->Table()->Champ(kResumeVilles));
      // ValeurStockee gives the slot as it stands, without computing. Null and the new object are
      // both acceptable, the old one is not. The LireObjet that follows goes through the normal
      // read and must give the new object.
      TObject* brut = champCopie->ValeurStockee(copie->IndiceArticle());
      EXPECT_TRUE(brut == nullptr || brut == nouveau) << "the slot keeps a freed object";
      EXPECT_EQ(copie->LireObjet(kResumeVilles), nouveau);
      copie->RendreTransitoire();
      break;
    }
    case Suite::CopieVersUneAutreLigne: {
      // A derived column is not written: the copy would make the other row
      // own the object too.
      const std::int32_t it = AjouterResume(resumes, "Italie");
      liste->CopierValeur(liste, fr - 1, it - 1);
      // No town refers to Italy, so its own computed value is null. Anything else would be
      // France's list copied across.
      EXPECT_EQ(liste->Valeur(it - 1), nullptr);
      EXPECT_EQ(liste->Valeur(fr - 1), lu);
      break;
    }
    case Suite::CopieDeLaBase: {
      // The copy computes its own values in its own base; the source keeps its.
      TBase copie("Copie", false);
      copie.Assigner(monde.get(), false);
      auto* resumesCopie = dynamic_cast<TTable*>(copie.Table(TPaysResume::Classe()));
      ASSERT_NE(resumesCopie, nullptr);
      auto* l = dynamic_cast<TListeArticles*>(ChampObjet(resumesCopie, kResumeVilles)->Valeur(fr - 1));
      ASSERT_NE(l, nullptr);
      // Lignes also checks that the elements belong to the copy's town table, so a list still
      // pointing into the source base would fail here, even with two rows.
      EXPECT_EQ(Lignes(l, copie.Table(TVille::Classe())).size(), 2u);
      EXPECT_EQ(liste->Valeur(fr - 1), lu);
      EXPECT_EQ(Lignes(static_cast<TListeArticles*>(lu), villesMonde).size(), 2u);
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ProprieteObjetsDerives,
    ::testing::Values(CasPropriete{"LigneSupprimee", Suite::LigneSupprimee},
                      CasPropriete{"ValeurEffacee", Suite::ValeurEffacee},
                      CasPropriete{"ValeurSupprimee", Suite::ValeurSupprimee},
                      CasPropriete{"CopieTransitoire", Suite::CopieTransitoire},
                      CasPropriete{"CopieTransitoireApresUnRecalcul", Suite::CopieTransitoireApresUnRecalcul},
                      CasPropriete{"CopieVersUneAutreLigne", Suite::CopieVersUneAutreLigne},
                      CasPropriete{"CopieDeLaBase", Suite::CopieDeLaBase}),
    [](const ::testing::TestParamInfo<CasPropriete>& i) { return std::string(i.param.nom); });

// A derived row takes no value from outside, whichever way it is written: the
// row would show the written value until the next change along the path, and
// an object column would free an object its writer still holds.
enum class Ecriture { Directe, DepuisParametre };

struct CasEcriture {
  const char* nom;
  bool objet;
  Ecriture ecriture;
};

void PrintTo(const CasEcriture& c, std::ostream* os) { *os << c.nom; }

class EcritureDerivee : public Resumes, public ::testing::WithParamInterface<CasEcriture> {};

TEST_P(EcritureDerivee, ValeurEcriteNeRemplacePasLaValeurCalculee) {
  const std::int32_t fr = AjouterResume(resumes, "France");
  AjouterVilleVers(villesMonde, "Nice", resumes, fr);
  const std::int32_t ligne = fr - 1;
  const Ecriture ecriture = GetParam().ecriture;
  if (!GetParam().objet) {
    auto* premiere = dynamic_cast<TChampString*>(resumes->Champ(kResumePremiereVille));
    ASSERT_NE(premiere, nullptr);
    // Read first, so that a computed value is in the slot when the write comes.
    ASSERT_EQ(premiere->Valeur(ligne), "Nice");
    TParametreString p;
    p.SetValeur("Rome");
    if (ecriture == Ecriture::Directe)
      premiere->SetValeur(ligne, "Rome");
    else
      premiere->ValeurDepuisParametre(ligne, &p);
    EXPECT_EQ(premiere->Valeur(ligne), "Nice");
    return;
  }
  TChampObject* liste = ChampObjet(resumes, kResumeVilles);
  TObject* lu = liste->Valeur(ligne);
  ASSERT_NE(lu, nullptr);
  // The collector's object stays the collector's: the next pass frees it.
  auto* etranger = new TObjetTemporaire(true);
  TParametreObject p;
  p.SetValeur(etranger);
  if (ecriture == Ecriture::Directe)
    liste->SetValeur(ligne, etranger);
  else
    liste->ValeurDepuisParametre(ligne, &p);
  EXPECT_EQ(liste->Valeur(ligne), lu);
  // Still temporary means that the column did not take the object over. The collector can then
  // free it, and the last read shows that the column's own list is untouched. etranger must not be
  // used after the pass.
  EXPECT_TRUE(etranger->EstTemporaire());
  TSingletonRamasseMiettes::Executer();
  EXPECT_EQ(liste->Valeur(ligne), lu);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, EcritureDerivee,
    ::testing::Values(CasEcriture{"TexteDirect", false, Ecriture::Directe},
                      CasEcriture{"TexteDepuisParametre", false, Ecriture::DepuisParametre},
                      CasEcriture{"ObjetDirect", true, Ecriture::Directe},
                      CasEcriture{"ObjetDepuisParametre", true, Ecriture::DepuisParametre}),
    [](const ::testing::TestParamInfo<CasEcriture>& i) { return std::string(i.param.nom); });

}  // namespace
