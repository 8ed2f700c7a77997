#pragma once
// The modules of the program and their resources. The program is one module
// (its own handle), whose resources are the string table of its resource
// strings and their map; a language module is a data file loaded for its
// resources alone: nothing of it is ever run.
//
// Language module file: a UTF-8 XML document of at most 8 MiB whose root
// element is "chaines", holding one element per text:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <chaines>
//     <chaine cle="Key">Text, with &amp; &lt; &gt; &quot; escaped</chaine>
//   </chaines>
//
// The whole file is the module's raw-data resource "CHAINES". It is checked
// before use: size, UTF-8, well-formed XML (read without network, DTD or
// entity expansion), root "chaines"; a file that fails is not loaded.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/rtl/Chaine.h"

using HMODULE = std::uint32_t;  // 0: no module

// The program's own module.
inline constexpr HMODULE HInstanceProgramme = 0x00400000;
inline constexpr std::size_t TailleMaximaleModuleDeLangue = 8u * 1024u * 1024u;

// True when the bytes form a language module; else false with the reason.
bool VerifierModuleDeLangue(std::string_view octets, String* raison = nullptr);

// One entry of the program's module list.
struct TEntreeModule {
  HMODULE Instance = 0;
  String NomFichier;       // full path of the module's file
  HMODULE ResInstance = 0;  // its resource module; 0 until one is chosen
};

namespace ModulesRessources {

// --- the program's module list (the program first)
std::vector<TEntreeModule> ListeModules();
void DefinirResInstance(HMODULE instance, HMODULE resInstance);
// A module of the program that lives in another file (a library).
void AjouterModule(HMODULE instance, const String& nomFichier);
void RetirerModule(HMODULE instance);

// --- resources of the program's own modules
void DefinirDonnees(HMODULE module, const String& nom, const String& octets);
void DefinirChaine(HMODULE module, std::int32_t identifiant, const String& texte);

// --- data files
// Loads a language module file; 0 when it cannot be read or is not one.
HMODULE ChargerModuleDonnees(const String& chemin, String* raison = nullptr);
// Unloads a data file; the program's modules are never unloaded.
void Liberer(HMODULE module);
bool EstCharge(HMODULE module);
std::int32_t NombreChargements();

// --- lookups, any module
// The raw-data resource of that name; false when the module has none.
bool LireDonnees(HMODULE module, const String& nom, String& octets);
// The string of that number in the module's own string table.
bool LireChaine(HMODULE module, std::int32_t identifiant, String& texte);

// Back to the program alone, without resources (tests); the generation
// counts these returns, so that the program's resources are written again.
void Reinitialiser();
std::uint32_t Generation();

}  // namespace ModulesRessources
