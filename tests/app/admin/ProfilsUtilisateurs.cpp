// The user groups screen's model: rights, kind, name and disconnection sent
// to the stand-in controller, the screen following the groups that come back.
#include "app/admin/ProfilsUtilisateurs.h"

#include <cstring>

#include "AdministrationEssai.h"

namespace {

using essai_administration::AdministrationEssai;
using essai_administration::CodeFichier;
using P = TModeleProfilsUtilisateurs;

// Groups: Administration (administration, used), Enseignants (modification,
// used), Lecteurs (consultation, no right but the layout mark), Libres
// (modification, every right).
class ProfilsUtilisateurs : public AdministrationEssai {
 public:
  void SetUp() override {
    lignesEnPlus = "utilisateur 6 SPR superviseur " + CodeFichier("spr") + " 1 Superviseur\n"
                   "groupe 3 consultation Lecteurs\n"
                   "droits 3 54\n"
                   "groupe 4 modification Libres\n";
    AdministrationEssai::SetUp();
  }
  std::unique_ptr<P> Ecran(const char* ouvreur) {
    EXPECT_TRUE(Base().ChercherUtilisateurParCode(ouvreur));
    return std::make_unique<P>(Base(), Client());
  }
  static std::int32_t Ligne(P& e, const char* nom) {
    for (std::int32_t i = 0; i < e.Lignes(); ++i)
      if (e.TexteCellule(i, 0) == nom) return i;
    return -1;
  }
  // The group as the controller holds it.
  const TypeGroupeUtilisateurs* Controleur(std::int32_t numero) {
    return baseControleur.TrouverGroupeUtilisateurs(numero) ? &baseControleur.GroupeCourant() : nullptr;
  }
  // Waits until the server's copy of the group matches the controller's.
  bool Revenu(std::int32_t numero) {
    return Attendre([&] {
      const TypeGroupeUtilisateurs* c = Controleur(numero);
      return c && Base().TrouverGroupeUtilisateurs(numero) &&
             std::memcmp(&Base().GroupeCourant(), c, offsetof(TypeGroupeUtilisateurs, Present)) == 0;
    });
  }
};

TEST_F(ProfilsUtilisateurs, GroupesParNomEtLeGroupeDAdministrationIntouchable) {
  auto e = Ecran("SPR");
  EXPECT_EQ(e->Lignes(), 4);
  EXPECT_EQ(e->TexteCellule(0, 0), "Administration");
  EXPECT_EQ(e->TexteCellule(3, 0), "Libres");
  EXPECT_TRUE(e->Ombree(0));
  e->Selectionner({0});
  ASSERT_TRUE(e->DetailsVisibles());
  ASSERT_FALSE(e->Cases().empty());
  for (const auto& c : e->Cases()) EXPECT_FALSE(c.Active) << c.Case->Nom;
  EXPECT_FALSE(e->CocherDroit(DF_CreerCours, false));
  const std::size_t avant = boites.size();
  EXPECT_FALSE(e->SaisirNom(0, "Autre"));
  EXPECT_FALSE(e->BasculerGenre(0));
  EXPECT_FALSE(e->Supprimer(0));
  EXPECT_EQ(boites.size(), avant + 3);
  EXPECT_EQ(Controleur(1)->Nom.Chaine(), "Administration");
  // Two rows selected: no details.
  e->Selectionner({1, 2});
  EXPECT_FALSE(e->DetailsVisibles());
}

// A group an assignment uses: only the supervisor changes it, and its
// deletion warns in two parts.
TEST_F(ProfilsUtilisateurs, GroupeUtiliseReserveAuSuperviseurEtSuppressionAvertie) {
  auto parAdm = Ecran("ADM");
  const std::int32_t enseignants = Ligne(*parAdm, "Enseignants");
  EXPECT_FALSE(parAdm->ModificationPermise(enseignants));
  parAdm->Selectionner({enseignants});
  for (const auto& c : parAdm->Cases()) EXPECT_FALSE(c.Active) << c.Case->Nom;
  EXPECT_TRUE(parAdm->ModificationPermise(Ligne(*parAdm, "Libres")));

  auto parSpr = Ecran("SPR");
  EXPECT_TRUE(parSpr->ModificationPermise(enseignants));
  reponse = mrNon;
  EXPECT_FALSE(parSpr->Supprimer(enseignants));
  EXPECT_NE(boites.back().find("'Enseignants'.\r\n"), String::npos) << boites.back();
  EXPECT_NE(Controleur(2), nullptr);
  reponse = mrOui;
  EXPECT_TRUE(parSpr->Supprimer(Ligne(*parSpr, "Libres")));
  EXPECT_NE(boites.back().find("'Libres'?"), String::npos) << boites.back();
  EXPECT_EQ(Controleur(4), nullptr);
}

TEST_F(ProfilsUtilisateurs, UsageExclusifDecocheRetireEtDesactiveLePlacementEtLaRepartition) {
  auto e = Ecran("SPR");
  e->Selectionner({Ligne(*e, "Libres")});
  ASSERT_EQ(e->CategorieCourante(), 0);
  ASSERT_TRUE(e->DroitsAffiches()[DF_PlacementAutomatique]);
  ASSERT_TRUE(e->CocherDroit(DF_UsageExclusif, false));
  ASSERT_TRUE(Revenu(4));
  e->Actualiser();
  EXPECT_FALSE(e->DroitsAffiches()[DF_UsageExclusif]);
  EXPECT_FALSE(e->DroitsAffiches()[DF_PlacementAutomatique]);
  EXPECT_FALSE(e->DroitsAffiches()[DF_RepartirSalles]);
  EXPECT_TRUE(e->DroitsAffiches()[DF_ActiverServiceWeb]);
  for (const auto& c : e->Cases())
    EXPECT_EQ(c.Active, c.Case->Droit != DF_PlacementAutomatique && c.Case->Droit != DF_RepartirSalles)
        << c.Case->Nom;
  EXPECT_FALSE(e->CocherDroit(DF_PlacementAutomatique, true));
}

// The set sent holds exactly the bits of the rights checked, and the mark of
// the current layout (bit 54): teachers consulted (bit 100), then their
// services (bit 51).
TEST_F(ProfilsUtilisateurs, EnsembleEnvoyeOctetParOctet) {
  auto e = Ecran("SPR");
  e->Selectionner({Ligne(*e, "Lecteurs")});
  e->SelectionnerCategorie(1);  // the teachers
  ASSERT_EQ(e->CategorieCourante(), 2);
  ASSERT_TRUE(e->CocherDroit(DF_ConsulterEnseignants, true));
  std::uint8_t attendu[32] = {};
  attendu[6] = 0x40;   // 54
  attendu[12] = 0x10;  // 100
  ASSERT_NE(Controleur(3), nullptr);
  EXPECT_EQ(std::memcmp(Controleur(3)->Droits.Octets, attendu, 32), 0);
  ASSERT_TRUE(Revenu(3));
  e->Actualiser();
  ASSERT_TRUE(e->CocherDroit(DF_ServicesParEnseignant, true));
  attendu[6] = 0x48;  // 51 and 54
  EXPECT_EQ(std::memcmp(Controleur(3)->Droits.Octets, attendu, 32), 0);
  // Unchecking the teachers takes their services and occupation away.
  ASSERT_TRUE(Revenu(3));
  e->Actualiser();
  ASSERT_TRUE(e->CocherDroit(DF_ConsulterEnseignants, false));
  attendu[6] = 0x40;
  attendu[12] = 0x00;
  EXPECT_EQ(std::memcmp(Controleur(3)->Droits.Octets, attendu, 32), 0);
}

// Modification and consultation swap; the categories go from 7 rows to 5 and
// start again from the first.
TEST_F(ProfilsUtilisateurs, GenreBasculeEtCategoriesDuNouveauGenre) {
  auto e = Ecran("SPR");
  const std::int32_t libres = Ligne(*e, "Libres");
  e->Selectionner({libres});
  EXPECT_EQ(e->CategoriesVisibles().size(), 7u);
  e->SelectionnerCategorie(6);
  ASSERT_EQ(e->CategorieCourante(), 6);
  reponse = mrOui;
  ASSERT_TRUE(e->BasculerGenre(libres));
  EXPECT_EQ(Controleur(4)->Genre, GU_Consultation);
  ASSERT_TRUE(Revenu(4));
  e->Actualiser();
  EXPECT_EQ(e->CategoriesVisibles().size(), 5u);
  EXPECT_EQ(e->CategorieCourante(), 1);
  ASSERT_TRUE(e->BasculerGenre(libres));
  EXPECT_EQ(Controleur(4)->Genre, GU_Modification);
}

TEST_F(ProfilsUtilisateurs, DelaiDeVingtMinutesStockeEnSecondes) {
  auto e = Ecran("SPR");
  e->Selectionner({Ligne(*e, "Libres")});
  ASSERT_TRUE(e->CocherDeconnexion(true));
  ASSERT_TRUE(Revenu(4));
  EXPECT_FALSE(e->SaisirDelai("vingt"));
  EXPECT_FALSE(e->SaisirDelai("12345"));
  ASSERT_TRUE(e->SaisirDelai("20"));
  EXPECT_EQ(Controleur(4)->DelaiDeconnexion, 1200);
  ASSERT_TRUE(Revenu(4));
  EXPECT_EQ(e->DelaiMinutes(), 20);
}

TEST_F(ProfilsUtilisateurs, NomUniqueSansEgardALaCasseEtCreation) {
  auto e = Ecran("SPR");
  const std::size_t avant = boites.size();
  EXPECT_FALSE(e->SaisirNom(P::kLigneCreation, "LECTEURS"));
  EXPECT_EQ(boites.size(), avant + 1);
  EXPECT_TRUE(e->SaisirNom(Ligne(*e, "Libres"), "LIBRES"));  // its own name
  EXPECT_TRUE(e->SaisirNom(P::kLigneCreation, "Surveillants"));
  EXPECT_TRUE(baseControleur.ChercherGroupeUtilisateursParNom("Surveillants"));
  ASSERT_TRUE(Attendre([&] {
    e->Actualiser();
    return e->Lignes() == 5;
  }));
}

}  // namespace

namespace {

// Every category and check box has its text in the program's language
// module (the keys with accents included).
TEST_F(ProfilsUtilisateurs, ChaqueCaseEtCategorieASonTexte) {
  for (const auto* categories : {&P::kCategoriesModification, &P::kCategoriesConsultation})
    for (const P::TCategorie& c : *categories) {
      if (!c.Cle) continue;
      EXPECT_FALSE(P::TexteCategorie(c).empty()) << c.Cle;
      for (const P::TCase& x : c.Cases) EXPECT_NE(P::TexteCase(x), " ") << x.Cle;
    }
}

}  // namespace
