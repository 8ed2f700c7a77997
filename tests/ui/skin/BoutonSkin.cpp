// The skinned button and gauge of the pack's stand-ins: the graphic chart
// and alignment groups, radio-like groups, presses released outside, Enter
// and Escape, the glyph of each state, the plain look without description,
// and the gauge's bar colour that never changes the skin's own picture.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <memory>

#include "ui/kit/CouleursKit.h"
#include "ui/kit/FormeKit.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/ControlesPack.h"
#include "ui/skin/SkinData.h"

namespace {

TSVbsSkinData& SkinDefaut() {
  static TSVbsSkinData* skin = [] {
    DemarrerModuleCouleurs();
    auto* s = new TSVbsSkinData;
    s->ChargerDefaut();
    s->SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuReference]);
    return s;
  }();
  return *skin;
}

// Shown and active, so that a press can give a button the focus.
void Montrer(QWidget& fenetre) {
  fenetre.show();
  fenetre.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
}

struct CasCharte {
  const char* legende;
  int mesure;  // the caption's width in "Arial" 8
  int largeur;
};

class BoutonCharte : public ::testing::TestWithParam<CasCharte> {};

TEST_P(BoutonCharte, LaLargeurSuitLaLegendeAvecSonMinimumEtSonSeuilDe26Caracteres) {
  const CasCharte c = GetParam();
  TSVbsSkinButton b;
  ASSERT_EQ(TSVRetaillageObjet::LargeurTexte(b.font(), QString::fromLatin1(c.legende)), c.mesure);
  b.SetCaption(QString::fromLatin1(c.legende));
  EXPECT_EQ(b.LargeurCharteGraphique(), c.largeur);
  EXPECT_EQ(b.width(), c.largeur);
}

INSTANTIATE_TEST_SUITE_P(Cas, BoutonCharte,
                         ::testing::Values(CasCharte{"Non", 20, 75}, CasCharte{"Modifier tout", 60, 90},
                                           CasCharte{"Exporter TOUTES LEs donnee", 150, 210},
                                           CasCharte{"Recommencer les CALCULS .", 148, 178}));

TEST(BoutonSkin, SansCharteLaLargeurResteEtLaCharteRevientQuandOnLaRemet) {
  TSVbsSkinButton b;
  b.SetCharteGraphique(false);
  b.resize(120, 26);
  b.SetCaption("Non");
  EXPECT_EQ(b.width(), 120);
  b.SetCharteGraphique(true);
  EXPECT_EQ(b.width(), 75);
}

TEST(BoutonSkin, UnBoutonCadreADroiteGranditVersLaGaucheEtPousseSonGroupeDeCeCote) {
  QWidget fond;
  fond.resize(600, 100);
  std::vector<TSVbsSkinButton*> b;
  for (int i = 0; i < 4; ++i) {
    b.push_back(new TSVbsSkinButton(&fond));
    b.back()->SetCaption("Non");
  }
  // Child order is not the order on screen: the group is sorted by left edge.
  const int x[4] = {300, 150, 225, 400};
  for (int i = 0; i < 4; ++i) b[i]->move(x[i], 10);
  for (int i = 0; i < 3; ++i) b[i]->SetGroupeAlignementIndex(1);  // b[3] is in no group
  b[2]->SetCaption("Modifier tout");  // 75 -> 90, right edge kept at 300
  EXPECT_EQ(b[2]->geometry(), QRect(210, 10, 90, 26));
  EXPECT_EQ(b[1]->x(), 210 - 75);  // on its left: moved to touch it
  EXPECT_EQ(b[0]->x(), 300);       // on its right: not moved
  EXPECT_EQ(b[3]->x(), 400);

  // Left-justified: grows to the right, pushing the ones on its right.
  for (TSVbsSkinButton* t : b) t->SetCaption("Non");
  b[0]->move(300, 10);
  b[1]->move(150, 10);
  b[2]->move(225, 10);
  b[1]->SetGroupeAlignement(taLeftJustify);  // copied to the whole group
  EXPECT_EQ(b[0]->GroupeAlignement(), taLeftJustify);
  EXPECT_EQ(b[2]->x(), 225);  // changing the side moves nothing
  b[2]->SetCaption("Modifier tout");
  EXPECT_EQ(b[2]->geometry(), QRect(225, 10, 90, 26));
  EXPECT_EQ(b[0]->x(), 315);
  EXPECT_EQ(b[1]->x(), 150);
}

struct Clics {
  std::map<TSVbsSkinButton*, int> n;
  void Brancher(TSVbsSkinButton& b) {
    b.OnClick = [this](TSVbsSkinButton& s) { ++n[&s]; };
  }
};

TEST(BoutonSkin, GroupeRadioEnfonceReleveLesAutresEtCliqueAussitot) {
  for (bool allowAllUp : {false, true}) {
    QWidget fond;
    Clics clics;
    TSVbsSkinButton* b[3];
    for (int i = 0; i < 3; ++i) {
      b[i] = new TSVbsSkinButton(&fond);
      b[i]->setGeometry(10 + 80 * i, 10, 75, 26);
      b[i]->SetGroupIndex(4);
      b[i]->AllowAllUp = allowAllUp;
      clics.Brancher(*b[i]);
    }
    EXPECT_FALSE(b[0]->CanFocused());  // a group button takes no focus
    fond.show();
    QTest::mousePress(b[0], Qt::LeftButton);
    EXPECT_TRUE(b[0]->Down());
    EXPECT_EQ(clics.n[b[0]], 1);  // at the press, not the release
    QTest::mouseRelease(b[0], Qt::LeftButton);
    EXPECT_EQ(clics.n[b[0]], 1);
    QTest::mouseClick(b[1], Qt::LeftButton);
    EXPECT_TRUE(b[1]->Down());
    // All may be up: the others are not raised either.
    EXPECT_EQ(b[0]->Down(), allowAllUp);
    EXPECT_EQ(clics.n[b[1]], 1);
    // Pressed again: nothing, unless all may be up.
    QTest::mouseClick(b[1], Qt::LeftButton);
    EXPECT_EQ(b[1]->Down(), !allowAllUp);
    EXPECT_EQ(clics.n[b[1]], allowAllUp ? 2 : 1);
  }
}

// An entry that may not be left: it takes the focus back as it loses it.
class SaisieGardee : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    setFocus();
  }
};

struct CasFocus {
  const char* nom;
  bool active;         // the button's window is the active one
  bool saisieGardee;   // an entry there keeps the focus
  int clics;
};

class BoutonFocus : public ::testing::TestWithParam<CasFocus> {};

// A press asks the focus first: only a control that takes it back stops
// the click; a window that is not the active one (behind another, or under
// test offscreen) clicks as the active one does.
TEST_P(BoutonFocus, LeClicNEstRefuseQueSiLeFocusEstRepris) {
  const CasFocus& c = GetParam();
  QWidget fond;
  fond.resize(200, 100);
  auto* b = new TSVbsSkinButton(&fond);
  b->setGeometry(10, 10, 75, 26);
  int clics = 0;
  b->OnClick = [&](TSVbsSkinButton&) { ++clics; };
  QLineEdit* saisie = c.saisieGardee ? new SaisieGardee(&fond) : new QLineEdit(&fond);
  saisie->setGeometry(10, 50, 100, 20);
  QWidget autre;
  if (c.active) {
    Montrer(fond);
  } else {
    Montrer(autre);
    fond.show();
    ASSERT_FALSE(fond.isActiveWindow());
  }
  saisie->setFocus();
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(clics, c.clics);
}

INSTANTIATE_TEST_SUITE_P(BoutonSkin, BoutonFocus,
                         ::testing::Values(CasFocus{"FenetreActive", true, false, 1},
                                           CasFocus{"FenetreInactive", false, false, 1},
                                           CasFocus{"SaisieQuiGardeLeFocus", true, true, 0}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(BoutonSkin, AppuyeEtRelacheAuDehorsIlRemonteSansCliquer) {
  QWidget fond;
  fond.resize(200, 100);
  auto* b = new TSVbsSkinButton(&fond);
  b->setGeometry(10, 10, 75, 26);
  int clics = 0;
  b->OnClick = [&](TSVbsSkinButton&) { ++clics; };
  Montrer(fond);
  QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(b->Down());
  QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(150, 60));
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(clics, 0);
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(clics, 1);
}

TEST(BoutonSkin, EchapCliqueLAnnulationSansMajEtEntreeLeBoutonQuiALeFocus) {
  QWidget fenetre;
  fenetre.resize(400, 100);
  auto* saisie = new QLineEdit(&fenetre);
  auto* annuler = new TSVbsSkinButton(&fenetre);
  annuler->Cancel = true;
  auto* defaut = new TSVbsSkinButton(&fenetre);
  defaut->SetDefault(true);
  auto* autre = new TSVbsSkinButton(&fenetre);
  annuler->move(100, 0);
  defaut->move(200, 0);
  autre->move(300, 0);
  Clics clics;
  for (TSVbsSkinButton* b : {annuler, defaut, autre}) clics.Brancher(*b);
  fenetre.show();
  saisie->setFocus();
  QTest::keyClick(saisie, Qt::Key_Escape, Qt::ShiftModifier);
  EXPECT_EQ(clics.n[annuler], 0);
  QTest::keyClick(saisie, Qt::Key_Escape);
  EXPECT_EQ(clics.n[annuler], 1);
  QTest::keyClick(saisie, Qt::Key_Return);  // no button focused: the default one
  EXPECT_EQ(clics.n[defaut], 1);
  autre->setFocus();
  QTest::keyClick(autre, Qt::Key_Return);  // the focused button, not the default one
  EXPECT_EQ(clics.n[autre], 1);
  EXPECT_EQ(clics.n[defaut], 1);
  // Space: down while held, the click at the release.
  QTest::keyPress(autre, Qt::Key_Space);
  EXPECT_TRUE(autre->Down());
  EXPECT_EQ(clics.n[autre], 1);
  QTest::keyRelease(autre, Qt::Key_Space);
  EXPECT_FALSE(autre->Down());
  EXPECT_EQ(clics.n[autre], 2);
}

TEST(BoutonSkin, LaLettreDeSaLegendeLeCliqueEtDonneSonResultatALaForme) {
  TFormeKit forme;
  forme.resize(300, 100);
  auto* saisie = new QLineEdit(&forme);
  auto* b = new TSVbsSkinButton(&forme);
  b->move(100, 0);
  b->SetCaption("&Valider");
  b->ModalResult = 1;
  int clics = 0;
  b->OnClick = [&](TSVbsSkinButton&) { ++clics; };
  Montrer(forme);
  saisie->setFocus();
  QTest::keyClick(saisie, Qt::Key_V, Qt::AltModifier);
  EXPECT_EQ(clics, 1);
  EXPECT_EQ(forme.ModalResult(), 1);
  EXPECT_TRUE(b->hasFocus());
}

// A strip of four 10 x 10 squares: red, green, blue, yellow.
QImage BandeQuatre() {
  QImage bande(40, 10, QImage::Format_ARGB32);
  const QRgb couleurs[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  for (int i = 0; i < 4; ++i) {
    QPainter p(&bande);
    p.fillRect(i * 10, 0, 10, 10, QColor::fromRgba(couleurs[i]));
  }
  return bande;
}

// A linked action runs on the click when the button has no routine of its
// own, and not when it has; the form still takes the button's result; the
// action's picture fills an empty glyph on a fuchsia ground, and leaves a
// glyph already set alone; an action that goes away runs no more.
TEST(BoutonSkin, UneActionLieeSExecuteSansRoutineDuBoutonEtDonneSonImageAUnGlypheVide) {
  TFormeKit forme;
  forme.resize(300, 100);
  auto* b = new TSVbsSkinButton(&forme);
  b->ModalResult = 6;
  Montrer(forme);
  auto action = std::make_unique<QAction>();
  int executions = 0, clics = 0;
  QObject::connect(action.get(), &QAction::triggered, [&] { ++executions; });
  b->SetAction(action.get());
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(executions, 1);
  EXPECT_EQ(forme.ModalResult(), 6);
  b->OnClick = [&](TSVbsSkinButton&) { ++clics; };
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(executions, 1);
  EXPECT_EQ(clics, 1);
  b->OnClick = nullptr;

  // A 16 x 16 picture: its left half red, its right half transparent.
  QPixmap image(16, 16);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.fillRect(0, 0, 8, 16, Qt::red);
  }
  action->setIcon(QIcon(image));
  ASSERT_EQ(b->Glyph().size(), QSize(16, 16));
  EXPECT_EQ(b->Glyph().pixel(2, 8), 0xFFFF0000u);
  EXPECT_EQ(b->Glyph().pixel(12, 8), 0xFFFF00FFu) << "the fuchsia ground, transparent when drawn";
  auto* autre = new TSVbsSkinButton(&forme);
  autre->SetGlyph(BandeQuatre());
  autre->SetAction(action.get());
  action->setText(QStringLiteral("changee"));
  EXPECT_EQ(autre->Glyph().size(), QSize(40, 10)) << "a glyph already set stays";

  action.reset();
  EXPECT_EQ(b->Action(), nullptr);
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(executions, 1);
}

TEST(BoutonSkin, UneBandeDeQuatreImagesMontreLaQuatriemeAuSurvolLaTroisiemeEnfonceeLaDeuxiemeInactive) {
  const QRgb couleurs[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  for (bool skinne : {false, true}) {
    QWidget fond;
    fond.resize(200, 100);
    auto* b = new TSVbsSkinButton(&fond);
    b->SetGlyph(BandeQuatre());
    b->SetNumGlyphs(4);
    b->setGeometry(10, 10, 75, 26);
    if (skinne) b->SVSkinInformations().SetSVSkinData(&SkinDefaut());
    Montrer(fond);
    ASSERT_EQ(b->Skinne(), skinne);
    const auto centre = [&] {
      const QImage image = b->grab().toImage();
      return image.pixel(b->width() / 2, b->height() / 2) & 0xFFFFFF;
    };
    QEvent sortie(QEvent::Leave);  // wherever the pointer was left
    QApplication::sendEvent(b, &sortie);
    EXPECT_EQ(centre(), couleurs[0]) << skinne;
    QEnterEvent entree(QPointF(5, 5), QPointF(5, 5), QPointF(15, 15));
    QApplication::sendEvent(b, &entree);
    EXPECT_EQ(b->NumeroGlyphe(), 4);
    EXPECT_EQ(centre(), couleurs[3]) << skinne;
    QTest::mousePress(b, Qt::LeftButton);
    EXPECT_EQ(centre(), couleurs[2]) << skinne;
    QTest::mouseRelease(b, Qt::LeftButton);
    QApplication::sendEvent(b, &sortie);
    b->setEnabled(false);
    EXPECT_EQ(centre(), couleurs[1]) << skinne;
  }
}

TEST(BoutonSkin, SansDescriptionDeBoutonLeSkinLaisseLAspectSimple) {
  TSVbsSkinData sansBouton;
  TContenuSkin contenu;
  contenu.Descriptions.push_back(TDescriptionSkin{.Nom = "edit"});
  String erreur;
  ASSERT_TRUE(sansBouton.ChargerContenu(contenu, "essai", erreur));
  TSVbsSkinButton b;
  b.resize(75, 26);
  b.SVSkinInformations().SetSVSkinData(&sansBouton);
  EXPECT_FALSE(b.Skinne());
  EXPECT_EQ(b.IndiceDescription(), -1);
  const QImage image = b.grab().toImage();
  EXPECT_EQ(image.pixel(0, 13) & 0xFFFFFF, CouleurQt(clBtnShadow).rgb() & 0xFFFFFF);
  // With the default skin: the picture's size rule keeps the given width
  // (stretched by its corners) and the skin's face is drawn.
  b.SVSkinInformations().SetSVSkinData(&SkinDefaut());
  b.resize(120, 26);
  EXPECT_TRUE(b.Skinne());
  EXPECT_EQ(b.width(), 120);
}

}  // namespace
