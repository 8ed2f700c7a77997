/*
 * Answers text lookups from one shared dictionary, created by the first lookup and counted by its
 * users. A lookup counts itself as a user, takes the lock, searches the current table and converts
 * the text before letting go. A language change runs in two steps: a second table is filled aside,
 * then swapped in, so a lookup meets the old texts or the new ones, not a mixture. Methods called
 * under the lock take it again, so it must allow re-entry by its own thread.
 */
#include "database/translation/Dictionnaire.h"

#include <atomic>
#include <fstream>

#include "database/translation/AnalyseTraductions.h"
#include "database/translation/ChaineRessource.h"
#include "database/translation/HooksTraduction.h"
#include "kernel/texts/ConversionsTexte.h"

VR_CLASSE_IMPL(TDictionnaire, VR_INTERFACE(TDictionnaire, INotifiableChangementDeLangue))

namespace {

TDictionnaire* gDictionnaire = nullptr;
std::int32_t gUtilisateurs = 0;
bool gFinalisationDemandee = false;

// Holds the dictionary for a scope.
class TUsageDictionnaire {
 public:
  TUsageDictionnaire() : dictionnaire(TDictionnaire::Acquerir()) {}
  ~TUsageDictionnaire() { TDictionnaire::Liberer(); }
  TUsageDictionnaire(const TUsageDictionnaire&) = delete;
  TUsageDictionnaire& operator=(const TUsageDictionnaire&) = delete;
  TDictionnaire* dictionnaire;
};

// A working record for the searches, handed back at the end of the scope.
class TTravail {
 public:
  TTravail() : article(TTableTraductions::CreerTravail()) {}
  ~TTravail() { TTableTraductions::RendreTravail(article); }
  TTravail(const TTravail&) = delete;
  TTravail& operator=(const TTravail&) = delete;
  TTraduction* article;
};

}  // namespace

TVerrouLeger& TDictionnaire::Verrou() {
  static TVerrouLeger verrou;
  return verrou;
}

TDictionnaire::TDictionnaire() = default;

TDictionnaire::~TDictionnaire() {
  // Unsubscribed before the tables go, so that no language change reaches a half-emptied object.
  // After a failed Creer it was not subscribed yet, and Desabonner just answers false.
  TChangementDeLangue::Desabonner(this);
  courante_.reset();
  preparee_.reset();
}

namespace {
// Kept outside the dictionary so that it goes on counting when the object is freed and made again:
// 1 after the first creation, 2 after a change, 3 after a second creation.
std::atomic<std::uint64_t> g_generationTraductions{0};
}  // namespace

std::uint64_t GenerationTraductions() { return g_generationTraductions.load(); }

void TDictionnaire::Creer() {
  TTableTraductions::EnregistrerChamps();
  courante_ = std::make_unique<TTableTraductions>();
  VerifierHooksTraduction({});
  // Asking for the program's resource module installs the language module.
  moduleCourant_ = FindResourceHInstance(HInstanceProgramme);
  // The translations go in before the maps: AnalyserDrc binds identifiers to keys already present
  // and adds the source text for the others. In the other order it would find no translated key
  // and fill the table with source texts.
  ChargerChaines(moduleCourant_, *courante_);
  ChargerDrcModules(*courante_);
  ++g_generationTraductions;
  // Subscribed last: the language change that FindResourceHInstance may start above must not call
  // back into a dictionary still being filled.
  TChangementDeLangue::Abonner(this);
}

TDictionnaire* TDictionnaire::Acquerir() {
  TGardeVerrouLeger garde(Verrou());
  if (!gDictionnaire) {
    // The pointer is set before Creer runs, so a lookup made from within the creation, on the same
    // thread, finds this object instead of starting a second one.
    gDictionnaire = new TDictionnaire();
    try {
      gDictionnaire->Creer();
    } catch (...) {
      delete gDictionnaire;
      gDictionnaire = nullptr;
      throw;
    }
  }
  ++gUtilisateurs;
  return gDictionnaire;
}

void TDictionnaire::Liberer() {
  TGardeVerrouLeger garde(Verrou());
  if (gUtilisateurs > 0) --gUtilisateurs;
  if (gUtilisateurs == 0 && gFinalisationDemandee && gDictionnaire) {
    delete gDictionnaire;
    gDictionnaire = nullptr;
  }
}

void TDictionnaire::Finaliser() {
  TGardeVerrouLeger garde(Verrou());
  // The request stays set: a lookup made afterwards creates a dictionary again, and the Liberer
  // that brings the count back to 0 frees it.
  gFinalisationDemandee = true;
  if (gUtilisateurs == 0 && gDictionnaire) {
    delete gDictionnaire;
    gDictionnaire = nullptr;
  }
}

bool TDictionnaire::Existe() {
  TGardeVerrouLeger garde(Verrou());
  return gDictionnaire != nullptr;
}

std::int32_t TDictionnaire::Utilisateurs() {
  TGardeVerrouLeger garde(Verrou());
  return gUtilisateurs;
}

TChaineUnicode* TDictionnaire::ChercherParCle(const String& cle) {
  TGardeVerrouLeger garde(Verrou());
  if (!courante_) return nullptr;
  TTravail travail;
  return courante_->ChercherCle(cle, travail.article) ? travail.article->GetChaineUnicode() : nullptr;
}

TChaineUnicode* TDictionnaire::ChercherParRessource(std::int32_t identifiant, HMODULE module) {
  TGardeVerrouLeger garde(Verrou());
  if (!courante_) return nullptr;
  TTravail travail;
  return courante_->ChercherRessource(identifiant, module, travail.article) ? travail.article->GetChaineUnicode()
                                                                           : nullptr;
}

bool TDictionnaire::PreparerChangementDeLangue(HMODULE module) {
  TGardeVerrouLeger garde(Verrou());
  auto table = std::make_unique<TTableTraductions>();
  ChargerChaines(module, *table);
  // Counted before the maps are added, since their source texts would make a module without
  // translations look filled. A refusal leaves the current table and any earlier prepared one as
  // they were.
  if (table->NombreArticles() == 0) return false;
  ChargerDrcModules(*table);
  preparee_ = std::move(table);
  modulePrepare_ = module;
  return true;
}

// Uses the module noted by the preparation, not the argument. The move empties preparee_, so a
// second call without a new preparation changes nothing. The old table is freed here.
void TDictionnaire::AppliquerChangementDeLangue(HMODULE) {
  TGardeVerrouLeger garde(Verrou());
  if (!preparee_) return;
  courante_ = std::move(preparee_);
  moduleCourant_ = modulePrepare_;
  modulePrepare_ = 0;
  ++g_generationTraductions;
}

void TDictionnaire::ChargerChaines(HMODULE module, TTableTraductions& table) {
  String octets;
  if (!ModulesRessources::LireDonnees(module, "CHAINES", octets)) return;
  ParcourirChaines(octets, [&](const String& cle, const String& texteUtf8) {
    auto texte = std::make_unique<TChaineUnicode>();
    texte->SetUtf8(texteUtf8);
    // Identifier 0 and module 0 mark an entry not yet bound to a resource string;
    // TraductionDisponible looks for such an entry.
    table.AjouterEntree(cle, 0, 0, texte.release());
  });
}

void TDictionnaire::AnalyserDrc(const String& texte, TTableTraductions& table, HMODULE module) {
  TAnalyseurDrc analyseur(texte);
  TTravail travail;
  String nom;
  std::int32_t identifiant = 0;
  while (analyseur.Suivant(nom, identifiant)) {
    // Translated by the language module, or named by an earlier map.
    if (table.LierCle(nom, identifiant, module, travail.article)) continue;
    String source;
    analyseur.TexteDrc(nom, source);
    auto chaine = std::make_unique<TChaineUnicode>();
    // Without a translation the map's own text, read in the ANSI page, is stored, so a lookup
    // gives the source text rather than nothing.
    chaine->SetChaine(CP_ACP, source);
    table.AjouterEntree(nom, identifiant, module, chaine.release());
  }
}

void TDictionnaire::ChargerDrcModules(TTableTraductions& table) {
  PreparerChainesRessource();
  const String& fichier = NomFichierDrc();
  if (!fichier.empty()) {
    std::ifstream f(Cp1252VersUtf8(fichier), std::ios::binary);
    String texte((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!texte.empty()) AnalyserDrc(texte, table, HInstanceProgramme);
  }
  for (const TEntreeModule& m : ModulesRessources::ListeModules()) {
    String texte;
    if (ModulesRessources::LireDonnees(m.Instance, "DRC", texte)) AnalyserDrc(texte, table, m.Instance);
  }
}

// ---------------------------------------------------------------------------
String Traduire(const String& cle, std::int32_t pageDeCode) {
  // Counted as a user before the lock is taken, so that Finaliser cannot free the dictionary in
  // between.
  TUsageDictionnaire usage;
  // Looked up and converted under the lock: a language change frees the
  // table, and the text object with it, as soon as the lock is free.
  TGardeVerrouLeger garde(TDictionnaire::Verrou());
  TChaineUnicode* texte = usage.dictionnaire->ChercherParCle(cle);
  return texte ? texte->GetChaine(pageDeCode) : String();
}

String TraduireCle(const String& cle) { return Traduire(cle, 0); }

String TraduireRessource(std::int32_t identifiant, HMODULE module, std::int32_t pageDeCode) {
  TUsageDictionnaire usage;
  TGardeVerrouLeger garde(TDictionnaire::Verrou());
  TChaineUnicode* texte = usage.dictionnaire->ChercherParRessource(identifiant, module);
  return texte ? texte->GetChaine(pageDeCode) : String();
}

String TraduireRessourceUtf8(std::int32_t identifiant, HMODULE module) {
  TUsageDictionnaire usage;
  TGardeVerrouLeger garde(TDictionnaire::Verrou());
  TChaineUnicode* texte = usage.dictionnaire->ChercherParRessource(identifiant, module);
  return texte ? texte->GetUtf8() : String();
}

bool TraductionDisponible() {
  // The entry bound to no resource string comes from a language module
  // alone. The program's first resource string is asked too when the
  // program has resource strings: a program without any has none to find.
  const bool entreeModule = !TraduireRessourceUtf8(0, 0).empty();
  String brute;
  if (!ModulesRessources::LireChaine(HInstanceProgramme, 65535, brute)) return entreeModule;
  return entreeModule && !TraduireRessourceUtf8(65535, HInstanceProgramme).empty();
}

namespace {
String TraduirePourConversions(const String& cle, std::int32_t pageDeCode) { return Traduire(cle, pageDeCode); }
}  // namespace

void InitialiserTraduction() {
  DefinirRoutineTraduction(&TraduirePourConversions);
  // The result is dropped: the lookup is made to create the dictionary, and with it choose the
  // language module, at start-up.
  TraduireRessourceUtf8(0, 0);
}

void FinaliserTraduction() {
  // The routine is removed first, since a conversion asking for a translation after Finaliser
  // would create the dictionary again.
  DefinirRoutineTraduction(nullptr);
  TDictionnaire::Finaliser();
}
