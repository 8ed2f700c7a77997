#pragma once
// The main window's object: what the administration window does without
// drawing. It owns the data server and the controller connection, each the
// other's partner, reads the connection settings and the security rules,
// drives the road to the controller before it opens the data server to the
// clients, executes every client request, answers the data server's streams
// and host record, and follows the changes of the users base, of the
// connected clients and of the exclusive use. It reaches its screen through
// its view (VueServeurPrincipal.h): with a window, the window layer's;
// without one, the log's.
//
// The road to the controller is one state byte that the idle step moves on
// (one step per idle call, never while a modal box is up), and that the
// components' events set:
//   DeconnecteDuControleur (2: the next step searches by UDP, 3, or opens the
//   TCP link to the fixed address, 5) -> ControleurTrouve (4: the link
//   opening) -> EnCoursDeConnexion (5) -> ConnecteAuControleur (6: linked)
//   -> ConnexionPrete (7: numbered; the credentials known go on, else the
//   login dialog, 8) -> LoginSaisi (9: the login is sent) -> EnCoursDeLogin
//   (10) -> Logue (11) -> EnCoursDeSelectionDePlanning (12: once the
//   controller's profiles came, the profile named, else the one still served,
//   else the numbered setting's, is selected) -> PlanningSelectionne (13:
//   its base, else "Dernière base", is opened) -> BaseChargee (15) ->
//   ServeurAActiver (17) -> EnCoursDActivation (20) -> ServeurActif (22).
// SuspendreRecherche (0)'s step closes the controller's link and stops in
// RechercheSuspendue (1), until the connect operation.
// Once serving, the data server follows the orders that the data of the
// open base (base 0) record in their files, and posts them to the clients.
// Whenever the link to the controller ends or a step refuses or takes longer
// than DelaiEtapeMs, the local server profiles are deleted (each deletion
// announced to the data server's clients) and the road waits in
// DeconnecteDuControleur (2) for its back-off: the wait doubles from
// DelaiRepriseMinMs up to DelaiRepriseMaxMs and falls back to the minimum
// once the road reaches ServeurActif again. When the countdown below ends,
// the data server stops and so does the road: RechercheSuspendue.
//
// Invariants:
//  1. The data server is activated only from the step of state 17: no
//     client is served before the users base and the profile are known.
//  2. Once active, the data server stays active while the controller is away,
//     for 30 minutes at most: its identified clients are warned then (a text
//     message of kind 1, value 30) and 5 minutes before the end (value 5),
//     and it stops when the count ends, unless the controller's link is
//     opened again before. The data server itself refuses the connections
//     that come meanwhile.
//  3. State 2's step runs only when no back-off wait is pending; Arreter stops
//     every timer and no step runs after it.
//  4. The service's password is decoded only to log in, and never written out.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/PlanificationBase.h"
#include "app/ReglagesServeur.h"
#include "app/ReglesFenetreServeur.h"
#include "app/VerificationLogin.h"
#include "app/VueServeurPrincipal.h"
#include "kernel/system/RegistreComposant.h"
#include "network/transport/ParametreSecuriteClientServeur.h"
#include "network/sessions/SvClientControleur.h"
#include "network/sessions/SvServeur.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "network/users/ParcoursBaseUtilisateurs.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/ExecutionRequete.h"
#include "planning/base/Journal.h"
#include "planning/base/VieBase.h"
#include "platform/loop/BoucleMessages.h"

// The state of the road to the controller, one byte, 0 to 22 (18, 19 and 21
// are never entered); its trace name is its name.
enum class TEtatServeur : std::uint8_t {
  SuspendreRecherche = 0,            // the search is to be stopped
  RechercheSuspendue = 1,            // search stopped; waits for a user
  DeconnecteDuControleur = 2,        // not connected; the next try comes
  EnRechercheDuControleur = 3,       // UDP search of the controller
  ControleurTrouve = 4,              // a controller answered
  EnCoursDeConnexion = 5,            // TCP link to the controller opening
  ConnecteAuControleur = 6,          // linked, the communication not ready
  ConnexionPrete = 7,                // the communication is ready
  EnCoursDeSaisieDuLogin = 8,        // the login is asked of a user
  LoginSaisi = 9,                    // credentials known
  EnCoursDeLogin = 10,               // login sent, its answer awaited
  Logue = 11,                        // logged in: the users base comes
  EnCoursDeSelectionDePlanning = 12, // a server profile is to be chosen
  PlanningSelectionne = 13,          // a profile chosen, its base awaited
  EnCoursDeChargementBase = 14,
  BaseChargee = 15,
  ServeurInactif = 16,               // the data server inactive
  ServeurAActiver = 17,
  EnCoursDActivation = 20,           // the data server starting
  EnCoursDeReactivation = 21,
  ServeurActif = 22,                 // the data server serves
};
using TypeEtatConnexionServeur = TEtatServeur;

// The controller connection, telling the application when each list it
// asked for has come whole.
class TClientControleurServeur : public TSvClientControleur {
  VR_CLASSE_DECLARER(TClientControleurServeur, TSvClientControleur)
  using TSvClientControleur::TSvClientControleur;

  std::function<void()> SurFinInfosUtilisateurs, SurFinProfilsServeurs;

 protected:
  bool FinInfosUtilisateurs() override;
  bool FinProfilsServeurs() override;
};

class TFormServeurPrincipalNouveau;

// What the life of the open base asks of the server: its base file (the
// global data module's), its changes (the work session of base 0), the
// data server's base, the served profile, the recent bases and the backup
// and archive timers.
class TApplicationBaseServeur : public IApplicationBase {
 public:
  explicit TApplicationBaseServeur(TFormServeurPrincipalNouveau& application) : application_(&application) {}

  void DebuterSessionDeTravail() override;
  // The global data module's base file; its own while there is no module.
  TFichierBase& FichierBase() override;
  bool BaseModifiee() override;
  void TerminerSessionDeTravail() override;
  bool ServeurActif() override;
  bool ServeurEnModeExclusif() override;
  void DefinirNomBaseServeur(const String& nom) override;
  void DefinirBaseChargeeServeur(bool chargee) override;
  void ModifierBaseProfilServeur(const String& nomBase) override;
  void MemoriserBase(const String& chemin) override;
  void PlanifierSauvegardesEtExport() override;
  void CommandeEnregistrer() override { EnregistrerLaBase(); }
  // The windows only (none headless): the requests that wait run once the
  // base is whole.
  void TraiterMessagesEnAttente() override;

 private:
  TFormServeurPrincipalNouveau* application_ = nullptr;
  TFichierBase fichier_;
};

class TFormServeurPrincipalNouveau : public TObject, public ISessionDroits, public IControleurBaseUtilisateurs {
  VR_CLASSE_DECLARER(TFormServeurPrincipalNouveau, TObject)
  using TJournal = std::function<void(const String& texte)>;
  using TSurServeurPret = std::function<void(std::uint16_t port)>;

  // The loop runs the sessions and the timers; it must outlive the object.
  // The process's users base, its client, the planning context and the
  // request context must exist (the modules started). Without a view, the
  // log's.
  explicit TFormServeurPrincipalNouveau(TBoucleMessages& boucle, std::unique_ptr<IVueServeurPrincipal> vue = nullptr);
  ~TFormServeurPrincipalNouveau() override;
  TFormServeurPrincipalNouveau(const TFormServeurPrincipalNouveau&) = delete;
  TFormServeurPrincipalNouveau& operator=(const TFormServeurPrincipalNouveau&) = delete;

  // Where the program reports what happens (default: standard error).
  TJournal Journal;
  // Once, when the data server first listens, with its TCP port.
  TSurServeurPret SurServeurPret;
  // Each refusal of the credentials (unknown login or wrong password), after
  // the road's own message: service mode adds its advice there.
  std::function<void()> SurLoginRefuse;
  // The bounds of the wait before the road starts again, and of one step.
  std::uint32_t DelaiRepriseMinMs = 1000;
  std::uint32_t DelaiRepriseMaxMs = 30000;
  std::uint32_t DelaiEtapeMs = 30000;
  // One minute of the countdown before the data server stops without its
  // controller.
  std::uint32_t DelaiMinuteArretMs = 60000;
  static constexpr std::int32_t kMinutesAvantArret = 30;
  static constexpr std::int32_t kMinutesDernierAvertissement = 5;

  // The name of the server profile to serve (the program's first argument):
  // looked up once among the controller's profiles, then emptied; a name it
  // does not know, or a profile of another machine, is reported and the road
  // waits for a profile (the number of ProfilServeur is then not used).
  String ProfilDemande;
  // The earlier program key, whose values are read as an older form.
  String CleAncienne = kCleProgrammeAncienne;
  // Whether the controller is searched by UDP (else reached at its fixed address).
  bool RechercheUdp() const { return rechercheUdp_; }
  void DefinirRechercheUdp(bool udp) { rechercheUdp_ = udp; }
  // The connection settings written now, in both hives (the connection
  // frame, when it closes); nothing before they were read.
  void EcrireReglagesConnexion();
  // Reads the settings under the program's key ("Connexion") and the security
  // rules file of `dossierReglages`, then sets out on the road.
  void Demarrer(const String& cleProgramme, const String& dossierReglages);
  // Closes every connection; nothing starts again.
  void Arreter();
  // The connect operation of the connection frame: a refusal by the
  // controller is forgotten; without the controller's link the road starts
  // again at once (state 2), with it the search is suspended (0, then 1)
  // once the administrator's check allows it.
  void BasculerRechercheControleur();
  // The hand-over of a login to the road: the user code sent, the complement,
  // the login and the password; the controller connection asks a guest login
  // (kind 7) and the road is in LoginSaisi (9), whose step sends it. The
  // login (cut to 3) becomes the last login code. The password stays in
  // memory only.
  void TransmettreLogin(const String& codeLogin, const String& complement, const String& login,
                        const String& motDePasse);
  // The login dialog's validation: the code typed and its password, handed
  // over as the guest "INV" naming that user.
  void SaisirLogin(const String& code, const String& motDePasse);
  // An unattended login (service mode's): the user code sent, the login and
  // the password, known from the start (no dialog) and kept through a
  // refusal, so that each new try sends them again after the back-off; a
  // road waiting for a login sends them at once. The password stays in
  // memory only.
  void SaisirLogin(const String& code, const String& login, const String& motDePasse);
  // The credentials the road logs in with: the login, that is the code of
  // the user the guest login names (typed, or the stored CodeService), and
  // the password decoded (for the service's identity only, never written
  // out).
  const String& LoginConnexion() const { return login_.empty() ? reglages_.CodeService : login_; }
  String MotDePasseConnexion() const { return motDePasse_ ? *motDePasse_ : reglages_.MotDePasseServiceEnClair(); }
  // The login dialog cancelled or hidden while it asks: the search stops (0).
  void AnnulerSaisieLogin();
  // Whether the credentials held may be sent without the dialog.
  bool IdentifiantsConnus() const { return identifiantsConnus_; }
  // Makes that server profile the served one (`ouvrir`: its base is opened
  // at once). The same profile already served (the controller back) is sent
  // back as it was lost, then in use. False when it is not served.
  bool SelectionnerProfilServeur(std::int32_t profil, bool ouvrir);
  // Stops serving the profile: the data server stops (asking, unless the
  // program ends), the base closes, the profile is told free. True when
  // nothing is served any more.
  bool FermerPlanning();
  // The data server stopped without asking and the profile forgotten.
  void ArreterServeur();
  // May the data server start: a base loaded, of this version or later, and
  // the served profile's port taken.
  bool ServeurDonneesSurRequeteActivationTcp();
  // May the data server stop: at once while the program ends; not in
  // exclusive use; with clients connected, after a confirmation.
  bool ServeurDonneesSurRequeteDesactivationTcp();
  // The data server's base loaded or let go.
  void ServeurBaseChargeeChange();
  // Whether the controller refused this server (another version); cleared
  // only by the connect operation.
  bool RefusControleur() const { return refusControleur_; }
  // The end of the program: the road stops, then the open base is closed,
  // saved first when it has changes (a headless server answers the question
  // yes and logs it).
  void Fermer();

  // The idle step of the application's idle routine.
  void Idle(TObject* emetteur, bool& fait);
  IVueServeurPrincipal& Vue() { return *vue_; }
  // The screen's view in place of the log's.
  void DefinirVue(std::unique_ptr<IVueServeurPrincipal> vue);
  // Set while the program ends: the data server stops without asking.
  bool FermetureEnCours = false;
  // Set in service mode: nobody is asked a login before the data server
  // starts (the administrator known is still checked).
  bool ModeService = false;
  // The check before a guarded action (the data server started or stopped,
  // the search suspended): the user the road logged in as must be the
  // supervisor (`superviseur`), else an administrator of `profil`, else a
  // user with the administrator flag; with none known and a login to ask,
  // the screen's dialog asks it, or without a screen the road's own
  // credentials answer it, never waiting for anyone. A refusal is shown
  // (logged headless) and nothing runs.
  bool VerifierLoginAdministrateur(bool superviseur, std::int32_t profil);
  // The user a command acts for (its code), in place of the road's login
  // while the command runs; empty: the road's.
  String AdministrateurActif;
  TAdministrateurConnu& Administrateur() { return administrateur_; }

  // --- the data server's events
  // One client request, always answered once: its routine's answer, else
  // the result byte, 0 when the routine raised.
  void ServeurDonneesExecuterRequete(std::int32_t connexion, std::uint32_t requete, std::uint32_t valeur,
                                     const std::uint8_t* parametre, std::uint32_t taille);
  // The host record announced: the open base's file name (without folder,
  // at most 50 characters) and the product's version numbers.
  void ServeurDonneesRemplirHost(TypeEnvoiHostServeur& host);
  // Users, groups, profiles or assignments changed: the user the window
  // logged in as becomes the current user record again, and the window is
  // refreshed.
  void ServeurSurChangementBaseUtilisateurs();
  void ServeurDonneesSurChangementClientsConnectes();
  // The server's exclusive use began or ended (client, changes saved).
  void ServeurDonneesSurChangementModeExclusif(const String& client, bool modificationsEnregistrees);
  void ServeurNomBaseChange();
  // --- the base file's events, through the global data module
  void FichierZytCharge(const TFichierBase& fichier);
  void FichierZytNomFichier(const TFichierBase& fichier);

  TEtatServeur Etat() const { return etat_; }
  // The only writer of the state: 16 without the controller's TCP link is
  // 1; the change is traced ("Changement d'état A -> B") and the screen
  // refreshed.
  void ChangerEtat(TEtatServeur nouveau);
  const TReglagesServeur& Reglages() const { return reglages_; }
  TSvServeurDonnees& ServeurDonnees() { return *serveur_; }
  TClientControleurServeur& ClientControleur() { return *controle_; }
  TClassParametreSecuriteClientServeur& ParametresSecurite() { return securite_; }
  // The minutes left before the data server stops (0: no countdown).
  std::int32_t CompteurArret() const { return compteurArret_; }
  // The wait before the next start of the road.
  std::uint32_t DelaiReprise() const { return delaiReprise_; }
  // Whether the road waits for that back-off before its next try.
  bool RepriseEnAttente() const { return repriseEnAttente_; }
  // The backup, archive and export timers, for the base's settings.
  void PlanifierSauvegardes();
  TPlanificationBase& Planification() { return *planification_; }
  // A line of the window's trace ("VrServeur.Trace" of the settings folder,
  // at the level of the user hive's "Traces"), when it is on.
  void Tracer(const String& texte);
  // A change of the security parameters applied (and saved), then the
  // connection recording armed again for its level; `erreur` as Appliquer's.
  void AppliquerParametresSecurite(const String& texte, TErreur*& erreur);

  // --- ISessionDroits: the requester of the current request; with no request
  // and no user code, the server's own administrator.
  TIdentiteDroits IdentiteCourante() override;
  TIdentiteDroits IdentiteSansGenre() override;
  bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs& groupe) override;

  // --- IControleurBaseUtilisateurs: connected once logged in to the controller.
  bool ControleurConnecte() override;
  bool DemanderControleur(std::int32_t code, std::span<const std::uint8_t> donnees, std::int32_t* numero) override;

 private:
  void Connecter();
  // The steps of the states that have one.
  void EtapeSuspendreRecherche();
  void EtapeConnexionPrete();
  void EtapeLoginSaisi();
  void EtapeLogue();
  void EtapeSelectionPlanning();
  void EtapePlanningSelectionne();
  void EtapeServeurAActiver();
  void ReponseLogin(std::uint8_t statut, std::uint8_t resultat);
  // A message of the window: shown at once, closing by itself after the delay.
  void Informer(const String& texte, const String& titre, std::int32_t delaiMs);
  // The served profile's record sent to the controller; false when not sent.
  bool EnvoyerProfil(const TypeProfilServeur& profil);
  // The served profile's record as the controller last had it, kept when
  // the controller goes (the local profiles are deleted then).
  void GarderProfilPerdu();
  // The data server started or stopped: the base follows, the controller
  // learns whether the served profile is in service, and the state is 22,
  // else 16 (1 without the controller's link) with the countdown over.
  void ServeurActivationChange();
  // The served profile sent to the controller: this machine's, in use, and
  // in service or not.
  void EnvoyerProfilServi(std::int32_t profil, bool enService);
  void LienPerdu();
  void PlanifierReprise();
  void ArmerEtape();
  // The countdown of the data server's stop while the controller is away:
  // the clients warned at 30 and at 5 minutes, the data server stopped at 0.
  // State 0's step: the controller's link closed, no try until the connect
  // operation; ends in state 1.
  void SuspendreRecherche();
  // The controller closed the link for a reason of its own: an address it
  // refuses stops the search (as another version does); a black-listing
  // also stops the data server, and the road starts again when it ends.
  void ControleurDeconnexionApplicatif(TypeModeDeconnexionApplicatif cause, TDateTime duree);
  void DemarrerCompteARebours();
  void ArreterCompteARebours();
  void MinuteArret();
  void SurTimer(TMessage& message);
  void Rapporter(const String& texte);
  // The data server's streams: the open base or a side file of it written
  // for a client, or taken from one.
  // `extension` names the side file: the first 3 characters count.
  bool PreparerStream(TStream& flux, TypeGenreStream genre, const String& extension);
  bool LireStream(TStream& flux, TypeGenreStream genre, const String& extension);
  bool EnregistrerBaseRecue();
  // The base of NomBase, opened (or made) once the data server serves.
  void OuvrirBase();

  TBoucleMessages& boucle_;
  HWND fenetre_ = 0;
  std::unique_ptr<IVueServeurPrincipal> vue_;
  std::unique_ptr<TSvServeurDonnees> serveur_;
  std::unique_ptr<TClientControleurServeur> controle_;
  TClassParametreSecuriteClientServeur securite_;
  std::unique_ptr<TParcoursBaseUtilisateurs> parcours_;
  std::unique_ptr<TExecutionRequete> execution_;
  TReglagesServeur reglages_;
  // The program's key; the connection settings are written back at the end
  // only when they were read.
  ComposantRegistre::TRegistre registre_;
  bool reglagesLus_ = false;
  bool rechercheUdp_ = true;
  TEtatServeur etat_ = TEtatServeur::RechercheSuspendue;
  std::uint32_t delaiReprise_ = 0;
  std::int32_t compteurArret_ = 0;
  bool refusControleur_ = false;
  TDateTime finRefusControleur_ = 0;
  // The credentials the road logs in with: entered (the password in memory),
  // or the stored ones of a headless server (decoded only to log in).
  bool identifiantsConnus_ = false;
  // The login held is the stored service's, handed over without a dialog.
  bool identifiantsStockes_ = false;
  // The login held was given unattended: nobody could enter another.
  bool identifiantsSansSaisie_ = false;
  bool attenteLoginSignalee_ = false;
  String codeUtilisateurLogin_, complementLogin_, login_;
  std::optional<String> motDePasse_;
  // Set while a step runs: a step never runs inside another.
  bool etapeEnCours_ = false;
  // Set while the back-off runs: state 2's step waits for its end.
  bool repriseEnAttente_ = false;
  // The controller's profiles came whole since the last login.
  bool profilsRecus_ = false;
  bool profilsDemandes_ = false;
  bool profilAbsentSignale_ = false;
  bool baseAbsenteSignalee_ = false;
  // The number of this server's own link at the controller.
  std::int32_t identControleur_ = 0;
  std::optional<TypeProfilServeur> profilPerdu_;
  bool profilParNom_ = false;
  bool suspendu_ = false;
  bool arrete_ = false;
  // Set by Demarrer: the idle steps run from then on.
  bool demarre_ = false;
  bool pretSignale_ = false;
  TypeHookIdentiteProduit hookPrecedent_ = nullptr;
  std::unique_ptr<TApplicationBaseServeur> applicationBase_;
  bool baseDemandee_ = false;
  TAdministrateurConnu administrateur_;
  std::unique_ptr<TPlanificationBase> planification_;
  std::unique_ptr<TTraceFenetre> trace_;
};

// The most a whole base received from a client may take once inflated: it
// is held in memory to be checked before the open base is touched.
inline constexpr std::int64_t kTailleMaximumBaseRecue = std::int64_t(1) << 30;

// The name of a state, "???" out of range.
const char* TexteEtatConnexion(TEtatServeur etat);
