/*
 * Routes the keys of one form ahead of its focused control. A filter on the application picks the
 * key events aimed at the form's widgets. A ShortcutOverride is only claimed, never acted on; the
 * KeyPress that follows does the work in Traiter. There the form's own handler comes first, then
 * the default and cancel buttons, then the accelerators, and a key that none of them takes goes on
 * to the control.
 */
#include "platform/ui/ClavierForme.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/ui/ProtectionQt.h"

QChar LettreAccelerateur(const QString& texte) {
  for (qsizetype i = 0; i + 1 < texte.size(); ++i)
    if (texte[i] == QLatin1Char('&')) {
      // A doubled "&" is a literal one and is stepped over whole: "A && &b" gives B. A "&" at the
      // very end gives the null character.
      if (texte[i + 1] != QLatin1Char('&')) return texte[i + 1].toUpper();
      ++i;
    }
  return {};
}

TClavierForme::TClavierForme(QWidget& forme) : QObject(&forme), forme_(forme) {
  // On the application, so that keys meant for any control of the form pass here first.
  qApp->installEventFilter(this);
}

bool TClavierForme::VeutCaracteres(const QWidget* controle) {
  if (!controle) return false;
  // Asked before the Qt types, so that a control of ours built on a line edit still decides for
  // itself.
  if (auto* notre = dynamic_cast<const IControleClavier*>(controle)) return notre->VeutCaracteres();
  return qobject_cast<const QLineEdit*>(controle) || qobject_cast<const QTextEdit*>(controle) ||
         qobject_cast<const QPlainTextEdit*>(controle) || qobject_cast<const QAbstractSpinBox*>(controle) ||
         (qobject_cast<const QComboBox*>(controle) && static_cast<const QComboBox*>(controle)->isEditable());
}

bool TClavierForme::eventFilter(QObject* objet, QEvent* evenement) {
  const bool avantRaccourci = evenement->type() == QEvent::ShortcutOverride;
  if ((evenement->type() != QEvent::KeyPress && !avantRaccourci) || !objet->isWidgetType()) return false;
  auto* cible = static_cast<QWidget*>(objet);
  // The filter sees the keys of the whole application; those of other windows, such as a dialog
  // opened over the form, must pass untouched.
  if (cible->window() != &forme_) return false;
  auto* touche = static_cast<QKeyEvent*>(evenement);
  bool pris = false;
  if (avantRaccourci) {
    // Qt's own mnemonic would take Alt+letter before the key reaches the
    // form (and click later, on a timer of its own): the form claims the
    // key, so that its routine is the one that answers.
    ProtegerQt([&] {
      const Qt::KeyboardModifiers modifs = touche->modifiers() & ~Qt::KeypadModifier;
      pris = modifs == Qt::AltModifier && touche->key() >= Qt::Key_A && touche->key() <= Qt::Key_Z &&
             BoutonAccelere(QChar(u'A' + (touche->key() - Qt::Key_A)));
    });
    // Once accepted, the key comes back as a KeyPress, and Traiter then clicks the button.
    if (pris) touche->accept();
    return pris;
  }
  ProtegerQt([&] { pris = Traiter(*touche); });
  return pris;
}

QAbstractButton* TClavierForme::BoutonAccelere(QChar lettre) const {
  for (QAbstractButton* bouton : forme_.findChildren<QAbstractButton*>())
    if (bouton->isVisible() && bouton->isEnabled() && LettreAccelerateur(bouton->text()) == lettre) return bouton;
  return nullptr;
}

bool TClavierForme::Traiter(QKeyEvent& touche) {
  if (SurTouche && SurTouche(touche)) return true;
  // Enter on the numeric pad carries the keypad modifier; without the mask it would not count as a
  // plain key.
  const Qt::KeyboardModifiers modifs = touche.modifiers() & ~Qt::KeypadModifier;
  if ((touche.key() == Qt::Key_Return || touche.key() == Qt::Key_Enter) && modifs == Qt::NoModifier &&
      BoutonParDefaut && BoutonParDefaut->isEnabled() && BoutonParDefaut->isVisible()) {
    BoutonParDefaut->click();
    return true;
  }
  if (touche.key() == Qt::Key_Escape && modifs == Qt::NoModifier && BoutonAnnuler && BoutonAnnuler->isEnabled() &&
      BoutonAnnuler->isVisible()) {
    BoutonAnnuler->click();
    return true;
  }
  const QString texte = touche.text();
  if (touche.key() >= Qt::Key_A && touche.key() <= Qt::Key_Z) {
    const QChar lettre = QChar(u'A' + (touche.key() - Qt::Key_A));
    if (modifs == Qt::AltModifier) return Accelerateur(lettre);
    // With the focus in a line edit, a plain "s" stays text; with the focus on a push button it
    // acts as the accelerator S.
    if ((modifs == Qt::NoModifier || modifs == Qt::ShiftModifier) && !VeutCaracteres(QApplication::focusWidget()))
      return Accelerateur(lettre);
  }
  return false;
}

bool TClavierForme::Accelerateur(QChar lettre) {
  QAbstractButton* bouton = BoutonAccelere(lettre);
  if (!bouton) {
    // Buttons win over our own controls when both carry the letter.
    for (QWidget* w : forme_.findChildren<QWidget*>()) {
      auto* controle = dynamic_cast<IControleClavier*>(w);
      if (controle && w->isVisible() && w->isEnabled() && LettreAccelerateur(controle->TexteAccelerateur()) == lettre) {
        controle->ActiverAccelerateur();
        return true;
      }
    }
    return false;
  }
  // Focus moves first, so that the control being left gets its focus-out before the click's action
  // runs.
  bouton->setFocus(Qt::ShortcutFocusReason);
  bouton->click();
  return true;
}
