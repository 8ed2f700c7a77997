// The owner-drawn menus: item heights (the first item's extra pixels),
// title items never selected, the bar widened by a wide picture, check
// marks with and without a picture, the menu placed like a bar menu on the
// second of two screens, the animation that stays none, and the skinned
// popup's colours from its control's skin.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionMenuItem>

#include <filesystem>

#include "platform/ui/Polices.h"
#include "support/Processus.h"
#include "ui/skin/ControlesPack.h"
#include "ui/skin/Menus.h"
#include "ui/skin/SkinData.h"

namespace {

std::vector<int> Hauteurs(QMenu& menu) {
  std::vector<int> h;
  for (QAction* a : menu.actions()) h.push_back(menu.actionGeometry(a).height());
  return h;
}

TEST(Menus, LePremierItemDUnPopupA4PixelsDePlusMaisPasLeSeparateurDuMenuPrincipal) {
  TSVPopupMenu popup;
  for (const char* l : {"-", "Ouvrir", "-", "Fermer"}) popup.AjouterItem(l, [] {});
  EXPECT_EQ(Hauteurs(popup), (std::vector<int>{25, 21, 21, 21}));

  TSVMainMenu principal;
  TSVPopupMenu* fichier = principal.AjouterMenu("&Fichier");
  for (const char* l : {"-", "Ouvrir", "-"}) fichier->AjouterItem(l, [] {});
  EXPECT_EQ(Hauteurs(*fichier), (std::vector<int>{10, 21, 10}));
  TSVPopupMenu* edition = principal.AjouterMenu("&Edition");
  for (const char* l : {"Couper", "-"}) edition->AjouterItem(l, [] {});
  EXPECT_EQ(Hauteurs(*edition), (std::vector<int>{25, 10}));
  // Widths: caption + shortcut + bar + 20 (popup), + 40 (main menu's drop-downs).
  const QFontMetrics mesure(PoliceMenu());
  EXPECT_EQ(popup.actionGeometry(popup.actions()[1]).width(),
            std::max(mesure.horizontalAdvance("Ouvrir"), mesure.horizontalAdvance("Fermer")) + 20 + 20);
}

// The menu drawn into a picture, with an item shown selected.
QImage Rendu(TSVPopupMenu& menu, QAction* choisi = nullptr) {
  menu.show();
  menu.setActiveAction(choisi);
  return menu.grab().toImage();
}

TEST(Menus, UnTitreNEstJamaisMontreChoisi) {
  TSVPopupMenu menu;
  menu.UseSystemFont = true;
  menu.Degrade = false;
  menu.Color = 0xFFFFFF;
  menu.BarColor = 0xFFFFFF;
  menu.SelectedColor = 0x0000FF;
  QAction* titre = menu.AjouterItem("Titre &Un");
  QAction* item = menu.AjouterItem("Item", [] {});
  EXPECT_TRUE(TSVPopupMenu::EstTitre(*titre));
  EXPECT_FALSE(TSVPopupMenu::EstTitre(*item));
  const QRect rt = menu.actionGeometry(titre), ri = menu.actionGeometry(item);
  QImage image = Rendu(menu, titre);
  EXPECT_EQ(image.pixel(rt.right() - 3, rt.center().y()) & 0xFFFFFF, 0xFFFFFFu);
  image = Rendu(menu, item);
  EXPECT_EQ(image.pixel(ri.right() - 3, ri.center().y()) & 0xFFFFFF, 0xFF0000u);  // red, as QRgb
  // The title's caption, without its "&", centred in the title font: as
  // much ground on both sides, as wide as its text.
  image = Rendu(menu, nullptr);
  int premiere = -1, derniere = -1;
  for (int x = rt.left(); x <= rt.right(); ++x)
    for (int y = rt.top(); y <= rt.bottom(); ++y)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu) {
        if (premiere < 0) premiere = x;
        derniere = x;
        break;
      }
  ASSERT_GE(premiere, 0);
  EXPECT_NEAR(premiere - rt.left(), rt.right() - derniere, 2);
  EXPECT_NEAR(derniere - premiere + 1, QFontMetrics(menu.FontMenuTitre).horizontalAdvance("Titre Un"), 2);
  menu.hide();
}

QIcon Icone(int largeur, QColor couleur) {
  QPixmap p(largeur, 16);
  p.fill(couleur);
  return QIcon(p);
}

TEST(Menus, UneImagePlusLargeQueLaBarreElargitLaBarreEtLesCochesSeDessinent) {
  TSVPopupMenu menu;
  menu.Degrade = false;
  menu.Color = 0xFFFFFF;
  menu.BarColor = 0xFFFFFF;
  menu.CheckedColor = 0x00FF00;  // green
  QAction* large = menu.AjouterItem("Large", [] {});
  large->setIcon(Icone(30, Qt::blue));
  EXPECT_EQ(menu.LargeurBarre(*large), 32);
  QAction* etroite = menu.AjouterItem("Etroite", [] {});
  etroite->setIcon(Icone(12, Qt::blue));
  EXPECT_EQ(menu.LargeurBarre(*etroite), 20);
  QAction* coche = menu.AjouterItem("Coche", [] {});
  coche->setCheckable(true);
  coche->setChecked(true);
  etroite->setCheckable(true);
  etroite->setChecked(true);
  const QImage image = Rendu(menu);
  // Without a picture: the check mark at (x, top + 3).
  const QRect rc = menu.actionGeometry(coche);
  bool marque = false;
  for (int y = rc.top() + 3; y < rc.bottom(); ++y)
    for (int x = rc.left() + 4; x < rc.left() + 18; ++x) marque |= (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu;
  EXPECT_TRUE(marque);
  // With a picture: the picture on a square of the checked colour.
  const QRect re = menu.actionGeometry(etroite);
  EXPECT_EQ(image.pixel(re.left() + 4 - 1, re.top() + 2) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(image.pixel(re.left() + 4 + 6, re.center().y()) & 0xFFFFFF, 0x0000FFu);
  menu.hide();
}

TEST(Menus, LesRoutinesDuMenuDonnentTexteCouleurEtStyleDesItemsNonChoisis) {
  TSVPopupMenu menu;
  menu.Degrade = false;
  menu.Color = menu.BarColor = 0xFFFFFF;
  menu.SelectedColor = 0xFF0000;  // blue
  menu.SelectedFontColor = 0xFFFFFF;
  QAction* item = menu.AjouterItem("a", [] {});
  menu.OnCustomText = [](const QAction&) { return QStringLiteral("Un texte bien plus long"); };
  menu.OnCustomFontColorNonSelected = [](const QAction&) { return TColor(0x0000FF); };  // red
  const auto rouges = [&](const QImage& image) {
    int n = 0;
    const QRect r = menu.actionGeometry(item);
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left() + 40; x <= r.right(); ++x) {
        const QRgb c = image.pixel(x, y);
        n += qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110;  // reddish, anti-aliased
      }
    return n;
  };
  // The custom text reaches far to the right of the caption "a", in red.
  EXPECT_GT(rouges(Rendu(menu)), 20);
  EXPECT_EQ(rouges(Rendu(menu, item)), 0);  // selected: the selected colour
  menu.hide();
}

// A right-to-left menu mirrors each item: its bar, check mark and caption
// at the right, its shortcut at the left; a left-to-right one the reverse.
TEST(Menus, UnMenuDeDroiteAGaucheMetBarreCocheEtLegendeADroiteEtLeRaccourciAGauche) {
  struct TCas {
    Qt::LayoutDirection sens;
  };
  for (const TCas& cas : {TCas{Qt::LeftToRight}, TCas{Qt::RightToLeft}}) {
    SCOPED_TRACE(cas.sens == Qt::RightToLeft ? "right to left" : "left to right");
    const bool droite = cas.sens == Qt::RightToLeft;
    TSVPopupMenu menu;
    menu.setLayoutDirection(cas.sens);
    menu.Degrade = false;
    menu.Color = 0xFFFFFF;
    menu.BarColor = 0x808000;
    menu.FontColor = 0x000000;
    menu.AjouterItem("Titre");  // index 0 carries the 4 extra pixels
    QAction* item = menu.AjouterItem("&Ouvrir la base\tCtrl+O", [] {});
    item->setCheckable(true);
    item->setChecked(true);
    const QRect r = menu.actionGeometry(item);
    const QImage image = Rendu(menu);
    menu.hide();
    const QRgb barre = CouleurQt(menu.BarColor).rgb() & 0xFFFFFF;
    const int y = r.center().y();
    const int xBarre = droite ? r.right() - 1 : r.left() + 1;
    const int xOppose = droite ? r.left() + 1 : r.right() - 1;
    EXPECT_EQ(image.pixel(xBarre, r.top() + 1) & 0xFFFFFF, barre);
    EXPECT_EQ(image.pixel(xOppose, y) & 0xFFFFFF, 0xFFFFFFu);
    // The check mark lies on the bar, at left + 4 or at right - 20.
    const int xCoche = droite ? r.right() + 1 - 20 : r.left() + 4;
    bool coche = false;
    for (int yy = r.top() + 3; yy < r.bottom(); ++yy)
      for (int x = xCoche; x < xCoche + 14; ++x) {
        const QRgb c = image.pixel(x, yy) & 0xFFFFFF;
        coche |= c != barre && c != 0xFFFFFFu;
      }
    EXPECT_TRUE(coche);
    // The dark pixels off the bar: caption and shortcut.
    const int barreLargeur = menu.LargeurBarre(*item);
    const int debut = droite ? r.left() : r.left() + barreLargeur;
    const int fin = droite ? r.right() - barreLargeur : r.right();
    int gauche = -1, droit = -1;
    for (int x = debut; x <= fin; ++x)
      for (int yy = r.top(); yy <= r.bottom(); ++yy)
        if (qGray(image.pixel(x, yy)) < 128) {
          if (gauche < 0) gauche = x;
          droit = x;
          break;
        }
    ASSERT_GE(gauche, 0);
    if (droite) {
      EXPECT_NEAR(gauche, r.left() + 16, 2);                       // the shortcut
      EXPECT_NEAR(droit, r.right() - barreLargeur, 3);             // the caption against the bar
    } else {
      EXPECT_NEAR(gauche, r.left() + barreLargeur + 4, 3);         // the caption after the bar
      EXPECT_NEAR(droit, r.right() - 16, 2);                       // the shortcut
    }
  }
}

// An item that opens a submenu carries an arrow at its far end, on the side
// the menu reads towards; a plain item has none there.
TEST(Menus, UnItemDeSousMenuPorteSaFlecheAuBoutOppose) {
  for (const Qt::LayoutDirection sens : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(sens == Qt::RightToLeft ? "right to left" : "left to right");
    TSVPopupMenu menu;
    menu.setLayoutDirection(sens);
    menu.Degrade = false;
    menu.Color = 0xFFFFFF;
    menu.BarColor = 0xFFFFFF;
    menu.FontColor = 0x000000;
    QAction* simple = menu.AjouterItem("Ouvrir", [] {});
    TSVPopupMenu* outils = menu.AjouterSousMenu("Utilitaires");
    outils->AjouterItem("Verifier", [] {});
    const QImage image = Rendu(menu);
    menu.hide();
    auto sombresAuBout = [&](QAction* a) {
      const QRect r = menu.actionGeometry(a);
      const int x0 = sens == Qt::RightToLeft ? r.left() + 2 : r.right() - 12;
      int n = 0;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = x0; x < x0 + 11; ++x) n += qGray(image.pixel(x, y)) < 128;
      return n;
    };
    EXPECT_GT(sombresAuBout(outils->menuAction()), 8);
    EXPECT_EQ(sombresAuBout(simple), 0);
  }
}

TEST(Menus, LAnimationResteAucune) {
  TSVPopupMenu menu;
  menu.SetMenuAnimation(3);
  EXPECT_EQ(menu.MenuAnimation(), kAnimationAucune);
  menu.SetMenuAnimation(kAnimationAucune);
  EXPECT_EQ(menu.MenuAnimation(), kAnimationAucune);
}

TEST(Menus, LePopupSkinnePrendSesCouleursDuJeuDuSkinDeSonControle) {
  DemarrerModuleCouleurs();
  TJeuxCouleurs jeu;
  // Shades 0, 3 and 5 chosen so that the small shifts can be followed by hand.
  jeu.Couleurs = {0x6666CC, 0x111111, 0x222222, 0xCC9966, 0x444444, 0x00AA55, 0x666666};
  TSVbsSkinData skin;
  skin.SetSkinJeuxCouleurs(jeu);
  for (bool degrade : {true, false}) {
    QWidget fond;
    auto* controle = new TSVbsSkinGauge(&fond);
    controle->SVSkinInformations().SetSVSkinData(&skin);
    TSVSkinPopupMenu menu(&fond);
    menu.PopupComponent = controle;
    menu.Degrade = degrade;
    menu.AjouterItem("Item", [] {});
    menu.Popup(QPoint(10, 10));
    // (204, 102, 102) is hue 0, 50 %, 60 %: less 0.3 and 0.07 points it
    // still rounds to itself; (102, 153, 204), 210, 50 %, 60 %, plus them too.
    EXPECT_EQ(menu.Color, degrade ? 0x6666CCu : 0xCC9966u);
    EXPECT_EQ(menu.BarColor, menu.Color);
    if (degrade) EXPECT_EQ(menu.EndGradientColor, 0xCC9966u);
    EXPECT_EQ(menu.BarWidth, 10);
    EXPECT_EQ(menu.SelectedColor, 0x00AA55u);
    EXPECT_EQ(menu.SelectedBorderColor, 0xCC9966u);
    EXPECT_EQ(menu.SeparatorColor, 0x00AA55u);
    menu.hide();
  }
  // Without a skin on its control the colours stay.
  QWidget nu;
  TSVSkinPopupMenu menu(&nu);
  menu.AjouterItem("Item", [] {});
  menu.Popup(QPoint(10, 10));
  EXPECT_EQ(menu.Color, 0x008000u);
  EXPECT_EQ(menu.BarWidth, 20);
  menu.hide();
}

// Near the right edge of the second screen the menu ends at that edge: the
// program runs again with two screens side by side.
TEST(Menus, PlaceCommeUnMenuDeBarreIlFinitAuBordDuSecondEcran) {
  if (std::getenv("VR_ECRANS")) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    TSVPopupMenu menu;
    menu.PositionnementLikeBarMenu = true;
    for (const char* l : {"Ouvrir une base", "Fermer", "Quitter"}) menu.AjouterItem(l, [] {});
    const QPoint point(1280 + 1024 - 20, 300);
    const QSize taille = menu.sizeHint();
    EXPECT_EQ(menu.PlacementCommeBarre(point, taille), QPoint(1280 + 1024 - taille.width(), 300));
    // Left of the edge it stays where asked; on the first screen its own edge counts.
    EXPECT_EQ(menu.PlacementCommeBarre(QPoint(1400, 300), taille), QPoint(1400, 300));
    EXPECT_EQ(menu.PlacementCommeBarre(QPoint(1270, 300), taille), QPoint(1280 - taille.width(), 300));
    menu.Popup(point);
    EXPECT_EQ(menu.geometry().right(), 1280 + 1024 - 1);
    EXPECT_EQ(menu.y(), 300);
    menu.hide();
    return;
  }
  test_processus::TProcessus enfant("ecrans", std::filesystem::read_symlink("/proc/self/exe").string(),
                                    {"--gtest_filter=Menus.PlaceCommeUnMenuDeBarreIlFinitAuBordDuSecondEcran"},
                                    {"GTEST_TOTAL_SHARDS=1", "GTEST_SHARD_INDEX=0",
                                     "VR_ECRANS=" + std::string(VR_SOURCE_DIR) +
                                         "/tests/platform/ui/ecrans/deux-ecrans.json"});
  ASSERT_TRUE(enfant.Demarre());
  EXPECT_EQ(enfant.AttendreFin(), 0) << enfant.Journal();
}

}  // namespace
