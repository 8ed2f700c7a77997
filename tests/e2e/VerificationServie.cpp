// The verification of a base with real processes: an administrator's
// client creates a room that has a code but no name, then verifies the
// base in record mode (nothing changes) and in repair mode; a second
// client sees the room renamed after its code, broadcast as a change of
// the room under its identifier, nested in the verification.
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

class VerificationServie : public TroisProcessus {
 protected:
  VerificationServie() {
    programmeServeur = VR_PROGRAMME_SERVEUR_ESSAI;
    nomBase = registre.Chemin() + "/Lycee.SMP";
  }
};

// The 92-byte creation block of a room with a code and no name.
std::string CreationSalleSansNom(const std::string& code) {
  std::string b(92, '\0');
  b[0] = 5;
  b[63] = char(code.size());
  b.replace(64, code.size(), code);
  return Hex(b);
}

TEST_F(VerificationServie, LaReparationDUneSalleSansNomEstVueParUnAutreClient) {
  TProcessus& temoin = Client(kProfesseur, {"login", "utilisateurs", "attendre", "fin", "4"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  TProcessus& admin = Client(kAdministrateur, {"login",
                                               "requete", "CM_CREER_RESSOURCE", "0", CreationSalleSansNom("S12"),
                                               // Record mode, with the list: anomalies, no invalid course.
                                               "requete", "0x80260000", "0", "0101", "reponse", "0100000000",
                                               // Repair mode, without the list.
                                               "requete", "0x80260000", "0", "0000", "reponse", "01",
                                               // Nothing left.
                                               "requete", "0x80260000", "0", "0100", "reponse", "00",
                                               "quitter"});
  ASSERT_EQ(admin.AttendreFin(), 0) << Journaux();
  // The creation's answer comes first: its result, then the room's identifier.
  std::uint32_t id = 0;
  for (const std::string& l : admin.Lignes())
    if (l.size() == std::string("reponse 01xxxxxxxx").size() && l.rfind("reponse 01", 0) == 0) {
      for (int i = 3; i >= 0; --i) id = id << 8 | std::uint32_t(std::stoul(l.substr(10 + 2 * std::size_t(i), 2), nullptr, 16));
      break;
    }
  ASSERT_NE(id, 0u) << Journaux();
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();
  const std::string ident = std::to_string(id);
  // The room's record under its identifier: made, then changed once, by the repair.
  auto vues = [&](const std::string& genre) {
    const auto& lignes = temoin.Lignes();
    return std::count_if(lignes.begin(), lignes.end(), [&](const std::string& l) {
      if (l.rfind("diffusion modif " + genre + " ", 0) != 0) return false;
      const std::size_t table = l.find(' ', std::string("diffusion modif 0 ").size());
      return table != std::string::npos && l.compare(table + 1, ident.size() + 1, ident + " ") == 0;
    });
  };
  EXPECT_EQ(vues("0"), 1) << Journaux();
  EXPECT_EQ(vues("1"), 1) << Journaux();
  for (const auto& l : temoin.Lignes()) EXPECT_NE(l.rfind("reponse", 0), 0u) << l;
}

}  // namespace
