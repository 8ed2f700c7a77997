// The skinned list's bar panels and sort cursors.
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "platform/ui/Images.h"
#include "platform/ui/ProtectionQt.h"
#include "ui/kit/PiecesKit.h"
#include "ui/skin/ListeSkin.h"

namespace {

// The line width of an axis, from the hosted list's drawing information.
int LargeurLigne(TZytStringList& l, bool lignes) {
  TypeInfosDessinListe I;
  l.CalculerInfosFixes(I);
  return lignes ? I.LargeurLigneHorizontale : I.LargeurLigneVerticale;
}

// A separator line is counted between two rows but not after the last: three rows of 20 with a
// line of 1 give 62.
int Etendue(TZytStringList& l, bool lignes) {
  const int lw = LargeurLigne(l, lignes);
  const int debut = lignes ? l.FixedRows() : l.FixedCols(), fin = lignes ? l.RowCount() : l.ColCount();
  int total = 0;
  for (int i = debut; i < fin; ++i) total += (lignes ? l.GetRowHeights(i) : l.GetColWidths(i)) + (i + 1 < fin ? lw : 0);
  return total;
}

// The list's size less its fixed rows (columns) and their lines: 200 high with one fixed row of 20
// and a line of 1 leaves 179.
int EtendueVisible(TZytStringList& l, bool lignes) {
  const int lw = LargeurLigne(l, lignes);
  int v = lignes ? l.height() : l.width();
  for (int i = 0; i < (lignes ? l.FixedRows() : l.FixedCols()); ++i)
    v -= (lignes ? l.GetRowHeights(i) : l.GetColWidths(i)) + lw;
  return std::max(0, v);
}

// The pixels before a row (column) from the first scrollable one.
int Avant(TZytStringList& l, bool lignes, int jusqua) {
  const int lw = LargeurLigne(l, lignes);
  int a = 0;
  for (int i = lignes ? l.FixedRows() : l.FixedCols(); i < jusqua; ++i)
    a += (lignes ? l.GetRowHeights(i) : l.GetColWidths(i)) + lw;
  return a;
}

// The row (column) under a bar position; the one after it at the bar's end.
int SousPosition(TZytStringList& l, bool lignes, int position, bool derniere) {
  const int lw = LargeurLigne(l, lignes);
  const int fin = lignes ? l.RowCount() : l.ColCount();
  // Counting starts at 1 because the bar's positions do. With rows of 20 and a line of 1,
  // positions 1 to 21 give the first scrollable row and 22 the next, the same value
  // SynchroniserPosition computes for it.
  int a = 1;
  for (int k = lignes ? l.FixedRows() : l.FixedCols(); k < fin; ++k) {
    a += (lignes ? l.GetRowHeights(k) : l.GetColWidths(k)) + lw;
    // The bar's end may fall inside a row. With three such rows (62 pixels) and a page of 50 it is
    // at 13, inside the first; answering the second lets the last two, 41 pixels, show in full.
    if (a > position) return derniere ? k + 1 : k;
  }
  return fin;
}

int LargestLeftCol(TZytStringList& l) {
  const int derniere = l.ColCount() - l.RightFixedCols() - 1;
  const int visible = EtendueVisible(l, false), lw = LargeurLigne(l, false);
  // Walks left from the last column before the right fixed ones, adding widths until they pass the
  // visible width, and answers the column after the one that overflowed. Four columns of 60 with a
  // line of 1 and 150 visible add up to 60, 121, 182, so the third is the answer. A last column
  // wider than the view is answered itself.
  int somme = 0, c = derniere;
  for (; c >= l.FixedCols(); --c) {
    somme += l.GetColWidths(c) + (c < derniere ? lw : 0);
    if (somme > visible) return std::min(derniere, c + 1);
  }
  return l.FixedCols();
}

}  // namespace

// --- The common part

TSVAscenseurListe::TSVAscenseurListe(TSVSkinListe& liste, TScrollBarKind genre) : QWidget(&liste), liste_(liste) {
  barre_ = new TSVbsSkinScrollBar(this, genre);
  barre_->setFocusPolicy(Qt::NoFocus);
  barre_->installEventFilter(this);
  barre_->OnChange = [this](TSVbsSkinScrollBar&) { SuivreBarre(); };
}

void TSVAscenseurListe::SetColor(TColor c) {
  couleur_ = c;
  update();
}

void TSVAscenseurListe::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), CouleurQt(couleur_));
}

void TSVAscenseurListe::resizeEvent(QResizeEvent*) {
  ProtegerQt([&] { Disposer(); });
}

void TSVAscenseurListe::Recalculer() {
  TZytStringList& l = liste_.Liste();
  // The list never shows less than a full view.
  const int maxHaut = l.TopRowMaximum();
  if (maxHaut < l.TopRow() && maxHaut >= l.FixedRows()) l.SetTopRow(maxHaut);
  const int maxGauche = LargestLeftCol(l);
  if (maxGauche < l.LeftCol() && maxGauche >= l.FixedCols()) l.SetLeftCol(maxGauche);
}

// Arrow and track presses become Defiler codes and are kept from the bar. A press on the cursor
// raises GlisserEnCours and goes on to the bar, whose OnChange then reaches the list through
// SuivreBarre; with the flag down SuivreBarre does nothing, so positions set by the program do not
// scroll the list back.
bool TSVAscenseurListe::eventFilter(QObject* objet, QEvent* e) {
  if (objet != barre_) return QWidget::eventFilter(objet, e);
  if (e->type() == QEvent::MouseButtonPress && barre_->isEnabled()) {
    const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
    const bool vertical = barre_->Kind() == TScrollBarKind::sbVertical;
    const QRect curseur = barre_->Curseur();
    if (barre_->FlecheDebut().contains(p)) {
      GlisserEnCours = false;
      Defiler(SB_LINEUP);
      return true;
    }
    if (barre_->FlecheFin().contains(p)) {
      GlisserEnCours = false;
      Defiler(SB_LINEDOWN);
      return true;
    }
    if (!curseur.contains(p)) {
      GlisserEnCours = false;
      const bool avant = vertical ? p.y() < curseur.top() : p.x() < curseur.left();
      Defiler(avant ? SB_PAGEUP : SB_PAGEDOWN);
      return true;
    }
    GlisserEnCours = true;
  } else if (e->type() == QEvent::MouseButtonRelease) {
    // Lowered first, because SynchroniserPosition does nothing during a drag; the bar then settles
    // on the start of the row or column reached.
    GlisserEnCours = false;
    SynchroniserPosition();
  }
  return QWidget::eventFilter(objet, e);
}

// --- Horizontal

TSVAscenseurHListe::TSVAscenseurHListe(TSVSkinListe& liste) : TSVAscenseurListe(liste, TScrollBarKind::sbHorizontal) {
  barre_->SetSkinDataName("hscrollbar");
  for (QLabel** l : {&LabelExtraction, &LabelSelection}) {
    *l = new QLabel(this);
    (*l)->setAlignment(Qt::AlignCenter);
    (*l)->setAutoFillBackground(true);
  }
  LabelExtraction->resize(50, LabelExtraction->height());
  LabelSelection->resize(20, LabelSelection->height());
}

void TSVAscenseurHListe::Disposer() {
  const int h = height() - 2;
  int x = 1;
  // isVisibleTo ignores whether the panel itself is shown, so the layout holds before the first
  // display.
  if (LabelSelection->isVisibleTo(this)) {
    LabelSelection->setGeometry(1, 1, LabelSelection->width(), h);
    x = LabelSelection->width() + 2;
  }
  if (LabelExtraction->isVisibleTo(this)) {
    LabelExtraction->setGeometry(x, 1, LabelExtraction->width(), h);
    x += LabelExtraction->width() + 1;
  }
  // With labels of 20 and 50, x goes 1, 22, 73, so in a panel 300 wide the bar starts at 72 and is
  // 227 wide, one pixel short of the right edge.
  if (barre_->isVisibleTo(this)) barre_->setGeometry(x - 1, 0, std::max(0, width() - x), std::max(0, height() - 1));
}

void TSVAscenseurHListe::Recalculer() {
  TSVAscenseurListe::Recalculer();
  TZytStringList& l = liste_.Liste();
  const int total = std::max(1, Etendue(l, false));
  const int page = std::max(1, std::min(total, EtendueVisible(l, false)));
  barre_->SetRange(1, total, page, barre_->Position());
  // True when the total exceeds the page: a total of 100 disables the bar with a page of 100 and
  // enables it with a page of 99.
  barre_->setEnabled(barre_->Max() - barre_->Min() >= barre_->PageSize());
}

void TSVAscenseurHListe::SynchroniserPosition() {
  if (GlisserEnCours) return;
  TZytStringList& l = liste_.Liste();
  // A single column is scrolled by a pixel offset, which a position computed from LeftCol would
  // overwrite.
  if (l.ColCount() == 1) return;
  barre_->SetPosition(1 + Avant(l, false, l.LeftCol()));
}

void TSVAscenseurHListe::SuivreBarre() {
  if (!GlisserEnCours) return;
  TZytStringList& l = liste_.Liste();
  if (l.ColCount() == 1) {
    // A single column scrolls by pixels: the position is the offset.
    GlisserEnCours = false;
    // With the flag down, a bar change caused by this call does not enter here again.
    l.SetDecalageHorizontal(barre_->Position());
    GlisserEnCours = true;
    return;
  }
  const bool derniere = barre_->Position() == barre_->Max() - barre_->PageSize() + 1;
  l.SetLeftCol(SousPosition(l, false, barre_->Position(), derniere));
}

void TSVAscenseurHListe::Defiler(TCodeDefilement code) {
  const int max = barre_->Max(), page = barre_->PageSize(), pos = barre_->Position();
  if (page >= max) return;
  if (code != SB_LINEUP && pos + page - 1 >= max) return;
  TZytStringList& l = liste_.Liste();
  if (l.ColCount() == 1) {
    const int pas = code == SB_LINEUP || code == SB_LINEDOWN ? QFontMetrics(l.font()).horizontalAdvance(QLatin1Char('0'))
                                                            : l.viewport()->width();
    l.SetDecalageHorizontal(l.DecalageHorizontal() + (code == SB_LINEUP || code == SB_PAGEUP ? -pas : pas));
    return;
  }
  // Steps are whole columns here: from column 5 with 4 visible, a page down asks for 9. The floor
  // of 1 keeps a page step moving when no column counts as visible.
  const int pas = code == SB_LINEUP || code == SB_LINEDOWN ? 1 : std::max(1, l.VisibleColCount());
  l.SetLeftCol(l.LeftCol() + (code == SB_LINEUP || code == SB_PAGEUP ? -pas : pas));
}

// --- Vertical

TSVAscenseurVListe::TSVAscenseurVListe(TSVSkinListe& liste) : TSVAscenseurListe(liste, TScrollBarKind::sbVertical) {
  barre_->SetSkinDataName("vscrollbar");
}

void TSVAscenseurVListe::Disposer() {
  const int a = width() - 2;
  int y = 1;
  if (BoutonCle && BoutonCle->isVisibleTo(this)) {
    BoutonCle->setGeometry(1, y, a, a);
    y = BoutonCle->height() + 5;
  }
  for (TSVFlatBoutonImage* b : {BoutonDeploiement, BoutonStat})
    if (b && b->isVisibleTo(this)) {
      b->setGeometry(1, y, a, a);
      y += b->height() + 4;
    }
  bool niveaux = false;
  // Levels run from 5 at the top to 0, packed one pixel apart; the 3 added after them restores the
  // 4-pixel gap used between the other buttons.
  for (int i = 5; i >= 0; --i)
    if (TSVFlatBoutonImage* b = BoutonsNiveau[std::size_t(i)]; b && b->isVisibleTo(this)) {
      b->setGeometry(1, y, a, a);
      y += b->height() + 1;
      niveaux = true;
    }
  if (niveaux) y += 3;
  if (barre_->isVisibleTo(this)) barre_->setGeometry(0, y - 1, std::max(0, width() - 1), std::max(0, height() - y));
}

void TSVAscenseurVListe::Recalculer() {
  TSVAscenseurListe::Recalculer();
  TZytStringList& l = liste_.Liste();
  const int total = std::max(1, Etendue(l, true));
  const int page = std::max(1, std::min(total, EtendueVisible(l, true)));
  barre_->SetRange(1, total, page, barre_->Position());
  barre_->setEnabled(barre_->Max() - barre_->Min() >= barre_->PageSize());
}

void TSVAscenseurVListe::SynchroniserPosition() {
  if (GlisserEnCours) return;
  TZytStringList& l = liste_.Liste();
  barre_->SetPosition(1 + Avant(l, true, l.TopRow()));
}

void TSVAscenseurVListe::SuivreBarre() {
  if (!GlisserEnCours) return;
  TZytStringList& l = liste_.Liste();
  const bool derniere = barre_->Position() == barre_->Max() - barre_->PageSize() + 1;
  l.SetTopRow(SousPosition(l, true, barre_->Position(), derniere));
}

void TSVAscenseurVListe::Defiler(TCodeDefilement code) {
  const int max = barre_->Max(), page = barre_->PageSize(), pos = barre_->Position();
  if (page >= max) return;
  if (code != SB_LINEUP && pos + page - 1 >= max) return;
  TZytStringList& l = liste_.Liste();
  const int pas = code == SB_LINEUP || code == SB_LINEDOWN ? 1 : std::max(1, l.VisibleRowCount());
  l.SetTopRow(l.TopRow() + (code == SB_LINEUP || code == SB_PAGEUP ? -pas : pas));
}

// --- Sort cursors

TCurseurTriSkin::TCurseurTriSkin(TSVSkinListe& liste, int numero) : QWidget(&liste.BandeauTris()), liste_(liste), numero_(numero) {
  Libelle = new QLabel(this);
  // Hidden before AppliquerImage, which would otherwise count the label's width: isVisibleTo holds
  // for a child that was not hidden explicitly.
  Libelle->hide();
  AppliquerImage(ImageTransparente(ChargerImage("TriCurseur")));
  move(0, 1);
}

void TCurseurTriSkin::AppliquerImage(const QImage& image) {
  image_ = image;
  resize(image_.width() + (Libelle->isVisibleTo(this) ? kEcart + Libelle->width() : 0), height());
  update();
}

void TCurseurTriSkin::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPoint(0, (height() - image_.height()) / 2), image_);
}

void TCurseurTriSkin::PlacerSurColonne(int col) {
  TZytStringList& l = liste_.Liste();
  if (col <= 0 || col > l.NombreColonnes()) return;
  const int precedente = colonne_;
  int trouvee = col;
  if (col == ColonneAEviter || !l.ColonneAffichee(col)) {
    // A hidden or avoided column is replaced by the nearest suitable one to its left by rank, then
    // to its right, and failing both by the column the cursor already had.
    trouvee = 0;
    const int rang = l.RangColonne(col);
    const auto convient = [&](int r) {
      const int n = l.NumeroColonneAuRang(r);
      return n > 0 && l.ColonneAffichee(n) && n != ColonneAEviter ? n : 0;
    };
    for (int r = rang; r >= 1 && !trouvee; --r) trouvee = convient(r);
    for (int r = rang; r <= l.ColCount() && !trouvee; ++r) trouvee = convient(r);
    if (!trouvee) trouvee = precedente;
  }
  if (trouvee <= 0) return;
  colonne_ = trouvee;
  Repositionner();
  // Landing on the same column sorts again after a drop by the user; a placement by the program
  // stops here.
  if (!liste_.ActionUtilisateurTri && colonne_ == precedente) return;
  if (numero_ <= 7) liste_.Tris |= TTris(1u << numero_);
  liste_.ChangerTri(*this, false, precedente, colonne_);
}

void TCurseurTriSkin::PlacerSurColonneParNom(const String& nom) {
  // Moving a placed cursor clears the other cursors' bits, so that PlacerSurColonne leaves its own
  // alone in Tris; a first placement adds its bit to theirs.
  if (colonne_ > 0) liste_.Tris = 0;
  PlacerSurColonne(liste_.Liste().NumeroColonneParNom(nom.substr(0, 30)));
}

void TCurseurTriSkin::Repositionner() {
  if (colonne_ <= 0) return;
  TZytStringList& l = liste_.Liste();
  String nom;
  l.NomColonne(colonne_, nom);
  const int x = liste_.XListeVersBandeau(liste_.XColonne(nom));
  // The image is centred and the label is left out of the sum: a column at 100, 80 wide, with an
  // image of 16 puts the cursor at 132.
  const int gauche = x + (l.LargeurColonne(colonne_) - LargeurImage()) / 2;
  const int largeur = LargeurImage() + kEcart + (Libelle->isVisibleTo(this) ? Libelle->width() : 0);
  if (gauche != this->x() || largeur != width()) setGeometry(gauche, y(), largeur, height());
}

void TCurseurTriSkin::Retrier() {
  liste_.Tris = TTris(1u << numero_);
  liste_.ChangerTri(*this, true, colonne_, colonne_);
}

// Answers where the image's centre falls on the strip, held inside its ends. With defiler, as in a
// drag, a call past an end also scrolls the list one step if its bar is shown; the release passes
// false, so the columns do not shift under the cursor at the drop.
int TCurseurTriSkin::XSouris(int x, bool defiler) {
  const int moitie = LargeurImage() / 2;
  const int bandeau = liste_.BandeauTris().width();
  x = x + this->x() + decalage_;
  if (x <= moitie) {
    x = moitie + 1;
    if (defiler && liste_.AscenseurH().Barre().isVisibleTo(&liste_.AscenseurH())) liste_.AscenseurH().Defiler(SB_LINEUP);
  } else if (x - moitie > bandeau - width()) {
    x = moitie + bandeau - width() - (defiler ? 1 : 0);
    if (defiler && liste_.AscenseurH().Barre().isVisibleTo(&liste_.AscenseurH()))
      liste_.AscenseurH().Defiler(SB_LINEDOWN);
  }
  return x;
}

void TCurseurTriSkin::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // Keeps the grabbed point under the pointer: an image of 16 pressed at 3 gives 5, so a cursor at
  // 100 has its centre at 3 + 100 + 5 = 108 and, less the half width, stays at 100.
  decalage_ = LargeurImage() / 2 - int(e->position().x());
  raise();
  MasquerPointeur();
  glissement_ = true;
}

void TCurseurTriSkin::mouseMoveEvent(QMouseEvent* e) {
  if (!glissement_) return;
  const int x = XSouris(int(e->position().x()), true) - LargeurImage() / 2;
  if (x != this->x()) move(x, y());
}

void TCurseurTriSkin::mouseReleaseEvent(QMouseEvent* e) {
  if (!glissement_) return;
  MontrerPointeur();
  glissement_ = false;
  // The image's centre, not the pointer, picks the column.
  const int x = XSouris(int(e->position().x()), false);
  ProtegerQt([&] {
    liste_.ActionUtilisateurTri = true;
    String nom;
    liste_.Liste().NomColonneAuPoint(liste_.XBandeauVersListe(x), nom);
    PlacerSurColonneParNom(nom);
    liste_.ActionUtilisateurTri = false;
  });
}

void TCurseurTriSkin::mouseDoubleClickEvent(QMouseEvent*) {
  // Qt sends this event in place of the second press, so no drag begins and the release that
  // follows is ignored.
  ProtegerQt([&] { Retrier(); });
}
