#pragma once
// Small drawing routines shared by the skinned controls: text width, the
// parent's painting under a transparent control, gradients, hatching, a
// text that must fit, a button's picture and caption, a dotted focus frame
// and the cut-corner region of the skinned edits. None keeps state.
//
// Rectangles are the screens' (left, top, right, bottom), right and bottom
// excluded, as QRect(left, top, right - left, bottom - top).
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <vector>

#include "platform/ui/Couleurs.h"

class QPainter;
class QWidget;

class TSVRetaillageObjet {
 public:
  TSVRetaillageObjet() = delete;
  static int LargeurTexte(const QFont& police, const QString& texte);
};

class TSVDessinerObjet {
 public:
  TSVDessinerObjet() = delete;
  // The parent's background (and, when asked, its own painting) at the
  // control's place, so that a transparent control shows what lies under it.
  static void DessinerFondParent(QPainter& peintre, QWidget* controle, bool peindre);
  // n + 1 colours, n bands from the rectangle's origin, each a two-colour
  // gradient, left to right when horizontal, else top to bottom.
  static void DessinerDegrade(QPainter& peintre, const QRect& rectangle, int n, const std::vector<TColor>& couleurs,
                              bool horizontal);
  // Diagonal hatching: raises std::out_of_range for a negative coordinate.
  static void Hachurer(QImage& image, const QRect& rectangle, TColor couleur, int ecart, int longueur);
};

class TSVEcrireTexte {
 public:
  TSVEcrireTexte() = delete;
  // A centred text too wide for the rectangle is drawn left-aligned with 3
  // pixels taken off each side; one line unless word breaks are asked; no
  // accelerator prefix. Answers the rectangle the text took.
  static QRect EcrireTexte(QPainter& peintre, QRect rectangle, std::uint32_t formats, const QString& texte);
};

enum class TDispositionGlyphe { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

struct TPositionsGlyphe {
  QPoint Image, Texte;
};

// Margin -1 centres the block of picture and text.
TPositionsGlyphe CalculerDispositionGlyphe(TDispositionGlyphe disposition, const QRect& rectangle, QSize image,
                                           QSize texte, int marge, int espacement);
// State `etat` (counted from 1) of a strip of `nombreEtats` pictures and the
// caption, laid out; moved one pixel right and down when pressed.
void DessinerGlypheEtTexte(QPainter& peintre, const QRect& rectangle, int marge, bool enfonce, int etat,
                           int nombreEtats, const QImage& bande, const QString& legende, TDispositionGlyphe disposition,
                           int espacement);
// Every other pixel along the rectangle's edges (right and bottom edges at
// x = right and y = bottom), starting with the top-left one when the phase
// is on.
void DessinerCadrePointille(QPainter& peintre, const QRect& rectangle, TColor couleur, bool phase);
// The window region with rounded (kind 0) or stepped (kind 1) corners of the
// skinned edits; empty for another kind.
QRegion CreerRegionCoinsCoupes(const QWidget& controle, int genre);
