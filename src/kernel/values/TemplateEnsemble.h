#pragma once
// A sorted set of cardinals in a dynamic array shared on copy: the first
// change of a set whose array is shared copies it. Indexes are 0-based; a
// negative index counts from the end.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/Exceptions.h"

struct TEMPLATE_ENSEMBLE {
  TEMPLATE_ENSEMBLE() = default;
  TEMPLATE_ENSEMBLE(const TEMPLATE_ENSEMBLE& autre);
  TEMPLATE_ENSEMBLE& operator=(const TEMPLATE_ENSEMBLE& autre);

  std::int32_t Nombre() const { return nombre_; }
  std::int32_t Longueur() const { return tableau_ ? std::int32_t(tableau_->size()) : 0; }
  bool Partage() const { return partage_; }

  void Vider();
  // Binary search from the first index; the index of the value (the first of
  // equal ones, which only Inserer can make), else where it would be inserted.
  bool Chercher(std::uint32_t valeur, std::int32_t& index, std::int32_t premier = 0) const;
  bool Ajouter(std::uint32_t valeur);
  void Inserer(std::int32_t index, std::uint32_t valeur);
  // Raises ERangeError outside the set.
  std::uint32_t Element(std::int32_t index) const;

 private:
  void Departager();
  // Opens (positive) or closes (negative) a gap at the index.
  void Decaler(std::int32_t index, std::int32_t ecart);

  std::shared_ptr<std::vector<std::uint32_t>> tableau_;
  std::int32_t nombre_ = 0;
  mutable bool partage_ = false;
};
