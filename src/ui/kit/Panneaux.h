#pragma once
// The kit's panel: separately coloured outer and inner bevels, a band of
// its colour between them, a colour while disabled, a caption on one line,
// and events before and after each resize. TGraphicPanel lets its owner
// paint on it after its own painting.
//
// Enabled state is Qt's: disabling a panel disables its children, and a
// child disabled on its own stays disabled when the panel is enabled again.
#include <QWidget>

#include <functional>

#include "ui/kit/Alignement.h"
#include "ui/kit/CouleursKit.h"

enum class TBevelCut { bvNone, bvLowered, bvRaised };
enum class TAlignmentTexte { taLeftJustify, taRightJustify, taCenter };
enum class TBorderStyle { bsNone, bsSingle };

// Draws `largeur` rings inside r, the first colour on top and left, the
// second on bottom and right, and shrinks r by them.
void Cadre3D(QPainter& peintre, QRect& r, const QColor& hautGauche, const QColor& basDroite, int largeur);

class TZytCustomPanel : public QWidget {
 public:
  explicit TZytCustomPanel(QWidget* parent = nullptr);

  TAlignmentTexte Alignment() const { return alignment_; }
  void SetAlignment(TAlignmentTexte v);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut v);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut v);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int v);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  TColor DisabledColor() const { return disabledColor_; }
  void SetDisabledColor(TColor v);
  TColor BevelOuterLightColor() const { return couleurs_[0]; }
  void SetBevelOuterLightColor(TColor v) { SetCouleur(0, v); }
  TColor BevelOuterShadowColor() const { return couleurs_[1]; }
  void SetBevelOuterShadowColor(TColor v) { SetCouleur(1, v); }
  TColor BevelInnerLightColor() const { return couleurs_[2]; }
  void SetBevelInnerLightColor(TColor v) { SetCouleur(2, v); }
  TColor BevelInnerShadowColor() const { return couleurs_[3]; }
  void SetBevelInnerShadowColor(TColor v) { SetCouleur(3, v); }
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& v);
  // Ampersands of the caption shown as they are, not as accelerator marks.
  bool EperluettesLitterales() const { return eperluettes_; }
  void SetEperluettesLitterales(bool v);
  bool Locked = false;
  // Border width, plus the bevel width of each bevel present, plus 1 with
  // the single border.
  int LargeurCadre() const { return largeurCadre_; }

  std::function<void(TZytCustomPanel&)> OnPreResize, OnPostResize;

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;
  void changeEvent(QEvent* evenement) override;
  // The panel's own painting, on which TGraphicPanel draws.
  void Peindre(QPainter& peintre);

 private:
  void SetCouleur(int i, TColor v);
  void Recadrer();
  TAlignmentTexte alignment_ = TAlignmentTexte::taCenter;
  TBevelCut bevelOuter_ = TBevelCut::bvRaised;
  TBevelCut bevelInner_ = TBevelCut::bvNone;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  TBorderStyle borderStyle_ = TBorderStyle::bsNone;
  TColor color_ = clBtnFace;
  TColor disabledColor_ = clBtnFace;
  TColor couleurs_[4] = {clBtnHighlight, clBtnShadow, clBtnHighlight, clBtnShadow};
  QString caption_;
  bool eperluettes_ = false;
  int largeurCadre_ = 1;
};

class TZytPanel : public TZytCustomPanel {
 public:
  using TZytCustomPanel::TZytCustomPanel;
};

// A panel on which its owner paints: the panel paints itself, then OnPaint
// receives the painter (the panel's canvas for that paint).
class TGraphicPanel : public TZytCustomPanel {
 public:
  using TZytCustomPanel::TZytCustomPanel;
  std::function<void(TGraphicPanel& panneau, QPainter& Canvas)> OnPaint;

 protected:
  void paintEvent(QPaintEvent* evenement) override;
};
