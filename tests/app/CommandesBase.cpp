// The base commands through the program's wiring: the main form serving
// profile 10 of the stand-in controller, its base open, and the forms of the
// other layers recorded. Each guarded command runs for an administrator of
// the profile and for nobody else; opening a base keeps its rules; the
// planning commands follow the profiles of the users base.
#include "ServeurPrincipalEssai.h"

#include "app/CommandesBase.h"
#include "app/CommandesService.h"
#include "app/ParametresGrille.h"
#include "network/users/ArticlesUtilisateurs.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "network/bases/OutilsBases.h"

namespace {

using namespace essai_serveur_principal;

// The other layers' forms: each call recorded, each answering as told.
class TServicesEssai : public IServicesCommandes {
 public:
  bool ParametrerGrille(TSaisieGrille& saisie) override {
    appels.push_back("grille");
    grille = saisie;
    return false;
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
  bool ParametrerExportAuto(TypeParametresExportAuto& p) override {
    appels.push_back("export");
    p.Active = true;
    p.Mode = 3;
    p.IntervalleHeures = 2;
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
  std::int32_t defauts = 0;
};

class Commandes : public ApplicationServeurEssai {
 protected:
  void SetUp() override {
    ApplicationServeurEssai::SetUp();
    baseDesProfils = dossier.Chemin() + "/Lycee.SMP";
    ContextePlanning().Parametres.RacineDossiers = dossier.Chemin();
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
  EXPECT_EQ(ContextePlanning().Parametres.ExportAuto.Mode, 3);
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
