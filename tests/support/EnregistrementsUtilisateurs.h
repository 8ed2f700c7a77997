// Users-base records for tests, each filled in from its blank form so a
// field a test does not name keeps the value the base would give it.
#pragma once

#include <cstdint>

#include "network/users/BaseUtilisateurs.h"
#include "network/users/FormesUtilisateurs.h"

namespace essai_utilisateurs {

// The name is "Nom <code>", so a test can tell two users apart by it.
inline TypeUtilisateur Utilisateur(std::int32_t numero, const char* code, const char* login,
                                   bool adminPotentiel = true) {
  TypeUtilisateur u;
  InitialiserUtilisateur(u);
  u.Numero = numero;
  u.Code = code;
  u.Login = login;
  u.Nom = String("Nom ") + code;
  u.AdministrateurPotentiel = adminPotentiel ? 1 : 0;
  return u;
}

inline TypeGroupeUtilisateurs Groupe(std::int32_t numero, const char* nom, std::uint8_t genre) {
  TypeGroupeUtilisateurs g;
  InitialiserGroupeUtilisateurs(g);
  g.Numero = numero;
  g.Nom = nom;
  g.Genre = genre;
  return g;
}

inline TypeProfilServeur Profil(std::int32_t numero, const char* nom, const char* port) {
  TypeProfilServeur p;
  InitialiserProfilServeur(p);
  p.Numero = numero;
  p.Nom = nom;
  p.Port = port;
  return p;
}

inline TypeAffectationUtilisateur Affectation(std::int32_t numero, std::int32_t profil, std::int32_t groupe,
                                              std::int32_t utilisateur) {
  TypeAffectationUtilisateur a;
  InitialiserAffectation(a);
  a.Numero = numero;
  a.ProfilServeur = profil;
  a.GroupeUtilisateurs = groupe;
  a.Utilisateur = utilisateur;
  return a;
}

// Every table of the base emptied: assignments first, then users, groups
// and server profiles.
inline void Vider(TBaseUtilisateurs& base) {
  base.CreerTableAffectationsUtilisateurs();
  base.CreerTableUtilisateurs();
  base.CreerTableGroupesUtilisateurs();
  base.CreerTableProfilServeur();
}

}  // namespace essai_utilisateurs
