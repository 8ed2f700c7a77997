/*
 * Drives an inactivity countdown with a hand-moved clock and a simulated message loop, so no test
 * really waits. A test sets a delay, then advances the clock or posts an input message, and the
 * loop hands both to the controller. The outcome is read from a counter that the overridden
 * reaction increments. The controller's instance pointer and its application-active test are
 * static, so the fixture's destructor resets the latter to keep tests independent.
 */
#include <gtest/gtest.h>

#include "kernel/system/ActiviteUtilisateur.h"

namespace {

class TControleurCompteur : public TControleurActiviteUtilisateur {
 public:
  using TControleurActiviteUtilisateur::TControleurActiviteUtilisateur;
  void DelaiEcoule() override { ++reactions; }
  int reactions = 0;
};

constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_LBUTTONDOWN = 0x0201;

// Packs y into the high 16 bits and x into the low 16: Position(10, 20) gives 20 * 65536 + 10 =
// 1310730. A negative x would overwrite the y half.
LPARAM Position(int x, int y) { return LPARAM((y << 16) | x); }

class ActiviteUtilisateur : public ::testing::Test {
 protected:
  ActiviteUtilisateur() : horloge(46000.5), boucle(horloge), controleur(boucle) {
    fenetre = boucle.CreerFenetre([](TMessage&) {});
  }
  ~ActiviteUtilisateur() override { TControleurActiviteUtilisateur::DefinirApplicationActive(nullptr); }

  void Attendre(std::int64_t ms) {
    // Time must move before the loop runs, so that a timer falling due at the new time fires
    // within this same call.
    horloge.Avancer(ms);
    boucle.TraiterMessages();
  }
  void Saisir(UINT msg, LPARAM lParam = 0) {
    boucle.PosterMessage(fenetre, msg, 0, lParam);
    boucle.TraiterMessages();
  }

  // Declaration order matters: the loop takes the clock and the controller takes the loop, so each
  // is built after what it uses and destroyed before it.
  THorlogeManuelle horloge;
  TBoucleMessages boucle;
  TControleurCompteur controleur;
  HWND fenetre = 0;
};

}  // namespace

TEST_F(ActiviteUtilisateur, DelaiEnSecondesDonneIntervalleEtFractionDeJour) {
  EXPECT_EQ(TControleurActiviteUtilisateur::Instance(), &controleur);
  EXPECT_FALSE(controleur.Actif());
  EXPECT_DOUBLE_EQ(controleur.LimiteInactivite(), 46000.5);
  controleur.SetDelaiInactivite(90);
  EXPECT_EQ(controleur.IntervalleMs(), 90000u);
  EXPECT_DOUBLE_EQ(controleur.DelaiInactivite(), 90.0 / 86400.0);
  EXPECT_DOUBLE_EQ(controleur.LimiteInactivite(), 46000.5 + 90.0 / 86400.0);
  EXPECT_TRUE(controleur.Actif());
}

TEST_F(ActiviteUtilisateur, UneToucheRelanceLeCompteARebours) {
  controleur.SetDelaiInactivite(60);
  // The key at 59 s moves the deadline to 119 s. At 118 s nothing has fired yet, and one more
  // second reaches it.
  Attendre(59000);
  Saisir(WM_KEYDOWN);
  Attendre(59000);
  EXPECT_EQ(controleur.reactions, 0);
  Attendre(1000);
  EXPECT_EQ(controleur.reactions, 1);
  EXPECT_FALSE(controleur.Actif());
}

TEST_F(ActiviteUtilisateur, ApresLeDelaiLaSaisieNeRelancePas) {
  controleur.SetDelaiInactivite(10);
  Attendre(10000);
  ASSERT_EQ(controleur.reactions, 1);
  Saisir(WM_KEYDOWN);
  Attendre(60000);
  EXPECT_EQ(controleur.reactions, 1);
  controleur.SetDelaiInactivite(10);
  Attendre(10000);
  EXPECT_EQ(controleur.reactions, 2);
}

TEST_F(ActiviteUtilisateur, DeplacementSourisCompteSeulementSiLaPositionChange) {
  controleur.SetDelaiInactivite(60);
  Attendre(30000);
  Saisir(WM_MOUSEMOVE, Position(10, 20));
  Attendre(30000);
  EXPECT_EQ(controleur.reactions, 0) << "a move to a new position restarts";
  Saisir(WM_MOUSEMOVE, Position(10, 20));
  Attendre(30000);
  EXPECT_EQ(controleur.reactions, 1) << "a move to the same position does not";
}

TEST_F(ActiviteUtilisateur, ApplicationInactiveSeulsTouchesEtClicsComptent) {
  TControleurActiviteUtilisateur::DefinirApplicationActive([] { return false; });
  controleur.SetDelaiInactivite(60);
  Attendre(30000);
  Saisir(WM_MOUSEMOVE, Position(1, 2));
  Attendre(30000);
  EXPECT_EQ(controleur.reactions, 1);
  controleur.SetDelaiInactivite(60);
  Attendre(30000);
  // The click at 30 s of this second run moves its deadline from 60 s to 90 s, whereas the earlier
  // mouse move left the first run's deadline alone.
  Saisir(WM_LBUTTONDOWN, Position(1, 2));
  Attendre(30000);
  EXPECT_EQ(controleur.reactions, 1);
  Attendre(30000);
  EXPECT_EQ(controleur.reactions, 2);
}

TEST_F(ActiviteUtilisateur, MessagesHorsSaisieNeComptentPas) {
  controleur.SetDelaiInactivite(60);
  Attendre(30000);
  for (UINT m : {UINT(0x00FF), UINT(0x010A), UINT(0x020B), WM_USER}) Saisir(m);
  Attendre(30000);
  EXPECT_EQ(controleur.reactions, 1);
}

TEST_F(ActiviteUtilisateur, DelaiZeroArreteSansReaction) {
  controleur.SetDelaiInactivite(10);
  controleur.SetDelaiInactivite(0);
  EXPECT_FALSE(controleur.Actif());
  Attendre(60000);
  EXPECT_EQ(controleur.reactions, 0);
}

TEST_F(ActiviteUtilisateur, NouveauDelaiEnCoursRepartDeZeroSansDeplacerLaLimite) {
  controleur.SetDelaiInactivite(60);
  // The limit stays at start + 60 s, while the countdown itself restarts in full: changed to 100 s
  // at 30 s, it fires at 130 s.
  const double limite = controleur.LimiteInactivite();
  Attendre(30000);
  controleur.SetDelaiInactivite(100);
  EXPECT_DOUBLE_EQ(controleur.LimiteInactivite(), limite);
  Attendre(99000);
  EXPECT_EQ(controleur.reactions, 0);
  Attendre(1000);
  EXPECT_EQ(controleur.reactions, 1);
}

TEST(ActiviteUtilisateurInstance, LaDestructionEfface) {
  THorlogeManuelle horloge;
  TBoucleMessages boucle(horloge);
  {
    TControleurCompteur c(boucle);
    EXPECT_EQ(TControleurActiviteUtilisateur::Instance(), &c);
  }
  EXPECT_EQ(TControleurActiviteUtilisateur::Instance(), nullptr);
}
