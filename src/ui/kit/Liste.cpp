/*
 * Lays out, scrolls and paints a grid with fixed columns on the left and right, fixed rows on top
 * and scrollable cells between. CalculerInfosFixes and CalculerInfosDessin derive the geometry
 * from the sizes, the options and topLeft_, and painting, hit tests and scrolling share it.
 * Setters change the state, then refresh the scroll bars and the display as needed; bar movements
 * come back through AppliquerHautGauche. Painting pulls data rows in order through callbacks and
 * gives the cells to DrawCell, which TZytDrawList forwards to its events. The selection is a
 * sorted list of data rows numbered from 1.
 */
#include "ui/kit/Liste.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>

#include "kernel/objects/Modules.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/ui/Images.h"
#include "platform/ui/MinuterieBoucle.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/Fantome.h"
#include "ui/kit/FormeKit.h"
#include "ui/kit/PiecesKit.h"
#include "ui/kit/TexteKit.h"

const char* const kTexteHorsLimites = "Position hors des limites de la grille";
// The literal is split because a hex escape takes in the hex digits that follow it, and the "e"
// after \xE9 would be read as one.
const char* const kTexteTropSupprimees = "Trop de lignes ou colonnes supprim\xE9" "es";
const char* const kTexteGrilleTropGrande = "Grille trop grande pour l'op\xE9ration";
const char* const kTexteIndiceHorsLimites = "Indice de grille hors limites";
const char* const kTexteColonnesFixes = "Le nombre de colonnes fixes doit \xEAtre inf\xE9rieur au nombre de colonnes";
const char* const kTexteLignesFixes = "Le nombre de lignes fixes doit \xEAtre inf\xE9rieur au nombre de lignes";

namespace {

constexpr TColor clHighlight = CouleurSysteme(TCouleurSysteme::Surbrillance);
constexpr TColor clHighlightText = CouleurSysteme(TCouleurSysteme::TexteSurbrillance);
constexpr TColor clWindow = CouleurSysteme(TCouleurSysteme::Fenetre);
constexpr TColor clSilver = 0xC0C0C0;
// Range of the scroll bars whatever the number of rows or columns; positions are scaled to it and
// back with MulDiv. The horizontal bar of a one-column list counts pixels instead.
constexpr std::int32_t kEchelle = 32767;
constexpr std::size_t kTailleMaximale = 0x7FFFFFD;

// (a * b) / c rounded to nearest, as the grid's scroll scaling does.
std::int32_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
  // The product is taken in 64 bits, so it does not overflow with grid-sized values. Adding half
  // the divisor rounds non-negative values: 1 * 32767 / 50 gives 655, and 655 * 50 / 32767 gives 1
  // back.
  if (c == 0) return 0;
  return std::int32_t((a * b + c / 2) / c);
}

}  // namespace

TListCoord& DerniereCelluleFantomeAModifier() {
  static TListCoord cellule{0, 0};
  return cellule;
}
TListCoord DerniereCelluleFantome() { return DerniereCelluleFantomeAModifier(); }

void DemarrerModuleListe() { TracerModule("Initialisation du module VCLListe."); }

TListTimer::TListTimer() = default;
TListTimer::~TListTimer() = default;

// ---------------------------------------------------------------- creation

TZytCustomList::TZytCustomList(QWidget* parent) : QAbstractScrollArea(parent) {
  couleurs_[0] = clHighlight;
  couleurs_[1] = clWindow;
  couleurs_[2] = clSilver;
  couleurs_[3] = 0x000000;
  couleurs_[4] = 0x000000;
  couleurs_[5] = clBlack;
  setFrameShape(QFrame::NoFrame);
  setViewportMargins(2, 2, 2, 2);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    // RecalculerDefilement sets the bars itself under this flag; without the test its own changes
    // would come back as scroll requests.
    if (defilementInterne_) return;
    ProtegerQt([&] {
      // While a cell is edited the view must not move: recalculating puts the bar back where
      // topLeft_ says.
      if (editionEnCours_) return RecalculerDefilement();
      const std::int32_t max = TopRowMaximum();
      // The inverse of the value set in RecalculerDefilement. With 1 fixed row and a highest top
      // row of 51, a bar at 16384 gives 16384 * 50 / 32767 = 25, so top row 26.
      AppliquerHautGauche({topLeft_.X, fixedRows_ + MulDiv(v, max - fixedRows_, kEchelle)});
    });
  });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    if (defilementInterne_) return;
    ProtegerQt([&] {
      if (editionEnCours_) return RecalculerDefilement();
      // A single column cannot scroll by columns, so the bar's value is used directly as a pixel
      // offset within it.
      if (colCount_ == 1) return SetDecalageHorizontal(v);
      const std::int32_t maxG = std::max(fixedCols_, colCount_ - rightFixedCols_ - 1);
      AppliquerHautGauche({fixedCols_ + MulDiv(v, maxG - fixedCols_, kEchelle), topLeft_.Y});
    });
  });
  // The owner is the nearest ancestor that is a window or a TFormeKit, so a form embedded in
  // another widget is found before the window around it.
  for (QWidget* w = parent; w; w = w->parentWidget())
    if (w->isWindow() || dynamic_cast<TFormeKit*>(w)) {
      fiche_ = w;
      break;
    }
  ChargerCurseursNommes();
  ReinitialiserCellules();
  resize(colCount_ * defaultColWidth_, rowCount_ * defaultRowHeight_);
  if (TBoucleMessages* b = BoucleCourante()) dernierCaractereMs_ = b->HorlogeBoucle().Maintenant();
}

TZytCustomList::~TZytCustomList() {
  // Sets the flag that detruit_ points to, if there is one, so code that still holds the flag can
  // tell that the list is gone.
  if (detruit_) *detruit_ = true;
  minuterie_.reset();
  LibererCurseursNommes();
}

QWidget* TZytCustomList::FicheDeLaListe(QObject* Objet) {
  auto* liste = dynamic_cast<TZytCustomList*>(Objet);
  return liste ? liste->FicheProprietaire() : nullptr;
}

void TZytCustomList::ReinitialiserCellules() {
  // The current cell, the anchor and the top left cell return to the first scrollable cell. The
  // setters of fixed rows and columns rely on this, since the old cells may now lie in the fixed
  // part. The selected rows are left alone.
  current_ = anchor_ = topLeft_ = {fixedCols_, fixedRows_};
  prefixe_.clear();
  if (TBoucleMessages* b = BoucleCourante()) dernierCaractereMs_ = b->HorlogeBoucle().Maintenant();
}

// ---------------------------------------------------------------- setters

void TZytCustomList::ChangerTaille(std::int32_t colonnes, std::int32_t lignes) {
  // The old counts are kept so that an exception, from the size limit or from growing the size
  // vectors, does not leave counts that disagree with those vectors.
  const std::int32_t ancCol = colCount_, ancLig = rowCount_;
  try {
    // Zero columns is accepted and removes the fixed ones; a negative count becomes 1. Rows are at
    // least 1.
    if (colonnes == 0) {
      fixedCols_ = rightFixedCols_ = 0;
    } else if (colonnes < 1) {
      colonnes = 1;
    }
    if (lignes < 1) lignes = 1;
    if (std::size_t(colonnes) > kTailleMaximale || std::size_t(lignes) > kTailleMaximale)
      throw EInvalidListOperation(kTexteGrilleTropGrande);
    colCount_ = colonnes;
    rowCount_ = lignes;
    // At least one column stays outside the left fixed ones: 3 fixed columns in a grid cut to 3
    // become 2. If the left and right ones together still fill the grid, the right ones are given
    // up entirely. Fixed rows may fill the grid, which then has no data row.
    if (colonnes > 0 && fixedCols_ >= colonnes) fixedCols_ = colonnes - 1;
    if (fixedCols_ + rightFixedCols_ >= colonnes) rightFixedCols_ = 0;
    if (fixedRows_ > lignes) fixedRows_ = lignes;
    // An empty vector means that the default size applies throughout. A filled one must follow the
    // count, and new entries take the default.
    if (!colWidths_.empty()) colWidths_.resize(std::size_t(colonnes), defaultColWidth_);
    if (!rowHeights_.empty()) rowHeights_.resize(std::size_t(lignes), defaultRowHeight_);
  } catch (...) {
    colCount_ = ancCol;
    rowCount_ = ancLig;
    throw;
  }
  // The cells stay within the scrollable cells.
  auto borner = [&](TListCoord& c) {
    // The upper bound is raised to the lower one because std::clamp requires them in order, and a
    // grid without scrollable cells would otherwise break that.
    c.X = std::clamp(c.X, fixedCols_, std::max(fixedCols_, colCount_ - rightFixedCols_ - 1));
    c.Y = std::clamp(c.Y, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
  };
  borner(current_);
  borner(anchor_);
  borner(topLeft_);
  topLeft_.Y = std::min(topLeft_.Y, std::max(fixedRows_, TopRowMaximum()));
  // Selected rows past the new end are dropped. With 1 fixed row and 10 rows in the grid, data
  // rows 1 to 9 exist: for 10, 10 + 1 - 1 >= 10 removes it. The order of the others is kept, as
  // the binary searches need.
  selection_.erase(std::remove_if(selection_.begin(), selection_.end(),
                                  [&](std::int32_t l) { return l + fixedRows_ - 1 >= rowCount_; }),
                   selection_.end());
  RecalculerDefilement();
  Redessiner();
}

void TZytCustomList::SetRowCount(std::int32_t v) {
  ChangerTaille(colCount_, v);
  NombreLignesChange();
}

void TZytCustomList::SetFixedCols(std::int32_t v) {
  if (v < 0) throw EInvalidListOperation(kTexteIndiceHorsLimites);
  // At least one column must remain between the left and right fixed ones.
  if (v + rightFixedCols_ >= colCount_) throw EInvalidListOperation(kTexteColonnesFixes);
  fixedCols_ = v;
  ReinitialiserCellules();
  RecalculerDefilement();
  Redessiner();
}

void TZytCustomList::SetRightFixedCols(std::int32_t v) {
  if (v < 0) throw EInvalidListOperation(kTexteIndiceHorsLimites);
  if (v + fixedCols_ > colCount_) throw EInvalidListOperation(kTexteColonnesFixes);
  rightFixedCols_ = v;
  ReinitialiserCellules();
  RecalculerDefilement();
  Redessiner();
}

void TZytCustomList::SetFixedRows(std::int32_t v) {
  if (v < 0) throw EInvalidListOperation(kTexteIndiceHorsLimites);
  // Fixed rows may equal the row count, which is how a list with no data row is represented.
  if (v > rowCount_) throw EInvalidListOperation(kTexteLignesFixes);
  fixedRows_ = v;
  ReinitialiserCellules();
  RecalculerDefilement();
  Redessiner();
}

void TZytCustomList::SetDefaultColWidth(std::int32_t v) {
  defaultColWidth_ = std::max(v, defaultMinColWidth_);
  // Widths set column by column are forgotten, and GetColWidths falls back to the new default.
  colWidths_.clear();
  RecalculerDefilement();
  Redessiner();
}

void TZytCustomList::SetDefaultRowHeight(std::int32_t v) {
  defaultRowHeight_ = v;
  rowHeights_.clear();
  RecalculerDefilement();
  Redessiner();
}

void TZytCustomList::SetDefaultMinColWidth(std::int32_t v) {
  // The default width is raised to the minimum in force before the change.
  if (defaultColWidth_ < defaultMinColWidth_) defaultColWidth_ = defaultMinColWidth_;
  // Individual widths must exist before they can be raised one by one. Lowering the minimum
  // narrows nothing, since a width is replaced only by a larger one.
  if (colWidths_.empty()) colWidths_.assign(std::size_t(colCount_), defaultColWidth_);
  defaultMinColWidth_ = v;
  for (auto& l : colWidths_) l = std::max(l, v);
  LargeursColonnesChangees();
  Redessiner();
}

void TZytCustomList::SetListLineWidth(std::int32_t v) {
  if (v == lineWidth_) return;
  lineWidth_ = v;
  RecalculerDefilement();
  Redessiner();
}

void TZytCustomList::SetOptions(TListOptions v) {
  if (v == options_) return;
  options_ = v;
  // Without tracking, a Qt scroll bar reports its value when the thumb is released rather than
  // during the drag.
  verticalScrollBar()->setTracking(v.Contient(goThumbTracking));
  horizontalScrollBar()->setTracking(v.Contient(goThumbTracking));
  Redessiner();
}

void TZytCustomList::SetZytOptions(TZytOptions v) {
  // Multiple selection makes no sense in a list without selection, so that option is removed
  // before anything is stored.
  if (v.Contient(SansSelection)) v = v.Sans(AvecMultiSelec);
  const bool nouvelleCreation = v.Contient(AvecCreation) && !zytOptions_.Contient(AvecCreation);
  // The creation row is the last fixed row, fixedRows_ - 1, so turning creation on needs at least
  // one. A row is added when the grid has none, and the current cell moves below the fixed row.
  if (nouvelleCreation && fixedRows_ == 0) {
    if (rowCount_ < 1) rowCount_ = 1;
    fixedRows_ = 1;
    ReinitialiserCellules();
  }
  zytOptions_ = v;
}

void TZytCustomList::SetBorderStyle(TBorderStyle v) {
  borderStyle_ = v;
  // The margin leaves room for the 2-pixel frame that event() paints; CalculerInfosFixes takes off
  // the same 2 pixels on both sides.
  const int m = v == TBorderStyle::bsSingle ? 2 : 0;
  setViewportMargins(m, m, m, m);
  RecalculerDefilement();
  Redessiner();
}

void TZytCustomList::SetScrollBars(TScrollStyle v) {
  scrollBars_ = v;
  RecalculerDefilement();
  Redessiner();
}

void TZytCustomList::SetColor(TColor v) {
  color_ = v;
  Redessiner();
}
void TZytCustomList::SetFixedColor(TColor v) {
  if (v == fixedColor_) return;
  fixedColor_ = v;
  Redessiner();
}
void TZytCustomList::SetCreateColor(TColor v) {
  if (v == createColor_) return;
  createColor_ = v;
  Redessiner();
}
void TZytCustomList::SetCreateBitmap(TCreateBitmap v) {
  if (v == createBitmap_) return;
  createBitmap_ = v;
  Redessiner();
}

// ---------------------------------------------------------------- colours

TColor TZytCustomList::GetCouleurSelection() const { return AvecCouleursSkin ? couleurs_[0] : clHighlight; }
// With AvecCouleursSkin the colours come from couleurs_; without it, from system colours,
// constants or the list's own properties, and the setters below then change nothing.
TColor TZytCustomList::GetCouleurFondHorsCellules() const { return AvecCouleursSkin ? couleurs_[1] : color_; }
TColor TZytCustomList::GetCouleurLignes() const { return AvecCouleursSkin ? couleurs_[2] : clSilver; }
TColor TZytCustomList::GetCouleurLignesFixes() const { return AvecCouleursSkin ? couleurs_[3] : 0x000000; }
TColor TZytCustomList::GetCouleurTexteFixe() const { return AvecCouleursSkin ? couleurs_[4] : CouleurPolice; }
TColor TZytCustomList::GetCouleurTexteCreation() const { return AvecCouleursSkin ? couleurs_[5] : CouleurPolice; }
void TZytCustomList::SetCouleurSelection(TColor v) { if (AvecCouleursSkin) couleurs_[0] = v; }
void TZytCustomList::SetCouleurFondHorsCellules(TColor v) { if (AvecCouleursSkin) couleurs_[1] = v; }
void TZytCustomList::SetCouleurLignes(TColor v) { if (AvecCouleursSkin) couleurs_[2] = v; }
void TZytCustomList::SetCouleurLignesFixes(TColor v) { if (AvecCouleursSkin) couleurs_[3] = v; }
void TZytCustomList::SetCouleurTexteFixe(TColor v) { if (AvecCouleursSkin) couleurs_[4] = v; }
void TZytCustomList::SetCouleurTexteCreation(TColor v) { if (AvecCouleursSkin) couleurs_[5] = v; }

// ---------------------------------------------------------------- sizes

std::int32_t TZytCustomList::GetColWidths(std::int32_t ACol) const {
  // An index out of range, negative included, gives the default width, as does an empty vector, so
  // the layout loops need no case of their own.
  if (ACol >= 0 && std::size_t(ACol) < colWidths_.size()) return colWidths_[std::size_t(ACol)];
  return defaultColWidth_;
}

std::int32_t TZytCustomList::GetRowHeights(std::int32_t ARow) const {
  if (ARow >= 0 && std::size_t(ARow) < rowHeights_.size()) return rowHeights_[std::size_t(ARow)];
  return defaultRowHeight_;
}

void TZytCustomList::SetColWidths(std::int32_t ACol, std::int32_t Largeur) {
  if (ACol < 0 || ACol >= colCount_) throw EInvalidListOperation(kTexteIndiceHorsLimites);
  // The first individual width fills the vector with the default, so that the other columns keep
  // their size.
  if (colWidths_.empty()) colWidths_.assign(std::size_t(colCount_), defaultColWidth_);
  colWidths_[std::size_t(ACol)] = std::max(Largeur, defaultMinColWidth_);
  Redessiner();
  LargeursColonnesChangees();
}

void TZytCustomList::SetRowHeights(std::int32_t ARow, std::int32_t Hauteur) {
  if (ARow < 0 || ARow >= rowCount_) throw EInvalidListOperation(kTexteIndiceHorsLimites);
  if (rowHeights_.empty()) rowHeights_.assign(std::size_t(rowCount_), defaultRowHeight_);
  // Unlike a column width, a height is stored as given, with no minimum.
  rowHeights_[std::size_t(ARow)] = Hauteur;
  Redessiner();
  HauteursLignesChangees();
}

void TZytCustomList::LargeursColonnesChangees() {
  RecalculerDefilement();
  if (OnColWidthsChanged) OnColWidthsChanged(*this);
}

void TZytCustomList::HauteursLignesChangees() {
  RecalculerDefilement();
  if (OnRowHeightsChanged) OnRowHeightsChanged(*this);
}

// ---------------------------------------------------------------- drawing information

void TZytCustomList::CalculerInfosFixes(TypeInfosDessinListe& I) {
  // The line's thickness is reserved as soon as either the fixed or the scrollable cells show it.
  // Both parts then use the same steps, and headers stay aligned with their columns.
  const bool vl = options_.Contient(goFixedVertLine) || options_.Contient(goVertLine);
  const bool hl = options_.Contient(goFixedHorzLine) || options_.Contient(goHorzLine);
  I.LargeurLigneVerticale = vl ? lineWidth_ : 0;
  I.LargeurLigneHorizontale = hl ? lineWidth_ : 0;
  I.LimiteColonnesFixes = 0;
  for (std::int32_t c = 0; c < fixedCols_; ++c) I.LimiteColonnesFixes += GetColWidths(c) + I.LargeurLigneVerticale;
  I.LimiteLignesFixes = 0;
  for (std::int32_t r = 0; r < fixedRows_; ++r) I.LimiteLignesFixes += GetRowHeights(r) + I.LargeurLigneHorizontale;
  // EtendueX is where the scrollable columns end and the right fixed ones begin. For a width of
  // 304 with a border, no bar, no lines and two right columns of 50: 304 - 4 - 50 - 50 = 200.
  std::int32_t etendue = width() + (AvecCouleursSkin ? I.LargeurLigneVerticale : 0);
  if (borderStyle_ == TBorderStyle::bsSingle) etendue -= 4;
  if (verticalScrollBar()->isVisibleTo(this) && verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
    etendue -= MetriquesSysteme().LargeurBarreVerticale;
  for (std::int32_t c = colCount_ - rightFixedCols_; c < colCount_; ++c) {
    const std::int32_t l = GetColWidths(c) + I.LargeurLigneVerticale;
    // When the list is too narrow, columns stop being reserved on the right before they would
    // cover the left fixed ones.
    if (etendue - l < I.LimiteColonnesFixes) break;
    etendue -= l;
  }
  I.EtendueX = etendue;
  I.DebutLignesDonnees = I.LimiteLignesFixes;
}

void TZytCustomList::CalculerInfosDessin(TypeInfosDessinListe& I) {
  CalculerInfosFixes(I);
  I.HauteurClient = viewport()->height();
  I.LargeurClient = viewport()->width();
  const std::int32_t vl = I.LargeurLigneVerticale, hl = I.LargeurLigneHorizontale;
  // Scrollable columns, then the right fixed ones when everything fits.
  std::int32_t x = I.LimiteColonnesFixes - (colCount_ == 1 ? decalage_ : 0);
  std::int32_t c = topLeft_.X;
  for (; c < colCount_ && x < I.EtendueX; ++c) x += GetColWidths(c) + vl;
  // The grid reaches the client edge when columns remain or the last one overflows; otherwise it
  // stops after the last column, and paintEvent fills the rest.
  I.LimiteGrilleX = (c < colCount_ || x > I.LargeurClient) ? I.LargeurClient : x;
  std::int32_t y = I.LimiteLignesFixes;
  std::int32_t r = topLeft_.Y;
  for (; r < rowCount_ && y < I.HauteurClient; ++r) y += GetRowHeights(r) + hl;
  I.LimiteGrilleY = (r < rowCount_ || y > I.HauteurClient) ? I.HauteurClient : y;
  // The last scrollable column that fits before EtendueX.
  const std::int32_t derniereScrollable = std::max(topLeft_.X, colCount_ - rightFixedCols_ - 1);
  // The first scrollable column counts as visible even when it is wider than the space, so
  // VisibleColCount is at least 1. With columns of 100, lines of 1 and 250 pixels free, the ends
  // fall at 101, 202 and 303: the second column is the last visible one.
  I.DerniereColonneVisible = topLeft_.X;
  I.LimiteDerniereColonne = I.LimiteColonnesFixes + GetColWidths(topLeft_.X) + vl;
  x = I.LimiteColonnesFixes - (colCount_ == 1 ? decalage_ : 0);
  for (c = topLeft_.X; c <= derniereScrollable && c < colCount_; ++c) {
    x += GetColWidths(c) + vl;
    if (x > I.EtendueX) break;
    I.DerniereColonneVisible = c;
    I.LimiteDerniereColonne = x;
  }
  I.DerniereLigneVisible = topLeft_.Y;
  I.LimiteDerniereLigne = I.LimiteLignesFixes + GetRowHeights(topLeft_.Y) + hl;
  y = I.LimiteLignesFixes;
  for (r = topLeft_.Y; r < rowCount_; ++r) {
    y += GetRowHeights(r) + hl;
    // A row still counts as whole when just the line below it falls outside. Rows of 20 with a
    // line of 1 in a height of 62 end at 21, 42 and 63, and the third is accepted because 63 <= 62
    // + 1.
    if (y > I.HauteurClient + hl) break;
    I.DerniereLigneVisible = r;
    I.LimiteDerniereLigne = y;
  }
}

std::int32_t TZytCustomList::VisibleColCount() {
  TypeInfosDessinListe I;
  CalculerInfosDessin(I);
  return I.DerniereColonneVisible - topLeft_.X + 1;
}

std::int32_t TZytCustomList::VisibleRowCount() {
  TypeInfosDessinListe I;
  CalculerInfosDessin(I);
  return I.DerniereLigneVisible - topLeft_.Y + 1;
}

std::int32_t TZytCustomList::TopRowMaximum() {
  TypeInfosDessinListe I;
  CalculerInfosFixes(I);
  const std::int32_t place = viewport()->height() - I.LimiteLignesFixes;
  // Walks up from the last row until the space is used. With 11 rows of 20, one of them fixed,
  // lines of 1 and a viewport of 105, 84 pixels are free: rows 10 to 7 take 84, row 6 would make
  // 105, so the highest top row is 7.
  std::int32_t haut = rowCount_ - 1, pris = 0;
  // Only the rows that fit at the bottom are measured.
  while (haut >= fixedRows_) {
    pris += GetRowHeights(haut) + I.LargeurLigneHorizontale;
    if (pris > place + I.LargeurLigneHorizontale) break;
    --haut;
  }
  // If even the last row does not fit, it becomes the top row; without data rows the result is
  // fixedRows_.
  return std::max(fixedRows_, std::min(rowCount_ - 1, haut + 1));
}

TListCoord TZytCustomList::CelluleDuPoint(int X, int Y, const TypeInfosDessinListe& I) {
  const TListCoord aucune{-1, -1};
  if (X < 0 || Y < 0 || X >= I.LargeurClient || Y >= I.HauteurClient) return aucune;
  const std::int32_t vl = I.LargeurLigneVerticale, hl = I.LargeurLigneHorizontale;
  std::int32_t col = -1, lig = -1;
  // Adds widths from the given start until the point is passed. The line after a column is part of
  // its step, so a click on it finds the column to its left.
  auto chercherColonne = [&](std::int32_t depart, std::int32_t fin, std::int32_t x) {
    for (std::int32_t c = depart; c < fin; ++c) {
      x += GetColWidths(c) + vl;
      if (X < x) return c;
    }
    return std::int32_t(-1);
  };
  // The right fixed columns are tested before the scrollable ones, because a scrollable column may
  // run on beneath them. They count when the grid reaches EtendueX, the condition
  // RectangleCellules uses too.
  if (X < I.LimiteColonnesFixes)
    col = chercherColonne(0, fixedCols_, 0);
  else if (X >= I.EtendueX && rightFixedCols_ > 0 && I.LimiteGrilleX >= I.EtendueX)
    col = chercherColonne(colCount_ - rightFixedCols_, colCount_, I.EtendueX);
  else if (X < I.LimiteGrilleX)
    col = chercherColonne(topLeft_.X, colCount_, I.LimiteColonnesFixes - (colCount_ == 1 ? decalage_ : 0));
  if (Y < I.LimiteLignesFixes) {
    std::int32_t y = 0;
    for (std::int32_t r = 0; r < fixedRows_; ++r) {
      y += GetRowHeights(r) + hl;
      if (Y < y) { lig = r; break; }
    }
  } else if (Y < I.LimiteGrilleY) {
    std::int32_t y = I.LimiteLignesFixes;
    for (std::int32_t r = topLeft_.Y; r < rowCount_; ++r) {
      y += GetRowHeights(r) + hl;
      if (Y < y) { lig = r; break; }
    }
  }
  // A point beyond the last column or the last row belongs to no cell, even when the other
  // coordinate was found.
  if (col < 0 || lig < 0) return aucune;
  return {col, lig};
}

TListCoord TZytCustomList::CelluleSouris(int X, int Y) {
  TypeInfosDessinListe I;
  CalculerInfosDessin(I);
  return CelluleDuPoint(X, Y, I);
}

void TZytCustomList::ColonneLigneDuPoint(int X, int Y, std::int32_t& Colonne, std::int32_t& Ligne) {
  const TListCoord c = CelluleSouris(X, Y);
  Colonne = c.X;
  Ligne = c.Y;
}

QRect TZytCustomList::RectangleCellules(std::int32_t Gauche, std::int32_t Haut, std::int32_t Droite,
                                        std::int32_t Bas) {
  // The rectangle runs from the first corner cell to the last one. If either corner is scrolled
  // away, the result is empty even when cells between them show, and callers such as
  // RedessinerLigne rely on that.
  TypeInfosDessinListe I;
  CalculerInfosDessin(I);
  const std::int32_t vl = I.LargeurLigneVerticale, hl = I.LargeurLigneHorizontale;
  // The left of a column, or -1 when it is not shown.
  auto gaucheColonne = [&](std::int32_t col, std::int32_t& g, std::int32_t& d) {
    std::int32_t x;
    if (col < fixedCols_) {
      x = 0;
      for (std::int32_t c = 0; c < col; ++c) x += GetColWidths(c) + vl;
    } else if (col >= colCount_ - rightFixedCols_ && I.LimiteGrilleX >= I.EtendueX && rightFixedCols_ > 0) {
      x = I.EtendueX;
      for (std::int32_t c = colCount_ - rightFixedCols_; c < col; ++c) x += GetColWidths(c) + vl;
    } else {
      // A column scrolled off to the left has no position. One to the right is given up once its
      // left edge reaches the client width.
      if (col < topLeft_.X) return false;
      x = I.LimiteColonnesFixes - (colCount_ == 1 ? decalage_ : 0);
      for (std::int32_t c = topLeft_.X; c < col; ++c) {
        x += GetColWidths(c) + vl;
        if (x >= I.LargeurClient) return false;
      }
    }
    g = x;
    d = x + GetColWidths(col);
    return true;
  };
  auto hautLigne = [&](std::int32_t lig, std::int32_t& h, std::int32_t& b) {
    std::int32_t y;
    if (lig < fixedRows_) {
      y = 0;
      for (std::int32_t r = 0; r < lig; ++r) y += GetRowHeights(r) + hl;
    } else {
      if (lig < topLeft_.Y) return false;
      y = I.LimiteLignesFixes;
      for (std::int32_t r = topLeft_.Y; r < lig; ++r) {
        y += GetRowHeights(r) + hl;
        if (y >= I.HauteurClient) return false;
      }
    }
    h = y;
    b = y + GetRowHeights(lig);
    return true;
  };
  std::int32_t g = 0, d = 0, h = 0, b = 0, g2 = 0, d2 = 0, h2 = 0, b2 = 0;
  if (!gaucheColonne(Gauche, g, d) || !gaucheColonne(Droite, g2, d2) || !hautLigne(Haut, h, b) ||
      !hautLigne(Bas, h2, b2))
    return QRect();
  // QRect corners are inclusive, hence the -1: a cell at 100 that is 50 wide ends at 149. The grid
  // line after the last cell is not part of the rectangle, and what exceeds the client area is
  // cut.
  QRect r(QPoint(g, h), QPoint(d2 - 1, b2 - 1));
  return r.intersected(QRect(0, 0, I.LargeurClient, I.HauteurClient));
}

QRect TZytCustomList::RectangleCellule(std::int32_t ACol, std::int32_t ARow) {
  return RectangleCellules(ACol, ARow, ACol, ARow);
}

QRect TZytCustomList::RectangleEcranCellule(std::int32_t ACol, std::int32_t ARow) {
  const QRect r = RectangleCellule(ACol, ARow);
  if (r.isEmpty()) return r;
  return QRect(viewport()->mapToGlobal(r.topLeft()), r.size());
}

void TZytCustomList::RedessinerLigne(std::int32_t ARow) {
  const QRect r = RectangleCellules(0, ARow, colCount_ - 1, ARow);
  // When the row's rectangle is empty the whole viewport is refreshed instead. Otherwise the full
  // width is, with one more pixel for the line below.
  viewport()->update(r.isEmpty() ? QRect(0, 0, viewport()->width(), viewport()->height())
                                 : QRect(0, r.top(), viewport()->width(), r.height() + 1));
}

// ---------------------------------------------------------------- scrolling

void TZytCustomList::RecalculerDefilement() {
  // Changing the bars can emit valueChanged or lay the widget out again, and both lead back here.
  // The flag stops this recursion and silences the handlers set in the constructor.
  if (defilementInterne_) return;
  defilementInterne_ = true;
  const bool vertical = scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth;
  const bool horizontal = scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth;
  // The vertical bar shows when the rows do not fit.
  const std::int32_t maxHaut = TopRowMaximum();
  // The vertical bar is decided first because it takes width from the columns, which can make the
  // horizontal one necessary. The reverse effect is not computed: maxHaut is measured before the
  // horizontal bar is set.
  const bool montrerV = vertical && maxHaut > fixedRows_;
  setVerticalScrollBarPolicy(montrerV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  TypeInfosDessinListe I;
  CalculerInfosFixes(I);
  std::int32_t total = I.LimiteColonnesFixes;
  for (std::int32_t c = fixedCols_; c < colCount_; ++c) total += GetColWidths(c) + I.LargeurLigneVerticale;
  const std::int32_t largeurClient =
      width() - (borderStyle_ == TBorderStyle::bsSingle ? 4 : 0) - (montrerV ? MetriquesSysteme().LargeurBarreVerticale : 0);
  const bool montrerH = horizontal && total > largeurClient && colCount_ > fixedCols_;
  setHorizontalScrollBarPolicy(montrerH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  QScrollBar* v = verticalScrollBar();
  v->setRange(0, montrerV ? kEchelle : 0);
  // The page step is the visible share of the scrollable rows: 10 shown out of 100 gives 10 *
  // 32767 / 100 = 3277. It is measured after the bar policies are set, as they change the
  // viewport.
  v->setPageStep(std::max(1, MulDiv(std::max(1, VisibleRowCount()), kEchelle, std::max(1, rowCount_ - fixedRows_))));
  v->setSingleStep(std::max(1, MulDiv(1, kEchelle, std::max(1, maxHaut - fixedRows_))));
  v->setValue(montrerV ? MulDiv(topLeft_.Y - fixedRows_, kEchelle, std::max(1, maxHaut - fixedRows_)) : 0);
  QScrollBar* h = horizontalScrollBar();
  if (colCount_ == 1) {
    // A single column scrolls by pixels, up to the part of it that exceeds the viewport; one step
    // is the width of a "0".
    const std::int32_t maxDec = std::max(0, GetColWidths(0) - viewport()->width());
    h->setRange(0, montrerH ? maxDec : 0);
    h->setSingleStep(QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')));
    h->setPageStep(std::max(1, viewport()->width()));
    h->setValue(decalage_);
  } else {
    const std::int32_t maxG = std::max(fixedCols_, colCount_ - rightFixedCols_ - 1);
    h->setRange(0, montrerH ? kEchelle : 0);
    h->setSingleStep(std::max(1, MulDiv(1, kEchelle, std::max(1, maxG - fixedCols_))));
    h->setPageStep(std::max(1, MulDiv(std::max(1, VisibleColCount()), kEchelle, std::max(1, colCount_ - fixedCols_))));
    h->setValue(montrerH ? MulDiv(topLeft_.X - fixedCols_, kEchelle, std::max(1, maxG - fixedCols_)) : 0);
  }
  defilementInterne_ = false;
}

// Left empty because the bars hold scaled positions, not pixel distances; the valueChanged
// handlers move the view and ask for the repaint.
void TZytCustomList::scrollContentsBy(int, int) {}

void TZytCustomList::SetDecalageHorizontal(std::int32_t Decalage) {
  const std::int32_t max = std::max(0, GetColWidths(0) - viewport()->width());
  // The offset stays within the part of column 0 that overflows, so a column that fits forces it
  // to 0.
  Decalage = std::clamp(Decalage, 0, max);
  if (Decalage == decalage_) return;
  decalage_ = Decalage;
  RecalculerDefilement();
  Redessiner();
  if (SurDecalageHorizontal) SurDecalageHorizontal(*this, decalage_);
}

void TZytCustomList::AppliquerHautGauche(TListCoord nouveau) {
  // Requests from the bars, SetLeftCol, SetTopRow and the selection code are limited here, so
  // callers may pass values out of range. ChangerTaille and resizeEvent correct topLeft_ directly
  // and send neither of the two notices below.
  const std::int32_t maxG = std::max(fixedCols_, colCount_ - rightFixedCols_ - 1);
  nouveau.X = std::clamp(nouveau.X, fixedCols_, maxG);
  nouveau.Y = std::clamp(nouveau.Y, fixedRows_, std::max(fixedRows_, TopRowMaximum()));
  if (nouveau == topLeft_) return;
  // Called while topLeft_ still holds the old cell; HautGaucheChange comes once the new one, the
  // bars and the repaint request are in place.
  AvantChangementHautGauche(topLeft_, nouveau);
  topLeft_ = nouveau;
  RecalculerDefilement();
  Redessiner();
  HautGaucheChange();
}

void TZytCustomList::SetLeftCol(std::int32_t Colonne) { AppliquerHautGauche({Colonne, topLeft_.Y}); }
void TZytCustomList::SetTopRow(std::int32_t Ligne) { AppliquerHautGauche({topLeft_.X, Ligne}); }

void TZytCustomList::DeplacerCourante(std::int32_t ACol, std::int32_t ARow, bool deplacerAncre) {
  if (ACol < 0 || ARow < 0 || ACol >= colCount_ || ARow >= rowCount_)
    throw EInvalidListOperation(kTexteIndiceHorsLimites);
  // SelectCell may refuse the move, and then neither the current cell nor the anchor changes. A
  // move that is accepted does not scroll the list.
  if (!SelectCell(ACol, ARow)) return;
  const TListCoord ancienne = current_;
  current_ = {ACol, ARow};
  if (deplacerAncre) anchor_ = current_;
  // Rows are refreshed whole, so a move along the same row needs no repaint from here.
  if (ancienne.Y != ARow) {
    RedessinerLigne(ancienne.Y);
    RedessinerLigne(ARow);
  }
}

void TZytCustomList::resizeEvent(QResizeEvent* evenement) {
  QAbstractScrollArea::resizeEvent(evenement);
  ProtegerQt([&] {
    RecalculerDefilement();
    // A taller list fits more rows, so the old top row may lie too far down. With the 11 rows of
    // 21 pixels taken in TopRowMaximum, growing from 105 to 147 pixels lowers the limit from 7 to
    // 5, and a top row of 7 becomes 5.
    topLeft_.Y = std::min(topLeft_.Y, std::max(fixedRows_, TopRowMaximum()));
  });
}

void TZytCustomList::Redessiner() {
  // A visible ghost is removed first, with its mouse capture and its flags, so any full redraw
  // ends a drag in progress.
  LibererFantomeVisible();
  viewport()->update();
  // Refreshes the widget itself, where the frame is drawn, besides the viewport that holds the
  // cells.
  update();
}

void TZytCustomList::LibererFantomeVisible() {
  TFantome* f = Fantome();
  if (f && f->isVisible()) {
    releaseMouse();
    LibererFantome();
    RestaurerHints();
    fantomeGlisse_ = fantomeHint_ = false;
  }
}

// ---------------------------------------------------------------- selection

std::int32_t TZytCustomList::LigneSelectionnee(std::int32_t Rang) const {
  // Ranks start at 1, and 0 means no such row, which cannot be confused with a data row.
  if (Rang < 1 || Rang > NombreLignesSelectionnees()) return 0;
  return selection_[std::size_t(Rang - 1)];
}

bool TZytCustomList::SelectionnerLigne(std::int32_t LigneDonnee) {
  // Inserting at the lower bound keeps the list sorted and without duplicates, as
  // EstLigneSelectionnee and RendreSelectionVisible need for their binary searches. False means
  // the row was already selected; the caller has to ask for the repaint.
  auto it = std::lower_bound(selection_.begin(), selection_.end(), LigneDonnee);
  if (it != selection_.end() && *it == LigneDonnee) return false;
  selection_.insert(it, LigneDonnee);
  return true;
}

bool TZytCustomList::EstLigneSelectionnee(std::int32_t LigneDonnee) const {
  return std::binary_search(selection_.begin(), selection_.end(), LigneDonnee);
}

void TZytCustomList::RendreSelectionVisible() {
  if (selection_.empty()) return;
  TypeInfosDessinListe I;
  CalculerInfosDessin(I);
  // The visible range is turned into data rows to compare with the selection: with 2 fixed rows,
  // grid row 5 is data row 4.
  const std::int32_t premiere = topLeft_.Y - fixedRows_ + 1, derniere = I.DerniereLigneVisible - fixedRows_ + 1;
  auto it = std::lower_bound(selection_.begin(), selection_.end(), premiere);
  // One selected row in view is enough to leave the scroll position alone; otherwise the first
  // selected row is brought in.
  if (it != selection_.end() && *it <= derniere) return;
  const std::int32_t ligne = selection_.front() + fixedRows_ - 1;
  if (ligne < topLeft_.Y) {
    AppliquerHautGauche({topLeft_.X, ligne});
  } else {
    // Scrolled so that the row is the last one shown.
    std::int32_t haut = ligne, pris = GetRowHeights(ligne) + I.LargeurLigneHorizontale;
    // One line's thickness is added because the line below the last row may fall outside, the same
    // allowance as in CalculerInfosDessin.
    const std::int32_t place = I.HauteurClient - I.LimiteLignesFixes + I.LargeurLigneHorizontale;
    while (haut > fixedRows_ && pris + GetRowHeights(haut - 1) + I.LargeurLigneHorizontale <= place) {
      --haut;
      pris += GetRowHeights(haut) + I.LargeurLigneHorizontale;
    }
    AppliquerHautGauche({topLeft_.X, haut});
  }
}

void TZytCustomList::ActualiserLignes(std::int32_t NombreLignes, std::int32_t Mode, std::int32_t PremiereLigne) {
  // The row count is set before any scrolling, because AppliquerHautGauche limits the top row by
  // it. For 20 data rows and 1 fixed row the grid has 21 rows. A PremiereLigne of 0 keeps the
  // present position, and Mode 2 then brings the selection into view.
  ChangerTaille(colCount_, NombreLignes + fixedRows_);
  NombreLignesChange();
  if (PremiereLigne != 0) AppliquerHautGauche({topLeft_.X, PremiereLigne + fixedRows_ - 1});
  if (Mode == 2) RendreSelectionVisible();
}

// ---------------------------------------------------------------- requests

bool TZytCustomList::SelectCell(std::int32_t, std::int32_t) { return true; }

bool TZytCustomList::EditionPossible() {
  return zytOptions_.Contient(AvecCreation) || zytOptions_.Contient(AvecModification);
}

void TZytCustomList::FaireModification() { if (SurModification) SurModification(*this); }
void TZytCustomList::FaireSuppression() { if (SurSuppression) SurSuppression(*this); }
void TZytCustomList::FaireDeplacement(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
  if (SurDeplacement) SurDeplacement(*this, Button, Shift, X, Y);
}

bool TZytCustomList::RequeteSuppression(TListCoord C) {
  // The option and the position are checked before the handler is asked; without a handler the
  // answer is yes. RequeteDeplacement follows the same order.
  if (!zytOptions_.Contient(AvecSuppression) || C.Y < fixedRows_ || C.X < fixedCols_) return false;
  return SurRequeteSuppression ? SurRequeteSuppression(*this, C) : true;
}

bool TZytCustomList::RequeteDeplacement(TListCoord C) {
  if (!zytOptions_.Contient(AvecDeplacement) || C.Y < fixedRows_ || C.X < fixedCols_) return false;
  return SurRequeteDeplacement ? SurRequeteDeplacement(*this, C) : true;
}

bool TZytCustomList::RequeteCreation(TListCoord C) {
  // Creation is accepted on the last fixed row alone: with one fixed row that is row 0, and with
  // none no valid row matches.
  if (!zytOptions_.Contient(AvecCreation) || C.Y != fixedRows_ - 1) return false;
  return SurRequeteCreation ? SurRequeteCreation(*this, C) : true;
}

bool TZytCustomList::RequeteModification(TListCoord C) {
  // The cell is not checked here, unlike in the other requests, so a handler may be asked about a
  // fixed cell.
  if (!zytOptions_.Contient(AvecModification)) return false;
  return SurRequeteModification ? SurRequeteModification(*this, C) : true;
}

// ---------------------------------------------------------------- painting

bool TZytCustomList::event(QEvent* evenement) {
  // Paints the list's own surface and returns without the base class, which would draw its frame.
  // The cells come separately, through paintEvent on the viewport.
  if (evenement->type() == QEvent::Paint) {
    // The list's own frame: 2 pixels, sunken.
    if (borderStyle_ == TBorderStyle::bsSingle) {
      QPainter p(this);
      QRect r = rect();
      Cadre3D(p, r, CouleurQt(clBtnShadow), CouleurQt(clBtnHighlight), 1);
      Cadre3D(p, r, CouleurQt(CouleurSysteme(TCouleurSysteme::OmbreSombre3D)),
              CouleurQt(CouleurSysteme(TCouleurSysteme::Clair3D)), 1);
    }
    return true;
  }
  if (evenement->type() == QEvent::ShortcutOverride) {
    // The list asks for the arrows, and for Enter while it edits, before
    // any form-level key.
    auto* t = static_cast<QKeyEvent*>(evenement);
    const int k = t->key();
    if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right ||
        ((k == Qt::Key_Return || k == Qt::Key_Enter) && options_.Contient(goEditing))) {
      // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead of
      // triggering a shortcut.
      t->accept();
      return true;
    }
  }
  if (evenement->type() == QEvent::KeyPress && options_.Contient(goTabs)) {
    // With goTabs, Tab is the list's key, not the focus's.
    auto* t = static_cast<QKeyEvent*>(evenement);
    if (t->key() == Qt::Key_Tab || t->key() == Qt::Key_Backtab) {
      // Called directly because QWidget::event would use Tab to move the focus before
      // keyPressEvent could see it.
      keyPressEvent(t);
      return true;
    }
  }
  return QAbstractScrollArea::event(evenement);
}

void TZytCustomList::paintEvent(QPaintEvent* evenement) {
  ProtegerQt([&] {
    QPainter p(viewport());
    canvas_ = &p;
    // canvas_ points to a painter local to this call. This guard is declared after it and so
    // destroyed first, and it clears the pointer even when a callback throws.
    struct TFin {
      QPainter*& c;
      ~TFin() { c = nullptr; }
    } fin{canvas_};
    p.setFont(font());
    // Called before the geometry is computed, so that changes it makes to the list count in this
    // paint.
    if (SurAfficherInfos) SurAfficherInfos(*this);
    TypeInfosDessinListe I;
    CalculerInfosDessin(I);
    const QRect clip = evenement->rect();
    const std::int32_t dec = colCount_ == 1 ? decalage_ : 0;
    struct TBloc {
      std::int32_t col, lig;
      int x, y, limX, limY;
      bool fixe;
      TColor fond;
      bool toujours;  // walks its rows even without a column to paint
    };
    const std::int32_t premiereDroite = colCount_ - rightFixedCols_;
    // In order: the top left corner, the header of the scrollable columns, the left fixed columns,
    // the data, the right header and the right fixed columns. The last two are skipped when there
    // are no right fixed columns.
    const TBloc blocs[] = {
        {0, 0, 0, 0, I.LimiteColonnesFixes, I.LimiteLignesFixes, true, fixedColor_, true},
        {topLeft_.X, 0, I.LimiteColonnesFixes - dec, 0, I.EtendueX, I.DebutLignesDonnees, true, fixedColor_, true},
        {0, topLeft_.Y, 0, I.LimiteLignesFixes, I.LimiteColonnesFixes, I.LimiteGrilleY, true, fixedColor_, true},
        {topLeft_.X, topLeft_.Y, I.LimiteColonnesFixes - dec, I.LimiteLignesFixes, I.EtendueX, I.LimiteGrilleY, false,
         color_, true},
        {premiereDroite, 0, I.EtendueX, 0, I.LimiteGrilleX, I.DebutLignesDonnees, true, fixedColor_,
         rightFixedCols_ != 0},
        {premiereDroite, topLeft_.Y, I.EtendueX, I.DebutLignesDonnees, I.LimiteGrilleX, I.LimiteGrilleY, true,
         fixedColor_, rightFixedCols_ != 0},
    };
    // The lines of the blocks go first, so the cells and the later fills are painted over them.
    for (const TBloc& b : blocs)
      if (b.toujours) PeindreLignesBloc(p, b.col, b.lig, b.x, b.y, b.limX, b.limY, b.fixe, b.fond);
    for (std::size_t i = 0; i < std::size(blocs); ++i) {
      const TBloc& b = blocs[i];
      if (!b.toujours) continue;
      // The scrollable blocks do not spill over the left fixed columns.
      if (i == 1 || i == 3) {
        p.setClipRect(
            QRect(I.LimiteColonnesFixes, 0, std::max(0, I.LargeurClient - I.LimiteColonnesFixes), I.HauteurClient));
      }
      PeindreBloc(p, I, b.col, b.lig, b.x, b.y, b.limX, b.limY, b.fixe, b.fond, clip);
      p.setClipping(false);
    }
    // Fills what the cells leave free: the strip between the last column and EtendueX, then the
    // full width below the last row.
    const TColor hors = GetCouleurFondHorsCellules();
    if (I.LimiteGrilleX < I.EtendueX)
      p.fillRect(QRect(I.LimiteGrilleX, 0, I.EtendueX - I.LimiteGrilleX, I.LimiteGrilleY), CouleurQt(hors));
    if (I.LimiteGrilleY < I.HauteurClient)
      p.fillRect(QRect(0, I.LimiteGrilleY, I.LargeurClient, I.HauteurClient - I.LimiteGrilleY), CouleurQt(hors));
    if (AvecCouleursSkin && zytOptions_.Contient(AvecCreation) && !(ModeEdition & 2)) PeindreLibelleCreation(p, I);
    if (!blanc_.isEmpty()) p.fillRect(blanc_, Qt::white);
    if (ligneSuperposee_ >= 0) {
      // The line of a column being sized or moved.
      QPen stylo(Qt::black, etatGrille_ == TEtatGrille::gsColMoving ? 5 : 1, Qt::DotLine);
      p.setPen(stylo);
      p.drawLine(ligneSuperposee_, 0, ligneSuperposee_, I.HauteurClient);
    }
  });
}

void TZytCustomList::PeindreLignesBloc(QPainter& p, std::int32_t col0, std::int32_t lig0, int x0, int y0, int limX,
                                       int limY, bool fixe, TColor fond) {
  TypeInfosDessinListe I;
  CalculerInfosFixes(I);
  const std::int32_t vl = I.LargeurLigneVerticale, hl = I.LargeurLigneHorizontale;
  if (vl == 0 && hl == 0) return;
  int x = x0, y = y0;
  std::int32_t c = col0, r = lig0;
  // Measures first how far the rows and columns really go, so lines stop at the last cell; a block
  // without columns or rows draws nothing.
  for (; c < colCount_ && x < limX; ++c) x += GetColWidths(c) + vl;
  for (; r < rowCount_ && y < limY; ++r) y += GetRowHeights(r) + hl;
  if (x == x0 || y == y0) return;
  TColor lignes = fixe ? GetCouleurLignesFixes() : GetCouleurLignes();
  // Silver lines would vanish on a silver ground, so a darker grey takes their place in the
  // scrollable cells.
  if (!fixe && CouleurEcran(CouleurQt(color_)) == clSilver) lignes = 0x808080;
  const bool v = fixe ? options_.Contient(goFixedVertLine) : options_.Contient(goVertLine);
  const bool h = fixe ? options_.Contient(goFixedHorzLine) : options_.Contient(goHorzLine);
  // A line's space may be reserved because the other kind of cell shows its lines; here it is then
  // filled with the ground colour.
  const QColor cv = CouleurQt(v ? lignes : fond), ch = CouleurQt(h ? lignes : fond);
  int xx = x0;
  for (c = col0; c < colCount_ && xx < limX; ++c) {
    xx += GetColWidths(c);
    if (vl) p.fillRect(QRect(xx, y0, vl, y - y0), cv);
    xx += vl;
  }
  int yy = y0;
  for (r = lig0; r < rowCount_ && yy < limY; ++r) {
    yy += GetRowHeights(r);
    // With LignesTitreUnies at 3, the spaces under rows 0 and 1 take the ground colour and row 2
    // gets the normal line, so the three look like one title.
    if (hl && fixe && r + 1 < LignesTitreUnies) {
      // Within one title area: the cells' ground between the columns' lines.
      int xc = x0;
      for (c = col0; c < colCount_ && xc < limX; ++c) {
        p.fillRect(QRect(xc, yy, GetColWidths(c), hl), CouleurQt(fond));
        xc += GetColWidths(c) + vl;
      }
    } else if (hl) {
      p.fillRect(QRect(x0, yy, x - x0, hl), ch);
    }
    yy += hl;
  }
}

void TZytCustomList::PeindreBloc(QPainter& p, const TypeInfosDessinListe& I, std::int32_t col0, std::int32_t lig0,
                                 int x0, int y0, int limX, int limY, bool fixe, TColor fond, const QRect& clip) {
  const std::int32_t vl = I.LargeurLigneVerticale, hl = I.LargeurLigneHorizontale;
  const bool creation = zytOptions_.Contient(AvecCreation);
  const std::int32_t ligneCreation = creation ? fixedRows_ - 1 : -1;
  const std::int32_t premiereDroite = colCount_ - rightFixedCols_;
  bool premiere = true, tire = false;
  int y = y0;
  for (std::int32_t r = lig0; r < rowCount_ && y < limY; ++r) {
    const int h = GetRowHeights(r);
    // Only the rows that meet the paint rectangle are pulled and painted.
    if (y + h + hl <= clip.top() || y > clip.bottom()) {
      y += h + hl;
      continue;
    }
    const bool donnee = r >= fixedRows_;
    if (donnee) {
      // The first data row met saves the data position and goes straight to its row; later ones
      // just advance by one. This holds because the rows that meet the rectangle follow one
      // another. Blocks that show data repeat the whole sequence for themselves.
      if (premiere) {
        if (SurSauverPointeurs) SurSauverPointeurs(*this);
        if (SurAccederAuPremier) SurAccederAuPremier(*this, {col0, r});
        premiere = false;
      } else if (SurAvancer) {
        SurAvancer(*this, {col0, r});
      }
      tire = true;
    }
    const bool selectionnee =
        donnee && !zytOptions_.Contient(SansSelection) && EstLigneSelectionnee(r - fixedRows_ + 1);
    int x = x0;
    for (std::int32_t c = col0; c < colCount_ && x < limX; ++c) {
      const int w = GetColWidths(c);
      const QRect cellule(x, y, w, h);
      x += w + vl;
      if (!cellule.intersects(clip)) continue;
      TListZytDrawState etat;
      if (fixe) etat = etat.Avec(gdFixed);
      if (selectionnee) etat = etat.Avec(gdSelected);
      if (DefaultZytDrawing) {
        p.setFont(font());
        TColor texte = (c >= fixedCols_ && (donnee || (creation && r == ligneCreation))) ? CouleurPolice
                                                                                        : GetCouleurTexteFixe();
        TColor brosse = fond;
        // The selection colours cover the scrollable columns; the fixed ones on both sides keep
        // their own, although their state still carries gdSelected.
        if (selectionnee && c >= fixedCols_ && c < premiereDroite) {
          brosse = GetCouleurSelection();
          texte = clHighlightText;
        } else if (creation && r == ligneCreation) {
          brosse = createColor_;
          texte = GetCouleurTexteCreation();
        }
        // Brush, pen and font are set before DrawCell, so a handler can write its text without
        // choosing colours.
        p.setBrush(CouleurQt(brosse));
        p.setPen(CouleurQt(texte));
        p.fillRect(cellule, CouleurQt(brosse));
      }
      DrawCell(c, r, cellule, etat);
      if (DefaultZytDrawing && Ctl3D && fixe && r != ligneCreation) {
        // Fixed cells get a light edge at the top and left for a raised look, drawn after DrawCell
        // so that the cell's contents do not cover it. The creation row stays flat.
        const QColor relief = CouleurQt(clBtnHighlight);
        // A row within a title area has no edge of its own at its top.
        if (r == 0 || r >= LignesTitreUnies)
          p.fillRect(QRect(cellule.left(), cellule.top(), cellule.width(), 1), relief);
        if (options_.Contient(goFixedVertLine) || c == col0)
          p.fillRect(QRect(cellule.left(), cellule.top(), 1, cellule.height()), relief);
      }
    }
    y += h + hl;
  }
  // Puts the saved data position back, and is skipped when no data row was pulled, since nothing
  // was saved then.
  if (tire && SurRestaurerPointeurs) SurRestaurerPointeurs(*this);
}

void TZytCustomList::ImageIndicateur(bool droite, QImage& image) const {
  const char* nom = createBitmap_ == TCreateBitmap::cbPlus ? "CREATIONPLUS" : droite ? "CREATIONDROITE" : "CREATIONGAUCHE";
  // Shared by the lists of the process: left arrow at 0, right arrow at 1, plus sign at 2.
  static QImage images[3];
  const int i = createBitmap_ == TCreateBitmap::cbPlus ? 2 : droite ? 1 : 0;
  // Loaded once, on first need; silver is their transparent colour.
  if (images[i].isNull()) images[i] = ImageTransparente(ImageTransparente(ChargerImage(nom)), clSilver);
  image = images[i];
}

QString TZytCustomList::LibelleCreationAffiche(QRect* rectangle) {
  if (LibelleCreationLong.empty() && LibelleCreationCourt.empty()) return QString();
  TypeInfosDessinListe I;
  CalculerInfosDessin(I);
  const std::int32_t ligne = std::max(0, fixedRows_ - 1);
  std::int32_t haut = 0;
  for (std::int32_t r = 0; r < ligne; ++r) haut += GetRowHeights(r) + I.LargeurLigneHorizontale;
  const bool derniere = I.DerniereColonneVisible == colCount_ - 1;
  // The label ends with the last column when that one is visible, otherwise at the edge of the
  // client area.
  QRect r(QPoint(0, haut), QPoint(derniere ? I.LimiteDerniereColonne - 1 : I.LargeurClient - 1,
                                  haut + GetRowHeights(ligne) - 1));
  QImage indicateur;
  if (createBitmap_ == TCreateBitmap::cbIndicators || createBitmap_ == TCreateBitmap::cbPlus)
    ImageIndicateur(false, indicateur);
  // Room for the image and 2 pixels is kept on the left: an image 10 wide moves the text by 12.
  // cbIndicators has a second image on the right, so it needs the same room there when the last
  // column shows.
  if (createBitmap_ != TCreateBitmap::cbNone && topLeft_.X == 0) r.setLeft(r.left() + indicateur.width() + 2);
  if (createBitmap_ == TCreateBitmap::cbIndicators && derniere) r.setRight(r.right() - indicateur.width() - 2);
  QFont gras = font();
  gras.setBold(true);
  const QString longue = VersQString("< " + LibelleCreationLong + " >");
  // Measured in bold, as PeindreLibelleCreation writes it. The long label must be narrower than
  // the room left, or the short one is returned.
  const bool tient = !LibelleCreationLong.empty() && QFontMetrics(gras).horizontalAdvance(longue) < r.width();
  if (rectangle) *rectangle = r;
  return tient ? longue : VersQString("< " + LibelleCreationCourt + " >");
}

void TZytCustomList::PeindreLibelleCreation(QPainter& p, const TypeInfosDessinListe&) {
  QRect r;
  const QString texte = LibelleCreationAffiche(&r);
  if (texte.isEmpty()) return;
  QFont gras = font();
  gras.setBold(true);
  p.setFont(gras);
  p.setBrush(CouleurQt(createColor_));
  p.setPen(CouleurQt(couleurs_[5]));
  RemplirEtEcrireTexte(p, r, 3, 2, texte, 0);
  p.setFont(font());
}

void TZytCustomList::PeindreFondBlanc(std::int32_t ACol, std::int32_t ARow) {
  const QRect r = RectangleCellule(ACol, ARow);
  if (r.isEmpty()) return;
  // The rectangle is kept, so later paints cover it in white too. repaint() draws at once instead
  // of waiting for the event loop, as update() would.
  blanc_ = r;
  viewport()->repaint();
}

// ---------------------------------------------------------------- TZytDrawList

void TZytDrawList::DrawCell(std::int32_t ACol, std::int32_t ARow, QRect Rect, TListZytDrawState State) {
  // Without a handler the cell keeps just the ground that PeindreBloc painted.
  if (OnDrawCell) OnDrawCell(*this, ACol, ARow, Rect, State);
}

bool TZytDrawList::SelectCell(std::int32_t ACol, std::int32_t ARow) {
  // The move is allowed unless the handler sets this to false, in which case DeplacerCourante
  // leaves the current cell where it is.
  bool peut = true;
  if (OnSelectCell) OnSelectCell(*this, ACol, ARow, peut);
  return peut;
}

void TZytDrawList::NombreLignesChange() { if (OnRowCountChanged) OnRowCountChanged(*this); }
void TZytDrawList::AvantChangementHautGauche(TListCoord A, TListCoord N) {
  // The handler receives the old and the new cell while the list still reports the old one.
  if (OnPreTopLeftChanged) OnPreTopLeftChanged(*this, A, N);
}
void TZytDrawList::ColonneDeplacee(std::int32_t De, std::int32_t Vers) {
  if (OnColumnMoved) OnColumnMoved(*this, De, Vers);
}
void TZytDrawList::LigneDeplacee(std::int32_t De, std::int32_t Vers) {
  if (OnRowMoved) OnRowMoved(*this, De, Vers);
}
void TZytDrawList::HautGaucheChange() { if (OnTopLeftChanged) OnTopLeftChanged(*this); }
