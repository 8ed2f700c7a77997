#pragma once
// The users base's profiles and groups as their name index orders them: names
// compared without regard to case, equal names in record order; and the
// uniqueness of a name by the same comparison.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/rtl/Chaine.h"

// `parcourir` walks the records (a ParcourirXxx of the users base); only
// those `garder` accepts are listed.
template <class Article, class Parcourir, class Garder>
std::vector<std::int32_t> NumerosParNom(Parcourir parcourir, Garder garder) {
  std::vector<std::pair<String, std::int32_t>> rangs;
  parcourir([&](const Article& a) {
    if (garder(a)) rangs.push_back({UpperCaseAscii(a.Nom.Vue()), a.Numero});
    return false;
  });
  std::stable_sort(rangs.begin(), rangs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::int32_t> numeros;
  for (const auto& r : rangs) numeros.push_back(r.second);
  return numeros;
}

template <class Article, class Parcourir>
std::vector<std::int32_t> NumerosParNom(Parcourir parcourir) {
  return NumerosParNom<Article>(parcourir, [](const Article&) { return true; });
}

// Whether a record other than `numero` bears that name.
template <class Article, class Parcourir>
bool NomPrisParUnAutre(Parcourir parcourir, std::int32_t numero, const String& nom) {
  const String cle = UpperCaseAscii(nom);
  bool pris = false;
  parcourir([&](const Article& a) {
    pris = a.Numero != numero && UpperCaseAscii(a.Nom.Vue()) == cle;
    return pris;
  });
  return pris;
}
