#pragma once
// The parameters of the mail the server sends: one record kept in the
// current user's hive (readable by its owner alone), read from the system's
// key or, failing that, from its older key; checked for completeness before
// a sending, asked of the user when incomplete; and the checks of their
// entry, which the settings dialog runs on its fields.
//
// The password is held in clear in memory only: the hive keeps its coded
// form, and nothing traces, logs or shows it.
#include <cstdint>
#include <functional>

#include "kernel/coding/Codage.h"
#include "platform/rtl/Chaine.h"

class TErreur;

struct TypeParametresInternet {
  bool Renseigne = false;
  String NomServeur;
  std::uint16_t PortIpServeur = 25;
  String NomExpediteur;
  String AdresseExpediteur;
  String AdresseReponse;
  bool AvecAuthentification = false;
  String Identifiant;
  String MotDePasse;
  bool UtiliserProxy = false;
  String NomProxy;
  std::uint16_t PortIpProxy = 8080;
};

inline const TypeParametresInternet ParametresInternetParDefaut{};

inline constexpr const char* kCleParametresSmtp = "\\Software\\Sorvane\\Parametres SMTP";
inline constexpr const char* kCleInternetAncienne = "\\Software\\Sorvane\\Internet";

// The longest password the record and the hive take (the entry field gives
// room for as much).
inline constexpr std::int32_t kLongueurMotDePasseInternet = 255;

// The coding of the stored password: the coding of every stored secret,
// with room for a mail account's password. A value coded by the shorter
// password class reads back the same.
class TMotDePasseInternet : public TCustomCodage {
  VR_CLASSE(TMotDePasseInternet, TCustomCodage)
  explicit TMotDePasseInternet(const String& valeur);
  std::int32_t Longueur() const override { return kLongueurMotDePasseInternet; }
};

// From the system's key, else from the older key; the defaults when neither
// is there (Renseigne stays false then).
void LireParametresInternet(TypeParametresInternet& parametres);
// The eleven values under the system's key, the password coded; an error
// when the hive cannot be written or the password is too long.
TErreur* EcrireParametresInternet(const TypeParametresInternet& parametres);
bool ParametresInternetIncomplets(const TypeParametresInternet& parametres);
// Reads them and, when incomplete, asks the user; what the user validated
// is stored.
void DemanderParametresInternet(TypeParametresInternet& parametres);
// The main window's "Messagerie" command: the dialog at any time, filled
// with what is stored; what the user validates is stored. True on OK.
bool ModifierParametresInternet();

// The dialog: shown modally on the record, which it fills on OK. Without
// screens nobody can answer: the default answers false.
using THookDemanderParametresInternet = std::function<bool(TypeParametresInternet& parametres)>;
extern THookDemanderParametresInternet HookDemanderParametresInternet;

class TDemandeParametresInternet {
 public:
  TDemandeParametresInternet() = delete;
  static bool Demander(TypeParametresInternet& parametres);
};

// The fields of the settings dialog as the user typed them.
struct TSaisieParametresInternet {
  String Nom, Email, Reponse;
  String Smtp, PortSmtp;
  bool Authentification = false;
  String NomCompte, MotDePasse;
  bool Proxy = false;
  String AdresseProxy, PortProxy;
  bool Renseigne = false;
};

// Which field a failed validation points at, in the order the checks run.
enum class TChampParametresInternet : std::uint8_t {
  Aucun,
  Smtp,
  Nom,
  Email,
  AdresseProxy,
  NomCompte,
};

struct TVerdictSaisieInternet {
  TChampParametresInternet Champ = TChampParametresInternet::Aucun;
  String Message;  // the text of the box, empty when the entry passes
};

void RemplirSaisie(const TypeParametresInternet& parametres, TSaisieParametresInternet& saisie);
// Empty port fields take 25 and 8080; then the first empty required field
// is named with its message.
TVerdictSaisieInternet ValiderSaisie(TSaisieParametresInternet& saisie);
// Copies the fields back. A port that is not a decimal number from 0 to
// 65535, or a password too long to store, answers an error and leaves the
// record as it was.
TErreur* LireSaisie(const TSaisieParametresInternet& saisie, TypeParametresInternet& parametres);
// The connection test of the dialog: open (greeting and login), MAIL FROM,
// QUIT; the box's text on success or failure, and whether it succeeded.
bool TesterParametresInternet(const TypeParametresInternet& parametres, String& texte);
