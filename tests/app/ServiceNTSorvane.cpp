/*
 * Checks how the program is installed and removed as a Windows-style service, first the service's
 * identity alone, then the commands of the main window. The identity tests declare a profile and
 * credentials, then compare the names, start parameters and encoded credentials, including texts
 * that must be refused. The command tests run against a manager that keeps its records in a
 * temporary folder, with an application object that stores its message boxes instead of showing
 * them. The manager, the file system probe and the application class are process-wide, so the
 * fixture installs them before a test and takes them away afterwards.
 */
#include "app/ServiceNTSorvane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <string>
#include <vector>

#include "app/ApplicationSorvane.h"
#include "app/CommandesService.h"
#include "kernel/coding/CrypterInternet.h"
#include "planning/base/VieBase.h"
#include "platform/rtl/Programme.h"
#include "support/DossierTemporaire.h"

namespace {

TEST(ServiceNTSorvane, IdentiteDuProfilServiEtSansProfil) {
  TServiceNTSorvane service;
  // The parameters hold the quoted profile name in clear, then the encrypted credentials.
  // Decrypted, these read as the login's length, a blank, the login and the password run together:
  // 12 letters and X give "12 ABCDEFGHIJKLX".
  service.Declarer(TProfilServi{7, "Lycee"}, "ABCDEFGHIJKL", "X", "Description");
  EXPECT_EQ(service.NomService, "VEDEVOVAR60Service7");
  EXPECT_EQ(service.NomAffiche, "Sorvane - Vedevov AR60 Lycee");
  EXPECT_EQ(service.NomAfficheEnregistre(), "Sorvane - Sorvane - Vedevov AR60 Lycee");
  EXPECT_EQ(service.Description, "Description");
  const String prefixe = " \"Lycee\" ";
  ASSERT_EQ(service.Parametres.substr(0, prefixe.size()), prefixe);
  EXPECT_EQ(CrypterInternet(service.Parametres.substr(prefixe.size()), false), "12 ABCDEFGHIJKLX");
  EXPECT_NE(service.NomAffiche.find(kFragmentServicesProduit), String::npos)
      << "the delete-all command and the menus find the product's services by this fragment";

  // The same object is declared again without a profile, so the parameters and credentials left by
  // the first call must be emptied, not merely left unset.
  service.Declarer(std::nullopt, "ABCDEFGHIJKL", "X", "Description");
  EXPECT_EQ(service.NomService, "VEDEVOVAR60Service");
  EXPECT_EQ(service.NomAffiche, "Sorvane - Vedevov AR60");
  EXPECT_EQ(service.Parametres, "");
  EXPECT_EQ(service.Identifiants, "") << "no profile, no credentials kept";
}

TEST(ServiceNTSorvane, SwitchSvcAvecTiretOuBarreEnToutesCassesNulleAutrePart) {
  struct TCas {
    std::vector<std::string> arguments;
    bool service;
  };
  // One dash or one slash followed by svc counts, in any letter case and at any place among the
  // arguments. A bare word, a double dash or a longer word such as -svcx does not.
  const TCas cas[] = {
      {{"Lycee", "-svc"}, true},  {{"-Svc"}, true},          {{"Lycee", "/SVC", "x"}, true},
      {{"Lycee", "svc"}, false},  {{"Lycee", "--svc"}, false}, {{"-svcx"}, false},
      {{"Lycee"}, false},         {{}, false},
  };
  for (const TCas& c : cas) {
    std::vector<std::string> textes{"/opt/VR/VrServeur"};
    textes.insert(textes.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of textes, which must therefore be complete before this
    // loop: a later insertion could move them.
    for (auto& t : textes) argv.push_back(t.data());
    DefinirLigneDeCommande(int(argv.size()), argv.data());
    EXPECT_EQ(LigneDeCommandeService(), c.service) << ::testing::PrintToString(c.arguments);
  }
  // The command line belongs to the whole process, so the arguments of the last case are removed
  // before other tests run.
  DefinirLigneDeCommande(0, nullptr);
}

TEST(ServiceNTSorvane, IdentifiantsCodesPuisDecodesEtTexteMalFormeRefuse) {
  struct TCas {
    const char* quoi;
    String login, motDePasse;
    String loginLu, motDePasseLu;
  };
  const String long300(300, 'p');
  // The length prefix is what lets a login contain a blank: "ad min" is 6 characters long, so the
  // next 6 are the login and the rest, "x y", is the password. A password of 300 characters comes
  // back as its first 255.
  const TCas cas[] = {
      {"12 + 1", "ABCDEFGHIJKL", "X", "ABCDEFGHIJKL", "X"},
      {"password cut to 255", "admin", long300, "admin", long300.substr(0, 255)},
      {"empty password", "admin", "", "admin", ""},
      {"blank in the login", "ad min", "x y", "ad min", "x y"},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.quoi);
    // The question marks prove that both results are really written, which matters for the empty
    // password.
    String login = "?", motDePasse = "?";
    ASSERT_TRUE(DecoderIdentifiants(CoderIdentifiants(c.login, c.motDePasse), login, motDePasse));
    EXPECT_EQ(login, c.loginLu);
    EXPECT_EQ(motDePasse, c.motDePasseLu);
  }
  // A length that is not a number counts 0: all is the password.
  String login = "?", motDePasse = "?";
  // Here "x" stands where the length should be. Counted as 0, it leaves an empty login and gives
  // all of "admin" to the password.
  ASSERT_TRUE(DecoderIdentifiants(CrypterInternet("x admin", true), login, motDePasse));
  EXPECT_EQ(login, "");
  EXPECT_EQ(motDePasse, "admin");
  // Refused, nothing read past the text.
  for (const String& clair : {String("sansblanc"), String("-3 abc"), String("4 abc"), String("99999999999 abc")}) {
    SCOPED_TRACE(clair);
    EXPECT_FALSE(DecoderIdentifiants(CrypterInternet(clair, true), login, motDePasse));
  }
  EXPECT_FALSE(DecoderIdentifiants("zz", login, motDePasse)) << "not hexadecimal";
  EXPECT_FALSE(DecoderIdentifiants("", login, motDePasse));
}

TEST(ServiceNTSorvane, NomDeProfilTropLongOuAvecCaracteresDeControleNeSInstallePas) {
  TServiceNTSorvane service;
  services::TDefinitionService definition;
  // The limit lies between 32 and 33 characters. A line break is refused whatever the length,
  // while quotes, percent and dollar signs are accepted and must come through unchanged.
  for (const auto& [nom, admis] : {std::pair{String(32, 'L'), true}, std::pair{String(33, 'L'), false},
                                   std::pair{String("Ly\ncee"), false}, std::pair{String("Ly\"c%e$ 2"), true}}) {
    SCOPED_TRACE(nom);
    service.Declarer(TProfilServi{7, nom}, "admin", "secret", "Description");
    ASSERT_EQ(service.Definition("/opt/VR/VrServeur", "vr-serveur", definition), admis);
    if (!admis) continue;
    EXPECT_EQ(definition.NomAffiche, "Sorvane - Sorvane - Vedevov AR60 " + nom);
    // The name is a single argument without the quotes that Parametres puts around it, and the
    // credentials travel in their own field.
    EXPECT_EQ(definition.Arguments, std::vector<String>{nom}) << "the profile's name alone: the credentials apart";
    String login, motDePasse;
    ASSERT_TRUE(DecoderIdentifiants(definition.Identifiants, login, motDePasse));
    EXPECT_EQ(login + "|" + motDePasse, "admin|secret");
    EXPECT_EQ(definition.Utilisateur, "vr-serveur");
  }
}

}  // namespace

// --- the main window's service commands, over a folder of service records

namespace {

// Stands in for the real application: it opens no network base and keeps each box as "title|text",
// so that one comparison covers both parts.
class TApplicationCommandes : public TApplicationCommuneSorvane {
 public:
  TNetBase* CreerNetBase() override { return nullptr; }
  std::int32_t AfficherMessage(const String& titre, const String& texte) override {
    Messages.push_back(titre + "|" + texte);
    return 1;
  }
  std::vector<String> Messages;
};

TApplicationSorvane* CreerApplicationCommandes() { return new TApplicationCommandes(); }

class CommandesService : public ::testing::Test {
 public:
  void SetUp() override {
    services::DefinirGestionnaireServices(&gestionnaire);
    services::TServiceControlManager::AttenteApresSuppressionMs = 0;
    // The list is read at the time of the call, so a test may fill typesDistants after SetUp. The
    // first matching path prefix decides; any other path counts as local.
    DefinirTypeSystemeFichiers([this](const String& chemin) -> std::optional<std::int64_t> {
      for (const auto& [debut, type] : typesDistants)
        if (chemin.rfind(debut, 0) == 0) return type;
      return 0xEF53;  // ext4
    });
    DefinirClasseApplication(&CreerApplicationCommandes);
    // InstanceApplication builds the object through the class registered just above, so that order
    // matters. The cast throws if an application of another class is already there.
    application = &dynamic_cast<TApplicationCommandes&>(InstanceApplication());
    application->Service().Declarer(TProfilServi{7, "Lycee"}, "admin", "secret", "Description");
  }
  void TearDown() override {
    // The application is finalised while the service manager is still in place; the pointer kept
    // in the fixture must not be used after this.
    TInstanceApplicationSorvane::Finaliser();
    DefinirClasseApplication(nullptr);
    DefinirTypeSystemeFichiers({});
    services::DefinirGestionnaireServices(nullptr);
    services::TServiceControlManager::AttenteApresSuppressionMs = 1000;
  }
  // A base whose folders are all local.
  TBaseServiceCommandes Base() const {
    // Backups and archives are both switched on, so their folders take part in the check until a
    // test turns one off.
    return {dossier.Chemin() + "/Lycee.SMP", true, dossier.Chemin() + "/sauvegardes", true,
            dossier.Chemin() + "/archives"};
  }
  String Dernier() const { return application->Messages.empty() ? String() : application->Messages.back(); }

  // Members are built in the order of declaration: dossierServices has to precede gestionnaire,
  // which takes its path.
  TDossierTemporaire dossier, dossierServices;
  services::TGestionnaireDossier gestionnaire{dossierServices.Chemin()};
  std::vector<std::pair<String, std::int64_t>> typesDistants;
  TApplicationCommandes* application = nullptr;
};

}  // namespace

TEST_F(CommandesService, CreationRefuseeSansBaseOuHorsDUnSystemeDeFichiersLocal) {
  const String impossible = "Création du service Windows impossible"_cp;
  struct TCas {
    const char* quoi;
    // A plain function pointer cannot carry captures, hence the fixture passed as second argument
    // for the cases that need its folder.
    void (*changer)(TBaseServiceCommandes&, CommandesService&);
    const char* cle;
  };
  // Three mounted shares, as statfs would tell them; the files and folders
  // under them do not exist yet.
  for (const char* partage : {"nfs", "fuse", "smb"})
    std::filesystem::create_directory(dossier.Chemin() + "/" + partage);
  typesDistants = {{dossier.Chemin() + "/nfs", 0x6969},
                   {dossier.Chemin() + "/fuse", 0x65735546},
                   {dossier.Chemin() + "/smb", 0xFE534D42}};
  // Message 1 answers an empty base name, message 2 a base on a remote file system, and message 4
  // serves backups and archives alike.
  const TCas cas[] = {
      {"no base", [](TBaseServiceCommandes& b, CommandesService&) { b.NomBase.clear(); },
       "VrServeurPrincipalNouveauNTMessage1"},
      {"base on NFS", [](TBaseServiceCommandes& b, CommandesService& f) { b.NomBase = f.dossier.Chemin() + "/nfs/Lycee.SMP"; },
       "VrServeurPrincipalNouveauNTMessage2"},
      {"backups on FUSE", [](TBaseServiceCommandes& b, CommandesService& f) {
         b.DossierSauvegarde = f.dossier.Chemin() + "/fuse/s/t";
       },
       "VrServeurPrincipalNouveauNTMessage4"},
      {"archives on SMB", [](TBaseServiceCommandes& b, CommandesService& f) { b.DossierArchivage = f.dossier.Chemin() + "/smb/a"; },
       "VrServeurPrincipalNouveauNTMessage4"},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.quoi);
    // Every case starts from a fresh local base, so exactly one thing is wrong at a time.
    TBaseServiceCommandes base = Base();
    c.changer(base, *this);
    CmdEnregistrerLeService(*application, base);
    EXPECT_EQ(Dernier(), impossible + "|" + TexteCle(c.cle));
    EXPECT_TRUE(gestionnaire.Enumerer().empty());
  }
  // A folder on a network share counts only while it is in use.
  TBaseServiceCommandes base = Base();
  // With backups off, their NFS folder no longer prevents the creation, which the same kind of
  // folder did above.
  base.Sauvegarde = false;
  base.DossierSauvegarde = dossier.Chemin() + "/nfs/s";
  CmdEnregistrerLeService(*application, base);
  EXPECT_EQ(Dernier(), "Création du service Windows terminée|Au prochain démarrage de l'ordinateur Serveur VARDELLO "_cp
                       "sera exécuté comme un service Windows."_cp);
  EXPECT_TRUE(services::TServiceControlManager::Existe("VEDEVOVAR60Service7"));
  // Once more: the name exists, the manager refuses.
  CmdEnregistrerLeService(*application, base);
  EXPECT_EQ(Dernier(), impossible + "|" + "Veuillez renouveler l'opération plus tard."_cp);
}

TEST_F(CommandesService, SuppressionsRefuseesEnModeServiceSinonFaites) {
  // A service must exist first, otherwise the refusals below could not be told from a deletion
  // with nothing to delete.
  ASSERT_TRUE(application->CreerServiceWindows());
  application->Service().ModeService = true;
  const String refus =
      "Suppression de services Windows impossible|Cette commande nécessite que Serveur VARDELLO ne soit pas démarré "_cp
      "en tant que service Windows. Lancez Serveur VARDELLO à partir du menu Démarrer > Programmes > ... et "_cp
      "réactivez la commande."_cp;
  CmdDesEnregistrerLeService(*application);
  EXPECT_EQ(Dernier(), refus);
  CmdDesEnregistrerLesServices(*application);
  EXPECT_EQ(Dernier(), refus);
  // One check after both refusals is enough: had either command deleted the record, it would be
  // gone.
  EXPECT_TRUE(services::TServiceControlManager::Existe("VEDEVOVAR60Service7"));

  application->Service().ModeService = false;
  CmdDesEnregistrerLeService(*application);
  EXPECT_EQ(Dernier(), "Suppression de services Windows terminée|Au prochain démarrage de l'ordinateur Serveur "_cp
                       "VARDELLO ne sera plus exécuté comme un service Windows."_cp);
  EXPECT_FALSE(services::TServiceControlManager::Existe("VEDEVOVAR60Service7"));
  // The second deletion finds no service of that name, and reports a failure instead of repeating
  // the success.
  CmdDesEnregistrerLeService(*application);
  EXPECT_EQ(Dernier(), "Suppression de services Windows impossible|Veuillez renouveler l'opération plus tard."_cp);
}

TEST_F(CommandesService, MenusVisiblesAvecUnProfilServiEtActifsSelonLExistenceDuService) {
  EXPECT_FALSE(MenusService(*application, false).Visibles);
  // The result is a snapshot, so it is asked for again once the service exists; the create and
  // delete entries then change places.
  TMenusService menus = MenusService(*application, true);
  EXPECT_TRUE(menus.Visibles);
  EXPECT_TRUE(menus.Enregistrer);
  EXPECT_FALSE(menus.DesEnregistrer);
  EXPECT_FALSE(menus.DesEnregistrerTous);
  ASSERT_TRUE(application->CreerServiceWindows());
  menus = MenusService(*application, true);
  EXPECT_FALSE(menus.Enregistrer);
  EXPECT_TRUE(menus.DesEnregistrer);
  EXPECT_TRUE(menus.DesEnregistrerTous);
  // Without a manager, hidden.
  services::TGestionnaireDossier absent(dossier.Chemin() + "/absent");
  // This manager's folder was never created, which makes it count as unavailable: the menus vanish
  // even though a profile is served.
  services::DefinirGestionnaireServices(&absent);
  EXPECT_FALSE(MenusService(*application, true).Visibles);
}
