// The binding of controls to a skin and the rounded outline: what reaches
// which control through plain containers, and the shapes and colours drawn.
#include <gtest/gtest.h>

#include <QPainter>

#include "ui/skin/Arrondi.h"
#include "ui/skin/SkinData.h"
#include "platform/ui/Regions.h"
#include "ui/skin/Skinnable.h"

namespace {

// A skinnable control that counts the skins it is told of.
class TControleEssai : public QWidget, public TAvecSkin {
 public:
  explicit TControleEssai(QWidget* parent = nullptr) : QWidget(parent), TAvecSkin(this) {
    skinnable_.SurChangementSkin = [this](TSVbsSkinData&) { ++appels; };
  }
  int appels = 0;

 protected:
  void paintEvent(QPaintEvent*) override { skinnable_.AssurerSkin(); }
};

TEST(LiaisonSkin, LaFenetrePousseSonSkinAUneListeAuTraversDUnPanneauOrdinaire) {
  TSVbsSkinData a, b;
  TControleEssai fenetre;
  auto* panneau = new QWidget(&fenetre);
  auto* liste = new TControleEssai(panneau);
  auto* dejaSkinne = new TControleEssai(panneau);
  auto* sousDejaSkinne = new TControleEssai(dejaSkinne);
  dejaSkinne->SetSkin(&a);
  EXPECT_EQ(sousDejaSkinne->Skin(), &a);
  fenetre.SetSkin(&b);
  EXPECT_EQ(liste->Skin(), &b);
  EXPECT_EQ(liste->appels, 1);
  EXPECT_EQ(dejaSkinne->Skin(), &a);  // keeps its own, and its content too
  EXPECT_EQ(sousDejaSkinne->Skin(), &a);
  fenetre.SetSkin(&b);  // the same skin again: nothing
  EXPECT_EQ(fenetre.appels, 1);
  EXPECT_EQ(liste->appels, 1);
  fenetre.SetSkin(nullptr);  // none clears every skin below, without telling
  EXPECT_EQ(liste->Skin(), nullptr);
  EXPECT_EQ(dejaSkinne->Skin(), nullptr);
  EXPECT_EQ(sousDejaSkinne->Skin(), nullptr);
  EXPECT_EQ(liste->appels, 1);
}

TEST(LiaisonSkin, UnControleCreeApresLeSkinDeSaFenetreLePrendAvantSaPremierePeinture) {
  TSVbsSkinData skin;
  TControleEssai fenetre;
  fenetre.resize(100, 100);
  fenetre.SetSkin(&skin);
  auto* intermediaire = new TControleEssai(&fenetre);  // skinnable, not skinned: passed over
  intermediaire->SVSkinInformations().Reinitialiser(false);
  auto* tard = new TControleEssai(new QWidget(intermediaire));
  EXPECT_EQ(tard->Skin(), nullptr);
  EXPECT_EQ(TOutilSkinnable::ChercherSkinParent(tard), &skin);
  EXPECT_EQ(TOutilSkinnable::ChercherSkin(tard), &skin);
  tard->resize(10, 10);
  tard->grab();
  EXPECT_EQ(tard->Skin(), &skin);
  EXPECT_EQ(tard->appels, 1);
  QWidget seul;
  EXPECT_EQ(TOutilSkinnable::ChercherSkinParent(&seul), nullptr);
}

// A stand-in for a wrapped control of the skin pack: its skin is its own property.
class TControlePackEssai : public QWidget, public ISVSkinnable, public ISkinPack {
 public:
  explicit TControlePackEssai(QWidget* parent = nullptr) : QWidget(parent), liaison_(this) {
    liaison_.SurChangementSkin = [this](TSVbsSkinData&) { ++appels; };
  }
  TSVCustomSkinnable& SVSkinInformations() override { return liaison_; }
  TSVbsSkinData* SkinPack() const override { return skin; }
  void SetSkinPack(TSVbsSkinData* s) override {
    skin = s;
    ++ecritures;
  }
  TSVbsSkinData* skin = nullptr;
  int appels = 0, ecritures = 0;

 private:
  TSVBSCustomSkinnable liaison_;
};

TEST(LiaisonSkin, UnControleDuPackEstPrevenuDeChaqueLiaisonMemeDuMemeSkin) {
  TSVbsSkinData a;
  TControleEssai fenetre;
  auto* pack = new TControlePackEssai(&fenetre);
  auto* dedans = new TControleEssai(pack);
  fenetre.SetSkin(&a);
  EXPECT_EQ(pack->skin, &a);
  EXPECT_EQ(pack->SVSkinInformations().GetSVSkinData(), &a);
  EXPECT_EQ(dedans->Skin(), &a);
  EXPECT_EQ(pack->appels, 1);
  pack->SVSkinInformations().SetSVSkinData(&a);  // the same skin: told again, not written
  EXPECT_EQ(pack->appels, 2);
  EXPECT_EQ(pack->ecritures, 1);
  pack->SVSkinInformations().Reinitialiser(true);  // none written, not pushed down
  EXPECT_EQ(pack->skin, nullptr);
  EXPECT_EQ(dedans->Skin(), &a);
  EXPECT_EQ(pack->appels, 2);
  // A control without the pack's property reads none and ignores writing.
  QWidget simple;
  TSVBSCustomSkinnable liaison(&simple);
  int appels = 0;
  liaison.SurChangementSkin = [&](TSVbsSkinData&) { ++appels; };
  liaison.SetSVSkinData(&a);
  EXPECT_EQ(liaison.GetSVSkinData(), nullptr);
  EXPECT_FALSE(liaison.EstSkinne());
  EXPECT_EQ(appels, 1);
}

TEST(ArrondiSkin, UnPanneauTropEtroitPrendPourRayonSaLargeur) {
  // 10 x 100 with radius 8: 16 > 10, so radius 10 (ellipse 21).
  EXPECT_EQ(TSVCustomArrondi::CreerRegion(QRect(0, 0, 10, 100), 8, kTousLesCoins),
            RegionRectangleArrondi(0, 0, 10, 100, 21, 21));
  EXPECT_EQ(TSVCustomArrondi::CreerRegion(QRect(0, 0, 100, 100), 8, kTousLesCoins),
            RegionRectangleArrondi(0, 0, 100, 100, 17, 17));
}

TEST(ArrondiSkin, SeulLeCoinDemandeEstArrondi) {
  const QRegion r = TSVCustomArrondi::CreerRegion(QRect(0, 0, 100, 60), 8, Coin(akBasDroit));
  EXPECT_TRUE(r.contains(QPoint(0, 0)));
  EXPECT_TRUE(r.contains(QPoint(99, 0)));
  EXPECT_TRUE(r.contains(QPoint(0, 59)));
  EXPECT_FALSE(r.contains(QPoint(99, 59)));
  const QRegion tous = TSVCustomArrondi::CreerRegion(QRect(0, 0, 100, 60), 8, kTousLesCoins);
  for (QPoint coin : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 59), QPoint(99, 59)}) EXPECT_FALSE(tous.contains(coin));
  // The default corners leave the top left square.
  const QRegion defaut = TSVCustomArrondi::CreerRegion(QRect(0, 0, 100, 60), 8, kCoinsParDefaut);
  EXPECT_TRUE(defaut.contains(QPoint(0, 0)));
  EXPECT_FALSE(defaut.contains(QPoint(99, 0)));
}

TEST(ArrondiSkin, LeRayonDUneFenetreAtteintLesPanneauxQuiLeSuiventMemeDansUnPanneauOrdinaire) {
  TSVPanelArrondi fenetre;
  auto* suit = new TSVPanelArrondi(new QWidget(&fenetre));
  auto* propre = new TSVPanelArrondi(&fenetre);
  auto* sousPropre = new TSVPanelArrondi(propre);
  propre->Arrondi().SetRayonCourbure(3);
  EXPECT_FALSE(propre->Arrondi().ParentRayonCourbure());
  EXPECT_EQ(sousPropre->Arrondi().RayonCourbure(), 3);
  fenetre.Arrondi().SetRayonCourbure(12);
  EXPECT_EQ(suit->Arrondi().RayonCourbure(), 12);
  EXPECT_FALSE(suit->Arrondi().ParentRayonCourbure());  // it stops following
  EXPECT_EQ(propre->Arrondi().RayonCourbure(), 3);
  EXPECT_EQ(sousPropre->Arrondi().RayonCourbure(), 3);
  // The same radius again changes nothing.
  suit->Arrondi().SetRegionAReconstruire(false);
  suit->Arrondi().SetParentRayonCourbure(false);
  suit->Arrondi().SetRayonCourbure(12);
  EXPECT_FALSE(suit->Arrondi().RegionAReconstruire());
  // Following again takes the ancestor's radius.
  propre->Arrondi().SetParentRayonCourbure(true);
  EXPECT_EQ(propre->Arrondi().RayonCourbure(), 12);
  EXPECT_TRUE(propre->Arrondi().RegionAReconstruire());
  // Corners: the same as the ancestor's keeps the child following.
  sousPropre->Arrondi().SetCoinsArrondis(kTousLesCoins);
  EXPECT_FALSE(sousPropre->Arrondi().ParentCoinsArrondis());
  fenetre.Arrondi().SetCoinsArrondis(Coin(akBasDroit));
  auto* nouveau = new TSVPanelArrondi(&fenetre);
  nouveau->Arrondi().SetCoinsArrondis(Coin(akBasDroit));
  EXPECT_TRUE(nouveau->Arrondi().ParentCoinsArrondis());
}

TEST(ArrondiSkin, UnPanneauInactifBordeDessineSaBordureDansLaCouleurInactive) {
  TSVPanelArrondi panneau;
  panneau.resize(80, 60);
  panneau.SetColor(0xFFFFFF);
  panneau.Arrondi().SetBordure(true);
  panneau.Arrondi().CouleurBordure().SetCouleurActive(0x0000FF);
  panneau.Arrondi().CouleurBordure().SetCouleurInactive(0xFF0000);
  QImage actif = panneau.grab().toImage();
  EXPECT_EQ(actif.pixel(0, 30) & 0xFFFFFF, 0xFF0000u);  // red as Qt reads it
  EXPECT_EQ(actif.pixel(79, 30) & 0xFFFFFF, 0xFF0000u);  // the outline reaches the last column
  EXPECT_EQ(actif.pixel(40, 59) & 0xFFFFFF, 0xFF0000u);  // and the last row
  EXPECT_EQ(actif.pixel(40, 30) & 0xFFFFFF, 0xFFFFFFu);
  panneau.setEnabled(false);
  QImage inactif = panneau.grab().toImage();
  EXPECT_EQ(inactif.pixel(0, 30) & 0xFFFFFF, 0x0000FFu);
  // The shape: the top right corner is cut off.
  EXPECT_FALSE(panneau.mask().contains(QPoint(79, 0)));
  EXPECT_TRUE(panneau.mask().contains(QPoint(0, 0)));
  // A resize asks for the shape again at the next paint.
  panneau.resize(90, 60);
  panneau.grab();
  EXPECT_FALSE(panneau.mask().contains(QPoint(89, 0)));
  EXPECT_TRUE(panneau.mask().contains(QPoint(79, 0)));
}

TEST(ArrondiSkin, LePanneauSkinnePrendLaCouleurZeroEtLaBordureCinqDuJeu) {
  DemarrerModuleCouleurs();
  TSVbsSkinData skin;
  skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[3]);
  TSVSkinPanelArrondi panneau;
  panneau.SetSkin(&skin);
  EXPECT_EQ(panneau.Color(), 0xE5FFFE);
  EXPECT_EQ(panneau.Arrondi().CouleurBordure().CouleurActive(), 0x1C8C89);
  EXPECT_EQ(panneau.Arrondi().CouleurBordure().CouleurInactive(), 0x1C8C89);
}

}  // namespace
