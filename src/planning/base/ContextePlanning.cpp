#include "planning/base/ContextePlanning.h"

#include <cassert>
#include <memory>

namespace {

std::unique_ptr<TContextePlanning>& Instance() {
  static std::unique_ptr<TContextePlanning> instance;
  return instance;
}

}  // namespace

TContextePlanning& ContextePlanning() {
  assert(Instance() && "the planning modules are not started");
  return *Instance();
}

bool ContextePlanningExiste() { return Instance() != nullptr; }

bool ExecuterCommandeModification(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                  const std::uint8_t* parametre) {
  return ContextePlanning().Commandes.ExecuterCommandeModification(code, valeur, taille, parametre);
}

std::int32_t NumeroProfilServeurCourant() { return ContextePlanning().NumeroProfilServeurCourant; }

void DefinirNumeroProfilServeurCourant(std::int32_t numero) { ContextePlanning().NumeroProfilServeurCourant = numero; }

void CreerContextePlanning() { Instance() = std::make_unique<TContextePlanning>(); }

void LibererContextePlanning() { Instance().reset(); }
