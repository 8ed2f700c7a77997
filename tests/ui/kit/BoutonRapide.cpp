// The kit's speed button: its glyph strip and cache, margins, groups,
// keys through the form's routine, the modal result it gives its form, its
// layout and the look of its states.
#include <QPainter>

#include "ui/kit/FixtureKit.h"

namespace {

class KitBouton : public FixtureKit {};

QImage Bande(int largeur, int hauteur) {
  QImage image(largeur, hauteur, QImage::Format_ARGB32);
  image.fill(CouleurQt(clOlive));
  QPainter p(&image);
  p.fillRect(QRect(2, 2, 4, 4), Qt::black);
  return image;
}

TEST_F(KitBouton, UneBandeMultipleExacteDeSaHauteurSousCinqDonneNumGlyphs) {
  struct Cas {
    int largeur;
    int attendu;
  };
  for (const Cas& c : {Cas{64, 4}, Cas{80, 2}, Cas{60, 2}, Cas{32, 2}, Cas{16, 1}}) {
    TZytSpeedButton bouton;
    bouton.SetNumGlyphs(2);
    bouton.SetGlyph(Bande(c.largeur, 16));
    EXPECT_EQ(bouton.NumGlyphs(), c.attendu) << c.largeur;
  }
  TZytSpeedButton bouton;
  bouton.SetNumGlyphs(9);
  EXPECT_EQ(bouton.NumGlyphs(), 4);
}

TEST_F(KitBouton, UneMargeSousMoins1EstRefuseeEtLAncienneGardee) {
  TZytSpeedButton bouton;
  bouton.SetCaptionHorizMargin(3);
  bouton.SetCaptionHorizMargin(-2);
  EXPECT_EQ(bouton.CaptionHorizMargin(), 3);
  bouton.SetGlyphVertMargin(-2);
  EXPECT_EQ(bouton.GlyphVertMargin(), -1);
  bouton.SetGlyphVertMargin(-1);
  EXPECT_EQ(bouton.GlyphVertMargin(), -1);
}

TEST_F(KitBouton, DownSansGroupeResteLeveEtUnGroupeGardeUnSeulBoutonBas) {
  QWidget parent;
  TZytSpeedButton seul(&parent);
  seul.SetDown(true);
  EXPECT_FALSE(seul.Down());

  TZytSpeedButton a(&parent), b(&parent), autreGroupe(&parent);
  for (auto* x : {&a, &b}) x->SetGroupIndex(1);
  autreGroupe.SetGroupIndex(2);
  autreGroupe.SetDown(true);
  parent.show();
  QTest::mouseClick(&a, Qt::LeftButton);
  EXPECT_TRUE(a.Down());
  EXPECT_EQ(a.Etat(), bsExclusive);
  // Without AllowAllUp a click on the down button leaves it down.
  QTest::mouseClick(&a, Qt::LeftButton);
  EXPECT_TRUE(a.Down());
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_TRUE(b.Down());
  EXPECT_FALSE(a.Down());
  EXPECT_EQ(a.Etat(), bsUp);
  EXPECT_TRUE(autreGroupe.Down());
  // AllowAllUp reaches the whole group; then the down button goes up.
  a.SetAllowAllUp(true);
  EXPECT_TRUE(b.AllowAllUp());
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_FALSE(b.Down());
}

TEST_F(KitBouton, EntreeAvecMajusculeNeCliquePasLeBoutonParDefaut) {
  TFormeKit forme;
  forme.resize(200, 100);
  TZytSpeedButton ok(&forme), annuler(&forme);
  ok.SetCaption("&Ok");
  ok.SetDefault(true);
  ok.ModalResult = 1;
  annuler.SetCancel(true);
  annuler.ModalResult = 2;
  int clics = 0;
  ok.OnClick = [&](TZytSpeedButton&) { ++clics; };
  forme.show();
  QTest::keyClick(&forme, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(clics, 0);
  EXPECT_EQ(forme.ModalResult(), 0);
  QTest::keyClick(&forme, Qt::Key_Return);
  EXPECT_EQ(clics, 1);
  EXPECT_EQ(forme.ModalResult(), 1);
  QTest::keyClick(&forme, Qt::Key_Escape);
  EXPECT_EQ(forme.ModalResult(), 2);
  // The accelerator letter of the caption clicks the button.
  forme.SetModalResult(0);
  QTest::keyClick(&forme, Qt::Key_O, Qt::AltModifier);
  EXPECT_EQ(clics, 2);
  EXPECT_EQ(forme.ModalResult(), 1);
  // A click gives its result, 0 too.
  TZytSpeedButton neutre(&forme);
  neutre.show();
  QTest::mouseClick(&neutre, Qt::LeftButton);
  EXPECT_EQ(forme.ModalResult(), 0);
  // A disabled default button does not answer Enter.
  ok.setEnabled(false);
  QTest::keyClick(&forme, Qt::Key_Return);
  EXPECT_EQ(clics, 2);
}

TEST_F(KitBouton, LegendeSansGlypheCentreeDansLesDeuxSens) {
  TZytSpeedButton bouton;
  bouton.resize(75, 25);
  bouton.SetCaption("Fermer");
  const auto d = bouton.Disposer(bouton.rect());
  EXPECT_TRUE(d.Glyphe.isNull());
  EXPECT_EQ(d.Texte.left(), (75 - d.Texte.width() + 1) / 2);
  EXPECT_EQ(d.Texte.top(), (25 - d.Texte.height() + 1) / 2);
  EXPECT_GT(d.Texte.width(), 0);
  // Glyph left of the caption with the spacing between, the block centred.
  bouton.SetGlyph(Bande(16, 16));
  const auto g = bouton.Disposer(bouton.rect());
  EXPECT_EQ(g.Texte.left(), g.Glyphe.right() + 1 + 4);
  EXPECT_EQ(g.Glyphe.left(), (75 - (16 + 4 + g.Texte.width()) + 1) / 2);
  // Pushed left, the block starts at the glyph's margin.
  bouton.SetGlyphAlign(baLeft);
  bouton.SetCaptionAlign(baLeft);
  bouton.SetGlyphHorizMargin(5);
  EXPECT_EQ(bouton.Disposer(bouton.rect()).Glyphe.left(), 5);
}

// The look of the states is what the person sees: a raised frame (white
// outside top-left, black bottom-right) up, sunken down; the background of
// an opaque button in the colour of its state.
TEST_F(KitBouton, CadreReleveEnHautEtEnfonceEnBasAvecLaCouleurDeLEtat) {
  QWidget parent;
  TZytSpeedButton bouton(&parent);
  bouton.resize(40, 30);
  bouton.SetTransparent(false);
  bouton.SetColorBtn(bsUp, 0x00FF00);
  bouton.SetColorBtn(bsDown, 0xFF0000);
  parent.show();
  QImage haut = bouton.grab().toImage();
  EXPECT_EQ(haut.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(haut.pixelColor(39, 29), QColor(Qt::black));
  EXPECT_EQ(CouleurEcran(haut.pixelColor(20, 15)), 0x00FF00);
  QTest::mousePress(&bouton, Qt::LeftButton);
  EXPECT_EQ(bouton.Etat(), bsDown);
  QImage bas = bouton.grab().toImage();
  EXPECT_EQ(bas.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(bas.pixelColor(39, 29), QColor(Qt::white));
  EXPECT_EQ(CouleurEcran(bas.pixelColor(20, 15)), 0xFF0000);
  QTest::mouseRelease(&bouton, Qt::LeftButton);
  EXPECT_EQ(bouton.Etat(), bsUp);
  bouton.setEnabled(false);
  EXPECT_EQ(bouton.Etat(), bsDisabled);
  bouton.setEnabled(true);
  EXPECT_EQ(bouton.Etat(), bsUp);
}

// Many buttons showing one strip hold one image per state, and the cache
// goes with the last glyph.
TEST_F(KitBouton, LesBoutonsDUneMemeBandePartagentUneImageParEtat) {
  EXPECT_FALSE(TGlyphCache::Existe());
  const QImage bande = Bande(16, 16);
  {
    QWidget parent;
    std::vector<std::unique_ptr<TZytSpeedButton>> boutons;
    for (int i = 0; i < 50; ++i) {
      boutons.push_back(std::make_unique<TZytSpeedButton>(&parent));
      boutons.back()->SetGlyph(bande);
    }
    parent.show();
    for (auto& b : boutons) b->grab();
    EXPECT_EQ(TGlyphCache::NombreImages(), 1u);
    for (int i = 0; i < 10; ++i) boutons[i]->setEnabled(false);
    for (int i = 0; i < 10; ++i) boutons[i]->grab();
    EXPECT_EQ(TGlyphCache::NombreImages(), 2u);
    EXPECT_EQ(TGlyphCache::NombreListes(), 1u);
  }
  EXPECT_FALSE(TGlyphCache::Existe());
}

}  // namespace
