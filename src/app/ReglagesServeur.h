#pragma once
// The server program's settings, kept in the registry under the key
// "Connexion" of the program's key (Software\Sorvane\Vardello\Serveur\Connexion).
//
// The connection settings, read at the main window's creation into its two
// components and its search flag, and written back into both hives when it
// ends:
//   "Derniere Sauvegarde"   text     when they were last written, as
//                                    "dd/MM/yyyy hh:mm:ss"; decides which hive
//                                    wins (below)
//   "Port UDP Controleur"   text     the controller's UDP port ("49300")
//   "Port TCP Controleur"   text     the controller's TCP port ("49300")
//   "Activer Recherche UDP" integer  1: the controller is found by a UDP
//                                    search, 0: reached at the fixed address (1)
//   "Parametres Ip Fixe"    text     the controller's fixed address ("127.0.0.1")
//   "Charger base"          integer  the data server's ChargementBase option
//   "Dernière base"         text     the data server's base name
// When the user hive was written after the machine hive, the user's values
// win; otherwise (equal or unreadable dates) the machine's. Older forms are
// read, never written: the integers "Port UDP Envoi" and "Port TCP Envoi"
// (only while the current port is a number; the texts above override them),
// and the values of the earlier key Software\Sorvane\VARDELLO\6.0\Connexion
// (PortUdpControleur, PortTcpControleur, AdresseControleur, ChargementBase,
// NomBase), which stand as the defaults of the values above. A port read is
// a number from 1 to 65535 or a service name; anything else is refused
// (never wrapped) and the current one kept.
//
// Our own values, beside them (read from the earlier key too, this key's
// winning; the machine's value wins over the user's):
//   RacineDossiers     text     ""    the folder under which the backup, archive
//                                     and export folders that clients set are
//                                     taken; empty: the folder of the base
//   CodeService        text     ""    the user code (3 characters), login and
//   LoginService       text     ""    password with which a headless server logs
//   MotDePasseService  text     ""    in to the controller; the password is
//                                     stored only in its coded form (TMotDePasse),
//                                     written in hexadecimal since the coded form
//                                     may hold any byte
//   PortTcpServeur     text     "0"   the data server's TCP port and the number
//   ProfilServeur      integer  0     of the server profile it serves (0: none
//                                     in particular)
//
// The password is decoded only when the server logs in; it is never traced,
// logged or shown. Decoding a coded value needs no key, so the hive files stay
// readable by their owner alone (the registry sees to it).
#include <cstdint>
#include <functional>

#include "platform/loop/Horloge.h"
#include "platform/rtl/Chaine.h"

class TErreur;
class TSvServeur;
class TSvClient;
namespace ComposantRegistre {
class TRegistre;
}

// The program's key, and the earlier one whose values are read as an older form.
inline constexpr const char* kCleProgrammeServeur = "Software\\Sorvane\\Vardello\\Serveur\\";
inline constexpr const char* kCleProgrammeAncienne = "Software\\Sorvane\\VARDELLO\\6.0\\";
// The controller's ports and address before any setting.
inline constexpr const char* kPortControleurParDefaut = "49300";
inline constexpr const char* kAdresseControleurParDefaut = "127.0.0.1";
// "Derniere Sauvegarde" when a hive has none.
inline constexpr const char* kDerniereSauvegardeParDefaut = "30/05/2007 00:00:00";

struct TReglagesServeur {
  String RacineDossiers;
  String CodeService;
  String LoginService;
  // The coded form, as stored; MotDePasseServiceEnClair decodes it.
  String CodeMotDePasseService;
  String PortTcpServeur = "0";
  std::int32_t ProfilServeur = 0;

  String MotDePasseServiceEnClair() const;
};

// The folder of the settings files (the security rules "serveur.txt" and
// the connection recordings under "journaux/connexions_relais"): the folder
// of the machine hive, so that VR_REGISTRE_MACHINE moves them with it.
String DossierReglagesServeur();

// The key of the settings under the program's key (which ends with a backslash).
String CleReglagesServeur(const String& cleProgramme);

// Reads our own values; absent values keep their default.
TReglagesServeur LireReglagesServeur(const String& cleProgramme, const String& cleAncienne = kCleProgrammeAncienne);

// Stores the service's password in its coded form in the machine hive.
// Nothing when all went well; else the error (a password longer than the
// coded form holds, or a hive that cannot be written).
TErreur* EnregistrerMotDePasseService(const String& cleProgramme, const String& motDePasse);

// Where a refused value is reported.
using TJournalReglages = std::function<void(const String& ligne)>;

// The connection settings read into the data server, the controller
// connection and the search flag: both components' ports reset first, the
// data server told not to search by UDP with its TCP; the registry
// component's root is the program's key (kept). `cleAncienne` (empty: none)
// holds the older form's values.
void LireParametresConnexion(TSvServeur& serveur, TSvClient& controleur, bool& rechercheUdp,
                             ComposantRegistre::TRegistre& registre, const String& cleAncienne = kCleProgrammeAncienne,
                             const TJournalReglages& journal = {});
// Written into both hives at `maintenant`; the older "Envoi" values deleted.
void EcrireParametresConnexion(TSvServeur& serveur, TSvClient& controleur, bool rechercheUdp,
                               ComposantRegistre::TRegistre& registre, TDateTime maintenant);

// "dd/MM/yyyy hh:mm:ss", and back (the time may be left out; 0 when the
// text does not read as a date).
String TexteDerniereSauvegarde(TDateTime moment);
TDateTime LireDerniereSauvegarde(const String& texte);

// Whether a port text is a number from 1 to 65535 or a known service name.
bool PortAdmis(const String& port, const char* protocole);

// The name of a copy: "Copie de <nom>", then with " (2)", " (3)"... while
// the acceptance test refuses, each candidate at most `longueurMaximum`
// characters (a long name is cut before the suffix, which stays at the end),
// between `dossier` and `extension`. Nothing for an empty name.
class TNomCopie {
 public:
  TNomCopie(const String& nom, std::int32_t longueurMaximum, const String& extension = String(),
            const String& dossier = String());
  // Called with folder + candidate + extension; false moves on to the next.
  std::function<bool(const String& nom)> Accepter;
  void CalculerNom(String& nom) const;

 private:
  String nom_, extension_, dossier_;
  std::int32_t longueurMaximum_;
};
