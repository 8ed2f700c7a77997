// The memo window: Enter validates and Shift + Enter breaks the line (typed
// into the memo as a user does), the text cut at its maximum length, and the
// size a user gave one window kept for the next one of the process.
#include "app/window/FicheMemo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "database/translation/ChangementDeLangue.h"
#include "database/translation/Dictionnaire.h"
#include "platform/ui/TexteQt.h"
#include "support/ui/Fenetre.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/Memos.h"

namespace {

class SaisieMemo : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool francais =
        TListeNotifiables::ChangerModule(VR_SOURCE_DIR "/data/langues/Francais.xml", String(), nullptr);
    ASSERT_TRUE(francais);
    DefinirTraducteurUi([](const String& cle, String& texte) {
      texte = TraduireCle(cle);
      return !texte.empty();
    });
  }
  void TearDown() override { DefinirTraducteurUi(nullptr); }
  // Runs SaisirMemo with the text given, acting on the window once shown.
  bool Saisir(String& texte, std::function<void(TFicheMemo&)> action, std::int32_t maximum = 255) {
    test_fenetre::TSurProchaineModale surModale([&](QWidget& w) { action(static_cast<TFicheMemo&>(w)); });
    const bool fait = SaisirMemo("Message", "Texte :", 0, 0, maximum, texte, true);
    EXPECT_TRUE(surModale.Fait());
    return fait;
  }
};

struct CasTouches {
  const char* nom;
  Qt::KeyboardModifiers modificateurs;  // of the key after "ab"
  Qt::Key touche;
  const char* texte;  // after the entry
};

class ToucheMemo : public SaisieMemo, public ::testing::WithParamInterface<CasTouches> {};

TEST_P(ToucheMemo, ValideOuCoupeLaLigne) {
  const CasTouches& c = GetParam();
  String texte = "avant";  // replaced by what is typed
  const bool valide = Saisir(texte, [&](TFicheMemo& f) {
    TSVSkinMemo& memo = f.MemoTexte();
    memo.selectAll();
    QTest::keyClicks(&memo, "ab");
    QTest::keyClick(&memo, c.touche, c.modificateurs);
    // The window is still open after a line break: the user goes on, then
    // Enter validates.
    if (f.ModalResult() == 0) {
      QTest::keyClicks(&memo, "cd");
      QTest::keyClick(&memo, Qt::Key_Return);
    }
  });
  EXPECT_TRUE(valide);
  EXPECT_EQ(texte, c.texte);
}

INSTANTIATE_TEST_SUITE_P(
    SaisieMemo, ToucheMemo,
    ::testing::Values(CasTouches{"EntreeValide", Qt::NoModifier, Qt::Key_Return, "ab"},
                      CasTouches{"EntreeDuPaveValide", Qt::KeypadModifier, Qt::Key_Enter, "ab"},
                      CasTouches{"MajEntreeCoupeLaLigne", Qt::ShiftModifier, Qt::Key_Return, "ab\ncd"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(SaisieMemo, LeTexteEstCoupeASaLongueurMaximale) {
  String texte;
  EXPECT_TRUE(Saisir(texte, [](TFicheMemo& f) {
    QTest::keyClicks(&f.MemoTexte(), QString(300, 'x'));
    QTest::mouseClick(&f.BtnValider(), Qt::LeftButton);
  }));
  EXPECT_EQ(texte, String(255, 'x'));
}

TEST_F(SaisieMemo, LaTailleDonneeParLUtilisateurVautPourLaFenetreSuivante) {
  EXPECT_EQ(TFicheMemo::TailleMemorisee(), QSize(539, 155)) << "the first window's size";
  String texte;
  Saisir(texte, [](TFicheMemo& f) {
    EXPECT_EQ(f.size(), QSize(539, 155));
    f.resize(700, 300);
    QTest::mouseClick(&f.BtnAnnule(), Qt::LeftButton);
  });
  QSize suivante;
  int memo = 0;
  Saisir(texte, [&](TFicheMemo& f) {
    suivante = f.size();
    // Made as small as it goes, the memo keeps 40 pixels and the buttons'
    // row its help text.
    f.resize(10, 10);
    memo = f.MemoTexte().height();
    EXPECT_GE(f.BtnAnnule().x(), f.LabelRetourALaLigne().geometry().right());
    QTest::mouseClick(&f.BtnAnnule(), Qt::LeftButton);
  });
  EXPECT_EQ(suivante, QSize(700, 300));
  EXPECT_GE(memo, 40);
}

}  // namespace

