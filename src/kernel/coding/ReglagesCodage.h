#pragma once
// The keys of the coded values and of the Internet coding. They are settings,
// not constants of the code: each starts at the value that every stored coded
// value was made with, and an installation may give its own through the
// environment (VR_CLE_CODAGE, VR_CLE_LOGIN, VR_CLE_INTERNET) before the
// modules start, or through DefinirReglagesCodage.
#include "platform/rtl/Chaine.h"

struct TReglagesCodage {
  String CleCodage = "4721";                 // four decimal digits
  String CleLogin = "8306";                  // four decimal digits
  String CleInternet = "3A9F0C51E7B24D86A";  // seventeen upper-case hexadecimal digits
};

const TReglagesCodage& ReglagesCodage();
// Raises EConvertError when a key does not have its form; nothing is changed then.
void DefinirReglagesCodage(const TReglagesCodage& reglages);
// Takes the keys given in the environment; a malformed one raises EConvertError.
void LireReglagesCodageEnvironnement();
