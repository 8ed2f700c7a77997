#include "ui/skin/Menus.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "database/translation/ChaineRessource.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/CouleursKit.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/SkinData.h"
#include "ui/skin/Skinnable.h"

namespace {

const TChaineRessource kAnnuler("SVMenus", "SVMenusAnnuler", "Annuler");
const TChaineRessource kCouper("SVMenus", "SVMenusCouper", "Couper");
const TChaineRessource kCopier("SVMenus", "SVMenusCopier", "Copier");
const TChaineRessource kColler("SVMenus", "SVMenusColler", "Coller");
const TChaineRessource kSupprimer("SVMenus", "SVMenusSupprimer", "Supprimer");
const TChaineRessource kToutSelectionner("SVMenus", "SVMenusSelectionnerTout", "Sélectionner tout"_cp);

// A shade moved in saturation and lightness (percent points).
TColor Decaler(TColor couleur, float saturation, float lumiere) {
  const TTeinte t = TUtilitairesCouleur::CouleurVersTSL(couleur);
  return TUtilitairesCouleur::TSLVersCouleur(t.H, t.S + saturation, t.L + lumiere);
}

}  // namespace

TSVPopupMenu::TSVPopupMenu(QWidget* proprietaire) : QMenu(proprietaire), BarColor(clBtnFace) {
  FontMenuTitre = QFont(QStringLiteral("Arial"));
  FontMenuTitre.setPointSize(8);
  FontMenuTitre.setBold(true);
  connect(this, &QMenu::aboutToHide, this, [this] { PopupFerme(); });
}

void TSVPopupMenu::Popup(const QPoint& point) {
  if (OnInitBeforePopup) OnInitBeforePopup(*this);
  popup(point);
}

void TSVPopupMenu::PopupFerme() {
  if (OnPopupClosed) OnPopupClosed(*this);
}

QAction* TSVPopupMenu::AjouterItem(const String& legende, std::function<void()> routine) {
  if (legende == "-") return addSeparator();
  QAction* action = addAction(VersQString(legende));
  if (routine) connect(action, &QAction::triggered, this, [routine] { routine(); });
  return action;
}

void TSVSkinPopupMenu::AppliquerCouleursSkin() {
  QWidget* controle = PopupComponent ? PopupComponent.data() : parentWidget();
  if (!controle) return;
  TSVbsSkinData* skin = TOutilSkinnable::ChercherSkin(controle);
  if (!skin) return;
  if (Degrade) {
    Color = BarColor = Decaler(skin->Couleur(0), -0.3f, -0.07f);
    EndGradientColor = Decaler(skin->Couleur(3), 0.3f, 0.07f);
  } else {
    Color = BarColor = skin->Couleur(3);
  }
  BarWidth = 10;
  SelectedColor = skin->Couleur(5);
  SelectedBorderColor = skin->Couleur(3);
  SeparatorColor = skin->Couleur(5);
}

void TSVSkinPopupMenu::Popup(const QPoint& point) {
  AppliquerCouleursSkin();
  TSVPopupMenu::Popup(point);
}

bool PressePapiersATexte() {
  const QMimeData* donnees = QApplication::clipboard()->mimeData();
  return donnees && donnees->hasText();
}

void RemplirMenuEdition(TSVPopupMenu& menu, const TEtatEdition& e, const TActionsEdition& a) {
  menu.clear();
  const auto item = [&](const TChaineRessource& texte, bool actif, const std::function<void()>& routine) {
    QAction* action = menu.AjouterItem(LoadResString(texte), routine);
    action->setEnabled(actif);
  };
  item(kAnnuler, e.PeutAnnuler, a.Annuler);
  menu.AjouterItem("-");
  item(kCouper, e.Selection && !e.LectureSeule, a.Couper);
  item(kCopier, e.Selection, a.Copier);
  item(kColler, e.PressePapiersTexte && !e.LectureSeule, a.Coller);
  item(kSupprimer, e.Selection && !e.LectureSeule, a.Supprimer);
  menu.AjouterItem("-");
  item(kToutSelectionner, !e.ToutSelectionne, a.ToutSelectionner);
}
