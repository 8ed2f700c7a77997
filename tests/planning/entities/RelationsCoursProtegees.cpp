// The courses' resources through the program's wiring: a client's change
// of the resources of a course whose limited access keeps the user out is
// refused, as it is for the course itself; so is a change of its
// unavailabilities by days and places.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "OutilsCommandesCours.h"
#include "planning/tables/DisponibiliteCours.h"
#include "support/Octets.h"

using namespace essai_commandes_cours;

namespace {

class RelationsCoursProtegees : public BaseCours {};

// 408 with limited access owned by OWN; MOD may change courses but is not
// listed on it. 510 and 306 are open to everyone.
TEST_F(RelationsCoursProtegees, LesRessourcesDUnCoursVerrouilleNeChangentPas) {
  Preparer();
  ASSERT_EQ(Requete(CM_MODIFIER_DROITS_ACCES_COURS, SEUL, OctetsV{1, 3, 'O', 'W', 'N'}), OctetsV{1});
  essai_droits::RequerantsEssai::Droits({DF_ModifierCours});
  requerants.code = "MOD";
  ContexteRequete().CodeUtilisateurCourant = std::string_view("MOD");
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_RETIRER_RESSOURCE_COURS, 0, Cat({Entier(SEUL), Entier(P)})), OctetsV{0});
  EXPECT_EQ(Requete(CM_RETIRER_RELATIONS_COURS, SEUL, OctetsV{0}), OctetsV{0});
  EXPECT_EQ(Requete(CM_DUPLIQUER_RESSOURCES_COURS, 0,
                    Cat({Entier(NU), Entier(SEUL), Semaine(Semaines::Tous()), OctetsV{0}})),
            OctetsV{0});
  std::vector<std::int32_t> seul = RessourcesDe(SEUL);
  std::sort(seul.begin(), seul.end());
  EXPECT_EQ(seul, (std::vector<std::int32_t>{std::min(P, C), std::max(P, C)}));
  EXPECT_TRUE(serveur.modifications.empty());
  // The same user changes the courses open to everyone.
  EXPECT_EQ(Requete(CM_RETIRER_RESSOURCE_COURS, 0, Cat({Entier(POSE), Entier(P)})), OctetsV{0});
  EXPECT_EQ(Requete(CM_RETIRER_RELATIONS_COURS, FILS2, OctetsV{0}), OctetsV{1});
  EXPECT_TRUE(RessourcesDe(POSE).empty());
  EXPECT_TRUE(RessourcesDe(FILS2).empty());
}

// The same lock through the unavailabilities' rectangle command: day 1,
// place 3, every week, undesirable.
TEST_F(RelationsCoursProtegees, LesIndisponibilitesDUnCoursVerrouilleNeChangentPas) {
  Preparer();
  ASSERT_EQ(Requete(CM_MODIFIER_DROITS_ACCES_COURS, SEUL, OctetsV{1, 3, 'O', 'W', 'N'}), OctetsV{1});
  essai_droits::RequerantsEssai::Droits({DF_ModifierCours});
  requerants.code = "MOD";
  ContexteRequete().CodeUtilisateurCourant = std::string_view("MOD");
  serveur.modifications.clear();
  const OctetsV rectangle = Octets({"00 FE FF FF FF FF FF 1F 01 00 00 00 01 00 00 00 03 00 00 00 03 00 00 00"});
  auto plages = [&](std::int32_t cours) {
    EXPECT_TRUE(ModuleCours()->AllerA(TIdentifiant(cours)));
    return ModuleDisponibiliteCours()->Plages(ModuleCours()->NumeroCourant(), GI_Indesirable);
  };
  EXPECT_NE(Requete(CM_AJOUTER_INDISPONIBILITE_JOURS_COURS, SEUL, rectangle), Octets({"01 00"}));
  EXPECT_TRUE(plages(SEUL).empty());
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(Requete(CM_AJOUTER_INDISPONIBILITE_JOURS_COURS, POSE, rectangle), Octets({"01 00"}));
  EXPECT_EQ(plages(POSE).size(), 1u);
}

}  // namespace
