/*
 * Grows and trims the storage behind the stack of command codes, and routes the free functions to
 * the stack of the request context in force at the moment of the call.
 */
#include "network/sessions/PileCommandes.h"

#include <cassert>

#include "network/sessions/ContexteRequete.h"

std::uint32_t TPileCommandes::Empiler(std::uint32_t code) {
  if (profondeur_ >= codes_.size()) codes_.resize(codes_.size() + kPasCapacite);
  codes_[profondeur_++] = code;
  assert(profondeur_ <= codes_.size());
  return profondeur_;
}

void TPileCommandes::Depiler() {
  if (profondeur_ == 0) return;
  --profondeur_;
  // With 150 slots, a pop down to depth 49 trims to 100, while depth 50 keeps 150.
  if (profondeur_ + 2 * kPasCapacite < codes_.size()) {
    codes_.resize(codes_.size() - kPasCapacite);
    codes_.shrink_to_fit();
  }
  assert(profondeur_ <= codes_.size() && codes_.size() % kPasCapacite == 0);
}

std::uint32_t EmpilerCodeCommande(std::uint32_t code) { return ContexteRequete().Pile.Empiler(code); }
void DepilerCodeCommande() { ContexteRequete().Pile.Depiler(); }
std::uint32_t CodeCommandeEnCours() { return ContexteRequete().Pile.CodeEnCours(); }
std::uint32_t NombreCodesCommandeEnCours() { return ContexteRequete().Pile.Profondeur(); }
