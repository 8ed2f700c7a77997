/*
 * Shows an endless progress row whose place is computed from elapsed time and not stepped by the
 * timer, which only asks for repaints. Showing the gauge starts the clock if startAuto_ is set;
 * hiding it banks the elapsed frames in images_, so that the next start resumes where the row
 * stood. The elements are either rounded blocks drawn directly or copies of a picture joined once
 * into a strip, whose transparent version is cached between paints.
 */
#include "ui/skin/JaugeInfinie.h"

#include <QPainter>

#include "platform/loop/BoucleMessages.h"
#include "platform/ui/Images.h"
#include "platform/ui/ProtectionQt.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/Recoloration.h"
#include "ui/skin/SkinData.h"

namespace {
// Fills the gaps of the strip and is made transparent at painting. Its red and blue bytes are
// equal, so it reads the same in both byte orders.
constexpr TColor kTransparente = 0xFF00FF;
constexpr TColor kCouleurCadre = 0x999999;  // colour 4 of set 0
}  // namespace

TSVGaugeInfinie::TSVGaugeInfinie(QWidget* parent) : QWidget(parent), arrondi_(this) {
  arrondi_.SetParentRayonCourbure(false);
  arrondi_.SetParentCoinsArrondis(false);
  arrondi_.SetRayonCourbure(2);
  arrondi_.SetCoinsArrondis(kTousLesCoins);
  arrondi_.SetBordure(false);
  resize(100, 17);
  SetPicture(ChargerImage("ImageJaugeInfinie"));
}

TSVGaugeInfinie::~TSVGaugeInfinie() = default;

void TSVGaugeInfinie::SetStartAuto(bool v) {
  startAuto_ = v;
  // Turning the option off does not stop an animation already running.
  if (v) Demarrer();
}

void TSVGaugeInfinie::SetNbImage(int v) {
  if (v == nbImage_) return;
  nbImage_ = v;
  if (!bande_.isNull()) ConstruireBande();
  update();
}

void TSVGaugeInfinie::SetCouleur(TColor v) {
  if (v == couleur_) return;
  couleur_ = v;
  if (changeCouleur_ && !image_.isNull()) Recolorer();
  update();
}

void TSVGaugeInfinie::SetChangeCouleurPicture(bool v) {
  if (v == changeCouleur_) return;
  changeCouleur_ = v;
  if (!image_.isNull()) Recolorer();
}

void TSVGaugeInfinie::SetPicture(const QImage& v) {
  image_ = v.isNull() ? QImage() : v.convertToFormat(QImage::Format_ARGB32);
  if (image_.isNull()) {
    bande_ = QImage();
  } else {
    // The 4 extra pixels are the 2 kept for the frame above and below, so LargeurElement becomes
    // the picture's height: 13 gives a gauge 17 high.
    resize(width(), image_.height() + 4);
    ConstruireBande();
  }
  update();
}

void TSVGaugeInfinie::ConstruireBande() {
  const int l = image_.width();
  // There are gaps of 2 between pictures but none after the last: three pictures 13 wide make 3 *
  // 15 - 2 = 43, placed at 0, 15 and 30. The floor of 1 keeps the width valid when nbImage_ is 0.
  bande_ = QImage(std::max(1, nbImage_ * (l + 2) - 2), image_.height(), QImage::Format_ARGB32);
  bande_.fill(CouleurQt(kTransparente));
  QPainter p(&bande_);
  for (int k = 0; k < nbImage_; ++k) p.drawImage(k * (l + 2), 0, image_);
}

void TSVGaugeInfinie::Recolorer() {
  // The picture is recoloured in place and its earlier colours are not kept, so the next call
  // looks for the dominant colour in the result of this one.
  const TColor d = TUtilitairesCouleur::CouleurDominante(image_);
  if (d == couleur_) return;
  TBitmapChangeColor changement;
  changement.AjouterCouple(d, couleur_);
  changement.Appliquer(image_);
  ConstruireBande();
  update();
}

std::int64_t TSVGaugeInfinie::Maintenant() const {
  TBoucleMessages* boucle = BoucleCourante();
  return boucle ? boucle->HorlogeBoucle().Maintenant() : 0;
}

void TSVGaugeInfinie::Demarrer() {
  // Without a loop (a gallery's still picture) the gauge shows its frame only.
  if (!isVisible() || Anime() || !BoucleCourante()) return;
  if (!minuterie_) {
    minuterie_ = std::make_unique<TMinuterieBoucle>();
    minuterie_->SurTop = [this] { repaint(); };
  }
  // Only the start time is reset; images_ keeps the frames of earlier runs, which makes this a
  // resume.
  debut_ = Maintenant();
  demarree_ = true;
  minuterie_->Demarrer(10);
}

void TSVGaugeInfinie::Suspendre() {
  if (!Anime()) return;
  // Must come before the timer stops, while debut_ still describes the current run. A run of 257
  // ms adds 25 frames and drops the last 7 ms.
  images_ += (Maintenant() - debut_) / 10;
  minuterie_->Arreter();
}

int TSVGaugeInfinie::PositionDepart() const { return 2 - nbImage_ * (LargeurElement() + 2); }

int TSVGaugeInfinie::Position() const {
  const std::int64_t k = images_ + (Anime() ? (Maintenant() - debut_) / 10 : 0);
  const int depart = PositionDepart();
  if (k == 0) return depart;
  // Each frame moves one pixel; the frame that reaches W - 2 is drawn, then
  // the row starts again hidden at the left.
  const std::int64_t periode = std::max<std::int64_t>(1, (width() - 2) - depart);
  return depart + 1 + int((k - 1) % periode);
}

void TSVGaugeInfinie::showEvent(QShowEvent* evenement) {
  QWidget::showEvent(evenement);
  if (startAuto_) Demarrer();
}

void TSVGaugeInfinie::hideEvent(QHideEvent* evenement) {
  Suspendre();
  QWidget::hideEvent(evenement);
}

void TSVGaugeInfinie::resizeEvent(QResizeEvent* evenement) {
  arrondi_.SetRegionAReconstruire(true);
  QWidget::resizeEvent(evenement);
}

void TSVGaugeInfinie::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    QPainter p(this);
    arrondi_.Dessiner(true, p, rect(), region_);
    const int W = width(), H = height();
    p.setPen(CouleurQt(kCouleurCadre));
    p.setBrush(CouleurQt(CouleurFond));
    p.drawRect(0, 0, W - 1, H - 1);
    // One extra point inside each corner softens the square frame.
    for (QPoint c : {QPoint(1, 1), QPoint(1, H - 2), QPoint(W - 2, 1), QPoint(W - 2, H - 2)}) p.drawPoint(c);
    // demarree_ stays true after a suspension, so a stopped row is still drawn where it stands.
    // The size test guards the inner area, which needs more than 4 pixels each way.
    if (!demarree_ || W <= 4 || H <= 4) return;
    const int x = Position(), e = LargeurElement();
    // Drawn straight into the inner area, clipped to it: no picture is made
    // at each frame.
    p.setClipRect(2, 2, W - 4, H - 4);
    // The clip was set in widget coordinates, so the origin may move only after it.
    p.translate(2, 2);
    p.fillRect(0, 0, W - 4, H - 4, CouleurQt(CouleurFond));
    if (image_.isNull()) {
      p.setPen(Qt::NoPen);
      p.setBrush(CouleurQt(couleur_));
      p.setRenderHint(QPainter::Antialiasing, false);
      for (int i = 0; i < nbImage_; ++i) p.drawRoundedRect(QRect(x + i * (e + 2), 0, e + 1, H - 4 + 1), 2.5, 2.5);
    } else if (!bande_.isNull()) {
      // The strip made transparent once per strip, not at every frame.
      if (transparente_.isNull() || cleTransparente_ != bande_.cacheKey()) {
        transparente_ = RendreTransparente(bande_, kTransparente);
        cleTransparente_ = bande_.cacheKey();
      }
      p.drawImage(x, 0, transparente_);
    }
  });
}
