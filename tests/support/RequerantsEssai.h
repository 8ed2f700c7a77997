#pragma once
// The requesters of the tests' client requests, in the process's users base
// on profile 10 (which the planning serves while they live): ADM of an
// administration group, MOD of a modification group holding the rights a
// test gives (every right at first), CON of a consultation group whose
// stored set holds every right. The requester named by `code` is the one
// the rights see; the users base is emptied again at the end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernel/coding/Codage.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "support/EnregistrementsUtilisateurs.h"

namespace essai_droits {

// A set in the current layout holding those booleans' bits.
inline TypeEnsembleDroits EnsembleDroits(const std::vector<std::size_t>& droits) {
  TypeEnsembleDroits e;
  std::memset(&e, 0, sizeof e);
  for (std::size_t d : droits) e.Ajouter(kBitsDroitsFonctionnels[d]);
  e.Ajouter(kBitDispositionCourante);
  return e;
}

inline std::vector<std::size_t> TousLesDroits() {
  std::vector<std::size_t> d;
  for (std::size_t i = 0; i < DF_DispositionCourante; ++i) d.push_back(i);
  return d;
}

inline constexpr std::int32_t kProfilEssai = 10;
inline constexpr std::int32_t kGroupeModification = 20;

class RequerantsEssai : public ISessionDroits {
 public:
  RequerantsEssai() {
    TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
    essai_utilisateurs::Vider(base);
    EXPECT_TRUE(base.InsererProfilServeur(essai_utilisateurs::Profil(kProfilEssai, "Essai", "0")));
    const auto groupe = [&base](std::int32_t numero, const char* nom, std::uint8_t genre) {
      TypeGroupeUtilisateurs g = essai_utilisateurs::Groupe(numero, nom, genre);
      g.Droits = EnsembleDroits(TousLesDroits());
      EXPECT_TRUE(base.InsererGroupeUtilisateurs(g));
    };
    groupe(30, "Admin", GU_Administration);
    groupe(kGroupeModification, "Modif", GU_Modification);
    groupe(21, "Consult", GU_Consultation);
    const auto utilisateur = [&base](std::int32_t numero, const char* code, std::int32_t groupe) {
      EXPECT_TRUE(base.InsererUtilisateur(essai_utilisateurs::Utilisateur(numero, code, code), TMotDePasse("x").Code()));
      EXPECT_TRUE(base.InsererAffectation(essai_utilisateurs::Affectation(100 + numero, kProfilEssai, groupe, numero)));
    };
    utilisateur(1, "ADM", 30);
    utilisateur(2, "MOD", kGroupeModification);
    utilisateur(3, "CON", 21);
    profilAvant_ = NumeroProfilServeurCourant();
    DefinirNumeroProfilServeurCourant(kProfilEssai);
    sessionAvant_ = SessionDroits();
    DefinirSessionDroits(this);
  }
  ~RequerantsEssai() override {
    DefinirSessionDroits(sessionAvant_);
    DefinirNumeroProfilServeurCourant(profilAvant_);
    essai_utilisateurs::Vider(*BaseUtilisateursProcessus());
  }
  RequerantsEssai(const RequerantsEssai&) = delete;
  RequerantsEssai& operator=(const RequerantsEssai&) = delete;

  // The rights of MOD's group from now on.
  static void Droits(const std::vector<std::size_t>& droits) {
    TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
    ASSERT_TRUE(base.TrouverGroupeUtilisateurs(kGroupeModification));
    TypeGroupeUtilisateurs g = base.GroupeCourant();
    g.Droits = EnsembleDroits(droits);
    ASSERT_TRUE(base.ModifierGroupeUtilisateursLocal(g));
  }

  TIdentiteDroits IdentiteCourante() override { return {code, false}; }
  bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs&) override { return false; }

  // The requester: "ADM", "MOD", "CON", or any other code.
  String code = "MOD";

 private:
  ISessionDroits* sessionAvant_ = nullptr;
  std::int32_t profilAvant_ = 0;
};

}  // namespace essai_droits
