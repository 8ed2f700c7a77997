/*
 * Lays an inner list under a strip with up to two draggable cursors and turns their moves into
 * sort requests. A mouse release finds the column under the cursor's centre, SetColonne settles
 * which column the cursor holds, and NotifierTri tells the owner to sort or to reverse. Layout
 * uses the same path: resizes, column changes and scrolling reach Disposer, which gives the
 * cursors their own columns again through SetColonne. The drop flag depot_ tells the two uses
 * apart, and trisChanges_ gathers the cursor numbers to announce.
 */
#include "ui/kit/ListeTriee.h"

#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

#include "kernel/traces/SectionTrace.h"
#include "platform/ui/Images.h"
#include "platform/ui/ProtectionQt.h"
#include "ui/kit/PiecesKit.h"
#include "ui/kit/Saisies.h"
#include "ui/kit/TexteKit.h"

namespace {

constexpr int kHauteurBandeau = 20;

// A handler's section of the trace, opened and closed around it.
struct TSection {
  const char* nom;
  explicit TSection(const char* n) : nom(n) { DebutTrace(nom, 1); }
  ~TSection() { FinTrace(nom, 1); }
};

}  // namespace

// ---------------------------------------------------------------- cursor

TCurseurTri::TCurseurTri(TZytSortedStringList& liste, int numero, QWidget* parent)
    : TZytCustomPanel(parent), liste_(liste), numero_(numero) {
  SetBevelOuter(TBevelCut::bvNone);
  image_ = new QLabel(this);
  const QImage image = ImageTransparente(ChargerImage(numero == 1 ? "CURSEURTRI1" : "CURSEURTRI2"));
  image_->setPixmap(QPixmap::fromImage(image));
  image_->resize(image.size());
  image_->installEventFilter(this);
  libelle_ = new QLabel(this);
  libelle_->adjustSize();
  // With zero width the empty label adds nothing to the cursor's width, which Placer and
  // CentreBorne count on.
  libelle_->resize(0, libelle_->height());
}

void TCurseurTri::resizeEvent(QResizeEvent* evenement) {
  TZytCustomPanel::resizeEvent(evenement);
  image_->move(0, (height() - image_->height()) / 2);
  libelle_->move(image_->width(), (height() - libelle_->height()) / 2);
}

void TCurseurTri::Placer() {
  if (colonne_ <= 0) return;
  TZytStringList& l = liste_.Liste();
  String nom;
  l.NomColonne(colonne_, nom);
  const int x = liste_.VersBandeau(l.PositionColonne(nom));
  // Only the image is centred, the label hangs to its right: a column at strip x 100 and 80 wide,
  // under a 16 wide image, gives 100 + (80 - 16) / 2 = 132.
  const int gauche = x + (l.LargeurColonne(colonne_) - image_->width()) / 2;
  const int largeur = image_->width() + libelle_->width();
  if (gauche != this->x() || largeur != width()) setGeometry(gauche, 1, largeur, height());
}

void TCurseurTri::SetColonne(std::int32_t Numero) {
  TZytStringList& l = liste_.Liste();
  if (Numero <= 0 || Numero > l.NombreColonnes()) return;
  std::int32_t choisie = Numero;
  // autreColonne_ is non-zero only during Disposer or a swap. In a plain drop it is 0, so the
  // other cursor's column is accepted here and NotifierTri does the swap.
  if (Numero == autreColonne_ || !l.ColonneAffichee(Numero)) {
    // The nearest column before it in the column order, else after it.
    auto convient = [&](std::int32_t n) { return n > 0 && n != autreColonne_ && l.ColonneAffichee(n); };
    // With columns in the order 1 2 3 4, 3 hidden and 2 held by the other cursor, the walk refuses
    // 3 and 2 and takes 1; were 1 hidden too, it would go up and take 4.
    choisie = 0;
    const std::int32_t rang = l.RangColonne(Numero);
    for (std::int32_t r = rang; r >= 1 && !choisie; --r)
      if (convient(l.NumeroColonneAuRang(r))) choisie = l.NumeroColonneAuRang(r);
    for (std::int32_t r = rang; r <= l.NombreColonnes() && !choisie; ++r)
      if (convient(l.NumeroColonneAuRang(r))) choisie = l.NumeroColonneAuRang(r);
    // No column fits, so the cursor keeps the one it has.
    if (!choisie) choisie = colonne_;
  }
  const std::int32_t ancienne = colonne_;
  colonne_ = choisie;
  Placer();
  // Outside a drop an unchanged column is only a new layout and must not reach the owner. In a
  // drop it is the request to reverse.
  if (!liste_.depot_ && ancienne == colonne_) return;
  liste_.trisChanges_.insert(numero_);
  liste_.NotifierTri(*this, false, ancienne, colonne_);
}

// Keeps the cursor inside the strip; centre is a strip x. With a strip of 200 and a cursor and
// image of 16, the centre stays between 9 and 192. When defiler is set, hitting either end also
// scrolls the list one step, so a drag can reach columns out of view.
int TCurseurTri::CentreBorne(int centre, bool defiler) {
  const int moitie = image_->width() / 2;
  QScrollBar* barre = liste_.Liste().horizontalScrollBar();
  const bool avecBarre = liste_.Liste().horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  if (centre <= moitie) {
    centre = moitie + 1;
    if (defiler && avecBarre) barre->triggerAction(QAbstractSlider::SliderSingleStepSub);
  } else if (centre > liste_.Bandeau().width() - width() + moitie) {
    centre = liste_.Bandeau().width() - width() + moitie;
    if (defiler && avecBarre) barre->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  }
  return centre;
}

bool TCurseurTri::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet != image_) return TZytCustomPanel::eventFilter(objet, evenement);
  bool pris = false;
  ProtegerQt([&] {
    const auto type = evenement->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
      return;
    auto* e = static_cast<QMouseEvent*>(evenement);
    const int xPointeur = int(e->position().x()) + image_->x();  // in the cursor
    // Set before the branches, so the image's own handling is skipped even when a branch returns
    // early.
    pris = true;
    if (type == QEvent::MouseButtonPress) {
      TSection section("TCurseurTri.Appui");
      if (TerminerSaisieEnCours(false) || e->button() != Qt::LeftButton) return;
      // The distance from the pointer to the image's centre is kept for the whole drag, so the
      // image does not jump under the pointer: pressed at 3 on a 16 wide image, it is 5.
      decalage_ = image_->x() + image_->width() / 2 - xPointeur;
      raise();
      MasquerPointeur();
      glisse_ = true;
    } else if (type == QEvent::MouseMove) {
      TSection section("TCurseurTri.Mouvement");
      if (!glisse_) return;
      const int centre = CentreBorne(xPointeur + x() + decalage_, true);
      const int gauche = centre - image_->width() / 2;
      // x() is read again here because a scroll started by CentreBorne can put the cursor back
      // over its column.
      if (gauche != x()) move(gauche, y());
    } else if (type == QEvent::MouseButtonRelease) {
      TSection section("TCurseurTri.Relache");
      if (!glisse_) return;
      MontrerPointeur();
      glisse_ = false;
      const int centre = CentreBorne(xPointeur + x() + decalage_, false);
      liste_.depot_ = true;
      String nom;
      liste_.Liste().NomColonneAuPoint(liste_.VersListe(centre), nom);
      // A cursor without a column keeps the numbers already gathered: with two cursors shown
      // nothing is announced until both have a column, and the owner then gets both numbers.
      if (colonne_ > 0) liste_.trisChanges_.clear();
      SetColonne(liste_.Liste().NumeroColonneParNom(nom));
      // Cleared here too, since SetColonne and NotifierTri can return before NotifierTri clears
      // it.
      liste_.depot_ = false;
    } else {
      TSection section("TCurseurTri.DoubleClic");
      // Qt sends this event in place of the second press, so glisse_ stays false and the release
      // that follows does nothing.
      liste_.trisChanges_ = {numero_};
      liste_.NotifierTri(*this, true, colonne_, colonne_);
    }
  });
  return pris;
}

// ---------------------------------------------------------------- sorted list

TZytSortedStringList::TZytSortedStringList(QWidget* parent) : QWidget(parent) {
  bandeau_ = new TZytPanel(this);
  bandeau_->SetBevelOuter(TBevelCut::bvLowered);
  // The cursors are built before liste_ exists, so their constructor must not call Liste().
  curseurs_[0] = new TCurseurTri(*this, 1, bandeau_);
  curseurs_[1] = new TCurseurTri(*this, 2, bandeau_);
  liste_ = new TZytStringList(this);
  liste_->setFocusPolicy(Qt::ClickFocus);
  // The owner's handlers are tested when the event comes, so they may be assigned after
  // construction or left empty.
  auto disposerPuis = [this](auto&& suite) {
    Disposer();
    suite();
  };
  liste_->OnColumnMoved = [this, disposerPuis](TZytCustomList&, int de, int vers) {
    disposerPuis([&] { if (OnColumnMoved) OnColumnMoved(*liste_, de, vers); });
  };
  liste_->OnColWidthsChanged = [this, disposerPuis](TZytCustomList&) {
    disposerPuis([&] { if (OnColWidthsChanged) OnColWidthsChanged(*liste_); });
  };
  liste_->SurTailleColonneChangee = [this, disposerPuis](TZytCustomList&, std::int32_t n) {
    disposerPuis([&] { if (SurTailleColonneChangee) SurTailleColonneChangee(*liste_, n); });
  };
  liste_->OnTopLeftChanged = [this, disposerPuis](TZytCustomList&) {
    disposerPuis([&] { if (OnTopLeftChanged) OnTopLeftChanged(*liste_); });
  };
  // nombreTris_ starts at -1, so this call is not taken for a repeat: it hides the strip and the
  // cursors and does the first layout.
  SetNombreTris(0);
  resize(liste_->ColCount() * liste_->DefaultColWidth(), liste_->RowCount() * liste_->DefaultRowHeight());
}

TZytSortedStringList::~TZytSortedStringList() = default;

void TZytSortedStringList::SetNombreTris(int v) {
  v = std::clamp(v, 0, 2);
  if (v == nombreTris_) return;
  nombreTris_ = v;
  curseurs_[0]->setVisible(v >= 1);
  curseurs_[1]->setVisible(v >= 2);
  bandeau_->setVisible(v > 0);
  Disposer();
}

void TZytSortedStringList::resizeEvent(QResizeEvent* evenement) {
  QWidget::resizeEvent(evenement);
  ProtegerQt([&] { Disposer(); });
}

void TZytSortedStringList::Disposer() {
  const int haut = nombreTris_ > 0 ? kHauteurBandeau : 0;
  bandeau_->setGeometry(0, 0, width(), haut);
  liste_->setGeometry(0, haut, width(), std::max(0, height() - haut));
  // A strip of 20 gives cursors of 18, which Placer sets at y 1: one pixel stays free above and
  // below.
  for (TCurseurTri* c : curseurs_) c->resize(c->width(), std::max(0, haut - 2));
  if (nombreTris_ == 2) {
    curseurs_[0]->autreColonne_ = curseurs_[1]->colonne_;
    curseurs_[1]->autreColonne_ = curseurs_[0]->colonne_;
  }
  // Giving a cursor its own column moves it over that column, or on to another one, with a
  // notification, if the column is now hidden.
  curseurs_[0]->SetColonne(curseurs_[0]->colonne_);
  curseurs_[1]->SetColonne(curseurs_[1]->colonne_);
  // Left set, these would stop a later drop from landing on the other cursor's column and
  // swapping.
  curseurs_[0]->autreColonne_ = curseurs_[1]->autreColonne_ = 0;
}

int TZytSortedStringList::VersBandeau(int x) {
  TypeInfosDessinListe I;
  liste_->CalculerInfosFixes(I);
  // Fixed columns do not scroll, so both systems agree there.
  if (x < I.LimiteColonnesFixes) return x;
  String fixe, gauche;
  liste_->NomColonneALaPosition(liste_->FixedCols() + 1, fixe);
  liste_->NomColonneALaPosition(liste_->LeftCol() + 1, gauche);
  // Takes off the scrolled distance: if the first scrolling column starts at 50 and the leftmost
  // visible one at 130, list x 200 becomes strip x 120. VersListe does the reverse.
  return x + liste_->PositionColonne(fixe) - liste_->PositionColonne(gauche);
}

int TZytSortedStringList::VersListe(int x) {
  TypeInfosDessinListe I;
  liste_->CalculerInfosFixes(I);
  if (x < I.LimiteColonnesFixes) return x;
  String fixe, gauche;
  liste_->NomColonneALaPosition(liste_->FixedCols() + 1, fixe);
  liste_->NomColonneALaPosition(liste_->LeftCol() + 1, gauche);
  return x - liste_->PositionColonne(fixe) + liste_->PositionColonne(gauche);
}

void TZytSortedStringList::NotifierTri(TCurseurTri& curseur, bool inverser, std::int32_t ancienne,
                                       std::int32_t nouvelle) {
  if (nombreTris_ == 0 || (curseur.NumeroTri() == 2 && nombreTris_ == 1)) return;
  const bool meme = !inverser && nouvelle == ancienne;
  bool actif = curseurs_[0]->colonne_ > 0;
  if (nombreTris_ == 2) {
    // With two cursors shown, a sort is announced only once both have a column.
    actif = curseurs_[0]->colonne_ > 0 && curseurs_[1]->colonne_ > 0;
    TCurseurTri& autre = *curseurs_[curseur.NumeroTri() == 1 ? 1 : 0];
    if (nouvelle == autre.colonne_ && &autre != &curseur) {
      // The two swap: the other one goes to the column this one left.
      autre.autreColonne_ = curseur.colonne_;
      // This nested call announces the swap for both cursors. Cursor 1 going from column 3 to 5,
      // held by cursor 2, sends cursor 2 to 3 and gives the owner {1, 2} once; actif = false then
      // stops the outer call from announcing it again.
      autre.SetColonne(ancienne);
      autre.autreColonne_ = 0;
      actif = false;
    }
  }
  if (!actif && !meme) return;
  if (meme && depot_) {
    if (SurInverserTri) SurInverserTri(*this, trisChanges_);
  } else if (SurTrierColonnes) {
    SurTrierColonnes(*this, trisChanges_);
  }
  depot_ = false;
  RafraichirEnfants(*bandeau_);
  update();
  // Comes after the owner's handler, which may have changed the rows.
  liste_->RendreSelectionVisible();
}
