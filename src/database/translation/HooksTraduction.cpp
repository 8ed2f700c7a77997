/*
 * Serves resource strings from the dictionary and picks the resource module of each program
 * module. The two meet in a loop: the first translated string creates the dictionary, whose
 * creation asks FindResourceHInstance for a module, which starts a language change. A process-wide
 * flag sends strings requested during a translation to the plain string tables.
 */
#include "database/translation/HooksTraduction.h"

#include <atomic>

#include "database/translation/Dictionnaire.h"

namespace {

std::atomic<bool> gTraductionEnCours{false};
String gNomFichierDrc;

// A string table's text ends at its first NUL and fits the loader's buffer.
String Borner(const String& texte, std::size_t tampon) {
  String r = texte.substr(0, texte.find('\0'));
  // One place is kept for the closing NUL: a buffer of 4096 leaves 4095 characters, one of 1024
  // leaves 1023.
  if (r.size() > tampon - 1) r.resize(tampon - 1);
  return r;
}

}  // namespace

String LoadResStringModifiee(HMODULE module, std::int32_t identifiant) {
  // One flag for the whole process: a resource string asked meanwhile, by
  // this thread (from inside the dictionary) or another, is read plain.
  if (gTraductionEnCours.exchange(true)) {
    String texte;
    ModulesRessources::LireChaine(module, identifiant, texte);
    return Borner(texte, 4096);
  }
  String texte;
  try {
    texte = TraduireRessource(identifiant, module, 0);
  } catch (...) {
    // Cleared on failure too, or every later string would be read untranslated.
    gTraductionEnCours = false;
    throw;
  }
  gTraductionEnCours = false;
  return texte;
}

String LoadStrModifiee(std::int32_t identifiant) {
  for (const TEntreeModule& m : ModulesRessources::ListeModules()) {
    String texte;
    if (ModulesRessources::LireChaine(m.Instance, identifiant, texte)) return Borner(texte, 1024);
  }
  return String();
}

String FmtLoadStrModifiee(std::int32_t identifiant, std::initializer_list<TVarRec> arguments) {
  return Format(LoadStrModifiee(identifiant), arguments);
}

HMODULE LoadResourceModuleModifiee(const String& nomFichier) {
  ChangerLangue(0);
  // The list is a copy, so it is read after the change to see the handles just installed.
  for (const TEntreeModule& m : ModulesRessources::ListeModules())
    if (m.NomFichier == nomFichier) return m.ResInstance;
  return 0;
}

HMODULE FindResourceHInstance(HMODULE instance) {
  for (const TEntreeModule& m : ModulesRessources::ListeModules()) {
    if (m.Instance != instance) continue;
    if (m.ResInstance != 0) return m.ResInstance;
    HMODULE choisi = LoadResourceModuleModifiee(m.NomFichier);
    if (choisi == 0) {
      choisi = instance;
      // Recording the module itself marks the choice as made; left at 0, each call would start
      // another language change.
      ModulesRessources::DefinirResInstance(instance, choisi);
    }
    return choisi;
  }
  return instance;
}

void VerifierHooksTraduction(const TJournalLangue&) {}

const String& NomFichierDrc() { return gNomFichierDrc; }

void FinaliserHooksTraduction() { gNomFichierDrc.clear(); }
