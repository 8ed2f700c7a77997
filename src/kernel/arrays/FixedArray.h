#pragma once
// The fixed shape: a plain array whose number of slots is set exactly and whose
// slots all count as occupied once sized, n values indexed 0 to n - 1. It owns
// and frees objects as the plain shape does, so that the objects a reader
// builds into it, which nobody else holds, are freed with it.
#include "kernel/arrays/Array.h"

template <class E>
class TFixedArrayOf : public TArrayOf<E> {
  using Base = TArrayOf<E>;

 public:
  using Type = typename E::Type;
  using Parent = TArrayOf<E>;
  static const TClass& Classe() {
    static const TClass classe((String("TFixedArrayOf") + NomDesFormesDe<E>()).c_str(), &TArrayOf<E>::Classe(),
                               TClass::FabriqueDe<TFixedArrayOf>(), {});
    return classe;
  }
  const TClass& ClassType() const override { return Classe(); }

  TFixedArrayOf(std::int32_t nombre, bool libererElements, bool temporaire)
      : Base(32, false, libererElements, temporaire) {
    SetNombreTotalElements(nombre);
    this->SetNombreMaximum(nombre);
  }
  TFixedArrayOf(std::int32_t elementsParPage, bool dynamique, bool libererElements, bool temporaire)
      : Base(elementsParPage, dynamique, libererElements, temporaire) {}
  explicit TFixedArrayOf(TVierge v) : Base(v) {}
  ~TFixedArrayOf() override {
    if (this->libererElements_) Vider();
  }

  // Exactly n slots, every one occupied; 0 leaves no slot.
  void SetNombreTotalElements(std::int32_t n) override {
    if (n <= 0) {
      this->Redimensionner(0);
      this->nombre_ = 0;
      this->dernier_ = -1;
      return;
    }
    if (n == this->capacite_) return;
    this->Redimensionner(n);
    this->MarquerToutOccupe();
  }
  // Owning: every element freed and no slot left; else every slot back to
  // the empty value, all still occupied.
  void Vider() override {
    if (this->libererElements_) {
      TCustomArrayOf<E>::Vider();
      return;
    }
    for (std::int32_t i = 0; i < this->capacite_; ++i) this->cases_[std::size_t(i)] = E::Vide();
  }
  // Every slot counts as occupied, the one a growth has just added too: the
  // gap takes the last slot, which holds the empty value after a growth (else
  // its element falls off the end, as in any run of fixed size).
  bool InsererCase(std::int32_t indice) override {
    if (indice < 0 || indice >= this->capacite_) return false;
    this->ViderCase(this->capacite_ - 1);
    return Base::InsererCase(indice);
  }

 protected:
  bool CapaciteLisible(std::int32_t) const override { return true; }
};
