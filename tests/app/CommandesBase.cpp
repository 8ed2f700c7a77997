// The base commands through the program's wiring: the main form serving
// profile 10 of the stand-in controller, its base open, and the forms of the
// other layers recorded. Each guarded command runs for an administrator of
// the profile and for nobody else; opening a base keeps its rules; the
// planning commands follow the profiles of the users base.
#include "ServeurPrincipalEssai.h"

#include <fstream>

#include "app/CommandesBase.h"
#include "app/CommandesService.h"
#include "app/ParametresGrille.h"
#include "kernel/system/Registre.h"
#include "planning/base/IdentiteProduit.h"
#include "network/users/ArticlesUtilisateurs.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "network/bases/OutilsBases.h"
#include "kernel/system/AccesRegistre.h"
#include "platform/rtl/Programme.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/Fichiers.h"
#include "services/ArchivageZip.h"
#include "services/CourrierAssistance.h"
#include "services/ParametresInternet.h"
#include "services/ServicesCommandes.h"

namespace {

using namespace essai_serveur_principal;

// The other layers' forms: each call recorded, each answering as told.
class TServicesEssai : public IServicesCommandes {
 public:
  bool ParametrerGrille(TSaisieGrille& saisie) override {
    appels.push_back("grille");
    grille = saisie;
    if (!grilleValidee) return false;
    saisie.HeuresParJour = 8;
    saisie.PlacesParHeure = 4;
    return true;
  }
  bool ChoisirBase(String& chemin, bool conversion) override {
    appels.push_back(conversion ? "choix conversion" : "choix");
    chemin = baseChoisie;
    return !baseChoisie.empty();
  }
  void RechercherBase() override { appels.push_back("recherche"); }
  std::int32_t ChoisirPlanning() override {
    appels.push_back("choix planning");
    return 0;
  }
  void AfficherConnectes() override { appels.push_back("connectes"); }
  void ParametrerSauvegardes() override { appels.push_back("sauvegardes"); }
  std::int32_t VerifierBase(std::int32_t mode) override {
    appels.push_back("verification " + std::to_string(mode));
    return defauts;
  }
  bool ParametrerExportAuto(TypeParametresExportAutoQuellar& p) override {
    appels.push_back("export");
    p.Actif = true;
    p.Moment = 3;
    p.Frequence = 2;
    return true;
  }
  bool ParametrerMessagerie() override {
    appels.push_back("messagerie");
    return true;
  }
  void EnvoyerBaseAssistance() override { appels.push_back("assistance"); }
  void ModifierMotDePasse() override { appels.push_back("mot de passe"); }
  bool ArchiverBaseEnZip(std::int32_t mode, bool, String&) override {
    appels.push_back("zip " + std::to_string(mode));
    return true;
  }

  std::vector<std::string> appels;
  TSaisieGrille grille;
  String baseChoisie;
  bool grilleValidee = false;
  std::int32_t defauts = 0;
};

class Commandes : public ApplicationServeurEssai {
 protected:
  void SetUp() override {
    ApplicationServeurEssai::SetUp();
    baseDesProfils = dossier.Chemin() + "/Lycee.SMP";
    ContextePlanning().Parametres.RacineDossiers = dossier.Chemin();
    // The process's parameters outlive a test: an export set by one would
    // arm the next one's timer.
    ContextePlanning().Parametres.ExportAuto = TypeParametresExportAutoQuellar{};
    Demarrer();
    ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
    commandes = std::make_unique<TCommandesBase>(*application, services);
    commandes->ServiceEnregistre = [this] { return serviceEnregistre; };
    journal.clear();
  }
  void TearDown() override {
    commandes.reset();
    // The base closes while its folder stands.
    if (application) application->Arreter();
    application.reset();
    application = std::make_unique<TFormServeurPrincipalNouveau>(boucle);
    DefinirTypeSystemeFichiers({});
    ApplicationServeurEssai::TearDown();
  }
  std::size_t Refus() const {
    const String refus = TexteCle("EslPrincipalAccesImpossible") + " : " + TexteCle("EslPrincipalVosDroitsInsuff");
    return std::size_t(std::count(journal.begin(), journal.end(), refus));
  }
  std::string Base() const { return dossier.Chemin() + "/Lycee.SMP"; }

  TDossierTemporaire dossier;
  TServicesEssai services;
  std::unique_ptr<TCommandesBase> commandes;
  bool serviceEnregistre = false;
};

struct CasGarde {
  TCommandeBase commande;
  const char* appel;  // what the command asks of the other layers first
};

class GardeDesCommandes : public Commandes, public ::testing::WithParamInterface<CasGarde> {};

// MOD has the administrator flag but no assignment on the served profile;
// ZZZ is unknown; nobody named, without a screen, is nobody. Each is
// refused with one box and reaches nothing; ADM, administrator of profile
// 10, reaches the command's work.
TEST_P(GardeDesCommandes, SeulUnAdministrateurDuProfilServiAtteintLaCommande) {
  const CasGarde& cas = GetParam();
  ASSERT_TRUE(CommandeGardee(cas.commande));
  const std::int32_t connu = application->Administrateur().AdministrateurConnecte;
  for (const char* refuse : {"MOD", "ZZZ", ""}) {
    journal.clear();
    EXPECT_FALSE(commandes->Executer(cas.commande, refuse)) << refuse;
    EXPECT_TRUE(services.appels.empty()) << refuse << " reached " << services.appels.front();
    EXPECT_EQ(Refus(), 1u) << refuse << Journal();
  }
  EXPECT_EQ(application->Administrateur().AdministrateurConnecte, connu) << "a refused user is not kept";
  journal.clear();
  commandes->Executer(cas.commande, "ADM");
  ASSERT_FALSE(services.appels.empty()) << NomCommande(cas.commande) << Journal();
  EXPECT_EQ(services.appels.front(), cas.appel);
  EXPECT_EQ(Refus(), 0u) << Journal();
  EXPECT_TRUE(application->ServeurDonnees().TcpActif()) << "nothing stopped the serving";
}

INSTANTIATE_TEST_SUITE_P(
    Commandes, GardeDesCommandes,
    ::testing::Values(CasGarde{TCommandeBase::NouvelleBase, "grille"}, CasGarde{TCommandeBase::OuvrirBase, "choix"},
                      CasGarde{TCommandeBase::ConvertirBase, "choix conversion"},
                      CasGarde{TCommandeBase::RechercherBase, "recherche"},
                      CasGarde{TCommandeBase::VerifierBase, "verification 2"},
                      CasGarde{TCommandeBase::Archiver, "zip 1"}, CasGarde{TCommandeBase::Recuperer, "zip 0"},
                      CasGarde{TCommandeBase::ParametresExport, "export"},
                      CasGarde{TCommandeBase::ParametresMessagerie, "messagerie"},
                      CasGarde{TCommandeBase::EnvoiAssistance, "assistance"},
                      CasGarde{TCommandeBase::AfficherConnectes, "connectes"},
                      CasGarde{TCommandeBase::ParametresSauvegarde, "sauvegardes"}),
    [](const auto& info) { return std::string(NomCommande(info.param.commande)); });

TEST_F(Commandes, LaModificationDuMotDePasseNEstPasGardeeElleDemandeLeSienPropre) {
  EXPECT_TRUE(commandes->Executer(TCommandeBase::ModifierMotDePasse, ""));
  EXPECT_EQ(services.appels, std::vector<std::string>{"mot de passe"});
  EXPECT_EQ(Refus(), 0u);
}

// The export's settings go back into the base's parameters, which plans the
// export timer again at once.
TEST_F(Commandes, ParametresDExportRangesDansLaBaseEtTimerReArme) {
  EXPECT_EQ(application->Planification().IntervalleExport(), 0u);
  ASSERT_TRUE(commandes->Executer(TCommandeBase::ParametresExport, "ADM"));
  EXPECT_EQ(ContextePlanning().Parametres.ExportAuto.Moment, 3);
  EXPECT_EQ(application->Planification().IntervalleExport(), 7200000u);
}

// Defects found: the repair is asked; yes repairs (mode 0) and saves.
TEST_F(Commandes, VerificationAvecDefautsDemandeLaReparationPuisEnregistre) {
  services.defauts = 3;
  const auto avant = std::filesystem::last_write_time(Base());
  ASSERT_TRUE(commandes->Executer(TCommandeBase::VerifierBase, "ADM"));
  EXPECT_EQ(services.appels, (std::vector<std::string>{"verification 2", "verification 0"}));
  const String question = TexteCle("EcrMenusDefautsDetectes") + "\r\n" + TexteCle("EcrMenusVoulezVousReparerBase");
  EXPECT_NE(std::find(journal.begin(), journal.end(), question), journal.end()) << Journal();
  EXPECT_TRUE(std::filesystem::exists(dossier.Chemin() + "/Lycee_ancien.SMP")) << "saved, its files kept first";
  (void)avant;
}

// Serving and stopping: the acting administrator decides, the checks that
// the data server's stop and start make included.
TEST_F(Commandes, ArretPuisMiseEnServiceParLAdministrateurRefuseesAUnAutre) {
  EXPECT_FALSE(commandes->Executer(TCommandeBase::MettreEnService, "MOD"));
  EXPECT_TRUE(application->ServeurDonnees().TcpActif());
  ASSERT_TRUE(commandes->Executer(TCommandeBase::MettreEnService, "ADM")) << Journal();
  EXPECT_FALSE(application->ServeurDonnees().TcpActif());
  ASSERT_TRUE(commandes->Executer(TCommandeBase::MettreEnService, "ADM")) << Journal();
  EXPECT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
}

// With the service registered, a base on a file system that is not local
// is refused before anything is read: the open base stays open.
TEST_F(Commandes, ServiceEnregistreBaseSurUnPartageRefuseeAvantTouteLecture) {
  serviceEnregistre = true;
  DefinirTypeSystemeFichiers([](const String&) { return std::optional<std::int64_t>(0x6969); });  // NFS
  EXPECT_FALSE(commandes->ChargerBase(Base()));
  EXPECT_NE(std::find(journal.begin(), journal.end(),
                      TexteCle("VrServeurPrincipalNouveauServiceNtImpossibleChargerBaseDunLecteurReseau")),
            journal.end())
      << Journal();
  EXPECT_TRUE(ApplicationBase().FichierBase().Charge) << "the open base was not closed";
  EXPECT_FALSE(std::filesystem::exists(dossier.Chemin() + "/Lycee_ancien.SMP"));
  // A local file system: opened.
  DefinirTypeSystemeFichiers([](const String&) { return std::optional<std::int64_t>(0xEF53); });  // ext4
  EXPECT_TRUE(commandes->ChargerBase(Base())) << Journal();
}

// A base that its reading changed (a repair) is saved at once, its files as
// they were on disk first copied to its "_ancien" base byte for byte; then
// its timers are armed.
TEST_F(Commandes, BaseChangeeParSaLectureEnregistreeAussitotApresCopieDeSesFichiers) {
  ASSERT_TRUE(EnregistrerLaBase());
  std::filesystem::remove(dossier.Chemin() + "/Lycee_ancien.SMP");
  const OctetsV avant = outils::LireDisque(Base());
  auto etape = ContextePlanning().EtapesApresLecture.emplace(22, [] { ReparationBaseNecessaire() = true; });
  const bool ouverte = commandes->ChargerBase(Base());
  ContextePlanning().EtapesApresLecture.erase(etape);
  ASSERT_TRUE(ouverte) << Journal();
  EXPECT_EQ(outils::LireDisque(dossier.Chemin() + "/Lycee_ancien.SMP"), avant);
  EXPECT_FALSE(ApplicationBase().BaseModifiee()) << "saved";
  EXPECT_NE(application->Planification().IntervalleSauvegarde(), 0u);
}

// A base written by a version before 6.0.7 is written in the current
// format as soon as it is opened, after its files were kept as they were.
TEST_F(Commandes, BaseAnterieureA607EnregistreeAuFormatCourantApresCopieDeSesFichiers) {
  ASSERT_TRUE(EnregistrerLaBase());
  ASSERT_TRUE(FermerBaseApresConfirmation());
  std::filesystem::remove(dossier.Chemin() + "/Lycee_ancien.SMP");
  OctetsV controle = outils::LireDisque(Base());
  ASSERT_GE(controle.size(), 6u);
  // The version's three words open the control file: 6.0.6.
  controle[0] = 6, controle[1] = 0, controle[2] = 0, controle[3] = 0, controle[4] = 6, controle[5] = 0;
  outils::EcrireDisque(Base(), controle);
  ASSERT_TRUE(commandes->ChargerBase(Base())) << Journal();
  EXPECT_EQ(outils::LireDisque(dossier.Chemin() + "/Lycee_ancien.SMP"), controle);
  const OctetsV apres = outils::LireDisque(Base());
  ASSERT_GE(apres.size(), 6u);
  EXPECT_EQ(apres[4], 7) << "the control file is the current version's";
  EXPECT_FALSE(ApplicationBase().BaseModifiee());
}

// Open or close a planning: with the planning served, the command closes
// it; a profile another server uses is refused with its texts; another
// planning served is asked about first, and a no keeps it.
TEST_F(Commandes, OuvrirFermerPlanningSelonLesProfilsEtLeurUsage) {
  TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
  TypeProfilServeur autre;
  InitialiserProfilServeur(autre);
  autre.Numero = 11;
  autre.Nom = "Autre";
  autre.Port = "49999";
  autre.PlanningCharge = 1;  // another server's
  ASSERT_TRUE(base.InsererProfilServeur(autre));
  TypeAffectationUtilisateur affectation;
  InitialiserAffectation(affectation);
  affectation.Numero = 111;
  affectation.ProfilServeur = 11;
  affectation.GroupeUtilisateurs = 20;
  affectation.Utilisateur = 2;
  ASSERT_TRUE(base.InsererAffectation(affectation));
  EXPECT_FALSE(commandes->OuvrirPlanningDeLaListe(11, false, "ADM"));
  EXPECT_NE(std::find(journal.begin(), journal.end(),
                      TexteCle("ListeProfilsServeurChargementImpossible") + " : " +
                          TexteCle("ListeProfilsServeurPlanningDejaChargeParAutreServeur")),
            journal.end())
      << Journal();
  EXPECT_EQ(NumeroProfilServeurCourant(), 10);

  autre.PlanningCharge = 0;
  ASSERT_TRUE(base.ChercherProfilServeur(11));
  ASSERT_TRUE(base.ModifierProfilServeurLocal(autre));
  HookAfficherMessage = [this](bool, const String& texte, const String& titre, std::uint8_t, std::uint8_t,
                               TObject*, bool) {
    journal.push_back(titre.empty() ? texte : titre + " : " + texte);
    return mrNon;
  };
  journal.clear();
  EXPECT_FALSE(commandes->OuvrirPlanningDeLaListe(11, false, "ADM"));
  EXPECT_NE(std::find(journal.begin(), journal.end(),
                      TexteCle("ListeProfilsServeurChargementDUnPlanning") + " : " +
                          TexteCle("ListeProfilsServeurPlanningDejaCharge")),
            journal.end())
      << Journal();
  EXPECT_EQ(NumeroProfilServeurCourant(), 10) << "a no keeps the planning served";
  EXPECT_TRUE(application->ServeurDonnees().TcpActif());
}

// The grid of a new base, cancelled at the save question: the open base,
// its parameters and the grid stay as they were.
TEST_F(Commandes, GrilleValideeMaisQuestionDEnregistrementAnnuleeGardeLaBaseEtSesParametres) {
  TParametresBase& p = ContextePlanning().Parametres;
  p.NomEtablissement.Affecter("Lycee Hugo");
  p.Sauvegarde.Frequence = 7;
  ApplicationBase().DebuterSessionDeTravail();  // unsaved changes: the question comes
  const TGrillePlaces grille = ContextePlanning().Grille;
  HookAfficherMessage = [](bool, const String&, const String&, std::uint8_t, std::uint8_t, TObject*, bool) {
    return mrAnnuler;
  };
  TSaisieGrille saisie = TSaisieGrille::Depuis(ContextePlanning(), false);
  saisie.HeuresParJour = 8;
  saisie.PlacesParHeure = 4;
  EXPECT_EQ(ValiderGrille(ContextePlanning(), saisie), TResultatGrille::BaseGardee);
  EXPECT_TRUE(ApplicationBase().FichierBase().Charge);
  EXPECT_EQ(p.NomEtablissement.Chaine(), "Lycee Hugo");
  EXPECT_EQ(p.Sauvegarde.Frequence, 7);
  EXPECT_EQ(ContextePlanning().Grille.PlacesParJour, grille.PlacesParJour);
}

}  // namespace

namespace {

// The stand-in makes the profiles and assignments it is asked for, sending
// each record back before its answer, as the controller does.
class Duplication : public Commandes {
 protected:
  void SetUp() override {
    Commandes::SetUp();
    auto creerProfil = +[](void* d, const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t,
                           const std::uint8_t* donnees, std::int32_t) {
      auto* f = static_cast<Duplication*>(d);
      TCommunicationTcpServeur& tcp = f->controleur->tcp;
      TypeProfilServeur p;
      std::memcpy(&p, donnees, sizeof p);
      p.Numero = 40 + std::int32_t(f->profilsCrees.size());
      f->profilsCrees.push_back(p);
      const TypeInfosEchange destinataire = tcp.DestinataireClient(origine.Numero);
      tcp.EnvoyerProfilServeur(destinataire, std::span<const std::uint8_t, kTailleProfilServeur>(
                                                 reinterpret_cast<const std::uint8_t*>(&p), sizeof p));
      tcp.RepondreOrdreUtilisateur(destinataire, 1, p.Numero);
      return true;
    };
    auto creerAffectation = +[](void* d, const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t,
                                const std::uint8_t* donnees, std::int32_t) {
      auto* f = static_cast<Duplication*>(d);
      TCommunicationTcpServeur& tcp = f->controleur->tcp;
      TypeAffectationUtilisateur a;
      std::memcpy(&a, donnees, sizeof a);
      a.Numero = 400 + std::int32_t(f->affectationsCreees.size());
      f->affectationsCreees.push_back(a);
      const TypeInfosEchange destinataire = tcp.DestinataireClient(origine.Numero);
      tcp.EnvoyerAffectation(destinataire, std::span<const std::uint8_t, kTailleAffectation>(
                                               reinterpret_cast<const std::uint8_t*>(&a), sizeof a));
      tcp.RepondreOrdreUtilisateur(destinataire, 1, a.Numero);
      return true;
    };
    controleur->tcp.EnregistrerMessage(CM_CREER_PROFIL_SRV, "CM_CREER_PROFIL_SRV", creerProfil, this,
                                       kTailleProfilServeur, kTailleProfilServeur);
    controleur->tcp.EnregistrerMessage(CM_CREER_AFFECTATION_UTIL, "CM_CREER_AFFECTATION_UTIL", creerAffectation,
                                       this, kTailleAffectation, kTailleAffectation);
    HookAfficherConfirmationDeuxCases = [this](const String&, const String&, const String&, bool& copie,
                                               bool& utilisateurs, const String&) {
      casesProposees = {copie, utilisateurs};
      return mrOui;
    };
  }
  void TearDown() override {
    HookAfficherConfirmationDeuxCases = nullptr;
    Commandes::TearDown();
  }
  std::vector<TypeProfilServeur> profilsCrees;
  std::vector<TypeAffectationUtilisateur> affectationsCreees;
  std::pair<bool, bool> casesProposees{false, false};
};

// The copy of the served profile: a copy name, a free port from 49500, the
// base copied beside the old one under a copy name and named by the new
// profile, and the assignments of the old profile given to the new one.
TEST_F(Duplication, CopieNommeeSurUnPortLibreAvecSaBaseEtSesAffectations) {
  const std::size_t modifies = controleur->profilsModifies.size();
  ASSERT_TRUE(commandes->Executer(TCommandeBase::DupliquerPlanning, "ADM")) << Journal();
  EXPECT_EQ(casesProposees, std::make_pair(true, true)) << "both boxes checked with a base loaded";
  ASSERT_EQ(profilsCrees.size(), 1u) << Journal();
  const TypeProfilServeur& cree = profilsCrees[0];
  EXPECT_EQ(cree.Nom.Chaine(), TexteCle("SupConstCopieDe") + " Profil 10");
  const std::int32_t port = std::stoi(cree.Port.Chaine());
  EXPECT_GE(port, 49152);
  EXPECT_NE(cree.Port.Chaine(), PortLibre(10)) << "not the old profile's port";
  EXPECT_EQ(cree.PlanningCharge, 0) << "the new profile starts re-initialised";

  const std::string copie = dossier.Chemin() + "/" + TexteCle("SupConstCopieDe") + " Lycee.SMP";
  EXPECT_TRUE(std::filesystem::exists(copie)) << Journal();
  ASSERT_GT(controleur->profilsModifies.size(), modifies);
  EXPECT_EQ(controleur->profilsModifies.back().Numero, 40);
  EXPECT_EQ(controleur->profilsModifies.back().FichierBase.Chaine(), copie);

  ASSERT_EQ(affectationsCreees.size(), 1u);
  EXPECT_EQ(affectationsCreees[0].ProfilServeur, 40);
  EXPECT_EQ(affectationsCreees[0].Utilisateur, 2);
  EXPECT_EQ(affectationsCreees[0].GroupeUtilisateurs, 20);
  EXPECT_EQ(NumeroProfilServeurCourant(), 10) << "the served profile stays served";
}

// A second copy takes the next copy name: names stay unique among profiles.
TEST_F(Duplication, DeuxiemeCopiePrendLeNomSuivant) {
  ASSERT_TRUE(commandes->Executer(TCommandeBase::DupliquerPlanning, "ADM")) << Journal();
  ASSERT_TRUE(commandes->Executer(TCommandeBase::DupliquerPlanning, "ADM")) << Journal();
  ASSERT_EQ(profilsCrees.size(), 2u);
  EXPECT_EQ(profilsCrees[1].Nom.Chaine(), TexteCle("SupConstCopieDe") + " Profil 10 (2)");
  EXPECT_TRUE(std::filesystem::exists(dossier.Chemin() + "/" + TexteCle("SupConstCopieDe") + " Lycee (2).SMP"));
}

}  // namespace

namespace {

// The timers through the form: armed while the base is open, stopped when
// the planning closes; the connection recording follows each applied
// change of the security level.
TEST_F(Commandes, TimersArmesBaseOuvertePuisArretesALaFermetureDuPlanning) {
  EXPECT_NE(application->Planification().IntervalleSauvegarde(), 0u);
  EXPECT_NE(application->Planification().IntervalleArchivage(), 0u);
  ASSERT_TRUE(commandes->Executer(TCommandeBase::OuvrirFermerPlanning, "ADM")) << Journal();
  EXPECT_EQ(NumeroProfilServeurCourant(), 0);
  EXPECT_EQ(application->Planification().IntervalleSauvegarde(), 0u);
  EXPECT_EQ(application->Planification().IntervalleArchivage(), 0u);
}

TEST_F(Commandes, NiveauDeSecuriteAppliqueReArmeLEnregistrementDesConnexions) {
  TClassParametreSecuriteClientServeur& securite = application->ParametresSecurite();
  for (const auto& [niveau, intervalle] : {std::pair{4, 600000u}, std::pair{1, 0u}, std::pair{2, 1800000u}}) {
    securite.NiveauSecurite = niveau;
    TErreur* erreur = nullptr;
    application->AppliquerParametresSecurite(securite.Texte(), erreur);
    std::unique_ptr<TErreur> garde(erreur);
    ASSERT_EQ(erreur, nullptr);
    EXPECT_EQ(application->Planification().IntervalleEnregistrement(), intervalle) << niveau;
  }
}

// The window's trace: at a level above 0 the run starts a new file in the
// settings folder, which the administrator's checks write to, never with a
// password.
TEST_F(ApplicationServeurEssai, TraceDeLaFenetreRepartAChaqueLancementSansMotDePasse) {
  ComposantRegistre::TRegistre programme;
  programme.SetRacine(kCle);
  programme.EcrireEntierUtilisateur("Traces", 1);
  const std::string chemin = std::string(ruches.Chemin()) + "/VrServeur.Trace";
  std::ofstream(chemin) << "trace precedente\r\n";
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
  application->Arreter();
  std::ifstream f(chemin, std::ios::binary);
  const std::string trace((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(trace.find("trace precedente"), std::string::npos);
  EXPECT_NE(trace.find("TFormServeurPrincipalNouveau.VerifierLoginAdministrateur() --->\r\n"
                       "<--- TFormServeurPrincipalNouveau.VerifierLoginAdministrateur()\r\n"),
            std::string::npos)
      << trace;
  EXPECT_EQ(trace.find("adm\r"), std::string::npos);
  programme.EcrireEntierUtilisateur("Traces", 0);
}

}  // namespace

namespace {

// Quitting while the planning is served (states 7 to 22): the confirmation,
// then the administrator's check; only an administrator of the profile
// ends the program's loop.
TEST_F(Commandes, QuitterPendantLeServiceDemandeConfirmationPuisLaGarde) {
  EXPECT_FALSE(commandes->Executer(TCommandeBase::Quitter, "MOD"));
  EXPECT_NE(std::find(journal.begin(), journal.end(), TexteCle("VRServeurPrincipalConfirmerQuitter")), journal.end())
      << Journal();
  EXPECT_EQ(Refus(), 1u);
  // The loop's end as the test's own sentinel: 7 unless the command posted
  // its quit before it.
  boucle.PosterQuitter(7);
  EXPECT_EQ(boucle.Executer(), 7) << "a refused quit ends nothing";
  ASSERT_TRUE(commandes->Executer(TCommandeBase::Quitter, "ADM")) << Journal();
  boucle.PosterQuitter(7);
  EXPECT_EQ(boucle.Executer(), 0);
}

// The archive and restore commands work in a folder under the server's
// root: where it cannot be made (the root is a file), one box says so and
// the zip work is never asked for.
TEST_F(Commandes, SansDossierDeTravailPossibleArchiverEtRecupererLeDisentSansRienFaire) {
  const std::string fichier = dossier.Chemin() + "/pas-un-dossier";
  std::ofstream(fichier) << "x";
  ContextePlanning().Parametres.RacineDossiers = fichier;
  for (const TCommandeBase commande : {TCommandeBase::Archiver, TCommandeBase::Recuperer}) {
    journal.clear();
    EXPECT_FALSE(commandes->Executer(commande, "ADM")) << NomCommande(commande);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), TexteCle("EcrMenusPbEcritureSurC")), 1)
        << NomCommande(commande) << Journal();
  }
  EXPECT_TRUE(services.appels.empty()) << ::testing::PrintToString(services.appels);
  ContextePlanning().Parametres.RacineDossiers = dossier.Chemin();
}

// The shortcut command through the layer: refused to a user who does not
// administer the profile, then a desktop entry starting this program on the
// served profile.
TEST_F(Commandes, LeRaccourciDuProfilServiEstCreeSurLeBureauPourSonAdministrateur) {
  const std::string bureau = dossier.Chemin() + "/Bureau";
  std::filesystem::create_directory(bureau);
  String erreur;
  ASSERT_TRUE(AccesRegistre::Ecrire(registre::TRuche::Utilisateur,
                                    "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Desktop",
                                    AccesRegistre::ValeurChaine(bureau), erreur));
  EXPECT_FALSE(commandes->Executer(TCommandeBase::CreerRaccourci, "MOD"));
  EXPECT_TRUE(std::filesystem::is_empty(bureau));
  ASSERT_TRUE(commandes->Executer(TCommandeBase::CreerRaccourci, "ADM")) << Journal();
  std::vector<std::filesystem::path> entrees(std::filesystem::directory_iterator(bureau), {});
  ASSERT_EQ(entrees.size(), 1u);
  EXPECT_EQ(entrees[0].extension(), ".desktop");
  std::ifstream f(entrees[0]);
  const std::string contenu((std::istreambuf_iterator<char>(f)), {});
  EXPECT_NE(contenu.find("Exec=\"" + ParamStr(0) + "\" \""), std::string::npos) << contenu;
}

// Quitting with clients logged in: the data server's stop asks first,
// counting them, then checks the administrator; a refused check keeps the
// clients served, an accepted one cuts them before the program ends.
TEST_F(Commandes, QuitterAvecDesClientsConnectesLesCompteEtLesCoupe) {
  std::vector<std::unique_ptr<ClientBureau>> clients;
  for (const char* code : {"ADM", "MOD"}) {
    clients.push_back(std::make_unique<ClientBureau>(boucle, prets.at(0)));
    ClientBureau& client = *clients.back();
    client.session.Activer(kGenreTcp);
    ASSERT_TRUE(Attendre([&] { return client.session.IdentConnexion() != 0; }));
    client.session.Identifier(0, code, code == std::string("ADM") ? "adm" : "mod", String(code) + "login", "");
    ASSERT_TRUE(Attendre([&] { return !client.logins.empty(); }));
    ASSERT_EQ(client.logins[0].second, LoginOk);
  }
  const String compte = Format(TexteCle("VRServeurPrincipalDesactivationUtilisateursConnectesFormat"), {"2"});
  const auto comptes = [&] {
    return std::count_if(journal.begin(), journal.end(),
                         [&](const String& l) { return l.find(compte) != String::npos; });
  };
  EXPECT_FALSE(commandes->Executer(TCommandeBase::Quitter, "MOD"));
  EXPECT_EQ(comptes(), 1) << Journal();
  EXPECT_EQ(Refus(), 1u);
  EXPECT_TRUE(application->ServeurDonnees().TcpActif());
  boucle.PosterQuitter(7);
  EXPECT_EQ(boucle.Executer(), 7) << "a refused quit ends nothing";

  ASSERT_TRUE(commandes->Executer(TCommandeBase::Quitter, "ADM")) << Journal();
  EXPECT_EQ(comptes(), 2) << Journal();
  EXPECT_FALSE(application->ServeurDonnees().TcpActif());
  EXPECT_FALSE(application->ServeurDonnees().ClientsConnectes()) << "the clients' connections were closed";
  boucle.PosterQuitter(7);
  EXPECT_EQ(boucle.Executer(), 0);
}

}  // namespace

namespace {

// A remembered base reopened by its number; a number with no file opens
// nothing.
TEST_F(Commandes, BaseMemoriseeRouverteParSonNumero) {
  InitialiserRegistreSession(&InitialiserIdentiteProduit, 4);
  MemoriserBase(Base());
  EXPECT_FALSE(commandes->Executer(TCommandeBase::RouvrirBase, "MOD", 1));
  ASSERT_TRUE(commandes->Executer(TCommandeBase::RouvrirBase, "ADM", 1)) << Journal();
  EXPECT_TRUE(ApplicationBase().FichierBase().Charge);
  EXPECT_FALSE(commandes->Executer(TCommandeBase::RouvrirBase, "ADM", 2)) << "nothing remembered there";
  EXPECT_TRUE(ApplicationBase().FichierBase().Charge);
}

// A conversion: the base chosen is read with the grid the dialog validated
// and saved under the name the save dialog gives.
TEST_F(Commandes, ConversionLitLaBaseAvecLaNouvelleGrilleEtLEnregistreSousUnNouveauNom) {
  services.baseChoisie = Base();
  services.grilleValidee = true;
  const std::string cible = dossier.Chemin() + "/Lycee8h.SMP";
  HookDialogueEnregistrer = [&](const String&, const String&, const String&, String& chemin) {
    chemin = cible;
    return true;
  };
  const bool converti = commandes->Executer(TCommandeBase::ConvertirBase, "ADM");
  HookDialogueEnregistrer = nullptr;
  ASSERT_TRUE(converti) << Journal();
  EXPECT_FALSE(services.grille.ChoixCFA()) << "a conversion has no CFA choice";
  EXPECT_EQ(ContextePlanning().Grille.PlacesParJour, 32);
  EXPECT_TRUE(std::filesystem::exists(cible)) << Journal();
}

}  // namespace

// The services' own work behind the commands, as the program runs it: the
// mail settings stored, the support form given the open base, the open base
// packed and a restored one opened.
class CommandesDesServices : public Commandes {
 protected:
  void SetUp() override {
    Commandes::SetUp();
    if (HasFatalFailure()) return;
    commandes = std::make_unique<TCommandesBase>(*application, reels);
    commandes->ServiceEnregistre = [this] { return serviceEnregistre; };
    HookDialogueOuvrir = [this](const String&, const String&, const String&, String& chemin) {
      chemin = ouvrir;
      return !ouvrir.empty();
    };
    HookDialogueEnregistrer = [this](const String&, const String& nom, const String&, String& chemin) {
      proposes.push_back(nom);
      chemin = enregistrer;
      return !enregistrer.empty();
    };
  }
  void TearDown() override {
    HookDemanderParametresInternet = nullptr;
    HookFicheEnvoiBaseAssistance = nullptr;
    HookDialogueOuvrir = nullptr;
    HookDialogueEnregistrer = nullptr;
    ChoixArchivageZip() = TChoixArchivageZip{};
    Commandes::TearDown();
  }

  TServicesCommandes reels;
  String ouvrir;
  String enregistrer;
  std::vector<String> proposes;
};

TEST_F(CommandesDesServices, LesParametresDeMessagerieValidesSontRangesEtUnRefusNOuvrePasLeDialogue) {
  int dialogues = 0;
  HookDemanderParametresInternet = [&](TypeParametresInternet& p) {
    ++dialogues;
    p.Renseigne = true;
    p.NomServeur = "127.0.0.1";
    p.PortIpServeur = 2525;
    p.AdresseExpediteur = "lycee@x.test";
    return true;
  };
  EXPECT_FALSE(commandes->Executer(TCommandeBase::ParametresMessagerie, "MOD"));
  EXPECT_EQ(dialogues, 0);
  ASSERT_TRUE(commandes->Executer(TCommandeBase::ParametresMessagerie, "ADM"));
  EXPECT_EQ(dialogues, 1);
  TypeParametresInternet lus;
  LireParametresInternet(lus);
  EXPECT_TRUE(lus.Renseigne);
  EXPECT_EQ(lus.NomServeur, "127.0.0.1");
  EXPECT_EQ(lus.PortIpServeur, 2525);
  EXPECT_EQ(lus.AdresseExpediteur, "lycee@x.test");

  // A dialog left with Cancel stores nothing.
  HookDemanderParametresInternet = [&](TypeParametresInternet& p) {
    p.NomServeur = "127.0.0.2";
    return false;
  };
  EXPECT_FALSE(commandes->Executer(TCommandeBase::ParametresMessagerie, "ADM"));
  LireParametresInternet(lus);
  EXPECT_EQ(lus.NomServeur, "127.0.0.1");
}

TEST_F(CommandesDesServices, LaVerificationDUneBaseSaineNeTrouveAucunDefaut) {
  ASSERT_TRUE(commandes->Executer(TCommandeBase::VerifierBase, "ADM")) << Journal();
  EXPECT_NE(std::find(journal.begin(), journal.end(), TexteCle("EcrMenusAucunDefautsDetectes")), journal.end())
      << Journal();
}

TEST_F(CommandesDesServices, LeFormulaireDAssistanceProposeLaBaseOuverte) {
  std::vector<String> proposees;
  HookFicheEnvoiBaseAssistance = [&](TCourrierAssistanceVR& courrier) {
    proposees.push_back(courrier.CheminBase);
    return false;
  };
  ASSERT_TRUE(commandes->Executer(TCommandeBase::EnvoiAssistance, "ADM"));
  ASSERT_EQ(proposees.size(), 1u);
  EXPECT_EQ(TFile::CheminComplet(proposees[0]), TFile::CheminComplet(Base()));
}

TEST_F(CommandesDesServices, LaBaseOuverteArchiveeEstRecupereeSousUnAutreNomEtOuverte) {
  const String archive = dossier.Chemin() + "/copie.zip";
  enregistrer = archive;
  ASSERT_TRUE(commandes->Executer(TCommandeBase::Archiver, "ADM")) << Journal();
  ASSERT_EQ(proposes.size(), 1u);
  EXPECT_NE(proposes[0].find("Lycee(SMP).zip"), String::npos) << proposes[0];
  ASSERT_TRUE(TFile::Existe(archive));

  ouvrir = archive;
  enregistrer = dossier.Chemin() + "/Restauree.SMP";
  proposes.clear();
  ASSERT_TRUE(commandes->Executer(TCommandeBase::Recuperer, "ADM")) << Journal();
  const TFichierBase& fichier = ApplicationBase().FichierBase();
  EXPECT_TRUE(fichier.Charge);
  EXPECT_EQ(fichier.NomFichier, "Restauree.SMP");
  EXPECT_TRUE(TFile::Existe(dossier.Chemin() + "/Restauree.SMP"));
}
