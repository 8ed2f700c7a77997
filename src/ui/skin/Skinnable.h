#pragma once
// The binding of controls to a skin. A skinned control owns one binding
// object (TSVCustomSkinnable): binding a skin pushes it down to the
// controls inside that have none (through plain containers too), and a
// control that still has none when it first paints takes the skin of its
// nearest skinned ancestor. The control learns of each new skin through its
// skin-changed routine, which applies the skin's colours and fonts.
#include <QPointer>
#include <QWidget>

#include <functional>

class TSVbsSkinData;

using TSurChangementSkin = std::function<void(TSVbsSkinData& skin)>;

class TSVCustomSkinnable {
 public:
  explicit TSVCustomSkinnable(QWidget* controle) : controle_(controle) {}

  TSVbsSkinData* GetSVSkinData() const { return skin_; }
  // The same skin again does nothing; none is pushed down too, without
  // calling the skin-changed routine.
  void SetSVSkinData(TSVbsSkinData* skin);
  bool EstSkinne() const { return skin_ != nullptr; }
  TSurChangementSkin SurChangementSkin;
  bool UseSkinFont = true;
  // Forgets the skin: pushed down as none when asked, else silently.
  void Reinitialiser(bool propager);
  // Binds the skin of the nearest skinned ancestor; whether there was one.
  bool ChercherSkinAncetre();
  // ChercherSkinAncetre when not skinned.
  void AssurerSkin();

 private:
  QPointer<QWidget> controle_;
  TSVbsSkinData* skin_ = nullptr;
};

// What a skinned control offers: its binding object, through which the
// binding's operations are reached.
class ISVSkinnable {
 public:
  virtual ~ISVSkinnable() = default;
  virtual TSVCustomSkinnable& SVSkinInformations() = 0;
};

class TOutilSkinnable {
 public:
  TOutilSkinnable() = delete;
  // Pushes the skin to the children (below plain ones too): an unskinned
  // skinnable child, or any when the skin is none, receives it; a skinned
  // child keeps its own and is not gone below.
  static void PropagerSkin(QWidget* controle, TSVbsSkinData* skin);
  // The skin of the nearest skinned ancestor (unskinned skinnable ones are
  // passed over), or null.
  static TSVbsSkinData* ChercherSkinParent(const QWidget* controle);
  // Its own skin when skinnable and skinned, else its ancestors'.
  static TSVbsSkinData* ChercherSkin(QWidget* controle);
};

// The binding every skinned control of this layer carries: the control
// derives from it beside its widget class, gives its routine, and calls
// AssurerSkin before its painting (a control made after its window was
// skinned takes the window's skin before it first shows).
class TAvecSkin : public ISVSkinnable {
 public:
  explicit TAvecSkin(QWidget* controle) : skinnable_(controle) {}
  TSVCustomSkinnable& SVSkinInformations() override { return skinnable_; }
  TSVbsSkinData* Skin() const { return skinnable_.GetSVSkinData(); }
  void SetSkin(TSVbsSkinData* skin) { skinnable_.SetSVSkinData(skin); }

 protected:
  TSVCustomSkinnable skinnable_;
};
