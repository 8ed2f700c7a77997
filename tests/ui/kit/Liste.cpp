// The grid-like list: its defaults, the pull of the owner's rows block by
// block, the selection, the setters' rules and errors, the colours, the
// creation label and the cells under a point.
#include "ui/kit/FixtureListe.h"

#include "kernel/objects/Modules.h"
#include "ui/kit/Fantome.h"

namespace {

using namespace test_liste;
using test_fenetre::AvancerEtPomper;

class KitListe : public FixtureListe {};

TEST_F(KitListe, ValeursParDefautDeLaListe) {
  auto& l = Creer<TZytDrawList>();
  EXPECT_EQ(l.ColCount(), 5);
  EXPECT_EQ(l.RowCount(), 5);
  EXPECT_EQ(l.FixedCols(), 1);
  EXPECT_EQ(l.RightFixedCols(), 0);
  EXPECT_EQ(l.FixedRows(), 1);
  EXPECT_EQ(l.DefaultColWidth(), 64);
  EXPECT_EQ(l.DefaultRowHeight(), 24);
  EXPECT_EQ(l.DefaultMinColWidth(), 5);
  EXPECT_EQ(l.ListLineWidth(), 1);
  EXPECT_EQ(l.CreateColor(), 0xFFFF80);
  EXPECT_EQ(l.ZytOptions(), TZytOptions{AvecMultiSelec});
  EXPECT_EQ(l.Options(), (TListOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
                                       goThumbTracking}));
  EXPECT_EQ(l.CreateBitmap(), TCreateBitmap::cbIndicators);
  EXPECT_EQ(l.Courante(), (TListCoord{1, 1}));
  EXPECT_EQ(l.NombreLignesSelectionnees(), 0);
  EXPECT_TRUE(l.Editable);
  EXPECT_FALSE(l.ShowZytHint());
  TZytDrawList seule;
  EXPECT_EQ(seule.size(), QSize(5 * 64, 5 * 24));
}

// Grid rows 10 to 14 on screen: one save, the first row, four steps and one
// restore per block, for the left fixed columns (also when there are none),
// the scrollable cells and the right fixed columns.
TEST_F(KitListe, UnePeintureTireLesLignesVisiblesUneFoisParBloc) {
  for (int fixes : {1, 0}) {
    SCOPED_TRACE(fixes);
    auto& l = Creer<TZytDrawList>();
    l.SetColCount(10);
    l.SetRowCount(100);
    l.SetFixedCols(fixes);
    l.SetRightFixedCols(1);
    l.SetTopRow(10);
    ASSERT_EQ(l.TopRow(), 10);
    proprietaire.evenements.clear();
    l.viewport()->grab();
    std::vector<std::string> attendu;
    for (int colonne : {0, l.LeftCol(), 9}) {
      attendu.push_back("sauver");
      attendu.push_back("premier " + std::to_string(colonne) + ",10");
      for (int r = 11; r <= 14; ++r) attendu.push_back("avancer " + std::to_string(colonne) + "," + std::to_string(r));
      attendu.push_back("restaurer");
    }
    auto tirages = proprietaire.evenements;
    tirages.erase(std::remove_if(tirages.begin(), tirages.end(),
                                 [](const std::string& e) { return e.rfind("selection", 0) == 0; }),
                  tirages.end());
    EXPECT_EQ(tirages, attendu);
  }
}

TEST_F(KitListe, SansLigneDeDonneesRienNEstTire) {
  auto& l = Creer<TZytDrawList>();
  l.SetRowCount(1);
  ASSERT_EQ(l.FixedRows(), 1);
  proprietaire.evenements.clear();
  l.viewport()->grab();
  EXPECT_EQ(proprietaire.Nombre("sauver"), 0u);
  EXPECT_EQ(proprietaire.Nombre("restaurer"), 0u);
}

// Only the rows that meet the paint rectangle are pulled: a list of 100,000
// rows costs what a list of 100 rows costs.
TEST_F(KitListe, CentMilleLignesNeTirentQueLesLignesVisibles) {
  for (int lignes : {100, 100000}) {
    auto& l = Creer<TZytDrawList>();
    l.ActualiserLignes(lignes, 0, 0);
    l.SetTopRow(lignes / 2);
    proprietaire.evenements.clear();
    l.viewport()->grab();
    // Five rows, two blocks (left fixed and scrollable).
    EXPECT_EQ(proprietaire.Nombre("premier") + proprietaire.Nombre("avancer"), 2u * 5u) << lignes;
    // A band of one row pulls that row only, once per block.
    proprietaire.evenements.clear();
    l.viewport()->grab(QRect(0, 60, 50, 5));
    EXPECT_EQ(proprietaire.Nombre("premier"), 2u);
    EXPECT_EQ(proprietaire.Nombre("avancer"), 0u);
  }
}

TEST_F(KitListe, OptionsSansSelectionOteLaMultiSelectionEtLaCreationDonneUneLigneFixe) {
  auto& l = Creer<TZytDrawList>();
  l.SetZytOptions({AvecMultiSelec, SansSelection});
  EXPECT_EQ(l.ZytOptions(), TZytOptions{SansSelection});
  l.SetFixedRows(0);
  l.SetZytOptions({AvecCreation});
  EXPECT_EQ(l.FixedRows(), 1);
  EXPECT_TRUE(l.RequeteCreation({1, 0}));
  EXPECT_FALSE(l.RequeteCreation({1, 1}));
}

TEST_F(KitListe, ReglesEtErreursDesColonnesEtLignesFixes) {
  auto& l = Creer<TZytDrawList>();
  l.SetRightFixedCols(1);
  // FixedCols = ColCount - RightFixedCols is refused...
  try {
    l.SetFixedCols(4);
    ADD_FAILURE() << "accepted";
  } catch (const EInvalidListOperation& e) {
    EXPECT_EQ(String(e.what()), kTexteColonnesFixes);
  }
  EXPECT_EQ(l.FixedCols(), 1);
  // ...while RightFixedCols = ColCount - FixedCols is accepted.
  EXPECT_NO_THROW(l.SetRightFixedCols(4));
  EXPECT_THROW(l.SetRightFixedCols(5), EInvalidListOperation);
  try {
    l.SetFixedRows(6);
    ADD_FAILURE() << "accepted";
  } catch (const EInvalidListOperation& e) {
    EXPECT_EQ(String(e.what()), kTexteLignesFixes);
  }
  EXPECT_THROW(l.SetFixedRows(-1), EInvalidListOperation);
  EXPECT_THROW(l.SetColWidths(5, 10), EInvalidListOperation);
  EXPECT_THROW(l.DeplacerCourante(1, 9), EInvalidListOperation);
}

TEST_F(KitListe, NombreDeLignesInchangeNotifieQuandMeme) {
  auto& l = Creer<TZytDrawList>();
  int notifications = 0;
  l.OnRowCountChanged = [&](TZytCustomList&) { ++notifications; };
  l.SetRowCount(l.RowCount());
  EXPECT_EQ(notifications, 1);
  l.ActualiserLignes(10, 0, 0);
  EXPECT_EQ(l.RowCount(), 11);
  EXPECT_EQ(notifications, 2);
}

TEST_F(KitListe, LargeurMinimaleRelevantLesColonnesPuisLeDefautALAncienMinimum) {
  auto& l = Creer<TZytDrawList>();
  l.SetDefaultMinColWidth(100);
  EXPECT_EQ(l.DefaultColWidth(), 64);
  for (int c = 0; c < l.ColCount(); ++c) EXPECT_EQ(l.GetColWidths(c), 100);
  l.SetDefaultMinColWidth(50);
  EXPECT_EQ(l.DefaultColWidth(), 100);
  EXPECT_EQ(l.GetColWidths(0), 100);
  l.SetColWidths(0, 20);
  EXPECT_EQ(l.GetColWidths(0), 50);
}

TEST_F(KitListe, CouleursDuSkinIgnoreesSansSkinEtLignesGrisesSurArgent) {
  auto& l = Creer<TZytDrawList>();
  l.SetCouleurSelection(0x00FF00);
  EXPECT_EQ(l.GetCouleurSelection(), CouleurSysteme(TCouleurSysteme::Surbrillance));
  l.SelectionnerLigne(1);
  const QPoint cellule = Centre(l, 1, 1);
  QImage image = l.viewport()->grab().toImage();
  EXPECT_EQ(CouleurEcran(image.pixelColor(cellule)), TColor(ValeurCouleurSysteme(TCouleurSysteme::Surbrillance)));
  l.AvecCouleursSkin = true;
  l.SetCouleurSelection(0x00FF00);
  l.SetCouleurLignes(0x0000FF);
  image = l.viewport()->grab().toImage();
  EXPECT_EQ(CouleurEcran(image.pixelColor(cellule)), 0x00FF00);
  // The line right of a data cell of column 1 (x = 65 + 64).
  const int xLigne = l.RectangleCellule(1, 2).right() + 1, y = Centre(l, 1, 2).y();
  EXPECT_EQ(CouleurEcran(image.pixelColor(xLigne, y)), 0x0000FF);
  l.SetColor(0xC0C0C0);
  image = l.viewport()->grab().toImage();
  EXPECT_EQ(CouleurEcran(image.pixelColor(xLigne, y)), 0x808080);
}

TEST_F(KitListe, LibelleDeCreationLongSIlTientSinonCourtRienSansLibelles) {
  auto& l = Creer<TZytDrawList>();
  l.SetZytOptions({AvecCreation});
  EXPECT_EQ(l.LibelleCreationAffiche(), QString());
  l.LibelleCreationCourt = "Nouveau";
  l.LibelleCreationLong = "Nouvel enseignant";
  EXPECT_EQ(l.LibelleCreationAffiche(), QStringLiteral("< Nouvel enseignant >"));
  l.LibelleCreationLong = String(80, 'x');
  EXPECT_EQ(l.LibelleCreationAffiche(), QStringLiteral("< Nouveau >"));
  l.LibelleCreationLong.clear();
  EXPECT_EQ(l.LibelleCreationAffiche(), QStringLiteral("< Nouveau >"));
}

TEST_F(KitListe, CelluleDuPointHorsDesCellulesDonneMoinsUn) {
  auto& l = Creer<TZytDrawList>();
  l.SetColCount(2);
  EXPECT_EQ(l.CelluleSouris(70, 30), (TListCoord{1, 1}));
  EXPECT_EQ(l.CelluleSouris(10, 10), (TListCoord{0, 0}));
  // Between the last column (ending at 130) and the client edge.
  EXPECT_EQ(l.CelluleSouris(200, 30), (TListCoord{-1, -1}));
  // Beyond the client area.
  EXPECT_EQ(l.CelluleSouris(10, 500), (TListCoord{-1, -1}));
  EXPECT_EQ(l.CelluleSouris(-1, 10), (TListCoord{-1, -1}));
}

TEST_F(KitListe, InformationsDeDessinCalculeesCommeLaGrille) {
  auto& l = Creer<TZytDrawList>(300, 154);
  l.SetColCount(10);
  l.SetRightFixedCols(1);
  l.SetRowCount(100);
  TypeInfosDessinListe I;
  l.CalculerInfosDessin(I);
  EXPECT_EQ(I.LargeurLigneVerticale, 1);
  EXPECT_EQ(I.LimiteColonnesFixes, 65);
  EXPECT_EQ(I.LimiteLignesFixes, 25);
  // 300 - 4 (frame) - 17 (vertical bar) - 65 (the right fixed column).
  EXPECT_EQ(I.EtendueX, 300 - 4 - 17 - 65);
  EXPECT_EQ(I.LargeurClient, 300 - 4 - 17);
  EXPECT_EQ(I.DerniereColonneVisible, 2);  // 65 + 65 * 2 = 195 <= 214; column 3 ends at 260
  EXPECT_EQ(I.LimiteDerniereColonne, 195);
  EXPECT_EQ(I.DebutLignesDonnees, 25);
  // A horizontal bar takes 17 of the 150: rows 1 to 4 fit wholly (their
  // bottom at 125), the fifth (at 150) does not.
  EXPECT_EQ(I.HauteurClient, 150 - 17);
  EXPECT_EQ(I.DerniereLigneVisible, 4);
  EXPECT_EQ(I.LimiteDerniereLigne, 125);
  EXPECT_EQ(I.LimiteGrilleY, 133);
  EXPECT_EQ(l.VisibleRowCount(), 4);
}

TEST_F(KitListe, RendreSelectionVisibleAmeneLaPremiereLigneChoisie) {
  auto& l = Creer<TZytDrawList>();
  l.ActualiserLignes(1000, 0, 0);
  l.SelectionnerLigne(500);
  l.RendreSelectionVisible();
  TypeInfosDessinListe I;
  l.CalculerInfosDessin(I);
  EXPECT_EQ(I.DerniereLigneVisible, 500);
  // A selected row in view is enough, even when another one is not.
  const std::int32_t haut = l.TopRow();
  l.SelectionnerLigne(3);
  l.RendreSelectionVisible();
  EXPECT_EQ(l.TopRow(), haut);
  l.ViderSelection();
  l.SelectionnerLigne(2);
  l.ActualiserLignes(1000, 2, 0);
  EXPECT_EQ(l.TopRow(), 2);
  // Already in view: nothing moves.
  l.ActualiserLignes(1000, 2, 0);
  EXPECT_EQ(l.TopRow(), 2);
}

// The scroll bars keep a scale of 0 to 32767 whatever the row count; a
// single-column list scrolls by pixels and tells its owner the offset.
TEST_F(KitListe, BarresSurUneEchelleDe0A32767EtPixelsPourUneSeuleColonne) {
  auto& l = Creer<TZytDrawList>();
  l.ActualiserLignes(100000, 0, 0);
  QScrollBar* v = l.verticalScrollBar();
  EXPECT_EQ(v->maximum(), 32767);
  v->setValue(32767);
  EXPECT_EQ(l.TopRow(), l.TopRowMaximum());
  v->setValue(0);
  EXPECT_EQ(l.TopRow(), 1);
  l.SetTopRow(50000);
  EXPECT_NEAR(v->value(), 16383, 1);
  // One column wider than the client area: pixels.
  auto& seule = Creer<TZytDrawList>();
  seule.SetColCount(1);
  seule.SetColWidths(0, 1000);
  std::vector<int> decalages;
  seule.SurDecalageHorizontal = [&](TZytCustomList&, int d) { decalages.push_back(d); };
  QScrollBar* h = seule.horizontalScrollBar();
  EXPECT_EQ(h->maximum(), 1000 - seule.viewport()->width());
  h->setValue(120);
  EXPECT_EQ(seule.DecalageHorizontal(), 120);
  seule.SetDecalageHorizontal(5000);
  EXPECT_EQ(seule.DecalageHorizontal(), h->maximum());
  EXPECT_EQ(decalages, (std::vector<int>{120, h->maximum()}));
  EXPECT_EQ(seule.CelluleSouris(10, 30), (TListCoord{0, 1}));
}

}  // namespace

namespace {

std::vector<String>& LignesModules() {
  static std::vector<String> lignes;
  return lignes;
}
void NoterModule(const String& ligne) { LignesModules().push_back(ligne); }

// The kit's start, as the program runs it, starts the list, entry and hint
// modules.
TEST_F(KitListe, LeDemarrageDuKitDemarreLesModulesDesListes) {
  TerminerKit();
  HookSaisieEnCours = nullptr;
  LignesModules().clear();
  DefinirEcouteurTracerModule(&NoterModule);
  DemarrerKit();
  DefinirEcouteurTracerModule(nullptr);
  for (const char* ligne : {"Initialisation du module VCLListe.", "Initialisation du module Saisies.",
                            "Initialisation du module VclHint."})
    EXPECT_NE(std::find(LignesModules().begin(), LignesModules().end(), String(ligne)), LignesModules().end())
        << ligne;
  ASSERT_TRUE(HookSaisieEnCours);
  EXPECT_FALSE(HookSaisieEnCours());
}

// The first fixed rows may make one title area: between them neither the
// fixed line nor the lower cell's top edge, so a title drawn over them
// reads whole; the columns' lines go on through it, the area ends with its
// line, and without the setting every row keeps both.
TEST_F(KitListe, LesLignesDeTitreUniesNOntNiTraitNiReliefEntreElles) {
  constexpr TColor kFond = 0xC0E0F0;
  for (const std::int32_t unies : {0, 2}) {
    SCOPED_TRACE(unies);
    auto& l = Creer<TZytDrawList>();
    l.SetColCount(3);
    l.SetFixedRows(3);
    l.SetRowCount(6);
    l.SetFixedColor(kFond);
    l.SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine});
    l.LignesTitreUnies = unies;
    const QImage image = l.viewport()->grab().toImage();
    const QRect haut = l.RectangleCellule(1, 0), bas = l.RectangleCellule(1, 1);
    const int x = haut.center().x();
    auto fond = [&](int px, int py) { return CouleurEcran(image.pixelColor(px, py)) == kFond; };
    EXPECT_EQ(fond(x, haut.bottom() + 1), unies == 2) << "the line between the title rows";
    EXPECT_EQ(fond(x, bas.top()), unies == 2) << "the lower cell's top edge";
    EXPECT_FALSE(fond(x, bas.bottom() + 1)) << "the line under the title area";
    EXPECT_FALSE(fond(haut.right() + 1, haut.bottom() + 1)) << "the column's line";
  }
}

}  // namespace
