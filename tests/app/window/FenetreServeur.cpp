// The server's window in-process: its title, the road's state it shows, and
// its close, which ends the program as SIGTERM does (the application stops,
// then the loop's quit, then the loop's end work).
#include "app/window/FenetreServeur.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "kernel/values/Version.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "planning/base/IdentiteProduit.h"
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
    application = std::make_unique<TFormServeurPrincipalNouveau>(boucle);
    application->Journal = [](const String&) {};
  }
  void TearDown() override {
    application.reset();
    DefinirBoucleCourante(nullptr);
  }
  TRegistreTemporaire registre;
  TBoucleMessages boucle;
  std::unique_ptr<TFormServeurPrincipalNouveau> application;
};

TEST_F(FenetreServeur, TitreDeVersionEtEtatDeLaRoute) {
  TFenetreServeur fenetre(boucle, *application);
  TypeVersion version{};
  InitialiserIdentiteProduit(version);
  EXPECT_EQ(DepuisQString(fenetre.windowTitle()), TexteVersionProduit(version, 0, true, true, GV_Serveur));
  auto* etat = fenetre.findChild<QLabel*>("EtatConnexion");
  ASSERT_NE(etat, nullptr);
  EXPECT_EQ(DepuisQString(etat->text()), TFenetreServeur::TexteEtat(application->Etat()));
}

TEST_F(FenetreServeur, FermerArreteLApplicationPuisQuitteEtLanceLaFin) {
  TPontBoucleQt pont(boucle);
  TFenetreServeur fenetre(boucle, *application);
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

}  // namespace
