#pragma once
// The product's identity: its name and the current format version of a
// planning base, and the version texts built from it for titles and reports.
#include <cstdint>

#include "kernel/values/Version.h"

inline constexpr const char* kNomProduit = "VARDELLO";

// The kind of program a version text names; 0 counts as the server.
enum TypeGenreVersion : std::uint8_t {
  GV_Defaut,
  GV_Monoposte,
  GV_Controleur,
  GV_Serveur,
  GV_Client,
  GV_Net,
  GV_ServiceWeb,
};

// "VARDELLO" 6.0.7.2.
void InitialiserIdentiteProduit(TypeVersion& version);

// The text of an identity: the name (when asked), framed by the kind's text
// (when asked), then up to `niveau` version numbers. A major number of 4, 5
// or 6 is shown as the year 2006, 2007 or 2008; any other is shown as it is
// and brings a level of 1 up to 2. The minor number follows "." below major
// 4 and " - " from 4 on.
String TexteVersionProduit(const TypeVersion& version, std::int32_t niveau, bool avecGenre, bool avecNom,
                           TypeGenreVersion genre);
