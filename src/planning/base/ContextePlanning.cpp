/*
 * Holds the single planning context behind one owning pointer, which the start-up, exit and free
 * accessor functions share. CreerContextePlanning must run before ContextePlanning() is
 * dereferenced; ContextePlanningExiste is the test for callers that may run outside that span.
 */
#include "planning/base/ContextePlanning.h"

#include <cassert>
#include <memory>

#include "network/bases/NetGlobales.h"

namespace {

std::unique_ptr<TContextePlanning>& Instance() {
  static std::unique_ptr<TContextePlanning> instance;
  return instance;
}

}  // namespace

TContextePlanning::~TContextePlanning() {
  // Each module is reset here by hand because the members' own destruction would come after this
  // body, once the table handles are gone.
  for (auto module = Modules.rbegin(); module != Modules.rend(); ++module) module->reset();
  for (TypeTableXi& table : TablesXi)
    if (table) {
      XiDetruireTable(table);
      table = nullptr;
    }
  if (ChoixAffichagePlanning) XiDetruireTable(ChoixAffichagePlanning);
}

const TypeVersion& TContextePlanning::VersionBase() { return GlobalesBase().VersionBaseCourante; }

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

// The running context is moved aside first, so replacing Instance() does not destroy it.
TContextePlanningLocal::TContextePlanningLocal() : precedent_(std::move(Instance())) {
  ReinitialiserGlobalesBase();
  Instance() = std::make_unique<TContextePlanning>();
}

TContextePlanningLocal::~TContextePlanningLocal() {
  // Taking the previous context back destroys the local one, with its modules and tables.
  Instance() = std::move(precedent_);
  ReinitialiserGlobalesBase();
}
