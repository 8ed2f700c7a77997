#include "app/FormServeurPrincipalNouveau.h"

#include "app/ApplicationServeur.h"
#include "app/FicheGlobales.h"
#include "app/VueServeurPrincipal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "database/TableXi.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/Fichiers.h"
#include "kernel/system/Registre.h"
#include "kernel/values/Version.h"
#include "network/sessions/ContexteRequete.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetDonnee.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetGlobales.h"
#include "network/bases/NetSessionDeTravail.h"
#include "network/transport/IPAddress.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/FluxBase.h"
#include "planning/base/IdentiteProduit.h"
#include "planning/base/Journal.h"
#include "planning/base/Sauvegardes.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "platform/loop/Horloge.h"
#include "platform/net/SocketTcp.h"
#include "platform/rtl/Format.h"

VR_CLASSE_IMPL(TClientControleurServeur)
VR_CLASSE_IMPL(TFormServeurPrincipalNouveau)

namespace {

// The open base's tables write and broadcast a change only while its
// control file reads the parameters at lock time: so while the data server
// serves, unless a client holds the base alone.
void SuivreServeurDansLaBase(const TSvServeurDonnees& serveur) {
  if (TNetBase* base = ObtenirNetBase(0))
    base->Controle().SetLireParametresAuVerrouillage(serveur.TcpActif() && !serveur.EnModeExclusif());
}

constexpr WPARAM kTimerReprise = 1;
constexpr WPARAM kTimerEtape = 2;
constexpr WPARAM kTimerEnregistrement = 3;
constexpr WPARAM kTimerSauvegarde = 4;
constexpr WPARAM kTimerArchivage = 5;
constexpr WPARAM kTimerArret = 6;
constexpr WPARAM kTimerFinRefus = 7;

// The kind of a text message that warns of the data server's stop; its value
// is the minutes left.
constexpr std::uint8_t kGenreMessageArret = 1;

// Milliseconds until that moment, within a day (a later moment is aimed at
// again when the day is out) and at least one second.
std::uint32_t DelaiJusqua(TDateTime moment) {
  const double ms = (moment - Now()) * 86400000.0;
  return std::uint32_t(std::clamp(ms, 1000.0, 86400000.0));
}

// Both sessions carry the product's short name: the controller answers the
// discovery of its own product only.
constexpr const char* kNomApplication = "VR";

// The server profile of that number as the users base holds it; nothing
// without the base or the profile. The profiles table's cursor is left where
// it was, for whoever walks it.
std::optional<TypeProfilServeur> ProfilServeurNumero(std::int32_t profil) {
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  if (!base) return std::nullopt;
  const TPositionSauvee position(base->TableProfilServeur());
  if (!base->ChercherProfilServeur(profil)) return std::nullopt;
  return base->ProfilCourant();
}

bool VersionControleurCompatible(const TypeVersion& version) {
  TypeVersion propre{};
  InitialiserIdentiteProduit(propre);
  return VersionsEgales(propre, version, 3);
}

}  // namespace

bool TClientControleurServeur::FinInfosUtilisateurs() {
  const bool traite = TSvClientControleur::FinInfosUtilisateurs();
  if (SurFinInfosUtilisateurs) SurFinInfosUtilisateurs();
  return traite;
}

bool TClientControleurServeur::FinProfilsServeurs() {
  const bool traite = TSvClientControleur::FinProfilsServeurs();
  if (SurFinProfilsServeurs) SurFinProfilsServeurs();
  return traite;
}

const char* TexteEtatConnexion(TEtatServeur etat) {
  switch (etat) {
    case TEtatServeur::SuspendreRecherche: return "SuspendreRecherche";
    case TEtatServeur::RechercheSuspendue: return "RechercheSuspendue";
    case TEtatServeur::DeconnecteDuControleur: return "DeconnecteDuControleur";
    case TEtatServeur::EnRechercheDuControleur: return "EnRechercheDuControleur";
    case TEtatServeur::ControleurTrouve: return "ControleurTrouve";
    case TEtatServeur::EnCoursDeConnexion: return "EnCoursDeConnexion";
    case TEtatServeur::ConnecteAuControleur: return "ConnecteAuControleur";
    case TEtatServeur::ConnexionPrete: return "ConnexionPrete";
    case TEtatServeur::EnCoursDeSaisieDuLogin: return "EnCoursDeSaisieDuLogin";
    case TEtatServeur::LoginSaisi: return "LoginSaisi";
    case TEtatServeur::EnCoursDeLogin: return "EnCoursDeLogin";
    case TEtatServeur::Logue: return "Logue";
    case TEtatServeur::EnCoursDeSelectionDePlanning: return "EnCoursDeSelectionDePlanning";
    case TEtatServeur::PlanningSelectionne: return "PlanningSelectionne";
    case TEtatServeur::EnCoursDeChargementBase: return "EnCoursDeChargementBase";
    case TEtatServeur::BaseChargee: return "BaseChargee";
    case TEtatServeur::ServeurInactif: return "ServeurInactif";
    case TEtatServeur::ServeurAActiver: return "ServeurAActiver";
    case TEtatServeur::EnCoursDActivation: return "EnCoursDActivation";
    case TEtatServeur::EnCoursDeReactivation: return "EnCoursDeReactivation";
    case TEtatServeur::ServeurActif: return "ServeurActif";
  }
  return "???";
}

void TFormServeurPrincipalNouveau::ChangerEtat(TEtatServeur nouveau) {
  // An inactive data server without its controller waits for a user.
  if (nouveau == TEtatServeur::ServeurInactif && !controle_->TcpActif()) nouveau = TEtatServeur::RechercheSuspendue;
  if (nouveau == etat_) return;
  Rapporter("Changement d'état "_cp + TexteEtatConnexion(etat_) + " -> " + TexteEtatConnexion(nouveau));
  etat_ = nouveau;
  if (vue_) vue_->Actualiser(false);
}

TFormServeurPrincipalNouveau::TFormServeurPrincipalNouveau(TBoucleMessages& boucle,
                                                           std::unique_ptr<IVueServeurPrincipal> vue)
    : boucle_(boucle), vue_(std::move(vue)), securite_(&boucle.HorlogeBoucle()) {
  if (!vue_) vue_ = std::make_unique<TVueServeurJournal>([this](const String& ligne) { Rapporter(ligne); });
  fenetre_ = boucle_.CreerFenetre([this](TMessage& message) { SurTimer(message); });
  serveur_ = std::make_unique<TSvServeurDonnees>(nullptr, &boucle_);
  controle_ = std::make_unique<TClientControleurServeur>(nullptr, &boucle_);
  serveur_->Partenaire = controle_.get();
  controle_->Partenaire = serveur_.get();
  serveur_->SetNomApplication(kNomApplication);
  controle_->SetNomApplication(kNomApplication);
  // The controller's place before any setting; the settings' reset returns
  // the ports to these.
  controle_->SetPortUdpServeur(kPortControleurParDefaut);
  controle_->SetPortTcpServeur(kPortControleurParDefaut);
  controle_->SetAdresseIpServeur(kAdresseControleurParDefaut);
  ContexteRequete().ServeurDonneesCourant = serveur_.get();
  // The orders that the open base's data record in its files are the ones
  // the clients must hear of.
  serveur_->EvenementSuivi = EvenementDonneeEnregistree;

  securite_.NomFichier = "serveur.txt";
  securite_.DossierEnregistrements = "journaux";
  securite_.SousDossierEnregistrements = "connexions_relais";
  serveur_->AttacherParametresSecurite(securite_);

  // The users base: the controller fills it, the data server sends it on.
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  TClientBaseUtilisateurs* clientBase = ClientBaseUtilisateursProcessus();
  if (base) {
    parcours_ = std::make_unique<TParcoursBaseUtilisateurs>(*base);
    serveur_->BaseUtilisateurs = parcours_.get();
    // Its changes, which the controller orders, reach the clients.
    serveur_->DefinirBaseLocale(base);
  }
  // A whole base is taken only from an administrator of the profile served.
  serveur_->SurVerifierAdministrateur = [this](std::int32_t connexion) {
    TBaseUtilisateurs* utilisateurs = BaseUtilisateursProcessus();
    TypeClient client;
    if (!utilisateurs || !serveur_->LireClient(connexion, client)) return false;
    const String code = client.CodeUtilisateur.Chaine();
    return !code.empty() && utilisateurs->UtilisateurAdminDuServeurCourant(code, NumeroProfilServeurCourant());
  };
  // A connection's side file is named by its user code, which must not name
  // a file of the base itself.
  serveur_->SurVerifierExtensionAnnexe = [](const String& extension) { return ExtensionAnnexeAdmise(extension); };
  serveur_->SurPreparerStream = [this](TSvClientServeur*, TStream* flux, TypeGenreStream genre,
                                       const TypeCodeUtilisateur& code) {
    return flux && PreparerStream(*flux, genre, code.Chaine());
  };
  // The whole base is deflated once per version of its files, however many
  // clients ask it at once (a morning's peak).
  serveur_->SurVersionStream = [](TSvClientServeur*, TypeGenreStream genre, const TypeCodeUtilisateur&) {
    return genre == StreamBase ? VersionFluxBase() : String();
  };
  serveur_->SurLireStream = [this](TSvClientServeur*, TStream* flux, TypeGenreStream genre,
                                   const TypeCodeUtilisateur& code) {
    return !flux || LireStream(*flux, genre, code.Chaine());
  };
  controle_->DefinirBaseLocale(base, clientBase);
  if (clientBase) clientBase->DefinirClient(this);
  DefinirSessionDroits(this);
  hookPrecedent_ = HookIdentiteProduit;
  HookIdentiteProduit = &InitialiserIdentiteProduit;

  serveur_->SurActivationTcp = [this](TSvClientServeur*) { ServeurActivationChange(); };
  serveur_->SurDesactivationTcp = [this](TSvClientServeur*) { ServeurActivationChange(); };
  // The event comes for each client's share and for the server's whole
  // state; the base follows the latter, which the journal records.
  serveur_->SurChangementModeExclusif = [this](TSvClientServeur*, bool, TypeGenreProcess genre, std::int32_t,
                                               bool enregistre, TypeActionExclusive, std::int32_t,
                                               const String& client) {
    if (genre != GP_Serveur) return;
    ServeurDonneesSurChangementModeExclusif(client, enregistre);
  };
  // The planning base the program serves: the application's base 0,
  // opened once the data server serves (OuvrirBase).
  applicationBase_ = std::make_unique<TApplicationBaseServeur>(*this);
  DefinirApplicationBase(applicationBase_.get());
  ContextePlanning().Application = applicationBase_.get();

  // Exclusive use holds every other client up: it is for the users whose
  // rights on the served profile include it.
  serveur_->SurAutoriserModeExclusif = [](const TypeClient& client) {
    TIdentiteDroits qui;
    qui.CodeUtilisateur = client.CodeUtilisateur.Chaine();
    return DroitsUtilisateur(BaseUtilisateursProcessus(), qui, NumeroProfilServeurCourant())[DF_UsageExclusif] != 0;
  };
  execution_ = std::make_unique<TExecutionRequete>(ContextePlanning().Commandes);
  execution_->Rapport = [this](const String& texte) { Rapporter(texte); };
  serveur_->OnExecutionRequete = [this](TSvClientServeur*, std::int32_t connexion, std::uint32_t requete,
                                        std::uint32_t valeur, const std::uint8_t* parametre, std::uint32_t taille) {
    ServeurDonneesExecuterRequete(connexion, requete, valeur, parametre, taille);
  };
  serveur_->OnNomBaseChange = [this](TSvServeur*) { ServeurNomBaseChange(); };
  serveur_->SurChangementClientsConnectes = [this](std::uint32_t) { ServeurDonneesSurChangementClientsConnectes(); };
  serveur_->RemplirHost = [this](TSvServeur*, TypeEnvoiHostServeur& host) { ServeurDonneesRemplirHost(host); };
  // Users, groups, profiles and assignments, from either component.
  for (TSvClientServeur* composant : {static_cast<TSvClientServeur*>(serveur_.get()),
                                      static_cast<TSvClientServeur*>(controle_.get())}) {
    auto changement = [this](TypeGenreModif, std::uint32_t) { ServeurSurChangementBaseUtilisateurs(); };
    composant->SurChangementUtilisateurs = changement;
    composant->SurChangementGroupesUtilisateurs = changement;
    composant->SurChangementProfilsServeurs = changement;
    composant->SurChangementAffectationsUtilisateurs = changement;
  }

  // The road to the controller.
  // Another version of the controller is refused once: no further try until
  // the connect operation or a restart.
  controle_->OnVerifierVersionServeur = [this](const TypeVersion& version) {
    if (VersionControleurCompatible(version)) return true;
    refusControleur_ = true;
    Rapporter(TexteCle("VrServeurPrincipalNouveauVersionsIncompatibles"));
    return false;
  };
  // The controller's own reasons to close this server's link.
  controle_->DeconnexionApplicatif = [this](TSvClientServeur*, std::int32_t connexion,
                                            TypeModeDeconnexionApplicatif cause, TDateTime parametre) {
    // Only this server's own link: the relayed clients' go to them.
    if (connexion != 0 && connexion == identControleur_) ControleurDeconnexionApplicatif(cause, parametre);
  };
  // The controller learns this server's version.
  controle_->RemplirHost = [](TSvClient*, TypeEnvoiHostClient& host) {
    TypeVersion version{};
    InitialiserIdentiteProduit(version);
    std::memcpy(&host.Version, &version, sizeof version);
  };
  controle_->SurActivationTcp = [this](TSvClientServeur*) {
    if (etat_ != TEtatServeur::EnRechercheDuControleur && etat_ != TEtatServeur::EnCoursDeConnexion) return;
    ChangerEtat(TEtatServeur::EnCoursDeConnexion);
    ArmerEtape();
  };
  controle_->SurDesactivationUdp = [this](TSvClientServeur*) {
    // Discovery ends by itself once the controller's TCP link opens; ended
    // otherwise, it found nothing it could open.
    if (etat_ == TEtatServeur::EnRechercheDuControleur && !arrete_) LienPerdu();
  };
  controle_->SurDesactivationTcp = [this](TSvClientServeur*) { LienPerdu(); };
  controle_->SurCommunicationPrete = [this](TSvClientServeur*, std::int32_t premier) {
    if (premier != 0) return;
    // The controller is back: the data server no longer stops.
    ArreterCompteARebours();
    if (etat_ == TEtatServeur::EnCoursDeConnexion) Identifier();
  };
  controle_->SurReponseLogin = [this](std::int32_t, std::int32_t, std::uint8_t statut, std::uint8_t resultat) {
    if (etat_ == TEtatServeur::EnCoursDeLogin) ReponseLogin(statut, resultat);
  };
  controle_->SurFinInfosUtilisateurs = [this] {
    if (etat_ == TEtatServeur::Logue) controle_->DemanderProfilsServeurs();
  };
  controle_->SurFinProfilsServeurs = [this] {
    if (etat_ == TEtatServeur::Logue) ChoisirProfil();
  };
  controle_->OnChangementUtilisateur = [this](TSvClient*) {
    if (etat_ == TEtatServeur::EnCoursDeSelectionDePlanning) ChoisirProfil();
  };
  controle_->TraiterOrdreModifUtilisateur = [this](TSvClient*, const std::uint8_t*, std::int32_t) {
    if (etat_ == TEtatServeur::EnCoursDeSelectionDePlanning) ChoisirProfil();
  };
}

TFormServeurPrincipalNouveau::~TFormServeurPrincipalNouveau() {
  Fermer();
  DefinirApplicationBase(nullptr);
  if (ContextePlanning().Application == applicationBase_.get()) ContextePlanning().Application = nullptr;
  if (SessionDroits() == this) DefinirSessionDroits(nullptr);
  if (TClientBaseUtilisateurs* clientBase = ClientBaseUtilisateursProcessus()) clientBase->DefinirClient(nullptr);
  HookIdentiteProduit = hookPrecedent_;
  controle_->DefinirBaseLocale(nullptr, nullptr);
  serveur_->BaseUtilisateurs = nullptr;
  serveur_->DefinirBaseLocale(nullptr);
  serveur_->OnExecutionRequete = nullptr;
  serveur_->SurPreparerStream = nullptr;
  serveur_->SurLireStream = nullptr;
  // Unlinked before either goes.
  serveur_->Partenaire = nullptr;
  controle_->Partenaire = nullptr;
  controle_.reset();
  serveur_.reset();
  boucle_.DetruireFenetre(fenetre_);
}

void TFormServeurPrincipalNouveau::Rapporter(const String& texte) {
  if (Journal) {
    Journal(texte);
    return;
  }
  std::fprintf(stderr, "%s\n", Cp1252VersUtf8(texte).c_str());
  std::fflush(stderr);
}

// --- start and stop

void TFormServeurPrincipalNouveau::Demarrer(const String& cleProgramme, const String& dossierReglages) {
  arrete_ = false;
  reglages_ = LireReglagesServeur(cleProgramme, CleAncienne);
  registre_.SetRacine(cleProgramme);
  LireParametresConnexion(*serveur_, *controle_, rechercheUdp_, registre_, CleAncienne,
                          [this](const String& ligne) { Rapporter(ligne); });
  reglagesLus_ = true;
  // The data server is found through the controller's profiles, never by discovery.
  serveur_->SetPortTcpServeur(reglages_.PortTcpServeur);
  securite_.Dossier = dossierReglages;
  if (TErreur* erreur = securite_.Lire()) Rapporter("Règles de sécurité : "_cp + erreur->LeMessage());
  if (securite_.EnregistrementConnexionsActif())
    boucle_.SetTimer(fenetre_, kTimerEnregistrement, std::uint32_t(securite_.IntervalleEnregistrementConnexions()));
  delaiReprise_ = DelaiRepriseMinMs;
  Connecter();
}

void TFormServeurPrincipalNouveau::Fermer() {
  FermetureEnCours = true;
  Arreter();
  // The open base is saved (a headless server answers yes) and let go.
  if (applicationBase_->FichierBase().Charge) FermerBaseApresConfirmation();
  // The settings as they stand at the end, in both hives.
  if (reglagesLus_) {
    EcrireParametresConnexion(*serveur_, *controle_, rechercheUdp_, registre_, boucle_.HorlogeBoucle().DateHeure());
    if (registre_.Erreur()) Rapporter("Réglages de connexion non enregistrés : "_cp + registre_.DerniereErreur());
    reglagesLus_ = false;
  }
}

void TFormServeurPrincipalNouveau::Arreter() {
  if (arrete_ && etat_ == TEtatServeur::RechercheSuspendue) return;
  arrete_ = true;
  ChangerEtat(TEtatServeur::RechercheSuspendue);
  boucle_.KillTimer(fenetre_, kTimerReprise);
  boucle_.KillTimer(fenetre_, kTimerEtape);
  boucle_.KillTimer(fenetre_, kTimerEnregistrement);
  boucle_.KillTimer(fenetre_, kTimerSauvegarde);
  boucle_.KillTimer(fenetre_, kTimerArchivage);
  ArreterCompteARebours();
  controle_->Desactiver(MDA_Aucun, kGenresUdpTcp, false);
  serveur_->Desactiver(MDA_ArretFonctionServeur, kGenresUdpTcp, false);
}

// --- the road

void TFormServeurPrincipalNouveau::BasculerRechercheControleur() {
  refusControleur_ = false;
  if (controle_->TcpActif()) {
    SuspendreRecherche();
    return;
  }
  suspendu_ = false;
  arrete_ = false;
  delaiReprise_ = DelaiRepriseMinMs;
  ChangerEtat(TEtatServeur::DeconnecteDuControleur);
  Connecter();
}

void TFormServeurPrincipalNouveau::ControleurDeconnexionApplicatif(TypeModeDeconnexionApplicatif cause,
                                                                   TDateTime duree) {
  switch (cause) {
    case MDA_DeconnexionParAdministrateur:
    case MDA_ArretFonctionServeur:
      Rapporter(TexteCle("EcrNetClientConnexionInterrompue"));
      return;
    case MDA_AdresseIpInterdite:
    case MDA_AdresseIpInterditeACeTypeDeClient:
      Rapporter(TexteCle("EcrNetClientAdresseIpNonAutoriseeSurControleur"));
      break;
    case MDA_AdresseIpBlacklistee: {
      const TDateTime maintenant = boucle_.HorlogeBoucle().DateHeure();
      finRefusControleur_ = maintenant + std::max(duree, 0.0);
      Rapporter(TexteCle("EcrNetClientBlacklistageSurControleur"));
      // Nobody is served while the controller refuses this machine.
      ArreterCompteARebours();
      FermetureEnCours = true;
      serveur_->Desactiver(MDA_ArretFonctionServeur, kGenresUdpTcp, true);
      FermetureEnCours = false;
      // Tried again once the black-listing is over (else nothing would resume).
      const double ms = (finRefusControleur_ - maintenant) * 86400000.0;
      boucle_.SetTimer(fenetre_, kTimerFinRefus, std::uint32_t(std::clamp(ms, 1.0, 2147483647.0)));
      break;
    }
    default:
      return;
  }
  refusControleur_ = true;
  SuspendreRecherche();
}

void TFormServeurPrincipalNouveau::SuspendreRecherche() {
  suspendu_ = true;
  boucle_.KillTimer(fenetre_, kTimerReprise);
  boucle_.KillTimer(fenetre_, kTimerEtape);
  ChangerEtat(TEtatServeur::SuspendreRecherche);
  controle_->Desactiver(MDA_Aucun, kGenresUdpTcp, true);
  ChangerEtat(TEtatServeur::RechercheSuspendue);
}

void TFormServeurPrincipalNouveau::Connecter() {
  if (arrete_ || suspendu_) return;
  boucle_.KillTimer(fenetre_, kTimerReprise);
  if (!rechercheUdp_) {
    ChangerEtat(TEtatServeur::EnCoursDeConnexion);
    controle_->Activer(kGenreTcp);
    if (etat_ == TEtatServeur::EnCoursDeConnexion && !controle_->TcpActif()) {
      Rapporter("Contrôleur injoignable à "_cp + controle_->AdresseIpServeur() + ":" + controle_->PortTcpServeur());
      PlanifierReprise();
    }
    return;
  }
  if (!PortAdmis(controle_->PortUdpServeur(), "udp")) {
    Rapporter("Recherche du contrôleur sans port UDP (Port UDP Controleur)"_cp);
    ChangerEtat(TEtatServeur::RechercheSuspendue);
    return;
  }
  ChangerEtat(TEtatServeur::EnRechercheDuControleur);
  controle_->Activer(kGenreUdp);
  if (etat_ == TEtatServeur::EnRechercheDuControleur && !controle_->Udp()->Actif) {
    Rapporter("Recherche du contrôleur impossible sur le port UDP "_cp + controle_->PortUdpServeur());
    PlanifierReprise();
  }
}

void TFormServeurPrincipalNouveau::Identifier() {
  identControleur_ = controle_->IdentConnexion();
  ChangerEtat(TEtatServeur::ConnexionPrete);
  // The credentials entered, else the stored ones of a headless server.
  if (!identifiantsSaisis_ && !reglages_.CodeService.empty() && !reglages_.LoginService.empty()) {
    codeLogin_ = reglages_.CodeService;
    login_ = reglages_.LoginService;
    identifiantsSaisis_ = true;
  }
  if (!identifiantsSaisis_) {
    // Nobody to ask without a screen: said once, then the road waits for a
    // login to be entered (SaisirLogin).
    boucle_.KillTimer(fenetre_, kTimerEtape);
    if (!attenteLoginSignalee_)
      Rapporter("Aucun identifiant pour se connecter au contrôleur (CodeService, LoginService et "_cp
                "VrServeur --mot-de-passe-service) : le serveur attend un login"_cp);
    attenteLoginSignalee_ = true;
    ChangerEtat(TEtatServeur::EnCoursDeSaisieDuLogin);
    vue_->AfficherDialogueLogin(true);
    return;
  }
  ChangerEtat(TEtatServeur::LoginSaisi);
  // The login alone: the password is never traced.
  Rapporter("Login saisi : \""_cp + login_ + "\"");
  ChangerEtat(TEtatServeur::EnCoursDeLogin);
  ArmerEtape();
  // The stored password is decoded only here, to log in.
  controle_->Identifier(0, codeLogin_, motDePasseSaisi_ ? *motDePasseSaisi_ : reglages_.MotDePasseServiceEnClair(),
                        login_, String());
}

void TFormServeurPrincipalNouveau::SaisirLogin(const String& code, const String& login, const String& motDePasse) {
  codeLogin_ = code.substr(0, 3);
  login_ = login;
  motDePasseSaisi_ = motDePasse;
  identifiantsSaisis_ = true;
  if (etat_ != TEtatServeur::EnCoursDeSaisieDuLogin) return;
  vue_->AfficherDialogueLogin(false);
  Identifier();
}

void TFormServeurPrincipalNouveau::ReponseLogin(std::uint8_t statut, std::uint8_t resultat) {
  // The session asks for the users base on its own once the login is granted.
  if (resultat == LoginOk && statut < DemandeModif) {
    ChangerEtat(TEtatServeur::Logue);
    ArmerEtape();
    return;
  }
  Rapporter("Connexion au contrôleur refusée (statut "_cp + IntToStr(statut) + ", résultat "_cp + IntToStr(resultat) +
            ")");
  // What a window would show; the road tries again after its wait either way
  // (never at once: an account already logged in stays so for a while).
  if (resultat == UtilisateurDejaLogue)
    Rapporter(TexteCle("VrServeurPrincipalNouveauLoginDejaLogue"));
  else if (resultat == MotDePasseIncorrect || resultat == LoginInconnu)
    Rapporter(TexteCle("VrServeurPrincipalNouveauEchecIdentification") + " : " +
              TexteCle("VrServeurPrincipalNouveauLoginIncorrect"));
  PlanifierReprise();
}

bool TFormServeurPrincipalNouveau::ChoisirProfilDemande() {
  // Emptied once used: a name the controller does not know is not tried again.
  const String nom = ProfilDemande;
  ProfilDemande.clear();
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  TClientBaseUtilisateurs* client = ClientBaseUtilisateursProcessus();
  if (!base || !client) return false;
  const TPositionSauvee position(base->TableProfilServeur());
  if (!base->ChercherProfilServeurParNom(nom)) {
    Rapporter(Format(TexteCle("VrServeurPrincipalFormatProfilInconnu"), {nom}));
    return false;
  }
  // Another machine's profile is not served here.
  if (!client->ProfilServeurLocal()) {
    Rapporter(Format(TexteCle("VrServeurPrincipalFormatChargementProfilImpossible"), {nom}));
    return false;
  }
  profilChoisi_ = base->ProfilCourant().Numero;
  // Its clients reach it on its own port.
  portProfil_ = base->ProfilCourant().Port.Chaine();
  return true;
}

void TFormServeurPrincipalNouveau::ChoisirProfil() {
  if (!ProfilDemande.empty()) {
    profilParNom_ = true;
    ChoisirProfilDemande();
  }
  // A name asked and not found: the road waits for a profile to be chosen.
  if (profilParNom_ && profilChoisi_ == 0) {
    boucle_.KillTimer(fenetre_, kTimerEtape);
    ChangerEtat(TEtatServeur::EnCoursDeSelectionDePlanning);
    return;
  }
  const std::int32_t profil = profilChoisi_ != 0 ? profilChoisi_ : reglages_.ProfilServeur;
  if (!portProfil_.empty() && !serveur_->TcpActif()) serveur_->SetPortTcpServeur(portProfil_);
  if (profil != 0 && !ProfilServeurNumero(profil)) {
    boucle_.KillTimer(fenetre_, kTimerEtape);
    if (etat_ != TEtatServeur::EnCoursDeSelectionDePlanning)
      Rapporter("Le profil serveur "_cp + IntToStr(profil) + " est absent de la base des utilisateurs"_cp);
    ChangerEtat(TEtatServeur::EnCoursDeSelectionDePlanning);
    return;
  }
  serveur_->SetIdentProfil(profil);
  controle_->SetIdentProfil(profil);
  DefinirNumeroProfilServeurCourant(profil);
  if (profil != 0) {
    // The controller back: the profile lost with it is sent back first, not
    // in service; then this machine takes it (in use), and it is in service
    // once the data server serves.
    if (profilPerdu_ && profilPerdu_->Numero == profil) {
      TypeProfilServeur perdu = *profilPerdu_;
      perdu.BaseEnService = 0;
      if (TClientBaseUtilisateurs* client = ClientBaseUtilisateursProcessus()) client->ModifierProfilServeur(perdu);
    }
    profilPerdu_.reset();
    EnvoyerProfilServi(profil, false);
  }
  ActiverServeurDonnees();
}

void TFormServeurPrincipalNouveau::ServeurActivationChange() {
  SuivreServeurDansLaBase(*serveur_);
  const bool actif = serveur_->TcpActif();
  // The controller learns whether the served profile is in service, when it
  // is there to hear it.
  const std::int32_t profil = NumeroProfilServeurCourant();
  if (profil != 0 && ControleurConnecte()) {
    const std::optional<TypeProfilServeur> servi = ProfilServeurNumero(profil);
    if (servi && (servi->BaseEnService != 0) != actif) EnvoyerProfilServi(profil, actif);
  }
  if (actif) {
    ChangerEtat(TEtatServeur::ServeurActif);
  } else {
    ChangerEtat(TEtatServeur::ServeurInactif);
    compteurArret_ = 0;
    boucle_.KillTimer(fenetre_, kTimerArret);
  }
  vue_->Actualiser(false);
}

void TFormServeurPrincipalNouveau::GarderProfilPerdu() {
  const std::int32_t profil = NumeroProfilServeurCourant();
  if (profil == 0 || profilPerdu_) return;
  profilPerdu_ = ProfilServeurNumero(profil);
}

void TFormServeurPrincipalNouveau::EnvoyerProfilServi(std::int32_t profil, bool enService) {
  TClientBaseUtilisateurs* client = ClientBaseUtilisateursProcessus();
  if (!client || profil == 0) return;
  std::optional<TypeProfilServeur> image = ProfilServeurNumero(profil);
  if (!image) return;
  image->NomHote = std::string_view(NomHoteLocal()).substr(0, 30);
  image->PlanningCharge = 1;
  image->BaseEnService = enService ? 1 : 0;
  if (!client->ModifierProfilServeur(*image))
    Rapporter("Le profil serveur "_cp + IntToStr(profil) + " n'a pu être envoyé au contrôleur"_cp);
}

void TFormServeurPrincipalNouveau::ActiverServeurDonnees() {
  boucle_.KillTimer(fenetre_, kTimerEtape);
  const bool dejaActif = serveur_->TcpActif();
  if (!dejaActif) {
    ChangerEtat(TEtatServeur::EnCoursDActivation);
    serveur_->Activer();
  }
  if (!serveur_->TcpActif()) {
    Rapporter("Le serveur de données n'écoute pas sur le port "_cp + reglages_.PortTcpServeur);
    // Not left starting for good: inactive, and the road tries again.
    ChangerEtat(TEtatServeur::ServeurInactif);
    PlanifierReprise();
    return;
  }
  ChangerEtat(TEtatServeur::ServeurActif);
  // Activated now, the change told the controller; already active (the
  // controller back), it is told here.
  if (dejaActif) EnvoyerProfilServi(NumeroProfilServeurCourant(), true);
  delaiReprise_ = DelaiRepriseMinMs;
  serveur_->SAbonner(ObtenirNetBase(0));
  if (!baseDemandee_) {
    baseDemandee_ = true;
    OuvrirBase();
  }
  if (pretSignale_) return;
  pretSignale_ = true;
  if (SurServeurPret) SurServeurPret(serveur_->TcpServeur()->PortEcoute());
}

void TFormServeurPrincipalNouveau::LienPerdu() {
  if (arrete_ || suspendu_ || etat_ == TEtatServeur::DeconnecteDuControleur || etat_ == TEtatServeur::RechercheSuspendue) return;
  Rapporter("Lien au contrôleur perdu (étape "_cp + TexteEtatConnexion(etat_) + ")");
  PlanifierReprise();
}

void TFormServeurPrincipalNouveau::PlanifierReprise() {
  if (arrete_ || suspendu_) return;
  if (refusControleur_) {
    // The controller refused this server: no try until the connect operation.
    GarderProfilPerdu();
    if (TBaseUtilisateurs* base = BaseUtilisateursProcessus()) base->SupprimerProfilsServeurs();
    DemarrerCompteARebours();
    SuspendreRecherche();
    return;
  }
  // The state first: the deactivation below reports the loss again.
  ChangerEtat(TEtatServeur::DeconnecteDuControleur);
  boucle_.KillTimer(fenetre_, kTimerEtape);
  controle_->Desactiver(MDA_Aucun, kGenresUdpTcp, false);
  // Without the controller nobody vouches for the server profiles: each one
  // is deleted and announced, so that the clients drop it too; the
  // controller sends them again once the road is back. The served one is
  // kept whole, to be sent back then.
  GarderProfilPerdu();
  if (TBaseUtilisateurs* base = BaseUtilisateursProcessus()) base->SupprimerProfilsServeurs();
  DemarrerCompteARebours();
  const std::uint32_t delai = std::max<std::uint32_t>(delaiReprise_, 1);
  boucle_.SetTimer(fenetre_, kTimerReprise, delai);
  Rapporter("Nouvel essai de connexion au contrôleur dans "_cp + IntToStr(std::int64_t(delai)) + " ms");
  delaiReprise_ = std::min<std::uint32_t>(std::max<std::uint32_t>(delai, delai * 2), DelaiRepriseMaxMs);
}

void TFormServeurPrincipalNouveau::DemarrerCompteARebours() {
  // Once per absence: a failed return does not start it again.
  if (compteurArret_ > 0 || !serveur_->TcpActif()) return;
  serveur_->EnvoyerMessage(TCommunicationTcpServeur::DestinataireTous(), kGenreMessageArret, kMinutesAvantArret,
                           String());
  compteurArret_ = kMinutesAvantArret;
  boucle_.SetTimer(fenetre_, kTimerArret, DelaiMinuteArretMs);
  Rapporter("Contrôleur absent : le serveur de données s'arrêtera dans "_cp + IntToStr(compteurArret_) +
            " minutes sans son retour");
}

void TFormServeurPrincipalNouveau::ArreterCompteARebours() {
  if (compteurArret_ == 0) return;
  compteurArret_ = 0;
  boucle_.KillTimer(fenetre_, kTimerArret);
  Rapporter("Contrôleur revenu : le serveur de données ne s'arrêtera pas"_cp);
}

void TFormServeurPrincipalNouveau::MinuteArret() {
  if (compteurArret_ <= 0) {
    boucle_.KillTimer(fenetre_, kTimerArret);
    return;
  }
  const std::int32_t avant = compteurArret_--;
  if (avant == kMinutesDernierAvertissement + 1)
    serveur_->EnvoyerMessage(TCommunicationTcpServeur::DestinataireTous(), kGenreMessageArret,
                             kMinutesDernierAvertissement, String());
  if (compteurArret_ > 0) return;
  boucle_.KillTimer(fenetre_, kTimerArret);
  FermetureEnCours = true;
  serveur_->Desactiver(MDA_Aucun, kGenresUdpTcp, false);
  FermetureEnCours = false;
  Rapporter("Serveur de données arrêté : le contrôleur n'est pas revenu"_cp);
  // The search stops too: the served profile stays recorded until a restart
  // or the connect operation.
  SuspendreRecherche();
}

void TFormServeurPrincipalNouveau::ArmerEtape() { boucle_.SetTimer(fenetre_, kTimerEtape, DelaiEtapeMs); }

void TFormServeurPrincipalNouveau::SurTimer(TMessage& message) {
  if (message.Msg != WM_TIMER) return;
  switch (message.WParam) {
    case kTimerReprise:
      boucle_.KillTimer(fenetre_, kTimerReprise);
      Connecter();
      break;
    case kTimerEtape:
      boucle_.KillTimer(fenetre_, kTimerEtape);
      // A password the controller does not know leaves its challenge
      // unreadable: nothing more comes, which only this limit ends.
      if (etat_ == TEtatServeur::EnCoursDeLogin)
        Rapporter("Le contrôleur n'a pas admis le service (code, login ou mot de passe erronés ?)"_cp);
      else
        Rapporter("Le contrôleur ne répond pas (étape "_cp + TexteEtatConnexion(etat_) + ")");
      PlanifierReprise();
      break;
    case kTimerSauvegarde: {
      boucle_.KillTimer(fenetre_, kTimerSauvegarde);
      TypeParametresSauvegarde& sauvegarde = ContextePlanning().Parametres.Sauvegarde;
      if (Now() >= sauvegarde.ProchaineSauvegarde && applicationBase_->FichierBase().Charge) {
        SauvegarderEtArchiverBase(true);
        sauvegarde.ProchaineSauvegarde = Now() + double(std::max<std::int32_t>(1, sauvegarde.Frequence)) / 24.0;
      }
      PlanifierSauvegardes();
      break;
    }
    case kTimerArchivage: {
      boucle_.KillTimer(fenetre_, kTimerArchivage);
      TypeParametresArchivage& archivage = ContextePlanning().Parametres.Archivage;
      if (Now() >= archivage.ProchainArchivage && applicationBase_->FichierBase().Charge) {
        SauvegarderEtArchiverBase(false);
        archivage.ProchainArchivage = std::floor(Now()) + 1 + archivage.Heure;
      }
      PlanifierSauvegardes();
      break;
    }
    case kTimerArret:
      MinuteArret();
      break;
    case kTimerFinRefus:
      boucle_.KillTimer(fenetre_, kTimerFinRefus);
      if (refusControleur_) BasculerRechercheControleur();
      break;
    case kTimerEnregistrement:
      if (TErreur* erreur = securite_.EnregistrerConnexions())
        Rapporter("Enregistrement des connexions : "_cp + erreur->LeMessage());
      break;
    default:
      break;
  }
}

// --- the base

void TFormServeurPrincipalNouveau::OuvrirBase() {
  // The base the served profile names comes first; else "Dernière base".
  String nomBase;
  if (NumeroProfilServeurCourant() != 0)
    if (const std::optional<TypeProfilServeur> servi = ProfilServeurNumero(NumeroProfilServeurCourant()))
      nomBase = servi->FichierBase.Chaine();
  if (nomBase.empty()) nomBase = serveur_->NomBase();
  if (nomBase.empty()) {
    Rapporter("Aucune base ouverte : le réglage \"Dernière base\" est vide"_cp);
    return;
  }
  // Only the application's base 0: a base given by a test is the test's.
  auto* application = dynamic_cast<TApplicationNetlib*>(InstanceApplicationExistante());
  TNetBase* base0 = ObtenirNetBase(0);
  if (!application || !base0 || base0 != application->NetBase(0)) return;
  bool cree = false;
  const String chemin = TFile::CheminComplet(nomBase);
  ContextePlanning().Parametres.RacineDossiers =
      reglages_.RacineDossiers.empty() ? TPath::Dossier(chemin) : TFile::CheminComplet(reglages_.RacineDossiers);
  if (!OuvrirOuCreerBase(chemin, cree)) {
    Rapporter("La base "_cp + chemin + " n'a pu être ouverte"_cp);
    return;
  }
  Rapporter(cree ? "Base "_cp + base0->Nom() + " créée : le fichier n'existait pas"_cp
                 : "Base "_cp + base0->Nom() + " ouverte"_cp);
  serveur_->SetNomBase(base0->Nom());
  serveur_->SetBaseChargee(true);
  // Reading the base let go of the option, which the serving holds.
  SuivreServeurDansLaBase(*serveur_);
  PlanifierSauvegardes();
}

void TFormServeurPrincipalNouveau::PlanifierSauvegardes() {
  boucle_.KillTimer(fenetre_, kTimerSauvegarde);
  boucle_.KillTimer(fenetre_, kTimerArchivage);
  if (arrete_ || !applicationBase_->FichierBase().Charge) return;
  const TParametresBase& parametres = ContextePlanning().Parametres;
  if (parametres.Sauvegarde.Active)
    boucle_.SetTimer(fenetre_, kTimerSauvegarde, DelaiJusqua(parametres.Sauvegarde.ProchaineSauvegarde));
  if (parametres.Archivage.Active)
    boucle_.SetTimer(fenetre_, kTimerArchivage, DelaiJusqua(parametres.Archivage.ProchainArchivage));
}

TFichierBase& TApplicationBaseServeur::FichierBase() {
  return FicheGlobales ? FicheGlobales->FichierZyt : fichier_;
}

bool TApplicationBaseServeur::BaseModifiee() {
  // The parameters count too: a change of them made outside a request is
  // written by nothing but a save.
  if (FicheGlobales) return FicheGlobales->ModificationsNonEnregistrees();
  TNetBase* base = ObtenirNetBase(0);
  return base && base->Session().EstActive();
}

void TApplicationBaseServeur::DebuterSessionDeTravail() {
  if (FicheGlobales) {
    FicheGlobales->DebuterSessionDeTravail();
    return;
  }
  if (TNetBase* base = ObtenirNetBase(0)) base->Session().Debuter();
}

void TApplicationBaseServeur::TerminerSessionDeTravail() {
  if (FicheGlobales) {
    FicheGlobales->TerminerSessionDeTravail();
    return;
  }
  if (TNetBase* base = ObtenirNetBase(0)) base->Session().Terminer();
}

bool TApplicationBaseServeur::ServeurActif() { return application_->ServeurDonnees().TcpActif(); }

bool TApplicationBaseServeur::ServeurEnModeExclusif() { return application_->ServeurDonnees().EnModeExclusif(); }

void TApplicationBaseServeur::DefinirNomBaseServeur(const String& nom) { application_->ServeurDonnees().SetNomBase(nom); }

void TApplicationBaseServeur::DefinirBaseChargeeServeur(bool chargee) {
  application_->ServeurDonnees().SetBaseChargee(chargee);
}

void TApplicationBaseServeur::ModifierBaseProfilServeur(const String& nomBase) {
  TClientBaseUtilisateurs* client = ClientBaseUtilisateursProcessus();
  const std::int32_t profil = NumeroProfilServeurCourant();
  if (!client || profil == 0) return;
  std::optional<TypeProfilServeur> image = ProfilServeurNumero(profil);
  if (!image) return;
  const String fichier = nomBase.empty() ? String()
                                         : nomBase.substr(0, nomBase.size() - TPath::Extension(nomBase).size()) + ".SMP";
  if (image->FichierBase.Chaine() == fichier) return;
  image->FichierBase.Affecter(fichier);
  client->ModifierProfilServeur(*image);
}

void TApplicationBaseServeur::MemoriserBase(const String& chemin) { ::MemoriserBase(chemin); }

void TApplicationBaseServeur::PlanifierSauvegardesEtExport() { application_->PlanifierSauvegardes(); }

void TApplicationBaseServeur::TraiterMessagesEnAttente() { ::TraiterMessagesEnAttente(); }

// --- rights

TIdentiteDroits TFormServeurPrincipalNouveau::IdentiteCourante() {
  const TContexteRequete& contexte = ContexteRequete();
  TIdentiteDroits identite;
  identite.CodeUtilisateur = contexte.CodeUtilisateurCourant.Chaine();
  // Outside a client's request, with nobody named but the supervisor the
  // program starts as, the server's own administrator is at work.
  identite.AdministrateurLocal = (identite.CodeUtilisateur.empty() || identite.CodeUtilisateur == kCodeSuperviseur) &&
                                 contexte.CodeRequeteCourante == 0;
  return identite;
}

bool TFormServeurPrincipalNouveau::ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs& groupe) {
  TClientBaseUtilisateurs* clientBase = ClientBaseUtilisateursProcessus();
  return clientBase && clientBase->ModifierGroupeUtilisateurs(groupe);
}

// --- the users base's requests to the controller

bool TFormServeurPrincipalNouveau::ControleurConnecte() {
  // Every state from the login on (11 to 22) is logged in.
  return etat_ >= TEtatServeur::Logue && controle_->TcpActif();
}

bool TFormServeurPrincipalNouveau::DemanderControleur(std::int32_t code, std::span<const std::uint8_t> donnees,
                                             std::int32_t* numero) {
  if (!ControleurConnecte()) return false;
  TCommunicationTcpClient& tcp = *controle_->TcpClient();
  if (!tcp.EnvoyerEtAttendre(tcp.DestinataireConnexion(0), code, 0, std::int32_t(donnees.size()), donnees.data(),
                             CM_REPONDRE_ORDRE_UTIL))
    return false;
  if (numero) *numero = tcp.IdentifiantOrdreUtilisateur;
  return tcp.ResultatOrdreUtilisateur != 0;
}

// --- streams

bool TFormServeurPrincipalNouveau::PreparerStream(TStream& flux, TypeGenreStream genre, const String& extension) {
  TNetBase* base = ObtenirNetBase(0);
  // Nothing is announced for what cannot be written: a client is never
  // handed half a base or a file that is not its own.
  switch (genre) {
    case StreamBase:
      return EcrireBaseDansFlux(flux);
    case StreamInfosUtilisateur: {
      const String cut = ExtensionAnnexe(extension);
      if (!base || !EcrireFichierAnnexeDansFlux(flux, base->Nom(), cut)) {
        Rapporter("Fichier annexe \""_cp + cut + "\" refusé : extension non admise ou aucune base ouverte"_cp);
        return false;
      }
      return true;
    }
  }
  return false;
}

// A whole base taken from a client replaces the open one only once it has
// loaded whole: a base that does not load leaves the open base as it was,
// and the answer is false. A side file likewise.
bool TFormServeurPrincipalNouveau::LireStream(TStream& flux, TypeGenreStream genre, const String& extension) {
  TNetBase* base = ObtenirNetBase(0);
  switch (genre) {
    case StreamBase: {
      // The session admitted the stream only from the administrator holding
      // the exclusive use; the use may have ended while it travelled.
      if (!serveur_->EnModeExclusif()) {
        Rapporter("Base reçue hors de l'usage exclusif : ignorée"_cp);
        return false;
      }
      // Inflated whole first: its blocks are checked against its true end.
      TMemoryStream copie;
      std::uint8_t morceau[65536];
      for (std::int32_t lus; (lus = flux.Read(morceau, sizeof morceau)) > 0;) {
        if (copie.Size() + lus > kTailleMaximumBaseRecue) {
          Rapporter("Base reçue trop grande : ignorée"_cp);
          return false;
        }
        copie.WriteBuffer(morceau, lus);
      }
      copie.SetPosition(0);
      String nom;
      if (!LireEnteteFluxBase(copie, nom) || !ChargerBaseDepuisFlux(copie)) {
        Rapporter("Base reçue de "_cp + extension + " refusée : flux tronqué ou corrompu, base ouverte inchangée"_cp);
        return false;
      }
      return EnregistrerBaseRecue();
    }
    case StreamInfosUtilisateur: {
      const String cut = ExtensionAnnexe(extension);
      if (!base || !LireFichierAnnexeDepuisFlux(flux, base->Nom(), cut)) {
        Rapporter("Fichier annexe \""_cp + cut + "\" reçu refusé : extension non admise ou bloc tronqué"_cp);
        return false;
      }
      return true;
    }
  }
  return false;
}

bool TFormServeurPrincipalNouveau::EnregistrerBaseRecue() {
  // The base received is the base now: saved at once, its files on disk
  // first kept as its "_ancien" base, without asking anyone.
  if (EnregistrerLaBase()) return true;
  Rapporter("Base reçue chargée mais non enregistrée"_cp);
  return false;
}

// --- the idle step and the data server's events

void TFormServeurPrincipalNouveau::Idle(TObject*, bool&) {
  // The road advances through the components' events and its timers; the
  // idle step has nothing left to do between them.
}

void TFormServeurPrincipalNouveau::ServeurDonneesExecuterRequete(std::int32_t connexion, std::uint32_t requete,
                                                                 std::uint32_t valeur, const std::uint8_t* parametre,
                                                                 std::uint32_t taille) {
  try {
    execution_->ServeurDonneesExecuterRequete(connexion, requete, valeur, parametre, taille);
  } catch (...) {
    // Answered 0 already, the request context cleared: the exception ends
    // here, so that the session still tells every client the request ended.
    Rapporter("Requête "_cp + IntToHex(requete, 8) + " : exception de la routine, réponse 0"_cp);
  }
}

void TFormServeurPrincipalNouveau::ServeurDonneesRemplirHost(TypeEnvoiHostServeur& host) {
  String nom;
  if (TNetBase* base = ObtenirNetBase(0))
    if (base->NombreFichiers() > 0)
      if (TNetFichier* fichier = base->Fichier(0)) nom = TPath::NomFichier(fichier->NomFichier());
  // The record holds 50 characters: a longer name is cut there.
  host.Nom.Affecter(nom);
  TypeVersion identite{};
  InitialiserIdentiteProduit(identite);
  host.Version.Partie1 = identite.Partie1;
  host.Version.Partie2 = identite.Partie2;
  host.Version.Partie3 = identite.Partie3;
  host.Version.Partie4 = identite.Partie4;
}

void TFormServeurPrincipalNouveau::ServeurSurChangementBaseUtilisateurs() {
  // The user the window logged in as is the current record again, wherever
  // the change left the table: the screens read it there.
  if (TBaseUtilisateurs* base = BaseUtilisateursProcessus())
    if (!codeLogin_.empty()) base->ChercherUtilisateurParCode(codeLogin_);
  vue_->Actualiser(false);
}

void TFormServeurPrincipalNouveau::ServeurDonneesSurChangementClientsConnectes() {
  vue_->ActualiserFicheAdministration();
}

void TFormServeurPrincipalNouveau::ServeurDonneesSurChangementModeExclusif(const String& client,
                                                                           bool modificationsEnregistrees) {
  // The base writes and broadcasts its changes only outside exclusive use.
  SuivreServeurDansLaBase(*serveur_);
  vue_->Actualiser(false);
  const bool entree = serveur_->EnModeExclusif();
  Rapporter((entree ? "Usage exclusif accordé à "_cp : "Fin de l'usage exclusif de "_cp) + client.substr(0, 200));
  JournaliserUsageExclusif(entree, modificationsEnregistrees);
}

void TFormServeurPrincipalNouveau::DefinirVue(std::unique_ptr<IVueServeurPrincipal> vue) {
  if (vue) vue_ = std::move(vue);
}

void TFormServeurPrincipalNouveau::ServeurNomBaseChange() { vue_->Actualiser(false); }

void TFormServeurPrincipalNouveau::FichierZytCharge(const TFichierBase& fichier) {
  serveur_->SetBaseChargee(fichier.Charge);
}

void TFormServeurPrincipalNouveau::FichierZytNomFichier(const TFichierBase& fichier) {
  TNetBase* base = ObtenirNetBase(0);
  serveur_->SetNomBase(!fichier.NomFichier.empty() && base ? base->Nom() : String());
}
