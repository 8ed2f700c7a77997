// The resource commands with real processes: an administrator's client
// creates a teacher, a second client changes its daily maximum and deletes
// it, and a third sees the creation, the change and the deletion broadcast
// under the teacher's identifier; the deletion of a teacher that is gone
// answers 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/TroisProcessus.h"
#include "support/Processus.h"

namespace {

using essai_trois::kAdministrateur;
using essai_trois::kProfesseur;
using essai_trois::Hex;
using essai_trois::TroisProcessus;
using test_processus::TProcessus;

class RessourcesServies : public TroisProcessus {
 protected:
  RessourcesServies() {
    programmeServeur = VR_PROGRAMME_SERVEUR_ESSAI;
    nomBase = registre.Chemin() + "/Lycee.SMP";
  }
};

// The 92-byte creation block of a teacher: genre, name, first name, code,
// partition, head count and the propagate flag.
std::string CreationProfesseur(const std::string& nom, const std::string& code) {
  std::string b(92, '\0');
  b[1] = char(nom.size());
  b.replace(2, nom.size(), nom);
  b[63] = char(code.size());
  b.replace(64, code.size(), code);
  return Hex(b);
}

std::string HexEntier(std::uint32_t v) {
  std::string o(4, '\0');
  for (int i = 0; i < 4; ++i) o[std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
  return Hex(o);
}

TEST_F(RessourcesServies, UnProfesseurCreeModifieEtSupprimeEstVuParUnAutreClient) {
  TProcessus& temoin = Client(kProfesseur, {"login", "utilisateurs", "attendre", "fin", "4"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  TProcessus& createur =
      Client(kAdministrateur, {"login", "requete", "CM_CREER_RESSOURCE", "0", CreationProfesseur("Durand", "DUR"), "quitter"});
  ASSERT_EQ(createur.AttendreFin(), 0) << Journaux();
  std::uint32_t id = 0;
  for (const std::string& l : createur.Lignes())
    if (l.size() == std::string("reponse 01xxxxxxxx").size() && l.rfind("reponse 01", 0) == 0)
      for (int i = 3; i >= 0; --i) id = id << 8 | std::uint32_t(std::stoul(l.substr(10 + 2 * std::size_t(i), 2), nullptr, 16));
  ASSERT_NE(id, 0u) << Journaux();
  const std::string ident = std::to_string(id);
  TProcessus& modifieur = Client(kAdministrateur, {"login",
                                                   "requete", "CM_MODIFIER_MAXHEURESJOUR_RESSOURCE", ident, HexEntier(6),
                                                   "reponse", "01",
                                                   "requete", "CM_SUPPRIMER_RESSOURCE", ident, "-", "reponse", "01",
                                                   "requete", "CM_SUPPRIMER_RESSOURCE", ident, "-", "reponse", "00",
                                                   "quitter"});
  ASSERT_EQ(modifieur.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();
  // The teacher's record under its identifier: made, changed, deleted.
  auto vue = [&](const std::string& genre) {
    const auto& lignes = temoin.Lignes();
    return std::any_of(lignes.begin(), lignes.end(), [&](const std::string& l) {
      if (l.rfind("diffusion modif " + genre + " ", 0) != 0) return false;
      const std::size_t table = l.find(' ', std::string("diffusion modif 0 ").size());
      return table != std::string::npos && l.compare(table + 1, ident.size() + 1, ident + " ") == 0;
    });
  };
  EXPECT_TRUE(vue("0")) << Journaux();
  EXPECT_TRUE(vue("1")) << Journaux();
  EXPECT_TRUE(vue("2")) << Journaux();
  for (const auto& l : temoin.Lignes()) EXPECT_NE(l.rfind("reponse", 0), 0u) << l;
}

}  // namespace
