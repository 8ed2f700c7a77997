#include "ServeurPrincipalEssai.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/ServiceNTSorvane.h"
#include "platform/registry/Magasin.h"
#include "platform/rtl/Programme.h"
#include "support/Processus.h"

// --- the program itself, stopped by a signal

namespace {

using namespace essai_serveur_principal;

using test_processus::TProcessus;

// The signal ignored for the life of the object, as a shell starts a program
// in the background: an ignored signal stays ignored across the start of a
// program. Nothing for 0.
class SignalIgnore {
 public:
  explicit SignalIgnore(int signal) : signal_(signal) {
    if (!signal_) return;
    struct sigaction ignorer {};
    ignorer.sa_handler = SIG_IGN;
    ::sigaction(signal_, &ignorer, &avant_);
  }
  ~SignalIgnore() {
    if (signal_) ::sigaction(signal_, &avant_, nullptr);
  }
  SignalIgnore(const SignalIgnore&) = delete;
  SignalIgnore& operator=(const SignalIgnore&) = delete;

 private:
  int signal_;
  struct sigaction avant_ {};
};

struct CasProgramme {
  const char* nom;
  bool controleur;
  const char* signe;  // what the program writes once its loop runs
  int signal;
  bool ignoreAuLancement;
};

class ProgrammeServeur : public ApplicationServeurEssai, public ::testing::WithParamInterface<CasProgramme> {};

TEST_P(ProgrammeServeur, SignalDArretTermineProprementAvecLeCodeZero) {
  // The program's own key.
  EcrireReglages(kCleProgrammeServeur);
  if (!GetParam().controleur) controleur->tcp.Desactiver(MDA_Aucun, false);
  const std::unique_ptr<TProcessus> programme = [&] {
    const SignalIgnore ignore(GetParam().ignoreAuLancement ? GetParam().signal : 0);
    return std::make_unique<TProcessus>("VrServeur", VR_PROGRAMME_SERVEUR, std::vector<std::string>{});
  }();
  ASSERT_TRUE(programme->Demarre());
  const bool parSortie = GetParam().controleur;
  ASSERT_TRUE(Attendre([&] {
    programme->LireDisponible();
    return (parSortie ? programme->Sortie() : programme->Erreurs()).find(GetParam().signe) != std::string::npos;
  })) << programme->Erreurs();
  if (parSortie) {
    const std::string sortie = programme->Sortie();
    EXPECT_EQ(sortie.rfind("PRET ", 0), 0u);
    EXPECT_EQ(sortie.back(), '\n');
    EXPECT_GT(std::stoi(sortie.substr(5)), 0);
  }
  ASSERT_EQ(::kill(programme->Pid(), GetParam().signal), 0);
  std::optional<int> statut;
  // Read without blocking: the stand-in controller runs in the test's loop.
  ASSERT_TRUE(Attendre([&] { return (statut = programme->AttendreFin(test_processus::Duree(0))).has_value(); }));
  ASSERT_GE(*statut, 0) << "ended by a signal\n" << programme->Erreurs();
  EXPECT_EQ(*statut, 0) << programme->Erreurs();
  // Standard output carries the ready line alone.
  const std::string sortie = programme->Sortie();
  EXPECT_EQ(sortie.find('\n'), parSortie ? sortie.size() - 1 : std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(ApplicationServeur, ProgrammeServeur,
                         ::testing::Values(CasProgramme{"AvecControleur", true, "PRET ", SIGTERM, false},
                                           CasProgramme{"SansControleur", false, "Nouvel essai", SIGTERM, false},
                                           CasProgramme{"InterruptionIgnoreeAuLancement", true, "PRET ", SIGINT,
                                                        true}),
                         [](const auto& info) { return std::string(info.param.nom); });


// The program without a language module that answers: the message, then the
// termination, and status 1; nothing listens (no ready line), and the log
// says why.
struct CasLangue {
  const char* nom;
  const char* configuration;  // Config.lng beside the program; null: none
  const char* module;         // Francais.xml beside it; null: none
  const char* cause;          // what the log says of it
};
void PrintTo(const CasLangue& c, std::ostream* os) { *os << c.nom; }

class ProgrammeSansLangue : public ApplicationServeurEssai, public ::testing::WithParamInterface<CasLangue> {};

TEST_P(ProgrammeSansLangue, MessageTerminaisonEtStatutUnSansRienOuvrir) {
  EcrireReglages(kCleProgrammeServeur);
  // The program in a folder of its own: a link to the same file, so that its
  // folder (and its language files) are that folder's.
  TDossierTemporaire dossier;
  const std::string programme = dossier.Chemin() + "/VrServeur";
  std::error_code e;
  std::filesystem::create_hard_link(VR_PROGRAMME_SERVEUR, programme, e);
  if (e) std::filesystem::copy_file(VR_PROGRAMME_SERVEUR, programme);
  if (GetParam().configuration) std::ofstream(dossier.Chemin() + "/Config.lng") << GetParam().configuration;
  if (GetParam().module) std::ofstream(dossier.Chemin() + "/Francais.xml") << GetParam().module;
  TProcessus lance("VrServeur", programme, {});
  ASSERT_TRUE(lance.Demarre());
  std::optional<int> statut;
  ASSERT_TRUE(Attendre([&] { return (statut = lance.AttendreFin(test_processus::Duree(0))).has_value(); }));
  ASSERT_GE(*statut, 0) << "ended by a signal\n" << lance.Erreurs();
  EXPECT_EQ(*statut, 1) << lance.Erreurs();
  EXPECT_NE(lance.Erreurs().find("Installation incorrecte : impossible de charger le module de ressources."),
            std::string::npos)
      << lance.Erreurs();
  EXPECT_NE(lance.Erreurs().find(GetParam().cause), std::string::npos) << lance.Erreurs();
  EXPECT_EQ(lance.Sortie(), "") << "nothing listens";
  EXPECT_EQ(controleur->identifications, 0) << "nothing started";
  // The termination and the modules' ends ran.
  EXPECT_NE(lance.Erreurs().find("Finalisation du module VrServeurPrincipalNouveau."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ProgrammeSansLangue,
    ::testing::Values(CasLangue{"SansFichierDeLangue", nullptr, nullptr, "aucun module de langue"},
                      CasLangue{"ModuleQuiNEnEstPasUn", "Defaut=Francais.xml\r\n", "ceci n'est pas du XML",
                                "Francais.xml refus"}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- the whole program's run in this process: start, serve, SIGTERM, end

// A change of the base's parameters made while serving is saved at the end,
// after the question a headless server answers yes (and logs); a second
// SIGTERM that comes meanwhile does not cut the save short; started again,
// the program finds the change.
TEST_F(ApplicationServeurEssai, SigtermAvecModificationsLaBaseEstEnregistreeEtRetrouveeAuRedemarrage) {
  TDossierTemporaire dossier;
  const String chemin = dossier.Chemin() + "/Lycee.SMP";
  registre.EcrireChaineMachine("Dernière base"_cp, chemin);
  registre.EcrireEntierMachine("ProfilServeur", 0);
  application.reset();
  sigset_t terme;
  sigemptyset(&terme);
  sigaddset(&terme, SIGTERM);
  sigset_t avant;
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &terme, &avant), 0);
  std::vector<String> messages;
  HookAfficherMessage = [&](bool, const String& texte, const String&, std::uint8_t, std::uint8_t boutons, TObject*,
                            bool) {
    messages.push_back(texte);
    // A second SIGTERM while the end asks and saves.
    if (texte == TexteCle("SupFichiSauvegardeDernieresModifs")) ::pthread_kill(::pthread_self(), SIGTERM);
    return (boutons & BoutonOk) ? mrOk : mrOui;
  };
  for (const bool modifier : {true, false}) {
    SCOPED_TRACE(modifier ? "modification" : "redemarrage");
    TApplicationServeur& serveur = InstanceApplicationServeur();
    serveur.CleProgramme = kCle;
    serveur.DossierReglages = ruches.Chemin();
    String lu;
    serveur.SurServeurPret = [&](std::uint16_t) {
      lu = ContextePlanning().Parametres.NomEtablissement.Chaine();
      if (modifier) TReglagesBase(ContextePlanning()).ModifierNomEtablissement("Lycée du Parc"_cp);
      ::pthread_kill(::pthread_self(), SIGTERM);
    };
    messages.clear();
    EXPECT_EQ(serveur.Executer(), 0);
    if (modifier) {
      // The second signal is still waiting: the end never read it.
      const timespec zero{};
      EXPECT_EQ(::sigtimedwait(&terme, nullptr, &zero), SIGTERM);
      EXPECT_NE(std::find(messages.begin(), messages.end(), TexteCle("SupFichiSauvegardeDernieresModifs")),
                messages.end())
          << "the save question was asked, and answered yes";
    } else {
      EXPECT_EQ(lu, "Lycée du Parc"_cp) << "the change was saved";
    }
    TInstanceApplicationSorvane::Finaliser();
    DefinirClasseApplication(&CreerApplicationServeur);
    ContextePlanning().Parametres = TParametresBase();
    InstanceApplication();
  }
  HookAfficherMessage = nullptr;
  ::pthread_sigmask(SIG_SETMASK, &avant, nullptr);
  application = std::make_unique<TFormServeurPrincipalNouveau>(boucle);
}

// Through the program's wiring: the service's identity follows the data
// server's base-loaded flag (the served profile while a base is loaded,
// none before and after), and the application installs, finds and deletes
// its own service with that identity.
TEST_F(ApplicationServeurEssai, IdentiteDuServiceSuitLaBaseChargeeEtLeServiceInstalleEstCeluiDuProfilServi) {
  TDossierTemporaire dossier, dossierServices;
  registre.EcrireChaineMachine("Dernière base"_cp, dossier.Chemin() + "/Lycee.SMP");
  application.reset();
  services::TGestionnaireDossier gestionnaire(dossierServices.Chemin());
  services::DefinirGestionnaireServices(&gestionnaire);
  services::TServiceControlManager::AttenteApresSuppressionMs = 0;
  sigset_t terme, avant;
  sigemptyset(&terme);
  sigaddset(&terme, SIGTERM);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &terme, &avant), 0);
  std::vector<String> messages;
  HookAfficherMessage = [&](bool, const String& texte, const String&, std::uint8_t, std::uint8_t boutons, TObject*,
                            bool) {
    messages.push_back(texte);
    return (boutons & BoutonOk) ? mrOk : mrOui;
  };

  TApplicationServeur& serveur = InstanceApplicationServeur();
  EXPECT_EQ(serveur.Service().NomService, "VEDEVOVAR60Service") << "declared at creation, no profile";
  EXPECT_FALSE(serveur.ModeService()) << "no switch on the command line";
  serveur.CleProgramme = kCle;
  serveur.DossierReglages = ruches.Chemin();
  TServiceNTSorvane servi;
  bool cree = false, existe = false, tous = true, creeSysteme = false;
  std::string reglagesMachine, reglagesService;
  std::vector<String> enregistres;
  serveur.SurServeurPret = [&](std::uint16_t) {
    servi = serveur.Service();
    cree = serveur.CreerServiceWindows();
    existe = serveur.ServiceExiste();
    for (const auto& e : gestionnaire.Enumerer()) enregistres.push_back(e.NomAffiche + "|" + e.LigneCommande);
    tous = serveur.SupprimerTousLesServicesWindows(kFragmentServicesProduit);
    // Through the system's manager (its commands answered by the test): the
    // service starts with this machine's settings as they stand.
    services::TReglagesSystemd reglages;
    reglages.DossierUnites = dossierServices.Chemin() + "/unites";
    reglages.DossierIdentifiants = dossierServices.Chemin() + "/identifiants";
    reglages.DossierEtat = dossierServices.Chemin() + "/etat";
    reglages.Commande = "gestionnaire-essai";
    std::filesystem::create_directory(reglages.DossierUnites);
    services::TGestionnaireSystemd systemd(reglages,
                                           [](const std::vector<std::string>&) { return services::TResultatCommande{0, {}}; });
    services::DefinirGestionnaireServices(&systemd);
    creeSysteme = serveur.CreerServiceWindows();
    auto lire = [](const std::string& chemin) {
      std::ifstream f(chemin, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(f), {});
    };
    reglagesMachine = lire(Cp1252VersUtf8(registre::FichierRuche(registre::TRuche::Machine)));
    reglagesService = lire(systemd.CheminReglages("VEDEVOVAR60Service10"));
    services::DefinirGestionnaireServices(&gestionnaire);
    ::pthread_kill(::pthread_self(), SIGTERM);
  };
  EXPECT_EQ(serveur.Executer(), 0) << Journal();
  EXPECT_TRUE(creeSysteme);
  EXPECT_NE(reglagesMachine.find("VR-REGISTRE"), std::string::npos);
  EXPECT_EQ(reglagesService, reglagesMachine) << "the machine's settings, copied for the service";
  EXPECT_EQ(servi.NomService, "VEDEVOVAR60Service10");
  EXPECT_EQ(servi.NomAffiche, "Sorvane - Vedevov AR60 Profil 10");
  // The login coded is the user's code that the road's guest login named
  // (the stored CodeService), so that the service logs in the same way.
  EXPECT_EQ(servi.Parametres, " \"Profil 10\" " + CoderIdentifiants("ADM", "adm"));
  EXPECT_TRUE(cree);
  EXPECT_TRUE(existe);
  EXPECT_EQ(enregistres, std::vector<String>{"Sorvane - Sorvane - Vedevov AR60 Profil 10|\"" + CheminProgramme() +
                                             "\" \"Profil 10\" -svc"})
      << "the display name registered, the profile's name on the command line, no credentials";
  EXPECT_FALSE(tous);
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "Le service Sorvane - Sorvane - Vedevov AR60 Profil 10 a été supprimé, il n'est plus "_cp
                      "enregistré comme service Windows ..."_cp),
            messages.end());
  EXPECT_FALSE(services::TServiceControlManager::Existe("VEDEVOVAR60Service10"));
  EXPECT_EQ(serveur.Service().NomService, "VEDEVOVAR60Service") << "the base closed at the end: no profile";

  services::DefinirGestionnaireServices(nullptr);
  services::TServiceControlManager::AttenteApresSuppressionMs = 1000;
  HookAfficherMessage = nullptr;
  ::pthread_sigmask(SIG_SETMASK, &avant, nullptr);
  TInstanceApplicationSorvane::Finaliser();
  DefinirClasseApplication(&CreerApplicationServeur);
  InstanceApplication();
  application = std::make_unique<TFormServeurPrincipalNouveau>(boucle);
}

// Service mode through the application's own start: the profile and the
// switch on the command line, the credentials in the folder the manager
// names; a login the controller refuses is reported with the advice to
// register the service again, and tried again after the wait.
TEST_F(ApplicationServeurEssai, ModeServiceLoginRefuseDitDeReenregistrerLeServiceEtReessaie) {
  application.reset();
  controleur->statutLogin = NonAutorise;
  controleur->resultatLogin = MotDePasseIncorrect;
  TDossierTemporaire identifiants;
  // The stand-in's account; the stand-in refuses the login itself.
  std::ofstream(identifiants.Chemin() + "/identifiants") << CoderIdentifiants("ADM", "adm");
  std::vector<String> lignes;
  // Everything this test changes in the process, put back however it ends.
  struct TRetour {
    explicit TRetour(ApplicationServeurEssai& f) : fixture(f) {}
    ~TRetour() {
      ::unsetenv("CREDENTIALS_DIRECTORY");
      DefinirLigneDeCommande(0, nullptr);
      TInstanceApplicationSorvane::Finaliser();
      TApplicationSorvane::DefinirJournal(nullptr);
      DefinirClasseApplication(&CreerApplicationServeur);
      InstanceApplication();
      fixture.application = std::make_unique<TFormServeurPrincipalNouveau>(fixture.boucle);
    }
    ApplicationServeurEssai& fixture;
  } retour(*this);
  ::setenv("CREDENTIALS_DIRECTORY", identifiants.Chemin().c_str(), 1);
  std::string arguments[] = {"VrServeur", "Profil 10", "-svc"};
  char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data()};
  DefinirLigneDeCommande(3, argv);
  TApplicationSorvane::DefinirJournal([&](const String& ligne) { lignes.push_back(ligne); });
  TInstanceApplicationSorvane::Finaliser();
  DefinirClasseApplication(&CreerApplicationServeur);
  const auto compte = [&](const String& ligne) { return std::count(lignes.begin(), lignes.end(), ligne); };
  const auto tout = [&] {
    std::string t;
    for (const String& l : lignes) t += "\n" + Cp1252VersUtf8(l);
    return t;
  };
  const String echec = TexteCle("VrServeurPrincipalNouveauEchecIdentification") + " : " +
                       TexteCle("VrServeurPrincipalNouveauLoginIncorrect");
  TApplicationServeur& serveur = InstanceApplicationServeur();
  EXPECT_TRUE(serveur.ModeService());
  serveur.CleProgramme = kCle;
  serveur.DossierReglages = ruches.Chemin();
  serveur.Initialiser();
  EXPECT_EQ(compte("Paramètre 1 = \"Profil 10\""_cp), 1) << tout();
  EXPECT_EQ(compte("Login récupéré des paramètres du service : \"ADM\""_cp), 1) << tout();
  ASSERT_TRUE(Attendre([&] { return compte(kTexteLoginServiceRefuse) == 1; })) << tout();
  EXPECT_EQ(compte(echec), 1);
  const int identifications = controleur->identifications;
  horloge.Avancer(1000);
  ASSERT_TRUE(Attendre([&] { return compte(kTexteLoginServiceRefuse) == 2; })) << tout();
  EXPECT_EQ(controleur->identifications, identifications + 1) << "tried again after the wait";
  serveur.Terminer();
}

// --- streams of the open base

TNetControleBase* ControleZyt(TNetBase* base, const TClasseFormatter& classe) {
  return new TNetControleBase(base, ".ZYT", classe);
}

// A base whose control file holds the whole base, with a table file per datum.
class TBaseServie : public TNetBase {
 public:
  TBaseServie() : TNetBase(TypeVersion::De("Base", 6, 0, 7, 2), TClasseFormatter::De<TBinaryFormatter>(), &ControleZyt) {}
  std::vector<TCustomNetDonnee*> Donnees;

 protected:
  void DeclarerTables(const TypeVersion&) override {
    for (TCustomNetDonnee* donnee : Donnees) FichierPourDonnee(donnee->Nom, nullptr, donnee);
  }
};

// The base the application hands out as base 0 during a test.
TNetBase* g_baseOuverte = nullptr;

// Served as base 0, written on disk, for the life of the object.
struct BaseServie {
  BaseServie() {
    EXPECT_TRUE(base.Renommer(dossier.Chemin() + "/Base.ZYT", false));
    base.Donnees = {&pays, &classes};
    base.ChangerVersion(base.VersionProgramme());
    EXPECT_EQ(base.Ecrire(nullptr), nullptr);
    g_baseOuverte = &base;
    GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? g_baseOuverte : nullptr; };
  }
  ~BaseServie() {
    base.ViderTables();
    GlobalesBase().FournisseurNetBase = nullptr;
    g_baseOuverte = nullptr;
  }
  std::string Chemin(const char* nom) const { return dossier.Chemin() + "/" + nom; }

  TDossierTemporaire dossier;
  TBaseServie base;
  TDonneeOctets pays{".PAY", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}};
  TDonneeOctets classes{".CLA", {0xFF, 0xFF, 0xAA}};
};

OctetsV LireFichier(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return OctetsV((std::istreambuf_iterator<char>(f)), {});
}

OctetsV LireTout(TStream& flux) {
  OctetsV octets;
  std::uint8_t morceau[4096];
  for (std::int32_t n; (n = flux.Read(morceau, sizeof morceau)) > 0;) octets.insert(octets.end(), morceau, morceau + n);
  return octets;
}

// A desktop client that also sends what the server asks of it.
class TClientEnvoi : public TSvClient {
 public:
  using TSvClient::TSvClient;

 protected:
  bool StreamAutorise(std::int32_t, TypeGenreStream) override { return true; }
};

// A logged-in client receives the open base as the server holds it, then its
// own side file, named by its user code: four zero bytes while it is absent.
TEST_F(ApplicationServeurEssai, ClientLogueRecoitLaBaseEntiereEtSonFichierAnnexe) {
  BaseServie servie;
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif));
  ClientBureau client(boucle, prets.at(0));
  std::vector<std::pair<TypeGenreStream, OctetsV>> recus;
  client.session.SurLireStream = [&](TSvClientServeur*, TStream* flux, TypeGenreStream genre,
                                     const TypeCodeUtilisateur&) {
    recus.emplace_back(genre, LireTout(*flux));
    return true;
  };
  client.session.Activer(kGenreTcp);
  ASSERT_TRUE(Attendre([&] { return client.session.IdentConnexion() != 0; }));
  client.session.Identifier(0, "MOD", "mod", "MODlogin", "");
  ASSERT_TRUE(Attendre([&] { return !client.logins.empty(); }));
  TCommunicationTcp& tcp = *client.session.Tcp();

  tcp.DemanderStream(tcp.DestinataireConnexion(0), StreamBase);
  ASSERT_TRUE(Attendre([&] { return recus.size() == 1; }));
  const OctetsV& base = recus[0].second;
  ASSERT_GE(base.size(), 256u);
  EXPECT_EQ(OctetsV(base.begin(), base.begin() + 9), (OctetsV{8, 'B', 'a', 's', 'e', '.', 'Z', 'Y', 'T'}));
  const OctetsV zyt = LireFichier(servie.Chemin("Base.ZYT"));
  OctetsV attendu(base.begin(), base.begin() + 256);
  attendu.resize(attendu.size() + 4);
  EcrirePetitBoutiste(attendu.data() + 256, std::int32_t(zyt.size()));
  attendu.insert(attendu.end(), zyt.begin(), zyt.end());
  for (std::uint8_t o : {8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 3, 0, 0, 0, 0xFF, 0xFF, 0xAA})
    attendu.push_back(o);
  EXPECT_EQ(base, attendu);
  EXPECT_EQ(OctetsV(base.begin() + 9, base.begin() + 256), OctetsV(247, 0));

  tcp.DemanderStream(tcp.DestinataireConnexion(0), StreamInfosUtilisateur);
  ASSERT_TRUE(Attendre([&] { return recus.size() == 2; }));
  EXPECT_EQ(recus[1], (std::pair<TypeGenreStream, OctetsV>{StreamInfosUtilisateur, {0, 0, 0, 0}}));
  std::ofstream(servie.Chemin("Base.MOD"), std::ios::binary) << "xyz";
  tcp.DemanderStream(tcp.DestinataireConnexion(0), StreamInfosUtilisateur);
  ASSERT_TRUE(Attendre([&] { return recus.size() == 3; }));
  EXPECT_EQ(recus[2].second, (OctetsV{3, 0, 0, 0, 'x', 'y', 'z'}));
}

// An administrator replaces the open base only inside the exclusive use it
// asked for; outside it, the base it sends is not taken.
TEST_F(ApplicationServeurEssai, BaseEnvoyeeParLAdministrateurChargeeSeulementEnUsageExclusif) {
  BaseServie servie;
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif));
  TClientEnvoi client(nullptr, &boucle);
  client.SetAdresseIpServeur("127.0.0.1");
  client.SetPortTcpServeur(IntToStr(prets.at(0)));
  std::vector<std::pair<std::uint8_t, std::uint8_t>> logins;
  client.SurReponseLogin = [&](std::int32_t, std::int32_t, std::uint8_t statut, std::uint8_t resultat) {
    logins.push_back({statut, resultat});
  };
  std::vector<OctetsV> reponses;
  client.TraiterReponseRequete = [&](std::int32_t, const std::uint8_t* d, std::int32_t n) {
    reponses.emplace_back(d, d + n);
  };
  // Another base of the same form: its own name and another country table.
  OctetsV envoyee(256, 0);
  envoyee[0] = 9;
  std::memcpy(envoyee.data() + 1, "Autre.ZYT", 9);
  const OctetsV zyt = LireFichier(servie.Chemin("Base.ZYT"));
  envoyee.resize(envoyee.size() + 4);
  EcrirePetitBoutiste(envoyee.data() + 256, std::int32_t(zyt.size()));
  envoyee.insert(envoyee.end(), zyt.begin(), zyt.end());
  for (std::uint8_t o : {8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 9, 9, 9, 9, 0, 0, 0, 0}) envoyee.push_back(o);
  int preparations = 0;
  // The first base sent in exclusive use is cut short by 3 bytes.
  bool coupee = false;
  client.SurPreparerStream = [&](TSvClientServeur*, TStream* flux, TypeGenreStream genre, const TypeCodeUtilisateur&) {
    ++preparations;
    if (genre == StreamBase) flux->WriteBuffer(envoyee.data(), std::int64_t(envoyee.size()) - (coupee ? 3 : 0));
    return true;
  };
  client.Activer(kGenreTcp);
  ASSERT_TRUE(Attendre([&] { return client.IdentConnexion() != 0; }));
  client.Identifier(0, "ADM", "adm", "ADMlogin", "");
  ASSERT_TRUE(Attendre([&] { return !logins.empty(); }));
  ASSERT_EQ(logins[0].second, LoginOk);
  TCommunicationTcp& tcp = *client.Tcp();
  const std::uint8_t genreBase = StreamBase;
  // Every message of the client is handled in order: the answer of a request
  // sent after it says the stream went through the server.
  auto Barriere = [&] {
    const std::size_t avant = reponses.size();
    tcp.EnvoyerRequete(tcp.DestinataireConnexion(0), 0x80280100, 0, OctetsV{});
    return Attendre([&] { return reponses.size() > avant; });
  };

  tcp.EnvoyerOrdre(tcp.DestinataireConnexion(0), CM_SAUVER_STREAM, 1, &genreBase);
  ASSERT_TRUE(Attendre([&] { return preparations == 1; }));
  ASSERT_TRUE(Barriere());
  EXPECT_FALSE(servie.pays.Lu) << "outside the exclusive use";

  OctetsV demande(kTailleDemandeModeExclusif, 0);
  demande[0] = AE_CopieDeBase;
  tcp.EnvoyerOrdre(tcp.DestinataireConnexion(0), CM_DEMANDER_MODE_EXCLUSIF, std::int32_t(demande.size()),
                   demande.data());
  ASSERT_TRUE(Attendre([&] { return application->ServeurDonnees().EnModeExclusif(); }));
  // Cut short: refused with a line, nothing read, nothing written.
  coupee = true;
  tcp.EnvoyerOrdre(tcp.DestinataireConnexion(0), CM_SAUVER_STREAM, 1, &genreBase);
  ASSERT_TRUE(Attendre([&] {
    return std::any_of(journal.begin(), journal.end(),
                       [](const String& l) { return l.find("tronqué ou corrompu"_cp) != String::npos; });
  })) << Journal();
  EXPECT_FALSE(servie.pays.Lu);
  EXPECT_FALSE(std::filesystem::exists(servie.Chemin("Base_ancien.PAY")));
  EXPECT_FALSE(application->ServeurDonnees().BaseModifiee) << "nobody has to reload a base that was refused";
  coupee = false;
  tcp.EnvoyerOrdre(tcp.DestinataireConnexion(0), CM_SAUVER_STREAM, 1, &genreBase);
  ASSERT_TRUE(Attendre([&] { return servie.pays.Lu; })) << Journal();
  EXPECT_EQ(servie.pays.Lus, (OctetsV{0xFF, 0xFF, 0xFF, 0xFF, 9, 9, 9, 9}));
  EXPECT_FALSE(servie.classes.Lu) << "an empty block reads nothing";
  EXPECT_FALSE(servie.base.EtatActif(EB_ChargementFlux));
  // Saved at once: the files it replaced kept as the "_ancien" base first.
  EXPECT_TRUE(std::filesystem::exists(servie.Chemin("Base_ancien.PAY"))) << Journal();
  for (const String& ligne : journal) EXPECT_EQ(ligne.find("non enregistr"), String::npos) << Cp1252VersUtf8(ligne);
  client.Desactiver(MDA_Aucun, kGenresUdpTcp, false);
}

// A side file asked or sent under an extension that names a file of the base
// (or the control file, or the log) is refused with a line: the answer is
// false and nothing is written, neither into the stream nor on disk.
TEST_F(ApplicationServeurEssai, FichierAnnexeHorsDesExtensionsAdmisesRefuseSansRienEcrire) {
  BaseServie servie;
  TSvServeurDonnees& serveur = application->ServeurDonnees();
  for (const char* code : {"PAY", "ZYT", "SMP", "LOG", "a/b"}) {
    SCOPED_TRACE(code);
    journal.clear();
    TypeCodeUtilisateur extension{};
    extension.Affecter(code);
    TMemoryStream envoye;
    EXPECT_FALSE(serveur.SurPreparerStream(&serveur, &envoye, StreamInfosUtilisateur, extension));
    EXPECT_EQ(envoye.Size(), 0);
    TMemoryStream recu;
    const std::uint8_t bloc[] = {3, 0, 0, 0, 'a', 'b', 'c'};
    recu.WriteBuffer(bloc, sizeof bloc);
    recu.SetPosition(0);
    const OctetsV avant = LireFichier(servie.Chemin("Base.PAY"));
    EXPECT_FALSE(serveur.SurLireStream(&serveur, &recu, StreamInfosUtilisateur, extension));
    EXPECT_EQ(LireFichier(servie.Chemin("Base.PAY")), avant);
    EXPECT_FALSE(std::filesystem::exists(servie.Chemin("Base.SMP")));
    EXPECT_EQ(journal.size(), 2u) << Journal();
  }
  // An extension admitted goes through.
  TypeCodeUtilisateur admise{};
  admise.Affecter("ADM");
  TMemoryStream recu;
  const std::uint8_t bloc[] = {3, 0, 0, 0, 'a', 'b', 'c'};
  recu.WriteBuffer(bloc, sizeof bloc);
  recu.SetPosition(0);
  EXPECT_TRUE(serveur.SurLireStream(&serveur, &recu, StreamInfosUtilisateur, admise));
  EXPECT_EQ(LireFichier(servie.Chemin("Base.ADM")), (OctetsV{'a', 'b', 'c'}));
}

// The window's view hears what a screen would show: the open administration
// form refreshed as clients come and go, the window refreshed when the
// users base changes.
class TVueEnregistree : public IVueServeurPrincipal {
 public:
  void Actualiser(bool) override { ++actualisations; }
  bool AfficherAffichage(const String&, const String&, bool) override { return false; }
  void AfficherDialogueLogin(bool) override {}
  bool ActualiserFicheAdministration() override {
    ++fiches;
    return true;
  }
  int actualisations = 0;
  int fiches = 0;
};

TEST_F(ApplicationServeurEssai, LaVueSuitLesClientsConnectesEtLaBaseDesUtilisateurs) {
  auto vue = std::make_unique<TVueEnregistree>();
  TVueEnregistree& vu = *vue;
  application.reset();
  application = std::make_unique<TFormServeurPrincipalNouveau>(boucle, std::move(vue));
  application->Journal = [this](const String& texte) { journal.push_back(texte); };
  application->SurServeurPret = [this](std::uint16_t port) { prets.push_back(port); };
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif));
  EXPECT_GT(vu.actualisations, 0) << "the users base came from the controller";
  const int fiches = vu.fiches;
  ClientBureau client(boucle, prets.at(0));
  client.session.Activer(kGenreTcp);
  ASSERT_TRUE(Attendre([&] { return client.session.IdentConnexion() != 0 && vu.fiches > fiches; }));
  const int avantDepart = vu.fiches;
  client.session.Desactiver(MDA_Aucun, kGenresUdpTcp, false);
  EXPECT_TRUE(Attendre([&] { return vu.fiches > avantDepart; }));
}

TEST(VueServeurJournal, UneLigneParAffichageEtParChangementDuDialogueDeLogin) {
  std::vector<String> lignes;
  TVueServeurJournal vue([&](const String& ligne) { lignes.push_back(ligne); });
  EXPECT_TRUE(vue.AfficherAffichage("PLANGS", "LISTE", false));
  EXPECT_FALSE(vue.AfficherAffichage("PLANGS", "LISTE", false)) << "already shown";
  EXPECT_TRUE(vue.AfficherAffichage("PLANGS", "LISTE", true)) << "forced";
  vue.AfficherDialogueLogin(true);
  vue.AfficherDialogueLogin(true);
  vue.AfficherDialogueLogin(false);
  vue.Actualiser(false);
  vue.Actualiser(true);
  EXPECT_FALSE(vue.ActualiserFicheAdministration()) << "no form without a screen";
  EXPECT_EQ(lignes, (std::vector<String>{"Affichage LISTE de l'onglet PLANGS", "Affichage LISTE de l'onglet PLANGS",
                                         "Dialogue de login affiché"_cp, "Dialogue de login masqué"_cp}));
  EXPECT_EQ(vue.Actualisations, 2);
}

}  // namespace
