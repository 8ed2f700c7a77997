#pragma once
// The server program's application object: it owns the data server and the
// controller connection, each the other's partner, reads the connection
// settings and the security rules, and drives the road to the controller
// before it opens the data server to the clients. The program has no window:
// what a main window would do with the sessions is done here.
//
// The road (states, in order):
//   Arrete -> Recherche (UDP discovery; skipped with a fixed address) ->
//   Connexion (TCP opening, until the controller numbers the link) ->
//   Login (identification, authentication and login with the service's
//   credentials) -> BaseUtilisateurs (users, groups and assignments, then the
//   server profiles) -> Actif (the profile is chosen, the data server listens).
//   A profile the users base lacks holds the road in ProfilAbsent until a
//   change of the users base brings it. With neither the controller's address
//   nor its UDP port set, the road stays in Arrete and says so.
// Once serving, the data server follows the orders that the data of the
// open base (base 0) record in their files, and posts them to the clients.
// Whenever the link to the controller ends or a step refuses or takes longer
// than DelaiEtapeMs, the local server profiles are deleted (each deletion
// announced to the data server's clients) and the road waits in Attente,
// then starts again; the wait doubles from DelaiRepriseMinMs up to
// DelaiRepriseMaxMs and falls back to the minimum once the road reaches
// Actif again.
//
// Invariants:
//  1. The data server is activated only from the step that chose the profile:
//     no client is served before the users base and the profile are known.
//  2. Once active, the data server stays active while the controller is away;
//     the data server itself refuses the connections that come meanwhile.
//  3. At most one of the reprise and step timers runs; Arreter stops both and
//     nothing starts again after it.
//  4. The service's password is decoded only to identify, and never written out.
#include <cstdint>
#include <functional>
#include <memory>

#include "app/ReglagesServeur.h"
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

enum class TEtatServeur : std::uint8_t {
  Arrete,
  Recherche,
  Connexion,
  Login,
  BaseUtilisateurs,
  ProfilAbsent,
  Actif,
  Attente,
};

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

class TApplicationServeur;
class TSupNetBase;

// What the life of the open base asks of the server: its base file, its
// changes (the work session of base 0, followed through its event), the
// data server's base, the served profile, the recent bases and the backup
// and archive timers.
class TApplicationBaseServeur : public TObjetAbonne, public IApplicationBase {
  VR_CLASSE(TApplicationBaseServeur, TObjetAbonne)
  explicit TApplicationBaseServeur(TApplicationServeur& application) : application_(&application) {}

  bool RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) override;

  void DebuterSessionDeTravail() override;
  TFichierBase& FichierBase() override { return fichier_; }
  bool BaseModifiee() override { return modifiee_; }
  void TerminerSessionDeTravail() override;
  bool ServeurActif() override;
  bool ServeurEnModeExclusif() override;
  void DefinirNomBaseServeur(const String& nom) override;
  void DefinirBaseChargeeServeur(bool chargee) override;
  void ModifierBaseProfilServeur(const String& nomBase) override;
  void MemoriserBase(const String& chemin) override;
  void PlanifierSauvegardesEtExport() override;
  void CommandeEnregistrer() override { EnregistrerLaBase(); }
  // A headless server has no screen to keep alive while a base is read: the
  // requests that wait are better run once the base is whole.
  void TraiterMessagesEnAttente() override {}

 private:
  TApplicationServeur* application_ = nullptr;
  TFichierBase fichier_;
  bool modifiee_ = false;
};

class TApplicationServeur : public ISessionDroits, public IControleurBaseUtilisateurs {
 public:
  using TJournal = std::function<void(const String& texte)>;
  using TSurServeurPret = std::function<void(std::uint16_t port)>;

  // The loop runs the sessions and the timers; it must outlive the object.
  // The process's users base, its client, the planning context and the
  // request context must exist (the modules started).
  explicit TApplicationServeur(TBoucleMessages& boucle);
  ~TApplicationServeur() override;
  TApplicationServeur(const TApplicationServeur&) = delete;
  TApplicationServeur& operator=(const TApplicationServeur&) = delete;

  // Where the program reports what happens (default: standard error).
  TJournal Journal;
  // Once, when the data server first listens, with its TCP port.
  TSurServeurPret SurServeurPret;
  // The bounds of the wait before the road starts again, and of one step.
  std::uint32_t DelaiRepriseMinMs = 1000;
  std::uint32_t DelaiRepriseMaxMs = 30000;
  std::uint32_t DelaiEtapeMs = 30000;

  // Reads the settings under the program's key ("Connexion") and the security
  // rules file of `dossierReglages`, then sets out on the road.
  void Demarrer(const String& cleProgramme, const String& dossierReglages);
  // Closes every connection; nothing starts again.
  void Arreter();

  TEtatServeur Etat() const { return etat_; }
  const TReglagesServeur& Reglages() const { return reglages_; }
  TSvServeurDonnees& ServeurDonnees() { return *serveur_; }
  TClientControleurServeur& ClientControleur() { return *controle_; }
  TClassParametreSecuriteClientServeur& ParametresSecurite() { return securite_; }
  // The wait before the next start of the road.
  std::uint32_t DelaiReprise() const { return delaiReprise_; }
  // The backup and archive timers, for the base's settings.
  void PlanifierSauvegardes();

  // --- ISessionDroits: the requester of the current request; with no request
  // and no user code, the server's own administrator.
  TIdentiteDroits IdentiteCourante() override;
  bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs& groupe) override;

  // --- IControleurBaseUtilisateurs: connected once logged in to the controller.
  bool ControleurConnecte() override;
  bool DemanderControleur(std::int32_t code, std::span<const std::uint8_t> donnees, std::int32_t* numero) override;

 private:
  void AppliquerReglages();
  void Connecter();
  void Identifier();
  void ReponseLogin(std::uint8_t statut, std::uint8_t resultat);
  void ChoisirProfil();
  void ActiverServeurDonnees();
  void LienPerdu();
  void PlanifierReprise();
  void ArmerEtape();
  void SurTimer(TMessage& message);
  void Rapporter(const String& texte);
  // The data server's streams: the open base or a side file of it written
  // for a client, or taken from one.
  bool PreparerStream(TStream& flux, TypeGenreStream genre, const String& codeUtilisateur);
  bool LireStream(TStream& flux, TypeGenreStream genre, const String& codeUtilisateur);
  void EnregistrerBaseRecue();
  // The base of NomBase, opened (or made) once the data server serves.
  void OuvrirBase();

  TBoucleMessages& boucle_;
  HWND fenetre_ = 0;
  std::unique_ptr<TSvServeurDonnees> serveur_;
  std::unique_ptr<TClientControleurServeur> controle_;
  TClassParametreSecuriteClientServeur securite_;
  std::unique_ptr<TParcoursBaseUtilisateurs> parcours_;
  std::unique_ptr<TExecutionRequete> execution_;
  TReglagesServeur reglages_;
  TEtatServeur etat_ = TEtatServeur::Arrete;
  std::uint32_t delaiReprise_ = 0;
  bool arrete_ = false;
  bool pretSignale_ = false;
  TypeHookIdentiteProduit hookPrecedent_ = nullptr;
  std::unique_ptr<IMinuterieJournal> minuterieJournal_;
  // Base 0 of the program, unless one was given before (a test's).
  std::unique_ptr<TSupNetBase> base0_;
  std::unique_ptr<TApplicationBaseServeur> applicationBase_;
  bool baseDemandee_ = false;
};

// The most a whole base received from a client may take once inflated: it
// is held in memory to be checked before the open base is touched.
inline constexpr std::int64_t kTailleMaximumBaseRecue = std::int64_t(1) << 30;

// The state's name, for the reports.
const char* NomEtat(TEtatServeur etat);
