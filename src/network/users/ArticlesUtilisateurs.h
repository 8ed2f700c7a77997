#pragma once
// The four records of the users base as the controller sends them: users,
// user groups, server profiles and assignments. Plain data with the exact byte
// image the controller and the other peers use; flags are bytes (a Boolean
// byte may hold any value on the wire), multi-byte fields are little-endian
// and sit on their natural alignment, so the structures have no hidden
// padding (checked below).
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "kernel/values/ShortString.h"

using TypeCodeUtilisateur = TShortString<3>;
using TypeLoginUtilisateur = TShortString<30>;

// The codes with a meaning of their own.
inline constexpr const char* kCodeSuperviseur = "SPR";
inline constexpr const char* kCodeInvite = "INV";

// Kinds of user group.
enum : std::uint8_t {
  GU_Administration = 0,
  GU_Modification = 1,
  GU_Consultation = 2,
};

// A right set: bit n in byte n div 8, at bit n mod 8.
struct TypeEnsembleDroits {
  std::uint8_t Octets[32];

  bool Contient(std::uint32_t n) const { return n < 256 && (Octets[n / 8] >> (n % 8)) & 1; }
  void Ajouter(std::uint32_t n) {
    if (n < 256) Octets[n / 8] = std::uint8_t(Octets[n / 8] | (1u << (n % 8)));
  }
  void Retirer(std::uint32_t n) {
    if (n < 256) Octets[n / 8] = std::uint8_t(Octets[n / 8] & ~(1u << (n % 8)));
  }
};

struct TypeUtilisateur {
  std::int32_t Numero;            // given by the controller
  TShortString<32> Nom;
  TypeCodeUtilisateur Code;
  TypeLoginUtilisateur Login;
  // The user's password object, kept by the users base (handle of its store,
  // 0 for none): the record never holds the password itself.
  std::uint32_t MotDePasse;
  std::uint8_t MotDePasseModifiable;
  TShortString<20> TexteLibre;    // stored as received
  std::uint8_t AdministrateurPotentiel;
  std::uint8_t Present;
};

struct TypeGroupeUtilisateurs {
  std::int32_t Numero;
  TShortString<32> Nom;
  std::uint8_t Genre;             // GU_Administration, GU_Modification, GU_Consultation
  TypeEnsembleDroits Droits;
  std::uint8_t DeconnexionAutomatique;
  std::uint8_t Reserve1;
  std::int32_t DelaiDeconnexion;  // seconds
  std::uint8_t Present;
  std::uint8_t Reserve2[3];
};

struct TypeProfilServeur {
  std::int32_t Numero;
  TShortString<32> Nom;           // name of the planning
  TShortString<30> Port;          // a number or a TCP service name
  TShortString<255> FichierBase;
  TShortString<30> NomHote;       // the server that has loaded the planning, empty for none
  std::uint8_t Reserve1;
  // The machine block of that server; [1] is its IPv4 address, [0] reads as
  // two 16-bit halves.
  std::uint32_t Machine[4];
  std::uint8_t PlanningCharge;
  std::uint8_t BaseEnService;
  std::uint8_t Drapeaux374[2];    // set by default
  std::uint8_t Drapeaux376[2];    // clear by default
  std::uint8_t Reserve378[242];   // kept as received
  std::uint8_t Valeurs620[36];    // kept as received
  std::uint8_t Drapeau656;        // set by default
  std::uint8_t Reserve657[7];     // kept as received
};

struct TypeAffectationUtilisateur {
  std::int32_t Numero;
  std::int32_t ProfilServeur;
  std::int32_t GroupeUtilisateurs;
  std::int32_t Utilisateur;
  std::uint8_t Present;
  std::uint8_t Reserve[3];
};

static_assert(std::is_trivially_copyable_v<TypeUtilisateur> && sizeof(TypeUtilisateur) == 100);
static_assert(offsetof(TypeUtilisateur, Code) == 37 && offsetof(TypeUtilisateur, Login) == 41 &&
              offsetof(TypeUtilisateur, MotDePasse) == 72 && offsetof(TypeUtilisateur, TexteLibre) == 77 &&
              offsetof(TypeUtilisateur, AdministrateurPotentiel) == 98 && offsetof(TypeUtilisateur, Present) == 99);
static_assert(std::is_trivially_copyable_v<TypeGroupeUtilisateurs> && sizeof(TypeGroupeUtilisateurs) == 80);
static_assert(offsetof(TypeGroupeUtilisateurs, Genre) == 37 && offsetof(TypeGroupeUtilisateurs, Droits) == 38 &&
              offsetof(TypeGroupeUtilisateurs, DeconnexionAutomatique) == 70 &&
              offsetof(TypeGroupeUtilisateurs, DelaiDeconnexion) == 72 && offsetof(TypeGroupeUtilisateurs, Present) == 76);
static_assert(std::is_trivially_copyable_v<TypeProfilServeur> && sizeof(TypeProfilServeur) == 664);
static_assert(offsetof(TypeProfilServeur, Port) == 37 && offsetof(TypeProfilServeur, FichierBase) == 68 &&
              offsetof(TypeProfilServeur, NomHote) == 324 && offsetof(TypeProfilServeur, Machine) == 356 &&
              offsetof(TypeProfilServeur, PlanningCharge) == 372 && offsetof(TypeProfilServeur, BaseEnService) == 373 &&
              offsetof(TypeProfilServeur, Drapeaux374) == 374 && offsetof(TypeProfilServeur, Drapeaux376) == 376 &&
              offsetof(TypeProfilServeur, Reserve378) == 378 && offsetof(TypeProfilServeur, Valeurs620) == 620 &&
              offsetof(TypeProfilServeur, Drapeau656) == 656 && offsetof(TypeProfilServeur, Reserve657) == 657);
static_assert(std::is_trivially_copyable_v<TypeAffectationUtilisateur> && sizeof(TypeAffectationUtilisateur) == 20);
static_assert(offsetof(TypeAffectationUtilisateur, Present) == 16);

// The byte image of a record (or of a fixed text field), as it travels.
template <class Article>
  requires std::is_trivially_copyable_v<Article>
std::span<const std::uint8_t> OctetsArticle(const Article& article) {
  return {reinterpret_cast<const std::uint8_t*>(&article), sizeof article};
}

// Defaults of new records.
void InitialiserUtilisateur(TypeUtilisateur& utilisateur);
void InitialiserGroupeUtilisateurs(TypeGroupeUtilisateurs& groupe);
void InitialiserProfilServeur(TypeProfilServeur& profil);
void InitialiserAffectation(TypeAffectationUtilisateur& affectation);
