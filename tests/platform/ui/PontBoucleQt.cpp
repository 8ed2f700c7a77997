// The bridge between the server's loop and Qt's: passes, timers on the
// loop's clock, quitting, modal loops, server waits under the window, and
// the one guard that keeps exceptions out of Qt's frames.
#include "platform/ui/PontBoucleQt.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/ui/BoucleModale.h"
#include "platform/ui/ComposantsPossedes.h"
#include "platform/ui/Fenetres.h"
#include "platform/ui/MinuterieBoucle.h"
#include "platform/ui/ProtectionQt.h"
#include "support/ui/Fenetre.h"

namespace {

using namespace std::chrono_literals;

// A loop on the system clock driven by Qt, as the program runs it.
class PontReel : public ::testing::Test {
 protected:
  TBoucleMessages boucle;
  std::vector<String> rapports;
  std::unique_ptr<TPontBoucleQt> pont;

  void SetUp() override {
    DefinirBoucleCourante(&boucle);
    boucle.DefinirRapporteur([this](const String& t) { rapports.push_back(t); });
    pont = std::make_unique<TPontBoucleQt>(boucle);
  }
  void TearDown() override {
    pont.reset();
    DefinirBoucleCourante(nullptr);
    for (QWidget* w : QApplication::topLevelWidgets()) delete w;
  }
};

// The same on a clock that moves only when the test says.
class PontFixe : public test_fenetre::TBoucleFixe {};

TEST_F(PontFixe, MinuterieDeCinqSecondesTombeACinqMilleEtPasAvant) {
  TMinuterieBoucle minuterie;
  int tops = 0;
  minuterie.SurTop = [&] { ++tops; };
  minuterie.Demarrer(5000, true);
  test_fenetre::AvancerEtPomper(horloge, *pont, 4999);
  EXPECT_EQ(tops, 0);
  test_fenetre::AvancerEtPomper(horloge, *pont, 1);
  EXPECT_EQ(tops, 1);
  test_fenetre::AvancerEtPomper(horloge, *pont, 5000);
  EXPECT_EQ(tops, 1) << "a one-shot timer ticked again";
  EXPECT_FALSE(minuterie.Actif());
}

TEST_F(PontFixe, MinuterieQuiSeDetruitDansSonTopNeSeTouchePlus) {
  auto minuterie = std::make_unique<TMinuterieBoucle>();
  int tops = 0;
  minuterie->SurTop = [&] {
    ++tops;
    minuterie.reset();
  };
  minuterie->Demarrer(10);
  test_fenetre::AvancerEtPomper(horloge, *pont, 10);
  test_fenetre::AvancerEtPomper(horloge, *pont, 10);
  EXPECT_EQ(tops, 1);
  EXPECT_EQ(minuterie, nullptr);
}

TEST_F(PontFixe, InactifUneFoisParPasseQuiVideLaFile) {
  int inactifs = 0;
  boucle.DefinirTraitementInactif([&] { ++inactifs; });
  HWND f = 0;
  int recus = 0;
  f = boucle.CreerFenetre([&](TMessage& m) {
    // Each message posts the next: the queue is never empty until the third.
    if (++recus < 3) boucle.PosterMessage(f, WM_USER, m.WParam + 1);
  });
  boucle.PosterMessage(f, WM_USER, 0);
  const auto avant = pont->NombrePasses();
  test_fenetre::Pomper(*pont);
  EXPECT_EQ(recus, 3);
  EXPECT_GE(pont->NombrePasses() - avant, 3);
  // Only the passes that emptied the queue ran the idle work.
  EXPECT_EQ(inactifs, pont->NombrePasses() - avant - 2);
}

// Closing the last window must never end the server: only the loop's quit does.
TEST_F(PontReel, FermerLaDerniereBoiteNeFinitPasLeProgramme) {
  HWND f = 0;
  int etape = 0;
  f = boucle.CreerFenetre([&](TMessage&) {
    if (++etape == 1) {
      auto* boite = new QWidget;
      boite->setAttribute(Qt::WA_DeleteOnClose);
      boite->show();
      boite->close();
      boucle.SetTimer(f, 2, 30);
    } else {
      boucle.KillTimer(f, 2);
      boucle.PosterQuitter(7);
    }
  });
  boucle.PosterMessage(f, WM_USER);
  EXPECT_EQ(pont->Executer(), 7);
  EXPECT_EQ(etape, 2) << "Qt ended with the last window";
}

// A box opened from a loop handler nests Qt's loop; the server's loop goes
// on inside it (posts from another thread, timers), and PosterQuitter ends
// the box (cancel) and the program.
TEST_F(PontReel, BoiteOuverteDansUnGestionnaireLaisseTournerLaBoucleEtQuitterLaFerme) {
  constexpr int kPostes = 50;
  std::atomic<int> recus{0};
  int tops = 0;
  std::int32_t resultat = -1;
  int finsExecutees = 0;
  boucle.DefinirTraitementFin([&] { ++finsExecutees; });
  HWND cible = boucle.CreerFenetre([&](TMessage&) { ++recus; });
  HWND minuterie = boucle.CreerFenetre([&](TMessage& m) {
    if (m.Msg == WM_TIMER) ++tops;
  });
  std::thread posteur;
  HWND ouvreur = boucle.CreerFenetre([&](TMessage&) {
    boucle.SetTimer(minuterie, 1, 10);
    posteur = std::thread([&] {
      for (int i = 0; i < kPostes; ++i) {
        boucle.PosterMessage(cible, WM_USER);
        std::this_thread::sleep_for(1ms);
      }
      while (recus < kPostes) std::this_thread::sleep_for(1ms);
      std::this_thread::sleep_for(50ms);
      boucle.PosterQuitter(3);
    });
    QWidget boite;
    TBoucleModale modale;
    resultat = modale.Executer(boite);
  });
  boucle.PosterMessage(ouvreur, WM_USER);
  EXPECT_EQ(pont->Executer(), 3);
  posteur.join();
  EXPECT_EQ(recus, kPostes);
  EXPECT_GE(tops, 2) << "the loop's timers stopped while the box was open";
  EXPECT_EQ(resultat, 2) << "a box ended by the quit answers cancel";
  EXPECT_EQ(finsExecutees, 1);
}

TEST_F(PontReel, ResultatNonNulFermeLaBoiteModale) {
  QWidget boite;
  TBoucleModale modale;
  HWND f = boucle.CreerFenetre([&](TMessage&) { modale.DefinirResultat(6); });
  boucle.SetTimer(f, 1, 20);
  EXPECT_EQ(modale.Executer(boite), 6);
  EXPECT_FALSE(boite.isVisible());
  EXPECT_FALSE(modale.EnCours());
}

// A widget that counts its paint events and can be made to throw in one.
class Compteur : public QWidget {
 public:
  int peintures = 0;
  bool lever = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    ProtegerQt([&] {
      ++peintures;
      QPainter p(this);
      p.fillRect(rect(), Qt::white);
      if (lever) throw std::runtime_error("peintre en panne");
    });
  }
};

// A server wait of 300 ms (as an order waiting for its answer runs the loop)
// keeps the window repainting, and a click that comes meanwhile is handled
// only after the wait: no command starts inside another.
TEST_F(PontReel, AttenteDuServeurRepeintEtGardeLeClicPourApres) {
  QWidget fenetre;
  auto* dessin = new Compteur;
  auto* bouton = new QPushButton("OK");
  dessin->setParent(&fenetre);
  dessin->setGeometry(0, 0, 100, 50);
  bouton->setParent(&fenetre);
  bouton->setGeometry(0, 60, 80, 24);
  fenetre.resize(200, 100);
  fenetre.show();
  int clics = 0;
  QObject::connect(bouton, &QPushButton::clicked, [&] { ++clics; });
  test_fenetre::Tourner(20ms);
  const int peinturesAvant = dessin->peintures;

  HWND f = 0;
  f = boucle.CreerFenetre([&](TMessage& m) {
    if (m.WParam == 1) dessin->update();
    if (m.WParam == 2) {
      boucle.KillTimer(f, 2);
      // As the window system delivers it: queued, handled by Qt's next turn.
      const QPointF centre(bouton->rect().center());
      for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(bouton, new QMouseEvent(type, centre, bouton->mapToGlobal(centre),
                                                            Qt::LeftButton,
                                                            type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                             : Qt::NoButton,
                                                            Qt::NoModifier));
    }
  });
  boucle.SetTimer(f, 1, 20);
  boucle.SetTimer(f, 2, 100);
  bool finie = false;
  HWND fin = boucle.CreerFenetre([&](TMessage&) { finie = true; });
  boucle.SetTimer(fin, 1, 300);
  int clicsPendant = -1;
  while (!finie) {
    if (boucle.TraiterMessages() == 0 && !finie) boucle.AttendreEvenement(-1);
  }
  clicsPendant = clics;
  boucle.KillTimer(f, 1);
  boucle.KillTimer(f, 2);
  EXPECT_EQ(clicsPendant, 0) << "a click started a command inside the wait";
  EXPECT_EQ(pont->EntreesRetenues(), 2u);
  EXPECT_GE(dessin->peintures - peinturesAvant, 5) << "the window did not repaint during the wait";
  test_fenetre::Tourner(20ms);
  EXPECT_EQ(clics, 1) << "the click held during the wait was lost";
}

// During a long operation the windows repaint, but the server's loop does
// not run (no request starts inside a base being read) and input waits.
TEST_F(PontReel, EvenementsDesFenetresSeulsSansPasseNiSaisie) {
  Compteur widget;
  auto* bouton = new QPushButton("OK", &widget);
  widget.resize(100, 60);
  widget.show();
  test_fenetre::Tourner(20ms);
  int clics = 0;
  QObject::connect(bouton, &QPushButton::clicked, [&] { ++clics; });
  int recus = 0;
  const HWND f = boucle.CreerFenetre([&](TMessage&) { ++recus; });
  boucle.PosterMessage(f, WM_USER);
  const int peintures = widget.peintures;
  widget.update();
  const QPointF centre(bouton->rect().center());
  for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(bouton, new QMouseEvent(type, centre, bouton->mapToGlobal(centre), Qt::LeftButton,
                                                        type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                         : Qt::NoButton,
                                                        Qt::NoModifier));
  const auto passes = pont->NombrePasses();
  for (int i = 0; i < 5; ++i) pont->TraiterEvenementsFenetres();
  EXPECT_GT(widget.peintures, peintures) << "the window did not repaint";
  EXPECT_EQ(recus, 0) << "the server's loop ran inside the operation";
  EXPECT_EQ(pont->NombrePasses(), passes);
  EXPECT_EQ(clics, 0) << "input started something inside the operation";
  test_fenetre::Tourner(30ms);
  EXPECT_EQ(recus, 1);
  EXPECT_EQ(clics, 1);
}

// A window opened to input (a wait window) gets its own clicks during the
// operation's windows' turns, and only there: another window's click waits
// for the operation's end, as does the open window's once it is closed, and
// a server wait started inside the turn holds the open window's input too.
TEST_F(PontReel, SeuleLaFenetreOuverteRecoitSaSaisiePendantLOperation) {
  QWidget ouverte, autre;
  auto* boutonOuvert = new QPushButton("Interrompre", &ouverte);
  auto* boutonAutre = new QPushButton("OK", &autre);
  for (QWidget* w : {&ouverte, &autre}) {
    w->resize(100, 60);
    w->show();
  }
  test_fenetre::Tourner(20ms);
  int clicsOuverte = 0, clicsAutre = 0;
  QObject::connect(boutonOuvert, &QPushButton::clicked, [&] { ++clicsOuverte; });
  QObject::connect(boutonAutre, &QPushButton::clicked, [&] { ++clicsAutre; });
  auto cliquer = [](QPushButton* bouton) {
    const QPointF centre(bouton->rect().center());
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
      QCoreApplication::postEvent(bouton, new QMouseEvent(type, centre, bouton->mapToGlobal(centre), Qt::LeftButton,
                                                          type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                           : Qt::NoButton,
                                                          Qt::NoModifier));
  };
  pont->OuvrirEntree(ouverte);
  cliquer(boutonOuvert);
  cliquer(boutonAutre);
  pont->TraiterEvenementsFenetres();
  EXPECT_EQ(clicsOuverte, 1) << "the open window's click waited for the operation's end";
  EXPECT_EQ(clicsAutre, 0) << "another window's click started something inside the operation";
  EXPECT_EQ(pont->EntreesRetenues(), 2u);

  // A server wait inside the turn holds everything, the open window's too.
  bool attenteFaite = false;
  QTimer::singleShot(0, [&] {
    cliquer(boutonOuvert);
    boucle.AttendreEvenement(5);
    attenteFaite = true;
  });
  pont->TraiterEvenementsFenetres();
  ASSERT_TRUE(attenteFaite);
  EXPECT_EQ(clicsOuverte, 1) << "a click reached the open window inside a server wait";

  pont->FermerEntree(ouverte);
  const auto retenuesAvant = pont->EntreesRetenues();
  cliquer(boutonOuvert);
  pont->TraiterEvenementsFenetres();
  EXPECT_EQ(clicsOuverte, 1) << "a closed window still took input inside the operation";
  EXPECT_EQ(pont->EntreesRetenues(), retenuesAvant + 2);

  test_fenetre::Tourner(30ms);
  EXPECT_EQ(clicsAutre, 1) << "the held click was lost";
  EXPECT_EQ(clicsOuverte, 3);
}

TEST_F(PontReel, ExceptionDUnPeintreEstRapporteeEtLaFenetreContinue) {
  Compteur widget;
  widget.resize(50, 50);
  widget.show();
  test_fenetre::Tourner(20ms);
  widget.lever = true;
  widget.repaint();
  ASSERT_EQ(rapports, (std::vector<String>{"peintre en panne"}));
  widget.lever = false;
  widget.repaint();
  EXPECT_EQ(rapports.size(), 1u);
  EXPECT_GE(widget.peintures, 2);
}

// An idle window costs nothing: with no loop timer armed, the bridge does
// not wake by itself.
TEST_F(PontReel, AuReposLePontNeSeReveillePas) {
  test_fenetre::Tourner(20ms);
  const auto avant = pont->NombrePasses();
  test_fenetre::Tourner(300ms);
  EXPECT_LE(pont->NombrePasses() - avant, 1);
}

TEST(ComposantsPossedes, LePossesseurLibereCeQuiResteDansLesDeuxOrdres) {
  QPointer<QObject> premier, second;
  {
    TComposantsPossedes possedes;
    premier = possedes.Ajouter(new QObject);
    second = possedes.Ajouter(new QWidget);
    EXPECT_EQ(possedes.Nombre(), 2u);
    delete premier.data();  // the component goes first: it leaves the list
    EXPECT_EQ(possedes.Nombre(), 1u);
  }
  EXPECT_TRUE(second.isNull()) << "the owner left a component behind";
  QObject* garde = nullptr;
  {
    TComposantsPossedes possedes;
    garde = possedes.Ajouter(new QObject);
    EXPECT_TRUE(possedes.Retirer(garde));
  }
  delete garde;  // given up: still ours, freed once
}

TEST(FenetresDesactivees, ReactiveExactementCellesQuElleADesactivees) {
  QWidget a, b, c, boite;
  for (QWidget* w : {&a, &b, &c, &boite}) w->show();
  b.setEnabled(false);
  {
    TFenetresDesactivees desactivees(&boite);
    EXPECT_EQ(desactivees.Nombre(), 2u);
    EXPECT_FALSE(a.isEnabled());
    EXPECT_FALSE(c.isEnabled());
    EXPECT_TRUE(boite.isEnabled());
  }
  EXPECT_TRUE(a.isEnabled());
  EXPECT_TRUE(c.isEnabled());
  EXPECT_FALSE(b.isEnabled()) << "a window disabled before was enabled";
}

}  // namespace

namespace {

// A widget that writes down the window messages it receives.
class Destinataire : public QWidget {
 public:
  std::vector<std::pair<UINT, WPARAM>> recus;

 protected:
  bool event(QEvent* evenement) override {
    if (evenement->type() == TEvenementMessage::Type()) {
      auto* m = static_cast<TEvenementMessage*>(evenement);
      recus.emplace_back(m->Msg, m->WParam);
      return true;
    }
    return QWidget::event(evenement);
  }
};

TEST(MessagesFenetre, PostesEtTraitesDansLOrdre) {
  Destinataire d;
  PosterMessageFenetre(&d, WM_USER + 1, 1);
  PosterMessageFenetre(&d, WM_USER + 2, 2);
  PosterMessageFenetre(&d, WM_USER + 1, 3);
  EXPECT_TRUE(d.recus.empty()) << "a posted message ran at once";
  QCoreApplication::processEvents();
  EXPECT_EQ(d.recus, (std::vector<std::pair<UINT, WPARAM>>{{WM_USER + 1, 1}, {WM_USER + 2, 2}, {WM_USER + 1, 3}}));
}

TEST(Fenetres, DessineeSansCadreNiOmbreEtAuDessusSurDemande) {
  QWidget a, b;
  DefinirFenetreDessinee(a, false);
  DefinirFenetreDessinee(b, true);
  for (QWidget* w : {&a, &b}) {
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->windowFlags() & Qt::NoDropShadowWindowHint);
  }
  EXPECT_FALSE(a.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(b.windowFlags() & Qt::WindowStaysOnTopHint);
}

// Enabled state as the screens expect it: the parent disables its
// descendants; a child disabled on its own stays so.
TEST(Fenetres, EtatActifDuParentEtDesEnfants) {
  QWidget parent;
  auto* libre = new QWidget(&parent);
  auto* desactive = new QWidget(&parent);
  desactive->setEnabled(false);
  parent.setEnabled(false);
  EXPECT_FALSE(libre->isEnabled());
  parent.setEnabled(true);
  EXPECT_TRUE(libre->isEnabled());
  EXPECT_FALSE(desactive->isEnabled());
}

// A box opened inside the test's own flow blocks it: the helper acts on it
// once it shows.
TEST(SurProchaineModale, AgitSurLaBoiteQuandElleSOuvre) {
  QWidget boite;
  TBoucleModale modale;
  test_fenetre::TSurProchaineModale action([&](QWidget& fenetre) {
    EXPECT_EQ(&fenetre, &boite);
    modale.DefinirResultat(6);
  });
  EXPECT_EQ(modale.Executer(boite), 6);
  EXPECT_TRUE(action.Fait());
}

}  // namespace
