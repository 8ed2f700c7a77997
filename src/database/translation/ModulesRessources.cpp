/*
 * Keeps, in memory, the list of the program's modules and the named data and strings held under
 * each handle. Language files join the same map under handles of their own, once read and checked,
 * but stay out of the list; a list entry refers to one through ResInstance. One mutex guards the
 * whole state and results are copied out under it, so callers hold no reference into the registry.
 * That mutex is not recursive: code holding it must not call another function of the namespace.
 */
#include "database/translation/ModulesRessources.h"

#include <fstream>
#include <mutex>

#include "platform/rtl/Programme.h"
#include "platform/xml/DocumentXml.h"

namespace {

struct TRessources {
  // True only for files loaded by ChargerModuleDonnees. It decides what Liberer may erase, so the
  // program's own modules survive a call with their handle.
  bool fichierDonnees = false;
  std::map<String, String> donnees;
  std::map<std::int32_t, String> chaines;
};

struct TEtat {
  std::mutex verrou;
  bool initialise = false;
  std::vector<TEntreeModule> liste;
  std::map<HMODULE, TRessources> modules;
  // Reinitialiser leaves this counter alone, so a handle kept from before does not come to name a
  // newer load.
  HMODULE prochain = 0x10000001;
  std::uint32_t generation = 1;

  // The caller holds verrou. The program's module goes in first, which puts it ahead in every
  // search made in list order.
  void Initialiser() {
    if (initialise) return;
    initialise = true;
    liste.push_back({HInstanceProgramme, ParamStr(0), 0});
    modules[HInstanceProgramme];
  }
};

TEtat& Etat() {
  static TEtat etat;
  return etat;
}

bool Utf8Valide(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto o = std::uint8_t(s[i]);
    std::size_t suite = 0;
    if (o < 0x80)
      suite = 0;
    else if (o >= 0xC2 && o <= 0xDF)
      suite = 1;
    else if (o >= 0xE0 && o <= 0xEF)
      suite = 2;
    else if (o >= 0xF0 && o <= 0xF4)
      suite = 3;
    else
      return false;
    // A sequence cut off by the end of the text is refused before its missing bytes are read. For
    // C3 A9, the lead C3 asks for one more byte, A9 passes the mask test and i moves on by 2; a
    // final C3 alone fails here.
    if (s.size() - i - 1 < suite) return false;
    for (std::size_t k = 1; k <= suite; ++k)
      if ((std::uint8_t(s[i + k]) & 0xC0) != 0x80) return false;
    i += suite + 1;
  }
  return true;
}

// Returns false in every case so that a check can store its reason and leave in one statement; the
// reason may be null.
bool Refuser(String* raison, const String& texte) {
  if (raison) *raison = texte;
  return false;
}

}  // namespace

bool VerifierModuleDeLangue(std::string_view octets, String* raison) {
  if (octets.empty()) return Refuser(raison, "Module vide");
  if (octets.size() > TailleMaximaleModuleDeLangue) return Refuser(raison, "Module trop grand");
  // NUL is valid UTF-8 and so needs its own test.
  if (octets.find('\0') != std::string_view::npos || !Utf8Valide(octets))
    return Refuser(raison, "Module hors UTF-8");
  try {
    auto document = TDocumentXml::Analyser(octets);
    if (!document || document->Racine().EstNul() || document->Racine().Nom() != "chaines")
      return Refuser(raison, "Racine \"chaines\" absente");
  } catch (const Exception& e) {
    return Refuser(raison, "XML invalide : " + e.Message);
  }
  return true;
}

namespace ModulesRessources {

std::vector<TEntreeModule> ListeModules() {
  TEtat& e = Etat();
  std::lock_guard<std::mutex> g(e.verrou);
  e.Initialiser();
  return e.liste;
}

void DefinirResInstance(HMODULE instance, HMODULE resInstance) {
  TEtat& e = Etat();
  std::lock_guard<std::mutex> g(e.verrou);
  e.Initialiser();
  for (auto& m : e.liste)
    if (m.Instance == instance) m.ResInstance = resInstance;
}

void AjouterModule(HMODULE instance, const String& nomFichier) {
  TEtat& e = Etat();
  std::lock_guard<std::mutex> g(e.verrou);
  e.Initialiser();
  e.liste.push_back({instance, nomFichier, 0});
  e.modules[instance];
}

void RetirerModule(HMODULE instance) {
  TEtat& e = Etat();
  std::lock_guard<std::mutex> g(e.verrou);
  e.Initialiser();
  // The program's own module cannot be removed, neither from the list nor from the map.
  std::erase_if(e.liste, [&](const TEntreeModule& m) { return m.Instance == instance && instance != HInstanceProgramme; });
  if (instance != HInstanceProgramme) e.modules.erase(instance);
}

void DefinirDonnees(HMODULE module, const String& nom, const String& octets) {
  TEtat& e = Etat();
  std::lock_guard<std::mutex> g(e.verrou);
  e.Initialiser();
  // An unknown handle gets an entry here, without joining the list.
  e.modules[module].donnees[nom] = octets;
}

void DefinirChaine(HMODULE module, std::int32_t identifiant, const String& texte) {
  TEtat& e = Etat();
  std::lock_guard<std::mutex> g(e.verrou);
  e.Initialiser();
  e.modules[module].chaines[identifiant] = texte;
}

HMODULE ChargerModuleDonnees(const String& chemin, String* raison) {
  // Reading and checking happen before the mutex is taken, so a slow disk or a long parse does not
  // hold up other lookups.
  std::ifstream f(Cp1252VersUtf8(chemin), std::ios::binary);
  if (!f) {
    if (raison) *raison = "Fichier introuvable";
    return 0;
  }
  f.seekg(0, std::ios::end);
  auto taille = std::streamoff(f.tellg());
  // The size is tested before the buffer is allocated; a failed position query gives -1 and is
  // refused here as well.
  if (taille < 0 || std::uint64_t(taille) > TailleMaximaleModuleDeLangue) {
    if (raison) *raison = "Module trop grand";
    return 0;
  }
  f.seekg(0);
  String octets(std::size_t(taille), '\0');
  if (!f.read(octets.data(), taille)) {
    if (raison) *raison = "Lecture impossible";
    return 0;
  }
  if (!VerifierModuleDeLangue(octets, raison)) return 0;
  TEtat& e = Etat();
  std::lock_guard<std::mutex> g(e.verrou);
  e.Initialiser();
  // Loading the same path twice gives two handles with separate copies, each released on its own,
  // as Installer requires.
  HMODULE h = e.prochain++;
  TRessources& r = e.modules[h];
  r.fichierDonnees = true;
  r.donnees["CHAINES"] = std::move(octets);
  return h;
}

void Liberer(HMODULE module) {
  TEtat& e = Etat();
  std::lock_guard<std::mutex> g(e.verrou);
  auto it = e.modules.find(module);
  // Unknown handles, 0 and handles already released are ignored. List entries that still name the
  // handle are not changed; the caller updates them with DefinirResInstance.
  if (it != e.modules.end() && it->second.fichierDonnees) e.modules.erase(it);
}

bool EstCharge(HMODULE module) {
  TEtat& e = Etat();
  std::lock_guard<std::mutex> g(e.verrou);
  auto it = e.modules.find(module);
  return it != e.modules.end() && it->second.fichierDonnees;
}

std::int32_t NombreChargements() {
  TEtat& e = Etat();
  std::lock_guard<std::mutex> g(e.verrou);
  std::int32_t n = 0;
  for (auto& [h, r] : e.modules) n += r.fichierDonnees ? 1 : 0;
  return n;
}

bool LireDonnees(HMODULE module, const String& nom, String& octets) {
  TEtat& e = Etat();
  std::lock_guard<std::mutex> g(e.verrou);
  e.Initialiser();
  auto it = e.modules.find(module);
  if (it == e.modules.end()) return false;
  auto d = it->second.donnees.find(nom);
  if (d == it->second.donnees.end()) return false;
  // Written only on success; the caller's text is untouched when the answer is false.
  octets = d->second;
  return true;
}

bool LireChaine(HMODULE module, std::int32_t identifiant, String& texte) {
  TEtat& e = Etat();
  std::lock_guard<std::mutex> g(e.verrou);
  e.Initialiser();
  auto it = e.modules.find(module);
  if (it == e.modules.end()) return false;
  auto c = it->second.chaines.find(identifiant);
  if (c == it->second.chaines.end()) return false;
  texte = c->second;
  return true;
}

void Reinitialiser() {
  TEtat& e = Etat();
  std::lock_guard<std::mutex> g(e.verrou);
  e.liste.clear();
  e.modules.clear();
  // Lowered before Initialiser, which would otherwise return at once and leave the list without
  // the program's module.
  e.initialise = false;
  ++e.generation;
  e.Initialiser();
}

std::uint32_t Generation() {
  TEtat& e = Etat();
  std::lock_guard<std::mutex> g(e.verrou);
  return e.generation;
}

}  // namespace ModulesRessources
