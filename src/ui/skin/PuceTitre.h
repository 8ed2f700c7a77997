#pragma once
// The bullet title: a small bullet, the caption and a line running from the
// caption to the other edge, painted off screen and copied at once; its
// skinned form takes the bullet from the skin's "puce" description (a grey
// disc without one).
#include <QImage>
#include <QWidget>

#include "platform/ui/Couleurs.h"
#include "ui/skin/Skinnable.h"

class TSVCustomPuceTitre : public QWidget {
 public:
  explicit TSVCustomPuceTitre(QWidget* parent = nullptr);

  bool VertAutoSize() const { return vertAutoSize_; }
  void SetVertAutoSize(bool v);
  TColor CouleurTrait() const { return couleurTrait_; }
  void SetCouleurTrait(TColor v);
  int LargeurTrait() const { return largeurTrait_; }
  void SetLargeurTrait(int v);
  const QImage& Picture() const { return picture_; }
  void SetPicture(const QImage& v);
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  bool Transparent = false;

  virtual int LargeurPuce() { return picture_.width(); }
  virtual int HauteurPuce() { return picture_.height(); }
  virtual QImage GraphiquePuce() { return picture_; }
  // The height that VertAutoSize gives.
  void Dimensionner();
  QImage Rendre();

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void changeEvent(QEvent* evenement) override;
  QImage picture_;
  bool repeindreSurImage_ = true;

 private:
  bool vertAutoSize_ = true;
  TColor couleurTrait_ = 0xB3B3B3;
  int largeurTrait_ = 1;
  QString caption_;
  TColor color_ = 0xFFFFFF;
};

class TSVPuceTitre : public TSVCustomPuceTitre {
 public:
  using TSVCustomPuceTitre::TSVCustomPuceTitre;
};

class TSVSkinPuceTitre : public TSVPuceTitre, public TAvecSkin {
 public:
  explicit TSVSkinPuceTitre(QWidget* parent = nullptr);
  int LargeurPuce() override;
  int HauteurPuce() override;
  QImage GraphiquePuce() override;
  virtual void AppliquerSkin(TSVbsSkinData& skin);
  int PositionDescription() const { return position_; }

 protected:
  void paintEvent(QPaintEvent* evenement) override;

 private:
  void LireDescription();
  TSVbsSkinData* lu_ = nullptr;
  int position_ = -1;
  QRect rectangle_;
  TColor transparente_ = 0;
  int image_ = -1;
};
