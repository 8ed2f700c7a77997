/*
 * Implements set-like operations on event lists by linear search, with inclusion and equality both
 * built on Contient. The value -1 gets no special treatment here: it matches only another -1.
 */
#include "kernel/containers/ListeEventId.h"

#include <algorithm>

TypeListeEventId TypeListeEventId::Union(const TypeListeEventId& a, const TypeListeEventId& b) {
  // Keeps a's order, then appends the ids of b not yet present: {1, 2} and {2, 3} give {1, 2, 3}.
  TypeListeEventId r = a;
  for (TypeEventId id : b.Ids)
    if (!Contient(r, id)) r.Ids.push_back(id);
  return r;
}

bool TypeListeEventId::Contient(const TypeListeEventId& liste, TypeEventId id) {
  return std::find(liste.Ids.begin(), liste.Ids.end(), id) != liste.Ids.end();
}

bool TypeListeEventId::EstInclusDans(const TypeListeEventId& a, const TypeListeEventId& b) {
  return std::all_of(a.Ids.begin(), a.Ids.end(), [&](TypeEventId id) { return Contient(b, id); });
}

bool TypeListeEventId::Egale(const TypeListeEventId& a, const TypeListeEventId& b) {
  // Equal counts make one-way inclusion enough, provided a holds no id twice.
  return a.Ids.size() == b.Ids.size() && EstInclusDans(a, b);
}
