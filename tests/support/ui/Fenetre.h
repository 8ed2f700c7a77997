#pragma once
// Scripted input and pumping for the window tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/loop/BoucleMessages.h"
#include "platform/ui/PontBoucleQt.h"

namespace test_fenetre {

// Acts on the next modal window once it is shown: a box opened inside a
// handler blocks the test's own flow, so the test says beforehand what to
// do with it. The action runs from Qt's loop, inside the box's own loop.
class TSurProchaineModale : public QObject {
 public:
  explicit TSurProchaineModale(std::function<void(QWidget&)> action) : action_(std::move(action)) {
    qApp->installEventFilter(this);
  }
  ~TSurProchaineModale() override { qApp->removeEventFilter(this); }
  bool Fait() const { return fait_; }

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override {
    if (!fait_ && evenement->type() == QEvent::Show && objet->isWidgetType()) {
      auto* fenetre = static_cast<QWidget*>(objet);
      if (fenetre->isWindow() && fenetre->isModal()) {
        fait_ = true;
        QPointer<QWidget> garde(fenetre);
        QMetaObject::invokeMethod(
            this, [this, garde] { if (garde) action_(*garde); }, Qt::QueuedConnection);
      }
    }
    return false;
  }

 private:
  std::function<void(QWidget&)> action_;
  bool fait_ = false;
};

// Runs both loops until neither has anything ready (the loop's clock does
// not move).
inline void Pomper(TPontBoucleQt& pont) {
  for (int i = 0; i < 1000; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    pont.Passe();
    if (!pont.Boucle().MessagesEnAttente() && pont.Boucle().DelaiProchainTimer() != 0) break;
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Advances the loop's fixed clock, then pumps both loops.
inline void AvancerEtPomper(THorlogeManuelle& horloge, TPontBoucleQt& pont, std::int64_t millisecondes) {
  horloge.Avancer(millisecondes);
  Pomper(pont);
}

// Runs Qt's loop for a moment of real time (for what arrives by itself), as
// the program's loop runs: it sleeps when it has nothing to do.
inline void Tourner(std::chrono::milliseconds duree) {
  QEventLoop boucle;
  QTimer::singleShot(duree, &boucle, &QEventLoop::quit);
  boucle.exec();
}

// A window test's loop on a clock that moves only when the test says,
// driven by Qt through the bridge; the loop is the current one meanwhile.
class TBoucleFixe : public ::testing::Test {
 protected:
  THorlogeManuelle horloge;
  TBoucleMessages boucle{horloge};
  std::unique_ptr<TPontBoucleQt> pont;

  void SetUp() override {
    DefinirBoucleCourante(&boucle);
    pont = std::make_unique<TPontBoucleQt>(boucle);
  }
  void TearDown() override {
    pont.reset();
    DefinirBoucleCourante(nullptr);
  }
};

}  // namespace test_fenetre
