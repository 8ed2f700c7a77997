#pragma once
// The records of a table that follow a key's prefix, read through the
// engine's iterator: the table's cursor and buffer never move, so a lookup
// costs the search and one copy per record, and needs nothing put back.
#include <cstdint>
#include <vector>

#include "database/TableXi.h"
#include "network/bases/Identifiants.h"

// The numbers of the records met in the order of key `cle` from where the
// key record `depart` (the prefix set, the rest zero) lands, while `garder`
// accepts each one (a copy of the record of type A).
template <class A, class Garder>
std::vector<TNumeroArticle> NumerosSelonCle(TypeTableXi table, std::int32_t cle, const A& depart, Garder&& garder) {
  std::vector<TNumeroArticle> numeros;
  if (!table) return numeros;
  TypeParcoursXi parcours;
  XiInitialiserParcours(parcours, table, cle, &depart);
  A article;
  while (XiLireSuivant(parcours, &article) && garder(article)) numeros.push_back(TNumeroArticle(parcours.Numero));
  return numeros;
}
