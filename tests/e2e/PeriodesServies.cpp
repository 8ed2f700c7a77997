// A period change with real processes on loopback: a course placed at place
// 4 on weeks 1-5 with the blank teacher (560), laid in the stopped base's
// folder; a client adds week 6 to it (0x801c0200), which unplaces it and
// places it again at its place: the answer carries 1, the block and the
// course among those changed, none among the failures, and another client
// receives the course placed at 4 on weeks 1-6.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/TroisProcessus.h"
#include "support/Processus.h"

namespace {

using essai_trois::kAdministrateur;
using essai_trois::kProfesseur;
using essai_trois::TroisProcessus;
using test_processus::TProcessus;

class PeriodesServies : public TroisProcessus {
 protected:
  PeriodesServies() { nomBase = registre.Chemin() + "/Lycee.SMP"; }
  void Ecrire(const char* extension, const std::string& octets) {
    std::ofstream(registre.Chemin() + "/Lycee" + extension, std::ios::binary | std::ios::trunc) << octets;
  }
};

// The course's record as the file holds it (102 bytes).
std::string CoursPlace() {
  std::string f(102, '\0');
  f[0] = 2;                  // independent
  f[1] = 2;                  // placed
  f[2] = f[9] = char(0x3E);  // weeks and potential weeks 1-5
  f[19] = 4;                 // at place 4
  f[21] = 1;                 // one place long
  f[23] = 5;                 // five weeks
  return f;
}

// The teacher 560 in course 102 on weeks 1-5 (16 bytes).
std::string RelationProfesseur() {
  std::string f("\x30\x02\0\0\x66\0\0\0", 8);
  f += std::string(1, char(0x3E)) + std::string(7, '\0');
  return f;
}

TEST_F(PeriodesServies, UnCoursGagneUneSemaineEtLesAutresClientsLeVoientPlaceDeNouveau) {
  ASSERT_EQ(serveur->Arreter(), 0) << Journaux();
  Ecrire(".CRS", std::string(102, char(0xFF)) + CoursPlace());
  Ecrire(".RLC", std::string(16, char(0xFF)) + RelationProfesseur());
  serveur = std::make_unique<TProcessus>("VrServeur", programmeServeur, argumentsServeur, environnementServeur);
  port = serveur->AttendrePret();
  ASSERT_NE(port, 0) << Journaux();

  TProcessus& temoin = Client(kProfesseur, {"login", "utilisateurs", "attendre", "fin", "1", "quitter"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  // The 52-byte block: week 6 added to the weeks (offset 14), the target
  // place 120 (offset 40: the place of no place of a new base's grid, 10
  // hours of 2 places, 6 days) for "its own place"; then the course list
  // (size, count, 102) and an empty failure list.
  std::string bloc(52 * 2, '0');
  bloc.replace(14 * 2, 2, "40");
  bloc.replace(40 * 2, 2, "78");
  const std::string listes = "08000000" "01000000" "66000000" "04000000" "00000000";
  TProcessus& demandeur = Client(kAdministrateur, {"login", "requete", "0x801c0200", "0", bloc + listes, "reponse",
                                                   "01" + bloc + listes, "quitter"});
  ASSERT_EQ(demandeur.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();
  // The last state of course 102 the witness received.
  std::string dernier;
  for (const std::string& l : temoin.Lignes()) {
    if (l.rfind("diffusion modif ", 0) != 0) continue;
    std::istringstream mots(l.substr(16));
    std::int64_t genre = 0, table = 0, identifiant = 0;
    std::string octets;
    mots >> genre >> table >> identifiant >> octets;
    if (genre == 1 && identifiant == 102 && octets.size() == 2 * 102) dernier = octets;
  }
  ASSERT_FALSE(dernier.empty()) << Journaux();
  EXPECT_EQ(dernier.substr(2, 2), "02") << "placed";
  EXPECT_EQ(dernier.substr(4, 14), "7e000000000000") << "weeks 1-6";
  EXPECT_EQ(dernier.substr(2 * 19, 4), "0400") << "at place 4";
}

}  // namespace
