// The whole base as one stream and its side files one by one: the bytes a
// client receives, what a cut or lying stream does to the open base (nothing),
// and which side-file names a stream may reach.
#include "planning/base/FluxBase.h"

#include <gtest/gtest.h>

#include <ctime>

#include <filesystem>
#include <functional>

#include "bases/DonneesEssai.h"
#include "bases/OutilsBases.h"
#include "kernel/system/Dialogues.h"
#include "network/sessions/ContexteRequete.h"
#include "network/sessions/ReponseRequete.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ControleBaseParametres.h"
#include "planning/base/TablesBase.h"
#include "platform/rtl/PetitBoutiste.h"
#include "support/DossierTemporaire.h"
#include "support/Octets.h"

namespace {

using Octets8 = std::vector<std::uint8_t>;

const Octets8 kTable = Octets({"FF FF FF FF", "01 02 03 04"});

TNetControleBase* ControleZyt(TNetBase* base, const TClasseFormatter& classe) {
  return new TNetControleBase(base, ".ZYT", classe);
}

// A base whose control file holds the whole base (".ZYT"), with a file per datum.
class TBaseFlux : public TNetBase {
  VR_CLASSE_DECLARER(TBaseFlux, TNetBase)
  TBaseFlux() : TNetBase(TypeVersion::De("Base", 6, 0, 7, 2), TClasseFormatter::De<TBinaryFormatter>(), &ControleZyt) {}
  std::vector<TCustomNetDonnee*> Donnees;

 protected:
  void DeclarerTables(const TypeVersion&) override {
    for (TCustomNetDonnee* donnee : Donnees) FichierPourDonnee(donnee->Nom, nullptr, donnee);
  }
};
VR_CLASSE_IMPL(TBaseFlux)

TNetBase* g_base = nullptr;

// What the base's reading saw of the loading state, file by file.
class TTemoinLecture : public TObjetAbonne {
 public:
  bool RecevoirEvenement(TObject*, TypeEventId, TObject*) override {
    Etats7.push_back(g_base->EtatActif(EB_ChargementFlux));
    Chargements.push_back(GlobalesBase().ChargementBaseEnCours);
    return true;
  }
  std::vector<bool> Etats7, Chargements;
};

Octets8 OctetsDe(TMemoryStream& flux) { return flux.Octets(); }

void Remplir(TMemoryStream& flux, const Octets8& octets) {
  flux.Clear();
  if (!octets.empty()) flux.WriteBuffer(octets.data(), std::int64_t(octets.size()));
  flux.SetPosition(0);
}

class FluxBase : public ::testing::Test {
 protected:
  void SetUp() override {
    ReinitialiserGlobalesBase();
    g_base = &base;
    GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? g_base : nullptr; };
    ASSERT_TRUE(base.Renommer(dossier.Chemin() + "/Base.ZYT", false));
    base.Donnees = {&pays, &classes};
    base.ChangerVersion(base.VersionProgramme());
    ASSERT_EQ(base.Ecrire(nullptr), nullptr);
    hookPrecedent = HookAfficherMessage;
    HookAfficherMessage = [this](bool, const String& texte, const String&, std::uint8_t, std::uint8_t, TObject*,
                                 bool) {
      messages.push_back(texte);
      return mrOk;
    };
  }
  void TearDown() override {
    HookAfficherMessage = hookPrecedent;
    base.ViderTables();
    ReinitialiserGlobalesBase();
    g_base = nullptr;
  }
  std::string Chemin(const char* nom) const { return dossier.Chemin() + "/" + nom; }
  String CheminBase() const { return Chemin("Base.ZYT"); }

  // The stream of the base as it stands on disk.
  Octets8 Flux() {
    TMemoryStream flux;
    EXPECT_TRUE(EcrireBaseDansFlux(flux));
    return OctetsDe(flux);
  }
  // The stream loaded back, header first, into the base with its data cleared.
  bool Charger(const Octets8& octets) {
    for (TDonneeOctets* d : {&pays, &classes}) {
      d->Lu = false;
      d->Lus.clear();
    }
    TMemoryStream flux;
    Remplir(flux, octets);
    String nom;
    if (!LireEnteteFluxBase(flux, nom)) return false;
    return ChargerBaseDepuisFlux(flux);
  }

  TDossierTemporaire dossier;
  TBaseFlux base;
  TDonneeOctets pays{".PAY", kTable};
  TDonneeOctets classes{".CLA", Octets({"FF FF", "AA BB CC"})};
  THookAfficherMessage hookPrecedent;
  std::vector<String> messages;
};

// --- the whole base

// The header carries the control file's bare name, never the server's folders.
TEST_F(FluxBase, EnteteAuNomDuFichierDeControleSansDossierPuisUnBlocParFichier) {
  const Octets8 zyt = outils::LireDisque(Chemin("Base.ZYT"));
  ASSERT_FALSE(zyt.empty());
  Octets8 attendu = Octets({"08", MorceauOctets::Texte("Base.ZYT")});
  attendu.resize(256, 0);
  Octets8 blocZyt(4, 0);
  EcrirePetitBoutiste(blocZyt.data(), std::int32_t(zyt.size()));
  blocZyt.insert(blocZyt.end(), zyt.begin(), zyt.end());
  attendu.insert(attendu.end(), blocZyt.begin(), blocZyt.end());
  const Octets8 reste = Octets({"08 00 00 00", "FF FF FF FF 01 02 03 04", "05 00 00 00", "FF FF AA BB CC"});
  attendu.insert(attendu.end(), reste.begin(), reste.end());

  const Octets8 flux = Flux();
  EXPECT_EQ(flux, attendu);
  // Files of N bytes as blocks (their bytes and a 4-byte size each): N + 256.
  EXPECT_EQ(TailleFluxBase(), std::int64_t(attendu.size()));
}

// A file of the base missing on disk still takes its place, empty: the files
// after it are read as themselves.
TEST_F(FluxBase, FichierAbsentDuDisqueGardeSaPlaceEnBlocVide) {
  std::filesystem::remove(Chemin("Base.PAY"));
  const Octets8 flux = Flux();
  const std::size_t zyt = outils::LireDisque(Chemin("Base.ZYT")).size();
  const Octets8 fin(flux.begin() + std::ptrdiff_t(256 + 4 + zyt), flux.end());
  EXPECT_EQ(fin, Octets({"00 00 00 00", "05 00 00 00", "FF FF AA BB CC"}));
  EXPECT_EQ(TailleFluxBase(), std::int64_t(flux.size()));
  ASSERT_TRUE(Charger(flux)) << (messages.empty() ? "" : Cp1252VersUtf8(messages[0]));
  EXPECT_FALSE(pays.Lu);
  EXPECT_EQ(classes.Lus, Octets({"FF FF AA BB CC"}));
}

// Measured before and written after a file changed: the stream holds what
// was written, and every block still ends where the next begins.
TEST_F(FluxBase, FluxAuxOctetsEcritsQuandUnFichierChangeEntreMesureEtEcriture) {
  const std::int64_t annonce = TailleFluxBase();
  outils::EcrireDisque(Chemin("Base.PAY"), Octets({"FF FF FF FF"}));
  TMemoryStream flux;
  // A stream that held more before: what is left of it is not part of the base.
  flux.SetSize(annonce + 100);
  flux.SetPosition(0);
  ASSERT_TRUE(EcrireBaseDansFlux(flux));
  EXPECT_EQ(flux.Size(), annonce - 4);
  EXPECT_EQ(TailleFluxBase(), flux.Size());
  EXPECT_TRUE(Charger(OctetsDe(flux)));
  EXPECT_EQ(pays.Lus, Octets({"FF FF FF FF"}));
  EXPECT_EQ(classes.Lus, Octets({"FF FF AA BB CC"}));
}

// The version names the stream: the same while no file changes, another
// once any file of the base is written again (even to the same size), gone
// (missing) or saved anew under its name.
TEST_F(FluxBase, LaVersionDuFluxChangeAvecChaqueFichierDeLaBase) {
  const String v1 = VersionFluxBase();
  ASSERT_FALSE(v1.empty());
  EXPECT_EQ(VersionFluxBase(), v1);
  // Other bytes of the same size written in place: the change time moves
  // (a pause longer than the clock tick of any file system here).
  struct timespec pause {0, 2000000};
  ::nanosleep(&pause, nullptr);
  outils::EcrireDisque(Chemin("Base.PAY"), Octets({"FF FF FF FE 01 02 03 04"}));
  const String v2 = VersionFluxBase();
  EXPECT_NE(v2, v1);
  std::filesystem::remove(Chemin("Base.CLA"));
  EXPECT_NE(VersionFluxBase(), v2);
  // Without a base, no version: nothing is reused.
  GlobalesBase().FournisseurNetBase = nullptr;
  EXPECT_EQ(VersionFluxBase(), "");
}

TEST_F(FluxBase, ChargementRelitChaqueFichierEnEtatDeChargementPuisRemetTout) {
  const Octets8 flux = Flux();
  TTemoinLecture temoin;
  base.Abonner(&temoin, {EvenementLectureFichierBase});
  GlobalesBase().ChargementBaseEnCours = true;
  ASSERT_TRUE(Charger(flux));
  base.Desabonner(&temoin);
  EXPECT_EQ(pays.Lus, kTable);
  EXPECT_EQ(classes.Lus, Octets({"FF FF AA BB CC"}));
  EXPECT_EQ(temoin.Etats7, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(temoin.Chargements, (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(base.EtatActif(EB_ChargementFlux));
  EXPECT_TRUE(GlobalesBase().ChargementBaseEnCours);
  EXPECT_TRUE(messages.empty());
}

TEST_F(FluxBase, EchecDeLectureRetireAussiLEtatDeChargement) {
  const Octets8 flux = Flux();
  classes.ErreurLecture = "classes illisibles";
  EXPECT_FALSE(Charger(flux));
  EXPECT_FALSE(base.EtatActif(EB_ChargementFlux));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("classes illisibles"), String::npos) << Cp1252VersUtf8(messages[0]);
}

// A stream cut or lying about its blocks is refused before anything of the
// base is read over.
struct CasFluxAbime {
  const char* nom;
  std::function<void(Octets8& octets, std::size_t debutPays)> abimer;
};

void PrintTo(const CasFluxAbime& cas, std::ostream* os) { *os << cas.nom; }

class FluxAbime : public FluxBase, public ::testing::WithParamInterface<CasFluxAbime> {};

TEST_P(FluxAbime, RefuseSansRienLireDeLaBase) {
  Octets8 flux = Flux();
  const std::size_t debutPays = 256 + 4 + outils::LireDisque(Chemin("Base.ZYT")).size();
  GetParam().abimer(flux, debutPays);
  EXPECT_FALSE(Charger(flux));
  EXPECT_FALSE(pays.Lu);
  EXPECT_FALSE(classes.Lu);
  EXPECT_FALSE(base.EtatActif(EB_ChargementFlux));
  EXPECT_EQ(messages.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    FluxBase, FluxAbime,
    ::testing::Values(
        CasFluxAbime{"CoupeDansLeDernierBloc", [](Octets8& o, std::size_t) { o.resize(o.size() - 1); }},
        CasFluxAbime{"CoupeDansUneTaille", [](Octets8& o, std::size_t d) { o.resize(d + 2); }},
        CasFluxAbime{"TailleAuDelaDuReste",
                     [](Octets8& o, std::size_t d) { EcrirePetitBoutiste(o.data() + d, std::int32_t(0x7FFFFFF0)); }},
        CasFluxAbime{"TailleNegative",
                     [](Octets8& o, std::size_t d) { EcrirePetitBoutiste(o.data() + d, std::int32_t(-1)); }},
        CasFluxAbime{"OctetsEnTrop", [](Octets8& o, std::size_t) { o.insert(o.end(), {1, 0, 0}); }},
        CasFluxAbime{"FichierDeControleVide",
                     [](Octets8& o, std::size_t) {
                       o.resize(256);
                       o.insert(o.end(), {0, 0, 0, 0, 8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4});
                     }},
        CasFluxAbime{"EnteteSeule", [](Octets8& o, std::size_t) { o.resize(256); }}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- side files

TEST_F(FluxBase, AnnexeAbsenteQuatreZerosQuiRecreentUnFichierVide) {
  TMemoryStream flux;
  ASSERT_TRUE(EcrireFichierAnnexeDansFlux(flux, CheminBase(), "ABC"));
  EXPECT_EQ(OctetsDe(flux), Octets({"00 00 00 00"}));

  outils::EcrireDisque(Chemin("Autre.ABC"), Octets({"01 02"}));
  flux.SetPosition(0);
  ASSERT_TRUE(LireFichierAnnexeDepuisFlux(flux, Chemin("Autre.ZYT"), "ABC"));
  EXPECT_TRUE(std::filesystem::exists(Chemin("Autre.ABC")));
  EXPECT_EQ(outils::LireDisque(Chemin("Autre.ABC")), Octets8{});
}

TEST_F(FluxBase, AnnexeEnUnBlocEtExtensionDeQuatreLettresCoupeeATrois) {
  outils::EcrireDisque(Chemin("Base.ABC"), Octets({"61 62 63"}));
  TMemoryStream flux;
  ASSERT_TRUE(EcrireFichierAnnexeDansFlux(flux, CheminBase(), "ABCD"));
  EXPECT_EQ(OctetsDe(flux), Octets({"03 00 00 00", "61 62 63"}));
  flux.SetPosition(0);
  ASSERT_TRUE(LireFichierAnnexeDepuisFlux(flux, Chemin("Copie.ZYT"), "ABCD"));
  EXPECT_EQ(outils::LireDisque(Chemin("Copie.ABC")), Octets({"61 62 63"}));
  EXPECT_FALSE(std::filesystem::exists(Chemin("Copie.ABCD")));
}

TEST_F(FluxBase, AnnexeCoupeeNeRemplacePasLeFichier) {
  outils::EcrireDisque(Chemin("Base.ABC"), Octets({"01"}));
  TMemoryStream flux;
  Remplir(flux, Octets({"0A 00 00 00", "61 62 63"}));
  EXPECT_FALSE(LireFichierAnnexeDepuisFlux(flux, CheminBase(), "ABC"));
  EXPECT_EQ(outils::LireDisque(Chemin("Base.ABC")), Octets({"01"}));
  Remplir(flux, Octets({"FF FF FF FF"}));
  EXPECT_FALSE(LireFichierAnnexeDepuisFlux(flux, CheminBase(), "ABC"));
  EXPECT_EQ(outils::LireDisque(Chemin("Base.ABC")), Octets({"01"}));
}

// A stream may reach neither a file of the base, nor its control file, nor
// its log, nor anything outside its folder: such a name is neither sent,
// nor replaced, nor deleted.
struct CasExtensionRefusee {
  const char* nom;
  const char* extension;
  const char* fichier;  // the file it would reach, or empty
};

void PrintTo(const CasExtensionRefusee& cas, std::ostream* os) { *os << cas.nom; }

class ExtensionRefusee : public FluxBase, public ::testing::WithParamInterface<CasExtensionRefusee> {};

TEST_P(ExtensionRefusee, NiEnvoyeeNiRemplaceeNiSupprimee) {
  const CasExtensionRefusee& cas = GetParam();
  const bool cible = *cas.fichier != 0;
  const Octets8 avant = Octets({"07 07"});
  if (cible && !std::filesystem::exists(Chemin(cas.fichier))) outils::EcrireDisque(Chemin(cas.fichier), avant);
  const Octets8 contenu = cible ? outils::LireDisque(Chemin(cas.fichier)) : Octets8{};

  EXPECT_FALSE(ExtensionAnnexeAdmise(cas.extension));
  TMemoryStream flux;
  EXPECT_FALSE(EcrireFichierAnnexeDansFlux(flux, CheminBase(), cas.extension));
  EXPECT_EQ(flux.Size(), 0);
  Remplir(flux, Octets({"02 00 00 00", "00 00"}));
  EXPECT_FALSE(LireFichierAnnexeDepuisFlux(flux, CheminBase(), cas.extension));
  SupprimerFichierAnnexe(cas.extension);
  if (cible) {
    EXPECT_EQ(outils::LireDisque(Chemin(cas.fichier)), contenu);
  }
}

INSTANTIATE_TEST_SUITE_P(FluxBase, ExtensionRefusee,
                         ::testing::Values(CasExtensionRefusee{"FichierDeControle", "SMP", "Base.SMP"},
                                           CasExtensionRefusee{"FichierDeControleMinuscules", "smp", "Base.smp"},
                                           CasExtensionRefusee{"QuatreLettresCoupeesSurLeControle", "SMPX", "Base.SMP"},
                                           CasExtensionRefusee{"Journal", "LOG", "Base.LOG"},
                                           CasExtensionRefusee{"FichierDeLaBase", "PAY", "Base.PAY"},
                                           CasExtensionRefusee{"FichierDeLaBaseAutreCasse", "cLa", "Base.cLa"},
                                           CasExtensionRefusee{"ControleDeCetteBase", "ZYT", "Base.ZYT"},
                                           CasExtensionRefusee{"Vide", "", ""},
                                           CasExtensionRefusee{"Point", "A.B", ""},
                                           CasExtensionRefusee{"DossierParent", "..", ""},
                                           CasExtensionRefusee{"Separateur", "/x", ""},
                                           CasExtensionRefusee{"Espace", "A B", ""},
                                           CasExtensionRefusee{"Accent", "\xC9T", ""}),
                         [](const auto& info) { return std::string(info.param.nom); });

struct CasDisAncien {
  const char* nom;
  std::uint32_t p1, p2, p3;
  bool supprime;
};

void PrintTo(const CasDisAncien& cas, std::ostream* os) { *os << cas.nom; }

class DisAncien : public FluxBase, public ::testing::WithParamInterface<CasDisAncien> {};

TEST_P(DisAncien, SupprimeSeulementSousLaVersion4099) {
  const CasDisAncien& cas = GetParam();
  outils::EcrireDisque(Chemin("Base.DIS"), Octets({"01"}));
  GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", cas.p1, cas.p2, cas.p3, 500);
  SupprimerFichierDISAncien();
  EXPECT_EQ(std::filesystem::exists(Chemin("Base.DIS")), !cas.supprime);
}

INSTANTIATE_TEST_SUITE_P(FluxBase, DisAncien,
                         ::testing::Values(CasDisAncien{"V4_0_98", 4, 0, 98, true}, CasDisAncien{"V3_9_200", 3, 9, 200, true},
                                           CasDisAncien{"V4_0_99", 4, 0, 99, false},
                                           CasDisAncien{"V6_0_7", 6, 0, 7, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// --- before each answer

// Counts the writes of the parameters.
class TControleCompte : public TNetControleBase {
 public:
  using TNetControleBase::TNetControleBase;
  TErreur* EnregistrerParametres() override {
    ++Ecritures;
    return new TErreur("hors d'une sauvegarde");
  }
  int Ecritures = 0;
};

TNetControleBase* ControleCompte(TNetBase* base, const TClasseFormatter& classe) {
  return new TControleCompte(base, ".SMP", classe);
}

class TServeurActif : public IServeurRequetes {
 public:
  bool ServeurActif() override { return true; }
  void EnvoyerReponseRequete(std::int32_t, std::span<const std::uint8_t>) override { ++Reponses; }
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t>) override {}
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t>) override {}
  void EnvoyerRequeteAuxClients(std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override {}
  int Reponses = 0;
};

// Installed by the module start in the process's request context: the answer
// of the current request writes the parameters first, a refusal changes
// nothing of the answer.
TEST(ParametresAvantReponse, LaReponseDeLaRequeteCouranteEcritLesParametres) {
  ReinitialiserGlobalesBase();
  TNetBase base(TypeVersion::De("Base", 6), TClasseFormatter::De<TBinaryFormatter>(), &ControleCompte);
  g_base = &base;
  GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? g_base : nullptr; };
  TContexteRequete& contexte = ContexteRequete();
  ASSERT_EQ(contexte.AvantReponseRequete, &EcrireParametresAvantReponse);
  TServeurActif serveur;
  IServeurRequetes* serveurPrecedent = contexte.ServeurDonneesCourant;
  contexte.ServeurDonneesCourant = &serveur;
  contexte.CodeRequeteCourante = 0x80280100;
  contexte.ConnexionRequeteCourante = 5;
  contexte.RequeteRepondue = false;

  RepondreRequete(0x80280100, 1, {}, true);
  auto& controle = static_cast<TControleCompte&>(base.Controle());
  EXPECT_EQ(controle.Ecritures, 1);
  EXPECT_EQ(serveur.Reponses, 1);
  // Another code than the current request's is not its answer.
  RepondreRequete(0x80280200, 1, {}, true);
  EXPECT_EQ(controle.Ecritures, 1);

  contexte.CodeRequeteCourante = 0;
  contexte.ConnexionRequeteCourante = 0;
  contexte.RequeteRepondue = false;
  contexte.ServeurDonneesCourant = serveurPrecedent;
  ReinitialiserGlobalesBase();
  g_base = nullptr;
}

// --- the control file of a planning base

// Counts the tables made.
class TModuleCompte : public TModuleTableAbstrait {
 public:
  explicit TModuleCompte(int& creations) : creations_(creations) {}
  void CreerTable() override { ++creations_; }
  void LibererTable() override {}
  void EmpilerCurseur() override {}
  void DepilerCurseur() override {}
  void EnregistrerSection(TNetBase&) override {}
  void CreerParDefaut() override {}

 private:
  int& creations_;
};

struct CasControle {
  const char* nom;
  bool chargementEnCours;
  int creations;
  std::int32_t espacementLu;  // the parameters in memory stay the base's while it is loaded
};

void PrintTo(const CasControle& cas, std::ostream* os) { *os << cas.nom; }

// Base 0 with the planning control file, in a fresh folder under a fresh
// planning context whose one module counts the tables made; the globals are
// fresh before and after.
class BaseControlee {
 public:
  BaseControlee() : planning_(ReinitialiserAvant()) {
    planning->Modules[0] = std::make_unique<TModuleCompte>(creations);
    g_base = &base;
    GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? g_base : nullptr; };
  }
  ~BaseControlee() {
    ReinitialiserGlobalesBase();
    g_base = nullptr;
  }
  // Written under that file name with a minimum class spacing of 5, which
  // is then 2 in memory.
  void Ecrire(const char* nom) {
    ASSERT_TRUE(base.Renommer(dossier.Chemin() + "/" + nom, false));
    planning->Parametres.EspacementMinimumClasse = 5;
    ASSERT_EQ(base.Ecrire(nullptr), nullptr) << nom;
  }

 private:
  static bool ReinitialiserAvant() {
    ReinitialiserGlobalesBase();
    return true;
  }
  bool planning_;

 public:
  TContextePlanningLocal planning;
  int creations = 0;
  TDossierTemporaire dossier;
  TNetBase base{TypeVersion::De("Base", 6, 0, 7, 2), TClasseFormatter::De<TBinaryFormatter>(),
                &TSupNetControleBaseAvecParametres::Creer};
};

class ControlePlanning : public ::testing::TestWithParam<CasControle> {};

// Written and read back through the planning base's control file: its
// parameter block, then the tables made for it, unless the base is being
// loaded under its control file (whose parameters in memory are then kept).
TEST_P(ControlePlanning, BlocDeParametresReluPuisTablesFaitesSaufChargementSousControle) {
  const CasControle& cas = GetParam();
  BaseControlee b;
  b.Ecrire("Base.smp");  // a control file named in any case is written
  EXPECT_FALSE(outils::LireDisque(b.dossier.Chemin() + "/Base.smp").empty());

  b.planning->Parametres.EspacementMinimumClasse = 2;
  GlobalesBase().ChargementBaseEnCours = cas.chargementEnCours;
  EXPECT_EQ(b.base.Lire(nullptr), nullptr);
  EXPECT_EQ(b.planning->Parametres.EspacementMinimumClasse, cas.espacementLu);
  EXPECT_EQ(b.creations, cas.creations);
}

INSTANTIATE_TEST_SUITE_P(FluxBase, ControlePlanning,
                         ::testing::Values(CasControle{"LectureOrdinaire", false, 1, 5},
                                           CasControle{"ChargementSousControle", true, 0, 2}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A base sent by a client while the open one is held under its control file:
// the stream's parameters are read and the tables made for them all the same.
TEST(ControlePlanningParFlux, BaseChargeeDuFluxReprendSesParametresEtSesTablesSousLeControle) {
  BaseControlee b;
  b.Ecrire("Base.SMP");
  TMemoryStream flux;
  ASSERT_TRUE(EcrireBaseDansFlux(flux));

  b.planning->Parametres.EspacementMinimumClasse = 2;
  GlobalesBase().ChargementBaseEnCours = true;
  flux.SetPosition(0);
  String nom;
  ASSERT_TRUE(LireEnteteFluxBase(flux, nom));
  EXPECT_EQ(nom, "Base.SMP");
  EXPECT_TRUE(ChargerBaseDepuisFlux(flux));
  EXPECT_EQ(b.planning->Parametres.EspacementMinimumClasse, 5);
  EXPECT_EQ(b.creations, 1);
  EXPECT_TRUE(GlobalesBase().ChargementBaseEnCours);
}

}  // namespace
