#pragma once
// A list of event identifiers; the list holding -1 alone means every event.
#include <cstdint>
#include <initializer_list>
#include <vector>

using TypeEventId = std::int32_t;

struct TypeListeEventId {
  std::vector<TypeEventId> Ids;

  static TypeListeEventId Union(const TypeListeEventId& a, const TypeListeEventId& b);
  static TypeListeEventId DepuisId(TypeEventId id) { return {{id}}; }
  static TypeListeEventId DepuisTableau(std::initializer_list<TypeEventId> ids) { return {std::vector<TypeEventId>(ids)}; }
  static bool Contient(const TypeListeEventId& liste, TypeEventId id);
  static bool EstInclusDans(const TypeListeEventId& a, const TypeListeEventId& b);
  static bool EstStrictementInclusDans(const TypeListeEventId& a, const TypeListeEventId& b) {
    return EstInclusDans(a, b) && !Egale(a, b);
  }
  // Same count, and every id of a is in b.
  static bool Egale(const TypeListeEventId& a, const TypeListeEventId& b);
  static bool Differente(const TypeListeEventId& a, const TypeListeEventId& b) { return !Egale(a, b); }
  static std::int32_t Longueur(const TypeListeEventId& liste) { return std::int32_t(liste.Ids.size()); }
};
