#pragma once
// The skinned panel: the kit's panel in the skin's colour 0 that tells its
// screen of each new skin, paints, and passes enabling on to its content
// only when asked.
#include <QPainter>

#include <functional>

#include "ui/kit/Panneaux.h"
#include "ui/skin/Activation.h"
#include "ui/skin/Skinnable.h"

class TSVbsSkinData;

// The kit's panel in the skin's colour 0, managing its content's enabled
// state only when asked.
class TSVCustomSkinPanel : public TZytCustomPanel, public TAvecSkin, public ISVTransmetteurActivation {
 public:
  explicit TSVCustomSkinPanel(QWidget* parent = nullptr);

  TSVTransmetteurActivation* Transmetteur() override { return &transmetteur_; }
  void SetEnabled(bool actif) override;
  bool GestionActivation = false;
  std::function<void(QWidget&)>& SurActivation() { return transmetteur_.SurActivation; }
  std::function<void(TSVCustomSkinPanel& panneau, TSVbsSkinData& skin)> OnPostInitSkinData;
  std::function<void(TSVCustomSkinPanel& panneau, QPainter& Canvas)> OnPaint;
  virtual void AppliquerSkin(TSVbsSkinData& skin);

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void changeEvent(QEvent* evenement) override;

 private:
  TSVTransmetteurActivation transmetteur_;
};

class TSVSkinPanel : public TSVCustomSkinPanel {
 public:
  using TSVCustomSkinPanel::TSVCustomSkinPanel;
};
