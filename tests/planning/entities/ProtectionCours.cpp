// Limited access to courses through the program's wiring: who may change a
// course with limited access, the entries of module 0x21 with their file
// bytes, and the course commands refusing a locked course.
#include <gtest/gtest.h>

#include "OutilsCommandesCours.h"
#include "planning/entities/ProtectionCours.h"

using namespace essai_commandes_cours;

namespace {

OctetsV Acces(std::uint8_t genre, std::string_view nom) { return Cat({OctetsV{genre}, essai_pays::Chaine(nom)}); }

// Father 102 and independent 408 with limited access owned by OWN; entries
// on the father: the code LST and the group of MOD ("Modif"); on the child
// 204 alone: the code CHI.
class BaseProtegee : public BaseCours {
 protected:
  void Proteger() {
    Preparer();
    for (std::int32_t c : {PERE, SEUL})
      ASSERT_EQ(Requete(CM_MODIFIER_DROITS_ACCES_COURS, std::uint32_t(c), OctetsV{1, 3, 'O', 'W', 'N'}), OctetsV{1});
    ASSERT_EQ(Requete(CM_AJOUTER_ACCES_COURS, PERE, Acces(1, "LST"))[0], 1);
    ASSERT_EQ(Requete(CM_AJOUTER_ACCES_COURS, PERE, Acces(0, "Modif"))[0], 1);
    ASSERT_EQ(Requete(CM_AJOUTER_ACCES_COURS, FILS, Acces(1, "CHI"))[0], 1);
  }
  bool Autorise(std::int32_t cours, std::uint8_t genre, std::string_view nom) {
    TModuleCours& c = *ModuleCours();
    TPositionSauvee garde(c.Table());
    EXPECT_TRUE(c.AllerA(TIdentifiant(cours)));
    return ModuleProtectionCours()->UtilisateurAutoriseCours(genre, nom);
  }
};

struct CasAcces {
  const char* nom;
  std::int32_t cours;
  const char* utilisateur;
  bool autorise;
};

class QuiPeutChanger : public BaseProtegee, public ::testing::WithParamInterface<CasAcces> {};

TEST_P(QuiPeutChanger, SelonLeModeLeProprietaireEtLaListeDuPere) {
  Proteger();
  EXPECT_EQ(Autorise(GetParam().cours, 1, GetParam().utilisateur), GetParam().autorise);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, QuiPeutChanger,
    ::testing::Values(CasAcces{"ModeZeroTousLeMonde", 510, "XYZ", true},
                      CasAcces{"Proprietaire", 408, "OWN", true},
                      CasAcces{"AdministrateurDuProfil", 408, "ADM", true},
                      CasAcces{"CodeListeSurLePerePourLeFils", 204, "LST", true},
                      CasAcces{"GroupeListeSurLePere", 204, "MOD", true},
                      CasAcces{"CodeListeSurLeFilsSeulement", 204, "CHI", false},
                      CasAcces{"AutreUtilisateur", 204, "CON", false},
                      CasAcces{"PasListeSurUnAutreCours", 408, "LST", false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(BaseProtegee, LesEntreesSEcriventAQuaranteOctetsEtUnDoubleEnMinusculesEstRefuse) {
  Proteger();
  EXPECT_EQ(Requete(CM_AJOUTER_ACCES_COURS, PERE, Acces(1, "lst")), (OctetsV{0, 0, 0, 0, 0}));
  EXPECT_EQ(Requete(CM_AJOUTER_ACCES_COURS, 9999, Acces(1, "ZZZ"))[0], 0);
  ASSERT_TRUE(EnregistrerLaBase());
  // Slot 0 unused, then course Numero, kind, the name in 33 bytes, two unused.
  OctetsV attendu(40, 0xFF);
  auto slot = [&](std::int32_t cours, std::uint8_t genre, std::string_view nom) {
    OctetsV s = Cat({Entier(cours), OctetsV{genre}, Fixe(nom, 32), OctetsV{0, 0}});
    attendu.insert(attendu.end(), s.begin(), s.end());
  };
  slot(PERE, 1, "LST");
  slot(PERE, 0, "Modif");
  slot(FILS, 1, "CHI");
  EXPECT_EQ(Fichier(".PRC"), attendu);
  // Read again: the same entries.
  EnregistrerEtRelire();
  EXPECT_TRUE(Autorise(FILS, 1, "LST"));
  EXPECT_EQ(XiNombreArticles(ModuleProtectionCours()->Table()), 3u);
}

TEST_F(BaseProtegee, LaSuppressionParCoursRepondFauxEtLaSuppressionDuCoursEmporteSesEntrees) {
  Proteger();
  EXPECT_EQ(Requete(CM_SUPPRIMER_ACCES_COURS_NUMERO, FILS), OctetsV{0});
  EXPECT_EQ(XiNombreArticles(ModuleProtectionCours()->Table()), 2u);
  EXPECT_EQ(Requete(CM_SUPPRIMER_COURS, PERE, Cat({OctetsV{1, 0}, Semaine(Semaines::Tous())})), OctetsV{1});
  EXPECT_EQ(XiNombreArticles(ModuleProtectionCours()->Table()), 0u);
}

TEST_F(BaseProtegee, SeulsLeProprietaireOuUnAdministrateurChangentLaListe) {
  Proteger();
  requerants.code = "MOD";
  ContexteRequete().CodeUtilisateurCourant = std::string_view("MOD");
  EXPECT_EQ(Requete(CM_AJOUTER_ACCES_COURS, SEUL, Acces(1, "MOD"))[0], 0);
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUS_ACCES_COURS), OctetsV{0});
  // The access rights of the course itself too.
  EXPECT_EQ(Requete(CM_MODIFIER_DROITS_ACCES_COURS, SEUL, OctetsV{0, 0, 0, 0, 0}), OctetsV{0});
  EXPECT_EQ(XiNombreArticles(ModuleProtectionCours()->Table()), 3u);
  requerants.code = "ADM";
  ContexteRequete().CodeUtilisateurCourant = std::string_view("ADM");
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUS_ACCES_COURS), OctetsV{1});
  EXPECT_EQ(XiNombreArticles(ModuleProtectionCours()->Table()), 0u);
}

TEST_F(BaseProtegee, UnCoursVerrouilleNeChangePasEtUneListeLeSaute) {
  Proteger();
  essai_droits::RequerantsEssai::Droits({DF_ModifierCours});
  requerants.code = "MOD";
  ContexteRequete().CodeUtilisateurCourant = std::string_view("MOD");
  // MOD's group is listed on the father: allowed there, not on 408.
  EXPECT_EQ(Requete(CM_MODIFIER_EFFECTIF_COURS, SEUL, Entier(12)), OctetsV{0});
  EXPECT_EQ(Requete(CM_MODIFIER_EFFECTIF_COURS, FILS, Entier(12)), OctetsV{1});
  const OctetsV r = Requete(CM_MODIFIER_EFFECTIF_LISTE_COURS, 0, Cat({Entier(13), Liste({SEUL, NU})}));
  EXPECT_EQ(r, Cat({OctetsV{1}, Liste({NU})}));
  TArticleCours c{};
  ASSERT_TRUE(Lire(SEUL, c));
  EXPECT_EQ(c.Effectif, 0);
}

}  // namespace
