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
#include "kernel/system/Dialogues.h"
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
#include "network/transport/TableClients.h"
#include "network/users/ArticlesUtilisateurs.h"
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
constexpr WPARAM kTimerArret = 6;
constexpr WPARAM kTimerFinRefus = 7;

// The kind of a text message that warns of the data server's stop; its value
// is the minutes left.
constexpr std::uint8_t kGenreMessageArret = 1;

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
  // Changed by an event, outside a step: the loop is woken for the next
  // step, even where another loop drives it and nothing else is due.
  if (!etapeEnCours_ && fenetre_) boucle_.PosterMessage(fenetre_, WM_USER);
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

  planification_ = std::make_unique<TPlanificationBase>(boucle_, ContextePlanning().Parametres);
  planification_->BaseOuverte = [this] { return !arrete_ && applicationBase_ && applicationBase_->FichierBase().Charge; };
  planification_->Journal = [this](const String& texte) { Rapporter(texte); };
  planification_->Travaux.EnregistrerConnexions = [this] {
    if (TErreur* erreur = securite_.EnregistrerConnexions()) {
      std::unique_ptr<TErreur> garde(erreur);
      Rapporter("Enregistrement des connexions : "_cp + erreur->LeMessage());
    }
  };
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
    ChangerEtat(TEtatServeur::ControleurTrouve);
    ArmerEtape();
  };
  controle_->SurConnexionServeur = [this](TSvClientServeur*, std::int32_t, std::int32_t) {
    if (etat_ == TEtatServeur::ControleurTrouve || etat_ == TEtatServeur::EnCoursDeConnexion)
      ChangerEtat(TEtatServeur::ConnecteAuControleur);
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
    if (etat_ != TEtatServeur::ControleurTrouve && etat_ != TEtatServeur::EnCoursDeConnexion &&
        etat_ != TEtatServeur::ConnecteAuControleur)
      return;
    identControleur_ = controle_->IdentConnexion();
    ChangerEtat(TEtatServeur::ConnexionPrete);
  };
  controle_->SurReponseLogin = [this](std::int32_t, std::int32_t, std::uint8_t statut, std::uint8_t resultat) {
    if (etat_ == TEtatServeur::EnCoursDeLogin) ReponseLogin(statut, resultat);
  };
  // The session asks the users base once the login is granted; the profiles
  // follow it, and the selection of a profile waits for them.
  controle_->SurFinInfosUtilisateurs = [this] {
    if (etat_ < TEtatServeur::Logue || profilsDemandes_) return;
    profilsDemandes_ = true;
    controle_->DemanderProfilsServeurs();
  };
  controle_->SurFinProfilsServeurs = [this] {
    if (etat_ >= TEtatServeur::Logue) profilsRecus_ = true;
  };
  // A profile the users base lacked may come with a change: the selection's
  // step looks again at its next run.
  controle_->OnChangementUtilisateur = [this](TSvClient*) { vue_->Actualiser(false); };
  controle_->TraiterOrdreModifUtilisateur = [this](TSvClient*, const std::uint8_t*, std::int32_t) {
    vue_->Actualiser(false);
  };
  // The data server's own requests and events.
  serveur_->SurRequeteActivationTcp = [this](TSvClientServeur*) { return ServeurDonneesSurRequeteActivationTcp(); };
  serveur_->SurRequeteDesactivationTcp = [this](TSvClientServeur*) {
    return ServeurDonneesSurRequeteDesactivationTcp();
  };
  serveur_->OnBaseChargeeChange = [this](TSvServeur*) { ServeurBaseChargeeChange(); };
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
  planification_.reset();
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
  // Each run starts its own trace, beside the settings.
  trace_ = std::make_unique<TTraceFenetre>(dossierReglages, NiveauTraceFenetre(cleProgramme));
  registre_.SetRacine(cleProgramme);
  LireParametresConnexion(*serveur_, *controle_, rechercheUdp_, registre_, CleAncienne,
                          [this](const String& ligne) { Rapporter(ligne); });
  reglagesLus_ = true;
  // The data server is found through the controller's profiles, never by discovery.
  serveur_->SetPortTcpServeur(reglages_.PortTcpServeur);
  securite_.Dossier = dossierReglages;
  if (TErreur* erreur = securite_.Lire()) Rapporter("Règles de sécurité : "_cp + erreur->LeMessage());
  planification_->ArmerEnregistrementConnexions(securite_);
  delaiReprise_ = DelaiRepriseMinMs;
  suspendu_ = false;
  repriseEnAttente_ = false;
  demarre_ = true;
  // The idle steps go from here.
  ChangerEtat(TEtatServeur::DeconnecteDuControleur);
}

void TFormServeurPrincipalNouveau::Fermer() {
  FermetureEnCours = true;
  Arreter();
  // The open base is saved (a headless server answers yes) and let go.
  if (applicationBase_->FichierBase().Charge) FermerBaseApresConfirmation();
  // The settings as they stand at the end, in both hives.
  EcrireReglagesConnexion();
  reglagesLus_ = false;
}

void TFormServeurPrincipalNouveau::EcrireReglagesConnexion() {
  if (!reglagesLus_) return;
  EcrireParametresConnexion(*serveur_, *controle_, rechercheUdp_, registre_, boucle_.HorlogeBoucle().DateHeure());
  if (registre_.Erreur()) Rapporter("Réglages de connexion non enregistrés : "_cp + registre_.DerniereErreur());
}

void TFormServeurPrincipalNouveau::Arreter() {
  if (arrete_ && etat_ == TEtatServeur::RechercheSuspendue) return;
  arrete_ = true;
  ChangerEtat(TEtatServeur::RechercheSuspendue);
  boucle_.KillTimer(fenetre_, kTimerReprise);
  boucle_.KillTimer(fenetre_, kTimerEtape);
  planification_->Arreter();
  planification_->ArreterEnregistrementConnexions();
  ArreterCompteARebours();
  repriseEnAttente_ = false;
  controle_->Desactiver(MDA_Aucun, kGenresUdpTcp, false);
  // The program ends: the data server stops without asking.
  const bool fermeture = FermetureEnCours;
  FermetureEnCours = true;
  serveur_->Desactiver(MDA_ArretFonctionServeur, kGenresUdpTcp, false);
  FermetureEnCours = fermeture;
}

// --- the road

void TFormServeurPrincipalNouveau::Informer(const String& texte, const String& titre, std::int32_t delaiMs) {
  AfficherMessageAvecDelai(texte, titre, delaiMs, GenreMessageInformation, BoutonOk, true);
}

void TFormServeurPrincipalNouveau::Idle(TObject*, bool& fait) {
  // Never inside another step, nor under a box that waits for its answer.
  if (!demarre_ || arrete_ || etapeEnCours_ || MessageModalAffiche()) return;
  etapeEnCours_ = true;
  struct TFinEtape {
    bool& drapeau;
    ~TFinEtape() { drapeau = false; }
  } fin{etapeEnCours_};
  const TEtatServeur avant = etat_;
  switch (etat_) {
    case TEtatServeur::SuspendreRecherche:
      EtapeSuspendreRecherche();
      break;
    case TEtatServeur::DeconnecteDuControleur:
      // The back-off first: a loss is never followed by a try at once.
      if (repriseEnAttente_) break;
      vue_->AfficherDialogueLogin(false);
      if (refusControleur_)
        ChangerEtat(TEtatServeur::SuspendreRecherche);
      else
        Connecter();
      break;
    case TEtatServeur::ControleurTrouve:
      ChangerEtat(TEtatServeur::EnCoursDeConnexion);
      vue_->AfficherDialogueLogin(false);
      break;
    case TEtatServeur::ConnexionPrete:
      EtapeConnexionPrete();
      break;
    case TEtatServeur::LoginSaisi:
      EtapeLoginSaisi();
      break;
    case TEtatServeur::Logue:
      EtapeLogue();
      break;
    case TEtatServeur::EnCoursDeSelectionDePlanning:
      EtapeSelectionPlanning();
      break;
    case TEtatServeur::PlanningSelectionne:
      EtapePlanningSelectionne();
      break;
    case TEtatServeur::BaseChargee:
      ChangerEtat(TEtatServeur::ServeurAActiver);
      break;
    case TEtatServeur::ServeurAActiver:
      EtapeServeurAActiver();
      break;
    default:
      break;
  }
  // A step that moved the state asks for the next at once.
  if (etat_ != avant) fait = false;
}

void TFormServeurPrincipalNouveau::BasculerRechercheControleur() {
  refusControleur_ = false;
  boucle_.KillTimer(fenetre_, kTimerFinRefus);
  if (controle_->TcpActif() || controle_->Udp()->Actif) {
    // Cutting the server from its controller is an administrator's decision.
    administrateur_.DemanderLogin = true;
    if (!VerifierLoginAdministrateur(false, NumeroProfilServeurCourant())) {
      Rapporter("Déconnexion du contrôleur refusée : droits d'administrateur insuffisants"_cp);
      return;
    }
    SuspendreRecherche();
    return;
  }
  suspendu_ = false;
  arrete_ = false;
  demarre_ = true;
  repriseEnAttente_ = false;
  boucle_.KillTimer(fenetre_, kTimerReprise);
  delaiReprise_ = DelaiRepriseMinMs;
  ChangerEtat(TEtatServeur::DeconnecteDuControleur);
}

void TFormServeurPrincipalNouveau::ControleurDeconnexionApplicatif(TypeModeDeconnexionApplicatif cause,
                                                                   TDateTime duree) {
  const TDateTime maintenant = boucle_.HorlogeBoucle().DateHeure();
  switch (cause) {
    case MDA_DeconnexionParAdministrateur:
    case MDA_ArretFonctionServeur:
      Informer(TexteCle("EcrNetClientConnexionInterrompue"), String(), 5000);
      return;
    case MDA_AdresseIpInterdite:
      if (maintenant >= finRefusControleur_)
        Informer(TexteCle("EcrNetClientAdresseIpNonAutoriseeSurControleur"),
                 TexteCle("EcrNetClientAdresseIpNonAutoriseeSurControleurTitre"), 5000);
      else
        Informer(TexteCle("EcrNetClientBlacklistageSurControleur"),
                 TexteCle("EcrNetClientBlacklistageSurControleurTitre"), 10000);
      break;
    case MDA_AdresseIpInterditeACeTypeDeClient:
      Informer(Format(TexteCle("EcrNetClientAdresseIpNonAutoriseeFormat"),
                      {TexteCle("EcrNetClientAdresseIpNonAutoriseeLeServeur")}),
               String(), 10000);
      break;
    case MDA_AdresseIpBlacklistee: {
      finRefusControleur_ = maintenant + std::max(duree, 0.0);
      // Nobody is served while the controller refuses this machine.
      ArreterCompteARebours();
      FermetureEnCours = true;
      serveur_->Desactiver(MDA_ArretFonctionServeur, kGenresUdpTcp, true);
      FermetureEnCours = false;
      FermerPlanning();
      Informer(TexteCle("EcrNetClientBlacklistageSurControleur"), TexteCle("EcrNetClientBlacklistageSurControleurTitre"),
               10000);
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
  repriseEnAttente_ = false;
  boucle_.KillTimer(fenetre_, kTimerReprise);
  boucle_.KillTimer(fenetre_, kTimerEtape);
  ChangerEtat(TEtatServeur::SuspendreRecherche);
}

void TFormServeurPrincipalNouveau::EtapeSuspendreRecherche() {
  vue_->AfficherDialogueLogin(false);
  suspendu_ = true;
  controle_->Desactiver(MDA_Aucun, kGenresUdpTcp, true);
  ChangerEtat(TEtatServeur::RechercheSuspendue);
  identifiantsConnus_ = false;
}

void TFormServeurPrincipalNouveau::Connecter() {
  if (arrete_ || suspendu_) return;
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
    suspendu_ = true;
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

void TFormServeurPrincipalNouveau::EtapeConnexionPrete() {
  if (identifiantsConnus_ || identifiantsSansSaisie_) {
    ChangerEtat(TEtatServeur::LoginSaisi);
    vue_->AfficherDialogueLogin(false);
    return;
  }
  // A headless server hands over its stored credentials as the login dialog
  // would; the password stays coded until the login is sent.
  if (!reglages_.CodeService.empty()) {
    codeUtilisateurLogin_ = kCodeInvite;
    complementLogin_.clear();
    login_ = reglages_.CodeService;
    motDePasse_.reset();
    identifiantsStockes_ = true;
    controle_->StatutDemande = DemandeInvite;
    if (TClientBaseUtilisateurs* client = ClientBaseUtilisateursProcessus()) client->DefinirCodeIdentification(login_);
    ChangerEtat(TEtatServeur::LoginSaisi);
    return;
  }
  // Nobody to ask without a screen: said once, then the road waits for a
  // login to be entered (SaisirLogin).
  boucle_.KillTimer(fenetre_, kTimerEtape);
  if (!attenteLoginSignalee_)
    Rapporter("Aucun identifiant pour se connecter au contrôleur (CodeService et "_cp
              "VrServeur --mot-de-passe-service) : le serveur attend un login"_cp);
  attenteLoginSignalee_ = true;
  ChangerEtat(TEtatServeur::EnCoursDeSaisieDuLogin);
  vue_->AfficherDialogueLogin(true);
}

void TFormServeurPrincipalNouveau::EtapeLoginSaisi() {
  ChangerEtat(TEtatServeur::EnCoursDeLogin);
  // The login alone: the password is never traced.
  Rapporter("Login saisi : \""_cp + login_ + "\"");
  ArmerEtape();
  // The stored password is decoded only here, to log in.
  controle_->Identifier(0, codeUtilisateurLogin_, motDePasse_ ? *motDePasse_ : reglages_.MotDePasseServiceEnClair(),
                        login_.substr(0, 30), complementLogin_);
}

void TFormServeurPrincipalNouveau::TransmettreLogin(const String& codeLogin, const String& complement,
                                                    const String& login, const String& motDePasse) {
  codeUtilisateurLogin_ = codeLogin.substr(0, 3);
  identifiantsStockes_ = false;
  identifiantsSansSaisie_ = false;
  complementLogin_ = complement;
  login_ = login;
  motDePasse_ = motDePasse;
  // The guest asks a guest login; a user's own code, an ordinary one.
  controle_->StatutDemande = codeUtilisateurLogin_ == kCodeInvite ? DemandeInvite : DemandeModif;
  if (TClientBaseUtilisateurs* client = ClientBaseUtilisateursProcessus()) client->DefinirCodeIdentification(login);
  // The dialog is up only while the road waits for a login.
  if (demarre_ && etat_ == TEtatServeur::EnCoursDeSaisieDuLogin) ChangerEtat(TEtatServeur::LoginSaisi);
}

void TFormServeurPrincipalNouveau::SaisirLogin(const String& code, const String& login, const String& motDePasse) {
  TransmettreLogin(code, String(), login, motDePasse);
  // Known from the start: sent at each connection without asking.
  identifiantsConnus_ = true;
  identifiantsSansSaisie_ = true;
  vue_->AfficherDialogueLogin(false);
}

void TFormServeurPrincipalNouveau::SaisirLogin(const String& code, const String& motDePasse) {
  // A user code is in capitals, as the dialog's field leaves it.
  String saisi = Trim(code).substr(0, 3);
  for (char& c : saisi)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  TransmettreLogin(kCodeInvite, String(), saisi, motDePasse);
  vue_->AfficherDialogueLogin(false);
}

void TFormServeurPrincipalNouveau::AnnulerSaisieLogin() {
  vue_->AfficherDialogueLogin(false);
  if (etat_ == TEtatServeur::EnCoursDeSaisieDuLogin) ChangerEtat(TEtatServeur::SuspendreRecherche);
}

void TFormServeurPrincipalNouveau::ReponseLogin(std::uint8_t statut, std::uint8_t resultat) {
  // The session asks for the users base on its own once the login is granted.
  if (resultat == LoginOk && statut < DemandeModif) {
    boucle_.KillTimer(fenetre_, kTimerEtape);
    profilsDemandes_ = false;
    profilsRecus_ = false;
    ChangerEtat(TEtatServeur::Logue);
    ArmerEtape();
    return;
  }
  Rapporter("Connexion au contrôleur refusée (statut "_cp + IntToStr(statut) + ", résultat "_cp + IntToStr(resultat) +
            ")");
  // The road tries again after its wait either way (never at once: an
  // account already logged in stays so for a while).
  if (resultat == UtilisateurDejaLogue) {
    AfficherMessage(true, TexteCle("VrServeurPrincipalNouveauLoginDejaLogue"), String(), GenreMessageInformation,
                    BoutonOk);
  } else if (resultat == MotDePasseIncorrect || resultat == LoginInconnu) {
    identifiantsConnus_ = false;
    // Logged in one line too: the trace of a headless server says why.
    Rapporter(TexteCle("VrServeurPrincipalNouveauEchecIdentification") + " : " +
              TexteCle("VrServeurPrincipalNouveauLoginIncorrect"));
    AfficherMessage(true, TexteCle("VrServeurPrincipalNouveauLoginIncorrect"),
                    TexteCle("VrServeurPrincipalNouveauEchecIdentification"), GenreMessageInformation, BoutonOk);
    if (SurLoginRefuse) SurLoginRefuse();
  }
  PlanifierReprise();
}

void TFormServeurPrincipalNouveau::EtapeLogue() {
  ChangerEtat(TEtatServeur::EnCoursDeSelectionDePlanning);
  vue_->AfficherDialogueLogin(false);
  if (TBaseUtilisateurs* base = BaseUtilisateursProcessus()) base->ChercherUtilisateurParCode(login_.substr(0, 3));
  identifiantsConnus_ = true;
  vue_->AfficherAffichage("PLANGS", "LISTE", false);
}

void TFormServeurPrincipalNouveau::EtapeSelectionPlanning() {
  // The controller's profiles first: nothing is chosen from half a list.
  if (!profilsRecus_) return;
  boucle_.KillTimer(fenetre_, kTimerEtape);
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  if (!base) return;
  if (!ProfilDemande.empty()) {
    profilParNom_ = true;
    std::int32_t numero = 0;
    {
      const TPositionSauvee position(base->TableProfilServeur());
      if (base->ChercherProfilServeurParNom(ProfilDemande)) numero = base->ProfilCourant().Numero;
    }
    if (numero != 0) {
      ChangerEtat(TEtatServeur::PlanningSelectionne);
      // A profile that cannot be served leaves the road waiting for another.
      if (!SelectionnerProfilServeur(numero, false)) ChangerEtat(TEtatServeur::EnCoursDeSelectionDePlanning);
    } else {
      AfficherMessage(true, Format(TexteCle("VrServeurPrincipalFormatProfilInconnu"), {ProfilDemande}), String(),
                      GenreMessageInformation, BoutonOk);
    }
    // Used once: a name the controller does not know is not tried again.
    ProfilDemande.clear();
    return;
  }
  // The controller back while a profile is served: it is selected again, so
  // that the controller learns it is in use and in service.
  std::int32_t numero = NumeroProfilServeurCourant();
  // Else the numbered setting's, unless a name was asked.
  if (numero == 0 && !profilParNom_) numero = reglages_.ProfilServeur;
  if (numero == 0) {
    // No profile asked at all: the data server serves the users base alone.
    if (!profilParNom_) ChangerEtat(TEtatServeur::PlanningSelectionne);
    return;
  }
  if (!ProfilServeurNumero(numero)) {
    if (!profilAbsentSignale_)
      Rapporter("Le profil serveur "_cp + IntToStr(numero) + " est absent de la base des utilisateurs"_cp);
    profilAbsentSignale_ = true;
    return;
  }
  profilAbsentSignale_ = false;
  ChangerEtat(TEtatServeur::PlanningSelectionne);
  if (!SelectionnerProfilServeur(numero, false)) ChangerEtat(TEtatServeur::EnCoursDeSelectionDePlanning);
}

void TFormServeurPrincipalNouveau::EtapePlanningSelectionne() {
  // Without a screen nobody opens a planning: the base the profile names was
  // opened by its selection, else "Dernière base" is opened now.
  if (!serveur_->BaseChargee() && !baseDemandee_) {
    baseDemandee_ = true;
    OuvrirBase();
  }
  if (!serveur_->BaseChargee() && !baseAbsenteSignalee_) {
    baseAbsenteSignalee_ = true;
    Rapporter("Aucune base chargée : le serveur de données sert la base des utilisateurs seule"_cp);
  }
  ChangerEtat(TEtatServeur::BaseChargee);
}

void TFormServeurPrincipalNouveau::EtapeServeurAActiver() {
  if (serveur_->TcpActif()) {
    // Already serving (the controller back): the controller learns it.
    const std::int32_t profil = NumeroProfilServeurCourant();
    if (profil != 0 && ProfilServeurNumero(profil)) EnvoyerProfilServi(profil, true);
    ChangerEtat(TEtatServeur::ServeurActif);
    delaiReprise_ = DelaiRepriseMinMs;
    return;
  }
  ChangerEtat(TEtatServeur::EnCoursDActivation);
  serveur_->Activer();
  if (serveur_->TcpActif()) return;
  Rapporter("Le serveur de données n'écoute pas sur le port "_cp + serveur_->PortTcpServeur());
  // Not left starting for good: inactive, and the road tries again.
  ChangerEtat(TEtatServeur::ServeurInactif);
  PlanifierReprise();
}

bool TFormServeurPrincipalNouveau::EnvoyerProfil(const TypeProfilServeur& profil) {
  TClientBaseUtilisateurs* client = ClientBaseUtilisateursProcessus();
  if (client && client->ModifierProfilServeur(profil)) return true;
  Rapporter("Le profil serveur "_cp + IntToStr(profil.Numero) + " n'a pu être envoyé au contrôleur"_cp);
  return false;
}

bool TFormServeurPrincipalNouveau::SelectionnerProfilServeur(std::int32_t profil, bool ouvrir) {
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  TClientBaseUtilisateurs* client = ClientBaseUtilisateursProcessus();
  if (!base || !client) return false;
  bool reponse = false;
  {
    const TPositionSauvee position(base->TableProfilServeur());
    const std::int32_t servi = NumeroProfilServeurCourant();
    if (profil == 0) {
      if (servi == 0) vue_->AfficherAffichage("PLANGS", "LISTE", false);
      return false;
    }
    if (!base->ChercherProfilServeur(profil)) {
      Informer(Format(TexteCle("VrServeurPrincipalFormatProfilInconnu"), {ProfilDemande}), String(), 5000);
      if (servi != 0) ArreterServeur();
      return false;
    }
    if (servi == profil) {
      // The controller came back: the profile as it was lost, not in service,
      // then in use; in service again once state 17 finds the data server up.
      TypeProfilServeur image = profilPerdu_ ? *profilPerdu_ : base->ProfilCourant();
      image.BaseEnService = 0;
      profilPerdu_.reset();
      if (!EnvoyerProfil(image)) {
        Informer(TexteCle("VrServeurPrincipalNouveauPlanningActuellementChargeInconnu"), String(), 5000);
        ArreterServeur();
        return false;
      }
      image.PlanningCharge = 1;
      reponse = EnvoyerProfil(image);
    } else if (client->ProfilServeurLocal()) {
      TypeProfilServeur image = base->ProfilCourant();
      // Its clients reach it on its own port.
      if (!serveur_->TcpActif()) serveur_->SetPortTcpServeur(image.Port.Chaine());
      image.NomHote = std::string_view(NomHoteLocal()).substr(0, 30);
      // With its address: a profile names its machine by both, and this
      // server started again must know the profile for its own.
      if (client->Machine().AdressesIPv4) {
        const std::vector<std::uint32_t> adresses = client->Machine().AdressesIPv4();
        if (!adresses.empty()) image.Machine[1] = adresses.front();
      }
      image.PlanningCharge = 1;
      image.BaseEnService = 0;
      profilPerdu_.reset();
      if (EnvoyerProfil(image)) {
        const TypeProfilServeur envoye = image;
        DefinirNumeroProfilServeurCourant(profil);
        serveur_->SetIdentProfil(profil);
        controle_->SetIdentProfil(profil);
        const String fichier = image.FichierBase.Chaine();
        if (!fichier.empty()) {
          baseDemandee_ = true;
          OuvrirBase();
          if (!serveur_->BaseChargee()) {
            const std::int32_t choix = AfficherMessage(
                true, Format(TexteCle("VRserveurprincipalNouveauContinuerOuverturePlanningFormat"), {image.Nom.Chaine()}),
                Format(TexteCle("VRserveurprincipalNouveauContinuerOuverturePlanningTitreFormat"),
                       {TPath::NomFichier(fichier)}),
                GenreMessageConfirmation, BoutonOui | BoutonNon);
            if (choix == mrOui) {
              image.FichierBase.Affecter(String());
            } else {
              image.PlanningCharge = 0;
              DefinirNumeroProfilServeurCourant(0);
            }
          }
        }
        image.BaseEnService = serveur_->TcpActif() ? 1 : 0;
        // Sent again only when the opening changed it.
        const bool change = std::memcmp(&envoye, &image, sizeof image) != 0;
        reponse = (!change || EnvoyerProfil(image)) && NumeroProfilServeurCourant() == profil;
      }
    }
  }
  vue_->Actualiser(false);
  if (!reponse) vue_->AfficherAffichage("PLANGS", "LISTE", false);
  // The base-open command of a screen: headless, state 13 opens "Dernière base".
  (void)ouvrir;
  if (!reponse && !ProfilDemande.empty())
    Informer(Format(TexteCle("VrServeurPrincipalFormatChargementProfilImpossible"), {ProfilDemande}), String(), 5000);
  return reponse;
}

bool TFormServeurPrincipalNouveau::FermerPlanning() {
  const std::int32_t profil = NumeroProfilServeurCourant();
  if (profil == 0) return true;
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  bool ferme = false;
  {
    std::optional<TPositionSauvee> position;
    if (base) position.emplace(base->TableProfilServeur());
    if (base && base->ChercherProfilServeur(profil)) {
      TypeProfilServeur image = base->ProfilCourant();
      serveur_->Desactiver(MDA_ArretFonctionServeur, kGenresUdpTcp, false);
      if (!serveur_->TcpActif()) {
        planification_->Arreter();
        if (applicationBase_->FichierBase().Charge) FermerBaseApresConfirmation();
        serveur_->SetBaseChargee(false);
        baseDemandee_ = false;
        image.PlanningCharge = 0;
        image.BaseEnService = 0;
        // Without the controller the record is kept locally.
        bool envoye = false;
        if (ControleurConnecte())
          envoye = EnvoyerProfil(image);
        else
          envoye = base->ModifierProfilServeurLocal(image);
        if (envoye) DefinirNumeroProfilServeurCourant(0);
        ferme = envoye;
      }
    } else {
      ferme = !controle_->TcpActif();
    }
  }
  vue_->Actualiser(false);
  return ferme;
}

void TFormServeurPrincipalNouveau::ArreterServeur() {
  FermetureEnCours = true;
  serveur_->Desactiver(MDA_Aucun, kGenresUdpTcp, false);
  FermetureEnCours = false;
  DefinirNumeroProfilServeurCourant(0);
  vue_->AfficherAffichage("PLANGS", "LISTE", false);
}

bool TFormServeurPrincipalNouveau::ServeurDonneesSurRequeteActivationTcp() {
  TNetBase* base = ObtenirNetBase(0);
  if (serveur_->BaseChargee() && base) {
    TypeVersion propre{};
    InitialiserIdentiteProduit(propre);
    // A base of an earlier version is served once this version saved it.
    if (VersionInferieure(base->Version(), propre, 3)) {
      AfficherMessage(true, TexteCle("VRServeurPrincipalEnregistrementDemande"), String(), GenreMessageInformation,
                      BoutonOk);
      return false;
    }
  }
  TBaseUtilisateurs* utilisateurs = BaseUtilisateursProcessus();
  const std::int32_t profil = NumeroProfilServeurCourant();
  // Nobody could answer a login in service mode; the administrator known
  // (the road's user) is checked all the same.
  administrateur_.DemanderLogin = !ModeService;
  if (!VerifierLoginAdministrateur(false, profil)) {
    Rapporter("Démarrage du serveur de données refusé : droits d'administrateur insuffisants"_cp);
    return false;
  }
  if (utilisateurs && profil != 0) {
    const TPositionSauvee position(utilisateurs->TableProfilServeur());
    if (utilisateurs->ChercherProfilServeur(profil))
      serveur_->SetPortTcpServeur(utilisateurs->ProfilCourant().Port.Chaine());
  }
  return true;
}

bool TFormServeurPrincipalNouveau::ServeurDonneesSurRequeteDesactivationTcp() {
  if (FermetureEnCours) return true;
  // Allowed by the confirmation (or nobody to tell): the administrator's check.
  const auto verifier = [this] {
    administrateur_.DemanderLogin = true;
    if (VerifierLoginAdministrateur(false, NumeroProfilServeurCourant())) return true;
    Rapporter("Arrêt du serveur de données refusé : droits d'administrateur insuffisants"_cp);
    return false;
  };
  if (serveur_->EnModeExclusif()) {
    AfficherMessage(true, TexteCle("VRServeurPrincipalNouveauSPREnModeUsageExclusif"), String(),
                    GenreMessageInformation, BoutonOk);
    return false;
  }
  // The clients logged in, by kind.
  std::int32_t utilisateurs = 0;
  bool http = false, serviceWeb = false;
  if (TypeTableXi table = serveur_->TableClients()) {
    std::lock_guard<std::mutex> verrou(VerrouTableClients());
    TPositionSauvee position(table);
    for (bool b = XiAccederAuPremier(table, CLE_CLIENT_IDENT); b; b = XiAccederAuSuivant(table, CLE_CLIENT_IDENT)) {
      const TypeClient& c = ClientCourant(table);
      if (c.EtatLogin >= kEtatLoginConnecte) continue;
      if (c.GenreProcess == GP_ServeurHttp)
        http = true;
      else if (c.GenreProcess == GP_ServiceWeb)
        serviceWeb = true;
      else
        ++utilisateurs;
    }
  }
  if (utilisateurs == 0 && !http && !serviceWeb) return verifier();
  String texte;
  if (utilisateurs == 1)
    texte += TexteCle("VRServeurPrincipalDesactivationUtilisateurConnecte") + "\r\n";
  else if (utilisateurs > 1)
    texte += Format(TexteCle("VRServeurPrincipalDesactivationUtilisateursConnectesFormat"), {IntToStr(utilisateurs)}) +
             "\r\n";
  if (http) texte += TexteCle("VRServeurPrincipalDesactivationServeurHttpConnecte") + "\r\n";
  if (serviceWeb) texte += TexteCle("VRServeurPrincipalDesactivationServiceWebConnecte") + "\r\n";
  texte += "\r\n" + TexteCle("VRServeurPrincipalDesactivationConfirmer");
  String nom;
  if (TBaseUtilisateurs* base = BaseUtilisateursProcessus()) {
    const TPositionSauvee position(base->TableProfilServeur());
    if (NumeroProfilServeurCourant() != 0 && base->ChercherProfilServeur(NumeroProfilServeurCourant()))
      nom = base->ProfilCourant().Nom.Chaine();
  }
  return AfficherMessage(true, texte, Format(TexteCle("VRServeurPrincipalDesactivationTitreFormat"), {nom}),
                         GenreMessageConfirmation, BoutonOui | BoutonNon) == mrOui &&
         verifier();
}

void TFormServeurPrincipalNouveau::Tracer(const String& texte) {
  if (trace_) trace_->Tracer(texte);
}

bool TFormServeurPrincipalNouveau::VerifierLoginAdministrateur(bool superviseur, std::int32_t profil) {
  Tracer("TFormServeurPrincipalNouveau.VerifierLoginAdministrateur() --->");
  // Without a screen the road's own credentials answer the dialog: the
  // stored password is decoded only if it is asked.
  TSaisieLoginSansEcran sansEcran(LoginConnexion(), [this] { return MotDePasseConnexion(); },
                                  [this](const String& texte) { Rapporter(texte); });
  ISaisieLogin* ecran = vue_->SaisieLoginAdministrateur();
  const String login = AdministrateurActif.empty() ? LoginConnexion() : AdministrateurActif;
  const bool admis =
      ::VerifierLoginAdministrateur(administrateur_, superviseur, profil, login, ecran ? *ecran : sansEcran);
  if (admis) vue_->Actualiser(false);
  Tracer("<--- TFormServeurPrincipalNouveau.VerifierLoginAdministrateur()");
  return admis;
}

void TFormServeurPrincipalNouveau::ServeurBaseChargeeChange() {
  vue_->Actualiser(false);
  if (serveur_->BaseChargee() && etat_ == TEtatServeur::PlanningSelectionne) ChangerEtat(TEtatServeur::BaseChargee);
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
    delaiReprise_ = DelaiRepriseMinMs;
    serveur_->SAbonner(ObtenirNetBase(0));
    if (!pretSignale_) {
      pretSignale_ = true;
      if (SurServeurPret) SurServeurPret(serveur_->TcpServeur()->PortEcoute());
    }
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
  if (profil == 0) return;
  std::optional<TypeProfilServeur> image = ProfilServeurNumero(profil);
  if (!image) return;
  image->NomHote = std::string_view(NomHoteLocal()).substr(0, 30);
  image->PlanningCharge = 1;
  image->BaseEnService = enService ? 1 : 0;
  EnvoyerProfil(*image);
}

void TFormServeurPrincipalNouveau::LienPerdu() {
  if (arrete_ || suspendu_ || etat_ == TEtatServeur::DeconnecteDuControleur || etat_ == TEtatServeur::RechercheSuspendue ||
      etat_ == TEtatServeur::SuspendreRecherche)
    return;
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
  profilsRecus_ = false;
  DemarrerCompteARebours();
  const std::uint32_t delai = std::max<std::uint32_t>(delaiReprise_, 1);
  repriseEnAttente_ = true;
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
  vue_->AfficherAffichage("PLANGS", "LISTE", false);
}

void TFormServeurPrincipalNouveau::ArmerEtape() { boucle_.SetTimer(fenetre_, kTimerEtape, DelaiEtapeMs); }

void TFormServeurPrincipalNouveau::SurTimer(TMessage& message) {
  if (message.Msg != WM_TIMER) return;
  switch (message.WParam) {
    case kTimerReprise:
      // The back-off is over: state 2's step tries again.
      boucle_.KillTimer(fenetre_, kTimerReprise);
      repriseEnAttente_ = false;
      break;
    case kTimerEtape:
      boucle_.KillTimer(fenetre_, kTimerEtape);
      Rapporter("Le contrôleur ne répond pas (étape "_cp + TexteEtatConnexion(etat_) + ")");
      PlanifierReprise();
      break;
    case kTimerArret:
      MinuteArret();
      break;
    case kTimerFinRefus:
      boucle_.KillTimer(fenetre_, kTimerFinRefus);
      if (refusControleur_) BasculerRechercheControleur();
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

void TFormServeurPrincipalNouveau::PlanifierSauvegardes() { planification_->PlanifierTout(); }

void TFormServeurPrincipalNouveau::AppliquerParametresSecurite(const String& texte, TErreur*& erreur) {
  erreur = securite_.Appliquer(texte);
  planification_->ArmerEnregistrementConnexions(securite_);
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

TIdentiteDroits TFormServeurPrincipalNouveau::IdentiteSansGenre() {
  const TContexteRequete& contexte = ContexteRequete();
  TIdentiteDroits identite;
  identite.CodeUtilisateur = contexte.CodeUtilisateurCourant.Chaine();
  // Outside a client's request, with nobody named but the supervisor the
  // program starts as, the server's own administrator is at work.
  identite.AdministrateurLocal = (identite.CodeUtilisateur.empty() || identite.CodeUtilisateur == kCodeSuperviseur) &&
                                 contexte.CodeRequeteCourante == 0;
  return identite;
}

TIdentiteDroits TFormServeurPrincipalNouveau::IdentiteCourante() {
  TIdentiteDroits identite = IdentiteSansGenre();
  const TContexteRequete& contexte = ContexteRequete();
  if (contexte.CodeRequeteCourante != 0 && serveur_)
    identite.GenreProcessus = serveur_->GenreDistant(contexte.ConnexionRequeteCourante);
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
    if (!login_.empty()) base->ChercherUtilisateurParCode(login_.substr(0, 3));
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
