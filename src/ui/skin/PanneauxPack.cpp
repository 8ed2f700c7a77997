/*
 * Provides small skinned controls, a panel, an edit ground, a list and a slider, and a colour
 * dialog hosted in a rounded form. The slider's mouse and keys all lead to one setter, which keeps
 * the value in range and reports real changes. The dialog runs its own event loop until the user
 * answers, then hands back the colours.
 */
#include "ui/skin/PanneauxPack.h"

#include <QColorDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "ui/kit/CouleursKit.h"
#include "ui/skin/FormeArrondie.h"
#include "ui/skin/SkinData.h"

TSVbsSkinPanel::TSVbsSkinPanel(QWidget* parent) : TControleSkinPack(parent, "panel") {
  GenreRegion = 0;
  resize(185, 17);
}

void TSVbsSkinPanel::SetCaption(const QString& v) {
  caption_ = v;
  update();
}

void TSVbsSkinPanel::Peindre(QPainter& p) {
  const TDescriptionSkin* d = Description();
  const QImage image = ImageSkin();
  // Without a description or a picture in the skin, the panel is still drawn, in the plain button
  // colour.
  if (d && !image.isNull()) DessinerRetaille(p, image, d->Normal.VersQRect(), rect(), *d);
  else p.fillRect(rect(), CouleurQt(clBtnFace));
  if (!caption_.isEmpty()) {
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, caption_);
  }
}

TSVbsSkinPanelEdit::TSVbsSkinPanelEdit(QWidget* parent) : TSVbsSkinPanel(parent) {
  QFont police = PoliceEcran("Arial", 8, true);
  setFont(police);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);
}

QRect TSVbsSkinPanelEdit::RectangleEdition(int genre) const {
  const QRect client = contentsRect();
  // A client area of 100 x 20 gives 98 x 18 at (2, 2) for 0 and 97 x 19 at (2, 1) for 1; other
  // values give the whole area.
  if (genre == 0) return client.adjusted(2, 2, 0, 0);
  if (genre == 1) return client.adjusted(2, 1, -1, 0);
  return client;
}

TSVbsSkinListView::TSVbsSkinListView(QWidget* parent) : QTreeWidget(parent), liaison_(this) {
  setRootIsDecorated(false);
  resize(121, 17);
}

void TSVbsSkinListView::paintEvent(QPaintEvent* e) {
  // The search is repeated at each paint until a skin is found.
  if (!liaison_.EstSkinne()) liaison_.ChercherSkinAncetre();
  QTreeWidget::paintEvent(e);
}

TSVbsSkinSlider::TSVbsSkinSlider(QWidget* parent) : TControleSkinPack(parent, "slider") {
  setFocusPolicy(Qt::StrongFocus);
  resize(150, 17);
  SVSkinInformations().SurChangementSkin = [this](TSVbsSkinData& skin) {
    couleur_ = skin.Couleur(0);
    update();
  };
}

void TSVbsSkinSlider::SetValue(int v) {
  // With Max below Min the upper bound becomes Min, as std::clamp needs bounds in order.
  v = std::clamp(v, Min, std::max(Min, Max));
  if (v == valeur_) return;
  valeur_ = v;
  update();
  if (OnChange) {
    // A copy is called, so the handler may replace OnChange while it runs.
    const auto routine = OnChange;
    routine(*this);
  }
}

QRect TSVbsSkinSlider::Curseur() const {
  const int etendue = std::max(1, Max - Min);
  const int course = std::max(0, width() - 9);
  // Width 150 leaves a course of 141: value 50 of 0 to 100 puts the cursor at 70. The 64-bit
  // product avoids overflow with large ranges.
  const int x = int(std::int64_t(course) * (valeur_ - Min) / etendue);
  return QRect(x, 0, 9, height());
}

void TSVbsSkinSlider::Peindre(QPainter& p) {
  p.fillRect(rect(), CouleurQt(couleur_));
  const int y = height() / 2;
  p.setPen(CouleurQt(0x808080));
  p.drawLine(4, y, width() - 5, y);
  const QRect c = Curseur();
  p.setBrush(CouleurQt(isEnabled() ? 0xC0C0C0 : 0xE0E0E0));
  p.setPen(CouleurQt(0x606060));
  p.drawRect(c.adjusted(0, 1, -1, -2));
}

void TSVbsSkinSlider::Aller(int x) {
  const int course = std::max(1, width() - 9);
  // Taking off 4 centres the 9-pixel cursor on the pointer: at x = 77 in a width of 150, 73 / 141
  // of 0 to 100 gives 52.
  const double part = std::clamp(double(x - 4) / course, 0.0, 1.0);
  int v = Min + int(std::lround(part * (Max - Min)));
  // Rounds to the nearest step from Min: 52 with a step of 5 becomes 50. A result past Max is
  // brought back by SetValue, so Max can be reached even off the steps.
  if (Step > 1) v = Min + (v - Min + Step / 2) / Step * Step;
  SetValue(v);
}

void TSVbsSkinSlider::mousePressEvent(QMouseEvent* e) {
  ProtegerQt([&] {
    if (e->button() == Qt::LeftButton) Aller(int(e->position().x()));
  });
}

void TSVbsSkinSlider::mouseMoveEvent(QMouseEvent* e) {
  ProtegerQt([&] {
    // A move event carries no single button, so the held ones are tested.
    if (e->buttons() & Qt::LeftButton) Aller(int(e->position().x()));
  });
}

void TSVbsSkinSlider::keyPressEvent(QKeyEvent* e) {
  ProtegerQt([&] {
    if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Down) SetValue(valeur_ - std::max(1, Step));
    else if (e->key() == Qt::Key_Right || e->key() == Qt::Key_Up) SetValue(valeur_ + std::max(1, Step));
    else e->ignore();
  });
}

bool TSVbsSkinColorDialog::Execute() {
  auto boite = TSVCustomFormArrondie::Creer<TSVSkinFormArrondie>();
  boite->SetCaption(QStringLiteral("Couleur"));
  if (SkinData) boite->SetSkin(SkinData);
  // Qt shares the custom colours across the application, so they are loaded before the dialog is
  // made and read back after it, even when the user cancels.
  for (int i = 0; i < 12; ++i) QColorDialog::setCustomColor(i, CouleurQt(CouleursPerso[std::size_t(i)]));
  auto* dialogue = new QColorDialog(CouleurQt(Color), boite.get());
  // As a plain child widget, and not native, the dialog can sit in the form's layout.
  dialogue->setWindowFlags(Qt::Widget);
  dialogue->setOption(QColorDialog::DontUseNativeDialog);
  auto* disposition = new QVBoxLayout(boite.get());
  disposition->setContentsMargins(0, 0, 0, 0);
  disposition->addWidget(dialogue);
  boite->resize(boite->sizeHint().expandedTo(QSize(300, 200)));
  boite->setWindowModality(Qt::ApplicationModal);
  bool accepte = false;
  QEventLoop boucle;
  QObject::connect(dialogue, &QColorDialog::accepted, &boucle, [&] {
    accepte = true;
    boucle.quit();
  });
  QObject::connect(dialogue, &QColorDialog::rejected, &boucle, &QEventLoop::quit);
  QObject::connect(boite.get(), &QObject::destroyed, &boucle, &QEventLoop::quit);
  boite->show();
  if (SurBoiteMontree) SurBoiteMontree(*boite);
  // SurBoiteMontree may already have accepted the dialog or hidden the box; a quit sent before
  // exec has no effect, and the loop would then wait for nothing.
  if (boite->isVisible() && !accepte && dialogue->result() == 0) boucle.exec();
  if (accepte) Color = CouleurEcran(dialogue->selectedColor());
  for (int i = 0; i < 12; ++i) CouleursPerso[std::size_t(i)] = CouleurEcran(QColorDialog::customColor(i));
  return accepte;
}
