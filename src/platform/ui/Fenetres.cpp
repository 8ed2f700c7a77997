/*
 * Gives the window layers their posted message event and the flags of self-drawn windows.
 */
#include "platform/ui/Fenetres.h"

#include <QCoreApplication>
#include <QWidget>

QEvent::Type TEvenementMessage::Type() {
  // Registered once, so senders and receivers compare the same number.
  static const auto type = QEvent::Type(QEvent::registerEventType());
  return type;
}

void PosterMessageFenetre(QObject* cible, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Qt deletes a posted event after delivery, so it must come from the heap.
  QCoreApplication::postEvent(cible, new TEvenementMessage(msg, wParam, lParam));
}

void DefinirFenetreDessinee(QWidget& fenetre, bool auDessus) {
  Qt::WindowFlags drapeaux = Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
  if (auDessus) drapeaux |= Qt::WindowStaysOnTopHint;
  // Replaces all earlier flags and hides a visible window, so call this before show().
  fenetre.setWindowFlags(drapeaux);
}
