/*
 * A masked line edit that holds its text no longer than its window stays on screen. Each show
 * attaches the field as event filter to the window it then sits in, and that window's Close or
 * Hide empties it through Vider. MotDePasse therefore has to be read before the window hides.
 */
#include "platform/ui/ChampMotDePasse.h"

#include <QEvent>
#include <QKeyEvent>

#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"

TChampMotDePasse::TChampMotDePasse(QWidget* parent) : QLineEdit(parent) {
  setEchoMode(QLineEdit::Password);
  setContextMenuPolicy(Qt::NoContextMenu);
  setDragEnabled(false);
  setValidator(new TValidateurCp1252(this));
  setToolTip({});
  setWhatsThis({});
  setAccessibleDescription({});
}

TChampMotDePasse::~TChampMotDePasse() {
  if (fenetreSurveillee_) fenetreSurveillee_->removeEventFilter(this);
  Vider();
}

String TChampMotDePasse::MotDePasse() const { return DepuisQString(text()); }

void TChampMotDePasse::Vider() {
  // Overwritten before it goes, so that no copy of the text is left in the
  // field's own storage.
  setText(QString(text().size(), QChar(' ')));
  clear();
}

bool TChampMotDePasse::event(QEvent* evenement) {
  switch (evenement->type()) {
    case QEvent::ToolTip:
    case QEvent::WhatsThis:
    case QEvent::QueryWhatsThis:
      // Returning true keeps QLineEdit from handling the event; left ignored, it may still be
      // offered to the parent widget.
      evenement->ignore();
      return true;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
      // Qt's password mode copies nothing but still deletes on cut: the keys
      // of both are taken here and do nothing.
      auto* touche = static_cast<QKeyEvent*>(evenement);
      // Accepting the ShortcutOverride makes Qt deliver the key here as a KeyPress instead of
      // firing a copy or cut shortcut of the window; the KeyPress is then swallowed.
      if (touche->matches(QKeySequence::Copy) || touche->matches(QKeySequence::Cut)) {
        touche->accept();
        return true;
      }
      return QLineEdit::event(evenement);
    }
    default:
      return QLineEdit::event(evenement);
  }
}

void TChampMotDePasse::showEvent(QShowEvent* evenement) {
  ProtegerQt([&] {
    QWidget* fenetre = window();
    // The field may have been moved to another window since the last show, so the filter follows
    // it.
    if (fenetre != fenetreSurveillee_) {
      if (fenetreSurveillee_) fenetreSurveillee_->removeEventFilter(this);
      fenetreSurveillee_ = fenetre != this ? fenetre : nullptr;
      if (fenetreSurveillee_) fenetreSurveillee_->installEventFilter(this);
    }
  });
  QLineEdit::showEvent(evenement);
}

bool TChampMotDePasse::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet == fenetreSurveillee_) {
    if (evenement->type() == QEvent::Close || evenement->type() == QEvent::Hide) Vider();
    // Forgotten here, or the destructor and the next show would call removeEventFilter on a dead
    // window.
    if (evenement->type() == QEvent::Destroy) fenetreSurveillee_ = nullptr;
  }
  return QLineEdit::eventFilter(objet, evenement);
}
