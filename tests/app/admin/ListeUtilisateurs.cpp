// The users list's model: every change an order to the stand-in controller,
// seen in the rows once the record came back to the server's users base.
#include "app/admin/ListeUtilisateurs.h"

#include "AdministrationEssai.h"
#include "network/transport/ReglagesBaseUtilisateurs.h"

namespace {

using essai_administration::AdministrationEssai;
using essai_administration::CodeFichier;
using L = TModeleListeUtilisateurs;

// The supervisor and the guest join the users.
class ListeUtilisateurs : public AdministrationEssai {
 public:
  void SetUp() override {
    lignesEnPlus = "utilisateur 6 SPR superviseur " + CodeFichier("spr") + " 1 Superviseur\n"
                   "utilisateur 7 INV invite - 0 Invite\n";
    AdministrationEssai::SetUp();
  }
  // The list as made by the user of that code logged in on this server.
  std::unique_ptr<L> Liste(const char* ouvreur) {
    EXPECT_TRUE(Base().ChercherUtilisateurParCode(ouvreur));
    return std::make_unique<L>(Base(), Client());
  }
  static std::int32_t Ligne(L& liste, const char* code) {
    for (std::int32_t i = 0; i < liste.Lignes(); ++i)
      if (liste.TexteCellule(i, L::Code) == code) return i;
    return -1;
  }
  bool EnBaseControleur(const char* code) { return baseControleur.ChercherUtilisateurParCode(code); }
};

TEST_F(ListeUtilisateurs, LignesEnOrdreDesCodesSansLInvite) {
  auto liste = Liste("ADM");
  std::vector<String> codes;
  for (std::int32_t i = 0; i < liste->Lignes(); ++i) codes.push_back(liste->TexteCellule(i, L::Code));
  EXPECT_EQ(codes, (std::vector<String>{"ADM", "NUL", "PRF", "SPR", "SRV"}));
  // The password never shows, only whether there is one.
  EXPECT_EQ(liste->TexteCellule(Ligne(*liste, "PRF"), L::MotDePasse), L::kEtoiles);
  EXPECT_EQ(liste->TexteCellule(Ligne(*liste, "NUL"), L::MotDePasse), "");
  EXPECT_EQ(liste->TexteCellule(Ligne(*liste, "ADM"), L::Administrateur), "COCHEVERTE");
  EXPECT_EQ(liste->TexteCellule(Ligne(*liste, "SRV"), L::Modifiable), "VERROUROUGE");
  // Shading: the supervisor's row, and the administrator column for anyone
  // but the supervisor.
  EXPECT_TRUE(liste->Ombree(Ligne(*liste, "SPR"), L::MotDePasse));
  EXPECT_TRUE(liste->Ombree(Ligne(*liste, "PRF"), L::Administrateur));
  EXPECT_FALSE(liste->Ombree(Ligne(*liste, "PRF"), L::Nom));
  EXPECT_FALSE(Liste("SPR")->Ombree(Ligne(*liste, "SPR"), L::MotDePasse));
}

TEST_F(ListeUtilisateurs, CodeEnMinusculesCreeEnCapitalesSansDroitDAdministrer) {
  auto liste = Liste("SPR");
  EXPECT_FALSE(liste->SaisirCode(L::kLigneCreation, "abc"));  // a third character
  EXPECT_FALSE(EnBaseControleur("ABC"));
  ASSERT_TRUE(liste->SaisirCode(L::kLigneCreation, "ab"));
  ASSERT_TRUE(EnBaseControleur("AB"));
  EXPECT_EQ(baseControleur.UtilisateurCourant().AdministrateurPotentiel, 0);
  ASSERT_TRUE(Attendre([&] {
    liste->Actualiser();
    return Ligne(*liste, "AB") >= 0;
  }));
  EXPECT_EQ(liste->TexteCellule(Ligne(*liste, "AB"), L::Administrateur), "");
}

TEST_F(ListeUtilisateurs, CodeExistantRefuseSansRienCreer) {
  auto liste = Liste("SPR");
  ASSERT_TRUE(liste->SaisirCode(L::kLigneCreation, "AB"));
  ASSERT_TRUE(Attendre([&] {
    liste->Actualiser();
    return Ligne(*liste, "AB") >= 0;
  }));
  const std::int32_t lignes = liste->Lignes();
  const std::size_t boitesAvant = boites.size();
  EXPECT_FALSE(liste->SaisirCode(L::kLigneCreation, "ab"));
  EXPECT_EQ(boites.size(), boitesAvant + 1);
  // Another row may not take it either; its own row may.
  EXPECT_FALSE(liste->SaisirCode(Ligne(*liste, "NUL"), "AB"));
  EXPECT_EQ(boites.size(), boitesAvant + 2);
  Tourner();
  liste->Actualiser();
  EXPECT_EQ(liste->Lignes(), lignes);
  EXPECT_TRUE(EnBaseControleur("NUL"));
  EXPECT_TRUE(liste->SaisirCode(Ligne(*liste, "AB"), "ab"));
  EXPECT_TRUE(liste->SaisirCode(Ligne(*liste, "NUL"), "nu"));
  EXPECT_TRUE(EnBaseControleur("NU"));
}

// Only the supervisor changes the supervisor's password; an empty password is
// the empty-password marker and shows no stars.
TEST_F(ListeUtilisateurs, MotDePasseDuSuperviseurEtMotDePasseVide) {
  auto parAdm = Liste("ADM");
  EXPECT_FALSE(parAdm->MotDePassePermis(Ligne(*parAdm, "SPR")));
  EXPECT_FALSE(parAdm->SaisirMotDePasse(Ligne(*parAdm, "SPR"), "x"));
  EXPECT_TRUE(Liste("SPR")->MotDePassePermis(Ligne(*parAdm, "SPR")));

  ASSERT_TRUE(parAdm->SaisirMotDePasse(Ligne(*parAdm, "PRF"), ""));
  ASSERT_TRUE(EnBaseControleur("PRF"));
  const TMotDePasse* m = baseControleur.MotDePasse(baseControleur.UtilisateurCourant());
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(baseControleur.EstMotDePasseVide(m->Code()));
  ASSERT_TRUE(Attendre([&] { return parAdm->TexteCellule(Ligne(*parAdm, "PRF"), L::MotDePasse).empty(); }));

  // A password typed in lower case is stored in capitals.
  ASSERT_TRUE(parAdm->SaisirMotDePasse(Ligne(*parAdm, "NUL"), "craie"));
  ASSERT_TRUE(EnBaseControleur("NUL"));
  EXPECT_EQ(baseControleur.MotDePasse(baseControleur.UtilisateurCourant())->GetValeur(), "CRAIE");
}

TEST_F(ListeUtilisateurs, ApresUnMotDePasseVideSaisiLaSaisieSauteAuSuivantSansMotDePasse) {
  auto liste = Liste("SPR");
  // ADM, NUL, PRF, SPR, SRV: after ADM's the next without a password is NUL;
  // past NUL none.
  EXPECT_EQ(liste->LigneSuivanteVide(Ligne(*liste, "ADM"), L::MotDePasse), Ligne(*liste, "NUL"));
  EXPECT_EQ(liste->LigneSuivanteVide(Ligne(*liste, "NUL"), L::MotDePasse), -1);
  EXPECT_EQ(liste->LigneSuivanteVide(-1, L::Nom), -1);
}

struct CasRefus {
  const char* nom;
  const char* ouvreur;
  const char* ligne;
  bool (L::*action)(std::int32_t);
};

class RefusListe : public ListeUtilisateurs, public ::testing::WithParamInterface<CasRefus> {};

// Each refusal shows one box and sends nothing.
TEST_P(RefusListe, UneBoiteEtRienEnvoye) {
  auto liste = Liste(GetParam().ouvreur);
  const std::size_t avant = boites.size();
  EXPECT_FALSE(((*liste).*GetParam().action)(Ligne(*liste, GetParam().ligne)));
  EXPECT_EQ(boites.size(), avant + 1);
  Tourner();
  EXPECT_TRUE(EnBaseControleur(GetParam().ligne));
}

INSTANTIATE_TEST_SUITE_P(
    ListeUtilisateurs, RefusListe,
    ::testing::Values(CasRefus{"SuperviseurToujoursAdministrateur", "SPR", "SPR", &L::BasculerAdministrateur},
                      CasRefus{"SeulLeSuperviseurDonneLAdministration", "ADM", "PRF", &L::BasculerAdministrateur},
                      CasRefus{"AdministrateurDUnProfilLeReste", "SPR", "ADM", &L::BasculerAdministrateur},
                      CasRefus{"ModifiableDuSuperviseur", "SPR", "SPR", &L::BasculerModifiable},
                      CasRefus{"SuperviseurJamaisSupprime", "SPR", "SPR", &L::Supprimer},
                      CasRefus{"UtilisateurAffecteGardeParUnAdministrateur", "ADM", "PRF", &L::Supprimer}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ListeUtilisateurs, BasculesEtSuppressionEnvoyeesAuControleur) {
  auto liste = Liste("SPR");
  ASSERT_TRUE(liste->BasculerAdministrateur(Ligne(*liste, "PRF")));
  ASSERT_TRUE(liste->BasculerModifiable(Ligne(*liste, "SRV")));
  ASSERT_TRUE(liste->SaisirNom(Ligne(*liste, "NUL"), "Nouveau nom"));
  ASSERT_TRUE(EnBaseControleur("PRF"));
  EXPECT_EQ(baseControleur.UtilisateurCourant().AdministrateurPotentiel, 1);
  ASSERT_TRUE(EnBaseControleur("SRV"));
  EXPECT_EQ(baseControleur.UtilisateurCourant().MotDePasseModifiable, 1);
  ASSERT_TRUE(EnBaseControleur("NUL"));
  EXPECT_EQ(baseControleur.UtilisateurCourant().Nom.Chaine(), "Nouveau nom");
  // The supervisor deletes even an assigned user, after a confirmation.
  reponse = mrNon;
  EXPECT_FALSE(liste->Supprimer(Ligne(*liste, "PRF")));
  EXPECT_TRUE(EnBaseControleur("PRF"));
  reponse = mrOui;
  EXPECT_TRUE(liste->Supprimer(Ligne(*liste, "PRF")));
  EXPECT_FALSE(EnBaseControleur("PRF"));
  ASSERT_TRUE(Attendre([&] {
    liste->Actualiser();
    return Ligne(*liste, "PRF") < 0;
  }));
  EXPECT_EQ(liste->TexteCellule(Ligne(*liste, "NUL"), L::Nom), "Nouveau nom");
}

}  // namespace
