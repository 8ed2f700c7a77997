/*
 * Draws controls from the pictures of a skin, with a plain look when the skin has no usable
 * picture. DessinerRetaille stretches a part of a picture while keeping its borders, and both the
 * gauge and the scroll bar paint through it. TControleSkinPack looks its description up by name on
 * the first request and remembers the index until the skin or the name changes; a successful
 * lookup also calls DescriptionLue, where the derived class prepares its own data, and updates the
 * mask. The scroll bar computes its arrows, track and thumb from the same methods for painting and
 * for the mouse, so the two agree.
 */
#include "ui/skin/ControlesPack.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/Dessin.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/SkinData.h"

namespace {

// Draws the source split at xs (inner left and right edges) and ys into
// the target split the same way, the middle parts stretched.
void DessinerParties(QPainter& p, const QImage& image, const int xs[4], const int ys[4], const int xc[4],
                     const int yc[4]) {
  // Goes through the nine cells column by column. Edges are exclusive, so a width is the
  // difference of two neighbours; cells that are empty in the source or the target are skipped,
  // which is how modes 2 and 3 come down to three cells.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const QRect s(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]);
      const QRect c(xc[i], yc[j], xc[i + 1] - xc[i], yc[j + 1] - yc[j]);
      if (s.width() > 0 && s.height() > 0 && c.width() > 0 && c.height() > 0) p.drawImage(c, image, s);
    }
}

}  // namespace

// Mode 1 keeps all four borders, mode 2 the left and right ends, mode 3 the top and bottom ends;
// any other mode stretches the whole rectangle. In mode 2, a source 100 wide with corners at 5 and
// 94 keeps 5 and 6 pixels, and in a target of 300 the middle goes from 89 to 289.
void DessinerRetaille(QPainter& peintre, const QImage& image, const QRect& source, const QRect& cible,
                      const TDescriptionSkin& d) {
  if (image.isNull() || source.isEmpty() || cible.isEmpty()) return;
  // The corner points as offsets into the source rectangle, kept inside it.
  const auto dedansX = [&](int x) { return std::clamp(x, 0, source.width()); };
  const auto dedansY = [&](int y) { return std::clamp(y, 0, source.height()); };
  int gauche = 0, droite = 0, haut = 0, bas = 0;  // kept parts
  switch (d.ModeRetaillage) {
    case 1:
      gauche = dedansX(d.CoinHautGauche.x());
      droite = source.width() - dedansX(d.CoinHautDroit.x());
      haut = dedansY(d.CoinHautGauche.y());
      bas = source.height() - dedansY(d.CoinBasGauche.y());
      break;
    case 2:
      gauche = dedansX(d.CoinHautGauche.x());
      droite = source.width() - dedansX(d.CoinHautDroit.x());
      break;
    case 3:
      haut = dedansY(d.CoinHautGauche.y());
      bas = source.height() - dedansY(d.CoinBasGauche.y());
      break;
    default:
      peintre.drawImage(cible, image, source);
      return;
  }
  // A target smaller than the kept parts shares what there is.
  gauche = std::min(gauche, cible.width() / 2);
  // The right part takes what the left one leaves. A target 7 wide with parts of 5 and 6 gives 3
  // and 4, and the empty middle is skipped.
  droite = std::min(droite, cible.width() - gauche);
  haut = std::min(haut, cible.height() / 2);
  bas = std::min(bas, cible.height() - haut);
  // QRect::right() and bottom() name the last pixel inside, hence the + 1 to get exclusive edges.
  const int xs[4] = {source.left(), source.left() + gauche, source.right() + 1 - droite, source.right() + 1};
  const int ys[4] = {source.top(), source.top() + haut, source.bottom() + 1 - bas, source.bottom() + 1};
  const int xc[4] = {cible.left(), cible.left() + gauche, cible.right() + 1 - droite, cible.right() + 1};
  const int yc[4] = {cible.top(), cible.top() + haut, cible.bottom() + 1 - bas, cible.bottom() + 1};
  DessinerParties(peintre, image, xs, ys, xc, yc);
}

// Keeps the margins of the description and gives all growth to the client area. With a normal
// picture of 100 x 17 and a client of 96 x 13, a control of 150 x 17 gets 146 x 13. A control
// smaller than the margins gives an empty rectangle, which callers must test; a description
// without a client area gives the whole control.
QRect ClientPourTaille(const TDescriptionSkin& d, QSize taille) {
  const QRect client = d.Client.VersQRect();
  if (client.isEmpty()) return QRect(QPoint(0, 0), taille);
  const int dw = taille.width() - d.Normal.Largeur(), dh = taille.height() - d.Normal.Hauteur();
  return QRect(client.left(), client.top(), client.width() + dw, client.height() + dh);
}

TControleSkinPack::TControleSkinPack(QWidget* parent, const String& nomDescription)
    : QWidget(parent), liaison_(this), nomDescription_(nomDescription) {}

TControleSkinPack::~TControleSkinPack() = default;

void TControleSkinPack::SetSkinPack(TSVbsSkinData* skin) {
  skin_ = skin;
  // The index belongs to the former skin and must be dropped before the new one is asked.
  Oublier();
  // Read now rather than in the first painting: the description may give
  // the control its size.
  Description();
  update();
}

void TControleSkinPack::SetSkinDataName(const String& nom) {
  if (nom == nomDescription_) return;
  nomDescription_ = nom;
  Oublier();
  Description();
  update();
}

// Clearing the trace as well lets a missing description be logged once more for the new skin or
// name.
void TControleSkinPack::Oublier() {
  indice_ = -1;
  lu_ = false;
  trace_ = false;
}

// Returns null without a skin or when the name is not found; a failed search is remembered too and
// is not repeated at each painting. The index is kept rather than the pointer, which is asked of
// the skin at each call.
const TDescriptionSkin* TControleSkinPack::Description() {
  if (!skin_) return nullptr;
  if (!lu_) {
    // Set before DescriptionLue is called, so that a call to Description() from there does not
    // start the reading again.
    lu_ = true;
    indice_ = skin_->IndiceDescription(nomDescription_);
    if (indice_ < 0) {
      if (!trace_ && !skin_->Vide()) JournaliserUi("Description absente du skin : " + nomDescription_);
      trace_ = true;
    } else {
      DescriptionLue(*skin_->Description(indice_));
      // Comes after DescriptionLue, which may change the size the mask is cut for.
      MettreAJourRegion();
    }
  }
  return indice_ < 0 ? nullptr : skin_->Description(indice_);
}

QImage TControleSkinPack::ImageSkin() {
  const TDescriptionSkin* d = Description();
  return d ? skin_->ImageDescription(*d) : QImage();
}

void TControleSkinPack::MettreAJourRegion() {
  // A negative GenreRegion asks for no shape, and the control keeps its full rectangle.
  if (GenreRegion < 0 || !skin_ || indice_ < 0) {
    clearMask();
    return;
  }
  const QRegion region = CreerRegionCoinsCoupes(*this, GenreRegion);
  if (region.isEmpty()) clearMask();
  else setMask(region);
}

void TControleSkinPack::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    // The lookup every wrapper makes before it is drawn: a control made
    // after its window was skinned takes the window's skin.
    if (!liaison_.EstSkinne()) liaison_.ChercherSkinAncetre();
    QPainter p(this);
    Peindre(p);
  });
}

void TControleSkinPack::resizeEvent(QResizeEvent*) {
  // The region is made for the current size, so it is cut again at each resize.
  ProtegerQt([&] { MettreAJourRegion(); });
}

TSVbsSkinGauge::TSVbsSkinGauge(QWidget* parent) : TControleSkinPack(parent, "gauge") {
  GenreRegion = 0;
  resize(100, 17);
}

// Raising the minimum above the maximum takes the maximum along, which keeps the order that
// std::clamp requires. With 0..100 and value 20, a minimum of 150 gives 150..150 and value 150.
void TSVbsSkinGauge::SetMinValue(int v) {
  min_ = v;
  if (max_ < min_) max_ = min_;
  valeur_ = std::clamp(valeur_, min_, max_);
  update();
}

void TSVbsSkinGauge::SetMaxValue(int v) {
  max_ = v;
  // The mirror of SetMinValue: a maximum below the minimum pulls the minimum down with it.
  if (min_ > max_) min_ = max_;
  valeur_ = std::clamp(valeur_, min_, max_);
  update();
}

void TSVbsSkinGauge::SetValue(int v) {
  v = std::clamp(v, min_, max_);
  if (v == valeur_) return;
  valeur_ = v;
  update();
}

void TSVbsSkinGauge::SetShowProgressText(bool v) {
  texte_ = v;
  update();
}

void TSVbsSkinGauge::SetShowPercent(bool v) {
  pourcentage_ = v;
  update();
}

void TSVbsSkinGauge::SetProgressText(const QString& v) {
  progressText_ = v;
  update();
}

// Joins the caption and the percentage with a space when both are wanted; the result is empty when
// neither is, and nothing is then drawn.
QString TSVbsSkinGauge::TexteAffiche() const {
  QString texte;
  if (texte_) texte = progressText_;
  if (pourcentage_) {
    const int etendue = max_ - min_;
    // Multiplied in 64 bits so that a large range does not overflow, and cut rather than rounded:
    // 1 of 3 gives 33%. An empty range shows 0%.
    const int pc = etendue > 0 ? int((std::int64_t(valeur_ - min_) * 100) / etendue) : 0;
    if (!texte.isEmpty()) texte += QLatin1Char(' ');
    texte += QString::number(pc) + QLatin1Char('%');
  }
  return texte;
}

void TSVbsSkinGauge::DescriptionLue(const TDescriptionSkin& d) {
  if (copieFaite_) return;
  const QImage image = SkinPack()->ImageDescription(d);
  // Leaves copieFaite_ unset, so a later reading can still make the copy.
  if (image.isNull()) return;
  // The first reading copies the picture: from then on only the copy changes.
  copieFaite_ = true;
  copie_ = image.convertToFormat(QImage::Format_ARGB32);
  const QRect barre = d.Barre.VersQRect();
  // Without a bar area there is no colour to start from, and the copy keeps the colours of the
  // skin.
  if (barre.isEmpty()) return;
  // The dominant colour of the bar stands for the skin's own colour; the copy is recoloured from
  // it to the colour asked for.
  couleurSkin_ = TUtilitairesCouleur::CouleurDominante(copie_.copy(barre));
  if (couleurSkin_ != couleur_) TSVbsSkinData::RecolorerImage(copie_, couleurSkin_, couleur_);
}

void TSVbsSkinGauge::SetSVCouleur(TColor v) {
  if (v == couleur_) return;
  // Recolours from the present colour to the new one, so couleur_ may change only afterwards.
  // Before a copy exists the colour is just stored, and DescriptionLue applies it when it makes
  // the copy.
  if (SkinPack() && !SkinPack()->Vide() && !copie_.isNull()) TSVbsSkinData::RecolorerImage(copie_, couleur_, v);
  couleur_ = v;
  update();
}

void TSVbsSkinGauge::Peindre(QPainter& p) {
  const TDescriptionSkin* d = Description();
  const int etendue = max_ - min_;
  // An empty range gives 0, which avoids a division by zero and draws no bar.
  const double part = etendue > 0 ? double(valeur_ - min_) / etendue : 0.0;
  if (d && !copie_.isNull()) {
    DessinerRetaille(p, copie_, d->Normal.VersQRect(), rect(), *d);
    QRect zone = ClientPourTaille(*d, size());
    // A skin without a client area gets a border of one pixel, as in the plain look.
    if (d->Client.EstVide()) zone = rect().adjusted(1, 1, -1, -1);
    // The width is cut to whole pixels: a quarter of 98 gives 24.
    zone.setWidth(int(zone.width() * part));
    if (!zone.isEmpty() && !d->Barre.EstVide()) DessinerRetaille(p, copie_, d->Barre.VersQRect(), zone, *d);
  } else {
    // The plain look: a sunken frame and a bar in the colour.
    p.fillRect(rect(), CouleurQt(0xFFFFFF));
    p.setPen(CouleurQt(0x808080));
    // A one pixel pen draws its right and bottom lines just past the rectangle, so it is reduced
    // by one to stay inside the control.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QRect zone = rect().adjusted(1, 1, -1, -1);
    zone.setWidth(int(zone.width() * part));
    if (!zone.isEmpty()) p.fillRect(zone, CouleurQt(couleur_));
  }
  // Drawn last and in both looks, so that the text stays above the bar.
  const QString texte = TexteAffiche();
  if (!texte.isEmpty()) {
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, texte);
  }
}

TSVbsSkinScrollBar::TSVbsSkinScrollBar(QWidget* parent, TScrollBarKind genre)
    : TControleSkinPack(parent, genre == TScrollBarKind::sbVertical ? "vscrollbar" : "hscrollbar"), genre_(genre) {
  GenreRegion = 0;
  if (genre == TScrollBarKind::sbVertical) resize(17, 100);
  else resize(100, 17);
}

void TSVbsSkinScrollBar::SetKind(TScrollBarKind v) {
  if (v == genre_) return;
  genre_ = v;
  // Reads the description for the new direction and repaints; the size of the control is left to
  // the caller.
  SetSkinDataName(v == TScrollBarKind::sbVertical ? "vscrollbar" : "hscrollbar");
}

// The last position still shows a full page: 0..99 with a page of 10 ends at 90. A page larger
// than the range gives min_, so nothing can scroll, and without a page the end is max_.
int TSVbsSkinScrollBar::Dernier() const { return std::max(min_, page_ > 0 ? max_ - page_ + 1 : max_); }

void TSVbsSkinScrollBar::SetRange(int min, int max, int page, int position) {
  min_ = min;
  max_ = std::max(min, max);
  page_ = std::max(0, page);
  // Done last, since Dernier() reads the three fields set above. Like SetPosition, this does not
  // call OnChange.
  position_ = std::clamp(position, min_, Dernier());
  update();
}

void TSVbsSkinScrollBar::SetPosition(int v) {
  v = std::clamp(v, min_, Dernier());
  if (v == position_) return;
  position_ = v;
  update();
}

// The path of the moves made with the mouse and the wheel: unlike SetPosition it calls OnChange,
// and only when the clamped position really changes.
void TSVbsSkinScrollBar::Deplacer(int position) {
  position = std::clamp(position, min_, Dernier());
  if (position == position_) return;
  position_ = position;
  update();
  if (OnChange) {
    // Calls a copy, so the handler may replace OnChange while it runs.
    const auto routine = OnChange;
    routine(*this);
  }
}

int TSVbsSkinScrollBar::Epaisseur() const {
  return genre_ == TScrollBarKind::sbVertical ? width() : height();
}

QRect TSVbsSkinScrollBar::FlecheDebut() const {
  // Arrows are as long as the bar is thick but share a short bar: at thickness 17, a length of 100
  // gives 17 each and a length of 20 gives 10 each, with no track left.
  const int e = std::min(Epaisseur(), (genre_ == TScrollBarKind::sbVertical ? height() : width()) / 2);
  return genre_ == TScrollBarKind::sbVertical ? QRect(0, 0, width(), e) : QRect(0, 0, e, height());
}

QRect TSVbsSkinScrollBar::FlecheFin() const {
  const QRect d = FlecheDebut();
  return genre_ == TScrollBarKind::sbVertical ? QRect(0, height() - d.height(), width(), d.height())
                                              : QRect(width() - d.width(), 0, d.width(), height());
}

QRect TSVbsSkinScrollBar::Piste() const {
  const QRect d = FlecheDebut(), f = FlecheFin();
  // For a vertical bar of 17 x 100 the arrows end at 16 and start again at 83, so the track starts
  // at 17 and is 83 - 16 - 1 = 66 long.
  return genre_ == TScrollBarKind::sbVertical ? QRect(0, d.bottom() + 1, width(), f.top() - d.bottom() - 1)
                                              : QRect(d.right() + 1, 0, f.left() - d.right() - 1, height());
}

// The thumb's length is the page's share of the range, or the bar's thickness without a page. With
// a track of 66, range 0..99 and page 10, 6 is raised to the minimum of 8, which leaves 58 pixels
// of travel; position 45 of 90 then puts the thumb 29 pixels down the track.
QRect TSVbsSkinScrollBar::Curseur() const {
  const QRect piste = Piste();
  const bool vertical = genre_ == TScrollBarKind::sbVertical;
  const int longueurPiste = vertical ? piste.height() : piste.width();
  const int etendue = max_ - min_ + 1;
  int longueur = page_ > 0 ? int(std::int64_t(longueurPiste) * page_ / std::max(1, etendue)) : Epaisseur();
  // The lower bound is itself limited by the track, as std::clamp needs bounds in order when the
  // track is shorter than 8.
  longueur = std::clamp(longueur, std::min(8, longueurPiste), longueurPiste);
  const int courses = Dernier() - min_;
  const int debut = courses > 0 ? int(std::int64_t(longueurPiste - longueur) * (position_ - min_) / courses) : 0;
  return vertical ? QRect(0, piste.top() + debut, width(), longueur)
                  : QRect(piste.left() + debut, 0, longueur, height());
}

void TSVbsSkinScrollBar::DescriptionLue(const TDescriptionSkin& d) {
  // A skin without a disabled picture uses its normal one.
  inactif_ = d.InactifDefilement.EstVide() ? d.Normal.VersQRect() : d.InactifDefilement.VersQRect();
}

void TSVbsSkinScrollBar::Peindre(QPainter& p) {
  // Asked for first, because the reading it may start is what fills inactif_.
  const TDescriptionSkin* d = Description();
  const QImage image = d ? ImageSkin() : QImage();
  if (d && !image.isNull()) {
    if (!isEnabled()) {
      // Stretched along the bar with its ends kept; other modes draw nothing.
      if (d->ModeRetaillage == 2 || d->ModeRetaillage == 3) DessinerRetaille(p, image, inactif_, rect(), *d);
      return;
    }
    DessinerRetaille(p, image, d->Normal.VersQRect(), rect(), *d);
    const QRect curseur = d->Client.EstVide() ? QRect() : d->Client.VersQRect();
    // Without room to scroll the thumb is left out, as in the plain look.
    if (!curseur.isEmpty() && Dernier() > min_) {
      // The thumb stretches along the bar with its rounded ends kept.
      TDescriptionSkin bouts;
      // At most 3 pixels are kept at each end, and never more than half of the smaller side: a
      // thumb picture of 10 x 4 keeps 2. The corners set below are offsets inside that picture, as
      // DessinerRetaille expects.
      const int b = std::min(3, std::min(curseur.width(), curseur.height()) / 2);
      bouts.ModeRetaillage = genre_ == TScrollBarKind::sbVertical ? 3 : 2;
      bouts.CoinHautGauche = QPoint(b, b);
      bouts.CoinHautDroit = QPoint(curseur.width() - b, b);
      bouts.CoinBasGauche = QPoint(b, curseur.height() - b);
      DessinerRetaille(p, image, curseur, Curseur(), bouts);
    }
    return;
  }
  // The plain look.
  p.fillRect(rect(), CouleurQt(0xF0F0F0));
  const QColor trait = CouleurQt(isEnabled() ? 0x606060 : 0xA0A0A0);
  for (const QRect& fleche : {FlecheDebut(), FlecheFin()}) {
    p.fillRect(fleche.adjusted(0, 0, -1, -1), CouleurQt(0xE0E0E0));
    p.setPen(CouleurQt(0xA0A0A0));
    p.drawRect(fleche.adjusted(0, 0, -1, -1));
    const QPoint c = fleche.center();
    // Tells the two arrows apart, so that each triangle points to its own end of the bar.
    const bool debut = fleche == FlecheDebut();
    QPolygon triangle;
    if (genre_ == TScrollBarKind::sbVertical)
      triangle << QPoint(c.x() - 3, c.y() + (debut ? 2 : -2)) << QPoint(c.x() + 3, c.y() + (debut ? 2 : -2))
               << QPoint(c.x(), c.y() + (debut ? -2 : 2));
    else
      triangle << QPoint(c.x() + (debut ? 2 : -2), c.y() - 3) << QPoint(c.x() + (debut ? 2 : -2), c.y() + 3)
               << QPoint(c.x() + (debut ? -2 : 2), c.y());
    p.setPen(Qt::NoPen);
    p.setBrush(trait);
    p.drawPolygon(triangle);
  }
  if (isEnabled() && Dernier() > min_) {
    p.setBrush(CouleurQt(0xC0C0C0));
    p.setPen(CouleurQt(0x808080));
    p.drawRect(Curseur().adjusted(1, 1, -2, -2));
  }
}

void TSVbsSkinScrollBar::mousePressEvent(QMouseEvent* e) {
  ProtegerQt([&] {
    if (e->button() != Qt::LeftButton || !isEnabled()) return;
    const QPoint point = e->position().toPoint();
    const bool vertical = genre_ == TScrollBarKind::sbVertical;
    const QRect curseur = Curseur();
    // The order of the tests matters: once both arrows and the thumb are ruled out, a point can
    // only be on the track, before or after the thumb.
    if (FlecheDebut().contains(point)) Deplacer(position_ - SmallChange);
    else if (FlecheFin().contains(point)) Deplacer(position_ + SmallChange);
    else if (curseur.contains(point)) {
      // Keeps the point and the position of the grab. Moves are measured from these and not added
      // up, so rounding does not build up and bringing the pointer back restores the position.
      glisse_ = true;
      prise_ = point;
      positionPrise_ = position_;
    } else if (vertical ? point.y() < curseur.top() : point.x() < curseur.left()) {
      // A click on the track moves by a page, or by LargeChange if that is greater.
      Deplacer(position_ - std::max(LargeChange, page_));
    } else {
      Deplacer(position_ + std::max(LargeChange, page_));
    }
  });
}

void TSVbsSkinScrollBar::mouseMoveEvent(QMouseEvent* e) {
  ProtegerQt([&] {
    if (!glisse_) return;
    const bool vertical = genre_ == TScrollBarKind::sbVertical;
    const QPoint point = e->position().toPoint();
    const int ecart = vertical ? point.y() - prise_.y() : point.x() - prise_.x();
    const int libre = (vertical ? Piste().height() - Curseur().height() : Piste().width() - Curseur().width());
    // A thumb that fills the track has nowhere to go, and the division below needs a path above
    // zero.
    if (libre <= 0) return;
    // The reverse of the calculation in Curseur(): with 58 free pixels for 90 positions, a move of
    // 10 pixels gives 15 positions. Deplacer keeps the result in range when the pointer goes past
    // the ends.
    Deplacer(positionPrise_ + int(std::int64_t(ecart) * (Dernier() - min_) / libre));
  });
}

void TSVbsSkinScrollBar::mouseReleaseEvent(QMouseEvent*) { glisse_ = false; }

void TSVbsSkinScrollBar::wheelEvent(QWheelEvent* e) {
  ProtegerQt([&] {
    if (!isEnabled()) return;
    // One event makes one step of SmallChange, however large its delta; turning the wheel up
    // lowers the position.
    Deplacer(position_ + (e->angleDelta().y() > 0 ? -SmallChange : SmallChange));
  });
}

void TSVbsSkinScrollBar::changeEvent(QEvent* e) {
  // The disabled look has no thumb, so a change of state needs a new painting.
  if (e->type() == QEvent::EnabledChange) update();
  TControleSkinPack::changeEvent(e);
}
