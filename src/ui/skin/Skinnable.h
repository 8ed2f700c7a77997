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
  virtual ~TSVCustomSkinnable() = default;

  virtual TSVbsSkinData* GetSVSkinData() const { return skin_; }
  // The same skin again does nothing; none is pushed down too, without
  // calling the skin-changed routine.
  virtual void SetSVSkinData(TSVbsSkinData* skin);
  bool EstSkinne() const { return GetSVSkinData() != nullptr; }
  TSurChangementSkin SurChangementSkin;
  bool UseSkinFont = true;
  // Forgets the skin: pushed down as none when asked, else silently.
  virtual void Reinitialiser(bool propager);
  // Binds the skin of the nearest skinned ancestor; whether there was one.
  bool ChercherSkinAncetre();
  // ChercherSkinAncetre when not skinned.
  void AssurerSkin();

 protected:
  QPointer<QWidget> controle_;

 private:
  TSVbsSkinData* skin_ = nullptr;
};

// The skin property of a control of the skin pack (its wrappers give it).
class ISkinPack {
 public:
  virtual ~ISkinPack() = default;
  virtual TSVbsSkinData* SkinPack() const = 0;
  // Writing none also forgets the control's description.
  virtual void SetSkinPack(TSVbsSkinData* skin) = 0;
};

// The binding of a wrapper of a skin-pack control: no skin of its own, the
// pack control's property is the skin. Binding the same skin again still
// tells the wrapper; a control that has no such property reads none and
// ignores writing.
class TSVBSCustomSkinnable : public TSVCustomSkinnable {
 public:
  using TSVCustomSkinnable::TSVCustomSkinnable;
  TSVbsSkinData* GetSVSkinData() const override;
  void SetSVSkinData(TSVbsSkinData* skin) override;
  // Propager or not, none is written into the pack control without being
  // pushed down.
  void Reinitialiser(bool propager) override;

 private:
  ISkinPack* Pack() const;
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
