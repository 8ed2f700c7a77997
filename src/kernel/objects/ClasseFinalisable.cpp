/*
 * Keeps one process-wide queue of class finalisers, filled by Enregistrer and emptied in order by
 * FinaliserTout.
 */
#include "kernel/objects/ClasseFinalisable.h"

#include <deque>
#include <memory>

VR_CLASSE_IMPL(TClasseNonInstanciable)
VR_CLASSE_IMPL(TClasseFinalisable)

namespace {

struct TEnregistrement {
  const TClass* Classe;
  TClasseFinalisable::TFinaliseur Finaliser;
};

// The function-local static is built on first use, so registration works even during the static
// initialisation of other source files.
std::unique_ptr<std::deque<TEnregistrement>>& Liste() {
  static std::unique_ptr<std::deque<TEnregistrement>> liste;
  return liste;
}

}  // namespace

void TClasseFinalisable::Enregistrer(const TClass& classe, TFinaliseur finaliser) {
  auto& liste = Liste();
  if (!liste) liste = std::make_unique<std::deque<TEnregistrement>>();
  for (const auto& e : *liste)
    if (e.Classe == &classe) return;
  liste->push_back({&classe, finaliser});
}

void TClasseFinalisable::FinaliserTout() {
  auto& liste = Liste();
  if (!liste) return;
  const std::size_t n = liste->size();
  std::size_t tours = 0;
  while (!liste->empty()) {
    // The entry is copied and removed before its finaliser runs, because that finaliser may itself
    // register classes and change the queue.
    TEnregistrement e = liste->front();
    liste->pop_front();
    if (e.Finaliser) e.Finaliser();
    // Stops finalisers that keep registering each other: with n = 2, the loop ends after the 103rd
    // call.
    if (++tours > n + 100) break;
  }
  liste.reset();
}

std::int32_t TClasseFinalisable::NombreEnregistrees() {
  auto& liste = Liste();
  return liste ? std::int32_t(liste->size()) : 0;
}
