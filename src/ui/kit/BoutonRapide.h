#pragma once
// The kit's push button: it takes no focus, paints its own bevels, an
// optional glyph of up to four state images and a caption, and can be the
// default or cancel button of its form (Enter and Escape through the form's
// key routine) and set the form's modal result when clicked.
//
// States: 0 up, 1 disabled, 2 down (pressed while the mouse is held), 3
// exclusive (stuck down in a group). Buttons of one parent with the same
// non-zero GroupIndex form a group: one going down sends the others a
// notice, and those down go up.
//
// Glyph images are built once per state and shared: every button showing
// the same strip with the same transparent colour and number of images
// uses the same cached image of a state (TGlyphCache, alive while a glyph
// holds an image).
#include <QAbstractButton>
#include <QImage>

#include <array>
#include <cstdint>
#include <functional>

#include "ui/kit/CouleursKit.h"

enum TZytButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom, blGlyphCenter };
enum TZytButtonAlign { baLeft, baRight, baTop, baBottom, baCenter };
enum TZytButtonState : std::uint8_t { bsUp = 0, bsDisabled = 1, bsDown = 2, bsExclusive = 3 };

// The process-wide cache of the glyph images: one image per strip, state
// and transparent colour, counted by the glyphs that use it.
class TGlyphCache {
 public:
  // Whether the cache exists (some glyph holds an image).
  static bool Existe();
  // Images in use, all sizes together; lists (one per image size) in use.
  static std::size_t NombreImages();
  static std::size_t NombreListes();
};

class TButtonGlyph {
 public:
  TButtonGlyph() = default;
  ~TButtonGlyph();
  TButtonGlyph(const TButtonGlyph&) = delete;
  TButtonGlyph& operator=(const TButtonGlyph&) = delete;

  const QImage& Glyph() const { return strip_; }
  void SetGlyph(const QImage& strip);
  int NumGlyphs = 1;
  TColor TransparentColor = clOlive;
  // The image of a state (built on first use); null image without a strip.
  QImage ImageEtat(TZytButtonState etat);
  QSize TailleImage() const;
  // Drops the built images (a new strip, colour or count).
  void Invalider();

 private:
  QImage strip_;
  std::array<int, 4> index_ = {-1, -1, -1, -1};
};

class TZytSpeedButton : public QAbstractButton {
 public:
  explicit TZytSpeedButton(QWidget* parent = nullptr);

  // Caption: the button's text ("&" marks the accelerator).
  QString Caption() const { return text(); }
  void SetCaption(const QString& v);
  const QImage& Glyph() const { return glyph_.Glyph(); }
  void SetGlyph(const QImage& strip);
  int NumGlyphs() const { return glyph_.NumGlyphs; }
  void SetNumGlyphs(int v);
  TColor GlyphTransparentColor() const { return glyph_.TransparentColor; }
  void SetGlyphTransparentColor(TColor v);
  TZytButtonLayout Layout() const { return layout_; }
  void SetLayout(TZytButtonLayout v) { Changer(layout_, v); }
  TZytButtonAlign GlyphAlign() const { return glyphAlign_; }
  void SetGlyphAlign(TZytButtonAlign v) { Changer(glyphAlign_, v); }
  TZytButtonAlign CaptionAlign() const { return captionAlign_; }
  void SetCaptionAlign(TZytButtonAlign v) { Changer(captionAlign_, v); }
  // 0 left, 1 right, 2 centre.
  int CaptionAlignment() const { return captionAlignment_; }
  void SetCaptionAlignment(int v) { Changer(captionAlignment_, v); }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v) { Changer(wordWrap_, v); }
  int Spacing() const { return spacing_; }
  void SetSpacing(int v) { Changer(spacing_, v); }
  // Margins: at least -1; a smaller value is refused and the old one kept.
  int CaptionHorizMargin() const { return marges_[0]; }
  void SetCaptionHorizMargin(int v) { SetMarge(0, v); }
  int CaptionVertMargin() const { return marges_[1]; }
  void SetCaptionVertMargin(int v) { SetMarge(1, v); }
  int GlyphHorizMargin() const { return marges_[2]; }
  void SetGlyphHorizMargin(int v) { SetMarge(2, v); }
  int GlyphVertMargin() const { return marges_[3]; }
  void SetGlyphVertMargin(int v) { SetMarge(3, v); }
  TColor ColorBtn(TZytButtonState etat) const { return couleurs_[etat]; }
  void SetColorBtn(TZytButtonState etat, TColor v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool Flat() const { return flat_; }
  void SetFlat(bool v) { Changer(flat_, v); }
  bool BorderSingle() const { return bordure_; }
  void SetBorderSingle(bool v) { Changer(bordure_, v); }
  int BevelOuterWidth() const { return bevelOuterWidth_; }
  void SetBevelOuterWidth(int v) { Changer(bevelOuterWidth_, v); }
  int BevelInnerWidth() const { return bevelInnerWidth_; }
  void SetBevelInnerWidth(int v) { Changer(bevelInnerWidth_, v); }
  TColor BevelOuterLightColor = clBtnHighlight, BevelInnerLightColor = clBtnHighlight;
  TColor BevelOuterShadowColor = clBtnShadow, BevelInnerShadowColor = clBtnShadow;
  bool WithFontDisabled() const { return withFontDisabled_; }
  void SetWithFontDisabled(bool v) { Changer(withFontDisabled_, v); }
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v);
  bool Down() const { return down_; }
  void SetDown(bool v);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v);
  bool Default() const { return default_; }
  void SetDefault(bool v) { Changer(default_, v); }
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  std::int32_t ModalResult = 0;

  TZytButtonState Etat() const { return etat_; }
  // Gives the parent form the button's modal result (also 0), then runs
  // OnClick.
  void Click();
  std::function<void(TZytSpeedButton&)> OnClick, OnDblClick;

  // Where the glyph and the caption go in a client area of that size (the
  // layout as painted, before the press offset).
  struct TDisposition {
    QRect Glyphe;
    QRect Texte;
  };
  TDisposition Disposer(const QRect& zone) const;

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void mousePressEvent(QMouseEvent* evenement) override;
  void mouseMoveEvent(QMouseEvent* evenement) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;
  void mouseDoubleClickEvent(QMouseEvent* evenement) override;
  void enterEvent(QEnterEvent* evenement) override;
  void leaveEvent(QEvent* evenement) override;
  void changeEvent(QEvent* evenement) override;
  bool hitButton(const QPoint& point) const override { return rect().contains(point); }
  QSize sizeHint() const override { return QSize(23, 22); }

 private:
  template <class T>
  void Changer(T& membre, T valeur) {
    if (membre == valeur) return;
    membre = valeur;
    update();
  }
  void SetMarge(int i, int v);
  void NoterGroupe();
  void RecevoirNoticeGroupe(TZytSpeedButton& emetteur);
  void ChangerEtat(TZytButtonState etat);

  TButtonGlyph glyph_;
  TZytButtonLayout layout_ = blGlyphLeft;
  TZytButtonAlign glyphAlign_ = baCenter, captionAlign_ = baCenter;
  int captionAlignment_ = 0;
  bool wordWrap_ = false;
  int spacing_ = 4;
  std::array<int, 4> marges_ = {-1, -1, -1, -1};
  std::array<TColor, 4> couleurs_ = {clBtnFace, clBtnFace, clBtnFace, clBtnFace};
  bool transparent_ = true;
  bool flat_ = false;
  bool bordure_ = true;
  int bevelOuterWidth_ = 1, bevelInnerWidth_ = 0;
  bool withFontDisabled_ = true;
  int groupIndex_ = 0;
  bool down_ = false;
  bool allowAllUp_ = false;
  bool default_ = false;
  bool cancel_ = false;
  TZytButtonState etat_ = bsUp;
  bool appuye_ = false;   // the mouse was pressed on the button
  bool dedans_ = false;   // the mouse is inside (flat buttons)
};
