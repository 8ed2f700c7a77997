#pragma once
// The kit's grid-like list. It holds no data: it pulls the rows it paints
// from its owner (SurSauverPointeurs, SurAccederAuPremier, SurAvancer...,
// SurRestaurerPointeurs, once per painted block, only for the rows that
// meet the paint rectangle), keeps the selection as a sorted vector of
// data-row numbers searched by bisection, can show a creation row, and asks
// its owner before every selection, creation, modification, deletion or
// move of a row. Data row n is grid row n + FixedRows - 1.
//
// The viewport is painted in six blocks (top-left corner, fixed rows over
// the scrollable columns, left fixed columns, data cells, and the two
// blocks of the right fixed columns). The list draws its own 2-pixel frame
// with bsSingle, so the client area is the width less 4 and less a
// vertical scroll bar of the metrics table when one shows. Scroll bars keep
// a position scale of 0 to 32767; a single-column list scrolls by pixels.
//
// Owners may be destroyed or change their data while an entry runs (the
// entry serves the loop): the list keeps no row data and gives data-row
// numbers only.
//
// Invariants:
//  1. The selection is sorted, without duplicates.
//  2. FixedCols + RightFixedCols < ColCount unless ColCount is 0;
//     FixedRows <= RowCount.
//  3. The current, anchor and top-left cells stay within the scrollable cells
//     (or at (FixedCols, FixedRows) when there are none).
//  4. ModeEdition, the edit-in-progress flag and the ghost flags are set for
//     one gesture or one walk only and cleared at its end.
#include <QAbstractScrollArea>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/Chaine.h"
#include "ui/kit/CouleursKit.h"
#include "ui/kit/Panneaux.h"

class TMinuterieBoucle;
class TBoucleMessages;

enum TListOption : std::uint32_t {
  goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goRowSizing,
  goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goThumbTracking
};
enum TZytOption : std::uint32_t {
  AvecMultiSelec, AvecCreation, AvecSuppression, AvecModification, SansSelection, AvecToggle, AvecDeplacement
};
enum class TCreateBitmap { cbNone, cbIndicators, cbPlus, cbCustom };
enum TListZytDrawStateMembre : std::uint32_t { gdSelected, gdFixed };
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A set of enumeration members as a bit mask, written {a, b}.
template <typename E>
class TEnsembleListe {
 public:
  constexpr TEnsembleListe() = default;
  constexpr TEnsembleListe(std::initializer_list<E> membres) {
    for (E m : membres) bits_ |= 1u << std::uint32_t(m);
  }
  constexpr bool Contient(E m) const { return (bits_ >> std::uint32_t(m)) & 1u; }
  constexpr TEnsembleListe Avec(E m) const { TEnsembleListe r = *this; r.bits_ |= 1u << std::uint32_t(m); return r; }
  constexpr TEnsembleListe Sans(E m) const { TEnsembleListe r = *this; r.bits_ &= ~(1u << std::uint32_t(m)); return r; }
  constexpr bool operator==(const TEnsembleListe&) const = default;
  constexpr std::uint32_t Bits() const { return bits_; }

 private:
  std::uint32_t bits_ = 0;
};
using TListOptions = TEnsembleListe<TListOption>;
using TZytOptions = TEnsembleListe<TZytOption>;
using TListZytDrawState = TEnsembleListe<TListZytDrawStateMembre>;

struct TListCoord {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  bool operator==(const TListCoord&) const = default;
};

// The keys that end an in-place entry (also the walks' keys).
enum class TypeToucheDeValidation : std::uint8_t {
  tvAucune, tvRetour, tvTabulationAvant, tvTabulationArriere, tvFlecheHaut, tvFlecheBas,
  tvDebut, tvFin, tvPageHaut, tvPageBas, tvFlecheGauche, tvFlecheDroite
};

class EInvalidListOperation : public std::runtime_error {
 public:
  explicit EInvalidListOperation(const String& message) : std::runtime_error(message) {}
};

// The list's error texts.
extern const char* const kTexteHorsLimites;        // a size-array position out of bounds
extern const char* const kTexteTropSupprimees;     // 65317
extern const char* const kTexteGrilleTropGrande;
extern const char* const kTexteIndiceHorsLimites;  // 65318
extern const char* const kTexteColonnesFixes;      // 65319
extern const char* const kTexteLignesFixes;        // 65320

// The drawing information, fourteen fields in this order.
struct TypeInfosDessinListe {
  std::int32_t LargeurLigneVerticale = 0;
  std::int32_t LargeurLigneHorizontale = 0;
  std::int32_t LimiteColonnesFixes = 0;
  std::int32_t LimiteLignesFixes = 0;
  std::int32_t LimiteGrilleX = 0;
  std::int32_t LimiteGrilleY = 0;
  std::int32_t EtendueX = 0;
  std::int32_t DebutLignesDonnees = 0;
  std::int32_t HauteurClient = 0;
  std::int32_t LargeurClient = 0;
  std::int32_t DerniereColonneVisible = 0;
  std::int32_t DerniereLigneVisible = 0;
  std::int32_t LimiteDerniereColonne = 0;
  std::int32_t LimiteDerniereLigne = 0;
};

enum class TEtatGrille { gsNormal, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

class TZytCustomList;
using TSelectEvent = std::function<void(TZytCustomList& Sender)>;
using TRequeteEvent = std::function<bool(TZytCustomList& Sender, TListCoord Cellule)>;
using TCreationEvent = std::function<bool(TZytCustomList& Sender)>;
using TColEvent = std::function<void(TZytCustomList& Sender)>;
using TDeplacementEvent =
    std::function<void(TZytCustomList& Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TChaineEvent = std::function<String(TZytCustomList& Sender, int ACol, int ARow)>;
using TColorEvent = std::function<void(TZytCustomList& Sender, TColor& CouleurFond, TColor& CouleurForme)>;
using TParseurEvent = std::function<std::int32_t(TZytCustomList& Sender, const String& Chaine)>;
using TZytContinuerEditionProc = std::function<void(TZytCustomList& Sender, TListCoord Cellule,
                                                    TypeToucheDeValidation Touche, TListCoord& Offset)>;
using TZytTerminerEditionProc = std::function<void(TZytCustomList& Sender)>;
using TZytTerminerCreationProc = std::function<bool(TZytCustomList& Sender)>;
using TSizeEvent = std::function<void(TZytCustomList& Sender, std::int32_t Numero)>;
using THintEvent = std::function<String(TZytCustomList& Sender, int ACol, int ARow)>;
using TNotifyEvent = std::function<void(TZytCustomList& Sender)>;
using TMovedEvent = std::function<void(TZytCustomList& Sender, int De, int Vers)>;
using TZytDrawCellEvent =
    std::function<void(TZytCustomList& Sender, int ACol, int ARow, QRect& Rect, TListZytDrawState State)>;
using TSelectCellEvent = std::function<void(TZytCustomList& Sender, int ACol, int ARow, bool& CanSelect)>;
using TTopLeftEvent = std::function<void(TZytCustomList& Sender, TListCoord Ancien, TListCoord Nouveau)>;
using TKeyEvent = std::function<void(TZytCustomList& Sender, int& Key, Qt::KeyboardModifiers Shift)>;
using TMouseEvent =
    std::function<void(TZytCustomList& Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TDecalageEvent = std::function<void(TZytCustomList& Sender, int Decalage)>;

// The drag-start timer: the press point on the screen and the cell under it.
class TListTimer {
 public:
  TListTimer();
  ~TListTimer();
  QPoint Point;
  TListCoord Cellule;
  std::unique_ptr<TMinuterieBoucle> Minuterie;
};

class TZytCustomList : public QAbstractScrollArea {
 public:
  explicit TZytCustomList(QWidget* parent = nullptr);
  ~TZytCustomList() override;

  // --- geometry
  std::int32_t ColCount() const { return colCount_; }
  void SetColCount(std::int32_t v) { ChangerTaille(v, rowCount_); }
  std::int32_t RowCount() const { return rowCount_; }
  void SetRowCount(std::int32_t v);
  std::int32_t FixedCols() const { return fixedCols_; }
  void SetFixedCols(std::int32_t v);
  std::int32_t RightFixedCols() const { return rightFixedCols_; }
  void SetRightFixedCols(std::int32_t v);
  std::int32_t FixedRows() const { return fixedRows_; }
  void SetFixedRows(std::int32_t v);
  std::int32_t DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(std::int32_t v);
  std::int32_t DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(std::int32_t v);
  std::int32_t DefaultMinColWidth() const { return defaultMinColWidth_; }
  void SetDefaultMinColWidth(std::int32_t v);
  std::int32_t ListLineWidth() const { return lineWidth_; }
  void SetListLineWidth(std::int32_t v);
  TListOptions Options() const { return options_; }
  void SetOptions(TListOptions v);
  TZytOptions ZytOptions() const { return zytOptions_; }
  void SetZytOptions(TZytOptions v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor v);
  TColor CreateColor() const { return createColor_; }
  void SetCreateColor(TColor v);
  TCreateBitmap CreateBitmap() const { return createBitmap_; }
  void SetCreateBitmap(TCreateBitmap v);
  bool Editable = true;
  bool DefaultZytDrawing = true;
  bool Ctl3D = true;
  // The first rows, this many, make one title area: no line nor relief
  // between them, so that a title drawn over them all reads whole (0 or 1:
  // every row on its own).
  std::int32_t LignesTitreUnies = 0;
  bool ShowZytHint() const { return showZytHint_; }
  void SetShowZytHint(bool v) { showZytHint_ = v; }
  bool ShowZytLigne() const { return showZytLigne_; }
  void SetShowZytLigne(bool v) { showZytLigne_ = v; }
  // The list's hint setting and text (the application's hint shows it).
  bool ShowHint = true;
  QString Hint;
  // A popup menu set to pop up automatically on a selected row.
  std::function<void(QPoint ecran)> PopupMenu;

  std::int32_t GetColWidths(std::int32_t ACol) const;
  std::int32_t GetRowHeights(std::int32_t ARow) const;
  void SetColWidths(std::int32_t ACol, std::int32_t Largeur);
  void SetRowHeights(std::int32_t ARow, std::int32_t Hauteur);
  std::int32_t LeftCol() const { return topLeft_.X; }
  std::int32_t TopRow() const { return topLeft_.Y; }
  void SetLeftCol(std::int32_t Colonne);
  void SetTopRow(std::int32_t Ligne);
  TListCoord Courante() const { return current_; }
  TListCoord Ancre() const { return anchor_; }
  // Moves the current cell (and the anchor unless told not to), asking SelectCell.
  void DeplacerCourante(std::int32_t ACol, std::int32_t ARow, bool deplacerAncre = true);
  std::int32_t VisibleColCount();
  std::int32_t VisibleRowCount();
  // The largest top row: the one that shows the last row at the bottom.
  std::int32_t TopRowMaximum();
  std::int32_t DecalageHorizontal() const { return decalage_; }
  void SetDecalageHorizontal(std::int32_t Decalage);

  // --- drawing information and cells
  void CalculerInfosFixes(TypeInfosDessinListe& Infos);
  void CalculerInfosDessin(TypeInfosDessinListe& Infos);
  TListCoord CelluleDuPoint(int X, int Y, const TypeInfosDessinListe& Infos);
  TListCoord CelluleSouris(int X, int Y);
  void ColonneLigneDuPoint(int X, int Y, std::int32_t& Colonne, std::int32_t& Ligne);
  QRect RectangleCellule(std::int32_t ACol, std::int32_t ARow);
  QRect RectangleCellules(std::int32_t Gauche, std::int32_t Haut, std::int32_t Droite, std::int32_t Bas);
  QRect RectangleEcranCellule(std::int32_t ACol, std::int32_t ARow);
  void RedessinerLigne(std::int32_t ARow);

  // --- selection (data rows from 1)
  std::int32_t LigneSelectionnee(std::int32_t Rang) const;
  std::int32_t NombreLignesSelectionnees() const { return std::int32_t(selection_.size()); }
  bool SelectionnerLigne(std::int32_t LigneDonnee);
  void ViderSelection() { selection_.clear(); }
  bool EstLigneSelectionnee(std::int32_t LigneDonnee) const;
  void RendreSelectionVisible();
  void ActualiserLignes(std::int32_t NombreLignes, std::int32_t Mode, std::int32_t PremiereLigne);

  // --- colours
  bool AvecCouleursSkin = false;
  TColor GetCouleurSelection() const;
  void SetCouleurSelection(TColor v);
  TColor GetCouleurFondHorsCellules() const;
  void SetCouleurFondHorsCellules(TColor v);
  TColor GetCouleurLignes() const;
  void SetCouleurLignes(TColor v);
  TColor GetCouleurLignesFixes() const;
  void SetCouleurLignesFixes(TColor v);
  TColor GetCouleurTexteFixe() const;
  void SetCouleurTexteFixe(TColor v);
  TColor GetCouleurTexteCreation() const;
  void SetCouleurTexteCreation(TColor v);
  TColor CouleurPolice = clBlack;

  String LibelleCreationLong;
  String LibelleCreationCourt;
  // The creation label as painted now and its rectangle: "< long >" when it
  // fits, else "< short >"; empty when both labels are.
  QString LibelleCreationAffiche(QRect* rectangle = nullptr);
  TDecalageEvent SurDecalageHorizontal;
  QWidget* FicheProprietaire() const { return fiche_; }
  static QWidget* FicheDeLaListe(QObject* Objet);

  // The canvas of the paint in progress (null outside a paint): the owners'
  // painters draw on it.
  QPainter* Canvas() const { return canvas_; }

  // --- transient state
  std::uint8_t ModeEdition = 0;  // 2 creation, 4 deletion drag, 8 modification, 64 move drag
  bool EditionEnCours() const { return editionEnCours_; }
  bool FantomeGlisse() const { return fantomeGlisse_; }
  bool FantomeHint() const { return fantomeHint_; }
  const String& PrefixeTape() const { return prefixe_; }
  TEtatGrille EtatGrille() const { return etatGrille_; }
  bool MinuterieDepartArmee() const { return minuterie_ != nullptr; }
  // The x of the overlay line of a sizing or moving (-1 when none).
  int LigneSuperposee() const { return ligneSuperposee_; }

  // --- virtual operations
  virtual void DrawCell(std::int32_t ACol, std::int32_t ARow, QRect Rect, TListZytDrawState State) = 0;
  virtual bool SelectCell(std::int32_t ACol, std::int32_t ARow);
  virtual bool EditionPossible();
  virtual void NombreLignesChange() {}
  virtual void FaireModification();
  virtual void FaireSuppression();
  virtual void FaireDeplacement(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  virtual bool RequeteSuppression(TListCoord Cellule);
  virtual bool RequeteDeplacement(TListCoord Cellule);
  virtual bool RequeteSelection(TListCoord Cellule);
  virtual bool RequeteCreation(TListCoord Cellule);
  virtual bool RequeteModification(TListCoord Cellule);
  virtual void AvantChangementHautGauche(TListCoord Ancien, TListCoord Nouveau) { (void)Ancien, (void)Nouveau; }
  virtual bool ToucheListeAcceptee(int Key, Qt::KeyboardModifiers Shift) { (void)Key, (void)Shift; return true; }
  virtual void ColonneDeplacee(std::int32_t De, std::int32_t Vers) { (void)De, (void)Vers; }
  virtual void LigneDeplacee(std::int32_t De, std::int32_t Vers) { (void)De, (void)Vers; }
  virtual void HautGaucheChange() {}
  virtual void LargeursColonnesChangees();
  virtual void HauteursLignesChangees();
  // The creation and modification walks (the string list runs them over its
  // named columns; a list without named columns lets its owner edit).
  virtual void LancerCreation(std::int32_t C, std::int32_t R);
  virtual void LancerModification(std::int32_t C, std::int32_t R);
  // Whether the list shows title hints (the string list does).
  virtual bool AvecHintsTitres() const { return false; }
  virtual void TexteHintCellule(std::int32_t ACol, std::int32_t ARow, String& Texte);
  virtual bool ColonneAvecTitre(std::int32_t Position) { (void)Position; return false; }
  // The cursor shown over a title cell with a hint.
  virtual std::int32_t CurseurHintTitre() const { return 2; }

  // --- events
  TSelectEvent SurSauverPointeurs, SurRestaurerPointeurs, SurAfficherInfos, SurSelection, SurSuppression;
  TRequeteEvent SurAccederAuPremier, SurAvancer;
  TRequeteEvent SurRequeteSelection, SurRequeteCreation, SurRequeteModification, SurRequeteSuppression,
      SurRequeteDeplacement;
  TCreationEvent SurCreation;
  TColEvent SurModification;
  TDeplacementEvent SurDeplacement;
  TChaineEvent SurAccederInfoFantome;
  TColorEvent SurAccederCouleursFantome;
  TParseurEvent SurParseur;
  TZytContinuerEditionProc SurContinuerEdition;
  TZytTerminerEditionProc SurTerminerEdition;
  TZytTerminerCreationProc SurTerminerCreation;
  TSizeEvent SurTailleColonneChangee;
  TSelectEvent OnColWidthsChanged, OnRowHeightsChanged;
  THintEvent OnZytHint;
  TNotifyEvent OnMouseEnter, OnMouseLeave, OnClick, OnDblClick;
  TKeyEvent OnKeyDown, OnKeyUp;
  // A character typed (0 drops it).
  std::function<void(TZytCustomList& Sender, QChar& Key)> OnKeyPress;
  TNotifyEvent OnEnter, OnExit;
  // Before the popup menu: Handled set to true keeps the menu closed.
  std::function<void(TZytCustomList& Sender, QPoint Point, bool& Handled)> OnContextPopup;
  TMouseEvent OnMouseDown, OnMouseUp;
  std::function<void(TZytCustomList& Sender, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseMove;

  // Selection gestures, as the mouse and keys run them (public for the walks
  // and the sorted list).
  void SelectionnerSeule(std::int32_t ACol, std::int32_t ARow);
  void SelectionnerSeuleSansDemander(std::int32_t ARow);
  void NotifierSelection();
  void OptionsEdition(bool edition);
  void SuspendreHints();
  void RestaurerHints();
  void Redessiner();  // a full repaint (frees a visible ghost first)

 protected:
  bool event(QEvent* evenement) override;
  void paintEvent(QPaintEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* evenement) override;
  void mouseDoubleClickEvent(QMouseEvent* evenement) override;
  void mouseMoveEvent(QMouseEvent* evenement) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;
  void keyPressEvent(QKeyEvent* evenement) override;
  void wheelEvent(QWheelEvent* evenement) override;
  void contextMenuEvent(QContextMenuEvent* evenement) override;
  void focusOutEvent(QFocusEvent* evenement) override;
  void focusInEvent(QFocusEvent* evenement) override;
  void keyReleaseEvent(QKeyEvent* evenement) override;
  void enterEvent(QEnterEvent* evenement) override;
  void leaveEvent(QEvent* evenement) override;
  bool viewportEvent(QEvent* evenement) override;

  void SetEditionEnCours(bool v) { editionEnCours_ = v; }
  void PeindreFondBlanc(std::int32_t ACol, std::int32_t ARow);
  // Key handling once the ordinary handling ran (also from the sorted list).
  void ToucheBas(int Key, Qt::KeyboardModifiers Shift);
  void Caractere(QChar c);
  void ImageIndicateur(bool droite, QImage& image) const;

 private:
  friend class TZytStringList;
  void ChangerTaille(std::int32_t colonnes, std::int32_t lignes);
  void RecalculerDefilement();
  void PeindreBloc(QPainter& p, const TypeInfosDessinListe& infos, std::int32_t col0, std::int32_t lig0, int x0,
                   int y0, int limX, int limY, bool fixe, TColor fond, const QRect& clip);
  void PeindreLignesBloc(QPainter& p, std::int32_t col0, std::int32_t lig0, int x0, int y0, int limX, int limY,
                         bool fixe, TColor fond);
  void PeindreLibelleCreation(QPainter& p, const TypeInfosDessinListe& infos);
  void AppliquerHautGauche(TListCoord nouveau);
  void ReinitialiserCellules();
  void Etendre(std::int32_t ACol, std::int32_t ARow);
  void Basculer(std::int32_t ACol, std::int32_t ARow);
  void ArmerMinuterie(QPoint ecran, TListCoord cellule, std::uint32_t ms);
  void LibererMinuterie();
  void DebutGlissement();
  void ColorerFantomeGlisse(QPoint ecran);
  void LibererFantomeVisible();
  bool SurLigneTaille(int x, int y, std::int32_t& colonne, int& bord);
  void SuivreHintTitre(int x, int y);
  void OuvrirHintTitre(std::int32_t ACol, std::int32_t ARow);
  void PlacerHintTitre(std::int32_t ACol, std::int32_t ARow);
  bool EstCelluleTitre(std::int32_t ARow) const;

  std::int32_t colCount_ = 5, rowCount_ = 5, fixedCols_ = 1, rightFixedCols_ = 0, fixedRows_ = 1;
  std::int32_t defaultColWidth_ = 64, defaultRowHeight_ = 24, defaultMinColWidth_ = 5, lineWidth_ = 1;
  TListOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goThumbTracking};
  TZytOptions zytOptions_{AvecMultiSelec};
  TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
  TScrollStyle scrollBars_ = TScrollStyle::ssBoth;
  TColor color_ = CouleurSysteme(TCouleurSysteme::Fenetre);
  TColor fixedColor_ = clBtnFace;
  TColor createColor_ = 0xFFFF80;
  TCreateBitmap createBitmap_ = TCreateBitmap::cbIndicators;
  bool showZytHint_ = false, showZytLigne_ = false;
  std::vector<std::int32_t> colWidths_, rowHeights_;  // empty: every size the default
  TListCoord current_, anchor_, topLeft_;
  std::int32_t decalage_ = 0;
  std::vector<std::int32_t> selection_;
  TColor couleurs_[6];
  QWidget* fiche_ = nullptr;
  QPainter* canvas_ = nullptr;
  bool editionEnCours_ = false;
  bool fantomeGlisse_ = false, fantomeHint_ = false;
  bool hintsSuspendus_ = false, showHintSauve_ = true;
  String prefixe_;
  std::int64_t dernierCaractereMs_ = 0;
  TEtatGrille etatGrille_ = TEtatGrille::gsNormal;
  std::int32_t tailleColonne_ = -1, tailleDebut_ = 0, deplacementDe_ = -1, deplacementVers_ = -1;
  int ligneSuperposee_ = -1;
  std::unique_ptr<TListTimer> minuterie_;
  bool defilementInterne_ = false;
  bool curseurTitre_ = false;
  QCursor curseurSauve_;
  bool* detruit_ = nullptr;
  QRect blanc_;  // a cell filled white while its entry opens
  QPoint sourisEcran_;
  bool modificationLancee_ = false;
};

// The plain list: DrawCell and SelectCell raise their events.
class TZytDrawList : public TZytCustomList {
 public:
  using TZytCustomList::TZytCustomList;
  void DrawCell(std::int32_t ACol, std::int32_t ARow, QRect Rect, TListZytDrawState State) override;
  bool SelectCell(std::int32_t ACol, std::int32_t ARow) override;
  void NombreLignesChange() override;
  void AvantChangementHautGauche(TListCoord Ancien, TListCoord Nouveau) override;
  void ColonneDeplacee(std::int32_t De, std::int32_t Vers) override;
  void LigneDeplacee(std::int32_t De, std::int32_t Vers) override;
  void HautGaucheChange() override;

  TZytDrawCellEvent OnDrawCell;
  TSelectCellEvent OnSelectCell;
  TNotifyEvent OnTopLeftChanged, OnRowCountChanged;
  TTopLeftEvent OnPreTopLeftChanged;
  TMovedEvent OnColumnMoved, OnRowMoved;
};

// The list module's start (its trace line).
void DemarrerModuleListe();
// The process-wide cell last shown in a drag ghost.
TListCoord DerniereCelluleFantome();
TListCoord& DerniereCelluleFantomeAModifier();
