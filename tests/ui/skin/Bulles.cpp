// The hint manager's choice of window class, the hint windows' sizes,
// regions and placing rules, and the application's hints on the loop's
// clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "support/ui/Fenetre.h"
#include "ui/skin/Bulles.h"

namespace {

// Checks hints from the choice of a window class to their display on screen. Two empty widget
// types, one derived from the other, feed the manager's class lookup, which writes its answer into
// a THintInfo. The geometry checks call free functions and windows built on the stack, since they
// depend only on rectangles, text and font. The last test joins the manager to TAffichageBulles: a
// mouse move starts a wait, which the test ends by advancing the clock by hand, so its bounds are
// exact to the millisecond.
class TListeEssai : public QWidget {};
class TListeDerivee : public TListeEssai {};

TEST(GestionnaireBulles, ParControleParClasseExacteSinonParDefautEtRienPourUnTexteVide) {
  THintManager gestionnaire;
  EXPECT_EQ(gestionnaire.ClasseParDefaut, &ClasseHintWindow());
  gestionnaire.ClasseParDefaut = &ClasseSVHintBulle();
  gestionnaire.Associer<TListeEssai>(ClasseSVHintArrondiBlanc());
  TListeEssai liste;
  TListeDerivee derivee;
  TListeEssai marquee;
  // This widget has the same type as liste, which already has an association, so the case shows
  // that an entry for one control wins over the entry for its class.
  gestionnaire.ClassesParControle[&marquee] = &ClasseSVHintArrondi();
  // The derived widget gets the default class although its base is associated: the lookup matches
  // the exact type and does not climb to base classes.
  struct {
    QWidget* controle;
    const TClasseFenetreBulle* attendue;
  } cas[] = {{&liste, &ClasseSVHintArrondiBlanc()},
             {&derivee, &ClasseSVHintBulle()},
             {&marquee, &ClasseSVHintArrondi()}};
  for (const auto& c : cas) {
    THintInfo info;
    info.Controle = c.controle;
    QString texte = "Aide";
    bool peut = true;
    gestionnaire.ChoisirFenetreBulle(texte, peut, info);
    EXPECT_EQ(info.Classe, c.attendue) << c.attendue->Nom;
    ASSERT_TRUE(info.Donnees);
    EXPECT_EQ(info.Donnees->Controle, c.controle);
    // The data points at the manager's own properties rather than at a copy, so the manager has to
    // outlive the hint data it fills.
    EXPECT_EQ(info.Donnees->Proprietes, &gestionnaire.Proprietes);
    EXPECT_TRUE(peut);
  }
  // The control has an associated class, so only the empty text can explain why neither the class
  // nor the data is filled in.
  THintInfo vide;
  vide.Controle = &liste;
  QString rien;
  bool peut = true;
  gestionnaire.ChoisirFenetreBulle(rien, peut, vide);
  EXPECT_EQ(vide.Classe, nullptr);
  EXPECT_FALSE(vide.Donnees);
}

TEST(FenetresBulles, LeRayonEstLePlusPetitDeLaMoitieDesCotesEtDeHuit) {
  // The sides give 12 / 2 = 6, then 60 / 2 = 30 cut to 8, then 10 / 2 = 5, so the shorter side
  // decides whichever way the rectangle lies.
  EXPECT_EQ(RayonBulle(QRect(0, 0, 100, 12)), 6);
  EXPECT_EQ(RayonBulle(QRect(0, 0, 100, 60)), 8);
  EXPECT_EQ(RayonBulle(QRect(0, 0, 10, 60)), 5);
  // A balloon's text is at most 200 wide whatever is asked, then + 2r + 10 and + 10.
  TSVHintBulle bulle;
  // 320 characters are far more than one line of 200 pixels holds, so the text wraps and the width
  // must fall between 176 and 226.
  const QString long_ = QString("mot ").repeated(80);
  const QRect r = bulle.CalculerRectangle(1000, long_);
  EXPECT_LE(r.width(), 200 + 2 * 8 + 10);
  EXPECT_GT(r.width(), 150 + 2 * 8 + 10);
  EXPECT_EQ(bulle.Rayon(), 8);
  THintWindow simple;
  // The plain window is asked for 194 so that it breaks the text into the same lines as the
  // balloon; the balloon then adds 10 to that height.
  EXPECT_EQ(r.height(), simple.CalculerRectangle(200 - 6, long_).height() + 10);
  TSVHintArrondi arrondi;
  const QRect a = arrondi.CalculerRectangle(1000, "Court");
  EXPECT_EQ(a.width(), simple.CalculerRectangle(1000, "Court").width() + 2 * arrondi.Rayon());
}

// One proposed rectangle and the place it must end at. The corner number says where the tail is: 0
// top left, 1 top right, 2 bottom left, 3 bottom right.
struct TCasPlacement {
  const char* nom;
  QRect controle, propose, attendu;
  int coin;
};

class PlacementBulle : public ::testing::TestWithParam<TCasPlacement> {};

TEST_P(PlacementBulle, LaBulleToucheSonControleEtSaQueueLeVise) {
  const auto& c = GetParam();
  // No corner is numbered -1, so a placement that left the output unset would fail the check.
  int coin = -1;
  // A hint proposed below moves up to the control's bottom, from 200 to 100 + 50 = 150; one above
  // moves down to 100 - 30 = 70; an overlapping one stays. At the desktop's edge, 1250 + 80 passes
  // 1280, so the left becomes 1200.
  EXPECT_EQ(PositionnerBulle(c.controle, c.propose, QRect(0, 0, 1280, 1024), coin), c.attendu) << c.nom;
  EXPECT_EQ(coin, c.coin) << c.nom;
}

// The control spans x 100-300 and y 100-150.
INSTANTIATE_TEST_SUITE_P(
    Cas, PlacementBulle,
    ::testing::Values(TCasPlacement{"dessous", {100, 100, 200, 50}, {120, 200, 80, 30}, {120, 150, 80, 30}, 0},
                      TCasPlacement{"dessus", {100, 100, 200, 50}, {120, 20, 80, 30}, {120, 70, 80, 30}, 2},
                      TCasPlacement{"chevauche", {100, 100, 200, 50}, {120, 120, 80, 30}, {120, 120, 80, 30}, 0},
                      // right edge at the middle, 200: left 200 - 400.
                      TCasPlacement{"plus large", {100, 100, 200, 50}, {50, 200, 400, 30}, {-200, 150, 400, 30}, 1},
                      TCasPlacement{"bord du bureau", {1200, 100, 60, 50}, {1250, 200, 80, 30}, {1200, 150, 80, 30}, 0},
                      TCasPlacement{"dessus a gauche", {100, 100, 200, 50}, {60, 20, 80, 30}, {60, 70, 80, 30}, 3}));

TEST(FenetresBulles, LaQueueEstDansLeCoinDemande) {
  const int W = 120, H = 60, r = 8;
  // The inner points lie three or four pixels from the requested corner. Corner 0 needs its
  // outside point at the top right, since its own tail occupies the top left.
  struct {
    int coin;
    QPoint dansLaQueue, dehors;
  } cas[] = {{0, {3, 3}, {W - 2, 2}}, {1, {W - 4, 3}, {0, 0}}, {2, {3, H - 4}, {0, 0}}, {3, {W - 4, H - 4}, {0, 0}}};
  for (const auto& c : cas) {
    const QRegion region = RegionBulle(W, H, r, c.coin);
    EXPECT_TRUE(region.contains(c.dansLaQueue)) << c.coin;
    EXPECT_FALSE(region.contains(c.dehors)) << c.coin;
    EXPECT_TRUE(region.contains(QPoint(W / 2, H / 2))) << c.coin;
  }
}

TEST(FenetresBulles, LeClavierNeMasquePlusQuandLeMasquageStandardEstCoupe) {
  TSVHint standard, souple;
  TSVHintProprietes p;
  p.MasquageStandard = false;
  // The properties arrive with the hint data on activation; the other hint is never activated and
  // keeps its defaults.
  souple.ActiverBulle(QRect(0, 0, 20, 10), "a", std::make_unique<TSVHintData>(TSVHintData{&p, nullptr}));
  EXPECT_FALSE(souple.Proprietes().MasquageStandard);
  EXPECT_TRUE(standard.MasqueSurEvenement(QEvent::KeyPress));
  EXPECT_FALSE(souple.MasqueSurEvenement(QEvent::KeyPress));
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::Wheel, QEvent::ApplicationDeactivate}) {
    EXPECT_TRUE(standard.MasqueSurEvenement(t));
    EXPECT_TRUE(souple.MasqueSurEvenement(t));
  }
  EXPECT_FALSE(souple.MasqueSurEvenement(QEvent::MouseMove));
}

class AffichageBulles : public test_fenetre::TBoucleFixe {};

TEST_F(AffichageBulles, LaBulleDUnControleSeMontreApresLaPauseEtSeMasqueApresLaSienne) {
  THintManager gestionnaire;
  gestionnaire.ClasseParDefaut = &ClasseSVHintBulle();
  {
    TAffichageBulles affichage;
    affichage.Gestionnaire = &gestionnaire;
    QWidget fenetre;
    fenetre.resize(300, 200);
    auto* bouton = new QWidget(&fenetre);
    bouton->setGeometry(50, 50, 100, 30);
    bouton->setToolTip("Enregistrer la base");
    fenetre.show();
    // The pointer rests at (5, 25) of the button; the hint is proposed 20
    // pixels below it, past the button's bottom.
    QMouseEvent mouvement(QEvent::MouseMove, QPointF(5, 25), bouton->mapToGlobal(QPointF(5, 25)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bouton, &mouvement);
    // The pause is 500 ms: nothing may show after 499, and the next millisecond shows the hint.
    test_fenetre::AvancerEtPomper(horloge, *pont, 499);
    EXPECT_EQ(affichage.FenetreCourante(), nullptr);
    test_fenetre::AvancerEtPomper(horloge, *pont, 1);
    ASSERT_NE(affichage.FenetreCourante(), nullptr);
    // The cast proves that the manager's default class reached the window really created.
    auto* bulle = dynamic_cast<TSVHintBulle*>(affichage.FenetreCourante());
    ASSERT_NE(bulle, nullptr);
    EXPECT_EQ(bulle->Texte(), "Enregistrer la base");
    EXPECT_TRUE(bulle->isVisible());
    // Placed against its control: its top at the control's bottom, tail up.
    EXPECT_EQ(bulle->geometry().top(), bouton->mapToGlobal(QPoint(0, 30)).y());
    EXPECT_EQ(bulle->Coin(), 0);
    // The 2500 ms of display count from the moment the hint appeared, not from the mouse move.
    test_fenetre::AvancerEtPomper(horloge, *pont, 2499);
    EXPECT_NE(affichage.FenetreCourante(), nullptr);
    test_fenetre::AvancerEtPomper(horloge, *pont, 1);
    EXPECT_EQ(affichage.FenetreCourante(), nullptr);
    // Shown on request, then hidden by a key press.
    affichage.Montrer("Texte", QPoint(10, 10), bouton);
    ASSERT_NE(affichage.FenetreCourante(), nullptr);
    // The key goes to the window, not to the hint, and still hides it.
    QTest::keyClick(&fenetre, Qt::Key_A);
    EXPECT_EQ(affichage.FenetreCourante(), nullptr);
    affichage.Montrer(QString(), QPoint(10, 10), bouton);
    EXPECT_EQ(affichage.FenetreCourante(), nullptr);
  }
}

}  // namespace
