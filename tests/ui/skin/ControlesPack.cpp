// The pack's stand-ins: pictures drawn by resize mode, and the gauge whose
// bar takes its own colour on a copy of the skin's picture.
#include <gtest/gtest.h>

#include <QPainter>

#include "platform/ui/TexteQt.h"
#include "ui/skin/ControlesPack.h"
#include "ui/skin/Dessin.h"
#include "ui/skin/SaisiesPack.h"
#include "ui/skin/SkinData.h"

namespace {

// A 9 x 9 picture: corners red, edges green, middle blue, 3 pixels each.
QImage NeufParties() {
  QImage image(9, 9, QImage::Format_ARGB32);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool bordX = x < 3 || x >= 6, bordY = y < 3 || y >= 6;
      image.setPixel(x, y, bordX && bordY ? 0xFFFF0000 : (bordX || bordY) ? 0xFF00FF00 : 0xFF0000FF);
    }
  return image;
}

struct CasRetaille {
  int mode;
  QPoint point;
  QRgb attendu;
};

class Retaillage : public ::testing::TestWithParam<CasRetaille> {};

TEST_P(Retaillage, ChaqueModeGardeSesPartiesEtEtireLeReste) {
  TDescriptionSkin d;
  d.Normal = {0, 0, 9, 9};
  d.ModeRetaillage = GetParam().mode;
  d.CoinHautGauche = {3, 3};
  d.CoinHautDroit = {6, 3};
  d.CoinBasGauche = {3, 6};
  d.CoinBasDroit = {6, 6};
  QImage cible(30, 20, QImage::Format_ARGB32);
  cible.fill(Qt::black);
  {
    QPainter p(&cible);
    DessinerRetaille(p, NeufParties(), QRect(0, 0, 9, 9), QRect(0, 0, 30, 20), d);
  }
  EXPECT_EQ(cible.pixel(GetParam().point) & 0xFFFFFF, GetParam().attendu)
      << GetParam().mode << " " << GetParam().point.x() << "," << GetParam().point.y();
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Retaillage,
    ::testing::Values(
        // Nine parts: corners stay 3 x 3, edges stretch along, the middle both ways.
        CasRetaille{1, {2, 2}, 0xFF0000}, CasRetaille{1, {27, 17}, 0xFF0000}, CasRetaille{1, {3, 2}, 0x00FF00},
        CasRetaille{1, {26, 10}, 0x0000FF}, CasRetaille{1, {28, 10}, 0x00FF00},
        // Across: the left and right 3 columns kept, stretched down with the rest.
        CasRetaille{2, {2, 5}, 0xFF0000}, CasRetaille{2, {2, 10}, 0x00FF00}, CasRetaille{2, {15, 10}, 0x0000FF},
        CasRetaille{2, {27, 10}, 0x00FF00},
        // Down: the top and bottom 3 rows kept.
        CasRetaille{3, {5, 2}, 0xFF0000}, CasRetaille{3, {15, 2}, 0x00FF00}, CasRetaille{3, {15, 17}, 0x00FF00},
        CasRetaille{3, {15, 10}, 0x0000FF},
        // Mode 0: the whole picture stretched (a third of 30 is 10 red columns).
        CasRetaille{0, {9, 1}, 0xFF0000}, CasRetaille{0, {11, 1}, 0x00FF00}));

class JaugeSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    DemarrerModuleCouleurs();
    skin.ChargerDefaut();
    skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuReference]);
  }
  TSVbsSkinData skin;
};

TEST_F(JaugeSkin, UneJaugeRougeDessineRougeEtLImageDuSkinResteVerte) {
  const TDescriptionSkin& d = *skin.Description(skin.IndiceDescription("gauge"));
  const QImage avant = skin.ImageDescription(d);
  const TColor verte = TUtilitairesCouleur::CouleurDominante(avant.copy(d.Barre.VersQRect()));

  TSVbsSkinGauge rouge, autre;
  rouge.SetSVCouleur(0x0000FF);
  for (TSVbsSkinGauge* j : {&rouge, &autre}) {
    j->resize(100, 16);
    j->SetValue(100);
    j->SVSkinInformations().SetSVSkinData(&skin);
    ASSERT_TRUE(j->Skinne());
  }
  EXPECT_EQ(rouge.CouleurBarreSkin(), verte);
  EXPECT_EQ(TUtilitairesCouleur::CouleurDominante(rouge.Copie().copy(d.Barre.VersQRect())), 0x0000FFu);
  EXPECT_EQ(skin.ImageDescription(d), avant);  // the skin's own picture untouched
  EXPECT_EQ(TUtilitairesCouleur::CouleurDominante(autre.Copie().copy(d.Barre.VersQRect())), 0x33FF33u);
  const QImage image = rouge.grab().toImage();
  EXPECT_EQ(image.pixel(50, 8) & 0xFFFFFF, CouleurQt(0x0000FF).rgb() & 0xFFFFFF);
  // A new colour recolours the copy from the old one.
  rouge.SetSVCouleur(0xFF0000);
  EXPECT_EQ(TUtilitairesCouleur::CouleurDominante(rouge.Copie().copy(d.Barre.VersQRect())), 0xFF0000u);
  EXPECT_EQ(skin.ImageDescription(d), avant);
}

TEST_F(JaugeSkin, TexteDuCompteEtPourcentage) {
  TSVbsSkinGauge j;
  j.SetMinValue(50);
  j.SetMaxValue(150);
  j.SetValue(75);
  EXPECT_EQ(j.TexteAffiche(), "");
  j.SetShowPercent(true);
  EXPECT_EQ(j.TexteAffiche(), "25%");
  j.SetShowPercent(false);
  j.SetShowProgressText(true);
  j.SetProgressText("75");
  EXPECT_EQ(j.TexteAffiche(), "75");
  j.SetValue(500);  // kept within the bounds
  EXPECT_EQ(j.Value(), 150);
}

TEST_F(JaugeSkin, SansSkinLaBarreGardeSaCouleur) {
  TSVbsSkinGauge j;
  j.resize(100, 16);
  j.SetValue(50);
  j.SetSVCouleur(0x0000FF);
  EXPECT_FALSE(j.Skinne());
  const QImage image = j.grab().toImage();
  EXPECT_EQ(image.pixel(20, 8) & 0xFFFFFF, 0xFF0000u);  // red, as QRgb
  EXPECT_EQ(image.pixel(80, 8) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(JaugeSkin, SansSaDescriptionLeControleResteSimpleEtLeDitUneFois) {
  std::vector<String> lignes;
  DefinirJournalUi([&](const String& ligne) { lignes.push_back(ligne); });
  TSVbsSkinData sansJauge;
  TContenuSkin contenu;
  contenu.Descriptions.push_back(TDescriptionSkin{.Nom = "button"});
  String erreur;
  ASSERT_TRUE(sansJauge.ChargerContenu(contenu, "essai", erreur));
  TSVbsSkinGauge j;
  j.resize(100, 16);
  j.SVSkinInformations().SetSVSkinData(&sansJauge);
  j.grab();
  j.grab();
  EXPECT_FALSE(j.Skinne());
  EXPECT_TRUE(j.mask().isEmpty());  // no region without description
  EXPECT_EQ(lignes, std::vector<String>{"Description absente du skin : gauge"});
  DefinirJournalUi(nullptr);
}

// The default skin's bars: each direction has its description, arrows that
// point to their ends, the thumb and the track, in the set's tones.
TEST_F(JaugeSkin, UneBarreDeChaqueSensTrouveSaDescriptionEtDessineSesFlechesDuSkin) {
  std::vector<String> lignes;
  DefinirJournalUi([&](const String& ligne) { lignes.push_back(ligne); });
  const auto& tons = JeuxCouleursPredefinis()[kJeuReference].Couleurs;
  const auto ton = [&](int i) { return CouleurQt(tons[std::size_t(i)]).rgb() & 0xFFFFFF; };
  for (TScrollBarKind genre : {TScrollBarKind::sbVertical, TScrollBarKind::sbHorizontal}) {
    const bool vertical = genre == TScrollBarKind::sbVertical;
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    TSVbsSkinScrollBar barre(nullptr, genre);
    barre.resize(vertical ? QSize(17, 120) : QSize(120, 17));
    barre.SetRange(0, 100, 10, 0);
    barre.SVSkinInformations().SetSVSkinData(&skin);
    ASSERT_TRUE(barre.Skinne());
    EXPECT_EQ(barre.Description()->Nom, vertical ? "vscrollbar" : "hscrollbar");
    const QImage image = barre.grab().toImage();
    // The glyph's extent across the bar, slice by slice along it: an arrow
    // narrows towards the end it points to.
    const auto etendues = [&](const QRect& fleche) {
      std::vector<int> n;
      const int longueur = vertical ? fleche.height() : fleche.width();
      const int largeur = vertical ? fleche.width() : fleche.height();
      for (int i = 0; i < longueur; ++i) {
        int k = 0;
        for (int j = 0; j < largeur; ++j) {
          const QPoint pt =
              vertical ? QPoint(fleche.left() + j, fleche.top() + i) : QPoint(fleche.left() + i, fleche.top() + j);
          if ((image.pixel(pt) & 0xFFFFFF) == ton(5)) ++k;
        }
        if (k > 0) n.push_back(k);
      }
      return n;
    };
    const std::vector<int> debut = etendues(barre.FlecheDebut()), fin = etendues(barre.FlecheFin());
    ASSERT_GE(debut.size(), 3u);
    ASSERT_GE(fin.size(), 3u);
    EXPECT_LT(debut.front(), debut.back()) << "the start arrow points to the start";
    EXPECT_GT(fin.front(), fin.back()) << "the end arrow points to the end";
    // The thumb at the start of the track, the track after it.
    const QPoint curseur = barre.Curseur().center();
    const QRect piste = barre.Piste();
    const QPoint loin =
        vertical ? QPoint(piste.center().x(), piste.bottom() - 4) : QPoint(piste.right() - 4, piste.center().y());
    EXPECT_EQ(image.pixel(curseur) & 0xFFFFFF, ton(3));
    EXPECT_EQ(image.pixel(loin) & 0xFFFFFF, ton(0));
  }
  EXPECT_EQ(lignes, std::vector<String>{});
  DefinirJournalUi(nullptr);
}

TEST_F(JaugeSkin, UnControleSkinneALaRegionDeSonGenreEtChaqueLiaisonLePrevient) {
  TSVbsSkinGauge jauge;
  TSVbsSkinComboBox combo;
  for (QWidget* w : {static_cast<QWidget*>(&jauge), static_cast<QWidget*>(&combo)}) w->resize(60, 17);
  EXPECT_TRUE(jauge.mask().isEmpty());
  int appels = 0;
  jauge.SVSkinInformations().SurChangementSkin = [&](TSVbsSkinData&) { ++appels; };
  jauge.SVSkinInformations().SetSVSkinData(&skin);
  jauge.SVSkinInformations().SetSVSkinData(&skin);  // the same skin again: told again
  EXPECT_EQ(appels, 2);
  combo.SVSkinInformations().SetSVSkinData(&skin);
  ASSERT_TRUE(jauge.Skinne());
  ASSERT_TRUE(combo.Skinne());
  // Rounded corners (kind 0) against corners cut in steps (kind 1).
  EXPECT_EQ(jauge.mask(), CreerRegionCoinsCoupes(jauge, 0));
  EXPECT_EQ(combo.mask(), CreerRegionCoinsCoupes(combo, 1));
  EXPECT_FALSE(combo.mask().contains(QPoint(0, 0)));
  EXPECT_TRUE(combo.mask().contains(QPoint(30, 8)));
}

}  // namespace
