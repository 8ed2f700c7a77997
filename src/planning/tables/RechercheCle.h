#pragma once
// The records of a table that follow a key's prefix, read in place through
// the engine's iterator: the table's cursor and buffer never move, so a
// lookup costs the search alone, and needs nothing put back.
#include <algorithm>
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
  // The walk starts before the addresses are read: it may build the order,
  // and the table changes then.
  if (!XiParcoursSuivant(parcours)) return;
  const TAdressesXi adresses(table);
  do {
    if (!visiter(TNumeroArticle(parcours.Numero), *reinterpret_cast<const A*>(adresses(parcours.Numero)))) break;
  } while (XiParcoursSuivant(parcours));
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
  TListeCourte() = default;
  // It points into itself.
  TListeCourte(const TListeCourte&) = delete;
  TListeCourte& operator=(const TListeCourte&) = delete;

  void push_back(const T& valeur) {
    if (taille_ == capacite_) Agrandir();
    donnees_[taille_++] = valeur;
  }
  std::size_t size() const { return taille_; }
  bool empty() const { return taille_ == 0; }
  const T& operator[](std::size_t i) const { return donnees_[i]; }

 private:
  void Agrandir() {
    surplus_.resize(std::max<std::size_t>(2 * capacite_, N + 1));
    if (donnees_ == enPlace_.data()) std::copy(enPlace_.begin(), enPlace_.end(), surplus_.begin());
    donnees_ = surplus_.data();
    capacite_ = surplus_.size();
  }

  // Not cleared: only the entries below taille_ are ever read.
  std::array<T, N> enPlace_;
  std::vector<T> surplus_;
  // The entries: in place, then in surplus_ once they outgrow it.
  T* donnees_ = enPlace_.data();
  std::size_t capacite_ = N;
  std::size_t taille_ = 0;
};
