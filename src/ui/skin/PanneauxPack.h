#pragma once
// The pack's stand-ins that hold or show: the panel and the value panel
// (whose edit rectangle the in-place entry opens over), the list view (a
// shell with the skin binding), the slider (its ground in colour 0 of the
// skin's set) and the colour dialog (Qt's colour dialog in a skinned box).
#include <QColor>
#include <QTreeWidget>

#include <array>
#include <functional>

#include "platform/ui/Couleurs.h"
#include "ui/skin/ControlesPack.h"

class TSVbsSkinPanel : public TControleSkinPack {
 public:
  explicit TSVbsSkinPanel(QWidget* parent = nullptr);
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& v);

 protected:
  void Peindre(QPainter& peintre) override;

 private:
  QString caption_;
};

class TSVbsSkinPanelEdit : public TSVbsSkinPanel {
 public:
  explicit TSVbsSkinPanelEdit(QWidget* parent = nullptr);
  // The client rectangle moved in by kind: 0 left +2 and top +2; 1 left +2,
  // top +1 and right -1; any other kind the client rectangle itself.
  QRect RectangleEdition(int genre) const;
};

class TSVbsSkinListView : public QTreeWidget, public ISVSkinnable, public ISkinPack {
 public:
  explicit TSVbsSkinListView(QWidget* parent = nullptr);
  TSVCustomSkinnable& SVSkinInformations() override { return liaison_; }
  TSVbsSkinData* SkinPack() const override { return skin_; }
  void SetSkinPack(TSVbsSkinData* skin) override { skin_ = skin; }

 protected:
  void paintEvent(QPaintEvent* evenement) override;

 private:
  TSVBSCustomSkinnable liaison_;
  TSVbsSkinData* skin_ = nullptr;
};

class TSVbsSkinSlider : public TControleSkinPack {
 public:
  explicit TSVbsSkinSlider(QWidget* parent = nullptr);
  int Min = 0, Max = 10, Step = 1;
  int Value() const { return valeur_; }
  void SetValue(int v);
  TColor Couleur() const { return couleur_; }
  std::function<void(TSVbsSkinSlider&)> OnChange;
  // The thumb's rectangle.
  QRect Curseur() const;

 protected:
  void Peindre(QPainter& peintre) override;
  void mousePressEvent(QMouseEvent* evenement) override;
  void mouseMoveEvent(QMouseEvent* evenement) override;
  void keyPressEvent(QKeyEvent* evenement) override;

 private:
  void Aller(int x);
  int valeur_ = 0;
  TColor couleur_ = 0xF0F0F0;
};

class TSVbsSkinData;

// The colour dialog component: Color (black at creation), the skin of its
// box (not owned), twelve custom colours (white at creation) and three
// options.
class TSVbsSkinColorDialog {
 public:
  TColor Color = 0x000000;
  TSVbsSkinData* SkinData = nullptr;
  std::array<TColor, 12> CouleursPerso;
  bool PleinEcran = false, SansPerso = false, AideVisible = false;
  TSVbsSkinColorDialog() { CouleursPerso.fill(0xFFFFFF); }
  // Shows the box modally: true with the colour chosen in Color.
  bool Execute();
  // Called with the box once it is shown (the tests act on it there).
  std::function<void(QWidget& boite)> SurBoiteMontree;
};
