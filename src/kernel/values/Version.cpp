/*
 * Compares versions part by part and writes them out as text. The public tests all reduce to one
 * three-way Comparer, and differ in how they are given the second version and in which results
 * count as true. The product hook is a plain global that stays null until an application sets it.
 */
#include "kernel/values/Version.h"

#include <algorithm>

TypeHookIdentiteProduit HookIdentiteProduit = nullptr;

void InitialiserModuleVersion() { HookIdentiteProduit = nullptr; }

namespace {

// -1, 0 or 1 on the first n parts; n = 0 gives 2 (nothing compared).
int Comparer(const TypeVersion& a, const std::uint32_t* b, int n) {
  // 2 matches neither -1 nor 0, so with n = 0 a version is not below, nor even equal to, itself.
  if (n <= 0) return 2;
  n = std::min(n, 4);
  for (int i = 1; i <= n; ++i) {
    // The first differing part decides: 6.0.7 against 6.1.0 stops at i = 2, where 0 < 1 gives -1.
    if (a.Partie(i) < b[i - 1]) return -1;
    if (a.Partie(i) > b[i - 1]) return 1;
  }
  return 0;
}

int Comparer(const TypeVersion& a, const TypeVersion& b, int n) {
  const std::uint32_t parties[4] = {b.Partie1, b.Partie2, b.Partie3, b.Partie4};
  return Comparer(a, parties, n);
}

int Comparer(const TypeVersion& a, std::span<const std::uint32_t> parties) {
  // The list's length sets how many parts count: 6.1.3 equals the list {6, 1}, and an empty list
  // gives 2.
  return Comparer(a, parties.data(), int(std::min<std::size_t>(parties.size(), 4)));
}

}  // namespace

bool VersionInferieure(const TypeVersion& a, const TypeVersion& b, int n) { return Comparer(a, b, n) == -1; }
bool VersionInferieureA(const TypeVersion& a, std::span<const std::uint32_t> parties) {
  return Comparer(a, parties) == -1;
}
bool VersionInferieureA(const TypeVersion& a, std::initializer_list<std::uint32_t> parties) {
  return VersionInferieureA(a, std::span<const std::uint32_t>(parties.begin(), parties.size()));
}
bool VersionInferieureAValeurs(const TypeVersion& a, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3,
                               std::uint32_t p4, int n) {
  const std::uint32_t parties[4] = {p1, p2, p3, p4};
  return Comparer(a, parties, n) == -1;
}
bool VersionInferieureOuEgaleA(const TypeVersion& a, std::span<const std::uint32_t> parties) {
  int c = Comparer(a, parties);
  return c == -1 || c == 0;
}
bool VersionInferieureOuEgaleA(const TypeVersion& a, std::initializer_list<std::uint32_t> parties) {
  return VersionInferieureOuEgaleA(a, std::span<const std::uint32_t>(parties.begin(), parties.size()));
}
bool VersionsEgales(const TypeVersion& a, const TypeVersion& b, int n) { return Comparer(a, b, n) == 0; }
bool VersionEgaleA(const TypeVersion& a, std::span<const std::uint32_t> parties) { return Comparer(a, parties) == 0; }
bool VersionEgaleA(const TypeVersion& a, std::initializer_list<std::uint32_t> parties) {
  return VersionEgaleA(a, std::span<const std::uint32_t>(parties.begin(), parties.size()));
}
bool VersionEgaleAValeurs(const TypeVersion& a, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3,
                          std::uint32_t p4, int n) {
  const std::uint32_t parties[4] = {p1, p2, p3, p4};
  return Comparer(a, parties, n) == 0;
}

String VersionEnChaine(const TypeVersion& version, bool avecNom, int n, const String& libelle) {
  String texte;
  if (avecNom && !version.Nom.Vide()) texte = version.Nom.Chaine() + " " + libelle + " ";
  // Capped at 4 because Partie answers Partie4 for any index above 3, which would repeat the last
  // part.
  for (int i = 1; i <= std::min(n, 4); ++i) {
    if (i > 1) texte += ".";
    texte += std::to_string(version.Partie(i));
  }
  return texte;
}
