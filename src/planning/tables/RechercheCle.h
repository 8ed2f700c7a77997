#pragma once
// The records of a table that follow a key's prefix, read in place through
// the engine's iterator: the table's cursor and buffer never move, so a
// lookup costs the search alone, and needs nothing put back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/TableXi.h"
#include "network/bases/Identifiants.h"

// The records met in the order of key `cle` from where the key record
// `depart` (the prefix set, the rest zero) lands, each handed to `visiter`
// (its number and the record of type A, read in place: the visitor reads it
// and changes nothing of the table) until it answers False.
template <class A, class Visiter>
void ParcourirSelonCle(TypeTableXi table, std::int32_t cle, const A& depart, Visiter&& visiter) {
  if (!table) return;
  TypeParcoursXi parcours;
  XiInitialiserParcours(parcours, table, cle, &depart);
  while (const std::uint8_t* article = XiLireSuivantEnPlace(parcours))
    if (!visiter(TNumeroArticle(parcours.Numero), *reinterpret_cast<const A*>(article))) break;
}

// The numbers of those records while `garder` accepts each one.
template <class A, class Garder>
std::vector<TNumeroArticle> NumerosSelonCle(TypeTableXi table, std::int32_t cle, const A& depart, Garder&& garder) {
  std::vector<TNumeroArticle> numeros;
  ParcourirSelonCle(table, cle, depart, [&](TNumeroArticle n, const A& a) {
    if (!garder(a)) return false;
    numeros.push_back(n);
    return true;
  });
  return numeros;
}

// A list that holds its first N entries in place: the lists of one course's
// or one resource's relations are short, and a walk made for each record of
// a table would otherwise pay an allocation for each.
template <class T, std::size_t N>
class TListeCourte {
 public:
  void push_back(const T& valeur) {
    if (taille_ < N) {
      enPlace_[taille_] = valeur;
    } else {
      if (taille_ == N) surplus_.assign(enPlace_.begin(), enPlace_.end());
      surplus_.push_back(valeur);
    }
    ++taille_;
  }
  std::size_t size() const { return taille_; }
  bool empty() const { return taille_ == 0; }
  const T& operator[](std::size_t i) const { return taille_ <= N ? enPlace_[i] : surplus_[i]; }

 private:
  // Not cleared: only the entries below taille_ are ever read.
  std::array<T, N> enPlace_;
  std::vector<T> surplus_;
  std::size_t taille_ = 0;
};
