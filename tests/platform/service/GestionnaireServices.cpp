/*
 * Tests two back ends that register services, one writing systemd units and one keeping records in
 * a folder, and the static operations that run over whichever back end is currently set. The
 * systemd tests write real files under a temporary folder, while a recording executor stands in
 * for the manager's command, so both the files and the order of commands can be checked. The
 * static tests change process-wide settings, the back end pointer and in some cases a waiting
 * time, and must put them back before the next test.
 */
#include "platform/service/GestionnaireServices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/DossierTemporaire.h"

using namespace services;

namespace {

// A file that cannot be opened gives an empty string, so a comparison with expected text fails
// instead of throwing.
std::string Contenu(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The structure starts zeroed, so a missing file yields mode 0 and fails the comparison. The mask
// drops the file type and keeps the permission bits.
std::uint32_t Mode(const std::string& chemin) {
  struct stat s {};
  ::stat(chemin.c_str(), &s);
  return s.st_mode & 07777;
}

// Gives the path of the running test binary. The unit check needs an absolute path to an
// executable that exists, and this one surely does.
std::string ProgrammeCourant() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// The manager's commands as a test sees them: recorded, answered as told.
struct TManagerEssai {
  // Each entry is a whole command line with the program at index 0, so the manager's verb is at
  // index 1.
  std::vector<std::vector<std::string>> appels;
  // Text given in answer to "show" only; other verbs get just the exit code. The line break is
  // there because a real command prints one, and the reader must cope with it.
  std::string etat = "inactive\n";
  int code = 0;
  // The returned function holds a pointer to this object, so the object must stay in place and
  // outlive the back end that received it.
  TExecuteurCommande Executeur() {
    return [this](const std::vector<std::string>& arguments) {
      appels.push_back(arguments);
      TResultatCommande r;
      r.Code = code;
      if (arguments.size() > 1 && arguments[1] == "show") r.Sortie = etat;
      return r;
    };
  }
};

// Member order matters: members are destroyed in reverse, so the back end goes before the manager
// whose address its executor holds.
struct TSystemdEssai {
  TDossierTemporaire dossier;
  TManagerEssai manager;
  TReglagesSystemd reglages;
  std::unique_ptr<TGestionnaireSystemd> gestionnaire;
  TSystemdEssai() {
    reglages.DossierUnites = dossier.Chemin() + "/unites";
    reglages.DossierIdentifiants = dossier.Chemin() + "/identifiants";
    reglages.Commande = "gestionnaire-essai";
    reglages.DossierEtat = dossier.Chemin() + "/etat";
    // Only the units folder is made beforehand. The credentials folder is left to Installer, which
    // lets the refusal test prove that nothing was written by checking that the folder does not
    // exist.
    std::filesystem::create_directory(reglages.DossierUnites);
    gestionnaire = std::make_unique<TGestionnaireSystemd>(reglages, manager.Executeur());
  }
};

// A definition that Installer accepts, so a test can spoil one field and know the cause of a
// refusal. The profile goes into both the display name and the argument, which puts its special
// characters through both.
TDefinitionService Definition(const String& profil) {
  TDefinitionService d;
  d.NomService = "VEDEVOVAR60Service7";
  d.NomAffiche = "Sorvane - Sorvane - Vedevov AR60 " + profil;
  d.Description = "Serveur de données"_cp;
  d.Programme = ProgrammeCourant();
  d.Arguments = {profil};
  d.Utilisateur = "vr-serveur";
  d.Identifiants = "0A1B2C3D4E5F";
  return d;
}

// systemd's own checker on a unit: its exit status and everything it printed.
std::pair<int, std::string> Verifier(const std::string& unite) {
  // Error output is merged into the captured text, so a unit is accepted only if the status is 0
  // and the text is empty; a mere warning counts as a failure. The path stands between single
  // quotes and must not contain one.
  const TResultatCommande r = ExecuterCommande({"sh", "-c", "systemd-analyze verify '" + unite + "' 2>&1"});
  return {r.Code, r.Sortie};
}

}  // namespace

// The second profile carries a quote, a percent sign, a dollar sign and a space, each of which
// means something in a unit file.
TEST(GestionnaireSystemd, UniteEcriteAccepteeParSystemdEtSansLeSecretMemeAvecUnNomPiege) {
  for (const String& profil : {String("Lycee"), String("Ly\"c%e$ 2")}) {
    SCOPED_TRACE(profil);
    TSystemdEssai essai;
    ASSERT_TRUE(essai.gestionnaire->Installer(Definition(profil)));
    // Copied before Enumerer is called, so the count checked below covers the commands of
    // Installer alone.
    const auto appels = essai.manager.appels;
    const std::string unite = essai.gestionnaire->CheminUnite("VEDEVOVAR60Service7");
    const auto [code, sortie] = Verifier(unite);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(sortie, "");
    const std::string texte = Contenu(unite);
    EXPECT_EQ(texte.find("0A1B2C3D4E5F"), std::string::npos) << "the secret stays out of the unit";
    EXPECT_NE(texte.find("\nType=notify\n"), std::string::npos);
    EXPECT_NE(texte.find("\nUser=vr-serveur\n"), std::string::npos);
    // Both hives (opened for writing) and the working folder in the state
    // folder, which the manager gives to the service's account; never in a
    // configuration folder, which would stay root's.
    EXPECT_NE(texte.find("\nStateDirectory=vr-serveur/VEDEVOVAR60Service7\n"), std::string::npos) << texte;
    // systemd replaces %S with the root of its state folders, and StateDirectory is relative to
    // that same root. The variables and the working folder therefore name the folder the manager
    // creates, and the paths must change together.
    EXPECT_NE(texte.find("\nEnvironment=VR_REGISTRE_MACHINE=%S/vr-serveur/VEDEVOVAR60Service7\n"), std::string::npos);
    EXPECT_NE(texte.find("\nEnvironment=VR_REGISTRE_UTILISATEUR=%S/vr-serveur/VEDEVOVAR60Service7\n"),
              std::string::npos);
    EXPECT_NE(texte.find("\nWorkingDirectory=%S/vr-serveur/VEDEVOVAR60Service7\n"), std::string::npos);
    EXPECT_EQ(texte.find("ConfigurationDirectory"), std::string::npos);
    const auto entrees = essai.gestionnaire->Enumerer();
    ASSERT_EQ(entrees.size(), 1u);
    // The display name must come back unchanged, including the characters that a unit file treats
    // specially.
    EXPECT_EQ(entrees[0].NomAffiche, "Sorvane - Sorvane - Vedevov AR60 " + profil) << "read back as registered";
    // Everyone may read the unit, which is why the secret needs a file of its own with mode 0600.
    EXPECT_EQ(Mode(unite), 0644u);
    const std::string identifiants = essai.gestionnaire->CheminIdentifiants("VEDEVOVAR60Service7");
    EXPECT_EQ(Contenu(identifiants), "0A1B2C3D4E5F");
    EXPECT_EQ(Mode(identifiants), 0600u);
    // The manager itself reads this file and hands its content to the service under the name
    // before the colon, so the service's account needs no access to the file.
    EXPECT_NE(texte.find("\nLoadCredential=identifiants:" + identifiants + "\n"), std::string::npos);
    // The manager reloaded, then enabled the unit.
    ASSERT_EQ(appels.size(), 2u);
    EXPECT_EQ(appels[0], (std::vector<std::string>{"gestionnaire-essai", "daemon-reload"}));
    EXPECT_EQ(appels[1],
              (std::vector<std::string>{"gestionnaire-essai", "enable", "VEDEVOVAR60Service7.service"}));
  }
}

// Checks the exact quoting of the command line. The argument Ly"c%e$ 2 must become "Ly\"c%%e$$ 2":
// the outer quotes hold the space, a backslash protects the inner quote, and the percent and
// dollar signs are doubled so that systemd expands nothing.
TEST(GestionnaireSystemd, GuillemetPourcentEtDollarDuProfilNAjoutentAucunArgument) {
  TSystemdEssai essai;
  TDefinitionService d = Definition("Ly\"c%e$ 2");
  d.Programme = "/opt/vr serveur/VrServeur";
  ASSERT_TRUE(essai.gestionnaire->Installer(d));
  const std::string texte = Contenu(essai.gestionnaire->CheminUnite(d.NomService));
  EXPECT_NE(texte.find("\nExecStart=\"/opt/vr serveur/VrServeur\" \"Ly\\\"c%%e$$ 2\" -svc\n"), std::string::npos)
      << texte;
  // Read back, the command line is the program's own.
  const auto entrees = essai.gestionnaire->Enumerer();
  ASSERT_EQ(entrees.size(), 1u);
  // Reading back undoes the escapes. The program path keeps its quotes, while the argument comes
  // back bare, followed by the -svc that Installer added.
  EXPECT_EQ(entrees[0].LigneCommande, "\"/opt/vr serveur/VrServeur\" Ly\"c%e$ 2 -svc");
  // A backslash is doubled as well: the three characters a\b become six, counting the outer
  // quotes.
  EXPECT_EQ(ArgumentUnite("a\\b"), "\"a\\\\b\"");
}

TEST(GestionnaireSystemd, RefuseRootUnNomDeServiceOuUnProgrammeDouteuxSansRienEcrire) {
  struct TCas {
    const char* quoi;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*changer)(TDefinitionService&);
  };
  // Each row would do harm in a unit: systemd takes a numeric 0 as root and runs a system service
  // without a user as root, a name with "../" points outside the units folder, ExecStart is meant
  // to hold an absolute path, and a line break would start a new line in the file.
  const TCas cas[] = {
      {"root", [](TDefinitionService& d) { d.Utilisateur = "root"; }},
      {"uid 0", [](TDefinitionService& d) { d.Utilisateur = "0"; }},
      {"no account", [](TDefinitionService& d) { d.Utilisateur = ""; }},
      {"name with a folder", [](TDefinitionService& d) { d.NomService = "../x"; }},
      {"relative program", [](TDefinitionService& d) { d.Programme = "VrServeur"; }},
      {"line break in a name", [](TDefinitionService& d) { d.Arguments = {"Ly\ncee"}; }},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.quoi);
    TSystemdEssai essai;
    TDefinitionService d = Definition("Lycee");
    c.changer(d);
    EXPECT_FALSE(essai.gestionnaire->Installer(d));
    // The refusal must come before the first effect: no unit, no credentials folder and no
    // command.
    EXPECT_TRUE(std::filesystem::is_empty(essai.reglages.DossierUnites));
    EXPECT_FALSE(std::filesystem::exists(essai.reglages.DossierIdentifiants));
    EXPECT_TRUE(essai.manager.appels.empty());
  }
}

// Maps the manager's words to states. "failed" counts as stopped, since the service is registered
// but not running, while an unknown word gives Absent.
TEST(GestionnaireSystemd, EtatLuDuGestionnaireEtZeroSansUniteOuSansReponse) {
  const std::pair<const char*, TEtatService> cas[] = {
      {"active\n", TEtatService::Lance},          {"activating\n", TEtatService::DemarrageEnCours},
      {"deactivating\n", TEtatService::ArretEnCours}, {"inactive\n", TEtatService::Arrete},
      {"failed\n", TEtatService::Arrete},         {"inconnu\n", TEtatService::Absent},
  };
  for (const auto& [sortie, etat] : cas) {
    SCOPED_TRACE(sortie);
    TSystemdEssai essai;
    // Before installation the answer comes from the missing unit file, and no command is run.
    EXPECT_EQ(essai.gestionnaire->Etat("VEDEVOVAR60Service7"), TEtatService::Absent);
    EXPECT_TRUE(essai.manager.appels.empty()) << "no unit, no question";
    ASSERT_TRUE(essai.gestionnaire->Installer(Definition("Lycee")));
    essai.manager.etat = sortie;
    EXPECT_EQ(essai.gestionnaire->Etat("VEDEVOVAR60Service7"), etat);
    // The exit code outweighs the text: even with "active" still in the output, a failed command
    // gives Absent.
    essai.manager.code = 1;
    EXPECT_EQ(essai.gestionnaire->Etat("VEDEVOVAR60Service7"), TEtatService::Absent);
  }
}

// Follows one name through installation, a refused second installation and deletion, checking the
// files at each stage.
TEST(GestionnaireSystemd, InstalleUneFoisPuisSuppressionRetireUniteEtIdentifiantsEtRechargeLeGestionnaire) {
  TSystemdEssai essai;
  ASSERT_TRUE(essai.gestionnaire->Installer(Definition("Lycee")));
  TDefinitionService autre = Definition("Autre");
  autre.Identifiants = "AUTRE";
  EXPECT_FALSE(essai.gestionnaire->Installer(autre)) << "installed once, never replaced in passing";
  // The refused call carried other credentials, so finding the first ones here shows that the name
  // is checked before any file is overwritten.
  EXPECT_EQ(Contenu(essai.gestionnaire->CheminIdentifiants("VEDEVOVAR60Service7")), "0A1B2C3D4E5F");
  // Forgets the commands of the installation, so that indexes 0 and 1 below belong to the
  // deletion.
  essai.manager.appels.clear();
  EXPECT_TRUE(essai.gestionnaire->Supprimer("VEDEVOVAR60Service7"));
  EXPECT_FALSE(std::filesystem::exists(essai.gestionnaire->CheminUnite("VEDEVOVAR60Service7")));
  EXPECT_FALSE(std::filesystem::exists(essai.gestionnaire->CheminIdentifiants("VEDEVOVAR60Service7")));
  ASSERT_EQ(essai.manager.appels.size(), 2u);
  // The order matters: disable removes the links that enable made, and the reload then makes the
  // manager forget the deleted unit.
  EXPECT_EQ(essai.manager.appels[0][1], "disable");
  EXPECT_EQ(essai.manager.appels[1][1], "daemon-reload");
  EXPECT_FALSE(essai.gestionnaire->Supprimer("VEDEVOVAR60Service7")) << "nothing left to delete";
}

// The service starts with the settings of the program that registered it:
// its machine settings are copied into the folder its unit names for them,
// readable by their owner alone; without such a file, nothing is copied.
TEST(GestionnaireSystemd, ReglagesDeLaMachineCopiesDansLeDossierDEtatDuService) {
  TSystemdEssai essai;
  const std::string source = essai.dossier.Chemin() + "/machine.reg";
  const std::string reglages = "VR-REGISTRE 1\nC 534F465457415245\n";
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // Installer reads the file.
  std::ofstream(source) << reglages;
  TDefinitionService d = Definition("Lycee");
  // This field holds the path of the settings file, not its content.
  d.Reglages = source;
  ASSERT_TRUE(essai.gestionnaire->Installer(d));
  const std::string copie = essai.gestionnaire->CheminReglages(d.NomService);
  EXPECT_EQ(copie, essai.reglages.DossierEtat + "/vr-serveur/VEDEVOVAR60Service7/machine.reg");
  EXPECT_EQ(Contenu(copie), reglages);
  EXPECT_EQ(Mode(copie), 0600u);
  // The unit's hive folder is that one, under the manager's state folder.
  EXPECT_NE(Contenu(essai.gestionnaire->CheminUnite(d.NomService))
                .find("\nEnvironment=VR_REGISTRE_MACHINE=%S/vr-serveur/VEDEVOVAR60Service7\n"),
            std::string::npos);

  // A separate fixture, so no copy from the first half can be mistaken for one made here. A
  // missing settings file does not make the installation fail.
  TSystemdEssai sans;
  TDefinitionService absente = Definition("Lycee");
  absente.Reglages = sans.dossier.Chemin() + "/absente.reg";
  ASSERT_TRUE(sans.gestionnaire->Installer(absente));
  EXPECT_FALSE(std::filesystem::exists(sans.gestionnaire->CheminReglages(absente.NomService)));
}

// --- the class-level operations over the records back end

namespace {

// Sets a folder back end for the length of a test. The pointer is process-wide and does not own
// the back end; this object does.
struct TDossierServices {
  TDossierTemporaire dossier;
  std::unique_ptr<TGestionnaireDossier> gestionnaire;
  TDossierServices() {
    gestionnaire = std::make_unique<TGestionnaireDossier>(dossier.Chemin());
    DefinirGestionnaireServices(gestionnaire.get());
    TServiceControlManager::AttenteApresSuppressionMs = 0;
  }
  // The destructor's body runs before the members are destroyed, so the pointer is cleared while
  // the back end still exists. The waiting time is put back as a literal value, not as the one
  // found at the start.
  ~TDossierServices() {
    DefinirGestionnaireServices(nullptr);
    TServiceControlManager::AttenteApresSuppressionMs = 1000;
  }
  // A failed ASSERT leaves only this method: the test is marked as failed but goes on to its next
  // line.
  void Installer(const String& nom, const String& affiche, const String& programme = "/opt/VR/VrServeur") {
    TDefinitionService d;
    d.NomService = nom;
    d.NomAffiche = affiche;
    d.Programme = programme;
    d.Arguments = {"Lycee"};
    ASSERT_TRUE(TServiceControlManager::Installer(d));
  }
};

}  // namespace

TEST(ServiceControlManager, InstalleExisteEtatPuisSupprime) {
  TDossierServices services;
  EXPECT_FALSE(TServiceControlManager::Existe("VEDEVOVAR60Service7"));
  services.Installer("VEDEVOVAR60Service7", "Sorvane - Sorvane - Vedevov AR60 Lycee");
  EXPECT_TRUE(TServiceControlManager::Existe("VEDEVOVAR60Service7"));
  EXPECT_EQ(TServiceControlManager::Etat("VEDEVOVAR60Service7"), TEtatService::Arrete);
  // The state is changed directly in the back end and the next query sees it, so states are read
  // anew, unlike the answer of Disponible.
  ASSERT_TRUE(services.gestionnaire->DefinirEtat("VEDEVOVAR60Service7", TEtatService::Lance));
  EXPECT_EQ(TServiceControlManager::Etat("VEDEVOVAR60Service7"), TEtatService::Lance);
  TDefinitionService double_;
  double_.NomService = "VEDEVOVAR60Service7";
  double_.Programme = "/x";
  EXPECT_FALSE(TServiceControlManager::Installer(double_)) << "a name exists once";
  EXPECT_TRUE(TServiceControlManager::Supprimer("VEDEVOVAR60Service7"));
  EXPECT_FALSE(TServiceControlManager::Existe("VEDEVOVAR60Service7"));
  EXPECT_FALSE(TServiceControlManager::Supprimer("VEDEVOVAR60Service7"));
}

// The answer about availability is kept once given. Creating the folder afterwards changes nothing
// until ViderCache is called.
TEST(ServiceControlManager, SansGestionnaireToutRepondFauxEtLaReponseResteJusquAuVidage) {
  TDossierTemporaire racine;
  TGestionnaireDossier absent(racine.Chemin() + "/absent");
  DefinirGestionnaireServices(&absent);
  EXPECT_FALSE(TServiceControlManager::Disponible());
  std::filesystem::create_directory(racine.Chemin() + "/absent");
  EXPECT_FALSE(TServiceControlManager::Disponible()) << "asked once";
  TDefinitionService d;
  d.NomService = "VEDEVOVAR60Service";
  d.Programme = "/x";
  // The folder exists by now, yet installing still fails and the state is still Absent, because
  // the kept answer governs these calls too.
  EXPECT_FALSE(TServiceControlManager::Installer(d));
  EXPECT_EQ(TServiceControlManager::Etat("VEDEVOVAR60Service"), TEtatService::Absent);
  TServiceControlManager::ViderCache();
  EXPECT_TRUE(TServiceControlManager::Disponible());
  // The back end is a local variable, so the pointer must be cleared before the test returns.
  DefinirGestionnaireServices(nullptr);
}

// The display name must start with the common prefix, which is why C never appears although it
// contains the same words further on. Fragment and program then narrow the list, and an empty one
// filters nothing.
TEST(ServiceControlManager, ListeGardeLesNomsSorvaneAvecLeFragmentEtLeProgrammeSansCasseCiteOuNon) {
  TDossierServices services;
  services.Installer("A", "Sorvane - Sorvane - Vedevov AR60 Lycee");
  services.Installer("B", "Sorvane - Autre produit");
  services.Installer("C", "Autre - Sorvane - Vedevov AR60");
  services.Installer("D", "Sorvane - Sorvane - Vedevov AR60 College", "/usr/bin/autre");
  // A command line written without quotes by another tool.
  std::ofstream(services.dossier.Chemin() + "/E.enregistrement")
      << "Nom=E\nNomAffiche=Sorvane - Sorvane - Vedevov AR60 Ecole\nLigneCommande=/opt/VR/VrServeur -svc\nEtat=4\n";
  struct TCas {
    const char* programme;
    const char* fragment;
    std::vector<String> attendus;
  };
  // "VR" occurs in the program paths but in no display name, so the empty result shows that the
  // fragment is not sought in the path. In the last row the fragment removes B and the program
  // removes D, leaving A and E.
  const TCas cas[] = {
      {"", "", {"A", "B", "D", "E"}},
      {"", "Vedevov AR60", {"A", "D", "E"}},
      {"", "VR", {}},
      {"/OPT/vr/VRSERVEUR", "", {"A", "B", "E"}},
      {"/opt/VR/VrServeur", "Vedevov AR60", {"A", "E"}},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(std::string(c.programme) + " / " + c.fragment);
    std::vector<String> noms, affiches;
    // The returned value says only whether the list is non-empty.
    EXPECT_EQ(TServiceControlManager::ListerServices(noms, affiches, c.programme, c.fragment), !c.attendus.empty());
    EXPECT_EQ(noms, c.attendus);
    EXPECT_EQ(noms.size(), affiches.size());
    // The fragment comes first here, the reverse of ListerServices. Both are text, so swapped
    // arguments would still compile.
    EXPECT_EQ(TServiceControlManager::ServiceExiste(c.fragment, c.programme), !c.attendus.empty());
  }
}

TEST(ServiceControlManager, SuppressionDeTousUneLigneParServiceSelonSonEtatEtToujoursFaux) {
  // A service that runs stays, marked for deletion, as the manager keeps it.
  class TGestionnaireQuiGarde : public TGestionnaireDossier {
   public:
    using TGestionnaireDossier::TGestionnaireDossier;
    // For a running service this reports success without calling the base class, so the record
    // stays and the state read afterwards is still Lance.
    bool Supprimer(const String& nom) override {
      return Etat(nom) == TEtatService::Lance || TGestionnaireDossier::Supprimer(nom);
    }
  };
  TDossierTemporaire dossier;
  TGestionnaireQuiGarde gestionnaire(dossier.Chemin());
  DefinirGestionnaireServices(&gestionnaire);
  TServiceControlManager::AttenteApresSuppressionMs = 0;
  TDefinitionService d;
  d.Programme = "/opt/VR/VrServeur";
  d.NomService = "VEDEVOVAR60Service7";
  d.NomAffiche = "Sorvane - Sorvane - Vedevov AR60 Lycee";
  ASSERT_TRUE(TServiceControlManager::Installer(d));
  d.NomService = "VEDEVOVAR60Service8";
  d.NomAffiche = "Sorvane - Sorvane - Vedevov AR60 College";
  ASSERT_TRUE(TServiceControlManager::Installer(d));
  ASSERT_TRUE(gestionnaire.DefinirEtat("VEDEVOVAR60Service8", TEtatService::Lance));

  std::vector<String> messages;
  const auto afficher = [&](const String& m) { messages.push_back(m); };
  // The result is false although a service was deleted, and false again below when none matches,
  // so a caller learns the outcome only from the messages.
  EXPECT_FALSE(TServiceControlManager::SupprimerServicesNommes("Vedevov AR60", afficher));
  // Two services give a single message, with one line each joined by a line break. The first is
  // gone and reads as deleted, the second still runs and reads as started.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "Le service Sorvane - Sorvane - Vedevov AR60 Lycee a été supprimé, il n'est plus enregistré comme service "_cp
            "Windows ...\nLe service Sorvane - Sorvane - Vedevov AR60 College est lancé ..."_cp);
  EXPECT_FALSE(TServiceControlManager::Existe("VEDEVOVAR60Service7"));

  messages.clear();
  EXPECT_FALSE(TServiceControlManager::SupprimerServicesNommes("Rien de tel", afficher));
  EXPECT_TRUE(messages.empty()) << "no service, no message";
  // Must happen before the local back end is destroyed at the end of the test.
  DefinirGestionnaireServices(nullptr);
  TServiceControlManager::AttenteApresSuppressionMs = 1000;
}

// The state is the one read after a deletion, so Absent is the success and Arrete means that the
// service is stopped but still registered. The expected texts go through _cp because the function
// answers in Windows-1252 bytes.
TEST(ServiceControlManager, TexteDeChaqueEtatApresSuppression) {
  const std::pair<TEtatService, String> cas[] = {
      {TEtatService::Absent, "Le service S a été supprimé, il n'est plus enregistré comme service Windows ..."_cp},
      {TEtatService::Arrete,
       "Le service S est arrêté, vous devez fermer le gestionnaire des services Windows et recommencer l'opération ou "_cp
       "redémarrer Windows."_cp},
      {TEtatService::DemarrageEnCours, "Le service S est en cours de démarrage ..."_cp},
      {TEtatService::ArretEnCours, "Le service S est en cours d'arrêt ..."_cp},
      {TEtatService::Lance, "Le service S est lancé ..."_cp},
      {TEtatService::RepriseEnCours, "Le service S est en cours de redémarrage ..."_cp},
      {TEtatService::PauseEnCours, "Le service S va être suspendu ..."_cp},
      {TEtatService::Suspendu, "Le service S est suspendu ..."_cp},
  };
  for (const auto& [etat, texte] : cas) EXPECT_EQ(TexteEtatApresSuppression(etat, "S"), texte);
}
