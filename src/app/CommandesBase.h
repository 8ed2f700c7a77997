#pragma once
// The commands the administration offers on the served planning and its
// base, as one layer that the window's menus and buttons call (and the
// tests, headless): each command first passes its guard, the check of the
// acting administrator, then runs. A refused command shows one box and runs
// nothing.
//
// The guard: every command that changes a base, a profile or a setting, or
// sends the base out, needs an administrator of the served profile (the
// duplication, which makes a profile, an administrator of any; the
// supervisor is one of every profile). The acting administrator is the
// user the window logged in (the tests name one); with none, the window's
// login dialog asks, and without a screen nobody is let through.
//
// The forms these commands show belong to other layers (the window's
// dialogs, the verification of a base, the export, the mail settings, the
// sending to support, the password change): they are reached through
// IServicesCommandes, whose defaults answer "cancelled" or "not available".
#include <cstdint>
#include <functional>
#include <string>

#include "planning/base/ParametresBase.h"
#include "platform/rtl/Chaine.h"

class TFormServeurPrincipalNouveau;
struct TSaisieGrille;

enum class TCommandeBase : std::int32_t {
  NouvelleBase,          // the grid's dialog, then a new base
  OuvrirBase,            // a base chosen in the open dialog
  RouvrirBase,           // a remembered base (argument: its number)
  RechercherBase,        // the search for base files
  ConvertirBase,         // a base read with a new grid, saved under a new name
  VerifierBase,          // the consistency tests, and the repair after a yes
  Enregistrer,
  EnregistrerSous,
  CopierBase,
  Archiver,              // the open base packed into a zip archive
  Recuperer,             // a base unpacked from a zip archive, then opened
  ParametresExport,      // the automatic export's settings
  ParametresMessagerie,  // the mail settings
  EnvoiAssistance,       // the base sent to the support service
  ModifierMotDePasse,
  CreerRaccourci,        // a desktop shortcut serving the profile
  RechercheControleur,   // the controller's search started or stopped
  Quitter,
  OuvrirFermerPlanning,  // argument: the profile to open (0: the chooser)
  DupliquerPlanning,
  MettreEnService,       // the data server started or stopped
  AfficherConnectes,
  ParametresSauvegarde,  // the backup and archive settings
};

// The name of a command, for traces and test names.
const char* NomCommande(TCommandeBase commande);
// Whether the command passes the administrator's check first (every one
// but the password change, which asks the user's own password, the quit,
// whose rule is the closing's, and the controller's search, which checks
// only when it cuts the link).
bool CommandeGardee(TCommandeBase commande);

class IServicesCommandes {
 public:
  virtual ~IServicesCommandes() = default;
  // --- the window's dialogs
  // The grid's dialog on `saisie`; True when validated.
  virtual bool ParametrerGrille(TSaisieGrille& /*saisie*/) { return false; }
  // The open dialog of base files (`conversion`: the share-aware option).
  virtual bool ChoisirBase(String& /*chemin*/, bool /*conversion*/) { return false; }
  virtual void RechercherBase() {}
  // The planning chooser: a profile's number, 0 when none chosen.
  virtual std::int32_t ChoisirPlanning() { return 0; }
  virtual void AfficherConnectes() {}
  virtual void ParametrerSauvegardes() {}
  // --- later layers
  // The consistency tests of the open base in that mode (2: find, 0:
  // repair); the number of defects, -1 when the tests are not available.
  virtual std::int32_t VerifierBase(std::int32_t /*mode*/) { return -1; }
  // The export's settings form on `parametres`; True when confirmed.
  virtual bool ParametrerExportAuto(TypeParametresExportAutoQuellar& /*parametres*/) { return false; }
  // The internet parameters' form; True when its values were stored.
  virtual bool ParametrerMessagerie() { return false; }
  virtual void EnvoyerBaseAssistance() {}
  virtual void ModifierMotDePasse() {}
  // The zip work (mode 1 packs, 0 restores); True when it went through.
  // The restored base's path comes back in `baseRecuperee`.
  virtual bool ArchiverBaseEnZip(std::int32_t mode, bool baseOuverte, String& baseRecuperee);
};

class TCommandesBase {
 public:
  // Neither is owned; both outlive the object.
  TCommandesBase(TFormServeurPrincipalNouveau& fiche, IServicesCommandes& services)
      : fiche_(fiche), services_(services) {}

  // Runs one command for the acting administrator (a user code; empty:
  // none known). True when it passed its guard and did its work.
  bool Executer(TCommandeBase commande, const String& administrateur, std::int32_t argument = 0);

  // The guard alone: may that administrator go on (the supervisor wanted,
  // else an administrator of `profil`, else a user with the administrator
  // flag); a refusal shows one box.
  bool Garde(const String& administrateur, bool superviseur, std::int32_t profil);

  // Opens a base file for the served profile: refused on a file system that
  // is not local while the program's service is registered (before anything
  // is read); a base older than 6.0.7, or one that its reading changed, is
  // saved at once (its files first copied to its "_ancien" base); then the
  // timers. False when not opened.
  bool ChargerBase(const String& chemin);
  // Whether the program's service is registered (ChargerBase's rule); the
  // application's by default.
  std::function<bool()> ServiceEnregistre;

  // Serves a profile chosen in a list: refused when another server uses
  // it; with a planning already served, asks before closing it.
  bool OuvrirPlanningDeLaListe(std::int32_t profil, bool ouvrir, const String& administrateur);
  // A copy of the profile: a unique copy name, a free port from 49500, its
  // two option bytes; the base copied beside the old one under a copy name
  // (when asked and loaded) and the assignments copied (when asked). The
  // new profile's number, 0 when none was made.
  std::int32_t DupliquerPlanning(std::int32_t profil, const String& administrateur);

 private:
  bool Executer(TCommandeBase commande, std::int32_t argument);
  bool NouvelleBase();
  bool ConvertirBase();
  bool VerifierBase();
  bool ArchiverOuRecuperer(bool archiver);
  bool ParametresExport();
  bool OuvrirFermerPlanning(std::int32_t profil);
  bool MettreEnService();
  bool Quitter();

  TFormServeurPrincipalNouveau& fiche_;
  IServicesCommandes& services_;
  // The acting administrator while a command runs (a user the dialog
  // accepted included).
  String administrateur_;
  bool enCommande_ = false;
};
