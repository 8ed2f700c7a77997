#pragma once
// Settings of the users base and of the identification exchange. They are
// settings, not constants of the code: each starts at the value the
// controller and the clients use by default, and an installation whose peers
// use other values sets them before the first connection.
#include "platform/rtl/Chaine.h"

struct TReglagesBaseUtilisateurs {
  // What the stored password of a user without password decodes to.
  String MarqueurMotDePasseVide;
  // Put after each piece of the key texts of the identification and
  // authentication blocks; no piece may hold it.
  char SeparateurCleIdentification = '\x1E';
  TReglagesBaseUtilisateurs();
};

const TReglagesBaseUtilisateurs& ReglagesBaseUtilisateurs();
void DefinirReglagesBaseUtilisateurs(const TReglagesBaseUtilisateurs& reglages);
