#pragma once
// The forward walk over an array in rank order. It reads the array's state at
// each call, so elements added or removed during the walk move the ranks under
// it; it must not outlive the array.
#include "kernel/arrays/Array.h"

template <class E>
class TIterateurArray : public TObject {
 public:
  using Type = typename E::Type;
  explicit TIterateurArray(TCustomArrayOf<E>* tableau) : tableau_(tableau) {}

  bool Suivant() { return ++position_ < tableau_->NombreElements(); }
  // The empty value before the first Suivant and past the last element.
  Type Courant() const {
    if (position_ < 0 || position_ >= tableau_->NombreElements()) return E::Vide();
    return tableau_->GetElement(position_);
  }

 private:
  std::int32_t position_ = -1;
  TCustomArrayOf<E>* tableau_ = nullptr;
};

template <class E>
TIterateurArray<E>* TArrayOf<E>::CreerIterateur()
  requires ElementsAvecIterateur<E>
{
  return new TIterateurArray<E>(this);
}
