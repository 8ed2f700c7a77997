/*
 * Implements the set over a shared vector and a count; the vector may be longer than the count,
 * its spare slots holding zeros. Insertions pass through Decaler, which takes a private copy of a
 * shared array before it moves any value.
 */
#include "kernel/values/TemplateEnsemble.h"

#include <algorithm>

#include "kernel/objects/Recherche.h"

namespace {

[[noreturn]] void ErreurIntervalle() { throw ERangeError("Range check error"); }

}  // namespace

TEMPLATE_ENSEMBLE::TEMPLATE_ENSEMBLE(const TEMPLATE_ENSEMBLE& autre)
    : tableau_(autre.tableau_), nombre_(autre.nombre_), partage_(autre.tableau_ != nullptr) {
  // The source is marked too, through a mutable flag, because either side may be the first to
  // change.
  autre.partage_ = partage_;
}

TEMPLATE_ENSEMBLE& TEMPLATE_ENSEMBLE::operator=(const TEMPLATE_ENSEMBLE& autre) {
  if (this == &autre) return *this;
  tableau_ = autre.tableau_;
  nombre_ = autre.nombre_;
  partage_ = tableau_ != nullptr;
  autre.partage_ = partage_;
  return *this;
}

void TEMPLATE_ENSEMBLE::Vider() {
  tableau_.reset();
  nombre_ = 0;
  partage_ = false;
}

void TEMPLATE_ENSEMBLE::Departager() {
  // The other set keeps its own flag, so it also copies the array at its first change.
  if (partage_ && tableau_) tableau_ = std::make_shared<std::vector<std::uint32_t>>(*tableau_);
  partage_ = false;
}

bool TEMPLATE_ENSEMBLE::Chercher(std::uint32_t valeur, std::int32_t& index, std::int32_t premier) const {
  index = BorneInferieure(premier, nombre_, [&](std::int32_t i) { return (*tableau_)[std::size_t(i)] < valeur; });
  return index < nombre_ && (*tableau_)[std::size_t(index)] == valeur;
}

bool TEMPLATE_ENSEMBLE::Ajouter(std::uint32_t valeur) {
  std::int32_t index;
  if (Chercher(valeur, index, 0)) return false;
  Inserer(index, valeur);
  return true;
}

void TEMPLATE_ENSEMBLE::Decaler(std::int32_t index, std::int32_t ecart) {
  if (index < 0 || index > nombre_ || (index == nombre_ && ecart < 0)) ErreurIntervalle();
  Departager();
  if (!tableau_) tableau_ = std::make_shared<std::vector<std::uint32_t>>();
  std::vector<std::uint32_t>& t = *tableau_;
  if (ecart > 0) {
    // The 20 extra slots save later insertions a resize: the first insertion gives a size of 21.
    if (std::size_t(nombre_ + ecart) > t.size()) t.resize(t.size() + std::size_t(ecart) + 20, 0);
    std::copy_backward(t.begin() + index, t.begin() + nombre_, t.begin() + nombre_ + ecart);
    std::fill(t.begin() + index, t.begin() + index + ecart, 0u);
    nombre_ += ecart;
  } else if (ecart < 0) {
    // A gap running past the end is clipped: closing 5 at index 2 of 4 values removes 2.
    std::int32_t g = std::min(-ecart, nombre_ - index);
    std::copy(t.begin() + index + g, t.begin() + nombre_, t.begin() + index);
    std::fill(t.begin() + nombre_ - g, t.begin() + nombre_, 0u);
    nombre_ -= g;
  }
}

void TEMPLATE_ENSEMBLE::Inserer(std::int32_t index, std::uint32_t valeur) {
  // Here -1 means before the last value, not after it. An index equal to the count appends; the
  // caller is responsible for the order.
  if (index < 0) index += nombre_;
  Decaler(index, 1);
  (*tableau_)[std::size_t(index)] = valeur;
}

std::uint32_t TEMPLATE_ENSEMBLE::Element(std::int32_t index) const {
  if (index < 0) index += nombre_;
  if (index < 0 || index >= nombre_) ErreurIntervalle();
  return (*tableau_)[std::size_t(index)];
}
