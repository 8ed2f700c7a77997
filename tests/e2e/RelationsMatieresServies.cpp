// The subject relations of a served base, with real processes: a subject
// created by one client reaches a second one together with its relation to
// itself, which the subject's creation makes through the relations' own
// command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/TroisProcessus.h"
#include "support/Processus.h"

namespace {

using essai_trois::kAdministrateur;
using essai_trois::kProfesseur;
using essai_trois::TroisProcessus;
using test_processus::TProcessus;
using namespace std::chrono_literals;

class RelationsMatieresServies : public TroisProcessus {
 protected:
  RelationsMatieresServies() {
    programmeServeur = VR_PROGRAMME_SERVEUR_ESSAI;
    nomBase = registre.Chemin() + "/Lycee.SMP";
  }
  // A subject's creation in hex: code (a length byte and 16), label (a
  // length byte and 30), one byte.
  static std::string CreationMatiere(const std::string& code, const std::string& libelle) {
    std::string octets(17 + 31 + 1, '\0');
    octets[0] = char(code.size());
    octets.replace(1, code.size(), code);
    octets[17] = char(libelle.size());
    octets.replace(18, libelle.size(), libelle);
    static const char* kChiffres = "0123456789abcdef";
    std::string t;
    for (unsigned char c : octets) t += {kChiffres[c >> 4], kChiffres[c & 15]};
    return t;
  }
};

TEST_F(RelationsMatieresServies, UneMatiereCreeeArriveAuSecondClientAvecSaRelationAElleMeme) {
  TProcessus& temoin = Client(kProfesseur, {"login", "utilisateurs", "attendre", "fin", "1"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  TProcessus& demandeur = Client(kAdministrateur, {"login", "requete", "CM_CREER_MATIERE", "0",
                                                   CreationMatiere("MA", "Maths"), "attendre", "fin", "1", "quitter"});
  ASSERT_EQ(demandeur.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();
  // The subject under its table (11), then its relation under the subject
  // relations' (12), both creations (0), before the request's end.
  const auto vus = Depuis(temoin, "debut");
  const auto position = [&](const std::string& debut) {
    return std::find_if(vus.begin(), vus.end(), [&](const std::string& l) { return l.rfind(debut, 0) == 0; }) - vus.begin();
  };
  const auto matiere = position("diffusion modif 0 11 "), relation = position("diffusion modif 0 12 "),
             fin = position("fin");
  EXPECT_LT(matiere, relation) << Journaux();
  EXPECT_LT(relation, fin) << Journaux();
  EXPECT_LT(fin, std::ptrdiff_t(vus.size())) << Journaux();
}

}  // namespace
