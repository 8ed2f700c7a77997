#pragma once
// Cases for every search over a sorted structure, and the plain linear answer
// each one is checked against. Values are small non-negative numbers, so that
// every structure (unsigned tables, arrays, keys, codes of records) can hold
// them as they are.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct CasRecherche {
  const char* Nom;
  std::vector<std::int32_t> Valeurs;  // sorted, duplicates allowed
  std::int32_t Cherchee;

  // The first index whose value is not below the sought one (0-based).
  std::int32_t Premier() const {
    std::int32_t i = 0;
    while (i < std::int32_t(Valeurs.size()) && Valeurs[std::size_t(i)] < Cherchee) ++i;
    return i;
  }
  // The index just after the last value not above the sought one.
  std::int32_t Apres() const {
    std::int32_t i = std::int32_t(Valeurs.size());
    while (i > 0 && Valeurs[std::size_t(i - 1)] > Cherchee) --i;
    return i;
  }
  bool Present() const { return std::find(Valeurs.begin(), Valeurs.end(), Cherchee) != Valeurs.end(); }
};

inline void PrintTo(const CasRecherche& c, std::ostream* os) { *os << c.Nom; }

inline std::vector<CasRecherche> CasDeRecherche() {
  return {
      {"Vide", {}, 5},
      {"UnSeulEgal", {5}, 5},
      {"UnSeulAbsentDessous", {5}, 3},
      {"UnSeulAbsentDessus", {5}, 7},
      {"TousEgaux", {4, 4, 4, 4, 4}, 4},
      {"TousEgauxAbsentDessous", {4, 4, 4, 4}, 3},
      {"TousEgauxAbsentDessus", {4, 4, 4, 4}, 5},
      {"DoublonsEnTete", {2, 2, 2, 5, 7}, 2},
      {"DoublonsEnQueue", {1, 3, 8, 8, 8}, 8},
      {"DoublonsAuMilieu", {1, 4, 4, 4, 9}, 4},
      {"AbsentEntre", {1, 3, 8, 8, 8}, 5},
      {"AbsentDessous", {1, 3, 8}, 0},
      {"AbsentDessus", {1, 3, 8}, 9},
      {"LongueAvecDoublonsPresent", {1, 1, 2, 3, 3, 3, 4, 6, 6, 7, 8, 8, 9}, 6},
      {"LongueAvecDoublonsAbsent", {1, 1, 2, 3, 3, 3, 4, 6, 6, 7, 8, 8, 9}, 5},
  };
}

inline std::string NomDuCas(const CasRecherche& c) { return c.Nom; }
