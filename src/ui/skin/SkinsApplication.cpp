#include "ui/skin/SkinsApplication.h"

#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/PatienceSkin.h"
#include "ui/skin/SkinData.h"

TSkinsApplication::TSkinsApplication(int jeuPrincipal) {
  for (int i = 0; i < kNombreSkinsApplication; ++i) {
    auto skin = std::make_unique<TSVbsSkinData>();
    skin->ChargerDefaut();
    skin->SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[std::size_t(i == 0 ? jeuPrincipal : 0)]);
    skins_[std::size_t(i)] = std::move(skin);
  }
}

TSkinsApplication::~TSkinsApplication() = default;

TSVbsSkinData* TSkinsApplication::DonneesSkin(int numero) const {
  const int n = numero & 0x7F;
  return n < kNombreSkinsApplication ? skins_[std::size_t(n)].get() : nullptr;
}

namespace {

std::unique_ptr<TSkinsApplication>& Skins() {
  static std::unique_ptr<TSkinsApplication> skins;
  return skins;
}

}  // namespace

void DemarrerSkinsApplication(int jeuPrincipal) {
  Skins() = std::make_unique<TSkinsApplication>(jeuPrincipal);
  HookSkinApplication = [](int numero) { return Skins() ? Skins()->DonneesSkin(numero) : nullptr; };
}

void TerminerSkinsApplication() {
  HookSkinApplication = nullptr;
  Skins().reset();
}
