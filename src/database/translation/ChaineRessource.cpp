/*
 * Collects the resource strings as they are constructed, numbers them, and publishes their texts
 * and map as resources of the program. Asking for an identifier prepares the table again if a
 * string has registered since the last numbering or the resource generation has changed. The
 * registry's mutex guards the list and the numbering state.
 */
#include "database/translation/ChaineRessource.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "database/translation/AnalyseTraductions.h"
#include "database/translation/HooksTraduction.h"

namespace {

struct TRegistre {
  std::mutex verrou;
  std::vector<TChaineRessource*> chaines;
  bool numerote = false;
  std::uint32_t generationEcrite = 0;  // of the program's resources last written
};

TRegistre& Registre() {
  // Built on first call, so strings constructed during static initialisation can register whatever
  // the order of the files.
  static TRegistre registre;
  return registre;
}

}  // namespace

TChaineRessource::TChaineRessource(const char* module, const char* constante, String texte)
    : nom_(String(module) + "_" + constante), texte_(std::move(texte)) {
  TRegistre& r = Registre();
  std::lock_guard<std::mutex> g(r.verrou);
  r.chaines.push_back(this);
  // A late string forces a new numbering, which may change identifiers already given.
  r.numerote = false;
}

std::int32_t TChaineRessource::Identifiant() const {
  TRegistre& r = Registre();
  bool aJour = false;
  {
    std::lock_guard<std::mutex> g(r.verrou);
    aJour = r.numerote && r.generationEcrite == ModulesRessources::Generation();
  }
  // The lock is released first: PreparerChainesRessource takes the same mutex, which is not
  // recursive.
  if (!aJour) PreparerChainesRessource();
  return identifiant_;
}

String TChaineRessource::Texte() const { return LoadResString(*this); }

void PreparerChainesRessource() {
  TRegistre& r = Registre();
  std::vector<TEntreeDrc> entrees;
  {
    std::lock_guard<std::mutex> g(r.verrou);
    if (!r.numerote) {
      std::vector<TChaineRessource*> ordre = r.chaines;
      std::sort(ordre.begin(), ordre.end(),
                [](const TChaineRessource* a, const TChaineRessource* b) { return a->nom_ < b->nom_; });
      // Names "A_x", "A_y" and "B_x" get 65535, 65534 and 65533.
      std::int32_t suivant = 65535;
      for (TChaineRessource* c : ordre) c->identifiant_ = suivant--;
      r.numerote = true;
    }
    for (TChaineRessource* c : r.chaines) entrees.push_back({c->nom_, c->identifiant_, c->texte_});
    r.generationEcrite = ModulesRessources::Generation();
  }
  std::sort(entrees.begin(), entrees.end(),
            [](const TEntreeDrc& a, const TEntreeDrc& b) { return a.Identifiant > b.Identifiant; });
  // Works on the copies in entrees, so the lock is not held while resources are written.
  for (const TEntreeDrc& e : entrees) ModulesRessources::DefinirChaine(HInstanceProgramme, e.Identifiant, e.Texte);
  ModulesRessources::DefinirDonnees(HInstanceProgramme, "DRC", EcrireDrc(entrees));
}

String LoadResString(const TChaineRessource& chaine) {
  return LoadResStringModifiee(chaine.Module(), chaine.Identifiant());
}
