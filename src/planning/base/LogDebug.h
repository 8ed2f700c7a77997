#pragma once
// The debug log: a text file that collects the repair reports of the base
// checks and, on demand, the call stack of the moment. It is opened for each
// write and closed after it, so that it can be read or removed at any time
// and a crash loses nothing already written.
//
// Where it lies: while a base is being read, beside that base, named after
// its control file with the extension ".LOG" (a report then concerns that
// base); otherwise beside the program, named after it with ".LOG".
#include <exception>

#include "platform/rtl/Chaine.h"

class TObject;

// The file the next write goes to.
String CheminLogDebug();
// The text appended as it stands; nothing for an empty text or when the
// file cannot be opened.
void EcrireLogDebug(const String& texte);
// A titled report of the call stack of the caller, with its text when given.
void EcrirePileAppelsDebug(const String& texte);
// The report for an exception, titled with its message.
void SurErreurDebug(TObject* emetteur, const std::exception& erreur);
