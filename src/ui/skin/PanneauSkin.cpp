/*
 * Gives the panel the skin's colour before calling the screen's own callback, and draws the panel
 * before OnPaint draws over it.
 */
#include "ui/skin/PanneauSkin.h"

#include <QEvent>

#include "platform/ui/ProtectionQt.h"
#include "ui/skin/SkinData.h"

TSVCustomSkinPanel::TSVCustomSkinPanel(QWidget* parent) : TZytCustomPanel(parent), TAvecSkin(this), transmetteur_(this) {
  skinnable_.SurChangementSkin = [this](TSVbsSkinData& skin) { AppliquerSkin(skin); };
}

void TSVCustomSkinPanel::SetEnabled(bool actif) {
  setEnabled(actif);
  // Qt already disables the children with their parent; this further step is for content that must
  // be told.
  if (GestionActivation) transmetteur_.Transmettre(actif);
}

void TSVCustomSkinPanel::AppliquerSkin(TSVbsSkinData& skin) {
  SetColor(skin.Couleur(0));
  if (OnPostInitSkinData) OnPostInitSkinData(*this, skin);
}

void TSVCustomSkinPanel::paintEvent(QPaintEvent*) {
  skinnable_.AssurerSkin();
  ProtegerQt([&] {
    QPainter p(this);
    Peindre(p);
    if (OnPaint) OnPaint(*this, p);
  });
}

void TSVCustomSkinPanel::changeEvent(QEvent* e) {
  // A new parent may bring a skin, so the panel does not wait for the next paint.
  if (e->type() == QEvent::ParentChange) skinnable_.AssurerSkin();
  TZytCustomPanel::changeEvent(e);
}
