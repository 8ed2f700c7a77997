#pragma once
// Group boxes: containers that pass enabling on to their content (see
// Activation.h) unless told not to. The group box draws its caption and
// rounded outline inside itself and insets its content by the same amounts
// (its contents rectangle: BorderWidth on each side, plus the caption band
// at the top).
#include <QWidget>

#include <functional>

#include "ui/skin/Activation.h"
#include "ui/skin/Arrondi.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/Skinnable.h"

class TSVCustomGroupBox : public QWidget, public ISVArrondi, public ISVTransmetteurActivation {
 public:
  explicit TSVCustomGroupBox(QWidget* parent = nullptr);

  TSVCustomArrondi& Arrondi() override { return arrondi_; }
  TSVTransmetteurActivation* Transmetteur() override { return &transmetteur_; }
  void SetEnabled(bool actif) override;
  bool GestionActivation = true;
  std::function<void(QWidget&)>& SurActivation() { return transmetteur_.SurActivation; }

  int BorderWidth() const { return borderWidth_; }
  // At least the border width plus 3/10 of the radius, rounded to even.
  void SetBorderWidth(int v);
  TColor CouleurTitreInactif() const { return couleurTitreInactif_; }
  void SetCouleurTitreInactif(TColor v);
  const QString& Caption() const { return caption_; }
  virtual void SetCaption(const QString& v);
  TColor Color() const;
  void SetColor(TColor v);
  // The height of the caption band.
  virtual int HauteurBande() const;

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;
  void changeEvent(QEvent* evenement) override;
  void Recadrer();

 private:
  TSVCustomArrondi arrondi_;
  TSVTransmetteurActivation transmetteur_;
  QRegion region_;
  int borderWidth_ = 0;
  TColor couleurTitreInactif_ = 0xB3B3B3;
  TColor color_ = 0;
  bool parentColor_ = true;
  QString caption_;
};

class TSVGroupBox : public TSVCustomGroupBox {
 public:
  using TSVCustomGroupBox::TSVCustomGroupBox;
};

// Outline colour 3 of the skin's set, font 4.
class TSVSkinGroupBox : public TSVCustomGroupBox, public TAvecSkin {
 public:
  explicit TSVSkinGroupBox(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void changeEvent(QEvent* evenement) override;
};

// A group box whose caption is a check box.
class TSVCustomCheckBoxGroupBox : public TSVCustomGroupBox {
 public:
  explicit TSVCustomCheckBoxGroupBox(QWidget* parent = nullptr);

  TSVCustomCheckBox& CaseTitre() { return *case_; }
  void SetCaption(const QString& v) override;
  bool CBChecked() const { return case_->Checked(); }
  void SetCBChecked(bool v);
  TCheckBoxState CBState() const { return case_->State(); }
  void SetCBState(TCheckBoxState v);
  bool CBAllowGrayed() const { return case_->AllowGrayed(); }
  void SetCBAllowGrayed(bool v) { case_->SetAllowGrayed(v); }
  std::function<void(TSVCustomCBRB&)>& OnCBClick() { return case_->OnClick; }
  void SetCouleurCoche(TColor v);
  void SetCouleurEnfonce(TColor v);
  int HauteurBande() const override;

 protected:
  void changeEvent(QEvent* evenement) override;

 private:
  TSVCustomCheckBox* case_;
};

// Colour 0, mark colour 5, held interior colour 3, outline colour 3, font 1.
class TSVSkinCheckBoxGroupBox : public TSVCustomCheckBoxGroupBox, public TAvecSkin {
 public:
  explicit TSVSkinCheckBoxGroupBox(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* evenement) override;
};
