/*
 * Carries a skin down and up a tree of widgets. Downwards, a binding that receives a skin passes
 * it to PropagerSkin, which crosses plain widgets and stops at skinnable ones, whose own binding
 * takes it further. Upwards, AssurerSkin finds the nearest skinned ancestor and binds its skin
 * through the same setter. The skin-pack binding stores nothing: it reads and writes the pack
 * control's property.
 */
#include "ui/skin/Skinnable.h"

namespace {

ISVSkinnable* Skinnable(QObject* objet) { return dynamic_cast<ISVSkinnable*>(objet); }

}  // namespace

void TSVCustomSkinnable::SetSVSkinData(TSVbsSkinData* skin) {
  if (skin == skin_) return;
  // Stored before the push, so that a child searching its ancestors, or the routine called last,
  // already finds the new skin.
  skin_ = skin;
  TOutilSkinnable::PropagerSkin(controle_, skin);
  if (skin && SurChangementSkin) SurChangementSkin(*skin);
}

void TSVCustomSkinnable::Reinitialiser(bool propager) {
  if (propager)
    SetSVSkinData(nullptr);
  else
    skin_ = nullptr;
}

bool TSVCustomSkinnable::ChercherSkinAncetre() {
  TSVbsSkinData* skin = TOutilSkinnable::ChercherSkinParent(controle_);
  if (skin) SetSVSkinData(skin);
  return skin != nullptr;
}

void TSVCustomSkinnable::AssurerSkin() {
  if (!EstSkinne()) ChercherSkinAncetre();
}

void TOutilSkinnable::PropagerSkin(QWidget* controle, TSVbsSkinData* skin) {
  if (!controle) return;
  for (QObject* objet : controle->children()) {
    auto* enfant = qobject_cast<QWidget*>(objet);
    if (!enfant) continue;
    if (ISVSkinnable* s = Skinnable(enfant)) {
      // There is no recursion here because the child's setter handles what lies below it. With
      // none, skinned children are reached too.
      if (!s->SVSkinInformations().EstSkinne() || !skin) s->SVSkinInformations().SetSVSkinData(skin);
    } else {
      PropagerSkin(enfant, skin);
    }
  }
}

TSVbsSkinData* TOutilSkinnable::ChercherSkinParent(const QWidget* controle) {
  for (QWidget* p = controle ? controle->parentWidget() : nullptr; p; p = p->parentWidget())
    if (ISVSkinnable* s = Skinnable(p); s && s->SVSkinInformations().EstSkinne())
      return s->SVSkinInformations().GetSVSkinData();
  return nullptr;
}

TSVbsSkinData* TOutilSkinnable::ChercherSkin(QWidget* controle) {
  if (ISVSkinnable* s = Skinnable(controle); s && s->SVSkinInformations().EstSkinne())
    return s->SVSkinInformations().GetSVSkinData();
  return ChercherSkinParent(controle);
}

ISkinPack* TSVBSCustomSkinnable::Pack() const { return dynamic_cast<ISkinPack*>(controle_.data()); }

TSVbsSkinData* TSVBSCustomSkinnable::GetSVSkinData() const {
  ISkinPack* pack = Pack();
  return pack ? pack->SkinPack() : nullptr;
}

void TSVBSCustomSkinnable::SetSVSkinData(TSVbsSkinData* skin) {
  if (ISkinPack* pack = Pack(); pack && pack->SkinPack() != skin) {
    pack->SetSkinPack(skin);
    // None is written to the pack control but stops there; only a real skin goes down.
    if (skin) TOutilSkinnable::PropagerSkin(controle_, skin);
  }
  if (skin && SurChangementSkin) SurChangementSkin(*skin);
}

void TSVBSCustomSkinnable::Reinitialiser(bool) {
  if (ISkinPack* pack = Pack()) pack->SetSkinPack(nullptr);
}
