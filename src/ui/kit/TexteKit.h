#pragma once
// The kit's routines that fill a cell and write text in it (the lists and
// the administration screens use them), on the painter's brush, pen and
// font. The flags are the text routine's (platform/ui/DessinTexte.h).
#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;
class QWidget;

// Writes the text with a transparent background, ampersands as they are. A
// centred text that does not fit (its width + 4 past the rectangle's + 1)
// loses 3 pixels of room each side and, unless it may break into lines,
// starts from the left. Without word break the text stays on one line.
// Answers where the text went.
QRect EcrireTexte(QPainter& canvas, const QRect& rectangle, const QString& texte, std::uint32_t formats);
// Fills the rectangle with the brush, then writes the text in it less the
// horizontal margin each side and the vertical margin at the top.
QRect RemplirEtEcrireTexte(QPainter& canvas, const QRect& rectangle, int margeHorizontale, int margeVerticale,
                           const QString& texte, std::uint32_t formats);
// Fills the rectangle with the brush and writes the text word-wrapped and
// centred in it; embossed (highlight one pixel right and down under the
// shadow colour) unless flat, where it takes the pen's colour. Answers where
// the text went (empty for an empty text).
QRect EcrireTexteCentreRelief(QPainter& canvas, const QRect& rectangle, const QString& texte, bool plat);
// Schedules a repaint of every direct child of the container.
void RafraichirEnfants(QWidget& conteneur);
