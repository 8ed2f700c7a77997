#pragma once
// Children aligned against a side of their container, in the order the
// screens expect: top, bottom, left, right, then the one that fills what is
// left. A widget's alignment is a property of its own ("Align"); the
// container aligns its children whenever its size or its client area changes.
#include <QRect>

class QWidget;

enum TAlign { alNone = 0, alTop, alBottom, alLeft, alRight, alClient };

void DefinirAlign(QWidget& controle, TAlign align);
TAlign AlignDe(const QWidget& controle);
// Places the visible aligned children of the container inside the zone.
void AlignerEnfants(QWidget& conteneur, QRect zone);
