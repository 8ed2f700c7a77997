#pragma once
// The version of a product or of a base format: a name and four parts, most
// significant first, compared as unsigned numbers on their first n parts.
#include <cstdint>
#include <initializer_list>
#include <span>

#include "kernel/values/ShortString.h"

struct TypeVersion {
  TShortString<255> Nom;
  std::uint32_t Partie1;
  std::uint32_t Partie2;
  std::uint32_t Partie3;
  std::uint32_t Partie4;

  static TypeVersion De(std::string_view nom, std::uint32_t p1, std::uint32_t p2 = 0, std::uint32_t p3 = 0,
                        std::uint32_t p4 = 0) {
    TypeVersion v{};
    v.Nom = nom;
    v.Partie1 = p1;
    v.Partie2 = p2;
    v.Partie3 = p3;
    v.Partie4 = p4;
    return v;
  }
  std::uint32_t Partie(int i) const { return i == 1 ? Partie1 : i == 2 ? Partie2 : i == 3 ? Partie3 : Partie4; }
};

// Counts of parts outside 1 to 4 are brought back to 0 (nothing compared,
// every comparison False) or to 4.
bool VersionInferieure(const TypeVersion& a, const TypeVersion& b, int n);
bool VersionInferieureA(const TypeVersion& a, std::span<const std::uint32_t> parties);
bool VersionInferieureA(const TypeVersion& a, std::initializer_list<std::uint32_t> parties);
bool VersionInferieureAValeurs(const TypeVersion& a, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3,
                               std::uint32_t p4, int n);
bool VersionInferieureOuEgaleA(const TypeVersion& a, std::span<const std::uint32_t> parties);
bool VersionInferieureOuEgaleA(const TypeVersion& a, std::initializer_list<std::uint32_t> parties);
bool VersionsEgales(const TypeVersion& a, const TypeVersion& b, int n);
bool VersionEgaleA(const TypeVersion& a, std::span<const std::uint32_t> parties);
bool VersionEgaleA(const TypeVersion& a, std::initializer_list<std::uint32_t> parties);
bool VersionEgaleAValeurs(const TypeVersion& a, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3,
                          std::uint32_t p4, int n);
// "Serveur version 6.0.7": with the name (when asked and not empty), the
// label, then the first n parts.
String VersionEnChaine(const TypeVersion& version, bool avecNom, int n, const String& libelle);

// Fills the product's name and version; set by the application at start-up,
// nothing until then. Callers call it only when it is set.
using TypeHookIdentiteProduit = void (*)(TypeVersion& version);
extern TypeHookIdentiteProduit HookIdentiteProduit;
void InitialiserModuleVersion();
