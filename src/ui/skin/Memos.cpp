/*
 * Two text boxes keep Qt's own scroll bars hidden but working as the scroll model, and mirror them
 * on separate skinned bars. Changes to text, size or scroll position lead to one update routine
 * per box, which resizes, shows or hides the skinned bars; a skinned bar moved by the user writes
 * its position back to the hidden one. In the panel version each update also lays the panel out
 * again, so the update and the layout feed each other under a re-entry flag. Typed and pasted text
 * both pass through AjusterInsertion, which works out what the limits let in before the document
 * is touched. Text set by the program goes straight to the document.
 */
#include "ui/skin/Memos.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "database/translation/ChaineRessource.h"
#include "kernel/system/Dialogues.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/SkinData.h"

namespace {

// The room between a memo's border and its text, as a text box leaves it:
// a one-line field built on a memo reads like the edit beside it.
constexpr int kMargeTexte = 3;

// This text and the next follow a number and a space added by keyPressEvent: a limit of 3 gives "3
// lignes maximum."
const TChaineRessource kLignesMaximum("SVSkinMemoScrollBars", "SVSkinMemoLignesMaximum", "lignes maximum.");
const TChaineRessource kCaracteresMaximum("SVSkinMemoScrollBars", "SVSkinMemoCaracteresMaximum",
                                          "caractères maximum par ligne."_cp);
const TChaineRessource kCollageImpossible(
    "SVSkinMemoScrollBars", "SVSkinMemoCollageImpossible",
    "Collage impossible : le nombre de caractères du presse-papier excède celui autorisé sur une ligne."_cp);

// Rebuilds the edit menu of a text box and opens it at the mouse, or at the
// box's centre when the keyboard asked.
void OuvrirMenuEdition(QPlainTextEdit& memo, std::unique_ptr<TSVSkinPopupMenu>& menu,
                       const std::function<void(TSVPopupMenu&)>& surPopup, QContextMenuEvent& e) {
  // The menu is kept in the memo's own member, so it outlives this function; building a new one
  // destroys the one before.
  menu = std::make_unique<TSVSkinPopupMenu>(&memo);
  menu->PopupComponent = &memo;
  // The actions may run after this function has returned, so they hold a guarded pointer and do
  // nothing once the memo is gone.
  QPointer<QPlainTextEdit> garde(&memo);
  TActionsEdition actions;
  actions.Annuler = [garde] { if (garde) garde->undo(); };
  actions.Couper = [garde] { if (garde) garde->cut(); };
  actions.Copier = [garde] { if (garde) garde->copy(); };
  actions.Coller = [garde] { if (garde) garde->paste(); };
  // textCursor() returns a copy: the deletion edits the document, and setTextCursor then gives the
  // memo the collapsed caret.
  actions.Supprimer = [garde] {
    if (!garde) return;
    QTextCursor c = garde->textCursor();
    c.removeSelectedText();
    garde->setTextCursor(c);
  };
  actions.ToutSelectionner = [garde] { if (garde) garde->selectAll(); };
  RemplirMenuEdition(*menu, EtatEdition(memo), actions);
  // The hook runs after the standard entries are filled in and before the menu opens, so it can
  // still change them.
  if (surPopup) surPopup(*menu);
  const QPoint point = e.reason() == QContextMenuEvent::Keyboard ? memo.mapToGlobal(memo.rect().center())
                                                                 : e.globalPos();
  menu->Popup(point);
}

// The line count and the first visible line of a plain text box (its own
// scroll bar counts in lines).
int LignesDocument(const QPlainTextEdit& memo) { return std::max(1, memo.document()->lineCount()); }

// Brings every line ending handled here to "\n", the one character AjusterInsertion splits on. The
// pair "\r\n" must go first: replacing "\r" first would turn "a\r\nb" into three lines instead of
// two.
QString Normaliser(QString texte) {
  texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  texte.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // U+2029 is the paragraph separator Qt uses in the text of a selection; left in, it would start
  // a new line in the document that the line limit had not counted.
  texte.replace(QChar(0x2029), QLatin1Char('\n'));
  return texte;
}

}  // namespace

int LignesVisiblesPolice(const QFont& police, int hauteur) {
  // The height of a line of text as the box lays it out.
  const int h = int(std::ceil(QFontMetricsF(police).lineSpacing()));
  // The division drops a line that is only partly in view: with a spacing of 15.2 rounded up to
  // 16, a height of 100 gives 6. A font that reports no height gives 1, which also avoids dividing
  // by zero.
  return h <= 0 ? 1 : std::max(0, hauteur) / h;
}

TEtatEdition EtatEdition(const QPlainTextEdit& memo) {
  const QTextCursor c = memo.textCursor();
  TEtatEdition e;
  // Undo changes the text too, so a read-only memo does not offer it even when its document has
  // steps to undo.
  e.PeutAnnuler = memo.document()->isUndoAvailable() && !memo.isReadOnly();
  e.Selection = c.selectionStart() < c.selectionEnd();
  e.LectureSeule = memo.isReadOnly();
  e.PressePapiersTexte = PressePapiersATexte();
  // characterCount() includes the final paragraph separator, which cannot be selected: "abc"
  // counts 4 and is fully selected from 0 to 3. An empty document therefore reports everything
  // selected.
  e.ToutSelectionne = c.selectionStart() == 0 && c.selectionEnd() == memo.document()->characterCount() - 1;
  return e;
}

// --- TSVSkinMemo

TSVSkinMemo::TSVSkinMemo(QWidget* parent) : QPlainTextEdit(parent), skinnable_(this), arrondi_(this) {
  arrondi_.SetRayonCourbure(2);
  arrondi_.SetCoinsArrondis(kTousLesCoins);
  arrondi_.SetParentRayonCourbure(false);
  arrondi_.SetParentCoinsArrondis(false);
  arrondi_.SetBordure(true);
  arrondi_.SetLargeurBordure(1);
  // One grey serves for both the active and the inactive outline, so the border looks the same in
  // either state.
  const TColor gris = JeuxCouleursPredefinis()[0].Couleurs[3];
  arrondi_.CouleurBordure().SetCouleurActive(gris);
  arrondi_.CouleurBordure().SetCouleurInactive(gris);
  skinnable_.SurChangementSkin = [](TSVbsSkinData&) {};
  setFrameShape(QFrame::NoFrame);
  document()->setDocumentMargin(kMargeTexte);
  // Switched off, Qt's bars are not drawn but still keep their range and value, and the rest of
  // the class reads and sets the scroll position through them.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Three signals are needed: the text can change the line count, scrolling changes the first line
  // shown, and a new layout changes the range.
  connect(this, &QPlainTextEdit::textChanged, this, [this] { MettreAJourAscenseur(); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { MettreAJourAscenseur(); });
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { MettreAJourAscenseur(); });
}

// Accepts null, after which MettreAJourAscenseur has nothing to drive. The bar belongs to the
// form, so it is held by a QPointer and may be destroyed before the memo.
void TSVSkinMemo::SetVScrollBar(TSVbsSkinScrollBar* barre) {
  barre_ = barre;
  if (barre) {
    barre->SetRange(0, 0, 0, 0);
    QPointer<TSVSkinMemo> garde(this);
    barre->OnChange = [garde](TSVbsSkinScrollBar& b) {
      if (!garde) return;
      // This raises valueChanged, which comes back to MettreAJourAscenseur with the same position.
      // Setting a QScrollBar to the value it already has emits nothing, so the exchange stops
      // there.
      garde->verticalScrollBar()->setValue(b.Position());
      garde->viewport()->update();
    };
  }
  MettreAJourAscenseur();
}

int TSVSkinMemo::LignesVisibles() const { return LignesVisiblesPolice(font(), viewport()->height()); }
int TSVSkinMemo::NombreLignes() const { return LignesDocument(*this); }
int TSVSkinMemo::PremiereLigneVisible() const { return verticalScrollBar()->value(); }

// Safe to call at any moment: it recomputes everything from the memo's present state and keeps
// nothing between calls.
void TSVSkinMemo::MettreAJourAscenseur() {
  if (!barre_) return;
  // The bar is not a child of the memo, so Qt does not hide it along with the memo; it has to be
  // done here and in hideEvent.
  if (!isVisible()) {
    barre_->hide();
    return;
  }
  const int n = LignesVisibles(), lignes = NombreLignes();
  if (n < lignes) {
    barre_->SetRange(0, lignes, n + 1, PremiereLigneVisible());
    barre_->show();
  } else {
    barre_->SetRange(0, 0, 0, 0);
    barre_->hide();
  }
}

// The outline is drawn after the text so that the text cannot cover it, and on the viewport, which
// is the surface a scroll area paints on. As long as no skin is found, each paint looks for one
// again among the ancestors.
void TSVSkinMemo::paintEvent(QPaintEvent* e) {
  ProtegerQt([&] {
    if (!skinnable_.EstSkinne()) skinnable_.ChercherSkinAncetre();
    QPlainTextEdit::paintEvent(e);
    QPainter p(viewport());
    arrondi_.Dessiner(true, p, viewport()->rect(), region_);
  });
}

void TSVSkinMemo::resizeEvent(QResizeEvent* e) {
  // The region kept from one paint to the next was made for the old size, so it is marked for
  // rebuilding before the next paint.
  arrondi_.SetRegionAReconstruire(true);
  QPlainTextEdit::resizeEvent(e);
  ProtegerQt([&] { MettreAJourAscenseur(); });
}

// Updates made while the memo was hidden only hid the bar; this one brings it back if the text
// needs it.
void TSVSkinMemo::showEvent(QShowEvent* e) {
  QPlainTextEdit::showEvent(e);
  ProtegerQt([&] { MettreAJourAscenseur(); });
}

void TSVSkinMemo::hideEvent(QHideEvent* e) {
  QPlainTextEdit::hideEvent(e);
  if (barre_) barre_->hide();
}

void TSVSkinMemo::wheelEvent(QWheelEvent* e) {
  // One line per notch, whatever the system's setting.
  verticalScrollBar()->setValue(verticalScrollBar()->value() + (e->angleDelta().y() > 0 ? -1 : 1));
  e->accept();
}

void TSVSkinMemo::contextMenuEvent(QContextMenuEvent* e) {
  // PopupMenu is a guarded pointer: if that menu is destroyed, the memo goes back to the skinned
  // edit menu.
  if (PopupMenu) {
    PopupMenu->popup(e->globalPos());
    return;
  }
  ProtegerQt([&] { OuvrirMenuEdition(*this, menu_, OnPopup, *e); });
}

// --- TMemoArrondi

TMemoArrondi::TMemoArrondi(QWidget* parent) : QPlainTextEdit(parent), arrondi_(this) {
  arrondi_.SetRayonCourbure(2);
  arrondi_.SetCoinsArrondis(kTousLesCoins);
  arrondi_.SetParentRayonCourbure(false);
  arrondi_.SetParentCoinsArrondis(false);
  // No outline of its own here: the panel around the memo has the border.
  arrondi_.SetBordure(false);
  setFrameShape(QFrame::NoFrame);
  document()->setDocumentMargin(kMargeTexte);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // As every text box of the program: Tab leaves the memo unless asked.
  setTabChangesFocus(true);
  // The hidden bars report both scrolling and range changes, in both directions, and each one
  // leads to the same full update.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ActualiserBarres(); });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { ActualiserBarres(); });
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { ActualiserBarres(); });
  connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { ActualiserBarres(); });
}

int TMemoArrondi::LignesVisibles() const { return LignesVisiblesPolice(font(), viewport()->height()); }

// Attaching updates the bars at once, which also runs ApresActualisation; whatever that callback
// uses must exist by then.
void TMemoArrondi::AttacherBarreVerticale(TSVbsSkinScrollBar* barre) {
  verticale_ = barre;
  if (barre) {
    barre->SetRange(0, 0, 0, 0);
    QPointer<TMemoArrondi> garde(this);
    barre->OnChange = [garde](TSVbsSkinScrollBar& b) {
      if (!garde) return;
      garde->verticalScrollBar()->setValue(b.Position());
      garde->viewport()->update();
    };
  }
  ActualiserBarres();
}

void TMemoArrondi::AttacherBarreHorizontale(TSVbsSkinScrollBar* barre) {
  horizontale_ = barre;
  if (barre) {
    barre->SetRange(0, 0, 0, 0);
    QPointer<TMemoArrondi> garde(this);
    barre->OnChange = [garde](TSVbsSkinScrollBar& b) {
      if (!garde) return;
      garde->horizontalScrollBar()->setValue(b.Position());
      garde->viewport()->update();
    };
  }
  ActualiserBarres();
}

// Changing a bar can lay out the panel, which resizes the memo, which calls this again from
// resizeEvent. The flag turns such inner calls into no-ops, and the loop below does the work they
// would have done.
void TMemoArrondi::ActualiserBarres() {
  if (ActualisationEnCours) return;
  ActualisationEnCours = true;
  // Lowers the flag on every way out, exceptions included; left raised, it would block all later
  // updates.
  struct TFin {
    bool& drapeau;
    ~TFin() { drapeau = false; }
  } fin{ActualisationEnCours};
  // A bar that appears takes room from the memo, which may make the other
  // one needed: again until nothing changes (twice at most).
  for (int tour = 0; tour < 3; ++tour) {
    // isVisibleTo looks at whether the bar would show inside its parent, not at whether it is on
    // screen, so the comparison also works before the window is shown.
    const bool avantV = verticale_ && verticale_->isVisibleTo(parentWidget() ? parentWidget() : this);
    const bool avantH = horizontale_ && horizontale_->isVisibleTo(parentWidget() ? parentWidget() : this);
    // Each pass ends with ApresActualisation, so the next one measures the memo at its new size. A
    // long line may first bring up the horizontal bar; the lost height may then hide a line and
    // call for the vertical one.
    ActualiserUneFois();
    const bool apresV = verticale_ && verticale_->isVisibleTo(parentWidget() ? parentWidget() : this);
    const bool apresH = horizontale_ && horizontale_->isVisibleTo(parentWidget() ? parentWidget() : this);
    if (avantV == apresV && avantH == apresH) break;
  }
}

void TMemoArrondi::ActualiserUneFois() {
  // With ScrollBarsTjsVisible a bar that has nothing to scroll stays in place, disabled; otherwise
  // it disappears and its room goes back to the memo.
  const auto montrer = [this](TSVbsSkinScrollBar& barre, bool utile) {
    if (ScrollBarsTjsVisible) {
      barre.show();
      barre.setEnabled(utile);
    } else {
      barre.setVisible(utile);
      barre.setEnabled(true);
    }
  };
  if (verticale_) {
    if (!isVisibleTo(parentWidget() ? parentWidget() : this) || (ScrollBars != ssVertical && ScrollBars != ssBoth)) {
      verticale_->hide();
    } else {
      const int v = LignesVisibles(), lignes = LignesDocument(*this);
      const bool utile = v < lignes;
      if (utile) verticale_->SetRange(0, lignes, v + 1, verticalScrollBar()->value());
      else verticale_->SetRange(0, 0, 0, 0);
      montrer(*verticale_, utile);
    }
  }
  if (horizontale_) {
    if (ScrollBars == ssNone || ScrollBars == ssVertical) {
      horizontale_->hide();
    } else {
      // The widest line against the width shown (the box's own horizontal
      // range is computed lazily, after its layout).
      int largeur = 0;
      // When lines wrap, the width stays 0 and the bar is not needed. Otherwise the whole text is
      // measured on each update, at a cost that grows with its length.
      if (lineWrapMode() == QPlainTextEdit::NoWrap) {
        const QFontMetrics mesure(font());
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
          largeur = std::max(largeur, mesure.horizontalAdvance(b.text()));
        // Adds the margin on both sides and 2 pixels more. With the margin of 3, a widest line of
        // 300 pixels gives 308; in a view of 200 the bar then gets SetRange(0, 307, 200, ...).
        largeur += 2 * int(document()->documentMargin()) + 2;
      }
      const int page = viewport()->width();
      const bool utile = largeur > page;
      if (utile) horizontale_->SetRange(0, largeur - 1, page, horizontalScrollBar()->value());
      else horizontale_->SetRange(0, 0, 0, 0);
      montrer(*horizontale_, utile);
    }
  }
  if (ApresActualisation) ApresActualisation();
}

void TMemoArrondi::Afficher(const String& texte) const {
  AfficherMessage(true, texte, "", GenreMessageInformation, BoutonOk);
}

// Works on the document as it would be once the selection is gone, without changing it. The limits
// apply in order: number of lines, length of each line, then total length. Callers compare the
// result with what they passed in to learn whether it fits.
QString TMemoArrondi::AjusterInsertion(const QString& brut, bool& refuse) const {
  refuse = false;
  const QString texte = Normaliser(brut);
  const QTextCursor c = textCursor();
  const QTextDocument& doc = *document();
  const QTextBlock debut = doc.findBlock(c.selectionStart()), fin = doc.findBlock(c.selectionEnd());
  const int avant = c.selectionStart() - debut.position();           // kept before, on the first line
  // A block's length counts its separator, hence the -1. With the caret after "abc" in "abcdef",
  // avant is 3 and apres is 3.
  const int apres = fin.length() - 1 - (c.selectionEnd() - fin.position());  // kept after, on the last line
  // Lines the insertion leaves alone. In 10 lines with a selection over 3 of them, 7 stay; a limit
  // of 10 then allows 3 inserted lines. Without a selection the caret's line counts as the one
  // replaced.
  const int horsSelection = doc.blockCount() - (fin.blockNumber() - debut.blockNumber() + 1);
  QStringList lignes = texte.split(QLatin1Char('\n'));
  // Noted before lines are dropped: a multi-line text that the line limit reduces to one line is
  // still cut to fit, not refused.
  const bool plusieurs = lignes.size() > 1;
  if (NombreMaxLignes > 0) {
    const int permises = std::max(1, int(NombreMaxLignes) - horsSelection);
    while (lignes.size() > permises) lignes.removeLast();
  }
  if (NombreMaxCaracteresParLigne > 0) {
    const int max = int(NombreMaxCaracteresParLigne);
    if (!plusieurs) {
      // One line that does not fit is refused whole.
      if (avant + lignes[0].size() + apres > max) {
        refuse = true;
        return {};
      }
    } else {
      // The first inserted line shares its line with the text before the caret, the last with the
      // text after it. With a limit of 10 and 3 characters on each side, "1234567890\nxyz" becomes
      // "1234567\nxyz". If only one line is left, both are subtracted.
      for (int i = 0; i < lignes.size(); ++i) {
        int place = max;
        if (i == 0) place -= avant;
        if (i == lignes.size() - 1) place -= apres;
        lignes[i].truncate(std::max(0, place));
      }
    }
  }
  QString resultat = lignes.join(QLatin1Char('\n'));
  if (MaxLength > 0) {
    // The length left once the selection is removed, each line break counting as one. With
    // MaxLength 20 and 5 characters selected out of 18, 13 stay and 7 may go in.
    const int longueur = doc.characterCount() - 1 - (c.selectionEnd() - c.selectionStart());
    resultat.truncate(std::max(0, int(MaxLength) - longueur));
  }
  return resultat;
}

void TMemoArrondi::Coller() { paste(); }

bool TMemoArrondi::canInsertFromMimeData(const QMimeData* source) const {
  return !InterdireEvenementColler && source && source->hasText();
}

// Replaces Qt's insertion entirely, so only plain text goes in. Coller and the menu's paste action
// end up here through paste().
void TMemoArrondi::insertFromMimeData(const QMimeData* source) {
  ProtegerQt([&] {
    if (InterdireEvenementColler || isReadOnly() || !source || !source->hasText()) return;
    const QString texte = source->text();
    if (texte.isEmpty()) return;
    bool refuse = false;
    const QString ajuste = AjusterInsertion(texte, refuse);
    if (refuse) {
      Afficher(LoadResString(kCollageImpossible));
      return;
    }
    // Leaving before insertText matters: inserting an empty text would still delete the selection.
    if (ajuste.isEmpty()) return;
    QTextCursor c = textCursor();
    c.insertText(ajuste);
    setTextCursor(c);
  });
}

void TMemoArrondi::SetWordWrap(bool v) {
  wordWrap_ = v;
  AppliquerRetourALaLigne();
}

// ScrollBars is a plain field, so this must be called after changing it, as SetScrollBars does.
// wordWrap_ keeps what was asked, and wrapping returns once the horizontal bar is no longer
// wanted.
void TMemoArrondi::AppliquerRetourALaLigne() {
  // A horizontal bar means long lines run on: there is nothing to wrap.
  const bool horizontale = ScrollBars == ssHorizontal || ScrollBars == ssBoth;
  setLineWrapMode(wordWrap_ && !horizontale ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemoArrondi::SetAlignment(TAlignmentTexte v) {
  alignement_ = v;
  // Starts from the current option so that its other settings are kept. AlignAbsolute makes left
  // and right mean the actual sides, even in a right-to-left layout.
  QTextOption option = document()->defaultTextOption();
  option.setAlignment(v == TAlignmentTexte::taRightJustify ? Qt::AlignRight | Qt::AlignAbsolute
                      : v == TAlignmentTexte::taCenter     ? Qt::AlignHCenter
                                                           : Qt::AlignLeft | Qt::AlignAbsolute);
  document()->setDefaultTextOption(option);
}

// Decides before Qt sees the key whether its effect would break a limit. A key marked as taken is
// accepted and goes no further; the others reach the base class, whose paste shortcut comes back
// through insertFromMimeData.
void TMemoArrondi::keyPressEvent(QKeyEvent* e) {
  if (!WantReturns && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
      !(e->modifiers() & Qt::ControlModifier)) {
    // Left to the form, whose default button may take it.
    e->ignore();
    return;
  }
  if (!WantTabs() && (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) &&
      !(e->modifiers() & Qt::ControlModifier)) {
    // Never typed, even when no other control takes the focus.
    e->ignore();
    return;
  }
  bool pris = false;
  ProtegerQt([&] {
    const bool limites = NombreMaxLignes > 0 || NombreMaxCaracteresParLigne > 0 || MaxLength > 0;
    if (!limites || isReadOnly()) return;
    QTextCursor c = textCursor();
    const bool selection = c.hasSelection();
    const QTextBlock ligne = c.block();
    const int longueur = ligne.length() - 1;
    const int max = int(NombreMaxCaracteresParLigne);
    if (e->key() == Qt::Key_Backspace && !selection && max > 0 && c.atBlockStart() && ligne.previous().isValid()) {
      // Joining with the previous line: silently refused beyond the limit.
      if (longueur + ligne.previous().length() - 1 > max) pris = true;
    } else if (e->key() == Qt::Key_Delete && !selection && max > 0 && c.atBlockEnd() && ligne.next().isValid()) {
      if (longueur + ligne.next().length() - 1 > max) {
        pris = true;
        Afficher(String(std::to_string(max)) + " " + LoadResString(kCaracteresMaximum));
      }
    } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      // When all the lines are used, Enter moves the caret instead of splitting the line. With a
      // limit of 3 and 3 lines, it goes from the first line to the start of the second; on the
      // third it shows the message and goes to the end of the line.
      if (NombreMaxLignes > 0 && std::uint32_t(document()->blockCount()) >= NombreMaxLignes && !selection) {
        pris = true;
        if (std::uint32_t(ligne.blockNumber()) >= NombreMaxLignes - 1) {
          Afficher(String(std::to_string(NombreMaxLignes)) + " " + LoadResString(kLignesMaximum));
          c.movePosition(QTextCursor::EndOfBlock);
        } else {
          c.movePosition(QTextCursor::NextBlock);
        }
        setTextCursor(c);
      } else {
        bool refuse = false;
        // A selection can free lines, so the answer depends on it. With 3 lines out of 3, a
        // selection inside one line leaves no room and the key is dropped with the selection
        // intact; one that spans two lines leaves room for the break.
        pris = AjusterInsertion(QStringLiteral("\n"), refuse) != QStringLiteral("\n");
      }
    } else if (!e->text().isEmpty() && e->text().at(0).unicode() >= 32 && !(e->modifiers() & Qt::ControlModifier)) {
      // A character that does not fit is dropped silently.
      bool refuse = false;
      pris = AjusterInsertion(e->text(), refuse) != e->text();
    }
  });
  if (pris) {
    e->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
  ActualiserBarres();
}

void TMemoArrondi::mouseReleaseEvent(QMouseEvent* e) {
  QPlainTextEdit::mouseReleaseEvent(e);
  ActualiserBarres();
}

void TMemoArrondi::paintEvent(QPaintEvent* e) {
  QPlainTextEdit::paintEvent(e);
  ProtegerQt([&] {
    QPainter p(viewport());
    const QWidget* parent = parentWidget();
    // The shape follows the panel less its 1-pixel border, not the memo: a panel of 185 by 89
    // gives 183 by 87. When a bar takes room on the right, the right-hand corners fall outside the
    // viewport and are not drawn on the text.
    const QRect zone = parent ? QRect(0, 0, parent->width() - 2, parent->height() - 2) : viewport()->rect();
    arrondi_.Dessiner(true, p, zone, region_);
  });
}

void TMemoArrondi::resizeEvent(QResizeEvent* e) {
  arrondi_.SetRegionAReconstruire(true);
  QPlainTextEdit::resizeEvent(e);
  ProtegerQt([&] { ActualiserBarres(); });
}

void TMemoArrondi::contextMenuEvent(QContextMenuEvent* e) {
  if (PopupMenu) {
    PopupMenu->popup(e->globalPos());
    return;
  }
  ProtegerQt([&] { OuvrirMenuEdition(*this, menu_, OnPopup, *e); });
}

// --- TSVSkinMemoScrollBars

TSVSkinMemoScrollBars::TSVSkinMemoScrollBars(QWidget* parent) : TSVPanelArrondi(parent), skinnable_(this) {
  Arrondi().SetRayonCourbure(2);
  Arrondi().SetCoinsArrondis(kTousLesCoins);
  Arrondi().SetParentRayonCourbure(false);
  Arrondi().SetParentCoinsArrondis(false);
  Arrondi().SetBordure(true);
  Arrondi().SetLargeurBordure(1);
  const TColor gris = JeuxCouleursPredefinis()[0].Couleurs[3];
  Arrondi().CouleurBordure().SetCouleurActive(gris);
  Arrondi().CouleurBordure().SetCouleurInactive(gris);
  skinnable_.SurChangementSkin = [this](TSVbsSkinData& skin) { SetColor(skin.Couleur(3)); };
  // The memo and both bars are children of the panel, which destroys them; the raw pointers need
  // no delete.
  memo_ = new TMemoArrondi(this);
  memo_->setFont(font());
  horizontale_ = new TSVbsSkinScrollBar(this, TScrollBarKind::sbHorizontal);
  horizontale_->setObjectName(QStringLiteral("FHScroll"));
  horizontale_->hide();
  verticale_ = new TSVbsSkinScrollBar(this, TScrollBarKind::sbVertical);
  verticale_->setObjectName(QStringLiteral("FVScroll"));
  verticale_->hide();
  QPointer<TSVSkinMemoScrollBars> garde(this);
  // Set once both bars exist and before they are attached: attaching runs an update, which calls
  // Disposer, and Disposer uses both bars.
  memo_->ApresActualisation = [garde] {
    if (garde) garde->Disposer();
  };
  connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
    if (OnChange) {
      // Runs a copy, because the handler may itself replace OnChange, as RemplacerTexteMemo does
      // while it fills the memo.
      const auto routine = OnChange;
      routine(*this);
    }
    memo_->ActualiserBarres();
  });
  memo_->AttacherBarreHorizontale(horizontale_);
  memo_->AttacherBarreVerticale(verticale_);
  // Both objects are watched because a scroll area receives keys and focus itself while mouse
  // presses and moves go to its viewport.
  memo_->installEventFilter(this);
  memo_->viewport()->installEventFilter(this);
  resize(185, 89);
}

// Handlers run before the memo deals with the event, so OnKeyDown sees the text as it was before
// the key. The result is false in all cases: the memo still gets its event.
bool TSVSkinMemoScrollBars::eventFilter(QObject* objet, QEvent* e) {
  if (objet != memo_ && objet != memo_->viewport()) return false;
  const bool zone = objet == memo_->viewport();
  const auto lever = [this](const std::function<void(TSVSkinMemoScrollBars&)>& routine) {
    if (routine) {
      const auto copie = routine;
      copie(*this);
    }
  };
  ProtegerQt([&] {
    switch (e->type()) {
      case QEvent::FocusIn: if (!zone) lever(OnEnter); break;
      case QEvent::FocusOut: if (!zone) lever(OnExit); break;
      case QEvent::KeyPress:
        if (!zone && OnKeyDown) OnKeyDown(*this, *static_cast<QKeyEvent*>(e));
        break;
      case QEvent::KeyRelease:
        if (!zone && OnKeyUp) OnKeyUp(*this, *static_cast<QKeyEvent*>(e));
        break;
      // Both objects receive Enter and Leave; taking only the memo's raises each event once.
      case QEvent::Enter: if (!zone) lever(OnMouseEnter); break;
      case QEvent::Leave: if (!zone) lever(OnMouseLeave); break;
      case QEvent::MouseButtonPress:
        if (zone && OnMouseDown) OnMouseDown(*this, *static_cast<QMouseEvent*>(e));
        break;
      case QEvent::MouseButtonRelease:
        if (!zone) break;
        if (OnMouseUp) OnMouseUp(*this, *static_cast<QMouseEvent*>(e));
        // OnClick comes after OnMouseUp, for the left button only. Qt sends a second release after
        // a double click, so OnClick follows OnDblClick as well.
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) lever(OnClick);
        break;
      case QEvent::MouseButtonDblClick: if (zone) lever(OnDblClick); break;
      case QEvent::MouseMove:
        if (zone && OnMouseMove) OnMouseMove(*this, *static_cast<QMouseEvent*>(e));
        break;
      default: break;
    }
  });
  return false;
}

String TSVSkinMemoScrollBars::Texte() const { return DepuisQString(memo_->toPlainText()); }

// Goes past AjusterInsertion: the limits are not applied to text given by the program.
void TSVSkinMemoScrollBars::SetTexte(const String& texte) { memo_->setPlainText(VersQString(texte)); }

void TSVSkinMemoScrollBars::Vider() { memo_->clear(); }

void TSVSkinMemoScrollBars::SetNom(const QString& nom) {
  setObjectName(nom);
  memo_->setObjectName(nom);
}

void TSVSkinMemoScrollBars::SetScrollBars(TMemoArrondi::TScrollStyle v) {
  memo_->ScrollBars = v;
  // Reads ScrollBars, so it comes after the assignment above. The call that follows passes the
  // current setting again just to show or hide the bars for the new style.
  memo_->AppliquerRetourALaLigne();
  SetScrollBarsTjsVisible(memo_->ScrollBarsTjsVisible);
}

void TSVSkinMemoScrollBars::SetScrollBarsTjsVisible(bool v) {
  memo_->ScrollBarsTjsVisible = v;
  const auto s = memo_->ScrollBars;
  if (v) {
    verticale_->setVisible(s == TMemoArrondi::ssVertical || s == TMemoArrondi::ssBoth);
    horizontale_->setVisible(s == TMemoArrondi::ssHorizontal || s == TMemoArrondi::ssBoth);
    // Disabled to begin with; ActualiserBarres then enables those that have something to scroll.
    verticale_->setEnabled(false);
    horizontale_->setEnabled(false);
  } else {
    verticale_->hide();
    horizontale_->hide();
    verticale_->setEnabled(true);
    horizontale_->setEnabled(true);
  }
  memo_->ActualiserBarres();
  Disposer();
  update();
}

// Only places the children; whether a bar shows is decided beforehand by ActualiserUneFois. In a
// panel 185 wide with a vertical bar of 16, the memo gets 185 - 2 - 16 = 167 pixels from x = 1,
// and the bar starts at 168. With both bars shown, the corner between them stays empty.
void TSVSkinMemoScrollBars::Disposer() {
  const int W = width(), H = height();
  const bool vVisible = verticale_->isVisibleTo(this), hVisible = horizontale_->isVisibleTo(this);
  const int largeurH = W - 2 - (vVisible ? verticale_->width() : 0);
  const int hauteurV = H - 2 - (hVisible ? horizontale_->height() : 0);
  horizontale_->setGeometry(1, H - horizontale_->height() - 1, std::max(0, largeurH), horizontale_->height());
  verticale_->setGeometry(W - verticale_->width() - 1, 1, verticale_->width(), std::max(0, hauteurV));
  memo_->setGeometry(1, 1, std::max(0, largeurH), std::max(0, hauteurV));
}

void TSVSkinMemoScrollBars::resizeEvent(QResizeEvent* e) {
  TSVPanelArrondi::resizeEvent(e);
  ProtegerQt([&] {
    Disposer();
    memo_->ActualiserBarres();
  });
}

namespace {

template <class F>
void SansOnChange(TSVSkinMemoScrollBars& panneau, F&& remplir) {
  // Puts the handler back when the scope ends, even through an exception. It also overrides any
  // handler set in the meantime.
  struct TRetour {
    TSVSkinMemoScrollBars& panneau;
    std::function<void(TSVSkinMemoScrollBars&)> garde;
    ~TRetour() { panneau.OnChange = std::move(garde); }
  } retour{panneau, std::move(panneau.OnChange)};
  // A moved-from std::function has no guaranteed content, so it is emptied explicitly.
  panneau.OnChange = nullptr;
  remplir();
}

}  // namespace

void RemplacerTexteMemo(TSVSkinMemoScrollBars& panneau, const String& texte) {
  // Only the panel's handler is silenced: textChanged is still emitted, so the bars follow the new
  // text.
  SansOnChange(panneau, [&] { panneau.SetTexte(texte); });
}

// Joins the entries with line breaks: an empty vector clears the memo, and an entry that contains
// a break takes several lines.
void RemplacerLignesMemo(TSVSkinMemoScrollBars& panneau, const std::vector<String>& lignes) {
  SansOnChange(panneau, [&] {
    QStringList texte;
    for (const String& l : lignes) texte << VersQString(l);
    panneau.Memo().setPlainText(texte.join(QLatin1Char('\n')));
  });
}
