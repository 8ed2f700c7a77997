// The title band's layout, its automatic height, its toggle and tool
// buttons, its skinned colours and fonts and the balloons of its buttons
// on the loop's clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPainter>

#include "support/ui/Fenetre.h"
#include "ui/skin/BoutonImage.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/PanelTitre.h"
#include "ui/skin/SkinData.h"

namespace {

// Builds a solid blue square of the same 18 pixels as the band's buttons, so a picture laid out at
// its natural size gives round numbers.
QImage Image18() {
  QImage image(18, 18, QImage::Format_RGB32);
  image.fill(Qt::blue);
  return image;
}

// Checks positions counted from the right edge: close, configuration, help, toggle, then the
// tools. Each button takes 26 pixels, 18 for itself and 8 for the gap, so with everything on they
// stand at 374, 348, 322, 296 and 270. In the table -1 marks a button the case does not have.
TEST(PanelTitre, LesBoutonsSePlacentDeDroiteAGaucheEtLeLabelPrendLeReste) {
  struct {
    bool configuration, bascule;
    int outils;
    int fermer, configurationX, aide, basculeX, premierOutil, largeurLabel;
  } cas[] = {
      // 400 wide, close + help + picture: label at 34, 348 - 26 - 8 = 314 wide.
      {false, false, 0, 374, -1, 348, -1, -1, 314},
      {true, false, 0, 374, 348, 322, -1, -1, 288},
      {true, true, 2, 374, 348, 322, 296, 270, 210},
  };
  for (const auto& c : cas) {
    TSVPanelTitre bande;
    bande.resize(400, 22);
    bande.SetBoutonFermer(true);
    bande.SetBoutonAide(true);
    bande.SetBoutonConfiguration(c.configuration);
    bande.SetBasculeCours(c.bascule);
    // Index -1 appends, so "outil0" stands at 270 and "outil1" at 244. The label starts at 34 and
    // ends where the leftmost button begins, hence 244 - 34 = 210 in the last case.
    for (int i = 0; i < c.outils; ++i) bande.AjouterBoutonOutil(-1, "outil" + std::to_string(i));
    bande.SetImage(Image18());
    bande.SetCaption("Cours");
    // 374 is 400 - 8 - 18. In a band 22 high the top is 2 whichever vertical alignment applies,
    // since 2, (22 - 18) / 2 and 22 - 18 - 2 agree.
    EXPECT_EQ(bande.BoutonFermerControle()->geometry(), QRect(374, 2, 18, 18));
    EXPECT_EQ(bande.BoutonAideControle()->x(), c.aide);
    if (c.configuration) EXPECT_EQ(bande.BoutonConfigurationControle()->x(), c.configurationX);
    // The guard matters: without the toggle this accessor returns null.
    if (c.bascule) EXPECT_EQ(bande.BoutonCoursSelection()->x(), c.basculeX);
    // The button was added as "outil0"; the lookup ignores case.
    if (c.outils) EXPECT_EQ(bande.BoutonOutil("OUTIL0")->x(), c.premierOutil);
    ASSERT_NE(bande.ControleImage(), nullptr);
    EXPECT_EQ(bande.ControleImage()->geometry(), QRect(8, 2, 18, 18));
    EXPECT_EQ(bande.Label()->x(), 34);
    EXPECT_EQ(bande.Label()->y(), 4);
    EXPECT_EQ(bande.Label()->width(), c.largeurLabel);
  }
}

// Checks both ends of the label's width. With no button it runs to the right edge without a
// margin, 400 - 8 = 392. In 20 pixels the close button would start at 20 - 26 = -6, left of the
// label's own start at 8, so the width of -14 is held at 0.
TEST(PanelTitre, SansImageLeLabelCommenceAHuitEtUnBandeauTropEtroitLeLaisseVide) {
  TSVPanelTitre bande;
  bande.resize(400, 22);
  bande.SetCaption("Cours");
  EXPECT_EQ(bande.Label()->x(), 8);
  EXPECT_EQ(bande.Label()->width(), 392);
  bande.SetBoutonFermer(true);
  bande.show();  // a hidden widget's resize reaches it only when it shows
  bande.resize(20, 22);
  EXPECT_EQ(bande.Label()->width(), 0);
}

// Checks that the caption drives the height: the label's height plus 4 pixels above and below,
// with a floor of 22. Growing and shrinking are both signalled, once per change, with the old
// height first and the new one second.
TEST(PanelTitre, UnTitreSurTroisLignesAgranditLeBandeauEtLeSignale) {
  TSVPanelTitre bande;
  bande.resize(300, 22);
  std::vector<std::pair<int, int>> changements;
  bande.SurHauteurChange = [&](QWidget& w, int a, int n) {
    EXPECT_EQ(&w, &bande);
    changements.emplace_back(a, n);
  };
  bande.SetCaption("Cours\nSalles\nProfesseurs");
  const int hauteurLabel = bande.Label()->height();
  // More than two font heights proves that the line breaks were laid out as three lines.
  EXPECT_GT(hauteurLabel, 2 * bande.Label()->fontMetrics().height());
  EXPECT_EQ(bande.height(), hauteurLabel + 8);
  ASSERT_EQ(changements.size(), 1u);
  EXPECT_EQ(changements[0], std::make_pair(22, hauteurLabel + 8));
  // Back to one line: at least 22.
  bande.SetCaption("Cours");
  EXPECT_EQ(bande.height(), std::max(22, bande.Label()->height() + 8));
  EXPECT_EQ(changements.size(), 2u);
  // Without VertAutoSize the height stays.
  bande.SetVertAutoSize(false);
  bande.resize(300, 50);
  bande.SetCaption("Cours\nSalles\nProfesseurs\nClasses");
  EXPECT_EQ(bande.height(), 50);
}

// Places an 18-pixel button in a band 50 high: 2 at the top, (50 - 18) / 2 = 16 in the centre, 50
// - 18 - 2 = 30 at the bottom. The label follows the same rule with a margin of 4 and its own
// height.
TEST(PanelTitre, LAlignementVerticalPlaceLabelEtBoutons) {
  struct {
    TAlignementVertical alignement;
    int hautBoutons;
  } cas[] = {{TAlignementVertical::Haut, 2}, {TAlignementVertical::Centre, 16}, {TAlignementVertical::Bas, 30}};
  for (const auto& c : cas) {
    TSVPanelTitre bande;
    // Automatic height goes off first; otherwise setting the caption would bring the band back to
    // the height of its text and the 50 pixels would be lost.
    bande.SetVertAutoSize(false);
    bande.resize(300, 50);
    bande.SetBoutonFermer(true);
    bande.SetCaption("Cours");
    bande.SetVerticalAlignment(c.alignement);
    EXPECT_EQ(bande.BoutonFermerControle()->y(), c.hautBoutons);
    const int h = bande.Label()->height();
    const int attendu = c.alignement == TAlignementVertical::Haut     ? 4
                        : c.alignement == TAlignementVertical::Centre ? (50 - h) / 2
                                                                      : 50 - h - 4;
    EXPECT_EQ(bande.Label()->y(), attendu);
  }
}

// The toggle is two buttons sharing one slot, one of them hidden at a time. A click on the visible
// one flips AfficherCoursSelection, swaps them and then counts as one call of the band's event,
// which receives the band and not the button.
TEST(PanelTitre, LaBasculeChangeDeBoutonEtAppelleSonEvenementAChaqueClic) {
  TSVPanelTitre bande;
  bande.resize(300, 22);
  bande.SetBasculeCours(true);
  int appels = 0;
  bande.OnBasculeCoursClick = [&](QWidget& w) {
    EXPECT_EQ(&w, &bande);
    ++appels;
  };
  EXPECT_FALSE(bande.BoutonCoursSelection()->isHidden());
  EXPECT_TRUE(bande.BoutonCoursTous()->isHidden());
  // A single 18-pixel picture becomes a strip of five identical faces.
  const QImage& bandeImages = bande.BoutonCoursTous()->BandeImages();
  ASSERT_EQ(bandeImages.size(), QSize(90, 18));
  // The fifth face starts at 4 * 18 = 72; comparing it with the first shows that the strip was
  // filled to its end.
  EXPECT_EQ(bandeImages.copy(72, 0, 18, 18), bandeImages.copy(0, 0, 18, 18));
  EXPECT_NE(bandeImages.copy(0, 0, 18, 18), bande.BoutonCoursSelection()->BandeImages().copy(0, 0, 18, 18));
  // Calling the handler directly stands for a click, with no mouse event or visible window needed.
  bande.BoutonCoursSelection()->OnClick(*bande.BoutonCoursSelection());
  EXPECT_FALSE(bande.AfficherCoursSelection());
  EXPECT_TRUE(bande.BoutonCoursSelection()->isHidden());
  // 300 - 8 - 18 = 274: the replacement takes the slot the hidden button left, so the layout skips
  // hidden toggle buttons.
  EXPECT_EQ(bande.BoutonCoursTous()->x(), 274);
  bande.BoutonCoursTous()->OnClick(*bande.BoutonCoursTous());
  EXPECT_TRUE(bande.AfficherCoursSelection());
  EXPECT_FALSE(bande.BoutonCoursSelection()->isHidden());
  EXPECT_EQ(appels, 2);
  bande.SetBasculeCours(false);
  EXPECT_EQ(bande.BoutonCoursSelection(), nullptr);
}

TEST(PanelTitre, LesBoutonsOutilsSInserentEtSeRetirentParNomSansCasse) {
  TSVPanelTitre bande;
  bande.resize(300, 22);
  // The three insertions give the order b, a, c, and the order of the list is the order from the
  // right edge: 274, 248, 222.
  auto* a = bande.AjouterBoutonOutil(-1, "a");
  auto* b = bande.AjouterBoutonOutil(0, "b");   // inserted first: nearest the right edge
  auto* c = bande.AjouterBoutonOutil(99, "c");  // past the end: appended
  EXPECT_EQ(b->x(), 274);
  EXPECT_EQ(a->x(), 248);
  EXPECT_EQ(c->x(), 222);
  // Removing an unknown name leaves the list and the positions as they were.
  bande.SupprimerBoutonOutil("inconnu");
  EXPECT_EQ(bande.BoutonOutil("A"), a);
  EXPECT_EQ(a->x(), 248);
  bande.SupprimerBoutonOutil("B");
  EXPECT_EQ(bande.BoutonOutil("b"), nullptr);
  // Removing the first button closes the gap: a moves from 248 to 274.
  EXPECT_EQ(a->x(), 274);
  bande.SupprimerBoutonOutil("a");
  EXPECT_TRUE(bande.AListeBoutonsOutils());
  bande.SupprimerBoutonOutil("C");
  EXPECT_FALSE(bande.AListeBoutonsOutils());
  EXPECT_EQ(bande.Label()->width(), 292);
}

TEST(PanelTitre, LesBoutonsAppellentLeursEvenementsEtLAideDemandeLaPageDeLIdentifiant) {
  TSVPanelTitre bande;
  bande.resize(300, 22);
  bande.SetBoutonFermer(true);
  bande.SetBoutonAide(true);
  bande.SetBoutonConfiguration(true);
  QWidget* recu = nullptr;
  int fermer = 0, aide = 0, configuration = 0;
  bande.OnFermerClick = [&](QWidget& w) { ++fermer, recu = &w; };
  bande.OnAideClick = [&](QWidget&) { ++aide; };
  bande.OnConfigurationClick = [&](QWidget&) { ++configuration; };
  bande.BoutonFermerControle()->OnClick(*bande.BoutonFermerControle());
  // The close event receives the button that was clicked, unlike the toggle's event, which
  // receives the band.
  EXPECT_EQ(recu, bande.BoutonFermerControle());
  bande.BoutonConfigurationControle()->OnClick(*bande.BoutonConfigurationControle());
  bande.BoutonAideControle()->OnClick(*bande.BoutonAideControle());
  EXPECT_EQ(std::make_tuple(fermer, aide, configuration), std::make_tuple(1, 1, 1));
  String page;
  // These hooks are global and this one captures a local by reference, so both are reset below
  // before that local goes out of scope.
  HookAfficherAide = [&](const String& id) { page = id; };
  HookTitreAide = [](const String& id) { return "Aide de " + id; };
  bande.SetIdentifiantAide("FicheCours");
  EXPECT_EQ(bande.HintBoutonAide(), "Aide de FicheCours");
  EXPECT_EQ(bande.BoutonAideControle()->toolTip(), "Aide de FicheCours");
  bande.BoutonAideControle()->OnClick(*bande.BoutonAideControle());
  EXPECT_EQ(page, "FicheCours");
  // Once an identifier is set, a click on help goes to the page hook instead of OnAideClick, so
  // the count stays at 1.
  EXPECT_EQ(aide, 1);
  HookAfficherAide = nullptr;
  HookTitreAide = nullptr;
  EXPECT_TRUE(bande.BoutonConfigurationEnabled());
  bande.SetBoutonConfigurationEnabled(false);
  EXPECT_FALSE(bande.BoutonConfigurationEnabled());
  bande.SetBoutonConfiguration(false);
  EXPECT_FALSE(bande.BoutonConfigurationEnabled());
}

TEST(PanelTitre, LeDegradeVaDeLaCouleurDeDebutACelleDeFin) {
  TSVPanelTitre bande;
  bande.resize(101, 22);
  bande.Arrondi().SetRayonCourbure(0);
  const QImage avec = bande.grab().toImage();
  // TColor keeps red in its low byte while a QImage pixel keeps it in the high one, so 0000FF
  // reads back as FF0000.
  EXPECT_EQ(avec.pixel(0, 11) & 0xFFFFFF, 0xFF0000u);   // red, CouleurDebutDegrade 0000FF
  // The last pixel is one step short of the end colour, green.
  EXPECT_LE(qRed(avec.pixel(100, 11)), 3);
  // Colours advance by x / 101. At x = 100 green is 128 * 100 / 101, about 127, and red is down to
  // about 2.5; at x = 50 they are about 63 and 129. The tolerances absorb the rounding.
  EXPECT_NEAR(qGreen(avec.pixel(100, 11)), 0x80, 2);
  EXPECT_NEAR(qRed(avec.pixel(50, 11)), 0x80, 2);
  EXPECT_NEAR(qGreen(avec.pixel(50, 11)), 0x40, 2);
  bande.SetDegrade(false);
  const QImage sans = bande.grab().toImage();
  EXPECT_EQ(sans.pixel(50, 11) & 0xFFFFFF, 0x737373u);  // colour 5 of set 0
}

TEST(PanelTitre, LesBandesSkinneesPrennentCouleursDegradeEtPolicesDuSkin) {
  DemarrerModuleCouleurs();
  // Declared before the bands, so it is destroyed after them and the pointer they are given stays
  // valid for their whole life.
  TSVbsSkinData skin;
  skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[3]);
  // Gives each font its own size and colour, so that a comparison tells which one was picked: font
  // 3 has size 11 and colour 0x30, font 6 size 14 and colour 0x60.
  for (int i = 0; i <= 6; ++i) {
    skin.Police(i).Taille = 8 + i;
    skin.Police(i).Couleur = TColor(0x10 * i);
  }
  const auto& c = JeuxCouleursPredefinis()[3].Couleurs;
  TSVSkinPanelTitre bande;
  bande.SetSkin(&skin);
  EXPECT_EQ(std::make_tuple(bande.Color(), bande.CouleurDebutDegrade(), bande.CouleurFinDegrade()),
            std::make_tuple(c[5], c[5], c[3]));
  EXPECT_EQ(bande.font(), skin.Police(3).VersQFont());
  EXPECT_EQ(bande.Label()->font(), bande.font());
  // A secondary title starts and ends its gradient on the same colour 3, which makes it look flat,
  // and changes from font 3 to font 5.
  bande.SetTypeTitre(EnumTypeTitre::TT_Secondaire);
  EXPECT_EQ(std::make_tuple(bande.Color(), bande.CouleurDebutDegrade(), bande.CouleurFinDegrade()),
            std::make_tuple(c[3], c[3], c[3]));
  EXPECT_EQ(bande.font(), skin.Police(5).VersQFont());
  EXPECT_FALSE(bande.Arrondi().ParentRayonCourbure());

  TSVSkinPanelTitreDlg dialogue;
  EXPECT_FALSE(dialogue.Degrade());
  dialogue.SetSkin(&skin);
  EXPECT_EQ(std::make_tuple(dialogue.Color(), dialogue.CouleurFinDegrade()), std::make_tuple(c[5], c[5]));
  EXPECT_EQ(dialogue.font(), skin.Police(3).VersQFont());
  // An inactive dialogue title falls back to colour 3 and font 6; while active it used colour 5
  // and font 3.
  dialogue.SetActive(false);
  EXPECT_EQ(std::make_tuple(dialogue.Color(), dialogue.CouleurDebutDegrade()), std::make_tuple(c[3], c[3]));
  EXPECT_EQ(dialogue.font(), skin.Police(6).VersQFont());
  // The text colour was font 3's, not font 6's: it becomes colour 0.
  EXPECT_EQ(dialogue.palette().color(QPalette::WindowText), CouleurQt(c[0]));
}

// Adds nothing to the fixed loop; it only names the suite that needs its hand-driven clock and
// bridge.
class BullesTitre : public test_fenetre::TBoucleFixe {};

TEST_F(BullesTitre, UnBoutonAvecBulleLaMontreApresLaPauseUnBoutonSansNonEtLaBulleSeMasque) {
  TSVPanelTitre bande;
  bande.resize(300, 22);
  bande.SetBoutonFermer(true);
  bande.SetBoutonAide(true);
  bande.SetHintBoutonAide("Aide de la fiche");
  bande.SetCaption("Cours");
  // Away from the pointer, so that only the positions given here count.
  bande.move(QCursor::pos() + QPoint(50, 50));
  bande.show();
  // The close button has no hint: the wait starts, no balloon follows.
  EXPECT_TRUE(bande.SurvolerPosition(280, 10));
  EXPECT_EQ(bande.ControleSurvole(), bande.BoutonFermerControle());
  EXPECT_TRUE(bande.AttenteActive());
  test_fenetre::AvancerEtPomper(horloge, *pont, 500);
  EXPECT_EQ(bande.FenetreBulle(), nullptr);
  EXPECT_FALSE(bande.SurvolerPosition(281, 11));
  // The help button's balloon shows at 500 ms, not 499, and goes at 2,500.
  EXPECT_TRUE(bande.SurvolerPosition(255, 10));
  test_fenetre::AvancerEtPomper(horloge, *pont, 499);
  EXPECT_EQ(bande.FenetreBulle(), nullptr);
  test_fenetre::AvancerEtPomper(horloge, *pont, 1);
  ASSERT_NE(bande.FenetreBulle(), nullptr);
  EXPECT_NE(dynamic_cast<TSVHintBulle*>(bande.FenetreBulle()), nullptr);
  EXPECT_EQ(bande.FenetreBulle()->Texte(), "Aide de la fiche");
  test_fenetre::AvancerEtPomper(horloge, *pont, 2500);
  EXPECT_EQ(bande.FenetreBulle(), nullptr);
  // Leaving for the band itself releases everything.
  EXPECT_TRUE(bande.SurvolerPosition(100, 10));
  EXPECT_EQ(bande.ControleSurvole(), bande.Label());
  // A position outside the band stands for the pointer leaving: no control is hovered and the wait
  // stops.
  EXPECT_TRUE(bande.SurvolerPosition(-1, -1));
  EXPECT_EQ(bande.ControleSurvole(), nullptr);
  EXPECT_FALSE(bande.AttenteActive());
}

TEST(PanelTitre, DesactiverLeBandeauDesactiveSesBoutonsParLeTransmetteur) {
  TSVPanelTitre bande;
  bande.SetBoutonFermer(true);
  bande.SetEnabled(false);
  EXPECT_FALSE(ActifPropre(*bande.BoutonFermerControle()));
  // A disabled button is not found under the pointer, although the position lies inside it;
  // enabling the band again makes the same position find it.
  EXPECT_EQ(bande.ControleA(bande.BoutonFermerControle()->x() + 1, 5), nullptr);
  bande.SetEnabled(true);
  EXPECT_TRUE(ActifPropre(*bande.BoutonFermerControle()));
  EXPECT_EQ(bande.ControleA(bande.BoutonFermerControle()->x() + 1, 5), bande.BoutonFermerControle());
}

}  // namespace
