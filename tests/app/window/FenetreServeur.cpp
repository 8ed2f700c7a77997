// The server's window in-process through the program's window loop: its
// close, which ends the program (the loop's quit, then the loop's end work),
// and the repaint of a long base read.
#include "app/window/FenetrePrincipale.h"

#include <gtest/gtest.h>

#include "app/ApplicationServeur.h"

#include <QApplication>
#include <QLabel>
#include <QWindow>

#include "app/window/ProgrammeFenetre.h"
#include "app/window/ecrans/CadrePanneauSecurite.h"

#include "kernel/values/Version.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "planning/base/IdentiteProduit.h"
#include "planning/base/VieBase.h"
#include "platform/ui/PontBoucleQt.h"
#include "platform/ui/TexteQt.h"
#include "support/DossierTemporaire.h"

namespace {

class FenetreServeur : public ::testing::Test {
 protected:
  void SetUp() override {
    LibererClientBaseUtilisateurs();
    LibererBaseUtilisateurs();
    CreerBaseUtilisateurs();
    CreerClientBaseUtilisateurs();
    DefinirBoucleCourante(&boucle);
    // The program's application, as the window's refresh reads it.
    DefinirClasseApplication(&CreerApplicationServeur);
    InstanceApplication();
    application = std::make_unique<TFormServeurPrincipalNouveau>(boucle);
    application->Journal = [](const String&) {};
  }
  void TearDown() override {
    application.reset();
    TInstanceApplicationSorvane::Finaliser();
    DefinirBoucleCourante(nullptr);
  }
  TRegistreTemporaire registre;
  TBoucleMessages boucle;
  std::unique_ptr<TFormServeurPrincipalNouveau> application;
};

TEST_F(FenetreServeur, FermerHorsServiceQuitteEtLanceLaFinUneSeuleFois) {
  TPontBoucleQt pont(boucle);
  TFenetrePrincipale fenetre(boucle, *application);
  fenetre.show();
  int fins = 0;
  boucle.DefinirTraitementFin([&] { ++fins; });
  const HWND fermeture = boucle.CreerFenetre([&](TMessage&) { fenetre.close(); });
  boucle.PosterMessage(fermeture, WM_USER);
  EXPECT_EQ(pont.Executer(), 0);
  EXPECT_EQ(fins, 1);
  EXPECT_TRUE(boucle.Termine());
  // Closed twice (the desktop may ask again): one stop, one quit.
  fenetre.close();
  EXPECT_FALSE(boucle.MessagesEnAttente());
}

// Counts the paints of the window it watches.
class TCompteurPeintures : public QObject {
 public:
  int peintures = 0;
  bool eventFilter(QObject*, QEvent* evenement) override {
    if (evenement->type() == QEvent::Paint) ++peintures;
    return false;
  }
};

// A long base read calls the application's message step: under the window
// the window repaints, but the server's loop does not run (a request starting
// inside a base being read would see it half made). Once the loop has ended,
// the step does nothing again.
TEST_F(FenetreServeur, UneLectureDeBaseLongueRepeintLaFenetreSansPasseDuServeur) {
  TCompteurPeintures compteur;
  int requetes = 0;
  int peinturesPendant = -1;
  int requetesPendant = -1;
  const HWND requete = boucle.CreerFenetre([&](TMessage&) { ++requetes; });
  HWND lecture = 0;
  lecture = boucle.CreerFenetre([&](TMessage&) {
    QWidget* fenetre = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (dynamic_cast<TFenetrePrincipale*>(w)) fenetre = w;
    if (!fenetre || !fenetre->windowHandle() || !fenetre->windowHandle()->isExposed()) {
      boucle.PosterMessage(lecture, WM_USER);  // not on the screen yet
      return;
    }
    fenetre->installEventFilter(&compteur);
    fenetre->update();
    boucle.PosterMessage(requete, WM_USER);
    for (int i = 0; i < 5; ++i) ApplicationBase().TraiterMessagesEnAttente();
    peinturesPendant = compteur.peintures;
    requetesPendant = requetes;
    fenetre->removeEventFilter(&compteur);
    boucle.PosterQuitter(0);
  });
  boucle.PosterMessage(lecture, WM_USER);
  ExecuterBoucleFenetre(boucle, *application);
  EXPECT_GT(peinturesPendant, 0) << "the window did not repaint during the read";
  EXPECT_EQ(requetesPendant, 0) << "the server's loop ran inside the read";
  EXPECT_EQ(requetes, 1);
  boucle.PosterMessage(requete, WM_USER);
  ApplicationBase().TraiterMessagesEnAttente();
  EXPECT_EQ(requetes, 1);
}

}  // namespace

namespace {

// Through the program's window loop: the object's view is the main window,
// and the security summary's display shows the administration frame the
// program registered.
TEST_F(FenetreServeur, LaVueDeLObjetEstLaFenetreEtSesAffichagesMontrentLesCadres) {
  bool cadre = false, change = false;
  HWND etape = 0;
  etape = boucle.CreerFenetre([&](TMessage&) {
    TFenetrePrincipale* fenetre = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = dynamic_cast<TFenetrePrincipale*>(w)) fenetre = f;
    if (!fenetre) {
      boucle.PosterMessage(etape, WM_USER);
      return;
    }
    change = application->Vue().AfficherAffichage("PRM_SECR", "RECAPITULATIF", true);
    cadre = dynamic_cast<TFichePanneauControleSecuriteClientServeur*>(fenetre->FrameAffichee()) != nullptr;
    boucle.PosterQuitter(0);
  });
  boucle.PosterMessage(etape, WM_USER);
  ExecuterBoucleFenetre(boucle, *application);
  EXPECT_TRUE(change);
  EXPECT_TRUE(cadre);
}

}  // namespace
