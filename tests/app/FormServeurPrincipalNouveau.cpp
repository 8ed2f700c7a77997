#include "ServeurPrincipalEssai.h"

#include "app/BasesRecentes.h"
#include "database/TableXi.h"
#include "kernel/system/Registre.h"
#include "planning/base/IdentiteProduit.h"

namespace {

// An order a data of the open base records, which its clients must hear of.
class TNotificationBase : public TNotificationReseau {
  VR_CLASSE_DECLARER(TNotificationBase, TNotificationReseau)
  explicit TNotificationBase(TInterlocuteur* interlocuteur = nullptr) : TNotificationReseau(interlocuteur) {}
  explicit TNotificationBase(TVierge v) : TNotificationReseau(v) {}
  TResultat* Traiter() override {
    ++Traitees;
    return nullptr;
  }
  static inline std::int32_t Traitees = 0;
};

// A request a desktop client has the data server run: its text comes back
// marked as seen.
class TRequeteBureau : public TRequeteReseau {
  VR_CLASSE_DECLARER(TRequeteBureau, TRequeteReseau)
  TRequeteBureau() = default;
  explicit TRequeteBureau(TVierge v) : TRequeteReseau(v) {}
  TListeParametresPublies* CreerParametres() const override {
    auto* liste = static_cast<TListeParametresPubliesReseau*>(TRequeteReseau::CreerParametres());
    liste->ParametrePublie(0)->DefinirSens(3, nullptr);
    return liste;
  }
  TResultat* Traiter() override {
    ++Traitees;
    SetParametreChaine(0, "vu " + GetParametreChaine(0));
    return nullptr;
  }
  static inline std::int32_t Traitees = 0;
};

class TTypeInterlocuteurApplication : public TTypeInterlocuteur {
  VR_CLASSE(TTypeInterlocuteurApplication, TTypeInterlocuteur)
  TTypeInterlocuteurApplication() = default;
};

}  // namespace

VR_CLASSE_IMPL(TNotificationBase)
VR_CLASSE_IMPL(TRequeteBureau)
VR_CLASSE_IMPL(TTypeInterlocuteurApplication)

namespace {

using namespace essai_serveur_principal;

// --- the road to the controller

struct CasRoute {
  const char* nom;
  bool decouverte;
};

class RouteControleur : public ApplicationServeurEssai, public ::testing::WithParamInterface<CasRoute> {};

TEST_P(RouteControleur, ServeurDeDonneesOuvertSeulementApresLaBaseEtLeProfilPuisPretUneFois) {
  std::unique_ptr<TCommunicationUdpServeur> presence;
  if (GetParam().decouverte) {
    // The controller's presence answer names its TCP port.
    presence = std::make_unique<TCommunicationUdpServeur>(nullptr, &boucle);
    presence->AdresseLocale = "127.0.0.1";
    presence->PortLocal = "0";
    presence->NomApplication = "VR";
    presence->RemplirHostServeur = {[](void* d, TypeEnvoiHostServeur& h) {
                                      h.Port = static_cast<ApplicationServeurEssai*>(d)->portControleur;
                                    },
                                    this};
    ASSERT_TRUE(presence->Activer());
    registre.EcrireEntierMachine("Activer Recherche UDP", 1);
    registre.EcrireChaineMachine("Port UDP Controleur", IntToStr(presence->PortEcoute()));
  }
  TSvServeurDonnees& serveur = application->ServeurDonnees();
  bool baseAvantOuverture = false;
  const auto activation = serveur.SurActivationTcp;
  serveur.SurActivationTcp = [&, activation](TSvClientServeur* emetteur) {
    TBaseUtilisateurs* base = BaseUtilisateursProcessus();
    baseAvantOuverture = base->ChercherUtilisateurParCode("ADM") && base->ChercherProfilServeur(10);
    activation(emetteur);
  };
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << TexteEtatConnexion(application->Etat());

  EXPECT_TRUE(baseAvantOuverture);
  ASSERT_TRUE(serveur.TcpActif());
  EXPECT_FALSE(serveur.Udp()->Actif);
  EXPECT_EQ(prets, std::vector<std::uint16_t>{serveur.TcpServeur()->PortEcoute()});
  EXPECT_NE(prets[0], 0);
  EXPECT_EQ(controleur->logins.size(), 1u);
  EXPECT_EQ(serveur.IdentProfil, 10);
  EXPECT_EQ(application->ClientControleur().IdentProfil, 10);
  EXPECT_EQ(NumeroProfilServeurCourant(), 10);
  EXPECT_EQ(ContexteRequete().ServeurDonneesCourant, static_cast<IServeurRequetes*>(&serveur));
  EXPECT_EQ(serveur.Partenaire, &application->ClientControleur());
  EXPECT_EQ(application->ClientControleur().Partenaire, &serveur);
  EXPECT_EQ(serveur.NomApplication().Chaine(), "VR");
  tcp_test::Tourner(boucle, 50);
  EXPECT_EQ(prets.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(ApplicationServeur, RouteControleur,
                         ::testing::Values(CasRoute{"AdresseFixe", false}, CasRoute{"Decouverte", true}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The profile chosen is told to the controller as this machine's, in use,
// then in service once the data server serves.
TEST_F(ApplicationServeurEssai, LeProfilChoisiEnvoyeAuControleurEnUtilisationPuisEnService) {
  // A profile is in service only with its base.
  TDossierTemporaire dossier;
  baseDesProfils = dossier.Chemin() + "/Lycee.SMP";
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
  ASSERT_EQ(controleur->profilsModifies.size(), 2u) << Journal();
  for (const TypeProfilServeur& p : controleur->profilsModifies) {
    EXPECT_EQ(p.Numero, 10);
    EXPECT_EQ(p.PlanningCharge, 1);
    EXPECT_EQ(p.NomHote.Chaine(), String(std::string_view(NomHoteLocal()).substr(0, 30)));
  }
  EXPECT_EQ(controleur->profilsModifies[0].BaseEnService, 0);
  EXPECT_EQ(controleur->profilsModifies[1].BaseEnService, 1);
  // The base closes while its folder stands.
  application->Arreter();
  application.reset();
  application = std::make_unique<TFormServeurPrincipalNouveau>(boucle);
}

// Every change of the road's state is traced by the states' names, and the
// login by its name alone, never the password.
TEST_F(ApplicationServeurEssai, ChaqueChangementDEtatTraceEtLeLoginSansSonMotDePasse) {
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
  std::vector<String> changements;
  for (const String& ligne : journal)
    if (ligne.rfind("Changement d'état "_cp, 0) == 0 || ligne.rfind("Login saisi", 0) == 0)
      changements.push_back(ligne);
  const String prefixe = "Changement d'état "_cp;
  // The link may open before the step of ControleurTrouve runs.
  std::erase(changements, prefixe + "ControleurTrouve -> EnCoursDeConnexion");
  std::replace(changements.begin(), changements.end(), prefixe + "EnCoursDeConnexion -> ConnecteAuControleur",
               prefixe + "ControleurTrouve -> ConnecteAuControleur");
  EXPECT_EQ(changements, (std::vector<String>{
                             prefixe + "RechercheSuspendue -> DeconnecteDuControleur",
                             prefixe + "DeconnecteDuControleur -> EnCoursDeConnexion",
                             prefixe + "EnCoursDeConnexion -> ControleurTrouve",
                             prefixe + "ControleurTrouve -> ConnecteAuControleur",
                             prefixe + "ConnecteAuControleur -> ConnexionPrete",
                             prefixe + "ConnexionPrete -> LoginSaisi",
                             prefixe + "LoginSaisi -> EnCoursDeLogin",
                             "Login saisi : \"ADM\"",
                             prefixe + "EnCoursDeLogin -> Logue",
                             prefixe + "Logue -> EnCoursDeSelectionDePlanning",
                             prefixe + "EnCoursDeSelectionDePlanning -> PlanningSelectionne",
                             prefixe + "PlanningSelectionne -> BaseChargee",
                             prefixe + "BaseChargee -> ServeurAActiver",
                             prefixe + "ServeurAActiver -> EnCoursDActivation",
                             prefixe + "EnCoursDActivation -> ServeurActif",
                         }))
      << Journal();
  for (const String& ligne : journal) EXPECT_EQ(ligne.find("adm\""), String::npos) << Cp1252VersUtf8(ligne);
}

// A profile named on the command line is looked up once by its name among
// the controller's profiles and served on its own port; a name it does not
// know is reported and never tried again (nor is the numbered setting used:
// the road waits for a profile); another machine's profile is not served.
TEST_F(ApplicationServeurEssai, ProfilNommeServiSurLePortDuProfil) {
  // A port free a moment ago.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse), 0);
  socklen_t longueur = sizeof adresse;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&adresse), &longueur);
  const std::uint16_t libre = ntohs(adresse.sin_port);
  ::close(s);
  portDesProfils = IntToStr(libre);
  // Profile 11 alone (two profiles may not share a port): the number of the
  // settings, 10, is not looked for.
  profilsControleur = {11};
  application->ProfilDemande = "Profil 11";
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
  EXPECT_EQ(NumeroProfilServeurCourant(), 11);
  EXPECT_EQ(application->ServeurDonnees().IdentProfil, 11);
  EXPECT_EQ(prets, std::vector<std::uint16_t>{libre});
  EXPECT_TRUE(application->ProfilDemande.empty());
}

// The user the road logged in as must administer the profile served: else
// the data server does not start (the refusal shown and logged), nothing is
// served, and the road tries again after its back-off.
TEST_F(ApplicationServeurEssai, ActivationRefuseeSansLesDroitsDAdministrateurDuProfil) {
  profilsControleur = {11};
  admDesProfils = false;
  application->ProfilDemande = "Profil 11";
  Demarrer();
  ASSERT_TRUE(AttendreReprise()) << Journal();
  EXPECT_FALSE(application->ServeurDonnees().TcpActif());
  EXPECT_TRUE(prets.empty());
  const String refus = TexteCle("EslPrincipalAccesImpossible") + " : " + TexteCle("EslPrincipalVosDroitsInsuff");
  EXPECT_NE(std::find(journal.begin(), journal.end(), refus), journal.end()) << Journal();
  EXPECT_NE(std::find(journal.begin(), journal.end(),
                      "Démarrage du serveur de données refusé : droits d'administrateur insuffisants"_cp),
            journal.end());
  EXPECT_EQ(application->Administrateur().AdministrateurConnecte, 2) << "ADM, the road's user";
}

// Stopping the data server or cutting the controller's link, once the road's
// user no longer administers the profile served: both refused, nothing
// changes; back in its rights, the link is cut.
TEST_F(ApplicationServeurEssai, ArretEtDeconnexionRefusesSansLesDroitsRienNeChange) {
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
  TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
  ASSERT_TRUE(base.ChercherAffectation(100));
  const TypeAffectationUtilisateur affectation = base.AffectationCourante();
  ASSERT_TRUE(base.SupprimerAffectationCourante());
  journal.clear();

  EXPECT_FALSE(application->FermerPlanning());
  EXPECT_TRUE(application->ServeurDonnees().TcpActif());
  EXPECT_EQ(NumeroProfilServeurCourant(), 10);
  application->BasculerRechercheControleur();
  tcp_test::Tourner(boucle, 20);
  EXPECT_TRUE(application->ClientControleur().TcpActif());
  EXPECT_EQ(application->Etat(), TEtatServeur::ServeurActif);
  const std::vector<String> refus = {
      TexteCle("EslPrincipalAccesImpossible") + " : " + TexteCle("EslPrincipalVosDroitsInsuff"),
      "Arrêt du serveur de données refusé : droits d'administrateur insuffisants"_cp,
      TexteCle("EslPrincipalAccesImpossible") + " : " + TexteCle("EslPrincipalVosDroitsInsuff"),
      "Déconnexion du contrôleur refusée : droits d'administrateur insuffisants"_cp};
  EXPECT_EQ(journal, refus) << Journal();

  ASSERT_TRUE(base.InsererAffectation(affectation));
  application->BasculerRechercheControleur();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::RechercheSuspendue)) << Journal();
  EXPECT_FALSE(application->ClientControleur().TcpActif());
}

TEST_F(ApplicationServeurEssai, ProfilNommeInconnuSignaleUneFoisEtPasEssayeDeNouveau) {
  application->ProfilDemande = "Inconnu";
  Demarrer();
  const String message = Format(TexteCle("VrServeurPrincipalFormatProfilInconnu"), {String("Inconnu")});
  // Looked up once the controller's profiles came.
  ASSERT_TRUE(Attendre([&] { return std::count(journal.begin(), journal.end(), message) > 0; })) << Journal();
  EXPECT_EQ(application->Etat(), TEtatServeur::EnCoursDeSelectionDePlanning);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), message), 1) << Journal();
  // A later change of the users base chooses nothing by itself.
  TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
  TypeProfilServeur profil;
  InitialiserProfilServeur(profil);
  profil.Numero = 12;
  profil.Nom = "Inconnu";
  ASSERT_TRUE(base.InsererProfilServeur(profil));
  application->ClientControleur().OnChangementUtilisateur(&application->ClientControleur());
  tcp_test::Tourner(boucle, 30);
  EXPECT_EQ(application->Etat(), TEtatServeur::EnCoursDeSelectionDePlanning);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), message), 1);
  EXPECT_FALSE(application->ServeurDonnees().TcpActif());
  EXPECT_EQ(NumeroProfilServeurCourant(), 0);
}

TEST_F(ApplicationServeurEssai, ProfilNommeDUneAutreMachineRefuse) {
  hoteDesProfils = "une-autre-machine";
  application->ProfilDemande = "Profil 10";
  Demarrer();
  const String message = Format(TexteCle("VrServeurPrincipalFormatChargementProfilImpossible"), {String("Profil 10")});
  ASSERT_TRUE(Attendre([&] { return std::count(journal.begin(), journal.end(), message) > 0; })) << Journal();
  tcp_test::Tourner(boucle, 30);
  EXPECT_EQ(application->Etat(), TEtatServeur::EnCoursDeSelectionDePlanning);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), message), 1) << Journal();
  EXPECT_EQ(NumeroProfilServeurCourant(), 0);
  EXPECT_FALSE(application->ServeurDonnees().TcpActif());
}

// Without stored credentials a headless server says so once and waits with
// the controller's link open; a login entered then goes through at once.
TEST_F(ApplicationServeurEssai, SansIdentifiantsAttendUnLoginPuisLeTransmet) {
  registre.SupprimerValeurMachine("CodeService");
  registre.SupprimerValeurMachine("LoginService");
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::EnCoursDeSaisieDuLogin)) << Journal();
  for (int i = 0; i < 5; ++i) {
    horloge.Avancer(60000);
    tcp_test::Tourner(boucle, 10);
  }
  EXPECT_EQ(application->Etat(), TEtatServeur::EnCoursDeSaisieDuLogin);
  EXPECT_EQ(controleur->identifications, 0);
  EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                          [](const String& l) { return l.rfind("Aucun identifiant", 0) == 0; }),
            1)
      << Journal();
  application->SaisirLogin("adm", "adm");
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
  EXPECT_EQ(controleur->identifications, 1);
  for (const String& ligne : journal) EXPECT_EQ(ligne.find("adm\""), String::npos) << Cp1252VersUtf8(ligne);
}

// The user the server logged in as is the users table's current record once
// the controller's users have come, and again after each change of them,
// wherever the cursor stood: the administration screens read it there.
// Both ways the credentials come: stored in the settings, or entered.
struct CasUtilisateurConnecte {
  const char* nom;
  bool enregistres;
};

class UtilisateurConnecte : public ApplicationServeurEssai,
                            public ::testing::WithParamInterface<CasUtilisateurConnecte> {};

TEST_P(UtilisateurConnecte, DevientEtRedevientLUtilisateurCourantDeLaBase) {
  if (!GetParam().enregistres) {
    registre.SupprimerValeurMachine("CodeService");
    registre.SupprimerValeurMachine("LoginService");
  }
  Demarrer();
  if (!GetParam().enregistres) {
    ASSERT_TRUE(AttendreEtat(TEtatServeur::EnCoursDeSaisieDuLogin)) << Journal();
    application->SaisirLogin("adm", "adm");
  }
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
  TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
  // The stand-in sends ADM first, then MOD: the last one in is not ADM.
  ASSERT_TRUE(Attendre([&] {
    const TPositionSauvee position(base.TableUtilisateurs());
    return base.ChercherUtilisateurParCode("MOD");
  }));
  tcp_test::Tourner(boucle, 20);
  EXPECT_EQ(String(base.UtilisateurCourant().Code.Chaine()), "ADM");

  // MOD changed at the controller while the cursor stands on it.
  ASSERT_TRUE(base.ChercherUtilisateurParCode("MOD"));
  TypeUtilisateur mod = base.UtilisateurCourant();
  mod.Nom = "Modifie";
  TSerializationTypeUtilisateurCrypte forme;
  UtilisateurEnFormeCryptee(mod, forme);
  forme.MotDePasse.SetCode(TMotDePasse("mod").Code());
  TFormatterUtilisateur octets;
  forme.Ecrire(octets);
  ASSERT_FALSE(controleur->etats.empty());
  controleur->tcp.EnvoyerUtilisateur(controleur->tcp.DestinataireClient(controleur->etats.begin()->first),
                                     octets.Octets());
  ASSERT_TRUE(Attendre([&] {
    const TPositionSauvee position(base.TableUtilisateurs());
    return base.ChercherUtilisateurParCode("MOD") && String(base.UtilisateurCourant().Nom.Chaine()) == "Modifie";
  }));
  tcp_test::Tourner(boucle, 20);
  EXPECT_EQ(String(base.UtilisateurCourant().Code.Chaine()), "ADM");
}

INSTANTIATE_TEST_SUITE_P(ApplicationServeur, UtilisateurConnecte,
                         ::testing::Values(CasUtilisateurConnecte{"IdentifiantsEnregistres", true},
                                           CasUtilisateurConnecte{"LoginSaisi", false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A controller of another version is refused once: the road stops there
// (no try however long one waits) until the connect operation. Its own
// version's controller is accepted, and learns the server's version.
TEST_F(ApplicationServeurEssai, ControleurDUneAutreVersionRefuseUneFoisJusquALOperationDeConnexion) {
  int connexions = 0;
  controleur->tcp.RemplirHostServeur = {[](void* d, TypeEnvoiHostServeur& h) {
                                          ++*static_cast<int*>(d);
                                          h.Version = TypeVersion::De("", 6, 0, 6);
                                        },
                                        &connexions};
  Demarrer();
  ASSERT_TRUE(Attendre([&] { return application->RefusControleur(); })) << Journal();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::RechercheSuspendue)) << Journal();
  EXPECT_NE(std::find(journal.begin(), journal.end(), TexteCle("VrServeurPrincipalNouveauVersionsIncompatibles")),
            journal.end());
  for (int i = 0; i < 10; ++i) {
    horloge.Avancer(60000);
    tcp_test::Tourner(boucle, 5);
  }
  EXPECT_EQ(connexions, 1);
  EXPECT_EQ(application->Etat(), TEtatServeur::RechercheSuspendue);
  EXPECT_FALSE(application->ServeurDonnees().TcpActif());

  controleur->tcp.RemplirHostServeur = {[](void* d, TypeEnvoiHostServeur& h) {
                                          ++*static_cast<int*>(d);
                                          h.Version = TypeVersion::De("", 6, 0, 7);
                                        },
                                        &connexions};
  application->BasculerRechercheControleur();
  EXPECT_FALSE(application->RefusControleur());
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
  EXPECT_EQ(connexions, 2);
  // Connected, the same operation suspends the search.
  application->BasculerRechercheControleur();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::RechercheSuspendue)) << Journal();
  EXPECT_FALSE(application->ClientControleur().TcpActif());
  horloge.Avancer(60000);
  tcp_test::Tourner(boucle, 20);
  EXPECT_EQ(connexions, 2);

  TypeEnvoiHostClient host{};
  application->ClientControleur().RemplirHostClient(host);
  TypeVersion version;
  std::memcpy(&version, &host.Version, sizeof version);
  EXPECT_EQ(version.Partie1, 6u);
  EXPECT_EQ(version.Partie2, 0u);
  EXPECT_EQ(version.Partie3, 7u);
  EXPECT_EQ(version.Partie4, 2u);
}

// The controller black-lists this server for two minutes: the data server
// stops, the search is suspended, and the road starts again by itself when
// the black-listing ends. An address it refuses suspends the search for good.
TEST_F(ApplicationServeurEssai, ListeNoireArreteLeServeurEtLaRouteRepartASaFin) {
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
  const std::int32_t lien = application->ClientControleur().IdentConnexion();
  ASSERT_NE(lien, 0);
  controleur->tcp.EnvoyerDeconnexion(controleur->tcp.DestinataireClient(lien), MDA_AdresseIpBlacklistee,
                                     2.0 / 1440.0);
  ASSERT_TRUE(AttendreEtat(TEtatServeur::RechercheSuspendue)) << Journal();
  EXPECT_TRUE(application->RefusControleur());
  EXPECT_FALSE(application->ServeurDonnees().TcpActif());
  // Told in a box that closes by itself after ten seconds.
  EXPECT_NE(std::find(journal.begin(), journal.end(),
                      TexteCle("EcrNetClientBlacklistageSurControleurTitre") + " : " +
                          TexteCle("EcrNetClientBlacklistageSurControleur")),
            journal.end())
      << Journal();
  EXPECT_EQ(delais, std::vector<std::int32_t>{10000});
  const int identifications = controleur->identifications;
  horloge.Avancer(60000);
  tcp_test::Tourner(boucle, 30);
  EXPECT_EQ(application->Etat(), TEtatServeur::RechercheSuspendue);
  EXPECT_EQ(controleur->identifications, identifications);
  horloge.Avancer(60000);
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
  EXPECT_FALSE(application->RefusControleur());
  EXPECT_TRUE(application->ServeurDonnees().TcpActif());

  controleur->tcp.EnvoyerDeconnexion(
      controleur->tcp.DestinataireClient(application->ClientControleur().IdentConnexion()), MDA_AdresseIpInterdite,
      0);
  ASSERT_TRUE(AttendreEtat(TEtatServeur::RechercheSuspendue)) << Journal();
  EXPECT_TRUE(application->RefusControleur());
  horloge.Avancer(10 * 60000);
  tcp_test::Tourner(boucle, 30);
  EXPECT_EQ(application->Etat(), TEtatServeur::RechercheSuspendue);
}

// The state's names, "???" out of range; an inactive data server without the
// controller's link is the suspended search.
TEST_F(ApplicationServeurEssai, NomsDesEtatsEtServeurInactifSansControleurDevientRechercheSuspendue) {
  const std::vector<const char*> noms = {
      "SuspendreRecherche", "RechercheSuspendue", "DeconnecteDuControleur", "EnRechercheDuControleur",
      "ControleurTrouve", "EnCoursDeConnexion", "ConnecteAuControleur", "ConnexionPrete", "EnCoursDeSaisieDuLogin",
      "LoginSaisi", "EnCoursDeLogin", "Logue", "EnCoursDeSelectionDePlanning", "PlanningSelectionne",
      "EnCoursDeChargementBase", "BaseChargee", "ServeurInactif", "ServeurAActiver", "???", "???",
      "EnCoursDActivation", "EnCoursDeReactivation", "ServeurActif", "???"};
  for (std::size_t i = 0; i < noms.size(); ++i)
    EXPECT_STREQ(TexteEtatConnexion(TEtatServeur(i)), noms[i]) << i;
  EXPECT_STREQ(TexteEtatConnexion(TEtatServeur(255)), "???");

  application->ChangerEtat(TEtatServeur::EnCoursDActivation);
  journal.clear();
  application->ChangerEtat(TEtatServeur::ServeurInactif);
  EXPECT_EQ(application->Etat(), TEtatServeur::RechercheSuspendue);
  EXPECT_EQ(journal, std::vector<String>{"Changement d'état EnCoursDActivation -> RechercheSuspendue"_cp});
}

TEST_F(ApplicationServeurEssai, ProfilAbsentAttendQueLaBaseDesUtilisateursLApporte) {
  profilsControleur = {11};
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::EnCoursDeSelectionDePlanning));
  tcp_test::Tourner(boucle, 50);
  EXPECT_FALSE(application->ServeurDonnees().TcpActif());
  EXPECT_TRUE(prets.empty());

  // The controller creates profile 10: [created][server profiles][number][record].
  OctetsV ordre = {0, 1, 0, 0, 0, 10, 0, 0, 0};
  const OctetsV profil = Profil(10);
  ordre.insert(ordre.end(), profil.begin(), profil.end());
  controleur->Envoyer(application->ClientControleur().IdentConnexion(), CM_ENVOYER_ORDRE_MODIF_UTIL, ordre);
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << TexteEtatConnexion(application->Etat()) << Journal();
  EXPECT_EQ(prets.size(), 1u);
}

// --- failures on the road: the data server stays closed and the road waits

struct CasEchec {
  const char* nom;
  void (*preparer)(ApplicationServeurEssai& f, ComposantRegistre::TRegistre& registre);
  // The step where the road hangs until its time limit, Attente when a
  // refusal ends it at once.
  TEtatServeur bloqueEn;
};

class EchecRoute : public ApplicationServeurEssai, public ::testing::WithParamInterface<CasEchec> {};

TEST_P(EchecRoute, ServeurDeDonneesFermeEtNouvelEssaiPlanifie) {
  application->DelaiRepriseMinMs = 1000;
  GetParam().preparer(*this, registre);
  Demarrer();
  const TEtatServeur bloqueEn = GetParam().bloqueEn;
  if (bloqueEn != TEtatServeur::DeconnecteDuControleur) {
    ASSERT_TRUE(AttendreEtat(bloqueEn));
    tcp_test::Tourner(boucle, 50);
    EXPECT_EQ(application->Etat(), bloqueEn);
    horloge.Avancer(application->DelaiEtapeMs);
  }
  ASSERT_TRUE(AttendreReprise()) << TexteEtatConnexion(application->Etat()) << Journal();
  EXPECT_FALSE(application->ServeurDonnees().TcpActif());
  EXPECT_FALSE(application->ClientControleur().TcpActif());
  EXPECT_TRUE(prets.empty());
  EXPECT_EQ(application->DelaiReprise(), 2000u);
}

INSTANTIATE_TEST_SUITE_P(
    ApplicationServeur, EchecRoute,
    ::testing::Values(
        CasEchec{"MotDePasseFaux",
                 [](ApplicationServeurEssai&, ComposantRegistre::TRegistre&) {
                   // The controller's challenge does not decipher: a refusal,
                   // told at once rather than at the step's time limit.
                   ASSERT_EQ(EnregistrerMotDePasseService(kCle, "faux"), nullptr);
                 },
                 TEtatServeur::DeconnecteDuControleur},
        CasEchec{"LoginRefuse",
                 [](ApplicationServeurEssai& f, ComposantRegistre::TRegistre&) {
                   ControleurEssai& c = *f.controleur;
                   c.statutLogin = NonAutorise;
                   c.resultatLogin = GroupeRefuse;
                 },
                 TEtatServeur::DeconnecteDuControleur},
        // Another version of the controller stops the road instead:
        // ControleurDUneAutreVersionRefuseUneFoisJusquALOperationDeConnexion.
        CasEchec{"ControleurAbsent",
                 [](ApplicationServeurEssai& f, ComposantRegistre::TRegistre&) {
                   f.controleur->tcp.Desactiver(MDA_Aucun, false);
                 },
                 TEtatServeur::DeconnecteDuControleur},
        CasEchec{"ControleurMuet",
                 [](ApplicationServeurEssai& f, ComposantRegistre::TRegistre&) {
                   // Connections are accepted and never numbered.
                   f.controleur->tcp.SurConnexion = {
                       [](void*, TCommunicationTcp*, std::int32_t, std::int32_t) {}, nullptr};
                 },
                 TEtatServeur::ConnecteAuControleur}),
    [](const auto& info) { return std::string(info.param.nom); });

// The login's answers: granted goes on to the users base; already logged
// in, a wrong password or an unknown login are told and tried again after
// the wait, never at once.
struct CasReponseLogin {
  const char* nom;
  TypeStatutConnection statut;
  TypeResultatReponseLogin resultat;
  const char* cle;  // the text told; null: none
};

class ReponsesLogin : public ApplicationServeurEssai, public ::testing::WithParamInterface<CasReponseLogin> {};

TEST_P(ReponsesLogin, EtatEtMessageSelonLaReponse) {
  const CasReponseLogin& cas = GetParam();
  application->DelaiRepriseMinMs = 1000;
  controleur->statutLogin = cas.statut;
  controleur->resultatLogin = cas.resultat;
  Demarrer();
  if (cas.resultat == LoginOk) {
    ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
    return;
  }
  ASSERT_TRUE(AttendreReprise()) << Journal();
  if (cas.cle) {
    const String attendu = cas.resultat == UtilisateurDejaLogue
                               ? TexteCle(cas.cle)
                               : TexteCle("VrServeurPrincipalNouveauEchecIdentification") + " : " + TexteCle(cas.cle);
    EXPECT_NE(std::find(journal.begin(), journal.end(), attendu), journal.end()) << Journal();
  }
  const int identifications = controleur->identifications;
  tcp_test::Tourner(boucle, 50);
  EXPECT_EQ(controleur->identifications, identifications) << "sent again at once";
  horloge.Avancer(1000);
  ASSERT_TRUE(Attendre([&] { return controleur->identifications == identifications + 1; })) << Journal();
}

INSTANTIATE_TEST_SUITE_P(
    ApplicationServeur, ReponsesLogin,
    ::testing::Values(CasReponseLogin{"Accepte", AutoriseModif, LoginOk, nullptr},
                      CasReponseLogin{"DejaLogue", NonAutorise, UtilisateurDejaLogue,
                                      "VrServeurPrincipalNouveauLoginDejaLogue"},
                      CasReponseLogin{"MotDePasseIncorrect", NonAutorise, MotDePasseIncorrect,
                                      "VrServeurPrincipalNouveauLoginIncorrect"},
                      CasReponseLogin{"LoginInconnu", NonAutorise, LoginInconnu,
                                      "VrServeurPrincipalNouveauLoginIncorrect"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ApplicationServeurEssai, EssaisEspacesDuDoubleJusquAuMaximum) {
  application->DelaiRepriseMinMs = 1000;
  application->DelaiRepriseMaxMs = 4000;
  controleur->statutLogin = NonAutorise;
  controleur->resultatLogin = GroupeRefuse;
  Demarrer();
  for (std::uint32_t attente : {1000u, 2000u, 4000u, 4000u}) {
    ASSERT_TRUE(AttendreReprise());
    const int identifications = controleur->identifications;
    horloge.Avancer(attente - 1);
    tcp_test::Tourner(boucle, 30);
    EXPECT_EQ(controleur->identifications, identifications) << attente;
    horloge.Avancer(1);
    ASSERT_TRUE(Attendre([&] { return controleur->identifications == identifications + 1; })) << attente;
  }
}

TEST_F(ApplicationServeurEssai, ControleurPerduPuisRevenuSansFermerLeServeurDeDonnees) {
  application->DelaiRepriseMinMs = 1000;
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif));
  const std::uint16_t port = portControleur;
  controleur.reset();
  ASSERT_TRUE(AttendreReprise());
  EXPECT_TRUE(application->ServeurDonnees().TcpActif());
  EXPECT_FALSE(application->ControleurConnecte());

  DemarrerControleur(IntToStr(port));
  horloge.Avancer(1000);
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif));
  EXPECT_EQ(prets.size(), 1u);
  EXPECT_EQ(application->DelaiReprise(), 1000u);
}

TEST_F(ApplicationServeurEssai, ControleurPerduSesProfilsRetiresEnAnnoncantChaqueSuppression) {
  profilsControleur = {10, 11};
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif));
  TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
  std::vector<std::pair<int, std::int32_t>> annonces;
  base.NotificationsProfilsServeurs.Ajouter(this, [&](TypeGenreModif genre, std::int32_t numero,
                                                      const TypeProfilServeur*) {
    annonces.emplace_back(genre, numero);
  });
  controleur.reset();
  ASSERT_TRUE(AttendreReprise());
  base.NotificationsProfilsServeurs.Retirer(this);
  // Each one told, so that the data server's clients hear of it too.
  EXPECT_EQ(annonces, (std::vector<std::pair<int, std::int32_t>>{{GM_Suppression, 10}, {GM_Suppression, 11}}));
  EXPECT_FALSE(base.ChercherProfilServeur(10));
  EXPECT_FALSE(base.ChercherProfilServeur(11));
  // The data server stays, and its clients with it.
  EXPECT_TRUE(application->ServeurDonnees().TcpActif());
}

TEST_F(ApplicationServeurEssai, ArretFermeToutEtNeRepartPlus) {
  application->DelaiRepriseMinMs = 1000;
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif));
  application->Arreter();
  EXPECT_EQ(application->Etat(), TEtatServeur::RechercheSuspendue);
  EXPECT_FALSE(application->ServeurDonnees().Actif());
  EXPECT_FALSE(application->ClientControleur().Actif());
  const int identifications = controleur->identifications;
  horloge.Avancer(60000);
  tcp_test::Tourner(boucle, 50);
  EXPECT_EQ(application->Etat(), TEtatServeur::RechercheSuspendue);
  EXPECT_EQ(controleur->identifications, identifications);
}

// The end writes the connection settings as they stand into both hives,
// under the program key, and the next start reads them back.
TEST_F(ApplicationServeurEssai, FinEcritLesReglagesDeConnexionDansLesDeuxRuches) {
  registre.EcrireEntierMachine("Port UDP Envoi", 5001);
  registre.EcrireEntierUtilisateur("Port TCP Envoi", 5002);
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
  horloge.FixerDateHeure(EncoderDateHeure(2026, 12, 17, 8, 9, 10));
  application->Fermer();
  for (registre::TRuche ruche : {registre::TRuche::Machine, registre::TRuche::Utilisateur}) {
    const bool machine = ruche == registre::TRuche::Machine;
    SCOPED_TRACE(machine ? "machine" : "utilisateur");
    auto texte = [&](const String& nom) {
      return machine ? registre.LireChaineMachine(nom, "<absent>") : registre.LireChaineUtilisateur(nom, "<absent>");
    };
    auto entier = [&](const String& nom) {
      return machine ? registre.LireEntierMachine(nom, -1) : registre.LireEntierUtilisateur(nom, -1);
    };
    EXPECT_EQ(texte("Derniere Sauvegarde"), "17/12/2026 08:09:10");
    // The older integer, read since the port was a number; the TCP one gave
    // way to the text.
    EXPECT_EQ(texte("Port UDP Controleur"), "5001");
    EXPECT_EQ(texte("Port TCP Controleur"), IntToStr(portControleur));
    EXPECT_EQ(entier("Activer Recherche UDP"), 0);
    EXPECT_EQ(texte("Parametres Ip Fixe"), "127.0.0.1");
    EXPECT_EQ(entier("Charger base"), 0);
    EXPECT_EQ(texte("Dernière base"_cp), "");
    for (const char* nom : {"Port UDP Envoi", "Port TCP Envoi"})
      EXPECT_FALSE(registre::LireValeur(ruche, CleReglagesServeur(kCle), nom)) << nom;
  }
  // Once only: the destruction writes nothing more.
  registre.EcrireChaineMachine("Parametres Ip Fixe", "127.0.0.4");
  application.reset();
  EXPECT_EQ(registre.LireChaineMachine("Parametres Ip Fixe", ""), "127.0.0.4");
}

// --- the users base's requests go to the controller once logged in

TEST_F(ApplicationServeurEssai, DemandeDeLaBaseDesUtilisateursPasseParLeControleurUneFoisLogue) {
  controleur->tcp.EnregistrerMessage(
      CM_CREER_UTILISATEUR, "CM_CREER_UTILISATEUR",
      +[](void* d, const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
          const std::uint8_t* donnees, std::int32_t) {
        auto* f = static_cast<ApplicationServeurEssai*>(d);
        f->codesCrees.push_back(String(reinterpret_cast<const char*>(donnees + 1), std::size_t(donnees[0])));
        f->controleur->tcp.RepondreOrdreUtilisateur(f->controleur->tcp.DestinataireClient(origine.Numero), 1,
                                                     taille == 4 ? 42 : 0);
        return true;
      },
      this, 0, 100);
  TClientBaseUtilisateurs& client = *ClientBaseUtilisateursProcessus();
  EXPECT_FALSE(client.CreerUtilisateur("NEW"));
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif));
  EXPECT_TRUE(codesCrees.empty());
  EXPECT_TRUE(client.CreerUtilisateur("NEW"));
  EXPECT_EQ(codesCrees, std::vector<String>{"NEW"});
}

// --- the data server's clients


// Without its controller the data server serves on for 30 minutes of the
// loop's clock: its identified clients hear of the stop at once (kind 1,
// value 30, no text) and after the minute that takes the count from 6 to 5
// (value 5); at 0 it stops. A controller back before stops the count.
class CompteARebours : public ApplicationServeurEssai {
 public:
  void SetUp() override {
    ApplicationServeurEssai::SetUp();
    // The road waits longer than the countdown: its tries do not come in.
    application->DelaiRepriseMinMs = application->DelaiRepriseMaxMs = 40 * 60000;
    // The profile serves a base: in service while the data server serves.
    baseDesProfils = dossierBase.Chemin() + "/Lycee.SMP";
    Demarrer();
    ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
    for (auto* c : {&identifie, &anonyme}) {
      *c = std::make_unique<ClientBureau>(boucle, prets.at(0));
      ClientBureau& client = **c;
      client.session.SurReceptionMessage = [&client](const TypeMessageStr& m) {
        client.messages.push_back({m.Genre, m.Valeur, m.Texte.Chaine()});
        return true;
      };
      client.session.Activer(kGenreTcp);
      ASSERT_TRUE(Attendre([&] { return client.session.IdentConnexion() != 0; }));
    }
    identifie->session.Identifier(0, "ADM", "adm", "ADMlogin", "");
    ASSERT_TRUE(Attendre([&] { return !identifie->logins.empty(); }));
    ASSERT_EQ(identifie->logins[0].second, LoginOk);
    portPerdu = portControleur;
    controleur.reset();
    ASSERT_TRUE(AttendreReprise()) << Journal();
    ASSERT_TRUE(Attendre([&] { return !identifie->messages.empty(); })) << Journal();
  }
  void TearDown() override {
    identifie.reset();
    anonyme.reset();
    ApplicationServeurEssai::TearDown();
  }
  // Minutes of the loop's clock, each pumped until the loop has run it.
  void Minutes(int n) {
    for (int i = 0; i < n; ++i) {
      horloge.Avancer(60000);
      tcp_test::Tourner(boucle, 5);
    }
  }
  TDossierTemporaire dossierBase;
  std::unique_ptr<ClientBureau> identifie, anonyme;
  std::uint16_t portPerdu = 0;
};

TEST_F(CompteARebours, AvertiATrenteEtCinqMinutesPuisArreteATrente) {
  // At once: value 30, to the identified client only.
  EXPECT_EQ(identifie->messages, (std::vector<ClientBureau::Message>{{1, 30, ""}}));
  EXPECT_EQ(application->CompteurArret(), 30);
  // 24 minutes: the count is at 6, nothing more sent.
  Minutes(24);
  EXPECT_EQ(application->CompteurArret(), 6);
  EXPECT_EQ(identifie->messages.size(), 1u);
  EXPECT_TRUE(application->ServeurDonnees().TcpActif());
  // The 25th takes it from 6 to 5: value 5.
  Minutes(1);
  ASSERT_TRUE(Attendre([&] { return identifie->messages.size() == 2; }));
  EXPECT_EQ(identifie->messages[1], (ClientBureau::Message{1, 5, ""}));
  Minutes(4);
  EXPECT_TRUE(application->ServeurDonnees().TcpActif()) << "stopped a minute early";
  Minutes(1);
  // The stop state's step ends the search.
  ASSERT_TRUE(AttendreEtat(TEtatServeur::RechercheSuspendue)) << Journal();
  EXPECT_FALSE(application->ServeurDonnees().TcpActif());
  EXPECT_EQ(application->CompteurArret(), 0);
  EXPECT_TRUE(anonyme->messages.empty()) << "a connection not identified was warned";
  // The search stops with it, by the stop state.
  EXPECT_EQ(application->Etat(), TEtatServeur::RechercheSuspendue);
  const String suspension = " -> SuspendreRecherche";
  EXPECT_NE(std::find_if(journal.begin(), journal.end(),
                         [&](const String& l) {
                           return l.size() > suspension.size() &&
                                  l.compare(l.size() - suspension.size(), suspension.size(), suspension) == 0;
                         }),
            journal.end())
      << Journal();
  EXPECT_FALSE(application->ClientControleur().Actif());
  // Nothing more once stopped, not even a try of the road.
  DemarrerControleur(IntToStr(portPerdu));
  Minutes(50);
  EXPECT_EQ(identifie->messages.size(), 2u);
  EXPECT_EQ(application->Etat(), TEtatServeur::RechercheSuspendue);
  EXPECT_EQ(controleur->identifications, 0);
}

TEST_F(CompteARebours, ControleurRevenuArreteLeCompteEtLeServeurSertToujours) {
  Minutes(12);
  EXPECT_EQ(application->CompteurArret(), 18);
  DemarrerControleur(IntToStr(portPerdu));
  application->DelaiRepriseMinMs = 1000;
  horloge.Avancer(40 * 60000 - 12 * 60000);
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
  EXPECT_EQ(application->CompteurArret(), 0);
  // The profile lost with the controller goes back to it: not in service,
  // then in use by this machine, then in service again.
  ASSERT_EQ(controleur->profilsModifies.size(), 3u) << Journal();
  for (const TypeProfilServeur& p : controleur->profilsModifies) EXPECT_EQ(p.Numero, 10);
  EXPECT_EQ(controleur->profilsModifies[0].BaseEnService, 0);
  EXPECT_EQ(controleur->profilsModifies[1].PlanningCharge, 1);
  EXPECT_EQ(controleur->profilsModifies[1].BaseEnService, 0);
  EXPECT_EQ(controleur->profilsModifies[2].PlanningCharge, 1);
  EXPECT_EQ(controleur->profilsModifies[2].BaseEnService, 1);
  Minutes(30);
  EXPECT_TRUE(application->ServeurDonnees().TcpActif());
  EXPECT_EQ(identifie->messages.size(), 1u);
  // A second loss counts from 30 again.
  controleur.reset();
  ASSERT_TRUE(Attendre([&] { return identifie->messages.size() == 2; })) << Journal();
  EXPECT_EQ(identifie->messages[1], (ClientBureau::Message{1, 30, ""}));
  EXPECT_EQ(application->CompteurArret(), 30);
}

struct CommandeVue {
  std::uint32_t code, valeur;
  OctetsV parametres;
  String utilisateur;
  bool operator==(const CommandeVue&) const = default;
};

TEST_F(ApplicationServeurEssai, RequeteDUnClientLogueExecuteeParLeDispatcheurPourLuiEtRepondue) {
  std::vector<CommandeVue> vues;
  ContextePlanning().Commandes.EnregistrerExecuteur(
      kModulePays, [&](std::uint32_t code, std::uint32_t valeur, std::uint32_t taille, const std::uint8_t* p) {
        vues.push_back({code, valeur, OctetsV(p, p + taille), ContexteRequete().CodeUtilisateurCourant.Chaine()});
        return true;
      });
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif));
  ClientBureau client(boucle, prets.at(0));
  client.session.Activer(kGenreTcp);
  ASSERT_TRUE(Attendre([&] { return client.session.IdentConnexion() != 0; }));
  // Another account than the service's: the login goes through the
  // controller. ADM's group on the served profile holds the rights to
  // change data (MOD, without an assignment, holds none and is refused
  // before the dispatcher).
  client.session.Identifier(0, "ADM", "adm", "ADMlogin", "");
  ASSERT_TRUE(Attendre([&] { return !client.logins.empty(); }));
  ASSERT_EQ(client.logins[0], (std::pair<std::uint8_t, std::uint8_t>{AutoriseModif, LoginOk}));

  client.session.Tcp()->EnvoyerRequete(client.session.Tcp()->DestinataireConnexion(0), 0x80280100, 7, OctetsV{1, 2, 3});
  ASSERT_TRUE(Attendre([&] { return !client.reponses.empty(); }));
  EXPECT_EQ(vues, (std::vector<CommandeVue>{{0x80280100, 7, {1, 2, 3}, "ADM"}}));
  // Nothing answered it on the way: the dispatcher's result byte, without data.
  EXPECT_EQ(client.reponses, std::vector<OctetsV>{{1}});
  EXPECT_EQ(ContexteRequete().CodeRequeteCourante, 0u);
}

// Requests sent together are read in one pass and their answers leave
// together: each request still gets exactly one answer, in the order sent.
TEST_F(ApplicationServeurEssai, RequetesEnvoyeesEnsembleRecoiventChacuneUneReponseDansLOrdre) {
  ContextePlanning().Commandes.EnregistrerExecuteur(
      kModulePays, [](std::uint32_t code, std::uint32_t valeur, std::uint32_t, const std::uint8_t*) {
        const std::uint8_t octet = std::uint8_t(valeur);
        RepondreRequete(code, 1, std::span<const std::uint8_t>(&octet, 1), true);
        return true;
      });
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif));
  ClientBureau client(boucle, prets.at(0));
  client.session.Activer(kGenreTcp);
  ASSERT_TRUE(Attendre([&] { return client.session.IdentConnexion() != 0; }));
  // ADM: MOD holds no right to change data here and would be refused.
  client.session.Identifier(0, "ADM", "adm", "ADMlogin", "");
  ASSERT_TRUE(Attendre([&] { return !client.logins.empty(); }));
  std::vector<OctetsV> attendues;
  for (std::uint8_t v = 1; v <= 6; ++v) {
    client.session.Tcp()->EnvoyerRequete(client.session.Tcp()->DestinataireConnexion(0), 0x80280100, v, OctetsV{});
    attendues.push_back({1, v});
  }
  ASSERT_TRUE(Attendre([&] { return client.reponses.size() >= attendues.size(); }));
  // A little more of the loop: no answer comes twice.
  for (int i = 0; i < 20; ++i) boucle.TraiterMessages();
  EXPECT_EQ(client.reponses, attendues);
}

// The base the application hands out as base 0 during a test.
TNetBase* g_baseOuverte = nullptr;

TEST_F(ApplicationServeurEssai, UnOrdreQueLaBaseOuverteEnregistreVaAuxClientsUneFoisLeServeurActif) {
  TNetBase base(TypeVersion{});
  g_baseOuverte = &base;
  GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? g_baseOuverte : nullptr; };
  EnregistrerClasse(TNotificationBase::Classe());
  // A desktop client runs what its server sends it (a peer of unknown kind to it).
  TOrdresAutorises::Autoriser(GP_Inconnu, TNotificationBase::Classe());
  TNotificationBase::Traitees = 0;
  struct Nettoyage {
    ~Nettoyage() {
      TSingletonRamasseMiettes::Executer();
      TGestionnaireTypesInterlocuteur::Finaliser();
      TOrdresAutorises::Retirer(GP_Inconnu, TNotificationBase::Classe());
      GlobalesBase().FournisseurNetBase = nullptr;
      g_baseOuverte = nullptr;
    }
  } nettoyage;

  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif));
  // Once serving, the data server follows that one event of the open base.
  EXPECT_EQ(base.ListeDe(&application->ServeurDonnees()).Ids, std::vector<TypeEventId>{EvenementDonneeEnregistree});

  ClientBureau client(boucle, prets.at(0));
  client.session.Activer(kGenreTcp);
  ASSERT_TRUE(Attendre([&] { return client.session.IdentConnexion() != 0; }));
  client.session.Identifier(0, "MOD", "mod", "MODlogin", "");
  ASSERT_TRUE(Attendre([&] { return !client.logins.empty(); }));

  // The order's interlocutor posts through the data server.
  TTypeInterlocuteur* type = TGestionnaireTypesInterlocuteur::TypeInterlocuteur(TTypeInterlocuteurApplication::Classe());
  auto* interlocuteur = new TInterlocuteurReseau(type, &application->ServeurDonnees());
  interlocuteur->Comportement = &TComportementAsynchrone::Classe();
  base.Notifier(EvenementDonneeEnregistree, new TNotificationBase(interlocuteur));
  ASSERT_TRUE(Attendre([&] { return TNotificationBase::Traitees == 1; }));
  // Only that event: another one of the base carries nothing to the clients.
  base.Notifier(EvenementBaseRenommee, new TNotificationBase(interlocuteur));
  client.session.Tcp()->EnvoyerRequete(client.session.Tcp()->DestinataireConnexion(0), 0x80280100, 0, OctetsV{});
  ASSERT_TRUE(Attendre([&] { return !client.reponses.empty(); }));
  EXPECT_EQ(TNotificationBase::Traitees, 1);
}

// The open base's tables reach the file and the clients only while its
// control file reads its parameters at lock time: while serving, unless a
// client holds the base alone.
TEST_F(ApplicationServeurEssai, LaBaseOuverteEcritSesChangementsTantQueLeServeurSertSansUsageExclusif) {
  TNetBase base(TypeVersion{});
  g_baseOuverte = &base;
  GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? g_baseOuverte : nullptr; };
  struct Nettoyage {
    ~Nettoyage() {
      GlobalesBase().FournisseurNetBase = nullptr;
      g_baseOuverte = nullptr;
    }
  } nettoyage;
  // With the journal on, entering and leaving exclusive use are journaled
  // beside the base.
  TDossierTemporaire dossier;
  ASSERT_TRUE(base.Renommer(dossier.Chemin() + "/Lycee.SMP", false));
  TEtatJournalLocal etatJournal;
  ContextePlanning().Parametres.ConserverTrace = true;
  struct JournalEteint {
    ~JournalEteint() { ContextePlanning().Parametres.ConserverTrace = false; }
  } journalEteint;
  IControleBase& controle = base.Controle();
  controle.SetLireParametresAuVerrouillage(false);

  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif));
  EXPECT_TRUE(controle.GetLireParametresAuVerrouillage());

  ClientBureau client(boucle, prets.at(0));
  client.session.Activer(kGenreTcp);
  ASSERT_TRUE(Attendre([&] { return client.session.IdentConnexion() != 0; }));
  client.session.Identifier(0, "ADM", "adm", "ADMlogin", "");  // exclusive use is within its rights
  ASSERT_TRUE(Attendre([&] { return !client.logins.empty(); }));
  OctetsV demande(kTailleDemandeModeExclusif, 0);
  demande[0] = AE_CopieDeBase;
  TCommunicationTcp& tcp = *client.session.Tcp();
  tcp.EnvoyerOrdre(tcp.DestinataireConnexion(0), CM_DEMANDER_MODE_EXCLUSIF, std::int32_t(demande.size()),
                   demande.data());
  ASSERT_TRUE(Attendre([&] { return application->ServeurDonnees().EnModeExclusif(); }));
  EXPECT_FALSE(controle.GetLireParametresAuVerrouillage()) << "held alone: nothing written for the others";

  const std::uint8_t quitter[2] = {1, 0};
  tcp.EnvoyerOrdre(tcp.DestinataireConnexion(0), CM_QUITTER_MODE_EXCLUSIF, 2, quitter);
  ASSERT_TRUE(Attendre([&] { return !application->ServeurDonnees().EnModeExclusif(); }));
  EXPECT_TRUE(controle.GetLireParametresAuVerrouillage());

  application->Arreter();
  EXPECT_TRUE(Attendre([&] { return !controle.GetLireParametresAuVerrouillage(); })) << "no longer serving";

  FermerJournal();
  std::ifstream fichier(std::string(dossier.Chemin()) + "/Journal_Lycee/" + std::string(NomFichierJournal(Now())));
  std::vector<std::string> lignes;
  for (std::string ligne; std::getline(fichier, ligne);) lignes.push_back(ligne);
  ASSERT_EQ(lignes.size(), 2u) << "one line on entering, one on leaving";
  for (const std::string& ligne : lignes) EXPECT_EQ(std::count(ligne.begin(), ligne.end(), '\t'), 11) << ligne;
  EXPECT_NE(lignes[0], lignes[1]);
}

// The base of NomBase is made when its file is missing, and opened as it
// is at the next start; either way the data server names it as loaded.
TEST_F(ApplicationServeurEssai, LaBaseDuReglageEstCreeePuisRouverteUneFoisLeServeurActif) {
  TDossierTemporaire dossier;
  const String chemin = dossier.Chemin() + "/Lycee.SMP";
  registre.EcrireChaineMachine("Dernière base"_cp, chemin);
  // No profile served: the base's name is not sent to the stand-in, which
  // would not answer.
  registre.EcrireEntierMachine("ProfilServeur", 0);
  for (const bool creation : {true, false}) {
    SCOPED_TRACE(creation ? "creation" : "reouverture");
    if (!creation) {
      application = std::make_unique<TFormServeurPrincipalNouveau>(boucle);
      application->Journal = [this](const String& texte) { journal.push_back(texte); };
    }
    journal.clear();
    Demarrer();
    ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
    EXPECT_TRUE(std::filesystem::exists(chemin));
    const String attendu = "Base "_cp + chemin + (creation ? " créée : le fichier n'existait pas"_cp : " ouverte"_cp);
    EXPECT_NE(std::find(journal.begin(), journal.end(), attendu), journal.end()) << Journal();
    EXPECT_EQ(application->ServeurDonnees().NomBase(), chemin);
    EXPECT_TRUE(application->ServeurDonnees().BaseChargee());
    ASSERT_NE(ObtenirNetBase(0), nullptr);
    EXPECT_TRUE(ObtenirNetBase(0)->Controle().EstVerrouillee());
    EXPECT_TRUE(ObtenirNetBase(0)->Controle().GetLireParametresAuVerrouillage()) << "served: changes are written";
    // Without a root of their own, the folders clients set lie under the base's.
    EXPECT_EQ(ContextePlanning().Parametres.RacineDossiers, dossier.Chemin() + "/");
    application->Arreter();
    application.reset();
    EXPECT_FALSE(ObtenirNetBase(0)->Controle().EstVerrouillee()) << "the window's end closes the base";
  }
  application = std::make_unique<TFormServeurPrincipalNouveau>(boucle);
}

// The base the server opens is remembered first among the recent bases, as
// the window's menu of them shows it.
TEST_F(ApplicationServeurEssai, LaBaseOuverteParLeServeurVientEnTeteDuMenuDesBasesRecentes) {
  // Four bases remembered: ranks of one digit, without a blank before them.
  InitialiserRegistreSession(&InitialiserIdentiteProduit, 4);
  TDossierTemporaire dossier;
  const String chemin = dossier.Chemin() + "/Lycee.SMP";
  registre.EcrireChaineMachine("Dernière base"_cp, chemin);
  registre.EcrireEntierMachine("ProfilServeur", 0);
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
  ASSERT_TRUE(application->ServeurDonnees().BaseChargee()) << Journal();
  CreerMenuBases();
  ActualiserMenuBases();
  ASSERT_FALSE(EntreesMenuBases().empty());
  EXPECT_TRUE(EntreesMenuBases()[0].Visible);
  EXPECT_EQ(EntreesMenuBases()[0].Legende, "1:  " + chemin);
  ViderEntreesMenuBases();
}

// A served profile that names its base file has that base opened rather
// than the setting's "Dernière base".
TEST_F(ApplicationServeurEssai, LaBaseQueNommeLeProfilServiPasseAvantLaDerniereBase) {
  TDossierTemporaire dossier;
  const String duProfil = dossier.Chemin() + "/Profil.SMP";
  const String derniere = dossier.Chemin() + "/Derniere.SMP";
  registre.EcrireChaineMachine("Dernière base"_cp, derniere);
  // The same name as the one the base gives back: nothing to send the stand-in.
  baseDesProfils = duProfil;
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
  ASSERT_TRUE(Attendre([&] { return application->ServeurDonnees().BaseChargee(); })) << Journal();
  EXPECT_EQ(application->ServeurDonnees().NomBase(), duProfil);
  EXPECT_TRUE(std::filesystem::exists(duProfil));
  EXPECT_FALSE(std::filesystem::exists(derniere));
  application->Arreter();
  application.reset();
  application = std::make_unique<TFormServeurPrincipalNouveau>(boucle);
}

// The host record a client reads names the open base's file, without its
// folder and cut to the record's 50 characters, and the product's version.
TEST_F(ApplicationServeurEssai, LeRecordHoteNommeLaBaseOuverteEtLaVersionDuProduit) {
  TDossierTemporaire dossier;
  const std::string longue = std::string(56, 'L') + ".SMP";
  for (const std::string& nom : {std::string("Lycee.SMP"), longue}) {
    SCOPED_TRACE(nom);
    registre.EcrireChaineMachine("Dernière base"_cp, dossier.Chemin() + "/" + nom);
    registre.EcrireEntierMachine("ProfilServeur", 0);
    application = std::make_unique<TFormServeurPrincipalNouveau>(boucle);
    application->Journal = [this](const String& texte) { journal.push_back(texte); };
    prets.clear();
    application->SurServeurPret = [this](std::uint16_t port) { prets.push_back(port); };
    Demarrer();
    ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif)) << Journal();
    ClientBureau client(boucle, prets.at(0));
    std::vector<TypeEnvoiHostServeur> hotes;
    client.session.SurReceptionHostServeur = [&](TSvClient*, std::int32_t, const TypeEnvoiHostServeur& host) {
      hotes.push_back(host);
      return true;
    };
    client.session.Activer(kGenreTcp);
    ASSERT_TRUE(Attendre([&] { return client.session.IdentConnexion() != 0; }));
    client.session.Tcp()->DemanderHost(client.session.Tcp()->DestinataireConnexion(0));
    ASSERT_TRUE(Attendre([&] { return !hotes.empty(); }));
    // Copies: the record is packed, its fields unaligned.
    const TypeEnvoiHostServeur host = hotes.back();
    const TypeVersion version = host.Version;
    const std::uint16_t port = host.Port;
    EXPECT_EQ(host.Nom.Chaine(), nom.substr(0, 50));
    EXPECT_EQ((std::vector<std::uint32_t>{version.Partie1, version.Partie2, version.Partie3, version.Partie4}),
              (std::vector<std::uint32_t>{6, 0, 7, 2}));
    EXPECT_EQ(port, prets.at(0));
    client.session.Desactiver(MDA_Aucun, kGenresUdpTcp, false);
    application->Arreter();
    application.reset();
  }
  application = std::make_unique<TFormServeurPrincipalNouveau>(boucle);
}

TEST_F(ApplicationServeurEssai, UneRequeteReseauDUnClientLogueSExecuteSurLeServeurEtRevientDansLOrdreEnvoye) {
  static const bool declaree = [] {
    TInfoPropriete texte;
    texte.Nom = "Texte";
    texte.NomType = "string";
    texte.Genre = TTypeKind::tkLString;
    texte.Index = 0;
    TRequeteBureau::Classe().DeclarerPropriete(std::move(texte));
    EnregistrerClasse(TRequeteBureau::Classe());
    return true;
  }();
  (void)declaree;
  TOrdresAutorises::Autoriser(GP_Client, TRequeteBureau::Classe());
  TRequeteBureau::Traitees = 0;
  struct Nettoyage {
    ~Nettoyage() {
      TSingletonRamasseMiettes::Executer();
      TOrdresAutorises::Retirer(GP_Client, TRequeteBureau::Classe());
    }
  } nettoyage;

  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif));
  ClientBureau client(boucle, prets.at(0));
  client.session.Activer(kGenreTcp);
  ASSERT_TRUE(Attendre([&] { return client.session.IdentConnexion() != 0; }));
  client.session.Identifier(0, "MOD", "mod", "MODlogin", "");
  ASSERT_TRUE(Attendre([&] { return !client.logins.empty(); }));
  ASSERT_EQ(client.logins[0], (std::pair<std::uint8_t, std::uint8_t>{AutoriseModif, LoginOk}));

  // Sent and awaited over the ciphered link: run on the data server and
  // answered into the very order sent.
  auto* requete = new TRequeteBureau();
  requete->SetParametreChaine(0, "bonjour");
  TResultat* resultat = client.session.EnvoyerOrdreReseauSynchrone(requete, false);
  ASSERT_NE(resultat, nullptr);
  EXPECT_FALSE(resultat->EstErreur()) << Cp1252VersUtf8(resultat->GetLibelle());
  EXPECT_EQ(requete->GetParametreChaine(0), "vu bonjour");
  EXPECT_EQ(TRequeteBureau::Traitees, 1);
}

struct CasAdministrateur {
  const char* nom;
  const char* code;
  bool administrateur;
};

class AdministrateurDeLaBase : public ApplicationServeurEssai,
                               public ::testing::WithParamInterface<CasAdministrateur> {};

// A whole base is taken only from an administrator of the profile served:
// the data server asks the application, which reads the users base.
TEST_P(AdministrateurDeLaBase, SeulLAdministrateurDuProfilServiEnvoieUneBase) {
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif));
  const auto& verifier = application->ServeurDonnees().SurVerifierAdministrateur;
  ASSERT_TRUE(verifier);
  ClientBureau client(boucle, prets.at(0));
  client.session.Activer(kGenreTcp);
  ASSERT_TRUE(Attendre([&] { return client.session.IdentConnexion() != 0; }));
  const std::int32_t connexion = client.session.IdentConnexion();
  // Identified but not yet logged in: no user code, no administrator.
  EXPECT_FALSE(verifier(connexion));
  const String code = GetParam().code;
  client.session.Identifier(0, code, code == "ADM" ? "adm" : "mod", code + "login", "");
  ASSERT_TRUE(Attendre([&] { return !client.logins.empty(); }));
  ASSERT_EQ(client.logins[0].second, LoginOk);
  EXPECT_EQ(verifier(connexion), GetParam().administrateur);
  EXPECT_FALSE(verifier(connexion + 1000));
}

INSTANTIATE_TEST_SUITE_P(ApplicationServeur, AdministrateurDeLaBase,
                         ::testing::Values(CasAdministrateur{"Administrateur", "ADM", true},
                                           CasAdministrateur{"Modificateur", "MOD", false}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ApplicationServeurEssai, NouveauClientRenvoyeAvecLaCauseTroisTantQueLeControleurManque) {
  Demarrer();
  ASSERT_TRUE(AttendreEtat(TEtatServeur::ServeurActif));
  controleur.reset();
  ASSERT_TRUE(AttendreReprise());
  ClientBureau client(boucle, prets.at(0));
  client.session.Activer(kGenreTcp);
  ASSERT_TRUE(Attendre([&] { return !client.causes.empty(); }));
  EXPECT_EQ(client.causes[0], MDA_ArretFonctionServeur);
  EXPECT_EQ(client.session.IdentConnexion(), 0);
  EXPECT_TRUE(application->ServeurDonnees().TcpActif());
}

// --- who the rights are computed for

struct CasIdentite {
  const char* nom;
  const char* code;
  std::uint32_t requete;
  bool administrateurLocal;
};

class IdentiteDroits : public ApplicationServeurEssai, public ::testing::WithParamInterface<CasIdentite> {};

TEST_P(IdentiteDroits, LeDemandeurDeLaRequeteOuLAdministrateurDuServeur) {
  ASSERT_EQ(SessionDroits(), application.get());
  contexte->CodeUtilisateurCourant = std::string_view(GetParam().code);
  contexte->CodeRequeteCourante = GetParam().requete;
  const TIdentiteDroits identite = SessionDroits()->IdentiteCourante();
  EXPECT_EQ(identite.CodeUtilisateur, GetParam().code);
  EXPECT_EQ(identite.AdministrateurLocal, GetParam().administrateurLocal);
  // The rights ask the identity without the kind of program: the same person.
  const TIdentiteDroits pourLesDroits = SessionDroits()->IdentiteSansGenre();
  EXPECT_EQ(pourLesDroits.CodeUtilisateur, GetParam().code);
  EXPECT_EQ(pourLesDroits.AdministrateurLocal, GetParam().administrateurLocal);
}

INSTANTIATE_TEST_SUITE_P(ApplicationServeur, IdentiteDroits,
                         ::testing::Values(CasIdentite{"Demandeur", "ADM", 0x80280100, false},
                                           CasIdentite{"AdministrateurDuServeur", "", 0, true},
                                           CasIdentite{"RequeteSansCode", "", 0x80280100, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// --- the security rules and the connection recordings

TEST_F(ApplicationServeurEssai, ReglesLuesAuDemarrageEtConnexionsEnregistreesAuRythmeDuNiveau) {
  std::ofstream(ruches.Chemin() + "/serveur.txt") << "version 1.0;NiveauSecurite:4;\n";
  Demarrer();
  EXPECT_EQ(application->ParametresSecurite().NiveauSecurite, 4);
  EXPECT_EQ(application->ServeurDonnees().LimiteurPresence()->MaxParSeconde, 50);
  const std::filesystem::path jour =
      std::filesystem::path(ruches.Chemin()) / "journaux" / "connexions_relais" / "2026-12-16.log";
  horloge.Avancer(600000 - 1);
  tcp_test::Tourner(boucle, 30);
  EXPECT_FALSE(std::filesystem::exists(jour));
  horloge.Avancer(1);
  ASSERT_TRUE(Attendre([&] { return std::filesystem::exists(jour); }));
}

}  // namespace
