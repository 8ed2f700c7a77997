#pragma once
// The administration frames in the test process on the offscreen platform,
// over the program's own form logged in to the stand-in controller's logic
// on loopback: Qt drives the server's loop through the bridge, so the
// controller's answers and broadcasts arrive while an entry or a box is open.
// Every box is recorded and answered as the test says (AdministrationEssai).
#include <QApplication>
#include <QImage>
#include <QWidget>

#include <memory>

#include "../../admin/AdministrationEssai.h"
#include "support/ui/Fenetre.h"
#include "ui/kit/FixtureListe.h"
#include "ui/kit/InstallationKit.h"
#include "ui/kit/Saisies.h"
#include "ui/kit/ListeChaines.h"
#include "ui/skin/ListeSkin.h"
#include "ui/skin/PanelTitre.h"

namespace essai_ecrans {

using namespace test_liste;

class EcransEssai : public essai_administration::AdministrationEssai {
 public:
  void SetUp() override {
    DemarrerKit();
    AdministrationEssai::SetUp();
    pont = std::make_unique<TPontBoucleQt>(boucle);
  }
  void TearDown() override {
    fenetre.reset();
    pont.reset();
    AdministrationEssai::TearDown();
    TerminerKit();
  }
  // A window of that size holding the frame made by `fabrique`.
  template <class TCadre, class... A>
  TCadre& Montrer(int largeur, int hauteur, A&&... a) {
    fenetre = std::make_unique<QWidget>();
    fenetre->resize(largeur, hauteur);
    auto* cadre = new TCadre(fenetre.get(), std::forward<A>(a)...);
    cadre->setGeometry(0, 0, largeur, hauteur);
    fenetre->show();
    Pomper();
    return *cadre;
  }
  void Pomper() { test_fenetre::Pomper(*pont); }
  // Turns both loops until the condition holds (the controller's answers).
  bool AttendreQt(const std::function<bool()>& condition) {
    for (int i = 0; i < 400; ++i) {
      if (condition()) return true;
      test_fenetre::Tourner(std::chrono::milliseconds(5));
    }
    return condition();
  }
  // The field of the entry in progress.
  static QLineEdit& Champ() {
    QLineEdit* c = ChampSaisieSimpleCourant ? ChampSaisieSimpleCourant.data()
                   : ChampSaisieNumeriqueCourant ? ChampSaisieNumeriqueCourant.data()
                                                 : ChampSaisieImageCourant.data();
    EXPECT_NE(c, nullptr);
    return *c;
  }
  // Types into the next entry once it is open, then Enter.
  static void TaperEnsuite(const QString& texte, bool remplacer = true) {
    QMetaObject::invokeMethod(qApp, [texte, remplacer] {
      if (!ChampSaisieExiste()) return;
      if (remplacer) Champ().selectAll();
      Taper(Champ(), texte);
      Touche(Champ(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }, Qt::QueuedConnection);
  }
  // Answers the entries that open one after the other with these texts
  // (each followed by Enter), noting each entry's cell; an entry past the
  // texts is cancelled.
  void SaisirSuite(TZytCustomList& liste, std::vector<QString> textes, std::vector<TListCoord>& cellules) {
    suite_ = [this, &liste, textes, &cellules] {
      if (!ChampSaisieExiste()) return;
      const std::size_t n = cellules.size();
      cellules.push_back(liste.Courante());
      if (n >= textes.size()) return (void)TerminerSaisieEnCours(true);
      Champ().selectAll();
      Taper(Champ(), textes[n]);
      QMetaObject::invokeMethod(qApp, suite_, Qt::QueuedConnection);
      Touche(Champ(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    };
    QMetaObject::invokeMethod(qApp, suite_, Qt::QueuedConnection);
  }
  std::function<void()> suite_;

  // The colour painted at a point of the list's viewport.
  static QRgb Pixel(TZytCustomList& l, QPoint p) { return l.viewport()->grab().toImage().pixel(p); }

  std::unique_ptr<TPontBoucleQt> pont;
  std::unique_ptr<QWidget> fenetre;
};

}  // namespace essai_ecrans
