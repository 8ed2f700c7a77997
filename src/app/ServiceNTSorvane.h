#pragma once
// The program as a service of the machine's service manager: its identity
// (one service per served server profile), the switch that starts it as a
// service, the coded credentials with which it logs in unattended, and what
// it tells the manager while it runs (ready, each state of its road,
// stopping).
//
// The credentials never reach a command line, a unit or the log: the
// installation hands them to the manager in a file only root reads, and the
// manager hands them to the service in its credentials folder
// (CREDENTIALS_DIRECTORY, the file "identifiants"). A command line of the
// older form, with the coded credentials as its second argument, is still
// read, with a warning.
//
// States: declared (identity computed, at creation and at each change of
// the data server's base-loaded flag) -> running (ModeService: READY sent
// once the loop runs) -> stopping (Arrete: STOPPING sent once, at SIGTERM or
// at the start of the termination; the process's exit is the stopped state,
// so the manager never sees it stopped before the base is saved).
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/rtl/Chaine.h"
#include "platform/service/GestionnaireServices.h"

// The served profile as the identity takes it.
struct TProfilServi {
  std::int32_t Numero = 0;
  String Nom;
};

// What a service whose login the controller refused says besides.
inline const String kTexteLoginServiceRefuse =
    "Le Login ou le mot de passe enregistrés pour ce service sont erronés. Après login veuillez réenregistrer le "_cp
    "Service !"_cp;

// The name fragment of the product's services in their display names.
inline constexpr const char* kFragmentServicesProduit = "Vedevov AR60";
// The most characters of a profile name a service's command line takes.
inline constexpr std::size_t kLongueurMaximumProfilService = 32;

class TServiceNTSorvane {
 public:
  String NomService;
  String NomAffiche;
  String Description;
  // A blank, the profile's name between double quotes, a blank and the coded
  // credentials; empty without a served profile. Kept in memory only: the
  // manager receives its two parts apart (below).
  String Parametres;
  // The stop has been reported.
  bool Arrete = false;
  bool ModeService = false;
  // What the service last reported.
  services::TEtatService Statut = services::TEtatService::Absent;
  // The two parts of Parametres: the profile's name, on the command line,
  // and the coded credentials, in the credentials file.
  String NomProfil;
  String Identifiants;

  // The identity: with a served profile, its number and name; the
  // credentials are the main window's.
  void Declarer(const std::optional<TProfilServi>& profil, const String& login, const String& motDePasse,
                const String& description);
  // The registered display name: "Sorvane - " and NomAffiche.
  String NomAfficheEnregistre() const { return "Sorvane - " + NomAffiche; }
  // What the manager is given to install this service. False when the
  // profile's name cannot be put on a command line (control characters, or
  // longer than kLongueurMaximumProfilService).
  bool Definition(const String& programme, const String& utilisateur, services::TDefinitionService& definition) const;

  // --- to the manager, in service mode only
  void SignalerPret();
  void SignalerStatut(const String& texte);
  // Once: STOPPING, and Arrete.
  void SignalerArret();
};

// "-svc" or "/svc", in any case, as one whole argument.
bool EstSwitchService(std::string_view argument);
// Whether an argument of the program's command line (past its name) is the switch.
bool LigneDeCommandeService();

// The coded credentials: "%d %s%s" with the login's length, the login and
// the password, coded (the Internet coding) in hexadecimal.
String CoderIdentifiants(const String& login, const String& motDePasse);
// Back: the length n up to the first blank (a text that is not a number
// counts 0), the n characters after it as the login and at most 255 after
// them as the password. False for a text that does not decode, has no
// blank, or whose n is negative or longer than what follows.
bool DecoderIdentifiants(const String& hexa, String& login, String& motDePasse);

// The unprivileged account a service runs as: VR_SERVICES_UTILISATEUR, else
// "vr-serveur".
String UtilisateurService();
// The running program's full path.
String CheminProgramme();

// Where the credentials of an unattended login come from.
enum class TSourceIdentifiants { Aucune, FichierDuGestionnaire, LigneDeCommande };
// The coded credentials of a service: the manager's credentials file, else
// the second argument of the command line when it is not the switch.
TSourceIdentifiants LireIdentifiantsService(String& hexa);
