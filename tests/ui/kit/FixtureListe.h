#pragma once
// The lists' tests: a window holding a list, an owner that records every
// event the list raises, and mouse and key events sent straight to the
// list's viewport (the pointer of the offscreen platform does not move).
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <string>
#include <vector>

#include "ui/kit/FixtureKit.h"
#include "ui/kit/ListeChaines.h"
#include "ui/kit/Saisies.h"

namespace test_liste {

// Records the list's events as short lines ("premier 0,10", "selection").
struct TProprietaire {
  std::vector<std::string> evenements;
  bool accord = true;
  std::vector<std::int32_t> refusees;  // grid rows refused for selection

  void Brancher(TZytCustomList& l) {
    auto note = [this](std::string s) { evenements.push_back(std::move(s)); };
    auto cellule = [](TListCoord c) { return std::to_string(c.X) + "," + std::to_string(c.Y); };
    l.SurSauverPointeurs = [note](TZytCustomList&) { note("sauver"); };
    l.SurRestaurerPointeurs = [note](TZytCustomList&) { note("restaurer"); };
    l.SurAccederAuPremier = [note, cellule](TZytCustomList&, TListCoord c) { note("premier " + cellule(c)); return true; };
    l.SurAvancer = [note, cellule](TZytCustomList&, TListCoord c) { note("avancer " + cellule(c)); return true; };
    l.SurSelection = [note](TZytCustomList&) { note("selection"); };
    l.SurSuppression = [note](TZytCustomList&) { note("suppression"); };
    l.SurRequeteSelection = [this, note, cellule](TZytCustomList&, TListCoord c) {
      note("requete selection " + cellule(c));
      return std::find(refusees.begin(), refusees.end(), c.Y) == refusees.end();
    };
    l.SurRequeteSuppression = [this, note, cellule](TZytCustomList&, TListCoord c) {
      note("requete suppression " + cellule(c));
      return accord;
    };
    l.SurRequeteDeplacement = [this, note, cellule](TZytCustomList&, TListCoord c) {
      note("requete deplacement " + cellule(c));
      return accord;
    };
    l.SurDeplacement = [note](TZytCustomList&, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
      note("deplacement " + std::to_string(X) + "," + std::to_string(Y));
    };
    l.SurTerminerEdition = [note](TZytCustomList&) { note("terminer edition"); };
  }
  // The events that start with the prefix.
  std::vector<std::string> Filtre(const std::string& prefixe) const {
    std::vector<std::string> r;
    for (const auto& e : evenements)
      if (e.rfind(prefixe, 0) == 0) r.push_back(e);
    return r;
  }
  std::size_t Nombre(const std::string& prefixe) const { return Filtre(prefixe).size(); }
};

inline void Souris(TZytCustomList& l, QEvent::Type type, QPoint p, Qt::MouseButton bouton = Qt::LeftButton,
                   Qt::KeyboardModifiers m = Qt::NoModifier) {
  QWidget* v = l.viewport();
  const Qt::MouseButtons boutons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(bouton);
  QMouseEvent e(type, QPointF(p), v->mapToGlobal(QPointF(p)), type == QEvent::MouseMove ? Qt::NoButton : bouton,
                type == QEvent::MouseMove ? Qt::MouseButtons(bouton) : boutons, m);
  QApplication::sendEvent(v, &e);
}
inline void Appui(TZytCustomList& l, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier,
                  Qt::MouseButton b = Qt::LeftButton) {
  Souris(l, QEvent::MouseButtonPress, p, b, m);
}
inline void Relache(TZytCustomList& l, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier,
                    Qt::MouseButton b = Qt::LeftButton) {
  Souris(l, QEvent::MouseButtonRelease, p, b, m);
}
inline void Bouger(TZytCustomList& l, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
  Souris(l, QEvent::MouseMove, p, b);
}
inline void Clic(TZytCustomList& l, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
  Appui(l, p, m);
  Relache(l, p, m);
}
inline void DoubleClic(TZytCustomList& l, QPoint p) {
  Clic(l, p);
  Souris(l, QEvent::MouseButtonDblClick, p);
  Relache(l, p);
}
inline void Touche(QWidget& w, int touche, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& texte = {}) {
  QKeyEvent e(QEvent::KeyPress, touche, m, texte);
  QApplication::sendEvent(&w, &e);
  QKeyEvent r(QEvent::KeyRelease, touche, m, texte);
  QApplication::sendEvent(&w, &r);
}
inline void Taper(QWidget& w, const QString& texte) {
  for (QChar c : texte) Touche(w, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// The centre of a cell of the list.
inline QPoint Centre(TZytCustomList& l, int col, int lig) { return l.RectangleCellule(col, lig).center(); }

}  // namespace test_liste

// A window with a list 300 x 152 (a client area of 296 x 148 with the
// frame): rows of 24 + 1 pixels.
class FixtureListe : public FixtureKit {
 protected:
  std::unique_ptr<QWidget> fenetre;
  test_liste::TProprietaire proprietaire;

  template <class TListe>
  TListe& Creer(int largeur = 300, int hauteur = 154) {
    fenetre = std::make_unique<QWidget>();
    fenetre->resize(largeur + 40, hauteur + 40);
    auto* l = new TListe(fenetre.get());
    l->setGeometry(10, 10, largeur, hauteur);
    proprietaire.Brancher(*l);
    fenetre->show();
    // The window's activation is served while the window exists.
    test_fenetre::Pomper(*pont);
    return *l;
  }
  void TearDown() override {
    fenetre.reset();
    FixtureKit::TearDown();
  }
};
