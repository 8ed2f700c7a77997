#pragma once
// The flat image button: one of the five pictures of a strip (normal,
// disabled, pressed, down, hot), each as wide as the button, with an
// optional caption over it. Buttons of one parent with the same non-zero
// GroupIndex form a group in which at most one is down. The face is kept
// between paintings and rebuilt only when the state, caption or strip
// changes.
#include <QImage>
#include <QWidget>

#include <functional>

#include "platform/ui/Couleurs.h"
#include "platform/rtl/Chaine.h"

class TSVFlatBoutonImage : public QWidget {
 public:
  explicit TSVFlatBoutonImage(QWidget* parent = nullptr);

  // The strip: the button takes its height and a fifth of its width. A null
  // image frees the strip.
  void SetImage(const QImage& image);
  // The project's picture of that name (a 2 x 2 picture when missing).
  void ChargerImage(const String& nom);
  // One picture for every state: the strip made of five copies of it, the
  // disabled one greyed; the button takes the picture's size.
  void ChargerImageSeule(const String& nom);
  // After the strip was changed in place.
  void ReappliquerImage();
  QImage& BandeImages() { return bande_; }

  bool GetEnfonce() const { return enfonce_; }
  void SetEnfonce(bool v);
  int GroupIndex = 0;
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v);
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  TColor TransparentColor() const { return couleurTransparente_; }
  void SetTransparentColor(TColor v);
  bool Survol() const { return survol_; }
  bool Presse() const { return presse_; }
  // The number of the strip's picture shown.
  int NumeroImage() const;
  // The face as painted (rebuilt when missing).
  const QImage& Face();

  std::function<void(TSVFlatBoutonImage&)> OnClick, OnMouseEnter, OnMouseLeave;

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void enterEvent(QEnterEvent* evenement) override;
  void leaveEvent(QEvent* evenement) override;
  void mousePressEvent(QMouseEvent* evenement) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;
  void changeEvent(QEvent* evenement) override;

 private:
  void Rendre();
  void Cliquer();
  void PrevenirGroupe();
  void RecevoirGroupe(TSVFlatBoutonImage& emetteur);
  QImage bande_, face_;
  bool transparent_ = true;
  TColor couleurTransparente_ = 0xFF00FF;
  bool allowAllUp_ = false;
  QString caption_;
  bool presse_ = false, enfonce_ = false, survol_ = false;
  bool tenue_ = false, appui_ = false;
};
