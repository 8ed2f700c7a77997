// How the list answers the mouse and the keyboard: selecting rows with the
// owner's consent, the deletion and move drags with their ghost, the keys,
// the incremental search, the wheel, the context menu and the title hints.
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "platform/loop/BoucleMessages.h"
#include "platform/ui/MinuterieBoucle.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/Fantome.h"
#include "ui/kit/HintKit.h"
#include "ui/kit/Liste.h"
#include "ui/kit/PiecesKit.h"
#include "ui/kit/Saisies.h"

namespace {

// A key that comes more than this many milliseconds after the last one starts a new search prefix;
// one exactly 1000 ms later still extends it.
constexpr std::int64_t kPauseRechercheMs = 1000;
// At this size further characters are no longer appended, but SurParseur is still asked again with
// the unchanged prefix.
constexpr int kPrefixeMax = 20;
// The test is strict: a waiting drag starts early once the pointer is 6 pixels away on either
// axis.
constexpr int kDistanceGlissement = 5;
// Stands in for an empty ghost text. mouseMoveEvent leaves a ghost with an empty caption where it
// is, so a drag without a text would otherwise not follow the pointer.
const String kDouzeBlancs(12, ' ');

// Reads the loop's clock, or gives 0 when there is no current loop; the time differences are then
// 0 and a search prefix does not expire.
std::int64_t MaintenantMs() {
  TBoucleMessages* b = BoucleCourante();
  return b ? b->HorlogeBoucle().Maintenant() : 0;
}

}  // namespace

// ---------------------------------------------------------------- selection

void TZytCustomList::NotifierSelection() {
  if (SurSelection) SurSelection(*this);
  if (SurAfficherInfos) SurAfficherInfos(*this);
}

// Swaps goEditing and goRangeSelect in one step, so that after this call exactly one of the two is
// set.
void TZytCustomList::OptionsEdition(bool edition) {
  options_ = edition ? options_.Sans(goRangeSelect).Avec(goEditing) : options_.Sans(goEditing).Avec(goRangeSelect);
}

// selection_ holds data rows counted from 1, while ARow is a grid row: with fixedRows_ at 2, grid
// row 4 is data row 3, and 3 + 2 - 1 gives 4 back. A refused request leaves the old selection
// untouched and notifies nobody.
void TZytCustomList::SelectionnerSeule(std::int32_t ACol, std::int32_t ARow) {
  if (ARow < fixedRows_ || !RequeteSelection({ACol, ARow})) return;
  // The old rows must be redrawn before the assignment below, which loses their numbers.
  for (std::int32_t l : selection_) RedessinerLigne(l + fixedRows_ - 1);
  selection_.assign(1, ARow - fixedRows_ + 1);
  RedessinerLigne(ARow);
  NotifierSelection();
}

// Same replacement as SelectionnerSeule, but without the owner's consent, the test for a fixed row
// or the notification; the caller answers for all three, as LancerModification does.
void TZytCustomList::SelectionnerSeuleSansDemander(std::int32_t ARow) {
  for (std::int32_t l : selection_) RedessinerLigne(l + fixedRows_ - 1);
  selection_.assign(1, ARow - fixedRows_ + 1);
  RedessinerLigne(ARow);
}

// Selects the range between the clicked row and one end of the present selection. With data rows 3
// and 7 selected, a click on 10 offers 3 to 10, on 1 offers 1 to 7, and on 5 offers 5 to 7. An
// empty selection or a row already selected changes nothing.
void TZytCustomList::Etendre(std::int32_t ACol, std::int32_t ARow) {
  const std::int32_t C = ARow - fixedRows_ + 1;
  if (selection_.empty() || EstLigneSelectionnee(C)) return;
  const std::int32_t F = selection_.front(), L = selection_.back();
  const std::int32_t de = C > L ? F : C, a = C > L ? C : L;
  // F and L were read first because the selection is emptied here. Each row of the range is then
  // offered to the owner, so refused rows leave gaps and a refusal of them all leaves the
  // selection empty.
  selection_.clear();
  // Rows are offered in order and appended, so the vector stays sorted in
  // one pass.
  selection_.reserve(std::size_t(a - de + 1));
  for (std::int32_t l = de; l <= a; ++l)
    if (RequeteSelection({ACol, l + fixedRows_ - 1})) selection_.push_back(l);
  viewport()->update();
  NotifierSelection();
}

// Adds or removes one row and keeps the others. The binary search relies on selection_ being
// sorted. Only adding asks for consent; a refusal returns before the redraw and the notification.
void TZytCustomList::Basculer(std::int32_t ACol, std::int32_t ARow) {
  ModeEdition = 0;
  OptionsEdition(false);
  const std::int32_t l = ARow - fixedRows_ + 1;
  auto it = std::lower_bound(selection_.begin(), selection_.end(), l);
  if (it != selection_.end() && *it == l) {
    selection_.erase(it);
  } else {
    if (!RequeteSelection({ACol, ARow})) return;
    SelectionnerLigne(l);
  }
  RedessinerLigne(ARow);
  NotifierSelection();
}

// The gate for selecting by mouse or keyboard. While an entry is running, the request ends that
// entry and is itself refused, so the first click or key does not also move the selection. Fixed
// rows and columns are refused without asking the owner; with no handler the other cells are
// accepted.
bool TZytCustomList::RequeteSelection(TListCoord C) {
  if (editionEnCours_) {
    TerminerSaisieEnCours(false);
    return false;
  }
  if (zytOptions_.Contient(SansSelection) || C.Y < fixedRows_ || C.X < fixedCols_) return false;
  return SurRequeteSelection ? SurRequeteSelection(*this, C) : true;
}

// ---------------------------------------------------------------- hints

void TZytCustomList::SuspendreHints() {
  // A second call must do nothing: it would save the ShowHint already set to false, and
  // RestaurerHints would then leave the owner's hints off.
  if (hintsSuspendus_) return;
  hintsSuspendus_ = true;
  showHintSauve_ = ShowHint;
  ShowHint = false;
  Hint.clear();
  AnnulerHintApplication();
}

// Does nothing unless the hints are suspended, so the release and leave handlers can call it
// without knowing whether a ghost was open.
void TZytCustomList::RestaurerHints() {
  if (!hintsSuspendus_) return;
  hintsSuspendus_ = false;
  ShowHint = showHintSauve_;
}

bool TZytCustomList::EstCelluleTitre(std::int32_t ARow) const {
  if (ARow == 0) return true;
  // With AvecCreation the last fixed row is the creation row and not a title. With fixedRows_ at
  // 2, rows 0 and 1 are titles without the option, and only row 0 with it. Row 0 counts as a title
  // in either case.
  const std::int32_t limite = zytOptions_.Contient(AvecCreation) ? fixedRows_ - 1 : fixedRows_;
  return ARow >= 0 && ARow < limite;
}

// An empty text means that the cell has no hint: OuvrirHintTitre then opens nothing and
// SuivreHintTitre treats the cell as one without a title.
void TZytCustomList::TexteHintCellule(std::int32_t ACol, std::int32_t ARow, String& Texte) {
  Texte = OnZytHint ? OnZytHint(*this, ACol, ARow) : String();
}

// Puts the ghost above the cell from its middle with skin colours, over the cell when the list is
// too low, and just under the cell otherwise. Too low means less than one default row beyond the
// fixed ones: with 2 fixed rows of 20 pixels, a height below 60.
void TZytCustomList::PlacerHintTitre(std::int32_t ACol, std::int32_t ARow) {
  TFantome* f = Fantome();
  if (!f) return;
  const QRect cellule = RectangleCellule(ACol, ARow);
  QPoint point;
  if (AvecCouleursSkin) {
    point = QPoint(cellule.left() + cellule.width() / 2, cellule.top() - f->height());
  } else if (height() < (fixedRows_ + 1) * defaultRowHeight_) {
    point = cellule.topLeft();
  } else {
    point = cellule.topLeft() + QPoint(0, GetRowHeights(ARow));
  }
  f->raise();
  PlacerFantome(viewport()->mapToGlobal(point), true);
}

// The text is fetched first, so a title without one leaves the hints and the mouse alone. Once
// open, the ghost holds the mouse grab until the right button is released or the pointer leaves
// the titles.
void TZytCustomList::OuvrirHintTitre(std::int32_t ACol, std::int32_t ARow) {
  String texte;
  TexteHintCellule(ACol, ARow, texte);
  if (texte.empty()) return;
  SuspendreHints();
  TInfosListeFantome infos;
  infos.AvecCouleursSkin = AvecCouleursSkin;
  infos.ModeEdition = ModeEdition;
  infos.DefaultColWidth = defaultColWidth_;
  infos.DefaultRowHeight = defaultRowHeight_;
  infos.Police = font();
  TFantome* f = CreerFantomeInfo(infos);
  f->Caption = VersQString(texte);
  PlacerHintTitre(ACol, ARow);
  grabMouse();
  f->show();
  fantomeHint_ = true;
}

// Changes the cursor over a title that has a text, but never opens a ghost: it only refills or
// hides the one OuvrirHintTitre opened.
void TZytCustomList::SuivreHintTitre(int x, int y) {
  const TListCoord c = CelluleSouris(x, y);
  String texte;
  if (c.X >= 0 && EstCelluleTitre(c.Y)) TexteHintCellule(c.X, c.Y, texte);
  if (!texte.empty()) {
    // The cursor is saved once, on entering the titles; saving it at each move would store the
    // hint cursor itself and lose the one to restore.
    if (!curseurTitre_) {
      curseurSauve_ = viewport()->cursor();
      curseurTitre_ = true;
    }
    viewport()->setCursor(CurseurEcran(CurseurHintTitre()));
    TFantome* f = Fantome();
    // Comparing captions spares a new placement at each move inside the same title.
    if (fantomeHint_ && f && f->Caption != VersQString(texte)) {
      f->Caption = VersQString(texte);
      PlacerHintTitre(c.X, c.Y);
      grabMouse();
      f->show();
      f->update();
    }
    return;
  }
  if (curseurTitre_) {
    viewport()->setCursor(curseurSauve_);
    curseurTitre_ = false;
  }
  if (fantomeHint_) {
    if (TFantome* f = Fantome()) {
      f->hide();
      // The caption is cleared as well as hidden, so that coming back to the same title differs
      // from it and shows the ghost again.
      f->Caption.clear();
    }
    releaseMouse();
    // Off the titles but still inside the viewport the ghost is only hidden, ready for another
    // title; outside it is freed and the hints come back.
    if (!viewport()->rect().contains(x, y)) {
      LibererFantome();
      RestaurerHints();
      fantomeHint_ = false;
    }
  }
}

// ---------------------------------------------------------------- drags

void TZytCustomList::ArmerMinuterie(QPoint ecran, TListCoord cellule, std::uint32_t ms) {
  // Replaces a timer already waiting. The press point and cell are kept with it because the drag
  // starts later, with no mouse event at hand.
  minuterie_ = std::make_unique<TListTimer>();
  minuterie_->Point = ecran;
  minuterie_->Cellule = cellule;
  // The pressed cell counts as already shown, so mouseMoveEvent asks for a new ghost text only
  // once the pointer reaches another cell.
  DerniereCelluleFantomeAModifier() = cellule;
  minuterie_->Minuterie = std::make_unique<TMinuterieBoucle>();
  minuterie_->Minuterie->SurTop = [this] { ProtegerQt([this] { DebutGlissement(); }); };
  minuterie_->Minuterie->Demarrer(ms, true);
}

// A button released before the drag starts cancels it here, since DebutGlissement does nothing
// without a timer.
void TZytCustomList::LibererMinuterie() { minuterie_.reset(); }

// Without the owner's handler the ghost is navy inside the viewport; outside it is red for a
// deletion (ModeEdition 4) and green for a move.
void TZytCustomList::ColorerFantomeGlisse(QPoint ecran) {
  TFantome* f = Fantome();
  if (!f) return;
  TColor fond = f->Couleur, forme = f->CouleurTexte;
  if (SurAccederCouleursFantome) {
    SurAccederCouleursFantome(*this, fond, forme);
  } else {
    const bool dedans = viewport()->rect().contains(viewport()->mapFromGlobal(ecran));
    fond = dedans ? clNavy : (ModeEdition == 4 ? clRed : clGreen);
    forme = clWhite;
  }
  f->Couleur = fond;
  f->CouleurTexte = forme;
  f->update();
}

// Reached from the timer or, earlier, from a move beyond kDistanceGlissement. Taking the timer out
// of minuterie_ makes a second call return at once, even while the owner is being asked below.
void TZytCustomList::DebutGlissement() {
  if (!minuterie_) return;
  // The timer goes at the end of this call whatever happens.
  std::unique_ptr<TListTimer> minuterie = std::move(minuterie_);
  minuterie->Minuterie->Arreter();
  const TListCoord cellule = minuterie->Cellule;
  // ModeEdition, set by the press, picks the question: 4 asks for a deletion, 64 for a move, and
  // another value starts no drag. The owner is asked before hints or ghost are touched, so a
  // refusal has nothing to undo.
  const bool accord = (ModeEdition == 4 && RequeteSuppression(cellule)) ||
                      (ModeEdition == 64 && RequeteDeplacement(cellule));
  if (!accord) return;
  SuspendreHints();
  fantomeGlisse_ = true;
  TInfosListeFantome infos;
  infos.AvecCouleursSkin = AvecCouleursSkin;
  infos.ModeEdition = ModeEdition;
  infos.DefaultColWidth = defaultColWidth_;
  infos.DefaultRowHeight = defaultRowHeight_;
  infos.Police = font();
  TFantome* f = CreerFantomeSelection(infos);
  String texte = SurAccederInfoFantome ? SurAccederInfoFantome(*this, cellule.X, cellule.Y) : String();
  if (texte.empty()) texte = kDouzeBlancs;
  f->Caption = VersQString(texte);
  f->raise();
  if (showZytLigne_ && SurAccederInfoFantome) {
    ColorerFantomeSelonPosition(minuterie->Point, viewport()->mapFromGlobal(minuterie->Point), viewport()->width(),
                                viewport()->height());
  } else {
    // The colour follows the last pointer position kept by viewportEvent, while the ghost first
    // appears at the press point.
    ColorerFantomeGlisse(sourisEcran_);
    PlacerFantome(minuterie->Point, false);
  }
  f->show();
}

// ---------------------------------------------------------------- column sizing and moving

bool TZytCustomList::SurLigneTaille(int x, int y, std::int32_t& colonne, int& bord) {
  // Finds the column whose right separator lies under the pointer, within the title band only. It
  // also gives the column's left edge, from which the release computes the new width.
  if (!options_.Contient(goColSizing)) return false;
  TypeInfosDessinListe I;
  CalculerInfosDessin(I);
  if (y >= I.LimiteLignesFixes || x < I.LimiteColonnesFixes) return false;
  const int zone = std::max(I.LargeurLigneVerticale, 7);
  // A single column can be shifted by decalage_ pixels, so its left edge must be moved by as much.
  int gauche = I.LimiteColonnesFixes - (colCount_ == 1 ? decalage_ : 0);
  for (std::int32_t c = topLeft_.X; c < colCount_ && gauche < I.EtendueX; ++c) {
    const int ligne = gauche + GetColWidths(c);
    const int milieu = ligne + I.LargeurLigneVerticale / 2;
    if (std::abs(x - milieu) <= zone / 2 && (ligne <= I.EtendueX || c + 1 < colCount_)) {
      colonne = c;
      bord = gauche;
      return true;
    }
    gauche = ligne + I.LargeurLigneVerticale;
  }
  return false;
}

// ---------------------------------------------------------------- mouse

bool TZytCustomList::viewportEvent(QEvent* evenement) {
  switch (evenement->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      // Kept for a drag started by the timer, which has no event to read the pointer from.
      sourisEcran_ = static_cast<QMouseEvent*>(evenement)->globalPosition().toPoint();
      break;
    default:
      break;
  }
  return QAbstractScrollArea::viewportEvent(evenement);
}

void TZytCustomList::mousePressEvent(QMouseEvent* e) {
  ProtegerQt([&] {
    // detruit tells, after the calls into the owner's code, whether the list still exists; once it
    // is true no member may be touched.
    bool detruit = false;
    detruit_ = &detruit;
    struct TGarde {
      bool& d;
      bool** p;
      // Withdraws the pointer to the local flag before that flag goes out of scope, except when
      // the list is gone, since detruit_ went with it.
      ~TGarde() { if (!d) *p = nullptr; }
    } garde{detruit, &detruit_};
    const int X = int(e->position().x()), Y = int(e->position().y());
    const bool doubleClic = e->type() == QEvent::MouseButtonDblClick;
    modificationLancee_ = false;
    // A click while a field is open only closes the field; it selects nothing and does not reach
    // OnMouseDown.
    if (ChampSaisieExiste()) {
      TerminerChampSaisie(true);
      return;
    }
    if (SaisieEnCours() || editionEnCours_) {
      setFocus(Qt::MouseFocusReason);
      return;
    }
    if (e->button() == Qt::LeftButton && fantomeHint_) return;
    prefixe_.clear();
    setFocus(Qt::MouseFocusReason);
    // The focus may not have come to the list; the press is then dropped before it changes a
    // selection.
    if (window()->focusWidget() != this) {
      releaseMouse();
      return;
    }
    if (e->button() == Qt::RightButton) {
      if (showZytHint_ && AvecHintsTitres()) {
        const TListCoord c = CelluleSouris(X, Y);
        if (c.X >= 0 && EstCelluleTitre(c.Y)) OuvrirHintTitre(c.X, c.Y);
      }
    } else if (e->button() == Qt::LeftButton) {
      std::int32_t colonne = 0;
      int bord = 0;
      // Tested before the cell, because the separator zone overlaps the titles and a press there
      // must not start a column move.
      if (SurLigneTaille(X, Y, colonne, bord)) {
        etatGrille_ = TEtatGrille::gsColSizing;
        tailleColonne_ = colonne;
        tailleDebut_ = bord;
        ligneSuperposee_ = X;
        viewport()->update();
        return;
      }
      TypeInfosDessinListe I;
      CalculerInfosDessin(I);
      const TListCoord c = CelluleDuPoint(X, Y, I);
      if (c.Y == -1 || Y >= I.LimiteGrilleY) return;
      const Qt::KeyboardModifiers m = e->modifiers();
      const bool ctrl = m & Qt::ControlModifier, alt = m & Qt::AltModifier, shift = m & Qt::ShiftModifier;
      const bool donnee = c.Y >= fixedRows_ && c.X >= fixedCols_;
      // Only a double click without modifiers opens a modification. The flag set below keeps
      // mouseDoubleClickEvent from raising OnDblClick a second time, as this class's
      // LancerModification raises it itself.
      if (doubleClic && !ctrl && !alt && !shift && c.Y >= fixedRows_ && zytOptions_.Contient(AvecModification) &&
          Editable) {
        if (!EstLigneSelectionnee(c.Y - fixedRows_ + 1)) SelectionnerSeule(c.X, c.Y);
        if (detruit) return;
        modificationLancee_ = true;
        LancerModification(c.X, c.Y);
        return;
      }
      if (c.X < fixedCols_ || c.Y < fixedRows_) {
        // The creation row is also a fixed row, so it must be tested before the column move, which
        // would otherwise take the click.
        if (zytOptions_.Contient(AvecCreation) && Editable && c.Y == fixedRows_ - 1) {
          LancerCreation(c.X, c.Y);
          return;
        }
        if (c.Y < fixedRows_ && c.X >= fixedCols_ && options_.Contient(goColMoving)) {
          etatGrille_ = TEtatGrille::gsColMoving;
          // Start and target are equal at first, so a press and release without a move changes no
          // order.
          deplacementDe_ = deplacementVers_ = c.X;
        } else if (c.X < fixedCols_ && c.Y >= fixedRows_ && options_.Contient(goRowMoving)) {
          etatGrille_ = TEtatGrille::gsRowMoving;
          deplacementDe_ = deplacementVers_ = c.Y;
        }
      } else if (donnee || c.Y >= fixedRows_) {
        ModeEdition = 0;
        OptionsEdition(false);
        if (!(ctrl && alt)) DeplacerCourante(c.X, c.Y, !shift);
        if (detruit) return;
        // Read before the branches below change the selection. Without AvecMultiSelec a toggle is
        // taken only on a selected row, so it can only deselect; on another row the click selects
        // that row alone.
        const bool selectionnee = EstLigneSelectionnee(c.Y - fixedRows_ + 1);
        if (ctrl && alt) {
          if (zytOptions_.Contient(AvecDeplacement)) {
            ModeEdition = 64;
            ArmerMinuterie(e->globalPosition().toPoint(), c, 10);
          }
        } else if (shift && zytOptions_.Contient(AvecMultiSelec)) {
          Etendre(c.X, c.Y);
        } else if ((ctrl || zytOptions_.Contient(AvecToggle)) &&
                   (zytOptions_.Contient(AvecMultiSelec) || selectionnee)) {
          Basculer(c.X, c.Y);
        } else {
          SelectionnerSeule(c.X, c.Y);
          if (detruit) return;
          // A plain click also prepares the deletion drag, which starts after 400 ms or a move
          // beyond the drag distance. The Ctrl+Alt move above waits only 10 ms.
          if (Editable && zytOptions_.Contient(AvecSuppression)) {
            ModeEdition = 4;
            ArmerMinuterie(e->globalPosition().toPoint(), c, 400);
          }
        }
        if (detruit) return;
        if (OnClick) OnClick(*this);
        if (detruit) return;
      }
    }
    if (!fantomeHint_ && isVisible()) setFocus(Qt::MouseFocusReason);
    try {
      if (OnMouseDown) OnMouseDown(*this, e->button(), e->modifiers(), X, Y);
    } catch (...) {
      // A move that began is dropped with its line.
      if (!detruit && (etatGrille_ == TEtatGrille::gsColMoving || etatGrille_ == TEtatGrille::gsRowMoving)) {
        etatGrille_ = TEtatGrille::gsNormal;
        ligneSuperposee_ = -1;
        viewport()->update();
      }
      throw;
    }
  });
}

// Qt sends this event in place of the second press, so the whole press handling runs here too. The
// list may be destroyed by it, hence the guard before its members are read.
void TZytCustomList::mouseDoubleClickEvent(QMouseEvent* e) {
  QPointer<TZytCustomList> garde(this);
  mousePressEvent(e);
  if (garde && !modificationLancee_ && e->button() == Qt::LeftButton && OnDblClick)
    ProtegerQt([&] { OnDblClick(*this); });
}

void TZytCustomList::mouseMoveEvent(QMouseEvent* e) {
  // The states are tried in order: a ghost being dragged, a drag still waiting, a sizing, a move,
  // then plain hovering. OnMouseMove is called after whichever applied.
  ProtegerQt([&] {
    const int X = int(e->position().x()), Y = int(e->position().y());
    const QPoint ecran = e->globalPosition().toPoint();
    if (fantomeGlisse_) {
      TFantome* f = Fantome();
      if (showZytLigne_ && SurAccederInfoFantome) {
        const TListCoord c = CelluleSouris(X, Y);
              // The owner is asked for a text only when the cell changes; the colour and position
              // below follow each move.
              if (f && !(c == DerniereCelluleFantomeAModifier())) {
          DerniereCelluleFantomeAModifier() = c;
          f->hide();
          String texte = SurAccederInfoFantome(*this, c.X, c.Y);
          if (texte.empty()) texte = kDouzeBlancs;
          f->Caption = VersQString(texte);
          f->show();
        }
        ColorerFantomeSelonPosition(ecran, QPoint(X, Y), viewport()->width(), viewport()->height());
      } else if (f && !f->Caption.isEmpty()) {
        ColorerFantomeGlisse(ecran);
        PlacerFantome(ecran, false);
      }
    } else if (minuterie_) {
      const QPoint d = ecran - minuterie_->Point;
      if (std::abs(d.x()) > kDistanceGlissement || std::abs(d.y()) > kDistanceGlissement) DebutGlissement();
    } else if (etatGrille_ == TEtatGrille::gsColSizing) {
      // The line stays at least one pixel right of the column's left edge, so the preview never
      // shows a negative width.
      ligneSuperposee_ = std::max(X, tailleDebut_ + 1);
      viewport()->update();
    } else if (etatGrille_ == TEtatGrille::gsColMoving) {
      // Y is capped at 1 so that the title row is used even when the pointer slips down over the
      // data.
      const TListCoord c = CelluleSouris(X, std::min(Y, 1));
      if (c.X >= fixedCols_) {
        deplacementVers_ = c.X;
        const QRect r = RectangleCellule(c.X, 0);
        // The line marks where the column will land: after the target when it moves right, before
        // it when it moves left, as the erase and insert of the release do.
        ligneSuperposee_ = c.X > deplacementDe_ ? r.right() + 1 : r.left();
        viewport()->update();
      }
    } else if (etatGrille_ == TEtatGrille::gsRowMoving) {
      const TListCoord c = CelluleSouris(0, Y);
      if (c.Y >= fixedRows_) deplacementVers_ = c.Y;
    } else {
      std::int32_t col = 0;
      int bord = 0;
      viewport()->setCursor(SurLigneTaille(X, Y, col, bord) ? QCursor(Qt::SplitHCursor)
                                                              : (curseurTitre_ ? viewport()->cursor() : QCursor()));
      if (showZytHint_ && AvecHintsTitres()) SuivreHintTitre(X, Y);
    }
    if (OnMouseMove) OnMouseMove(*this, e->modifiers(), X, Y);
  });
}

void TZytCustomList::mouseReleaseEvent(QMouseEvent* e) {
  ProtegerQt([&] {
    const int X = int(e->position().x()), Y = int(e->position().y());
    // Comes first for any button, so that a drag not yet started cannot begin after the release.
    LibererMinuterie();
    if (e->button() == Qt::RightButton && fantomeHint_) {
      releaseMouse();
      LibererFantome();
      RestaurerHints();
      fantomeHint_ = false;
      return;
    }
    if (fantomeGlisse_) {
      fantomeGlisse_ = false;
      LibererFantome();
      RestaurerHints();
      // The mode is copied because the choice below needs it, and reset before the owner's
      // routines run.
      const std::uint8_t mode = ModeEdition;
      ModeEdition = 0;
      // The point in the control's own coordinates (the frame included).
      const QPoint p = viewport()->mapTo(this, QPoint(X, Y));
      // A move is handed over wherever the button is released; a deletion happens only when the
      // point is outside the whole control.
      if (mode != 4)
        FaireDeplacement(e->button(), e->modifiers(), X, Y);
      else if (!QRect(0, 0, width(), height()).contains(p))
        FaireSuppression();
    } else if (etatGrille_ == TEtatGrille::gsColSizing) {
      etatGrille_ = TEtatGrille::gsNormal;
      ligneSuperposee_ = -1;
      const int largeur = X - tailleDebut_;
      // The width is counted from the left edge noted at the press: a release at 180 with an edge
      // at 100 gives 80. A width of 1 or less leaves the column as it was.
      if (largeur > 1) SetColWidths(tailleColonne_, largeur);
      viewport()->update();
    } else if (etatGrille_ == TEtatGrille::gsColMoving || etatGrille_ == TEtatGrille::gsRowMoving) {
      const bool colonne = etatGrille_ == TEtatGrille::gsColMoving;
      etatGrille_ = TEtatGrille::gsNormal;
      ligneSuperposee_ = -1;
      const std::int32_t de = deplacementDe_, vers = deplacementVers_;
      if (de != vers) {
        auto& tailles = colonne ? colWidths_ : rowHeights_;
        // The size travels with its column or row: moving index 0 to 2 turns 10, 20, 30, 40 into
        // 20, 30, 10, 40. This is done before the notifications, which therefore find the sizes in
        // the new order. An empty vector has nothing to move.
        if (!tailles.empty()) {
          const std::int32_t t = tailles[std::size_t(de)];
          tailles.erase(tailles.begin() + de);
          tailles.insert(tailles.begin() + vers, t);
        }
        if (colonne) {
          ColonneDeplacee(de, vers);
          LargeursColonnesChangees();
        } else {
          LigneDeplacee(de, vers);
        }
      }
      viewport()->update();
    }
    if (OnMouseUp) OnMouseUp(*this, e->button(), e->modifiers(), X, Y);
  });
}

void TZytCustomList::wheelEvent(QWheelEvent* e) {
  ProtegerQt([&] {
    // A wheel notch is 120 units and the division truncates: -300 gives two rows down. Each step
    // tests the limits again, so the scroll stops at the first or last possible top row.
    const int crans = e->angleDelta().y() / 120;
    for (int i = 0; i < std::abs(crans); ++i) {
      if (crans < 0 && topLeft_.Y < TopRowMaximum())
        AppliquerHautGauche({topLeft_.X, topLeft_.Y + 1});
      else if (crans > 0 && topLeft_.Y > fixedRows_)
        AppliquerHautGauche({topLeft_.X, topLeft_.Y - 1});
    }
  });
  e->accept();
}

void TZytCustomList::contextMenuEvent(QContextMenuEvent* e) {
  ProtegerQt([&] {
    const QPoint p = e->pos();
    // Only the mouse opens the menu here. The owner's OnContextPopup comes first and can claim the
    // event; the list's own menu then needs a selected data row under the pointer.
    if (!viewport()->rect().contains(p) || e->reason() != QContextMenuEvent::Mouse) return;
    bool traite = false;
    if (OnContextPopup) OnContextPopup(*this, p, traite);
    if (traite) return;
    const TListCoord c = CelluleSouris(p.x(), p.y());
    if (c.Y >= fixedRows_ && EstLigneSelectionnee(c.Y - fixedRows_ + 1) && PopupMenu) PopupMenu(e->globalPos());
  });
  e->accept();
}

void TZytCustomList::focusOutEvent(QFocusEvent* e) {
  // A ghost that took the focus stays. The ghost is never freed inside the
  // activation that moved the focus (Qt still holds its window then).
  ProtegerQt([&] { if (OnExit) OnExit(*this); });
  // Queued so that the ghost is freed after the focus change. The list is the call's context, so
  // Qt drops the call if the list is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this] {
        ProtegerQt([&] {
          TFantome* f = Fantome();
          if (f && f->isVisible() && !f->isActiveWindow() && !hasFocus()) LibererFantomeVisible();
          viewport()->update();
        });
      },
      Qt::QueuedConnection);
  QAbstractScrollArea::focusOutEvent(e);
}

void TZytCustomList::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  ProtegerQt([&] {
    viewport()->update();
    if (OnEnter) OnEnter(*this);
  });
}

void TZytCustomList::keyReleaseEvent(QKeyEvent* e) {
  ProtegerQt([&] {
    int touche = e->key();
    if (OnKeyUp) OnKeyUp(*this, touche, e->modifiers());
  });
  e->accept();
}

void TZytCustomList::enterEvent(QEnterEvent* e) {
  ProtegerQt([&] { if (OnMouseEnter) OnMouseEnter(*this); });
  QAbstractScrollArea::enterEvent(e);
}

void TZytCustomList::leaveEvent(QEvent* e) {
  ProtegerQt([&] {
    // fantomeGlisse_ stays set although the ghost is freed, so the release still ends the drag;
    // the code that follows the pointer copes with a null ghost.
    if (fantomeHint_ || fantomeGlisse_) LibererFantome();
    RestaurerHints();
    fantomeHint_ = false;
    if (OnMouseLeave) OnMouseLeave(*this);
  });
  QAbstractScrollArea::leaveEvent(e);
}

// ---------------------------------------------------------------- keys

void TZytCustomList::keyPressEvent(QKeyEvent* e) {
  // The order is OnKeyDown, ToucheBas, OnKeyPress, then Caractere. A touche left at 0 by OnKeyDown
  // or a null character after OnKeyPress ends the handling, and the guard stops it when the list
  // is destroyed on the way.
  ProtegerQt([&] {
    int touche = e->key();
    if (OnKeyDown) OnKeyDown(*this, touche, e->modifiers());
    if (touche == 0 || !ToucheListeAcceptee(touche, e->modifiers())) return;
    QPointer<TZytCustomList> garde(this);
    ToucheBas(touche, e->modifiers());
    if (!garde) return;
    const QString texte = e->text();
    if (texte.size() != 1) return;
    QChar c = texte.front();
    if (OnKeyPress) OnKeyPress(*this, c);
    if (!garde || c.isNull()) return;
    Caractere(c);
  });
  e->accept();
}

// With Ctrl the keys move the current cell or scroll without selecting; without it they work out a
// row, select it and then bring the current cell there.
void TZytCustomList::ToucheBas(int Key, Qt::KeyboardModifiers Shift) {
  TListCoord courante = current_;
  TListCoord hautGauche = topLeft_;
  const std::int32_t page = std::max(1, VisibleRowCount());
  bool ligneTouche = false;
  // Plain keys count from the first selected row, or from the current row when nothing is
  // selected.
  std::int32_t ligne = selection_.empty() ? current_.Y : selection_.front() + fixedRows_ - 1;
  if (Shift & Qt::ControlModifier) {
    switch (Key) {
      case Qt::Key_PageUp: courante.Y = topLeft_.Y; break;
      case Qt::Key_PageDown: {
        TypeInfosDessinListe I;
        CalculerInfosDessin(I);
        courante.Y = I.DerniereLigneVisible;
        break;
      }
      case Qt::Key_End: courante = {colCount_ - rightFixedCols_ - 1, rowCount_ - 1}; break;
      case Qt::Key_Home: courante = {fixedCols_, fixedRows_}; break;
      case Qt::Key_Up: hautGauche.Y -= 1; break;
      case Qt::Key_Down: hautGauche.Y += 1; break;
      default: return;
    }
  } else {
    switch (Key) {
      case Qt::Key_Escape:
        if (EditionPossible() && (ModeEdition & 2)) NotifierSelection();
        return;
      case Qt::Key_PageUp: ligne = std::max(fixedRows_, ligne - page); ligneTouche = true; break;
      case Qt::Key_PageDown: ligne = std::min(rowCount_ - 1, ligne + page); ligneTouche = true; break;
      case Qt::Key_End: ligne = rowCount_ - 1; ligneTouche = true; break;
      case Qt::Key_Home: ligne = fixedRows_; ligneTouche = true; break;
      case Qt::Key_Up:
        if (ligne > fixedRows_) --ligne;
        ligneTouche = true;
        break;
      case Qt::Key_Down:
        // With nothing selected, Down selects the current row itself instead of skipping to the
        // next.
        if (!selection_.empty() && ligne < rowCount_ - 1) ++ligne;
        ligneTouche = true;
        break;
      case Qt::Key_Delete:
        // The first selected row as a grid row (data row + FixedRows - 1).
        if (!selection_.empty() && RequeteSuppression({fixedCols_, selection_.front() + fixedRows_ - 1}))
          FaireSuppression();
        return;
      default:
        return;
    }
  }
  // Without data rows the upper bound of the row clamp below would be under its lower one, which
  // std::clamp does not allow.
  if (rowCount_ <= fixedRows_) return;
  QPointer<TZytCustomList> garde(this);
  if (ligneTouche) {
    prefixe_.clear();
    SelectionnerSeule(courante.X, ligne);
    if (!garde) return;
    courante.Y = ligne;
    TypeInfosDessinListe I;
    CalculerInfosDessin(I);
    // The list scrolls only when the row is out of view, and then puts it at the top.
    if (ligne < topLeft_.Y || ligne > I.DerniereLigneVisible) hautGauche.Y = ligne;
  }
  AppliquerHautGauche(hautGauche);
  // The inner maximum keeps the upper bound from falling below fixedCols_ when no scrollable
  // column is left.
  courante.X = std::clamp(courante.X, fixedCols_, std::max(fixedCols_, colCount_ - rightFixedCols_ - 1));
  courante.Y = std::clamp(courante.Y, fixedRows_, rowCount_ - 1);
  // During an edition a change of row alone does not move the current cell, while a change of
  // column does.
  if (courante.X != current_.X || (courante.Y != current_.Y && !EditionPossible())) {
    DeplacerCourante(courante.X, courante.Y, !(Shift & Qt::ShiftModifier));
    if (OnClick) OnClick(*this);
    if (!garde) return;
  }
  setFocus();
}

// Incremental search: letters, digits and blanks extend the prefix, Backspace shortens it, and
// SurParseur answers with a data row, or a negative number to leave the list as it is.
void TZytCustomList::Caractere(QChar c) {
  if ((c == QLatin1Char('\r') || c == QLatin1Char('\n')) && EditionPossible()) return;
  if (!SurParseur) return;
  const bool retour = c == QChar(8);
  if (!(c.isLetterOrNumber() || retour || c == QLatin1Char(' '))) return;
  const std::int64_t maintenant = MaintenantMs();
  // Checked before the key is applied, so after a pause the new character starts the prefix, and a
  // Backspace searches with an empty one.
  if (maintenant - dernierCaractereMs_ > kPauseRechercheMs) prefixe_.clear();
  if (retour) {
    if (!prefixe_.empty()) prefixe_.pop_back();
  } else if (int(prefixe_.size()) < kPrefixeMax) {
    prefixe_ += DepuisQString(QString(c));
  }
  dernierCaractereMs_ = maintenant;
  const std::int32_t reponse = SurParseur(*this, prefixe_);
  if (reponse < 0 || rowCount_ <= fixedRows_) return;
  // The answer is a data row from 1: with fixedRows_ at 2, answer 5 is grid row 6. The clamp keeps
  // an answer that is too large on the last row.
  const std::int32_t ligne = std::clamp(reponse + fixedRows_ - 1, fixedRows_, rowCount_ - 1);
  const std::int32_t consideree = selection_.empty() ? current_.Y : selection_.front() + fixedRows_ - 1;
  // A longer prefix often matches the same row; stopping here avoids notifying the owner again for
  // a selection that did not change.
  if (ligne == consideree && !selection_.empty()) return;
  QPointer<TZytCustomList> garde(this);
  SelectionnerSeule(current_.X, ligne);
  if (!garde) return;
  TypeInfosDessinListe I;
  CalculerInfosDessin(I);
  TListCoord hautGauche = topLeft_;
  if (ligne < topLeft_.Y || ligne > I.DerniereLigneVisible) hautGauche.Y = ligne;
  AppliquerHautGauche(hautGauche);
  if (ligne != current_.Y && !EditionPossible()) {
    DeplacerCourante(current_.X, ligne);
    if (OnClick) OnClick(*this);
  }
}

// ---------------------------------------------------------------- walks of a list without named columns

void TZytCustomList::LancerCreation(std::int32_t C, std::int32_t R) {
  QPointer<TZytCustomList> garde(this);
  // A refusal still counts as a click, so OnClick is raised on both paths.
  if (!RequeteCreation({C, R})) {
    if (garde && OnClick) OnClick(*this);
    return;
  }
  if (!garde) return;
  viewport()->update();
  // The selection is emptied and announced before ModeEdition becomes 2, so the selection handlers
  // run with the former mode. current_ is then set directly, since the creation row is a fixed row
  // that RequeteSelection would refuse.
  selection_.clear();
  NotifierSelection();
  if (!garde) return;
  ModeEdition = 2;
  OptionsEdition(true);
  current_ = anchor_ = {C, R};
  if (OnClick) OnClick(*this);
}

void TZytCustomList::LancerModification(std::int32_t C, std::int32_t R) {
  QPointer<TZytCustomList> garde(this);
  if (!RequeteModification({C, R})) {
    if (garde && OnDblClick) OnDblClick(*this);
    return;
  }
  if (!garde) return;
  // Called before the list enters mode 8, and it may destroy the list, hence the guard after it.
  FaireModification();
  if (!garde) return;
  ModeEdition = 8;
  OptionsEdition(true);
  // The row is selected without asking because RequeteModification has already given the owner's
  // consent; the notification is therefore sent here.
  SelectionnerSeuleSansDemander(R);
  NotifierSelection();
  if (!garde) return;
  current_ = anchor_ = {C, R};
  RendreSelectionVisible();
  if (OnDblClick) OnDblClick(*this);
}
