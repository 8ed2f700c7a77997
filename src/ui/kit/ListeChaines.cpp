/*
 * Turns a drawn grid into a list of named columns, where a column carries its own painters, edit
 * routine, title and width. Columns are numbered from 1 in order of creation, and three lists of
 * these numbers hold the rank order, the display order and the order in which a creation walk
 * visits them. AppliquerColonnes pushes the display order and widths to the grid, while changes
 * made in the grid come back through LargeursColonnesChangees and ColonneDeplacee. DrawCell picks
 * the painter from the column displayed at the cell. LancerCreation and LancerModification walk
 * from cell to cell, running one edit routine at a time and asking Continuation for the next step.
 */
#include "ui/kit/ListeChaines.h"

#include <QPainter>

#include <algorithm>

#include "kernel/system/Dialogues.h"
#include "platform/ui/Images.h"
#include "platform/ui/Polices.h"
#include "platform/ui/TexteQt.h"

namespace {

// Names are cut to this length both when stored and in NumeroColonneParNom, so a 35-character name
// is still found by its full text. Two names that share their first 30 characters count as the
// same.
constexpr std::size_t kNomMax = 30;
constexpr std::size_t kTitreMax = 255;

String Couper(const String& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// An empty string is blank too, since the search then finds nothing. Tabs and other white space
// count as content.
bool Blanc(const String& s) { return s.find_first_not_of(' ') == String::npos; }

}  // namespace

// In a creation walk X is a step through the edit order, not a grid column. A key other than
// tvRetour gives no step, so LancerCreation edits the same column again.
void DecalageCreationParDefaut(TZytCustomList&, TListCoord, TypeToucheDeValidation Touche, TListCoord& Offset) {
  Offset = Touche == TypeToucheDeValidation::tvRetour ? TListCoord{1, 0} : TListCoord{0, 0};
}

// Here the step is in grid cells: X moves by columns, Y by rows. LancerModification reads an X of
// 1 or -1 as a direction and looks further that way for an editable column.
void DecalageModificationParDefaut(TZytCustomList&, TListCoord, TypeToucheDeValidation Touche, TListCoord& Offset) {
  using T = TypeToucheDeValidation;
  switch (Touche) {
    case T::tvRetour:
    case T::tvFlecheBas:
    case T::tvPageBas: Offset = {0, 1}; break;
    case T::tvTabulationAvant:
    case T::tvFin:
    case T::tvFlecheDroite: Offset = {1, 0}; break;
    case T::tvTabulationArriere:
    case T::tvDebut:
    case T::tvFlecheGauche: Offset = {-1, 0}; break;
    case T::tvFlecheHaut:
    case T::tvPageHaut: Offset = {0, -1}; break;
    default: Offset = {0, 0}; break;
  }
}

void ContinuerEditionParDefaut(TZytCustomList& Sender, TListCoord Cellule, TypeToucheDeValidation Touche,
                               TListCoord& Offset) {
  // LancerCreation sets ModeEdition to 2 and LancerModification sets it to 8; 8 & 2 is 0, so a
  // modification takes the second branch.
  if (Sender.ModeEdition & 2)
    DecalageCreationParDefaut(Sender, Cellule, Touche, Offset);
  else
    DecalageModificationParDefaut(Sender, Cellule, Touche, Offset);
}

TZytStringList::TZytStringList(QWidget* parent) : TZytDrawList(parent) {}
TZytStringList::~TZytStringList() = default;

// ---------------------------------------------------------------- columns

std::int32_t TZytStringList::AjouterColonne(const String& NomDonne, std::int32_t Largeur, TPeintreColonne PeintreTitre,
                                            TPeintreColonne PeintreCreation, TPeintreColonne PeintreDonnee,
                                            TEditionColonne Edition, const String& Titre) {
  const String nom = Couper(NomDonne, kNomMax);
  if (nom.empty())
    AfficherMessage(true, "ATTENTION : impossible de g\xE9rer une colonne nomm\xE9" "e '' ", "", GenreMessageInformation,
                    BoutonOk);
  else if (NumeroColonneParNom(nom) != -1)
    AfficherMessage(true, "ATTENTION : la colonne nomm\xE9" "e '" + nom + "' existe d\xE9j\xE0 ", "",
                    GenreMessageInformation, BoutonOk);
  auto colonne = std::make_unique<TypeColonneListe>();
  // The number is the index in colonnes_ plus one, and code all over the class relies on
  // colonnes_[Numero - 1]. It holds because columns are appended at the end and removed all
  // together.
  colonne->Numero = NombreColonnes() + 1;
  colonne->Largeur = Largeur;
  colonne->Nom = nom;
  colonne->PeintreTitre = std::move(PeintreTitre);
  colonne->PeintreCreation = std::move(PeintreCreation);
  colonne->PeintreDonnee = std::move(PeintreDonnee);
  colonne->Edition = std::move(Edition);
  colonne->Titre = Couper(Titre, kTitreMax);
  const std::int32_t numero = colonne->Numero;
  colonnes_.push_back(std::move(colonne));
  affichage_.push_back(numero);
  ordre_.push_back(numero);
  ordreEdition_.push_back(numero);
  aEuColonnes_ = true;
  // The new column already stands at this rank, so nothing moves; the call serves to reach
  // AppliquerColonnes, which gives the grid the new column count and widths.
  DeplacerColonne(numero, numero);
  rightFixedCols_ = 0;
  return numero;
}

// The four lists must be emptied together, since the other three hold numbers that index
// colonnes_. The grid's column count stays as it was, and aEuColonnes_ stays true, so the edit
// walks do not fall back to the base class afterwards.
void TZytStringList::SupprimerColonnes() {
  colonnes_.clear();
  affichage_.clear();
  ordre_.clear();
  ordreEdition_.clear();
}

TypeColonneListe* TZytStringList::Colonne(std::int32_t Numero) {
  if (Numero < 1 || Numero > NombreColonnes()) return nullptr;
  return colonnes_[std::size_t(Numero - 1)].get();
}

// If several columns bear the name, the one created first wins. The result is -1 when there is
// none, which Colonne and ColonneEditable reject as out of range.
std::int32_t TZytStringList::NumeroColonneParNom(const String& Nom) const {
  const String nom = Couper(Nom, kNomMax);
  for (const auto& c : colonnes_)
    if (c->Nom == nom) return c->Numero;
  return -1;
}

// Positions count from 1 while grid columns count from 0, hence the ACol + 1 in the callers.
// Position 0 is read as 1; a negative position or one past the end gives -1.
std::int32_t TZytStringList::NumeroColonneALaPosition(std::int32_t Position) const {
  if (Position < 0 || affichage_.empty()) return -1;
  if (Position == 0) Position = 1;
  return Position > std::int32_t(affichage_.size()) ? -1 : affichage_[std::size_t(Position - 1)];
}

std::int32_t TZytStringList::NumeroColonneAuRang(std::int32_t Rang) const {
  if (Rang < 0 || ordre_.empty()) return -1;
  if (Rang == 0) Rang = 1;
  return Rang > std::int32_t(ordre_.size()) ? -1 : ordre_[std::size_t(Rang - 1)];
}

// The rank counts from 1, and 0 means that the column is absent. PositionAffichage follows the
// same convention for the display order.
std::int32_t TZytStringList::RangColonne(std::int32_t Numero) const {
  auto it = std::find(ordre_.begin(), ordre_.end(), Numero);
  return it == ordre_.end() ? 0 : std::int32_t(it - ordre_.begin()) + 1;
}

std::int32_t TZytStringList::PositionAffichage(std::int32_t Numero) const {
  auto it = std::find(affichage_.begin(), affichage_.end(), Numero);
  return it == affichage_.end() ? 0 : std::int32_t(it - affichage_.begin()) + 1;
}

// Rank 0 and an unknown column are ignored, and a rank past the end means the last one. For
// example, with ranks 1,2,3,4, moving column 1 to rank 3 gives 2,3,1,4.
void TZytStringList::DeplacerColonne(std::int32_t Numero, std::int32_t Rang) {
  if (Rang == 0) return;
  const std::int32_t C = RangColonne(Numero);
  if (C == 0) return;
  Rang = std::min(Rang, std::int32_t(ordre_.size()));
  if (Rang != C) {
    ordre_.erase(ordre_.begin() + (C - 1));
    // The erase has already shifted the later entries down by one, so inserting at Rang - 1 gives
    // the column exactly the requested rank in both directions.
    ordre_.insert(ordre_.begin() + (Rang - 1), Numero);
    // The display follows: the nearest column on the side the column came
    // from, within the ranks it passed, gives its new display position.
    const int pas = C < Rang ? -1 : 1;
    for (int i = Rang - 1 + pas; i >= 0 && i < int(ordre_.size()); i += pas) {
      const int rang = i + 1;
      if ((pas < 0 && rang < C) || (pas > 0 && rang > C)) break;
      // The neighbour's position is read before the column is taken out of affichage_. Going
      // right, the removal shifts the neighbour one place left and the column lands just after it;
      // going left, the neighbour stays and the column lands just before it. With display 1,2,3,4
      // and column 1 moved to rank 3, the neighbour is 3 at position 3, and inserting at index 2
      // of 2,3,4 gives 2,3,1,4.
      const std::int32_t P = PositionAffichage(ordre_[std::size_t(i)]);
      if (P == 0) continue;
      affichage_.erase(affichage_.begin() + (PositionAffichage(Numero) - 1));
      affichage_.insert(affichage_.begin() + std::min<std::int32_t>(P - 1, std::int32_t(affichage_.size())), Numero);
      break;
    }
  }
  AppliquerColonnes();
}

void TZytStringList::NomColonne(std::int32_t Numero, String& Nom) const {
  Nom = (Numero >= 1 && Numero <= NombreColonnes()) ? colonnes_[std::size_t(Numero - 1)]->Nom : String();
}

void TZytStringList::NomColonneALaPosition(std::int32_t Position, String& Nom) const {
  NomColonne(NumeroColonneALaPosition(Position), Nom);
}

// Adds up column widths and separator lines until the sum reaches X. With widths 50 and 70, a
// 1-pixel line and no border, the right edges are 51 and 122, so X = 60 falls in the second
// column. A point in the left border counts as the first column, and one past the last edge as the
// last.
void TZytStringList::NomColonneAuPoint(int X, String& Nom) {
  Nom.clear();
  if (X < 0 || ColCount() == 0) return;
  TypeInfosDessinListe I;
  CalculerInfosFixes(I);
  int x = 0;
  if (BorderStyle() == TBorderStyle::bsSingle) {
    x = 2;
    if (X < 2) return NomColonneALaPosition(1, Nom);
  }
  for (std::int32_t c = 0; c < ColCount(); ++c) {
    x += GetColWidths(c) + I.LargeurLigneVerticale;
    if (x >= X) return NomColonneALaPosition(c + 1, Nom);
  }
  NomColonneALaPosition(ColCount(), Nom);
}

// Returns the left edge of the column, starting after the border. A name that is not displayed
// yields the x just after the grid's last column, which is why the second loop adds the columns
// that affichage_ does not cover.
int TZytStringList::PositionColonne(const String& Nom) {
  TypeInfosDessinListe I;
  CalculerInfosFixes(I);
  int x = BorderStyle() == TBorderStyle::bsSingle ? 3 : 1;
  for (std::size_t p = 0; p < affichage_.size() && std::int32_t(p) < ColCount(); ++p) {
    if (colonnes_[std::size_t(affichage_[p] - 1)]->Nom == Nom) return x;
    x += GetColWidths(std::int32_t(p)) + I.LargeurLigneVerticale;
  }
  for (std::int32_t c = std::int32_t(affichage_.size()); c < ColCount(); ++c)
    x += GetColWidths(c) + I.LargeurLigneVerticale;
  return x;
}

std::int32_t TZytStringList::LargeurColonne(std::int32_t Numero) const {
  if (Numero >= 1 && Numero <= NombreColonnes()) return colonnes_[std::size_t(Numero - 1)]->Largeur;
  return GetColWidths(Numero - 1);
}

// A number past the defined columns addresses the plain grid column at index Numero - 1, if the
// grid has one. A defined column keeps its width in its own record, and the whole layout is
// applied again.
void TZytStringList::SetLargeurColonne(std::int32_t Numero, std::int32_t Largeur) {
  if (TypeColonneListe* c = Colonne(Numero)) {
    if (c->Largeur == Largeur) return;
    c->Largeur = Largeur;
    AppliquerColonnes();
  } else if (Numero > NombreColonnes() && Numero - 1 < ColCount()) {
    SetColWidths(Numero - 1, Largeur);
  }
}

// An unknown name reads the width of the grid's first column, whereas the setter ignores an
// unknown name.
std::int32_t TZytStringList::LargeurColonneParNom(const String& Nom) const {
  const std::int32_t n = NumeroColonneParNom(Nom);
  return n == -1 ? GetColWidths(0) : LargeurColonne(n);
}

void TZytStringList::SetLargeurColonneParNom(const String& Nom, std::int32_t Largeur) {
  const std::int32_t n = NumeroColonneParNom(Nom);
  if (n != -1) SetLargeurColonne(n, Largeur);
}

bool TZytStringList::ColonneAffichee(std::int32_t Numero) const {
  return Numero <= NombreColonnes() && PositionAffichage(Numero) != 0;
}

// Overwrites one slot and does not swap, so a reordering takes one call per slot that changes. A
// position past the end means the last slot. The number is stored unchecked; LancerCreation ends
// its pass on one that is out of range.
void TZytStringList::SetOrdreEdition(std::int32_t Numero, std::int32_t Position) {
  if (ordreEdition_.empty() || Position < 1) return;
  const std::size_t slot = std::min<std::size_t>(std::size_t(Position), ordreEdition_.size()) - 1;
  ordreEdition_[slot] = Numero;
}

void TZytStringList::AppliquerColonnes() {
  // No repaint until every width is set.
  const bool maj = viewport()->updatesEnabled();
  viewport()->setUpdatesEnabled(false);
  // While this flag is set, LargeursColonnesChangees copies nothing back, so widths of a
  // half-updated grid cannot overwrite those held by the columns.
  application_ = true;
  try {
    SetColCount(std::int32_t(affichage_.size()));
    for (std::size_t p = 0; p < affichage_.size(); ++p)
      SetColWidths(std::int32_t(p), colonnes_[std::size_t(affichage_[p] - 1)]->Largeur);
  } catch (...) {
    // The flag and the earlier update state are restored before the exception goes on; otherwise
    // the viewport could stay frozen and later width changes would be ignored. Restoring maj
    // rather than true respects a caller that had already suspended painting.
    application_ = false;
    viewport()->setUpdatesEnabled(maj);
    throw;
  }
  application_ = false;
  viewport()->setUpdatesEnabled(maj);
  Redessiner();
}

// Width needed to show all columns. With widths 100 and 60, a 1-pixel line and a single border, it
// is 1 + 101 + 61 + 4 = 167, plus the vertical bar if the rows are taller than the widget and that
// bar is allowed.
std::int32_t TZytStringList::LargeurTotale() {
  TypeInfosDessinListe I;
  CalculerInfosFixes(I);
  std::int32_t total = 1;
  for (std::int32_t c = 0; c < ColCount(); ++c) total += GetColWidths(c) + I.LargeurLigneVerticale;
  if (BorderStyle() == TBorderStyle::bsSingle) total += 4;
  std::int64_t hauteur = 0;
  for (std::int32_t r = 0; r < RowCount(); ++r) hauteur += GetRowHeights(r) + ListLineWidth();
  if (hauteur > height() && (ScrollBars() == TScrollStyle::ssVertical || ScrollBars() == TScrollStyle::ssBoth))
    total += MetriquesSysteme().LargeurBarreVerticale;
  return total;
}

// Copies grid widths back into the columns. The stored width is updated before the handler runs,
// so the handler sees the new value, and columns whose width is unchanged raise no call.
void TZytStringList::LargeursColonnesChangees() {
  if (!colonnes_.empty() && !application_) {
    for (std::size_t p = 0; p < affichage_.size() && std::int32_t(p) < ColCount(); ++p) {
      TypeColonneListe& c = *colonnes_[std::size_t(affichage_[p] - 1)];
      const std::int32_t l = GetColWidths(std::int32_t(p));
      if (l != c.Largeur) {
        c.Largeur = l;
        if (SurTailleColonneChangee) SurTailleColonneChangee(*this, c.Numero);
      }
    }
  }
  TZytDrawList::LargeursColonnesChangees();
}

void TZytStringList::ColonneDeplacee(std::int32_t De, std::int32_t Vers) {
  if (!colonnes_.empty() && De >= 0 && Vers >= 0 && std::size_t(De) < affichage_.size() &&
      std::size_t(Vers) < affichage_.size()) {
    const std::int32_t numero = affichage_[std::size_t(De)];
    affichage_.erase(affichage_.begin() + De);
    affichage_.insert(affichage_.begin() + Vers, numero);
    // The rank follows the display: the column goes right after the one now displayed on its left.
    // With 1,2,3 and a move from 0 to 2, the display becomes 2,3,1; the left neighbour is 3, at
    // rank 2 once column 1 is out, and inserting at index 2 gives ranks 2,3,1. A rank counted from
    // 1 is thus the index just after that column.
    ordre_.erase(ordre_.begin() + (RangColonne(numero) - 1));
    if (Vers == 0) {
      ordre_.insert(ordre_.begin(), numero);
    } else {
      const std::int32_t avant = affichage_[std::size_t(Vers - 1)];
      ordre_.insert(ordre_.begin() + RangColonne(avant), numero);
    }
  }
  Redessiner();
  TZytDrawList::ColonneDeplacee(De, Vers);
}

void TZytStringList::LigneDeplacee(std::int32_t De, std::int32_t Vers) {
  Redessiner();
  TZytDrawList::LigneDeplacee(De, Vers);
}

// ---------------------------------------------------------------- painting and hints

void TZytStringList::DrawCell(std::int32_t ACol, std::int32_t ARow, QRect Rect, TListZytDrawState State) {
  if (ACol >= 0 && std::size_t(ACol) < affichage_.size()) {
    TypeColonneListe& c = *colonnes_[std::size_t(affichage_[std::size_t(ACol)] - 1)];
    // The creation row is the last fixed row, so it must be tested before the title case, which
    // would otherwise take it.
    const bool creation = ZytOptions().Contient(AvecCreation) && ARow == FixedRows() - 1;
    if (creation) {
      QImage gauche, droite;
      const TCreateBitmap cb = CreateBitmap();
      if (cb == TCreateBitmap::cbIndicators || cb == TCreateBitmap::cbPlus) ImageIndicateur(false, gauche);
      if (cb == TCreateBitmap::cbIndicators) ImageIndicateur(true, droite);
      // The column's painter gets a narrower rectangle so that its content leaves room for the
      // indicator images.
      QRect etroit = Rect;
      if (ACol == 0 && (cb == TCreateBitmap::cbIndicators || cb == TCreateBitmap::cbPlus))
        etroit.setLeft(etroit.left() + gauche.width() + 2);
      if (cb == TCreateBitmap::cbIndicators && ACol == ColCount() - 1)
        etroit.setRight(etroit.right() - droite.width() - 2);
      if (c.PeintreCreation) c.PeintreCreation(*this, ACol, ARow, etroit, State);
      // The images are placed from the full Rect, centred in height, and drawn after the column's
      // painter so that it cannot cover them.
      if (QPainter* p = Canvas()) {
        if (ACol == 0 && !gauche.isNull())
          p->drawImage(Rect.left() + 1, Rect.top() + (Rect.height() - gauche.height()) / 2, gauche);
        if (cb == TCreateBitmap::cbIndicators && ACol == ColCount() - RightFixedCols() - 1)
          p->drawImage(Rect.right() + 1 - droite.width() - 1, Rect.top() + (Rect.height() - droite.height()) / 2,
                       droite);
      }
    } else if (ARow < FixedRows()) {
      if (c.PeintreTitre) c.PeintreTitre(*this, ACol, ARow, Rect, State);
    } else if (c.PeintreDonnee) {
      c.PeintreDonnee(*this, ACol, ARow, Rect, State);
    }
  }
  TZytDrawList::DrawCell(ACol, ARow, Rect, State);
}

bool TZytStringList::ColonneAvecTitre(std::int32_t Position) {
  TypeColonneListe* c = Colonne(NumeroColonneALaPosition(Position));
  return c && !Blanc(c->Titre);
}

// The column title serves as a fallback when the base class gives no hint. ColonneAvecTitre is
// false when no column stands at that position, so the pointer used here is not null.
void TZytStringList::TexteHintCellule(std::int32_t ACol, std::int32_t ARow, String& Texte) {
  TZytDrawList::TexteHintCellule(ACol, ARow, Texte);
  if (Texte.empty() && ColonneAvecTitre(ACol + 1)) Texte = Colonne(NumeroColonneALaPosition(ACol + 1))->Titre;
}

// ---------------------------------------------------------------- walks

bool TZytStringList::ColonneEditable(std::int32_t numero) const {
  if (numero < 1 || numero > NombreColonnes()) return false;
  const TypeColonneListe& c = *colonnes_[std::size_t(numero - 1)];
  return ColonneAffichee(numero) && c.Edition && c.Editable;
}

void TZytStringList::Continuation(TListCoord cellule, TypeToucheDeValidation touche, TListCoord& offset) {
  // Set to zero before the handler runs, so a handler that leaves it alone asks for no move.
  offset = {0, 0};
  if (SurContinuerEdition)
    SurContinuerEdition(*this, cellule, touche, offset);
  else
    ContinuerEditionParDefaut(*this, cellule, touche, offset);
}

// Scrolls no further than needed, and fixed columns and rows cause no scrolling. With LeftCol 2
// and last visible column 6, asking for column 9 moves LeftCol to 2 + (9 - 6) = 5.
void TZytStringList::AmenerEnVue(std::int32_t ACol, std::int32_t ARow) {
  TypeInfosDessinListe I;
  CalculerInfosDessin(I);
  TListCoord hg{LeftCol(), TopRow()};
  if (ACol >= FixedCols() && ACol < LeftCol()) hg.X = ACol;
  if (ACol > I.DerniereColonneVisible && ACol < ColCount() - RightFixedCols()) hg.X = LeftCol() + (ACol - I.DerniereColonneVisible);
  if (ARow >= FixedRows() && ARow < TopRow()) hg.Y = ARow;
  if (ARow > I.DerniereLigneVisible) hg.Y = TopRow() + (ARow - I.DerniereLigneVisible);
  AppliquerHautGauche(hg);
}

void TZytStringList::FinDeMarcheSurErreur() {
  // An edit routine that raised still ends the walk cleanly.
  ModeEdition = 0;
  OptionsEdition(false);
  SetEditionEnCours(false);
  blanc_ = QRect();
  if (SurTerminerEdition) SurTerminerEdition(*this);
}

void TZytStringList::LancerCreation(std::int32_t C, std::int32_t R) {
  if (!aEuColonnes_) return TZytDrawList::LancerCreation(C, R);
  // Handlers and edit routines may destroy this widget. The guard then becomes null, and the walk
  // must return without touching a member, hence the test after the calls to outside code.
  QPointer<TZytStringList> garde(this);
  if (!RequeteCreation({C, R})) {
    if (garde && OnClick) OnClick(*this);
    return;
  }
  if (!garde) return;
  const TListCoord sauvee = current_;
  ModeEdition = 2;
  OptionsEdition(true);
  bool continuer = true;
  try {
    // One turn of this loop is one full creation; the inner loop goes through the columns in edit
    // order, with k as a slot counted from 1.
    while (continuer) {
      viewport()->update();
      selection_.clear();
      NotifierSelection();
      if (!garde) return;
      std::int32_t k = 1;
      bool rencontre = false;
      while (continuer) {
        // Set afresh at each step, so a column that is skipped moves on as if tvRetour had been
        // pressed.
        TypeToucheDeValidation touche = TypeToucheDeValidation::tvRetour;
        // Leaving the edit order at either end completes the pass: with 3 columns, k = 4 or k = 0
        // both end it.
        if (k < 1 || k > NombreColonnes()) break;
        const std::int32_t numero = ordreEdition_[std::size_t(k - 1)];
        if (numero < 1 || numero > NombreColonnes()) break;
        const bool editable = ColonneEditable(numero);
        // This is -1 for a column that is not displayed. Such a column is not editable, so the
        // value reaches Continuation but no painting or edit call.
        const std::int32_t col = PositionAffichage(numero) - 1;
        if (editable) {
          rencontre = true;
          current_ = {col, R};
          AmenerEnVue(col, R);
          PeindreFondBlanc(col, R);
          // A copy is called rather than the column's own member, because the routine could call
          // SupprimerColonnes and destroy the column while it runs.
          TEditionColonne edition = colonnes_[std::size_t(numero - 1)]->Edition;
          SetEditionEnCours(true);
          edition(*this, col, R, touche, continuer);
          if (!garde) return;
          SetEditionEnCours(false);
          blanc_ = QRect();
        }
        if (!continuer) break;
        TListCoord offset;
        Continuation({col, R}, touche, offset);
        if (!garde) return;
        // A column skipped with no step would be met again for ever.
        if (!editable && offset.X == 0) break;
        k += offset.X;
      }
      // If no column could be edited, the outer loop would repeat without end.
      if (!rencontre) continuer = false;
      // Asked only when the pass was completed, not when an edit routine stopped it. With no
      // handler installed, another creation starts at once.
      if (continuer && SurTerminerCreation) continuer = SurTerminerCreation(*this);
      if (!garde) return;
      // Back to the cell that was current before the walk, clamped because the handlers may have
      // changed the number of rows or columns.
      current_.X = std::clamp(sauvee.X, FixedCols(), std::max(FixedCols(), ColCount() - RightFixedCols() - 1));
      current_.Y = std::clamp(sauvee.Y, FixedRows(), std::max(FixedRows(), RowCount() - 1));
      AmenerEnVue(current_.X, current_.Y);
    }
  } catch (...) {
    if (garde) FinDeMarcheSurErreur();
    throw;
  }
  // The handler runs while ModeEdition is still 2, so it can tell which kind of walk has ended;
  // after an exception the mode is already 0.
  if (SurTerminerEdition) SurTerminerEdition(*this);
  if (!garde) return;
  ModeEdition = 0;
  OptionsEdition(false);
  RedessinerLigne(R);
}

void TZytStringList::LancerModification(std::int32_t C, std::int32_t R) {
  if (!aEuColonnes_) return TZytDrawList::LancerModification(C, R);
  QPointer<TZytStringList> garde(this);
  if (!RequeteModification({C, R})) {
    if (garde && OnDblClick) OnDblClick(*this);
    return;
  }
  if (!garde) return;
  FaireModification();
  if (!garde) return;
  ModeEdition = 8;
  OptionsEdition(true);
  // If the starting cell is not editable, the loop is skipped: SurTerminerEdition is not called
  // and control goes straight to OnDblClick.
  bool continuer = ColonneEditable(NumeroColonneALaPosition(C + 1)) && C + 1 <= std::int32_t(affichage_.size());
  // Kept across turns, so an edit routine receives the key that ended the previous cell.
  TypeToucheDeValidation touche = TypeToucheDeValidation::tvRetour;
  try {
    while (continuer) {
      current_ = anchor_ = {C, R};
      PeindreFondBlanc(C, R);
      SuspendreHints();
      TEditionColonne edition = colonnes_[std::size_t(NumeroColonneALaPosition(C + 1) - 1)]->Edition;
      SetEditionEnCours(true);
      edition(*this, C, R, touche, continuer);
      if (!garde) return;
      SetEditionEnCours(false);
      blanc_ = QRect();
      RestaurerHints();
      if (continuer) {
        TListCoord offset;
        Continuation({C, R}, touche, offset);
        if (!garde) return;
        std::int32_t cible = C + offset.X;
        const std::int32_t ligne = R + offset.Y;
        // The rows are checked again: the owner may have removed some during the entry.
        continuer = cible >= 0 && cible < ColCount() && ligne >= FixedRows() && ligne <= RowCount() - 1;
        // A step of one column passes over columns that cannot be edited: from column 1 with a
        // step of 1, if 2 is not editable and 3 is, the walk goes to 3. If there is none on that
        // side, it ends.
        if (continuer && (offset.X == 1 || offset.X == -1)) {
          cible = C;
          continuer = false;
          for (std::int32_t c = C + offset.X; c >= 0 && c < ColCount(); c += offset.X)
            if (ColonneEditable(NumeroColonneALaPosition(c + 1))) {
              cible = c;
              continuer = true;
              break;
            }
        } else if (continuer && offset.X != 0) {
          continuer = ColonneEditable(NumeroColonneALaPosition(cible + 1));
        }
        if (continuer) {
          C = cible;
          R = ligne;
        }
      }
      if (continuer) {
        // The selection follows the edited row, and current_ and anchor_ are then set to the new
        // cell before it is scrolled into view.
        SelectionnerSeuleSansDemander(R);
        current_ = anchor_ = {C, R};
        RendreSelectionVisible();
        NotifierSelection();
        if (!garde) return;
      } else if (SurTerminerEdition) {
        SurTerminerEdition(*this);
        if (!garde) return;
      }
    }
  } catch (...) {
    if (garde) {
      // This walk suspends the hints itself, so it restores them here; FinDeMarcheSurErreur is
      // shared with LancerCreation, which does not suspend them.
      RestaurerHints();
      FinDeMarcheSurErreur();
    }
    throw;
  }
  ModeEdition = 0;
  OptionsEdition(false);
  if (OnDblClick) OnDblClick(*this);
}
