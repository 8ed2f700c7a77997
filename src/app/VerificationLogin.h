#pragma once
// The checks behind the two login dialogs, over the users base that the
// controller keeps in step: whether a typed user may go on with a protected
// action (VerifierLogin), and the warning of the server's own login dialog
// when the typed user has no assignment on the profile chosen. The dialogs
// themselves are the window layer's: they implement ISaisieLogin.
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/rtl/Chaine.h"

class ISaisieLogin {
 public:
  virtual ~ISaisieLogin() = default;
  // One showing of the dialog, the password field empty, `codePropose` in the
  // code field (which the user may change only when `codeModifiable`). False
  // when cancelled; else what was typed.
  virtual bool Saisir(const String& codePropose, bool codeModifiable, String& code, String& motDePasse) = 0;
  // An information box.
  virtual void Informer(const String& texte) = 0;
};

// What VerifierLogin asks of the user typed.
enum TGenreVerificationLogin : std::int32_t {
  VL_Superviseur = 0,           // the supervisor only ("SPR", the code fixed)
  VL_AdministrateurProfil = 1,  // an administrator of the profile `profil`
  VL_Administrateur = 2,        // a user whose administrator flag is set
};

// Asks a login (three refused attempts at most; an empty code does not
// count) and says whether the user typed may go on. An accepted login becomes
// the last login code and the current user code. Every refusal but the
// supervisor-only one is told through `saisie`; the groups table is left
// where it stood. Passwords are never traced or shown.
bool VerifierLogin(std::int32_t profil, std::int32_t genre, ISaisieLogin& saisie);

// The server's login dialog's warning: the user of `code` (first three
// characters) exists, is not the supervisor, and has no assignment on the
// chosen profile `profil` (0: none chosen). True when it warned; the
// profiles table is left where it stood.
bool AvertirUtilisateurSansAffectation(const String& code, std::int32_t profil, ISaisieLogin& saisie);

// What the main window knows of its administrator, between two checks: the
// users-table record number of the administrator known (0: none), and
// whether the next check may ask a login when none is known.
struct TAdministrateurConnu {
  std::int32_t AdministrateurConnecte = 0;
  bool DemanderLogin = false;
};

// The check before a guarded action of the main window: may the user go on.
// The user the window logged in as (`login`, its user code; empty: none)
// becomes the administrator known when the users base has it; the one known
// must be the supervisor (`superviseur`), else an administrator of `profil`
// (its assignment's group of the administration kind; the supervisor is one
// of every profile), else a user whose administrator flag is set: a refusal
// is shown ("EslPrincipalVosDroitsInsuff"). With none known, a login is
// asked through `saisie` (VerifierLogin, genre 0, 1 with a profile, else 2)
// only when `DemanderLogin` is set and the users base has users; an accepted
// one becomes the administrator known. Nobody known and nobody asked (no
// demand, or no user to log in as) is refused with the same box: the check
// never lets an unknown user through. Either way `DemanderLogin` is cleared.
// The users table is left where it stood.
bool VerifierLoginAdministrateur(TAdministrateurConnu& etat, bool superviseur, std::int32_t profil,
                                 const String& login, ISaisieLogin& saisie);

// The login dialog of a server without a screen: it answers the first
// showing with the credentials the server holds (its stored ones, or the
// service's), every later one as cancelled, so that nobody is waited for;
// its messages go to `journal`. The password is never written out.
class TSaisieLoginSansEcran : public ISaisieLogin {
 public:
  // The password is asked only when the dialog would be shown.
  TSaisieLoginSansEcran(String code, std::function<String()> motDePasse, std::function<void(const String&)> journal)
      : code_(std::move(code)), motDePasse_(std::move(motDePasse)), journal_(std::move(journal)) {}
  bool Saisir(const String& codePropose, bool codeModifiable, String& code, String& motDePasse) override;
  void Informer(const String& texte) override {
    if (journal_) journal_(texte);
  }

 private:
  String code_;
  std::function<String()> motDePasse_;
  std::function<void(const String&)> journal_;
  bool donne_ = false;
};
