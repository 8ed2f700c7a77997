#pragma once
// The service manager of the machine, as the server's own services need it:
// install one service, delete it, ask its state, enumerate the services.
// Two back ends stand behind one interface:
//  - TGestionnaireDossier keeps one record file per service in a folder
//    (name, display name, description, command line, state): what tests and
//    a machine without a service manager use;
//  - TGestionnaireSystemd writes one unit file per service into the
//    manager's unit folder, the service's credentials into a file that only
//    root reads and the manager hands to the service, and runs the manager's
//    reload, enable, disable and state queries through a command runner,
//    which tests replace.
// TServiceControlManager's class-level operations go through the back end in
// place (DefinirGestionnaireServices), else through the system's one, built
// from the environment:
//   VR_SERVICES_DOSSIER_UNITES        the unit folder (/etc/systemd/system)
//   VR_SERVICES_DOSSIER_IDENTIFIANTS  the credentials folder
//                                     (/etc/vr-serveur/identifiants)
//   VR_SERVICES_COMMANDE              the manager's command (systemctl)
//   VR_SERVICES_DOSSIER               when set: the folder of service records
//                                     in place of the system's manager
// Texts are 1252; files and command lines are written in UTF-8.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Chaine.h"

namespace services {

// The state of a service; 0 when it does not exist or the manager cannot be
// asked.
enum class TEtatService : std::uint32_t {
  Absent = 0,
  Arrete = 1,
  DemarrageEnCours = 2,
  ArretEnCours = 3,
  Lance = 4,
  RepriseEnCours = 5,
  PauseEnCours = 6,
  Suspendu = 7,
};

// What an installation gives the manager. The credentials never reach a
// command line or a unit: only the credentials file holds them.
struct TDefinitionService {
  String NomService;
  // The display name as registered.
  String NomAffiche;
  String Description;
  // The program's full path, then its arguments, each passed as one; the
  // manager adds the switch "-svc" after them.
  String Programme;
  std::vector<String> Arguments;
  // The account the service runs as (never root).
  String Utilisateur;
  // The coded credentials handed to the service; empty: none.
  String Identifiants;
  // The file of the machine's settings the service starts with (its copy
  // becomes the service's own machine settings); empty: none.
  String Reglages;
};

struct TEntreeService {
  String NomService;
  String NomAffiche;
  // The program and its arguments as the manager keeps them.
  String LigneCommande;
  TEtatService Etat = TEtatService::Absent;
};

// A name a service may take: 1 to 200 letters, digits, "-", "_", ".", "@"
// (no folder, nothing a file name or the manager would read otherwise).
bool NomServiceAdmis(const String& nom);

class IGestionnaireServices {
 public:
  virtual ~IGestionnaireServices() = default;
  // Whether the manager can be used at all.
  virtual bool Disponible() = 0;
  virtual bool Installer(const TDefinitionService& definition) = 0;
  virtual bool Supprimer(const String& nomService) = 0;
  virtual TEtatService Etat(const String& nomService) = 0;
  virtual std::vector<TEntreeService> Enumerer() = 0;
  virtual bool DefinirDescription(const String& nomService, const String& texte) = 0;
};

// --- the records back end

class TGestionnaireDossier : public IGestionnaireServices {
 public:
  explicit TGestionnaireDossier(String dossier) : dossier_(std::move(dossier)) {}
  bool Disponible() override;
  // A service installed starts stopped; false when the name exists.
  bool Installer(const TDefinitionService& definition) override;
  bool Supprimer(const String& nomService) override;
  TEtatService Etat(const String& nomService) override;
  std::vector<TEntreeService> Enumerer() override;
  bool DefinirDescription(const String& nomService, const String& texte) override;
  // What the manager would do when it starts or stops the service.
  bool DefinirEtat(const String& nomService, TEtatService etat);
  const String& Dossier() const { return dossier_; }

 private:
  struct TEnregistrement {
    TEntreeService entree;
    String description;
  };
  bool Lire(const String& nomService, TEnregistrement& enregistrement);
  bool Ecrire(const TEnregistrement& enregistrement);
  String Chemin(const String& nomService) const;
  String dossier_;
};

// --- the system's service manager

// Runs a command (argv[0] searched in PATH, no shell); answers its exit
// status (-1 when it could not run) and what it wrote on standard output.
struct TResultatCommande {
  int Code = -1;
  std::string Sortie;
};
using TExecuteurCommande = std::function<TResultatCommande(const std::vector<std::string>& arguments)>;
TResultatCommande ExecuterCommande(const std::vector<std::string>& arguments);

struct TReglagesSystemd {
  String DossierUnites = "/etc/systemd/system";
  String DossierIdentifiants = "/etc/vr-serveur/identifiants";
  // The manager's folder of the services' state (its %S): each service's
  // own folder "vr-serveur/<name>" is made there.
  String DossierEtat = "/var/lib";
  String Commande = "systemctl";
  // The longest the manager waits for the service to stop (it saves first).
  std::uint32_t DelaiArretSecondes = 600;
};

// The credential's name the service reads in the folder the manager names.
inline constexpr const char* kNomIdentifiants = "identifiants";

class TGestionnaireSystemd : public IGestionnaireServices {
 public:
  explicit TGestionnaireSystemd(TReglagesSystemd reglages, TExecuteurCommande executeur = &ExecuterCommande);
  // The unit folder exists and the manager answers.
  bool Disponible() override;
  // Refuses a service that would run as root, a name not admitted or
  // already installed, a program path that is not absolute; writes the credentials (0600), the copy
  // of the machine's settings into the service's state folder (0600; the manager gives that folder
  // to the service's account at its start), then the unit (0644), each atomically, reloads the
  // manager and enables the unit.
  bool Installer(const TDefinitionService& definition) override;
  // Disables the unit, removes it and its credentials, reloads the manager;
  // false when there was no unit.
  bool Supprimer(const String& nomService) override;
  TEtatService Etat(const String& nomService) override;
  // Every unit of the folder whose file ends in ".service".
  std::vector<TEntreeService> Enumerer() override;
  bool DefinirDescription(const String& nomService, const String& texte) override;

  String CheminUnite(const String& nomService) const;
  String CheminIdentifiants(const String& nomService) const;
  // The machine settings the service reads (its own hive).
  String CheminReglages(const String& nomService) const;
  const TReglagesSystemd& Reglages() const { return reglages_; }

 private:
  bool Gerer(const std::vector<std::string>& arguments);
  TReglagesSystemd reglages_;
  TExecuteurCommande executeur_;
};

// The unit's text for a definition (UTF-8). Its credentials file is named.
std::string TexteUnite(const TDefinitionService& definition, const TReglagesSystemd& reglages);
// One argument of a unit's command line: between double quotes, with
// backslash and double quote escaped by a backslash, "%" written "%%" and
// "$" written "$$", so that the manager hands it to the program as it is.
std::string ArgumentUnite(const std::string& argumentUtf8);

// --- the class-level operations over the back end in place

// Puts `gestionnaire` in place (not owned); nullptr puts the default back.
void DefinirGestionnaireServices(IGestionnaireServices* gestionnaire);
IGestionnaireServices& GestionnaireServices();

class TServiceControlManager {
 public:
  // Whether a manager can be used; asked once, then kept until ViderCache.
  static bool Disponible();
  static void ViderCache();
  static bool Installer(const TDefinitionService& definition);
  static bool Supprimer(const String& nomService);
  static TEtatService Etat(const String& nomService);
  static bool Existe(const String& nomService) { return Etat(nomService) != TEtatService::Absent; }
  // The product's services: display names beginning with "Sorvane -" that
  // hold `fragment` (when not empty); with a program path, only those whose
  // command line begins with it, quoted or not, case ignored. Answers
  // whether any was kept.
  static bool ListerServices(std::vector<String>& noms, std::vector<String>& nomsAffiches,
                             const String& programme = String(), const String& fragment = String());
  static bool ServiceExiste(const String& fragment, const String& programme = String());
  // Deletes every service ListerServices finds with `fragment`; after each,
  // waits AttenteApresSuppressionMs, then adds one line saying its state.
  // The lines are handed to `afficher` (joined by line breaks), only when a
  // service was found. Always false.
  static bool SupprimerServicesNommes(const String& fragment, const std::function<void(const String&)>& afficher);
  static bool DefinirDescription(const String& nomService, const String& texte);
  static std::uint32_t AttenteApresSuppressionMs;
};

// The line that says the state of a service just deleted.
String TexteEtatApresSuppression(TEtatService etat, const String& nomAffiche);

}  // namespace services
