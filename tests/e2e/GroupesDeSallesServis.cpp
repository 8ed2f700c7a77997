// Room groups with real processes on loopback: a client creates two rooms,
// another makes the first a group of three rooms and puts the second in
// it; each request is answered 1, and a third client sees the membership
// made as a broadcast between the requests' beginning and end.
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

class GroupesDeSallesServis : public TroisProcessus {
 protected:
  GroupesDeSallesServis() {
    programmeServeur = VR_PROGRAMME_SERVEUR_ESSAI;
    nomBase = registre.Chemin() + "/Lycee.SMP";
  }
};

std::string Entier(std::int32_t v) {
  std::string o(4, '\0');
  for (int i = 0; i < 4; ++i) o[std::size_t(i)] = char((std::uint32_t(v) >> (8 * i)) & 0xFF);
  return Hex(o);
}

// The 92-byte block of a room's creation: genre 5, its name and code.
std::string CreationSalle(const std::string& nom) {
  std::string b(92, '\0');
  b[0] = 5;
  b[1] = char(nom.size());
  b.replace(2, nom.size(), nom);
  b[63] = char(nom.size());
  b.replace(64, nom.size(), nom);
  return Hex(b);
}

std::int32_t IdentifiantRepondu(const std::string& ligne) {
  if (ligne.size() != std::string("reponse 01xxxxxxxx").size() || ligne.rfind("reponse 01", 0) != 0) return 0;
  std::uint32_t identifiant = 0;
  for (int i = 3; i >= 0; --i) identifiant = identifiant << 8 | std::stoul(ligne.substr(10 + 2 * i, 2), nullptr, 16);
  return std::int32_t(identifiant);
}

TEST_F(GroupesDeSallesServis, UneSalleRejointUnGroupeEtLesAutresClientsLeVoient) {
  TProcessus& createur = Client(kAdministrateur, {"login", "requete", "CM_CREER_RESSOURCE", "0", CreationSalle("Labos"),
                                                  "requete", "CM_CREER_RESSOURCE", "0", CreationSalle("L1"),
                                                  "attendre", "fin", "2", "quitter"});
  ASSERT_EQ(createur.AttendreFin(), 0) << Journaux();
  std::vector<std::int32_t> ids;
  for (const std::string& l : createur.Lignes())
    if (const std::int32_t id = IdentifiantRepondu(l); id != 0) ids.push_back(id);
  ASSERT_EQ(ids.size(), 2u) << Journaux();
  const std::int32_t groupe = ids[0], salle = ids[1];

  TProcessus& temoin = Client(kProfesseur, {"login", "utilisateurs", "attendre", "fin", "2"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  TProcessus& demandeur =
      Client(kAdministrateur, {"login",
                               "requete", "CM_MODIFIER_NOMBRE_SALLES_RESSOURCE", std::to_string(groupe), Entier(3),
                               "reponse", "01",
                               "requete", "CM_AFFECTER_GROUPE_DE_SALLES_A_SALLE", std::to_string(salle), Entier(groupe),
                               "reponse", "01",
                               "attendre", "fin", "2", "quitter"});
  ASSERT_EQ(demandeur.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();
  // Between the second request's beginning and end the witness got the
  // membership made (a created record).
  const auto vu = Depuis(temoin, "debut");
  const auto deuxiemeDebut = std::find(std::find(vu.begin(), vu.end(), "debut") + 1, vu.end(), "debut");
  ASSERT_NE(deuxiemeDebut, vu.end()) << Journaux();
  const auto fin = std::find(deuxiemeDebut, vu.end(), "fin");
  EXPECT_TRUE(std::any_of(deuxiemeDebut, fin, [](const std::string& l) { return l.rfind("diffusion modif 0 ", 0) == 0; }))
      << Journaux();
}

}  // namespace
