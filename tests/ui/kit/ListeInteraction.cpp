// The list under the mouse and the keyboard: selection with the owner's
// consent, the deletion and move drags on the loop's clock, the keys, the
// incremental search, the wheel and the context menu.
#include "ui/kit/FixtureListe.h"

#include "ui/kit/Fantome.h"

namespace {

using namespace test_liste;
using test_fenetre::AvancerEtPomper;
using test_fenetre::Pomper;

class KitListeInteraction : public FixtureListe {
 protected:
  TZytDrawList& Liste(int lignes = 20) {
    auto& l = Creer<TZytDrawList>();
    l.ActualiserLignes(lignes, 0, 0);
    return l;
  }
  std::vector<std::int32_t> Selection(TZytCustomList& l) {
    std::vector<std::int32_t> r;
    for (int i = 1; i <= l.NombreLignesSelectionnees(); ++i) r.push_back(l.LigneSelectionnee(i));
    return r;
  }
};

// A plain click arms the deletion drag: the ghost shows after 400 ms of the
// loop's clock when the owner agrees; released inside, nothing is deleted;
// released outside, the owner is told.
TEST_F(KitListeInteraction, GlisserPourSupprimerApres400MsEtSeulementRelacheDehors) {
  for (bool dehors : {false, true}) {
    SCOPED_TRACE(dehors);
    auto& l = Liste();
    l.SetZytOptions({AvecSuppression});
    const QPoint p = Centre(l, 1, 2);
    Appui(l, p);
    EXPECT_EQ(Selection(l), std::vector<std::int32_t>{2});
    EXPECT_EQ(l.ModeEdition, 4);
    AvancerEtPomper(horloge, *pont, 399);
    EXPECT_EQ(Fantome(), nullptr);
    AvancerEtPomper(horloge, *pont, 1);
    ASSERT_NE(Fantome(), nullptr);
    EXPECT_TRUE(l.FantomeGlisse());
    EXPECT_EQ(proprietaire.Filtre("requete suppression"), std::vector<std::string>{"requete suppression 1,2"});
    // Inside the list: navy; twelve blanks without a ghost text.
    EXPECT_EQ(Fantome()->Couleur, 0x800000);
    EXPECT_EQ(Fantome()->CouleurTexte, 0xFFFFFF);
    EXPECT_EQ(Fantome()->Caption, QString(12, QLatin1Char(' ')));
    const QPoint fin = dehors ? QPoint(p.x(), 400) : p + QPoint(3, 3);
    Bouger(l, fin);
    EXPECT_EQ(Fantome()->Couleur, dehors ? 0x0000FF : 0x800000);
    Relache(l, fin);
    EXPECT_EQ(Fantome(), nullptr);
    EXPECT_EQ(l.ModeEdition, 0);
    EXPECT_EQ(proprietaire.Nombre("suppression"), dehors ? 1u : 0u);
    proprietaire.evenements.clear();
  }
}

TEST_F(KitListeInteraction, RefusDuProprietaireOuRelacheAvantLeDelaiNeMontrePasDeFantome) {
  auto& l = Liste();
  l.SetZytOptions({AvecSuppression});
  proprietaire.accord = false;
  Appui(l, Centre(l, 1, 2));
  AvancerEtPomper(horloge, *pont, 400);
  EXPECT_EQ(Fantome(), nullptr);
  Relache(l, QPoint(10, 400));
  EXPECT_EQ(proprietaire.Nombre("suppression"), 0u);
  proprietaire.accord = true;
  Clic(l, Centre(l, 1, 3));
  AvancerEtPomper(horloge, *pont, 1000);
  EXPECT_EQ(Fantome(), nullptr);
  EXPECT_FALSE(l.MinuterieDepartArmee());
}

TEST_F(KitListeInteraction, PlusDeCinqPixelsDeCoteLancentLeGlissementSansAttendre) {
  auto& l = Liste();
  l.SetZytOptions({AvecSuppression});
  const QPoint p = Centre(l, 1, 2);
  Appui(l, p);
  Bouger(l, p + QPoint(5, 0));
  EXPECT_EQ(Fantome(), nullptr);
  Bouger(l, p + QPoint(6, 0));
  EXPECT_NE(Fantome(), nullptr);
  Relache(l, p);
}

// Ctrl+Alt-click arms a move: after 10 ms the green ghost (outside), and any
// release tells the owner with the release point.
TEST_F(KitListeInteraction, CtrlAltGlisseUnDeplacementSignaleAuRelachement) {
  auto& l = Liste();
  l.SetZytOptions({AvecDeplacement});
  const QPoint p = Centre(l, 1, 2);
  Appui(l, p, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(l.ModeEdition, 64);
  AvancerEtPomper(horloge, *pont, 10);
  ASSERT_NE(Fantome(), nullptr);
  Bouger(l, QPoint(20, 400));
  EXPECT_EQ(Fantome()->Couleur, 0x008000);
  Relache(l, QPoint(20, 60), Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(proprietaire.Filtre("deplacement"), std::vector<std::string>{"deplacement 20,60"});
  // Without the option, Ctrl+Alt arms nothing.
  l.SetZytOptions({});
  Appui(l, p, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(l.ModeEdition, 0);
  EXPECT_FALSE(l.MinuterieDepartArmee());
}

TEST_F(KitListeInteraction, ShiftEtendEnDemandantChaqueLigneCtrlVideSansDemander) {
  auto& l = Liste();
  Clic(l, Centre(l, 1, 2));
  proprietaire.evenements.clear();
  // On a selected row: nothing.
  Clic(l, Centre(l, 1, 2), Qt::ShiftModifier);
  EXPECT_EQ(proprietaire.Nombre("requete selection"), 0u);
  EXPECT_EQ(proprietaire.Nombre("selection"), 0u);
  // Below: rows 2 to 4 offered one by one; the owner refuses row 3.
  proprietaire.refusees = {3};
  Clic(l, Centre(l, 1, 4), Qt::ShiftModifier);
  EXPECT_EQ(proprietaire.Filtre("requete selection"),
            (std::vector<std::string>{"requete selection 1,2", "requete selection 1,3", "requete selection 1,4"}));
  EXPECT_EQ(Selection(l), (std::vector<std::int32_t>{2, 4}));
  proprietaire.refusees.clear();
  // Ctrl on a selected row removes it without asking; on the last one the
  // selection is empty.
  proprietaire.evenements.clear();
  Clic(l, Centre(l, 1, 2), Qt::ControlModifier);
  Clic(l, Centre(l, 1, 4), Qt::ControlModifier);
  EXPECT_EQ(proprietaire.Nombre("requete selection"), 0u);
  EXPECT_TRUE(Selection(l).empty());
  EXPECT_EQ(proprietaire.Nombre("selection"), 2u);
}

// Extending over 100,000 rows asks the owner once per row and keeps the
// selection sorted.
TEST_F(KitListeInteraction, ExtensionSurCentMilleLignesDemandeUneFoisParLigne) {
  auto& l = Liste(100000);
  Clic(l, Centre(l, 1, 1));
  l.SetTopRow(99996);
  proprietaire.evenements.clear();
  Clic(l, Centre(l, 1, 100000), Qt::ShiftModifier);
  EXPECT_EQ(proprietaire.Nombre("requete selection"), 100000u);
  EXPECT_EQ(l.NombreLignesSelectionnees(), 100000);
  EXPECT_EQ(l.LigneSelectionnee(1), 1);
  EXPECT_EQ(l.LigneSelectionnee(100000), 100000);
}

TEST_F(KitListeInteraction, RechercheIncrementaleAvecPauseDUneSeconde) {
  auto& l = Liste();
  std::vector<String> demandes;
  std::int32_t reponse = 7;
  l.SurParseur = [&](TZytCustomList&, const String& s) {
    demandes.push_back(s);
    return reponse;
  };
  l.setFocus();
  Taper(l, QStringLiteral("a"));
  horloge.Avancer(900);
  Taper(l, QStringLiteral("b"));
  horloge.Avancer(2000);
  Taper(l, QStringLiteral("b"));
  EXPECT_EQ(demandes, (std::vector<String>{"a", "ab", "b"}));
  EXPECT_EQ(Selection(l), std::vector<std::int32_t>{7});
  // A negative answer changes nothing; Backspace shortens; at most 20.
  reponse = -1;
  Touche(l, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
  EXPECT_EQ(demandes.back(), "");
  Taper(l, QString(25, QLatin1Char('z')));
  EXPECT_EQ(demandes.back(), String(20, 'z'));
  EXPECT_EQ(Selection(l), std::vector<std::int32_t>{7});
  // A click clears the prefix.
  Clic(l, Centre(l, 1, 2));
  EXPECT_EQ(l.PrefixeTape(), "");
}

// The owner's character handler runs first and may drop the character.
TEST_F(KitListeInteraction, CaractereRetenuParLeProprietaireNeCherchePas) {
  auto& l = Liste();
  std::vector<String> demandes;
  l.SurParseur = [&](TZytCustomList&, const String& s) {
    demandes.push_back(s);
    return 3;
  };
  l.OnKeyPress = [](TZytCustomList&, QChar& c) {
    if (c == QLatin1Char('x')) c = QChar();
  };
  Taper(l, QStringLiteral("xa"));
  EXPECT_EQ(demandes, std::vector<String>{"a"});
}

TEST_F(KitListeInteraction, SansParseurTaperNeDeplacePasLaSelection) {
  auto& l = Liste();
  Clic(l, Centre(l, 1, 2));
  Taper(l, QStringLiteral("xyz"));
  EXPECT_EQ(Selection(l), std::vector<std::int32_t>{2});
}

TEST_F(KitListeInteraction, TouchesDeLignes) {
  auto& l = Liste();
  // Down with an empty selection selects the current row itself.
  Touche(l, Qt::Key_Down);
  EXPECT_EQ(Selection(l), std::vector<std::int32_t>{1});
  Touche(l, Qt::Key_Down);
  Touche(l, Qt::Key_Down);
  EXPECT_EQ(Selection(l), std::vector<std::int32_t>{3});
  Touche(l, Qt::Key_Left);
  Touche(l, Qt::Key_Right);
  EXPECT_EQ(Selection(l), std::vector<std::int32_t>{3});
  Touche(l, Qt::Key_Up);
  EXPECT_EQ(Selection(l), std::vector<std::int32_t>{2});
  Touche(l, Qt::Key_End);
  EXPECT_EQ(Selection(l), std::vector<std::int32_t>{20});
  EXPECT_GT(l.TopRow(), 1);
  Touche(l, Qt::Key_Home);
  EXPECT_EQ(Selection(l), std::vector<std::int32_t>{1});
  EXPECT_EQ(l.TopRow(), 1);
  Touche(l, Qt::Key_PageDown);
  EXPECT_EQ(Selection(l), std::vector<std::int32_t>{1 + l.VisibleRowCount()});
  // Ctrl+Down scrolls without moving the selection.
  Touche(l, Qt::Key_Home);
  Touche(l, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(l.TopRow(), 2);
  EXPECT_EQ(Selection(l), std::vector<std::int32_t>{1});
}

// Delete takes the first selected row as a grid row: data row + FixedRows - 1
// (with three fixed rows, data row 2 is grid row 4).
TEST_F(KitListeInteraction, SupprimerDemandeLaLigneDeGrilleDeLaPremiereSelectionnee) {
  auto& l = Liste();
  l.SetZytOptions({AvecSuppression});
  Touche(l, Qt::Key_Delete);
  EXPECT_EQ(proprietaire.Nombre("requete suppression"), 0u);
  EXPECT_EQ(proprietaire.Nombre("suppression"), 0u);
  l.SetFixedRows(3);
  l.ActualiserLignes(20, 0, 0);
  l.SelectionnerLigne(2);
  l.SelectionnerLigne(5);
  Touche(l, Qt::Key_Delete);
  EXPECT_EQ(proprietaire.Filtre("requete suppression"), std::vector<std::string>{"requete suppression 1,4"});
  EXPECT_EQ(proprietaire.Nombre("suppression"), 1u);
  proprietaire.accord = false;
  Touche(l, Qt::Key_Delete);
  EXPECT_EQ(proprietaire.Nombre("suppression"), 1u);
}

TEST_F(KitListeInteraction, MoletteDeplaceLeHautSansToucherALaSelection) {
  auto& l = Liste();
  Clic(l, Centre(l, 1, 2));
  auto molette = [&](int delta) {
    QWheelEvent e(QPointF(50, 50), l.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(l.viewport(), &e);
  };
  molette(-120);
  EXPECT_EQ(l.TopRow(), 2);
  molette(120);
  molette(120);
  EXPECT_EQ(l.TopRow(), 1);
  for (int i = 0; i < 40; ++i) molette(-120);
  EXPECT_EQ(l.TopRow(), l.TopRowMaximum());
  EXPECT_EQ(Selection(l), std::vector<std::int32_t>{2});
}

TEST_F(KitListeInteraction, MenuContextuelSeulementSurUneLigneChoisie) {
  auto& l = Liste();
  int menus = 0;
  l.PopupMenu = [&](QPoint) { ++menus; };
  auto droit = [&](QPoint p) {
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, l.viewport()->mapToGlobal(p));
    QApplication::sendEvent(l.viewport(), &e);
  };
  droit(Centre(l, 1, 3));
  EXPECT_EQ(menus, 0);
  Clic(l, Centre(l, 1, 3));
  droit(Centre(l, 1, 3));
  EXPECT_EQ(menus, 1);
  droit(Centre(l, 1, 0));
  EXPECT_EQ(menus, 1);
}

TEST_F(KitListeInteraction, SansSelectionEtRefusNeChoisissentRien) {
  auto& l = Liste();
  proprietaire.refusees = {2};
  Clic(l, Centre(l, 1, 2));
  EXPECT_TRUE(Selection(l).empty());
  l.SetZytOptions({SansSelection});
  Clic(l, Centre(l, 1, 3));
  EXPECT_TRUE(Selection(l).empty());
  // A fixed cell selects nothing either.
  l.SetZytOptions({});
  Clic(l, Centre(l, 0, 3));
  EXPECT_TRUE(Selection(l).empty());
}

TEST_F(KitListeInteraction, ColonneRetailleeALaSourisDansLesLignesFixes) {
  auto& l = Liste();
  l.SetOptions(l.Options().Avec(goColSizing));
  std::vector<int> changements;
  l.OnColWidthsChanged = [&](TZytCustomList&) { changements.push_back(l.GetColWidths(1)); };
  const QRect titre = l.RectangleCellule(1, 0);
  const QPoint bord(titre.right() + 1, titre.center().y());
  Appui(l, bord);
  EXPECT_EQ(l.EtatGrille(), TEtatGrille::gsColSizing);
  Bouger(l, bord + QPoint(30, 0));
  EXPECT_EQ(l.LigneSuperposee(), bord.x() + 30);
  Relache(l, bord + QPoint(30, 0));
  EXPECT_EQ(l.GetColWidths(1), 64 + 30);
  EXPECT_EQ(changements, std::vector<int>{94});
  EXPECT_EQ(l.LigneSuperposee(), -1);
}

// With ShowZytLigne and a ghost text, the ghost shows the text of the cell
// under the pointer, yellow inside the list and red outside.
TEST_F(KitListeInteraction, FantomeAvecLeTexteDeLaCelluleSurvolee) {
  auto& l = Liste();
  l.SetZytOptions({AvecSuppression});
  l.SetShowZytLigne(true);
  l.SurAccederInfoFantome = [](TZytCustomList&, int c, int r) {
    return r == 3 ? String() : "ligne " + std::to_string(r) + " colonne " + std::to_string(c);
  };
  const QPoint p = Centre(l, 1, 2);
  Appui(l, p);
  AvancerEtPomper(horloge, *pont, 400);
  ASSERT_NE(Fantome(), nullptr);
  EXPECT_EQ(Fantome()->Caption, QStringLiteral("ligne 2 colonne 1"));
  EXPECT_EQ(Fantome()->Couleur, clYellow);
  Bouger(l, Centre(l, 2, 4));
  EXPECT_EQ(Fantome()->Caption, QStringLiteral("ligne 4 colonne 2"));
  Bouger(l, Centre(l, 2, 3));
  EXPECT_EQ(Fantome()->Caption, QString(12, QLatin1Char(' ')));
  Bouger(l, QPoint(p.x(), 400));
  EXPECT_EQ(Fantome()->Couleur, clRed);
  EXPECT_EQ(Fantome()->CouleurTexte, clWhite);
  Relache(l, QPoint(p.x(), 400));
  EXPECT_EQ(proprietaire.Nombre("suppression"), 1u);
}

// AvecToggle: a plain click toggles a row in and out of the selection.
TEST_F(KitListeInteraction, AvecToggleLeClicSimpleBascule) {
  auto& l = Liste();
  l.SetZytOptions({AvecMultiSelec, AvecToggle});
  Clic(l, Centre(l, 1, 2));
  Clic(l, Centre(l, 1, 4));
  EXPECT_EQ(Selection(l), (std::vector<std::int32_t>{2, 4}));
  Clic(l, Centre(l, 1, 2));
  EXPECT_EQ(Selection(l), (std::vector<std::int32_t>{4}));
  // Without the multiple selection only a selected row toggles; another is
  // selected alone.
  l.SetZytOptions({AvecToggle});
  Clic(l, Centre(l, 1, 5));
  EXPECT_EQ(Selection(l), (std::vector<std::int32_t>{5}));
  Clic(l, Centre(l, 1, 5));
  EXPECT_TRUE(Selection(l).empty());
}

// A list without named columns leaves the editing to its owner: a click on
// the creation row empties the selection and sets the creation mode, which
// Escape reports and the next click on a data cell ends; a double click
// selects the row alone and sets the modification mode.
TEST_F(KitListeInteraction, SansColonnesNommeesLeProprietaireEdite) {
  auto& l = Liste();
  l.SetZytOptions({AvecCreation, AvecModification});
  int doubles = 0;
  l.OnDblClick = [&](TZytCustomList&) { ++doubles; };
  Clic(l, Centre(l, 1, 3));
  proprietaire.evenements.clear();
  Clic(l, Centre(l, 2, 0));
  EXPECT_EQ(l.ModeEdition, 2);
  EXPECT_TRUE(l.Options().Contient(goEditing));
  EXPECT_TRUE(Selection(l).empty());
  EXPECT_EQ(l.Courante(), (TListCoord{2, 0}));
  const auto avant = proprietaire.Nombre("selection");
  Touche(l, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
  EXPECT_EQ(proprietaire.Nombre("selection"), avant + 1);
  Clic(l, Centre(l, 1, 3));
  EXPECT_EQ(l.ModeEdition, 0);
  EXPECT_FALSE(l.Options().Contient(goEditing));
  DoubleClic(l, Centre(l, 2, 4));
  EXPECT_EQ(l.ModeEdition, 8);
  EXPECT_EQ(Selection(l), (std::vector<std::int32_t>{4}));
  EXPECT_EQ(doubles, 1);
}

}  // namespace
