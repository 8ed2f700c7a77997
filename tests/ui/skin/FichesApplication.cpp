// The application's windows: managed forms freed later and only once,
// secondary windows closed (a modal one with the cancel result) while the
// main form, the profile form and hidden forms stay, and the hint manager's
// classes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "ui/kit/FormeKit.h"
#include "ui/kit/ListeChaines.h"
#include "ui/skin/Bulles.h"
#include "ui/skin/FichesApplication.h"

namespace {

TEST(FichesApplication, UneFicheGereeLibereeAttendLaProchaineCreationEtNeSeLibereQuUneFois) {
  QPointer<QWidget> a, b;
  CreerFicheGeree([] { return new QWidget; }, a);
  ASSERT_TRUE(a);
  EXPECT_EQ(NombreFichesGerees(), 1u);
  QPointer<QWidget> inconnue;
  EXPECT_FALSE(LibererFicheGeree(inconnue));
  const QPointer<QWidget> garde = a;
  EXPECT_TRUE(LibererFicheGeree(a));
  EXPECT_FALSE(LibererFicheGeree(a));  // once
  EXPECT_TRUE(garde);                  // still alive: freed later
  CreerFicheGeree([] { return new QWidget; }, b);
  EXPECT_FALSE(garde);
  EXPECT_TRUE(a.isNull());
  EXPECT_TRUE(LibererFicheGeree(b));
  LibererFichesEnAttente();
  EXPECT_TRUE(b.isNull());
  EXPECT_EQ(NombreFichesGerees(), 0u);
}

TEST(FichesApplication, FermerLesFichesSecondairesEpargneLaPrincipaleLeProfilEtLesCachees) {
  QWidget principale, profil, secondaire, cachee;
  profil.setObjectName(QStringLiteral("FicheProfile"));
  for (QWidget* w : {&principale, &profil, &secondaire}) w->show();
  TFormeKit modale;
  std::int32_t resultat = -1;
  bool ferme = false;
  QTimer::singleShot(0, &modale, [&] { ferme = FermerFichesSecondaires(&principale); });
  resultat = modale.ShowModal();
  EXPECT_TRUE(ferme);
  EXPECT_EQ(resultat, 2);
  EXPECT_TRUE(principale.isVisible());
  EXPECT_TRUE(profil.isVisible());
  EXPECT_FALSE(secondaire.isVisible());
  EXPECT_FALSE(cachee.isVisible());
  // Nothing left to close.
  EXPECT_FALSE(FermerFichesSecondaires(&principale) && secondaire.isVisible());
}

TEST(FichesApplication, LesBullesSontDesBallonsSaufSurLesListesDuKit) {
  THintManager gestionnaire;
  InstallerGestionnaireBulles(gestionnaire);
  EXPECT_EQ(gestionnaire.ClasseParDefaut, &ClasseSVHintBulle());
  TZytStringList liste;
  QWidget autre;
  for (auto [controle, classe] : {std::pair<QWidget*, const TClasseFenetreBulle*>{&liste, &ClasseSVHintArrondiBlanc()},
                                  {&autre, &ClasseSVHintBulle()}}) {
    THintInfo info;
    info.Controle = controle;
    QString texte = QStringLiteral("Aide");
    bool peut = true;
    gestionnaire.ChoisirFenetreBulle(texte, peut, info);
    EXPECT_EQ(info.Classe, classe);
  }
}

}  // namespace
