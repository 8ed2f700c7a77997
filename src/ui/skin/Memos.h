#pragma once
// The skinned multi-line text boxes: without the platform's border and
// scroll bars, each draws a thin rounded outline and drives skinned scroll
// bars kept in step with what it shows, and offers its own skinned edit
// menu. TSVSkinMemo drives one vertical bar that its form places beside
// it; TSVSkinMemoScrollBars is a rounded panel holding a memo that can
// limit its lines, the characters of each line and its length, and its two
// bars.
//
// Lines are the text's own lines (paragraphs). What the user inserts
// (typing, pasting, dropping) is checked against every limit before it
// goes in: a refused insert changes nothing, and an accepted multi-line
// insert is cut to the limits, so no text of the user is ever deleted to
// make room.
#include <QPlainTextEdit>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/Chaine.h"
#include "ui/kit/Panneaux.h"
#include "ui/skin/Arrondi.h"
#include "ui/skin/ControlesPack.h"
#include "ui/skin/Menus.h"
#include "ui/skin/Skinnable.h"

// The lines that fit in the height, in the font (one line spacing each);
// at least 1.
int LignesVisiblesPolice(const QFont& police, int hauteur);
// The state of a text box for its edit menu.
TEtatEdition EtatEdition(const QPlainTextEdit& memo);

class TSVSkinMemo : public QPlainTextEdit, public ISVSkinnable, public ISVArrondi {
 public:
  explicit TSVSkinMemo(QWidget* parent = nullptr);

  TSVCustomSkinnable& SVSkinInformations() override { return skinnable_; }
  TSVCustomArrondi& Arrondi() override { return arrondi_; }

  TSVbsSkinScrollBar* VScrollBar() const { return barre_; }
  void SetVScrollBar(TSVbsSkinScrollBar* barre);
  // A menu of the memo's own replaces the skinned edit menu.
  QPointer<QMenu> PopupMenu;
  std::function<void(TSVPopupMenu& menu)> OnPopup;

  int LignesVisibles() const;
  int NombreLignes() const;
  int PremiereLigneVisible() const;
  void MettreAJourAscenseur();
  // The edit menu last built (null before the first).
  TSVSkinPopupMenu* MenuContextuel() const { return menu_.get(); }

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;
  void showEvent(QShowEvent* evenement) override;
  void hideEvent(QHideEvent* evenement) override;
  void wheelEvent(QWheelEvent* evenement) override;
  void contextMenuEvent(QContextMenuEvent* evenement) override;

 private:
  TSVCustomSkinnable skinnable_;
  TSVCustomArrondi arrondi_;
  QRegion region_;
  QPointer<TSVbsSkinScrollBar> barre_;
  std::unique_ptr<TSVSkinPopupMenu> menu_;
};

// The memo of TSVSkinMemoScrollBars, with its limits.
class TMemoArrondi : public QPlainTextEdit, public ISVArrondi {
 public:
  explicit TMemoArrondi(QWidget* parent = nullptr);

  TSVCustomArrondi& Arrondi() override { return arrondi_; }
  std::uint32_t NombreMaxLignes = 0;              // 0: no limit
  std::uint32_t NombreMaxCaracteresParLigne = 0;  // 0: no limit
  std::uint32_t MaxLength = 0;                    // 0: no limit
  bool InterdireEvenementColler = false;
  bool ScrollBarsTjsVisible = false;
  // ssNone, ssHorizontal, ssVertical, ssBoth.
  enum TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
  TScrollStyle ScrollBars = ssNone;
  bool ActualisationEnCours = false;
  // Enter without Ctrl goes to the form (its default button) when false.
  bool WantReturns = true;
  // Lines wrap at the memo's width, unless a horizontal bar is asked.
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  void AppliquerRetourALaLigne();
  // Tab is typed into the text when true, else it moves the focus.
  bool WantTabs() const { return !tabChangesFocus(); }
  void SetWantTabs(bool v) { setTabChangesFocus(!v); }
  TAlignmentTexte Alignment() const { return alignement_; }
  void SetAlignment(TAlignmentTexte v);

  void AttacherBarreVerticale(TSVbsSkinScrollBar* barre);
  void AttacherBarreHorizontale(TSVbsSkinScrollBar* barre);
  void ActualiserBarres();
  // Run after the bars were brought in step (the panel lays itself out).
  std::function<void()> ApresActualisation;
  std::function<void(TSVPopupMenu& menu)> OnPopup;
  QPointer<QMenu> PopupMenu;
  TSVSkinPopupMenu* MenuContextuel() const { return menu_.get(); }

  int LignesVisibles() const;
  // The text cut to fit at the caret in place of the selection: empty when
  // nothing of it may go in. `refuse` tells a text that had to be refused
  // whole (one line too long for its line).
  QString AjusterInsertion(const QString& texte, bool& refuse) const;
  void Coller();

 protected:
  void keyPressEvent(QKeyEvent* evenement) override;
  void paintEvent(QPaintEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;
  void contextMenuEvent(QContextMenuEvent* evenement) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;

 private:
  void ActualiserUneFois();
  void Afficher(const String& texte) const;
  bool wordWrap_ = true;
  TAlignmentTexte alignement_ = TAlignmentTexte::taLeftJustify;
  TSVCustomArrondi arrondi_;
  QRegion region_;
  QPointer<TSVbsSkinScrollBar> verticale_, horizontale_;
  std::unique_ptr<TSVSkinPopupMenu> menu_;
};

class TSVSkinMemoScrollBars : public TSVPanelArrondi, public ISVSkinnable {
 public:
  explicit TSVSkinMemoScrollBars(QWidget* parent = nullptr);

  TSVCustomSkinnable& SVSkinInformations() override { return skinnable_; }
  TMemoArrondi& Memo() { return *memo_; }
  TSVbsSkinScrollBar& BarreHorizontale() { return *horizontale_; }
  TSVbsSkinScrollBar& BarreVerticale() { return *verticale_; }

  String Texte() const;
  void SetTexte(const String& texte);
  void Vider();
  void SetScrollBars(TMemoArrondi::TScrollStyle v);
  void SetScrollBarsTjsVisible(bool v);
  void SetNom(const QString& nom);
  // The memo's own properties, reached on the panel.
  bool WantReturns() const { return memo_->WantReturns; }
  void SetWantReturns(bool v) { memo_->WantReturns = v; }
  bool WantTabs() const { return memo_->WantTabs(); }
  void SetWantTabs(bool v) { memo_->SetWantTabs(v); }
  bool WordWrap() const { return memo_->WordWrap(); }
  void SetWordWrap(bool v) { memo_->SetWordWrap(v); }
  TAlignmentTexte Alignment() const { return memo_->Alignment(); }
  void SetAlignment(TAlignmentTexte v) { memo_->SetAlignment(v); }

  // The memo's events, with the panel as sender.
  std::function<void(TSVSkinMemoScrollBars&)> OnChange, OnClick, OnDblClick, OnEnter, OnExit, OnMouseEnter,
      OnMouseLeave;
  std::function<void(TSVSkinMemoScrollBars&, QKeyEvent&)> OnKeyDown, OnKeyUp;
  std::function<void(TSVSkinMemoScrollBars&, QMouseEvent&)> OnMouseDown, OnMouseUp, OnMouseMove;
  std::function<void(TSVPopupMenu& menu)>& OnPopup() { return memo_->OnPopup; }

  // The panel's layout: the bars along the right and bottom edges, the
  // memo in the rest, inside a 1-pixel border.
  void Disposer();

 protected:
  void resizeEvent(QResizeEvent* evenement) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  TSVCustomSkinnable skinnable_;
  TMemoArrondi* memo_ = nullptr;
  TSVbsSkinScrollBar* horizontale_ = nullptr;
  TSVbsSkinScrollBar* verticale_ = nullptr;
};

// Replace the memo's text without raising its OnChange (also when an
// exception passes).
void RemplacerTexteMemo(TSVSkinMemoScrollBars& panneau, const String& texte);
void RemplacerLignesMemo(TSVSkinMemoScrollBars& panneau, const std::vector<String>& lignes);
