#include "app/ReglagesServeur.h"

#include <gtest/gtest.h>

#include "kernel/coding/Codage.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/RegistreComposant.h"
#include "platform/loop/Horloge.h"
#include "support/DossierTemporaire.h"

namespace {

const String kCle = "Software\\Essai\\Serveur\\";

class ReglagesServeur : public ::testing::Test {
 protected:
  void SetUp() override {
    r.SetRacine(CleReglagesServeur(kCle));
    DefinirHorloge(&horloge);
  }
  void TearDown() override { DefinirHorloge(nullptr); }

  TRegistreTemporaire ruches;
  ComposantRegistre::TRegistre r;
  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 10, 0, 0)};
};

TEST_F(ReglagesServeur, ValeursLuesSousLaCleConnexionEtDefautsPourLesAbsentes) {
  r.EcrireChaineMachine("AdresseControleur", "127.0.0.1");
  r.EcrireChaineMachine("PortTcpControleur", "5100");
  r.EcrireEntierMachine("ChargementBase", 1);
  r.EcrireChaineMachine("NomBase", "lycee");
  r.EcrireEntierMachine("ProfilServeur", 10);
  r.EcrireChaineMachine("CodeService", "SRV");
  r.EcrireChaineMachine("LoginService", "service");
  ASSERT_FALSE(r.Erreur()) << r.DerniereErreur();

  const TReglagesServeur lus = LireReglagesServeur(kCle);
  EXPECT_EQ(lus.AdresseControleur, "127.0.0.1");
  EXPECT_EQ(lus.PortTcpControleur, "5100");
  EXPECT_TRUE(lus.ChargementBase);
  EXPECT_EQ(lus.NomBase, "lycee");
  EXPECT_EQ(lus.ProfilServeur, 10);
  EXPECT_EQ(lus.CodeService, "SRV");
  EXPECT_EQ(lus.LoginService, "service");
  // Absent: any free port for the data server, no discovery port, no password.
  EXPECT_EQ(lus.PortTcpServeur, "0");
  EXPECT_EQ(lus.PortUdpControleur, "0");
  EXPECT_EQ(lus.MotDePasseServiceEnClair(), "");
}

TEST_F(ReglagesServeur, ValeurDeLaMachinePrefereeACelleDeLUtilisateur) {
  r.EcrireChaineUtilisateur("PortTcpServeur", "6000");
  r.EcrireChaineUtilisateur("NomBase", "utilisateur");
  r.EcrireChaineMachine("NomBase", "machine");
  const TReglagesServeur lus = LireReglagesServeur(kCle);
  EXPECT_EQ(lus.NomBase, "machine");
  EXPECT_EQ(lus.PortTcpServeur, "6000");
}

// The coded form changes with the instant and may hold a NUL byte: many
// codings are tried so that such a byte comes up.
TEST_F(ReglagesServeur, MotDePasseStockeSousSaFormeCodeeEtReluQuelsQueSoientSesOctets) {
  for (int i = 0; i < 200; ++i) {
    horloge.Avancer(86400000 / 7 + 13);
    ASSERT_EQ(EnregistrerMotDePasseService(kCle, "mdp"), nullptr);
    ASSERT_EQ(LireReglagesServeur(kCle).MotDePasseServiceEnClair(), "mdp") << i;
  }
  ASSERT_EQ(EnregistrerMotDePasseService(kCle, "secret"), nullptr);
  const String stocke = r.LireChaineMachine("MotDePasseService", "");
  EXPECT_FALSE(stocke.empty());
  EXPECT_EQ(stocke.find("secret"), String::npos);
  EXPECT_EQ(stocke.find_first_not_of("0123456789ABCDEF"), String::npos);
  EXPECT_EQ(LireReglagesServeur(kCle).MotDePasseServiceEnClair(), "secret");
}

TEST_F(ReglagesServeur, MotDePasseTropLongRefuseSansToucherAuStocke) {
  ASSERT_EQ(EnregistrerMotDePasseService(kCle, "court"), nullptr);
  TErreur* erreur = EnregistrerMotDePasseService(kCle, String(13, 'x'));
  ASSERT_NE(erreur, nullptr);
  EXPECT_EQ(LireReglagesServeur(kCle).MotDePasseServiceEnClair(), "court");
}

TEST_F(ReglagesServeur, RucheMachineInaccessibleRefuseLeMotDePasse) {
  ruches.MachineInaccessible();
  EXPECT_NE(EnregistrerMotDePasseService(kCle, "secret"), nullptr);
}

}  // namespace
