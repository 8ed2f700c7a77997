// The password dialog's model through the program's own users-base client
// and the stand-in controller on loopback.
#include "app/admin/MotDePasseEcran.h"

#include "AdministrationEssai.h"
#include "network/transport/ReglagesBaseUtilisateurs.h"

namespace {

using essai_administration::AdministrationEssai;
using TFin = TModeleMotDePasse::TFin;

// The password a base holds for that user code, decoded; "<vide>" for the
// empty-password marker.
String MotDePasseDe(TBaseUtilisateurs& base, const char* code) {
  if (!base.ChercherUtilisateurParCode(code)) return "<inconnu>";
  const TMotDePasse* m = base.MotDePasse(base.UtilisateurCourant());
  if (!m) return "<aucun>";
  return base.EstMotDePasseVide(m->Code()) ? "<vide>" : m->GetValeur();
}

struct CasEtat {
  const char* nom;
  const char* code;
  const char* ancien;
  bool verifier;  // Enter pressed in the current password
  const char* nouveau;
  const char* confirmation;
  int etat;
};

class EtatsMotDePasse : public AdministrationEssai, public ::testing::WithParamInterface<CasEtat> {};

// The state after the fields were typed in order; the fields enabled follow
// it, and a password typed but never checked unlocks nothing.
TEST_P(EtatsMotDePasse, EtatEtChampsActifs) {
  const CasEtat& c = GetParam();
  TModeleMotDePasse ecran(Base(), Client());
  ecran.SaisirCode(c.code);
  ecran.SaisirAncien(c.ancien);
  if (c.verifier) ecran.ValiderAncien();
  ecran.SaisirNouveau(c.nouveau);
  ecran.SaisirConfirmation(c.confirmation);
  EXPECT_EQ(ecran.Etat(), c.etat);
  EXPECT_EQ(ecran.Fin(), TFin::EnCours);
  // As shown, every field is enabled: the rule applies from the first change
  // of the state.
  if (c.etat >= 1) {
    EXPECT_TRUE(ecran.AncienActif());
    EXPECT_EQ(ecran.NouveauxActifs(), c.etat >= 2);
  }
  EXPECT_EQ(ecran.ValiderActif(), c.etat == 3);
  if (c.etat < 2) EXPECT_TRUE(ecran.Nouveau().empty() && ecran.Confirmation().empty());
}

INSTANTIATE_TEST_SUITE_P(
    MotDePasse, EtatsMotDePasse,
    ::testing::Values(CasEtat{"CodeInconnu", "XYZ", "", false, "", "", 0},
                      CasEtat{"CodeConnu", "ADM", "", false, "", "", 1},
                      CasEtat{"JusteMaisNonVerifie", "ADM", "ADM1", false, "NEUF", "NEUF", 1},
                      CasEtat{"FauxVerifie", "ADM", "AUTRE", true, "NEUF", "NEUF", 1},
                      CasEtat{"JusteVerifieConfirmationDifferente", "ADM", "ADM1", true, "NEUF", "NEFU", 2},
                      CasEtat{"JusteVerifieConfirmationEgale", "ADM", "ADM1", true, "NEUF", "NEUF", 3},
                      // Typed in lower case, upper-cased by the field, as the stored one is compared.
                      CasEtat{"MinusculesTapees", "ADM", "adm1", true, "neuf", "NEUF", 3},
                      CasEtat{"SansMotDePasseChampVide", "NUL", "", true, "", "", 3},
                      CasEtat{"SansMotDePasseTexteTape", "NUL", "X", true, "", "", 1}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(AdministrationEssai, NouveauMotDePasseEnvoyeAuControleurEtRevenuDansLaBaseDuServeur) {
  TModeleMotDePasse ecran(Base(), Client());
  ecran.SaisirCode("PRF");
  ecran.SaisirAncien("prf");
  ecran.ValiderAncien();
  ecran.SaisirNouveau("tableau");
  ecran.SaisirConfirmation("TABLEAU");
  ecran.ValiderConfirmation();
  EXPECT_EQ(ecran.Fin(), TFin::Ok);
  EXPECT_EQ(MotDePasseDe(baseControleur, "PRF"), "TABLEAU");
  ASSERT_TRUE(Attendre([&] { return MotDePasseDe(Base(), "PRF") == "TABLEAU"; })) << MotDePasseDe(Base(), "PRF");
  // The other users keep theirs.
  EXPECT_EQ(MotDePasseDe(baseControleur, "ADM"), "Adm1");
  EXPECT_TRUE(boites.empty());
  // Never in a trace.
  EXPECT_EQ(Journal().find("TABLEAU"), std::string::npos);
}

TEST_F(AdministrationEssai, DeuxNouveauxChampsVidesDonnentLUtilisateurSansMotDePasse) {
  TModeleMotDePasse ecran(Base(), Client());
  ecran.SaisirCode("PRF");
  ecran.SaisirAncien("PRF");
  ecran.ValiderAncien();
  ASSERT_EQ(ecran.Etat(), 3);
  ecran.Valider();
  EXPECT_EQ(ecran.Fin(), TFin::Ok);
  EXPECT_EQ(MotDePasseDe(baseControleur, "PRF"), "<vide>");
  ASSERT_TRUE(Attendre([&] { return MotDePasseDe(Base(), "PRF") == "<vide>"; }));
}

// Each wrong check uses an attempt; the third closes the dialog.
TEST_F(AdministrationEssai, TroisMotsDePasseFauxFermentLeDialogue) {
  TModeleMotDePasse ecran(Base(), Client());
  ecran.SaisirCode("ADM");
  for (int essai = 1; essai <= 3; ++essai) {
    ASSERT_EQ(ecran.Fin(), TFin::EnCours);
    ecran.SaisirAncien("faux" + std::to_string(essai));
    ecran.ValiderAncien();
    EXPECT_EQ(ecran.EssaisRestants(), 3 - essai);
  }
  EXPECT_EQ(ecran.Fin(), TFin::Annule);
  EXPECT_EQ(boites.size(), 3u);
  // Closed, it checks nothing more: the right password no longer passes.
  ecran.SaisirAncien("ADM1");
  ecran.ValiderAncien();
  EXPECT_LT(ecran.Etat(), 2);
}

// The service's account may not change its password: its code ends the
// dialog as soon as it is typed.
TEST_F(AdministrationEssai, CodeDUnMotDePasseNonModifiableFermeLeDialogue) {
  TModeleMotDePasse ecran(Base(), Client());
  ecran.SaisirCode("S");
  ecran.SaisirCode("SR");
  EXPECT_EQ(ecran.Fin(), TFin::EnCours);
  ecran.SaisirCode("SRV");
  EXPECT_EQ(ecran.Fin(), TFin::Annule);
  EXPECT_EQ(boites.size(), 1u);
}

TEST_F(AdministrationEssai, CodeChangeApresLEtatTroisVideLesChampsDesactives) {
  TModeleMotDePasse ecran(Base(), Client());
  ecran.SaisirCode("ADM");
  ecran.SaisirAncien("ADM1");
  ecran.ValiderAncien();
  ecran.SaisirNouveau("NEUF");
  ecran.SaisirConfirmation("NEUF");
  ASSERT_EQ(ecran.Etat(), 3);
  // Another known user: back to 1, the new fields emptied, the check undone.
  ecran.SaisirCode("PRF");
  EXPECT_EQ(ecran.Etat(), 1);
  EXPECT_TRUE(ecran.Nouveau().empty() && ecran.Confirmation().empty());
  EXPECT_FALSE(ecran.NouveauxActifs());
  ecran.SaisirCode("ADM");
  EXPECT_EQ(ecran.Etat(), 1);
  // No known user: every password field emptied.
  ecran.SaisirCode("AD");
  EXPECT_EQ(ecran.Etat(), 0);
  EXPECT_TRUE(ecran.Ancien().empty());
  EXPECT_FALSE(ecran.AncienActif());
}

// Without the controller the password cannot change: the dialog says so and
// stays open, the password as it was.
TEST_F(AdministrationEssai, SansControleurLeDialogueLeDitEtResteOuvert) {
  TModeleMotDePasse ecran(Base(), Client());
  ecran.SaisirCode("PRF");
  ecran.SaisirAncien("PRF");
  ecran.ValiderAncien();
  ecran.SaisirNouveau("NEUF");
  ecran.SaisirConfirmation("NEUF");
  ASSERT_EQ(ecran.Etat(), 3);
  controleur.reset();
  ASSERT_TRUE(Attendre([&] { return !application->ControleurConnecte(); }));
  const std::size_t avant = boites.size();
  ecran.Valider();
  EXPECT_EQ(ecran.Fin(), TFin::EnCours);
  EXPECT_EQ(boites.size(), avant + 1);
  EXPECT_EQ(MotDePasseDe(Base(), "PRF"), "prf");
}

}  // namespace
