#pragma once
// Resource strings: texts declared as named constants in the sources. Each
// has a name in the map, "<module>_<constant>", a numeric identifier in the
// program's string table and its text in the language of the sources. They
// are read through the translation hooks, so that the language module's text
// is what the program shows.
//
// A resource string registers itself when it is constructed; identifiers are
// given in name order from 65535 down the first time the table is prepared,
// so that they do not depend on the order in which files start.
#include <cstdint>
#include <initializer_list>

#include "database/translation/ModulesRessources.h"
#include "platform/rtl/Format.h"

class TChaineRessource {
 public:
  // Lives for the whole run (a constant with static storage).
  TChaineRessource(const char* module, const char* constante, String texte);
  TChaineRessource(const TChaineRessource&) = delete;
  TChaineRessource& operator=(const TChaineRessource&) = delete;

  const String& Nom() const { return nom_; }
  const String& TexteSource() const { return texte_; }
  HMODULE Module() const { return HInstanceProgramme; }
  // Prepares the table on first demand.
  std::int32_t Identifiant() const;

  // The shown text: LoadResString.
  String Texte() const;

 private:
  friend void PreparerChainesRessource();
  String nom_;
  String texte_;
  mutable std::int32_t identifiant_ = 0;
};

// Gives the identifiers, then writes the program's string table and its
// resource-string map (raw-data resource "DRC"). Safe to run again.
void PreparerChainesRessource();

// The text of a resource string through the translation hooks.
String LoadResString(const TChaineRessource& chaine);
