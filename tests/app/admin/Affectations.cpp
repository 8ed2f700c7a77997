// The choosers and the assignments screen: orders to the stand-in controller,
// the screens following the assignments that come back.
#include "app/admin/Affectations.h"

#include "AdministrationEssai.h"
#include "app/admin/Selections.h"

namespace {

using essai_administration::AdministrationEssai;
using essai_administration::CodeFichier;

// Profile 10 served here, administered by SRV and ADM (and the supervisor,
// assigned there too, who is never listed as a member);
// profile 11 administered by nobody. DIR may administer and has no
// assignment; SEC may administer but teaches on 10.
class Affectations : public AdministrationEssai {
 public:
  void SetUp() override {
    lignesEnPlus = "utilisateur 6 SPR superviseur " + CodeFichier("spr") + " 1 Superviseur\n"
                   "utilisateur 8 DIR directeur - 1 Directeur\n"
                   "utilisateur 9 SEC secretaire - 1 Secretaire\n"
                   "profil 11 " + essai_serveur_principal::ApplicationServeurEssai::PortLibre(11) + " Annexe\n"
                   "affectation 103 10 2 9\n"
                   "affectation 104 10 1 6\n";
    AdministrationEssai::SetUp();
  }
  // The group of the user's assignment on the profile at the controller, 0
  // for none.
  std::int32_t GroupeControleur(std::int32_t profil, std::int32_t utilisateur) {
    return baseControleur.ChercherAffectationProfilUtilisateur(profil, utilisateur)
               ? baseControleur.AffectationCourante().GroupeUtilisateurs
               : 0;
  }
  // Waits until the server holds the same assignment.
  bool Revenue(std::int32_t profil, std::int32_t utilisateur) {
    const std::int32_t attendu = GroupeControleur(profil, utilisateur);
    return Attendre([&] {
      const std::int32_t ici = Base().ChercherAffectationProfilUtilisateur(profil, utilisateur)
                                   ? Base().AffectationCourante().GroupeUtilisateurs
                                   : 0;
      return ici == attendu;
    });
  }
  static std::vector<String> Codes(const std::vector<TLigneSelectionUtilisateur>& lignes) {
    std::vector<String> codes;
    for (const auto& l : lignes) codes.push_back(l.Code + (l.Choisi ? "+" : ""));
    return codes;
  }
  std::vector<String> Lignes(TModeleAffectations& ecran) {
    std::vector<String> textes;
    for (std::size_t i = 0; i < ecran.Lignes().size(); ++i) textes.push_back(ecran.TexteCellule(i, 0));
    return textes;
  }
};

TEST_F(Affectations, AdministrateursProposesCochesPuisEnvoyes) {
  TModeleChoixAdministrateurs choix(Base(), Client(), 10);
  ASSERT_TRUE(choix.Ouvert());
  // Potential administrators without an assignment or in the administration
  // group, by code; never the supervisor, nor SEC (a teacher there).
  EXPECT_EQ(Codes(choix.Lignes()), (std::vector<String>{"ADM+", "DIR", "SRV+"}));
  choix.Basculer(0);  // ADM out
  choix.Basculer(1);  // DIR in
  choix.Valider();
  EXPECT_EQ(GroupeControleur(10, 3), 0);
  EXPECT_EQ(GroupeControleur(10, 8), 1);
  EXPECT_EQ(GroupeControleur(10, 2), 1);
  EXPECT_EQ(GroupeControleur(10, 9), 2);
}

TEST_F(Affectations, UtilisateurSupprimePendantLeChoixEstIgnoreALaValidation) {
  TModeleChoixAdministrateurs choix(Base(), Client(), 10);
  ASSERT_TRUE(choix.Ouvert());
  choix.Basculer(1);  // DIR in
  ASSERT_TRUE(Base().ChercherUtilisateur(8));
  ASSERT_TRUE(Client().SupprimerUtilisateur());
  ASSERT_TRUE(Attendre([&] { return !Base().ChercherUtilisateur(8); }));
  choix.Valider();
  EXPECT_EQ(GroupeControleur(10, 8), 0);
  EXPECT_FALSE(baseControleur.ChercherUtilisateur(8));
}

TEST_F(Affectations, UtilisateursDuGroupeSansAffectationSurLeProfil) {
  ASSERT_TRUE(Base().TrouverGroupeUtilisateurs(2));
  TModeleChoixUtilisateursGroupe choix(Base(), Client(), 2, 10);
  ASSERT_TRUE(choix.Ouvert());
  EXPECT_EQ(Codes(choix.Lignes()), (std::vector<String>{"DIR", "NUL"}));
  choix.Valider({1, 0});
  EXPECT_EQ(GroupeControleur(10, 5), 2);
  EXPECT_EQ(GroupeControleur(10, 8), 2);
  // Now every potential administrator has an assignment on 10: the
  // administration group's chooser has nobody to offer, and says so.
  ASSERT_TRUE(Revenue(10, 8));
  const std::size_t avant = boites.size();
  TModeleChoixUtilisateursGroupe admin(Base(), Client(), 1, 10);
  EXPECT_FALSE(admin.Ouvert());
  EXPECT_EQ(boites.size(), avant + 1);
  // An unknown profile opens nothing, silently.
  EXPECT_FALSE(TModeleChoixUtilisateursGroupe(Base(), Client(), 2, 99).Ouvert());
  EXPECT_FALSE(TModeleChoixAdministrateurs(Base(), Client(), 99).Ouvert());
  EXPECT_EQ(boites.size(), avant + 1);
}

TEST_F(Affectations, PlanningsNonUtilisesParNomEtLeCourantNeDonneRien) {
  // Profile 10 is in use by this server.
  TModeleChoixPlanning choix(Base(), 11, true, false);
  ASSERT_EQ(choix.Profils(), (std::vector<std::int32_t>{11}));
  EXPECT_EQ(choix.Texte(0), "Annexe");
  EXPECT_EQ(choix.LigneCourante(), 0);
  EXPECT_EQ(choix.Choisir(0), 0);
  TModeleChoixPlanning tous(Base(), 0, false, false);
  EXPECT_EQ(tous.Profils(), (std::vector<std::int32_t>{11, 10}));
  EXPECT_EQ(tous.Choisir(1), 10);
  EXPECT_EQ(tous.LigneCourante(), -1);
}

struct CasPlacement {
  const char* nom;
  std::int32_t gauche, haut, droite;
  std::int32_t attenduGauche, attenduHaut;
};

class PlacementSelection : public ::testing::TestWithParam<CasPlacement> {};

// A window of 282 x 288 on a screen of 1024 x 768, from (50, 60).
TEST_P(PlacementSelection, APositionAttendue) {
  const CasPlacement& c = GetParam();
  const TPlacementSelection p = PlacerSelection(c.gauche, c.haut, c.droite, 282, 288, 1024, 768, 50, 60);
  EXPECT_EQ(p.Gauche, c.attenduGauche);
  EXPECT_EQ(p.Haut, c.attenduHaut);
}

INSTANTIATE_TEST_SUITE_P(Selections, PlacementSelection,
                         ::testing::Values(CasPlacement{"ADroiteDeLaListe", 100, 200, 400, 400, 188},
                                           CasPlacement{"PresDuBordDroitAGauche", 500, 200, 900, 218, 188},
                                           CasPlacement{"NiADroiteNiAGaucheCentre", 200, 200, 900, 371, 188},
                                           CasPlacement{"PresDuBasCentreEnHauteur", 100, 600, 400, 400, 240},
                                           CasPlacement{"SansRectangleRienNeBouge", 0, 0, 0, 50, 60}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Affectations, ProfilsAdministresEtGroupesSuivisDeLeursMembres) {
  ASSERT_TRUE(Base().ChercherUtilisateurParCode("ADM"));
  TModeleAffectations parAdm(Base(), Client());
  EXPECT_EQ(parAdm.Profils(), (std::vector<std::int32_t>{10}));
  ASSERT_TRUE(Base().ChercherUtilisateurParCode("SPR"));
  TModeleAffectations ecran(Base(), Client());
  EXPECT_EQ(ecran.Profils(), (std::vector<std::int32_t>{11, 10}));
  EXPECT_TRUE(ecran.Lignes().empty());
  ecran.SelectionnerProfils({1});
  EXPECT_TRUE(ecran.ProfilServiIci(1));
  EXPECT_EQ(Lignes(ecran),
            (std::vector<String>{"Administration", "     ADM", "     SRV", "Enseignants", "     PRF", "     SEC"}));
  // A group without members keeps its row.
  ecran.SelectionnerProfils({0});
  EXPECT_EQ(Lignes(ecran), (std::vector<String>{"Administration", "Enseignants"}));
}

TEST_F(Affectations, GlisserUnUtilisateurSurUnGroupeEtRetirerUnMembre) {
  ASSERT_TRUE(Base().ChercherUtilisateurParCode("SPR"));
  TModeleAffectations ecran(Base(), Client());
  ecran.SelectionnerProfils({1});
  // PRF (row 4) on its own group (row 3), a group dropped, a user on a user:
  // nothing sent.
  EXPECT_FALSE(ecran.Deposer(4, 3));
  EXPECT_FALSE(ecran.Deposer(3, 0));
  EXPECT_FALSE(ecran.Deposer(4, 1));
  EXPECT_EQ(GroupeControleur(10, 4), 2);
  // SEC on the administration group (PRF may not administer: the controller
  // refuses it).
  EXPECT_FALSE(ecran.Deposer(4, 0));
  EXPECT_EQ(GroupeControleur(10, 4), 2);
  EXPECT_TRUE(ecran.Deposer(5, 0));
  EXPECT_EQ(GroupeControleur(10, 9), 1);
  ASSERT_TRUE(Revenue(10, 9));
  ecran.Actualiser();
  EXPECT_EQ(Lignes(ecran),
            (std::vector<String>{"Administration", "     ADM", "     SEC", "     SRV", "Enseignants", "     PRF"}));
  // Deleting with a group row selected does nothing; a user row withdraws it.
  ecran.Selectionner({4});
  EXPECT_EQ(ecran.GroupeCible(), 2);
  EXPECT_FALSE(ecran.Supprimer());
  ecran.Selectionner({5});
  EXPECT_TRUE(ecran.Supprimer());
  EXPECT_EQ(GroupeControleur(10, 4), 0);
  // A click on a group opens its chooser.
  ecran.Selectionner({4});
  auto choix = ecran.ChoixUtilisateurs();
  ASSERT_NE(choix, nullptr);
  EXPECT_TRUE(choix->Ouvert());
}

}  // namespace
