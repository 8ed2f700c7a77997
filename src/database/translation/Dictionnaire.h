#pragma once
// The process-wide dictionary through which every text shown to a user is
// looked up: by key, or by resource identifier and module. It holds one
// translation table filled from the language module's "CHAINES" and from the
// resource-string maps of the program's modules, and answers language
// changes by preparing a new table, then switching to it.
//
// Every class operation, lookup and language-change answer runs under one
// light lock; a found text is converted while the lock is held, since a
// language change frees the table, and with it the text object.
#include <cstdint>

#include "database/translation/ChangementDeLangue.h"
#include "database/translation/TableTraductions.h"
#include "database/translation/VerrouLeger.h"

class TDictionnaire : public TObjetInterfacable, public INotifiableChangementDeLangue {
  VR_CLASSE_DECLARER(TDictionnaire, TObjetInterfacable)
  TDictionnaire();
  // Unsubscribes, then frees the current and the prepared table.
  ~TDictionnaire() override;

  // Creates the dictionary on first use and counts one user more.
  static TDictionnaire* Acquerir();
  // One user less; frees the dictionary when it was the last one and
  // finalisation was requested.
  static void Liberer();
  // Requests finalisation; frees the dictionary at once when nobody uses it.
  static void Finaliser();
  static bool Existe();
  static std::int32_t Utilisateurs();
  static TVerrouLeger& Verrou();

  // The text object of the first entry with the key, or null. Valid while the
  // caller holds the lock.
  TChaineUnicode* ChercherParCle(const String& cle);
  TChaineUnicode* ChercherParRessource(std::int32_t identifiant, HMODULE module);

  bool PreparerChangementDeLangue(HMODULE module) override;
  void AppliquerChangementDeLangue(HMODULE module) override;

  // Adds an entry per cle="..."> ... </chaine> of the module's "CHAINES".
  static void ChargerChaines(HMODULE module, TTableTraductions& table);
  // Binds or adds the resource strings of a module's map.
  static void AnalyserDrc(const String& texte, TTableTraductions& table, HMODULE module);
  // The map file of a program that was not prepared, then the "DRC" of every
  // module of the program, in list order.
  static void ChargerDrcModules(TTableTraductions& table);

  TTableTraductions* TableCourante() const { return courante_.get(); }
  TTableTraductions* TablePreparee() const { return preparee_.get(); }
  HMODULE ModuleCourant() const { return moduleCourant_; }
  HMODULE ModulePrepare() const { return modulePrepare_; }

 private:
  void Creer();
  std::unique_ptr<TTableTraductions> courante_;
  std::unique_ptr<TTableTraductions> preparee_;
  HMODULE moduleCourant_ = 0;
  HMODULE modulePrepare_ = 0;
};

// The text of the key in the code page (0: the system's ANSI page); the empty
// text for an unknown key.
String Traduire(const String& cle, std::int32_t pageDeCode);
String TraduireCle(const String& cle);
// The text bound to (identifier, module); the empty text when none is.
String TraduireRessource(std::int32_t identifiant, HMODULE module, std::int32_t pageDeCode);
String TraduireRessourceUtf8(std::int32_t identifiant, HMODULE module);
// True when the first entry bound to no resource string has a text, and so
// does the program's resource string 65535 when the program has one: a
// language module is there.
bool TraductionDisponible();

// A number that changes whenever the texts may have: each time a table of
// translations is made or a language change is applied. What was built from
// translated texts is up to date while it stays the same.
std::uint64_t GenerationTraductions();

// Module start-up and exit.
void InitialiserTraduction();
void FinaliserTraduction();
