#pragma once
// The result report: the text of a result with its detail lines, and its
// display in a message box. The application's handler of base errors takes
// its text from it, and whatever reports the outcome of an operation shows
// it with it.
#include <cstdint>

#include "platform/rtl/Chaine.h"

class TResultat;
class IResultat;

// The result's message; when it has children, an empty line, "Détail :",
// then one line per direct child (its message). The lines are separated by
// "\r\n". Nothing for no result.
String TexteResultat(TResultat* resultat);
// The report in a modal box titled `titre` with the OK button, of the error
// kind for an error and of the information kind otherwise; answers the
// box's result. A cancellation with `ignorerAnnulation` shows nothing and
// answers 1.
std::int32_t AfficherResultat(TResultat* resultat, const String& titre, bool ignorerAnnulation);
// The same for a result reached through its interface.
std::int32_t AfficherResultatObjet(IResultat* resultat, const String& titre, bool ignorerAnnulation);
