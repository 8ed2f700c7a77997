#pragma once
// The kinds of process of the network, and the short name of an application.
#include <cstdint>

#include "kernel/values/ShortString.h"

enum TypeGenreProcess : std::uint8_t {
  GP_Inconnu,
  GP_Controleur,
  GP_Serveur,
  GP_Client,
  GP_ServeurHttp,
  GP_Relais,
  GP_ServiceWeb,
};

using TypeNomApplication = TShortString<10>;
