// The life every planning table shares, shown on the countries table: each
// command reaches the table file, the clients and the requester in the
// order the clients rely on, a refused or malformed command changes
// nothing, lookups and walks keep the cursor, the command stack is popped on
// every way out.
#include "planning/tables/ModuleTable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "OutilsPays.h"
#include "kernel/values/Comparaisons.h"
#include "planning/base/LecteurParametres.h"
#include "planning/base/NumeroSerie.h"
#include "support/ApplicationComptee.h"

using namespace essai_pays;

namespace {

// The three ways of naming a record never convert into one another.
static_assert(!std::is_convertible_v<TIdentifiant, TNumeroArticle> &&
              !std::is_convertible_v<TNumeroArticle, TIdentifiant> &&
              !std::is_convertible_v<TNumeroSerie, TIdentifiant> &&
              !std::is_convertible_v<TIdentifiant, TNumeroSerie> &&
              !std::is_convertible_v<std::int32_t, TIdentifiant> && !std::is_convertible_v<std::int32_t, TNumeroSerie>);

class TablePays : public BasePays {
 protected:
  TablePays() {
    ContexteRequete().ServeurDonneesCourant = &serveur;
    pays = &OuvrirPays();
  }

  // One client request through the dispatcher; its answer.
  OctetsV Requete(std::uint32_t code, std::uint32_t valeur = 0, const OctetsV& parametres = {}) {
    const std::size_t avant = serveur.reponses.size();
    execution.ServeurDonneesExecuterRequete(7, code, valeur, parametres.data(), std::uint32_t(parametres.size()));
    EXPECT_EQ(serveur.reponses.size(), avant + 1) << "one answer per request";
    EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
    return serveur.reponses.empty() ? OctetsV{} : serveur.reponses.back();
  }
  // Three countries at slots 66, 132 and 198.
  void Remplir() {
    ASSERT_TRUE(pays->CreerPays("France", "Francaise", "FRA"));
    ASSERT_TRUE(pays->CreerPays("Italie", "Italienne", "ITA"));
    ASSERT_TRUE(pays->CreerPays("Espagne", "Espagnole", "ESP"));
    serveur.modifications.clear();
  }
  OctetsV Buffer() const { return OctetsV(pays->Table(), pays->Table() + sizeof(TArticlePays)); }

  ServeurEnregistreur serveur;
  TModulePays* pays = nullptr;
  TExecutionRequete execution{planning->Commandes};
};

// Written byte by byte: the slot a creation writes, the broadcast and the answer.
TEST_F(TablePays, UneCreationEcritSonEmplacementLeDiffuseEtRepondSonIdentifiant) {
  const OctetsV parametres = Octets({"03 49 54 41", "06 49 74 61 6C 69 65", "00 00 00 00 00 00 00 00 00 00 00 00",
                                     "00 00 00 00 00 00 00 00 00 00 00 00", "09 49 74 61 6C 69 65 6E 6E 65",
                                     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"});
  ASSERT_EQ(parametres.size(), L);
  EXPECT_EQ(Requete(CM_CREER_PAYS, 0, parametres), Octets({"01 42 00 00 00"}));
  EXPECT_EQ(Disque(), Concat(Vide(), parametres));
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Concat(Octets({"00 00 00 00 00 42 00 00 00"}), parametres)});
  EXPECT_EQ(pays->ArticleCourant().Nom.Vue(), "Italie");
  EXPECT_EQ(pays->IdentifiantCourant(), TIdentifiant(66));
}

// A text longer than its field is cut, never refused: in the file form
// of a creation (a code of 5 in a field of 3) and in a field setter.
TEST_F(TablePays, UnTexteTropLongEstCoupeASaCapacite) {
  OctetsV parametres = Forme("ABC", "Italie", "Italienne");
  parametres[0] = 5;
  EXPECT_EQ(Requete(CM_CREER_PAYS, 0, parametres), Octets({"01 42 00 00 00"}));
  const std::string trenteEtUn = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde";
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_PAYS, 66, Chaine(trenteEtUn)), Octets({"01"}));
  EXPECT_EQ(Disque(), Fichier({Forme("ABC", trenteEtUn.substr(0, 30), "Italienne")}));
}

// Names and nationalities are unique whatever the case; a refusal answers
// False (and a zero identifier for a creation), and nothing reaches the
// file or the clients.
struct CasDoublon {
  const char* nom;
  std::uint32_t code;
  std::uint32_t valeur;
  OctetsV parametres;
  OctetsV reponse;
};
void PrintTo(const CasDoublon& c, std::ostream* os) { *os << c.nom; }

class Doublon : public TablePays, public ::testing::WithParamInterface<CasDoublon> {};

TEST_P(Doublon, EstRefuseSansRienEcrireNiDiffuser) {
  Remplir();
  const OctetsV avant = Disque();
  EXPECT_EQ(Requete(GetParam().code, GetParam().valeur, GetParam().parametres), GetParam().reponse);
  EXPECT_EQ(Disque(), avant);
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(XiNombreArticles(pays->Table()), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Doublon,
    ::testing::Values(
        CasDoublon{"CreationMemeNom", CM_CREER_PAYS, 0, Forme("XXX", "ITALIE", "Autre"), Octets({"00 00 00 00 00"})},
        CasDoublon{"CreationMemeNationalite", CM_CREER_PAYS, 0, Forme("XXX", "Autre", "espagnole"),
                   Octets({"00 00 00 00 00"})},
        CasDoublon{"RenommageEnUnAutre", CM_MODIFIER_NOM_PAYS, 66, Chaine("italie"), Octets({"00"})},
        CasDoublon{"NationaliteDUnAutre", CM_MODIFIER_NATIONALITE_PAYS, 132, Chaine("FRANCAISE"), Octets({"00"})},
        CasDoublon{"ModificationEntiere", CM_MODIFIER_PAYS, 198, Forme("ESP", "France", "Espagnole"),
                   Octets({"00"})}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(TablePays, DeuxPaysPeuventPartagerUnCode) {
  Remplir();
  EXPECT_EQ(Requete(CM_CREER_PAYS, 0, Forme("FRA", "Monaco", "Monegasque")), Octets({"01 08 01 00 00"}));
  EXPECT_EQ(Requete(CM_MODIFIER_CODE_PAYS, 132, Chaine("fra")), Octets({"01"}));
}

// A rename refused by the engine leaves the buffer holding the stored record,
// not the refused name.
TEST_F(TablePays, UnRenommageRefuseRendLArticleStocke) {
  Remplir();
  ASSERT_TRUE(pays->AllerA(TIdentifiant(66)));
  EXPECT_FALSE(pays->ModifierNomPaysCourant("Italie"));
  EXPECT_EQ(pays->ArticleCourant().Nom.Vue(), "France");
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
}

// Short or malformed parameters: the command answers False and changes
// nothing at all.
struct CasMalForme {
  const char* nom;
  std::uint32_t code;
  std::uint32_t valeur;
  OctetsV parametres;
};
void PrintTo(const CasMalForme& c, std::ostream* os) { *os << c.nom; }

class ParametresMalFormes : public TablePays, public ::testing::WithParamInterface<CasMalForme> {};

TEST_P(ParametresMalFormes, RepondentFauxEtNeChangentRien) {
  Remplir();
  const OctetsV avant = Disque();
  EXPECT_EQ(Requete(GetParam().code, GetParam().valeur, GetParam().parametres), Octets({"00"}));
  EXPECT_EQ(Disque(), avant);
  EXPECT_TRUE(serveur.modifications.empty());
  ASSERT_TRUE(pays->AllerA(TIdentifiant(66)));
  EXPECT_EQ(pays->ArticleCourant().Nom.Vue(), "France");
  EXPECT_EQ(pays->ArticleCourant().Code.Vue(), "FRA");
  EXPECT_EQ(XiNombreArticles(pays->Table()), 3u);
}

OctetsV Tronque(OctetsV o, std::size_t n) {
  o.resize(n);
  return o;
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ParametresMalFormes,
    ::testing::Values(
        CasMalForme{"CreationSansParametres", CM_CREER_PAYS, 0, {}},
        CasMalForme{"CreationCourte", CM_CREER_PAYS, 0, Tronque(Forme("POR", "Portugal", "Portugaise"), L - 1)},
        CasMalForme{"ModificationCourte", CM_MODIFIER_PAYS, 66, Tronque(Forme("POR", "Portugal", "Portugaise"), 40)},
        CasMalForme{"ChampSansOctet", CM_MODIFIER_NOM_PAYS, 66, {}},
        CasMalForme{"ChampPlusCourtQueSaLongueur", CM_MODIFIER_NOM_PAYS, 66, Octets({"0A 41 42 43"})},
        CasMalForme{"CodeSansOctet", CM_MODIFIER_CODE_PAYS, 66, {}},
        CasMalForme{"IdentifiantInconnu", CM_MODIFIER_NOM_PAYS, 67, Chaine("Portugal")},
        CasMalForme{"SuppressionInconnue", CM_SUPPRIMER_PAYS, 264, {}},
        CasMalForme{"OperationInconnue", 0x80280204, 66, Chaine("Portugal")}),
    [](const auto& info) { return std::string(info.param.nom); });

// The whole record is replaced but its identifier: the record stays at its
// slot, under the identifier the clients know.
TEST_F(TablePays, UneModificationEntiereGardeLIdentifiant) {
  Remplir();
  EXPECT_EQ(Requete(CM_MODIFIER_PAYS, 132, Forme("POR", "Portugal", "Portugaise")), Octets({"01"}));
  EXPECT_EQ(Disque(), Fichier({Forme("FRA", "France", "Francaise"), Forme("POR", "Portugal", "Portugaise"),
                               Forme("ESP", "Espagne", "Espagnole")}));
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Diffusion(1, 132, Forme("POR", "Portugal", "Portugaise"))});
  EXPECT_EQ(pays->Numero(TIdentifiant(132)), TNumeroArticle(2));
  EXPECT_EQ(pays->Identifiant(TNumeroArticle(2)), TIdentifiant(132));
}

TEST_F(TablePays, LaCreationParDefautNeCreeRien) {
  EXPECT_EQ(Requete(CM_CREER_PAYS_PAR_DEFAUT), Octets({"01"}));
  EXPECT_EQ(XiNombreArticles(pays->Table()), 0u);
  EXPECT_EQ(Disque(), Vide());
}

TEST_F(TablePays, SupprimerTousVideLaTableEtLibereChaqueEmplacement) {
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUS_PAYS), Octets({"01"}));
  EXPECT_TRUE(serveur.modifications.empty());
  Remplir();
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUS_PAYS), Octets({"01"}));
  EXPECT_EQ(XiNombreArticles(pays->Table()), 0u);
  EXPECT_EQ(Disque(), Fichier({Vide(), Vide(), Vide()}));
  EXPECT_EQ(serveur.modifications,
            (std::vector<OctetsV>{Diffusion(2, 66, Vide()), Diffusion(2, 132, Vide()), Diffusion(2, 198, Vide())}));
}

// --- lookups and walks keep the cursor

TEST_F(TablePays, UneRechercheQuiEchoueGardeLArticleCourantEtSonTampon) {
  Remplir();
  ASSERT_TRUE(pays->AllerA(TIdentifiant(132)));
  const OctetsV tampon = Buffer();
  EXPECT_FALSE(pays->AllerA(TIdentifiant(500)));
  EXPECT_EQ(pays->NumeroCourant(), TNumeroArticle(2));
  EXPECT_EQ(Buffer(), tampon);
  // Without a current record, the buffer as the caller left it.
  XiAccederArticle(pays->Table(), 0);
  std::memset(pays->Table(), 0x11, sizeof(TArticlePays));
  const OctetsV rempli = Buffer();
  EXPECT_FALSE(pays->AllerA(TIdentifiant(500)));
  EXPECT_EQ(pays->NumeroCourant(), TNumeroArticle(0));
  EXPECT_EQ(Buffer(), rempli);
}

TEST_F(TablePays, LesConversionsGardentLeCurseurEtOublientLesAbsents) {
  Remplir();
  ASSERT_TRUE(pays->AllerA(TIdentifiant(198)));
  EXPECT_EQ(pays->Numero(TIdentifiant(66)), TNumeroArticle(1));
  EXPECT_EQ(pays->Numero(TIdentifiant(67)), TNumeroArticle());
  EXPECT_EQ(pays->Identifiant(TNumeroArticle(2)), TIdentifiant(132));
  EXPECT_EQ(pays->Identifiant(TNumeroArticle(9)), TIdentifiant());
  const std::vector<TIdentifiant> identifiants{TIdentifiant(198), TIdentifiant(5), TIdentifiant(66)};
  EXPECT_EQ(pays->Numeros(identifiants), (std::vector<TNumeroArticle>{TNumeroArticle(3), TNumeroArticle(1)}));
  const std::vector<TNumeroArticle> numeros{TNumeroArticle(2), TNumeroArticle(7), TNumeroArticle(3)};
  EXPECT_EQ(pays->EmballerIdentifiants(numeros), Octets({"02 00 00 00 84 00 00 00 C6 00 00 00"}));
  EXPECT_EQ(pays->NumeroCourant(), TNumeroArticle(3));
  EXPECT_EQ(pays->ArticleCourant().Nom.Vue(), "Espagne");
  // A change of the buffer not yet written outlives the conversions.
  std::memcpy(pays->Table() + offsetof(TArticlePays, Nom), "\x05Suede", 6);
  EXPECT_EQ(pays->Numero(TIdentifiant(66)), TNumeroArticle(1));
  EXPECT_EQ(pays->Numero(TIdentifiant(67)), TNumeroArticle());
  EXPECT_EQ(pays->ArticleCourant().Nom.Vue(), "Suede");
}

// The walk takes the next record before the action runs: an action that
// deletes the record it stands on, and moves the cursor on, still sees
// every record once, in identifier order.
TEST_F(TablePays, LeParcoursSurvitALaSuppressionDeLArticleOuIlEst) {
  Remplir();
  ASSERT_TRUE(pays->CreerPays("Grece", "Grecque", "GRE"));
  ASSERT_TRUE(pays->AllerA(TIdentifiant(132)));
  ASSERT_TRUE(pays->SupprimerCourant());  // slot 132 free: the next creation takes it
  ASSERT_TRUE(pays->CreerPays("Malte", "Maltaise", "MLT"));
  std::vector<std::string> vus;
  EXPECT_FALSE(pays->Parcourir([&] {
    vus.emplace_back(pays->ArticleCourant().Nom.Vue());
    EXPECT_TRUE(pays->SupprimerCourant());
    pays->AllerA(TIdentifiant(264));
    return false;
  }));
  EXPECT_EQ(vus, (std::vector<std::string>{"France", "Malte", "Espagne", "Grece"}));
  EXPECT_EQ(XiNombreArticles(pays->Table()), 0u);
}

TEST_F(TablePays, LeParcoursSArreteAuPremierVraiEtRendLeCurseur) {
  Remplir();
  ASSERT_TRUE(pays->AllerA(TIdentifiant(198)));
  int appels = 0;
  EXPECT_TRUE(pays->Parcourir([&] { return ++appels == 2; }));
  EXPECT_EQ(appels, 2);
  EXPECT_EQ(pays->NumeroCourant(), TNumeroArticle(3));
}

// --- calls into other tables and the application

struct Appel {
  std::string quoi;
  std::uint32_t pays, remplacement, courant, profondeur, code;
  friend bool operator==(const Appel&, const Appel&) = default;
};

struct ReferencesEnregistrees : IReferencesPays {
  explicit ReferencesEnregistrees(TModulePays& p) : pays(p) {}
  void RemplacerPaysDesEleves(TNumeroArticle n, TNumeroArticle r) override { Noter("eleves", n, r); }
  void RemplacerPaysDesLieux(TNumeroArticle n, TNumeroArticle r) override {
    Noter("lieux", n, r);
    if (lever) throw std::runtime_error("lieux");
  }
  void Noter(const char* quoi, TNumeroArticle n, TNumeroArticle r) {
    // A nested command of the other table, as theirs will be.
    TCommandeEnCours enCours(0x80290206);
    appels.push_back({quoi, n.Valeur, r.Valeur, pays.NumeroCourant().Valeur, NombreCodesCommandeEnCours(),
                      CodeCommandeEnCours()});
  }
  TModulePays& pays;
  std::vector<Appel> appels;
  bool lever = false;
};

TEST_F(TablePays, UneSuppressionRetireDAbordLePaysDesElevesPuisDesLieuxDansSaCommande) {
  Remplir();
  ReferencesEnregistrees references(*pays);
  pays->References = &references;
  EXPECT_EQ(Requete(CM_SUPPRIMER_PAYS, 132), Octets({"01"}));
  EXPECT_EQ(references.appels, (std::vector<Appel>{{"eleves", 2, 0, 2, 2, CM_SUPPRIMER_PAYS},
                                                   {"lieux", 2, 0, 2, 2, CM_SUPPRIMER_PAYS}}));
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Diffusion(2, 132, Vide())});
  pays->References = nullptr;
}

// A raise inside a command pops every code it pushed and leaves the
// record in place.
TEST_F(TablePays, UneLeveeDansUneCommandeDepileToutEtNeSupprimeRien) {
  Remplir();
  ReferencesEnregistrees references(*pays);
  references.lever = true;
  pays->References = &references;
  EXPECT_EQ(Requete(CM_SUPPRIMER_PAYS, 66), Octets({"00"}));
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
  EXPECT_EQ(XiNombreArticles(pays->Table()), 3u);
  EXPECT_TRUE(serveur.modifications.empty());
  pays->References = nullptr;
}

// The work session begins with each change the engine took, never with a refused one.
TEST_F(TablePays, LaSessionDeTravailNeDebuteQuApresUnChangementPris) {
  TApplicationComptee application;
  planning->Application = &application;
  Remplir();
  EXPECT_EQ(application.sessions, 3);
  Requete(CM_CREER_PAYS, 0, Forme("XXX", "france", "Autre"));
  Requete(CM_MODIFIER_NOM_PAYS, 66, Chaine("Italie"));
  Requete(CM_SUPPRIMER_PAYS, 500);
  EXPECT_EQ(application.sessions, 3);
  Requete(CM_MODIFIER_NOM_PAYS, 66, Chaine("Gaule"));
  Requete(CM_SUPPRIMER_PAYS, 66);
  EXPECT_EQ(application.sessions, 5);
  planning->Application = nullptr;
}

// --- the mechanism on tables of other shapes

// The countries' life with a list deletion, as other tables have one, and
// its first record a protected default one.
class ModulePaysAvecListe : public TModuleTable {
 public:
  static const TDescriptionTable& Description() {
    static const TDescriptionTable d = [] {
      TDescriptionTable copie = DescriptionPays();
      copie.Commandes.push_back({0x0302, TGenreCommande::SupprimerListe});
      return copie;
    }();
    return d;
  }
  explicit ModulePaysAvecListe(TContextePlanning& c) : TModuleTable(Description(), c) {}
  bool EstParDefaut() override { return NumeroCourant() == TNumeroArticle(1); }
};

class TableAvecListe : public TablePays {
 protected:
  TableAvecListe() {
    planning->Modules[kGenreTablePays].reset();
    auto module = std::make_unique<ModulePaysAvecListe>(*planning);
    liste = module.get();
    planning->Modules[kGenreTablePays] = std::move(module);
    liste->EnregistrerExecuteur();
    Ouvrir(*liste, Fichier({Forme("FRA", "France", "Francaise"), Forme("ITA", "Italie", "Italienne"),
                            Forme("ESP", "Espagne", "Espagnole")}));
  }
  ModulePaysAvecListe* liste = nullptr;
};

// Unknown identifiers are left out; a protected record stays and is answered.
TEST_F(TableAvecListe, LaSuppressionDUneListeRepondCeuxQuiRestent) {
  EXPECT_EQ(Requete(0x80280302, 0, Octets({"04 00 00 00 C6 00 00 00 42 00 00 00 07 00 00 00 84 00 00 00"})),
            Octets({"01 01 00 00 00 42 00 00 00"}));
  EXPECT_EQ(Disque(), Fichier({Forme("FRA", "France", "Francaise"), Vide(), Vide()}));
  EXPECT_EQ(serveur.modifications, (std::vector<OctetsV>{Diffusion(2, 198, Vide()), Diffusion(2, 132, Vide())}));
}

TEST_F(TableAvecListe, UneListeDontLeCompteDepasseLesOctetsNeChangeRien) {
  EXPECT_EQ(Requete(0x80280302, 0, Octets({"03 00 00 00 C6 00 00 00 84 00 00 00"})), Octets({"00"}));
  EXPECT_EQ(Requete(0x80280302, 0, Octets({"FF FF FF FF"})), Octets({"00"}));
  EXPECT_EQ(XiNombreArticles(liste->Table()), 3u);
  EXPECT_TRUE(serveur.modifications.empty());
}

TEST_F(TableAvecListe, UnArticleParDefautNeSeRenommeNiNeSeSupprime) {
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_PAYS, 66, Chaine("Gaule")), Octets({"00"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_PAYS, 66), Octets({"01"}));  // found, not deleted
  EXPECT_EQ(Requete(CM_MODIFIER_CODE_PAYS, 66, Chaine("GAU")), Octets({"01"}));
  EXPECT_EQ(XiNombreArticles(liste->Table()), 3u);
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Diffusion(1, 66, Forme("GAU", "France", "Francaise"))});
}

// A table whose file form changed with the base version: the section takes
// the layout of the open base's version, for its slots and its converters.
class TableVersionnee : public TModuleTable {
 public:
  static const TDescriptionTable& Description() {
    static const TDescriptionTable d = [] {
      TDescriptionTable copie = DescriptionPays();
      // Before 2.1 the file held the name alone, in 31 bytes.
      copie.Dispositions = {{{0, 0, 0, 0}, 31, {{0, 1}}},
                            {{2, 1, 0, 0}, 66, {{0, 0}, {4, 1}, {35, 2}}}};
      return copie;
    }();
    return d;
  }
  explicit TableVersionnee(TContextePlanning& c) : TModuleTable(Description(), c) {}
};

struct CasVersion {
  const char* nom;
  TypeVersion version;
  OctetsV fichier;
  const char* code;
};
void PrintTo(const CasVersion& c, std::ostream* os) { *os << c.nom; }

class DispositionParVersion : public BasePays, public ::testing::WithParamInterface<CasVersion> {};

TEST_P(DispositionParVersion, LaSectionLitLaFormeDeLaVersionDeLaBase) {
  GlobalesBase().VersionBaseCourante = GetParam().version;
  TableVersionnee table(*planning);
  Ouvrir(table, GetParam().fichier);
  EXPECT_EQ(table.Section()->TailleArticle(), std::int32_t(GetParam().fichier.size() / 2));
  ASSERT_TRUE(table.AllerA(TIdentifiant(std::int32_t(GetParam().fichier.size() / 2))));
  const auto& article = *reinterpret_cast<const TArticlePays*>(table.Table());
  EXPECT_EQ(article.Nom.Vue(), "France");
  EXPECT_EQ(article.Code.Vue(), GetParam().code);
}

OctetsV Nom31(std::string_view nom) {
  OctetsV f(31, 0);
  f[0] = std::uint8_t(nom.size());
  std::memcpy(f.data() + 1, nom.data(), nom.size());
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Cas, DispositionParVersion,
    ::testing::Values(CasVersion{"Ancienne", TypeVersion::De("Base", 2, 0, 9), Concat(OctetsV(31, 0xFF), Nom31("France")), ""},
                      CasVersion{"Egale", TypeVersion::De("Base", 2, 1), Fichier({Forme("FRA", "France", "Francaise")}),
                                 "FRA"},
                      CasVersion{"Recente", TypeVersion::De("Base", 6, 0, 7, 2),
                                 Fichier({Forme("FRA", "France", "Francaise")}), "FRA"}),
    [](const auto& info) { return std::string(info.param.nom); });

// A layout's fields are copied from the file form to the record by kind,
// whatever order the layout lists them in: each field lands where the
// description puts it, a short string cut to its capacity and zero past its
// length, the record's bytes no field covers left as they were; a layout
// writing bytes another field of it covers keeps the later one, as the
// layout's order says.
TDescriptionTable DescriptionCopies(std::vector<TPlaceFichier> places) {
  TDescriptionTable d;
  d.Nom = "Copies";
  d.TailleArticle = 48;
  d.NombreCles = 1;
  d.Cles = {{1, false, {{0, 4, &ComparerEntiers}}}};
  d.Champs = {
      {4, TGenreChamp::Octet},      {5, TGenreChamp::Octets, 2},        {8, TGenreChamp::Entier},
      {12, TGenreChamp::Octets, 16}, {28, TGenreChamp::ChaineCourte, 3}, {32, TGenreChamp::ChaineCourte, 5},
      {38, TGenreChamp::Octets, 3},
      // Within the number at 8.
      {9, TGenreChamp::Octet},
  };
  d.Dispositions = {{{0, 0, 0, 0}, 40, std::move(places)}};
  return d;
}

TEST_F(BasePays, LesChampsSeCopientParGenreDansLOrdreQueLaFormeVeut) {
  OctetsV forme(40);
  for (std::size_t i = 0; i < forme.size(); ++i) forme[i] = std::uint8_t(0x40 + i);
  forme[0] = 7;   // a 3-character string said 7 long
  forme[24] = 2;  // a 5-character string 2 long, bytes after it set
  const TDescriptionTable melangee = DescriptionCopies({{20, 2}, {0, 4}, {4, 0}, {5, 1}, {7, 3}, {24, 5}, {30, 6}});
  const TDescriptionTable double_ = DescriptionCopies({{20, 2}, {4, 0}, {0, 7}});
  const TDescriptionTable courte = DescriptionCopies({{24, 4}});
  struct Cas {
    const char* nom;
    const TDescriptionTable* description;
    OctetsV attendu;
  };
  const OctetsV vide(4, 0xEE);
  for (const Cas& c : {
           Cas{"melangee", &melangee,
               Octets({"09 00 00 00", "44 45 46 EE", "54 55 56 57",
                       "47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 54 55 56", "03 41 42 43", "02 59 5A 00 00 00",
                       "5E 5F 60", "EE EE EE EE EE EE EE"})},
           Cas{"champDouble", &double_,
               Octets({"09 00 00 00", "44 EE EE EE", "54 07 56 57", "EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE",
                       "EE EE EE EE", "EE EE EE EE EE EE", "EE EE EE", "EE EE EE EE EE EE EE"})},
           // The 3-character string 2 long: its third byte cleared, not the form's.
           Cas{"chaineCourte", &courte,
               Octets({"09 00 00 00", "EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE",
                       "02 59 5A 00", "EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE"})},
       }) {
    TModuleTable table(*c.description, *planning);
    OctetsV article(48, 0xEE);
    ASSERT_TRUE(table.Deserialiser(forme.data(), article.data(), TIdentifiant(9), GM_Creation)) << c.nom;
    EXPECT_EQ(article, c.attendu) << c.nom;
  }
}

// The default records come after the file was read, unless another base
// is being merged into the open one.
class TableAvecDefauts : public TModuleTable {
 public:
  explicit TableAvecDefauts(TContextePlanning& c) : TModuleTable(DescriptionPays(), c) {}
  int creations = 0;
  std::uint32_t code = 0;

 protected:
  void CreerArticlesParDefaut() override {
    ++creations;
    code = CodeCommandeEnCours();
  }
};

TEST_F(BasePays, LesArticlesParDefautSuiventLaLectureSaufEnFusion) {
  for (bool fusion : {false, true}) {
    SCOPED_TRACE(fusion);
    fusion ? base.ActiverEtat(EB_Fusion) : base.DesactiverEtat(EB_Fusion);
    TableAvecDefauts table(*planning);
    Ouvrir(table);
    EXPECT_EQ(table.creations, fusion ? 0 : 1);
    EXPECT_EQ(table.code, fusion ? 0u : std::uint32_t(CM_CREER_PAYS_PAR_DEFAUT));
    EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
  }
  base.DesactiverEtat(EB_Fusion);
}

}  // namespace

namespace {

// The table file cannot be written (a folder stands at its name): a change
// that reaches neither the file nor the clients is not kept in memory
// either, and the requester hears False.
struct CasEcritureImpossible {
  const char* nom;
  std::uint32_t code;
  std::uint32_t valeur;
  OctetsV parametres;
  OctetsV reponse;
};
void PrintTo(const CasEcritureImpossible& c, std::ostream* os) { *os << c.nom; }

class EcritureImpossible : public TablePays, public ::testing::WithParamInterface<CasEcritureImpossible> {};

TEST_P(EcritureImpossible, LeChangementNEstPasGardeEnMemoire) {
  Remplir();
  const OctetsV avant = Disque();
  std::filesystem::remove(chemin);
  std::filesystem::create_directory(chemin);
  EXPECT_EQ(Requete(GetParam().code, GetParam().valeur, GetParam().parametres), GetParam().reponse);
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(XiNombreArticles(pays->Table()), 3u);
  ASSERT_TRUE(pays->AllerA(TIdentifiant(66)));
  EXPECT_EQ(pays->ArticleCourant().Nom.Vue(), "France");
  EXPECT_EQ(pays->ArticleCourant().Code.Vue(), "FRA");
  // The names the refused change held are free again.
  std::filesystem::remove(chemin);
  outils::EcrireDisque(chemin, avant);
  EXPECT_TRUE(pays->CreerPays("Portugal", "Portugaise", "POR"));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, EcritureImpossible,
    ::testing::Values(
        CasEcritureImpossible{"Creation", CM_CREER_PAYS, 0, Forme("POR", "Portugal", "Portugaise"),
                              Octets({"00 00 00 00 00"})},
        CasEcritureImpossible{"ModificationEntiere", CM_MODIFIER_PAYS, 66, Forme("POR", "Portugal", "Portugaise"),
                              Octets({"00"})},
        CasEcritureImpossible{"Champ", CM_MODIFIER_CODE_PAYS, 66, Chaine("POR"), Octets({"00"})}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
