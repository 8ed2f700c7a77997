// Check boxes and radio buttons: the state machine and its events, sizing,
// keys, radio groups, and pixels of the drawing in a colour set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "ui/skin/CaseACocher.h"
#include "ui/skin/SkinData.h"

namespace {

// Sends simulated mouse and key events to check boxes and radio buttons, then compares their state
// with the number of OnClick calls. A table covers the click cycle, and direct calls separate the
// setters that fire the event from those that do not. Focus, accelerators and radio groups are
// tested with several controls in one parent window, because their effects pass from one sibling
// to another. The drawing tests read pixels from the image returned by Rendre, at rows derived
// from the font's height, so no window has to be shown for them.
struct TCasClics {
  bool allowGrayed;
  TCheckBoxState attendus[3];
};

class ClicsCaseACocher : public ::testing::TestWithParam<TCasClics> {};

TEST_P(ClicsCaseACocher, TroisClicsParcourentLesEtatsEtChacunDeclencheOnClick) {
  QWidget fenetre;
  auto* c = new TSVCustomCheckBox(&fenetre);
  c->SetCaption("Essai");
  c->SetAllowGrayed(GetParam().allowGrayed);
  int clics = 0;
  c->OnClick = [&](TSVCustomCBRB&) { ++clics; };
  for (int i = 0; i < 3; ++i) {
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, 5));
    // Both cases start unchecked. With the grayed state allowed, the third click returns to the
    // start; without it, the clicks just alternate.
    EXPECT_EQ(c->State(), GetParam().attendus[i]) << i;
    // Grayed does not count as checked, although the click that leads to it fires the event like
    // the others.
    EXPECT_EQ(c->Checked(), GetParam().attendus[i] == cbChecked);
    EXPECT_EQ(clics, i + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, ClicsCaseACocher,
                         ::testing::Values(TCasClics{true, {cbGrayed, cbChecked, cbUnchecked}},
                                           TCasClics{false, {cbChecked, cbUnchecked, cbChecked}}));

TEST(CaseACocher, CheckedAvecSaValeurNeDeclencheRienStateToujoursCocherSansEvenementJamais) {
  TSVCustomCheckBox c;
  int clics = 0;
  c.OnClick = [&](TSVCustomCBRB&) { ++clics; };
  c.SetChecked(false);
  EXPECT_EQ(clics, 0);
  // The state is already cbUnchecked, yet the event fires: unlike SetChecked, SetState does not
  // look for a change.
  c.SetState(cbUnchecked);
  EXPECT_EQ(clics, 1);
  c.CocherSansEvenement(true);
  EXPECT_TRUE(c.Checked());
  EXPECT_EQ(clics, 1);
  c.SetState(cbGrayed);
  EXPECT_EQ(clics, 2);
  // Checked() is already false here, but the SetChecked(false) below still acts, so it compares
  // the state itself and not the value of Checked().
  EXPECT_FALSE(c.Checked());
  c.SetChecked(false);  // from grayed: unchecked, and it fires
  EXPECT_EQ(c.State(), cbUnchecked);
  EXPECT_EQ(clics, 3);
  // A disabled check box ignores a click.
  c.setEnabled(false);
  QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clics, 3);
}

TEST(CaseACocher, LaTailleAutomatiqueSuitLaLegendeMesuree) {
  TSVCustomCheckBox c;
  TSVCustomRadioButton r;
  const QString legende = QStringLiteral("Quarante");
  // The expected sizes come from the font in use, so the test holds whatever fonts the machine
  // has.
  const int w = QFontMetrics(c.font()).horizontalAdvance(legende);
  const int h = QFontMetrics(c.font()).height();
  c.SetCaption(legende);
  r.SetCaption(legende);
  EXPECT_EQ(c.width(), w + 25);
  EXPECT_EQ(r.width(), w + 23);
  // A font height of 15 gives max(11, 17) + 4 = 21; the 11 keeps room for the box when the font is
  // tiny.
  EXPECT_EQ(c.height(), std::max(11, h + 2) + 4);
  c.SetCaption(QString());
  EXPECT_EQ(c.width(), 13);
  // Word wrap keeps the width and grows the height with the lines.
  c.SetCaption(QStringLiteral("Un long texte qui tient sur plusieurs lignes une fois coupe"));
  // Automatic sizing is off while the width is set to 100, since it would otherwise fit the
  // control to its caption; turning it on again recomputes the height.
  c.SetAutoSize(false);
  c.SetWordWrap(true);
  c.resize(100, 17);
  c.SetAutoSize(true);
  EXPECT_EQ(c.width(), 100);
  // A lower bound only, because the number of lines depends on the font.
  EXPECT_GE(c.height(), 3 * h + 6);
}

TEST(CaseACocher, EspaceBasculeUneCaseMaisPasUnBoutonRadio) {
  QWidget fenetre;
  auto* c = new TSVCustomCheckBox(&fenetre);
  auto* r = new TSVCustomRadioButton(&fenetre);
  r->move(0, 30);
  fenetre.show();
  // hasFocus is true only in the active window, so the window is shown and activated before any
  // setFocus.
  QApplication::setActiveWindow(&fenetre);
  c->setFocus();
  ASSERT_TRUE(c->hasFocus());
  QTest::keyClick(c, Qt::Key_Space);
  EXPECT_TRUE(c->Checked());
  // Return toggles like the space bar, here back to unchecked.
  QTest::keyClick(c, Qt::Key_Return);
  EXPECT_FALSE(c->Checked());
  r->setFocus();
  // Without this check, a key that never reached the button would make the next expectation pass
  // for the wrong reason.
  ASSERT_TRUE(r->hasFocus());
  QTest::keyClick(r, Qt::Key_Space);
  EXPECT_FALSE(r->Checked());
}

TEST(CaseACocher, LAccelerateurDeLaLegendeDonneLeFocusEtBascule) {
  QWidget fenetre;
  TClavierForme clavier(fenetre);
  auto* c = new TSVCustomCheckBox(&fenetre);
  c->SetCaption("&Option");
  auto* r = new TSVCustomRadioButton(&fenetre);
  r->SetCaption("&Radio");
  r->move(0, 30);
  auto* inactive = new TSVCustomCheckBox(&fenetre);
  inactive->SetCaption("&Inactive");
  inactive->move(0, 60);
  inactive->setEnabled(false);
  fenetre.show();
  QApplication::setActiveWindow(&fenetre);
  r->setFocus();
  // The key is typed on the radio button while the letter belongs to the check box, so it has to
  // reach a control that does not have the focus.
  QTest::keyClick(r, Qt::Key_O, Qt::AltModifier);
  EXPECT_TRUE(c->Checked());
  EXPECT_TRUE(c->hasFocus());
  QTest::keyClick(c, Qt::Key_R, Qt::AltModifier);
  EXPECT_TRUE(r->Checked());
  QTest::keyClick(r, Qt::Key_I, Qt::AltModifier);
  EXPECT_FALSE(inactive->Checked());
}

TEST(BoutonRadio, CocherUnBoutonDecocheSonGroupeZeroComprisQuiQuitteLaTabulation) {
  QWidget fenetre;
  TSVCustomRadioButton* b[4];
  for (int i = 0; i < 4; ++i) b[i] = new TSVCustomRadioButton(&fenetre);
  // The other three stay in group 0, which is a real group whose members exclude one another.
  b[3]->SetGroupeIndex(1);
  b[1]->SetChecked(true);
  b[3]->SetChecked(true);
  int clics = 0;
  // Attached after the setup, so the counter sees only the clicks that follow.
  b[0]->OnClick = [&](TSVCustomCBRB&) { ++clics; };
  QTest::mouseClick(b[0], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(b[0]->Checked());
  EXPECT_TRUE(b[0]->TabStop());
  EXPECT_EQ(clics, 1);
  EXPECT_FALSE(b[1]->Checked());
  EXPECT_FALSE(b[1]->TabStop());
  // This button was never checked, yet it leaves the tab order too: in group 0 only the checked
  // button keeps its tab stop.
  EXPECT_FALSE(b[2]->TabStop());
  EXPECT_TRUE(b[3]->Checked());  // another group
  // Clicking a checked radio button again fires nothing more.
  QTest::mouseClick(b[0], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clics, 1);
  // A double click is a double click, not two clicks; a check box takes
  // it as a second click.
  TSVCustomCheckBox* c = new TSVCustomCheckBox(&fenetre);
  QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseDClick(c, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(5, 5));
  // The single click checked the box and the double click toggled it back.
  EXPECT_FALSE(c->Checked());
  int doubles = 0;
  b[2]->OnDblClick = [&](TSVCustomCBRB&) { ++doubles; };
  QTest::mouseDClick(b[2], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(doubles, 1);
}

// The mask drops the alpha byte, so that only red, green and blue are compared; Rgb applies the
// same one.
QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
QRgb Rgb(TColor c) { return CouleurQt(c).rgb() & 0xFFFFFF; }

TEST(CaseACocher, DansLeJeuTroisLaMarqueEst1C8C89LInterieurTenu66CCC9EtLInactifB3B3B3) {
  DemarrerModuleCouleurs();
  // Declared before the controls so that it is destroyed after them, since they are given its
  // address.
  TSVbsSkinData skin;
  skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[3]);
  TSVSkinCheckBox fenetreCase;  // a lone skinned check box stands for its window
  QWidget fenetre;
  auto* c = new TSVSkinCheckBox(&fenetre);
  auto* r = new TSVSkinRadioButton(&fenetre);
  c->SetCaption("Case");
  r->SetCaption("Radio");
  c->SetSkin(&skin);
  r->SetSkin(&skin);
  // Top row of the 11-pixel box, centred in a control of font height + 6. A font of 15 gives (21 -
  // 11) / 2 = 5, and t + 5 = 10 is the box's middle row.
  const int t = (QFontMetrics(c->font()).height() + 6 - 11) / 2;
  c->SetChecked(true);
  QImage i = c->Rendre();
  // x = 6 is the middle of the box, x = 2 lies just inside its border and x = 1 is on the border.
  EXPECT_EQ(Pixel(i, 6, t + 5), Rgb(0x1C8C89));
  EXPECT_EQ(Pixel(i, 2, t + 1), 0xFFFFFFu);  // white interior
  EXPECT_EQ(Pixel(i, 1, t + 5), Rgb(0xB3B3B3));  // border
  // Cleared first, so that the colour found at the centre comes from the held button and not from
  // the mark.
  c->SetChecked(false);
  QTest::mousePress(c, Qt::LeftButton, {}, QPoint(5, 5));
  i = c->Rendre();
  EXPECT_EQ(Pixel(i, 6, t + 5), Rgb(0x66CCC9));
  QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(c->Checked());
  c->setEnabled(false);
  i = c->Rendre();
  EXPECT_EQ(Pixel(i, 6, t + 5), Rgb(0xB3B3B3));  // the mark disabled
  EXPECT_EQ(Pixel(i, 2, t + 1), Rgb(c->Color()));  // the box not filled
  // The radio button: dot in colour 5; disabled, an unfilled circle and a grey dot.
  r->SetChecked(true);
  i = r->Rendre();
  EXPECT_EQ(Pixel(i, 6, t + 5), Rgb(0x1C8C89));
  EXPECT_EQ(Pixel(i, 3, t + 5), 0xFFFFFFu);
  r->setEnabled(false);
  i = r->Rendre();
  EXPECT_EQ(Pixel(i, 6, t + 5), Rgb(0xB3B3B3));
  EXPECT_EQ(Pixel(i, 3, t + 5), Rgb(r->Color()));
  // A grayed check box hatches its mark.
  c->setEnabled(true);
  c->SetState(cbGrayed);
  i = c->Rendre();
  int marques = 0;
  // The area is 7 by 7, so 49 matches would be a solid mark and 0 no mark; a hatched one falls
  // between. The box was enabled again first because a disabled mark is grey.
  for (int y = t + 2; y < t + 9; ++y)
    for (int x = 3; x < 10; ++x) marques += Pixel(i, x, y) == Rgb(0x1C8C89);
  EXPECT_GT(marques, 10);
  EXPECT_LT(marques, 49);
}

TEST(CaseACocher, DeDroiteAGaucheLaBoiteEtLaMarqueVontABordDroit) {
  QWidget fenetre;
  auto* c = new TSVCustomCheckBox(&fenetre);
  c->SetCaption("Option");
  c->setLayoutDirection(Qt::RightToLeft);
  // No skin is given here, so the mark is expected in 0x737373 and not in the colour set's
  // 0x1C8C89.
  c->SetChecked(true);
  const int t = (QFontMetrics(c->font()).height() + 6 - 11) / 2, W = c->width();
  const QImage i = c->Rendre();
  // Border from W - 12 to W - 1, mark from W - 10, 7 wide.
  EXPECT_EQ(Pixel(i, W - 12, t + 5), Rgb(0xB3B3B3));
  EXPECT_EQ(Pixel(i, W - 10, t + 5), Rgb(0x737373));
  // Last column of the mark: with W = 80 it covers x 70 to 76, and 77 is white interior again.
  EXPECT_EQ(Pixel(i, W - 4, t + 5), Rgb(0x737373));
  EXPECT_EQ(Pixel(i, W - 3, t + 5), 0xFFFFFFu);
  // Column 3 belongs to the mark when the layout runs left to right, so it must be free of it
  // here.
  EXPECT_NE(Pixel(i, 3, t + 5), Rgb(0x737373));
  auto* r = new TSVCustomRadioButton(&fenetre);
  r->SetCaption("Radio");
  r->setLayoutDirection(Qt::RightToLeft);
  r->SetChecked(true);
  const QImage j = r->Rendre();
  EXPECT_EQ(Pixel(j, r->width() - 7, t + 5), Rgb(0x737373));  // the dot's middle
}

}  // namespace
