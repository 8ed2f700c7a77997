/*
 * Keeps a widget's alignment in a dynamic property and places aligned children by cutting strips
 * off a shrinking zone. DefinirAlign lays out the whole parent again at once, as one child's
 * change moves the others.
 */
#include "ui/kit/Alignement.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kPropriete = "Align";
}

void DefinirAlign(QWidget& controle, TAlign align) {
  controle.setProperty(kPropriete, int(align));
  if (QWidget* parent = controle.parentWidget()) AlignerEnfants(*parent, parent->contentsRect());
}

TAlign AlignDe(const QWidget& controle) {
  // A widget without the property counts as alNone, which no turn of the layout matches.
  const QVariant v = controle.property(kPropriete);
  return v.isValid() ? TAlign(v.toInt()) : alNone;
}

// In a zone 200 by 100, a top child 20 high leaves 80, and a left child then gets that height.
void AlignerEnfants(QWidget& conteneur, QRect zone) {
  for (TAlign tour : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (QObject* objet : conteneur.children()) {
      if (!objet->isWidgetType()) continue;
      auto* enfant = static_cast<QWidget*>(objet);
      // A child hidden on purpose takes no room; one not shown yet does.
      if (enfant->isWindow() || (enfant->isHidden() && enfant->testAttribute(Qt::WA_WState_ExplicitShowHide)) ||
          AlignDe(*enfant) != tour)
        continue;
      switch (tour) {
        case alTop:
          enfant->setGeometry(zone.left(), zone.top(), zone.width(), enfant->height());
          zone.setTop(zone.top() + enfant->height());
          break;
        case alBottom:
          // QRect's bottom is the last row inside, hence the + 1: with bottom 99, a child 20 high
          // starts at 80.
          enfant->setGeometry(zone.left(), zone.bottom() + 1 - enfant->height(), zone.width(), enfant->height());
          zone.setBottom(zone.bottom() - enfant->height());
          break;
        case alLeft:
          enfant->setGeometry(zone.left(), zone.top(), enfant->width(), zone.height());
          zone.setLeft(zone.left() + enfant->width());
          break;
        case alRight:
          enfant->setGeometry(zone.right() + 1 - enfant->width(), zone.top(), enfant->width(), zone.height());
          zone.setRight(zone.right() - enfant->width());
          break;
        default:
          enfant->setGeometry(zone);
          break;
      }
    }
  }
}
