// The application's plain selection window: its size for its rows within
// the screen, the first row taken at its showing, Enter going to Validate,
// and a validation refused keeping it open.
#include "app/window/SrvFicheSelection.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "ui/kit/ListeChaines.h"
#include "ui/skin/BoutonSkin.h"

namespace {

struct CasTaille {
  const char* nom;
  std::int32_t lignes;
  int haut;
  QSize attendu;
};

class TailleSelection : public ::testing::TestWithParam<CasTaille> {};

// Rows of 17 in two columns of 120, a caption of 20, frame sides of 3, a
// scroll bar of 16 and a buttons' panel of 30 (64 around the rows), on a
// screen 768 high: two thirds are 512.
TEST_P(TailleSelection, SelonLesLignesEtLaPlaceSousLeHaut) {
  const CasTaille& c = GetParam();
  TMetriquesFicheSelection m;
  m.HauteurTitre = 20;
  m.CadreX = m.CadreY = 3;
  m.Ascenseur = 16;
  m.HauteurBoutons = 30;
  EXPECT_EQ(TailleFicheSelection(c.lignes, 17, {120, 120}, c.haut, 768, m), c.attendu);
}

INSTANTIATE_TEST_SUITE_P(
    SrvFicheSelection, TailleSelection,
    ::testing::Values(CasTaille{"PeuDeLignesJamaisSous200", 5, 100, QSize(250, 200)},
                      CasTaille{"TropDeLignesDeuxTiersEtAscenseur", 40, 100, QSize(266, 512)},
                      CasTaille{"DeuxTiersNeTiennentPasLaPlaceSousLeHaut", 40, 400, QSize(266, 358)},
                      CasTaille{"PlusDePlace90Puis200", 40, 650, QSize(266, 200)},
                      CasTaille{"DepasseLeBasSansLesDeuxTiers", 20, 500, QSize(266, 258)}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(SrvFicheSelection, PremiereLigneChoisieEtFermeeSeulementSurUneValidationAcceptee) {
  TSrvFicheSelection fiche;
  fiche.SrvListeSelection().SetRowCount(3);
  fiche.Texte = [](std::int32_t c, std::int32_t l) { return String(c == 1 ? "code " : "nom ") + char('A' + l); };
  bool accepte = false;
  int validations = 0;
  fiche.Validation = [&] {
    ++validations;
    return accepte;
  };
  fiche.show();
  EXPECT_EQ(fiche.SrvListeSelection().Courante().Y, 0);
  EXPECT_TRUE(fiche.BoutonValider().isEnabled());
  // Enter in the list goes to Validate.
  QTest::keyClick(&fiche.SrvListeSelection(), Qt::Key_Return);
  EXPECT_EQ(fiche.focusWidget(), static_cast<QWidget*>(&fiche.BoutonValider()));
  QTest::mouseClick(&fiche.BoutonValider(), Qt::LeftButton);
  EXPECT_EQ(validations, 1);
  EXPECT_TRUE(fiche.isVisible()) << "refused: stays";
  accepte = true;
  QTest::mouseClick(&fiche.BoutonValider(), Qt::LeftButton);
  EXPECT_FALSE(fiche.isVisible());
  EXPECT_EQ(fiche.ModalResult(), 1);
}

}  // namespace
