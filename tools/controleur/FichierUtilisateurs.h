#pragma once
// The users file of the stand-in controller: the users base it serves, one
// record a line, in UTF-8. Blank lines and lines that start with '#' are
// skipped. Fields are separated by spaces or tabs; the name, last on its
// line, takes the rest of the line (it may hold spaces).
//
//   groupe      NUMERO GENRE NOM
//   droits      GROUPE DROITS
//   utilisateur NUMERO CODE LOGIN MOTDEPASSE ADMIN NOM
//   profil      NUMERO PORT NOM
//   affectation NUMERO PROFIL GROUPE UTILISATEUR
//
//   GENRE       administration, modification or consultation
//   DROITS      the group's right set, stored as written: right numbers and
//               ranges from 0 to 255 separated by commas ("1-33,50-54,100"),
//               or "-" for none. A group without a droits line has rights 1
//               to 255, as a new group has. A set without right 54 is one of
//               the older layout, which the server completes when it reads it.
//   CODE        1 to 3 characters (SPR is the supervisor); LOGIN 1 to 30
//   MOTDEPASSE  the password in the users base's coded form, in hexadecimal
//               as `vr-controleur --coder TEXT` prints it; "-" for a user
//               without password (who logs in with an empty one)
//   ADMIN       1 when the user may be placed in an administration group, else 0
//   PORT        the TCP port of the profile (a number or a service name)
//   NOM         up to 32 characters
//
// Example:
//   groupe      1 administration Administrateurs
//   groupe      2 consultation Lecteurs
//   droits      2 50-54,100-103
//   utilisateur 2 ADM admin 3F2A...C1 1 Administrateur
//   profil      10 49200 Lycee
//   affectation 100 10 1 2
//
// Numbers are positive and unique within their kind; codes, logins, group
// names and profile names are unique; an assignment names an existing
// profile, group and user, and an administration group only for a user with
// ADMIN 1; a droits line names a group of the file, at most one per group.
// A file that breaks any of this is refused whole, naming the line.
#include <cstdint>
#include <string_view>

#include "platform/rtl/Chaine.h"

class TBaseUtilisateurs;

// The largest users file read.
inline constexpr std::size_t kTailleMaximumFichierUtilisateurs = 1 << 20;

// Fills the (empty) base from the text. False with the fault in `erreur`
// ("ligne N : ..."); the base then holds what came before the fault and is
// to be dropped.
bool LireUtilisateurs(std::string_view texte, TBaseUtilisateurs& base, String& erreur);
bool LireFichierUtilisateurs(const String& chemin, TBaseUtilisateurs& base, String& erreur);

// The coded form of a password in hexadecimal, as the file takes it (a new
// coding each call). False when the password does not fit the coded form.
bool CoderMotDePasse(const String& clair, String& hexadecimal, String& erreur);
