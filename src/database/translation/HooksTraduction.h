#pragma once
// The run time's loaders of texts, routed through the translation tables:
// resource strings are answered by identifier and module from the
// dictionary, a module's resource module is the language module named by the
// language file, strings by number come from the program's own modules.
//
// Here the loaders are this program's own routines, so nothing is patched:
// the program behaves as one prepared at build time.
#include <cstdint>
#include <initializer_list>

#include "database/translation/ChangementDeLangue.h"
#include "database/translation/ModulesRessources.h"
#include "platform/rtl/Format.h"

// A resource string: its translation by (identifier, module); while another
// translation is under way, the module's own string table, untranslated.
String LoadResStringModifiee(HMODULE module, std::int32_t identifiant);
// A string by number: the first module of the list whose own string table
// has it (the text ends at its first NUL); else the empty text.
String LoadStrModifiee(std::int32_t identifiant);
String FmtLoadStrModifiee(std::int32_t identifiant, std::initializer_list<TVarRec> arguments);
// Installs the language module (a language change for the user's locale),
// then answers the resource module recorded for the module of that file name;
// 0 when none, and the module then uses its own resources.
HMODULE LoadResourceModuleModifiee(const String& nomFichier);

// The resource module of a module: chosen the first time it is asked
// (LoadResourceModuleModifiee), the module itself when there is none.
HMODULE FindResourceHInstance(HMODULE instance);

// Called once by the creation of the dictionary. A prepared program has
// nothing to install.
void VerifierHooksTraduction(const TJournalLangue& journal);

// Marker of the program's preparation: 1, prepared.
inline constexpr std::uint8_t UNatureExecutable = 1;

// The resource-string map file of a program that was not prepared; empty here.
const String& NomFichierDrc();

// Module start-up and exit.
void FinaliserHooksTraduction();
