#pragma once
// The checks behind the two login dialogs, over the users base that the
// controller keeps in step: whether a typed user may go on with a protected
// action (VerifierLogin), and the warning of the server's own login dialog
// when the typed user has no assignment on the profile chosen. The dialogs
// themselves are the window layer's: they implement ISaisieLogin.
#include <cstdint>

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
