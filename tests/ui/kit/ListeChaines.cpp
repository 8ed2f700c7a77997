// The string list: named columns and their two orders, the editing order,
// the default continuations, the creation and modification walks, the
// width notifications, a title dragged to another place, the title hints,
// and an owner whose row goes away during an entry.
#include "ui/kit/FixtureListe.h"

#include "ui/kit/Fantome.h"
#include "ui/kit/PiecesKit.h"

namespace {

using namespace test_liste;
using T = TypeToucheDeValidation;

class KitListeChaines : public FixtureListe {
 protected:
  std::vector<String> messages;
  void SetUp() override {
    FixtureListe::SetUp();
    HookAfficherMessage = [this](bool, const String& texte, const String&, std::uint8_t, std::uint8_t, TObject*,
                                 bool) {
      messages.push_back(texte);
      return mrOk;
    };
  }
  // The columns' edit routines follow this script: each call takes the
  // next (key, continue) pair and notes the column number it edits.
  std::vector<std::pair<T, bool>> script;
  std::vector<std::int32_t> editees;
  TEditionColonne Edition(std::int32_t numero) {
    return [this, numero](TZytCustomList& l, std::int32_t, std::int32_t R, T& touche, bool& continuer) {
      editees.push_back(numero);
      EXPECT_TRUE(l.EditionEnCours());
      (void)R;
      if (script.empty()) {
        continuer = false;
        return;
      }
      touche = script.front().first;
      continuer = script.front().second;
      script.erase(script.begin());
    };
  }
  TZytStringList& Colonnes(int nombre, std::vector<bool> editables = {}) {
    auto& l = Creer<TZytStringList>(400, 154);
    for (int i = 1; i <= nombre; ++i) {
      const bool ed = editables.empty() || editables[std::size_t(i - 1)];
      l.AjouterColonne("C" + std::to_string(i), 60, nullptr, nullptr, nullptr, ed ? Edition(i) : nullptr,
                       i == 1 ? "Titre un" : "");
    }
    l.SetFixedCols(0);
    return l;
  }
};

TEST_F(KitListeChaines, NomsCoupesATrenteEtDoublonSignaleMaisAjoute) {
  auto& l = Creer<TZytStringList>();
  const String long35(35, 'n');
  EXPECT_EQ(l.AjouterColonne(long35, 50, nullptr, nullptr, nullptr, nullptr, ""), 1);
  String nom;
  l.NomColonne(1, nom);
  EXPECT_EQ(nom, String(30, 'n'));
  EXPECT_EQ(l.NumeroColonneParNom(String(30, 'n') + "zzzzz"), 1);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(l.AjouterColonne("Nom", 50, nullptr, nullptr, nullptr, nullptr, ""), 2);
  EXPECT_EQ(l.AjouterColonne("Nom", 50, nullptr, nullptr, nullptr, nullptr, ""), 3);
  EXPECT_EQ(messages, std::vector<String>{"ATTENTION : la colonne nomm\xE9" "e 'Nom' existe d\xE9j\xE0 "});
  EXPECT_EQ(l.NombreColonnes(), 3);
  EXPECT_EQ(l.NumeroColonneParNom("Nom"), 2);
  EXPECT_EQ(l.NumeroColonneParNom("nom"), -1);
  l.AjouterColonne("", 50, nullptr, nullptr, nullptr, nullptr, "");
  EXPECT_EQ(messages.back(), "ATTENTION : impossible de g\xE9rer une colonne nomm\xE9" "e '' ");
  EXPECT_EQ(l.ColCount(), 4);
  EXPECT_EQ(l.GetColWidths(3), 50);
  EXPECT_EQ(l.NumeroColonneALaPosition(0), 1);
  EXPECT_EQ(l.NumeroColonneALaPosition(5), -1);
  EXPECT_EQ(l.NumeroColonneALaPosition(-1), -1);
  EXPECT_EQ(l.LargeurColonneParNom("absent"), l.GetColWidths(0));
}

TEST_F(KitListeChaines, OrdreDEditionEtDeplacementDansLOrdreDesColonnes) {
  auto& l = Colonnes(4);
  l.SetOrdreEdition(3, 99);
  EXPECT_EQ(l.OrdreEdition(), (std::vector<std::int32_t>{1, 2, 3, 3}));
  l.DeplacerColonne(4, 2);
  EXPECT_EQ(l.NumeroColonneAuRang(2), 4);
  EXPECT_EQ(l.NumeroColonneALaPosition(2), 4);
  EXPECT_EQ(l.RangColonne(2), 3);
  l.DeplacerColonne(1, 3);
  EXPECT_EQ(l.NumeroColonneAuRang(3), 1);
  EXPECT_EQ(l.NumeroColonneALaPosition(3), 1);
  l.DeplacerColonne(1, 0);
  EXPECT_EQ(l.NumeroColonneAuRang(3), 1);
}

TEST_F(KitListeChaines, DecalagesParDefautDesDeuxMarches) {
  auto& l = Colonnes(1);
  struct TCas {
    T touche;
    TListCoord modification, creation;
  };
  const TCas cas[] = {
      {T::tvAucune, {0, 0}, {0, 0}},           {T::tvRetour, {0, 1}, {1, 0}},
      {T::tvTabulationAvant, {1, 0}, {0, 0}},  {T::tvTabulationArriere, {-1, 0}, {0, 0}},
      {T::tvFlecheHaut, {0, -1}, {0, 0}},      {T::tvFlecheBas, {0, 1}, {0, 0}},
      {T::tvDebut, {-1, 0}, {0, 0}},           {T::tvFin, {1, 0}, {0, 0}},
      {T::tvPageHaut, {0, -1}, {0, 0}},        {T::tvPageBas, {0, 1}, {0, 0}},
      {T::tvFlecheGauche, {-1, 0}, {0, 0}},    {T::tvFlecheDroite, {1, 0}, {0, 0}},
      {T(12), {0, 0}, {0, 0}},
  };
  for (const TCas& c : cas) {
    TListCoord o{9, 9};
    DecalageModificationParDefaut(l, {}, c.touche, o);
    EXPECT_EQ(o, c.modification) << int(c.touche);
    DecalageCreationParDefaut(l, {}, c.touche, o);
    EXPECT_EQ(o, c.creation) << int(c.touche);
    l.ModeEdition = 2;
    ContinuerEditionParDefaut(l, {}, c.touche, o);
    EXPECT_EQ(o, c.creation);
    l.ModeEdition = 0;
    ContinuerEditionParDefaut(l, {}, c.touche, o);
    EXPECT_EQ(o, c.modification);
  }
}

// Editing order [2, 1]: column 2 first; Enter goes on to column 1, Tab
// edits column 2 again; the owner stops after one record.
TEST_F(KitListeChaines, MarcheDeCreationSuitLOrdreDEdition) {
  auto& l = Colonnes(2);
  l.SetZytOptions({AvecCreation});
  l.SetOrdreEdition(2, 1);
  l.SetOrdreEdition(1, 2);
  int creations = 0;
  l.SurTerminerCreation = [&](TZytCustomList&) { return ++creations < 1; };
  script = {{T::tvTabulationAvant, true}, {T::tvRetour, true}, {T::tvRetour, true}};
  Clic(l, Centre(l, 0, 0));
  EXPECT_EQ(editees, (std::vector<std::int32_t>{2, 2, 1}));
  EXPECT_EQ(creations, 1);
  EXPECT_EQ(proprietaire.Nombre("terminer edition"), 1u);
  EXPECT_EQ(l.ModeEdition, 0);
  EXPECT_FALSE(l.Options().Contient(goEditing));
  EXPECT_TRUE(l.Options().Contient(goRangeSelect));
}

TEST_F(KitListeChaines, MarcheDeCreationSansColonneEditableFinitAussitot) {
  auto& l = Colonnes(3, {false, false, false});
  l.SetZytOptions({AvecCreation});
  Clic(l, Centre(l, 1, 0));
  EXPECT_TRUE(editees.empty());
  EXPECT_EQ(proprietaire.Nombre("terminer edition"), 1u);
  EXPECT_EQ(l.ModeEdition, 0);
}

// Enter: same column one row down; Tab: to the right, over a column
// without an edit routine; Tab in the last editable column ends the walk.
TEST_F(KitListeChaines, MarcheDeModificationSelonLaTouche) {
  auto& l = Colonnes(4, {true, true, false, true});
  l.SetZytOptions({AvecModification});
  l.ActualiserLignes(10, 0, 0);
  std::vector<std::pair<int, int>> cellules;
  l.SurSelection = [&](TZytCustomList& s) { cellules.emplace_back(s.Courante().X, s.Courante().Y); };
  script = {{T::tvRetour, true}, {T::tvTabulationAvant, true}, {T::tvTabulationAvant, true},
            {T::tvTabulationAvant, true}};
  DoubleClic(l, Centre(l, 1, 2));
  EXPECT_EQ(editees, (std::vector<std::int32_t>{2, 2, 4}));
  EXPECT_EQ(cellules.back(), (std::pair<int, int>{3, 3}));
  EXPECT_EQ(proprietaire.Nombre("terminer edition"), 1u);
  EXPECT_EQ(l.ModeEdition, 0);
  EXPECT_FALSE(l.Options().Contient(goEditing));
  EXPECT_EQ(l.LigneSelectionnee(1), 3);
}

// An edit routine that raises leaves neither the walk's mode nor goEditing
// set, and the owner hears the walk's end.
TEST_F(KitListeChaines, UneRoutineDEditionQuiLeveRemetLaListeAuRepos) {
  for (bool creation : {true, false}) {
    SCOPED_TRACE(creation);
    auto& l = Creer<TZytStringList>(400, 154);
    l.AjouterColonne("A", 60, nullptr, nullptr, nullptr,
                     [](TZytCustomList&, std::int32_t, std::int32_t, T&, bool&) { throw std::runtime_error("panne"); },
                     "");
    l.SetZytOptions({AvecCreation, AvecModification});
    l.ActualiserLignes(5, 0, 0);
    std::vector<String> rapports;
    boucle.DefinirRapporteur([&](const String& t) { rapports.push_back(t); });
    proprietaire.evenements.clear();
    if (creation)
      Clic(l, Centre(l, 0, 0));
    else
      DoubleClic(l, Centre(l, 0, 2));
    EXPECT_EQ(rapports.size(), 1u);
    EXPECT_EQ(l.ModeEdition, 0);
    EXPECT_FALSE(l.Options().Contient(goEditing));
    EXPECT_FALSE(l.EditionEnCours());
    EXPECT_EQ(proprietaire.Nombre("terminer edition"), 1u);
  }
}

TEST_F(KitListeChaines, RetaillerALaSourisNotifieLeNumeroEtAppliquerNon) {
  auto& l = Colonnes(3);
  l.DeplacerColonne(3, 1);  // column 3 shown first
  std::vector<std::int32_t> changees;
  l.SurTailleColonneChangee = [&](TZytCustomList&, std::int32_t n) { changees.push_back(n); };
  l.AppliquerColonnes();
  EXPECT_TRUE(changees.empty());
  l.SetOptions(l.Options().Avec(goColSizing));
  const QRect titre = l.RectangleCellule(0, 0);
  const QPoint bord(titre.right() + 1, titre.center().y());
  Appui(l, bord);
  Bouger(l, bord + QPoint(20, 0));
  Relache(l, bord + QPoint(20, 0));
  EXPECT_EQ(changees, std::vector<std::int32_t>{3});
  EXPECT_EQ(l.LargeurColonne(3), 80);
}

TEST_F(KitListeChaines, TitreGlisseDeLaPositionTroisALaPremiere) {
  auto& l = Colonnes(4);
  l.SetOptions(l.Options().Avec(goColMoving));
  std::vector<std::pair<int, int>> deplacees;
  l.OnColumnMoved = [&](TZytCustomList&, int de, int vers) { deplacees.emplace_back(de, vers); };
  Appui(l, Centre(l, 2, 0));
  Bouger(l, Centre(l, 0, 0));
  Relache(l, Centre(l, 0, 0));
  EXPECT_EQ(deplacees, (std::vector<std::pair<int, int>>{{2, 0}}));
  EXPECT_EQ(l.NumeroColonneALaPosition(1), 3);
  EXPECT_EQ(l.NumeroColonneAuRang(1), 3);
  for (int n = 1; n <= 4; ++n) {
    String nom;
    l.NomColonne(n, nom);
    EXPECT_EQ(nom, "C" + std::to_string(n));
  }
  String nom;
  l.NomColonneAuPoint(5, nom);
  EXPECT_EQ(nom, "C3");
  EXPECT_EQ(l.PositionColonne("C1"), 3 + 61);
}

TEST_F(KitListeChaines, HintDeTitreAuClicDroitSeulementAvecUnTitre) {
  auto& l = Colonnes(2);
  l.SetShowZytHint(true);
  Appui(l, Centre(l, 1, 0), Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(Fantome(), nullptr);
  EXPECT_FALSE(l.FantomeHint());
  Appui(l, Centre(l, 0, 0), Qt::NoModifier, Qt::RightButton);
  ASSERT_NE(Fantome(), nullptr);
  EXPECT_EQ(Fantome()->Caption, QStringLiteral("Titre un"));
  EXPECT_TRUE(l.FantomeHint());
  Relache(l, Centre(l, 0, 0), Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(Fantome(), nullptr);
  EXPECT_FALSE(l.FantomeHint());
  // The owner's text comes first.
  l.OnZytHint = [](TZytCustomList&, int c, int) { return c == 1 ? String("Prenom") : String(); };
  Appui(l, Centre(l, 1, 0), Qt::NoModifier, Qt::RightButton);
  ASSERT_NE(Fantome(), nullptr);
  EXPECT_EQ(Fantome()->Caption, QStringLiteral("Prenom"));
  Relache(l, Centre(l, 1, 0), Qt::NoModifier, Qt::RightButton);
}

// The entry serves the loop: an order may delete the owner's row meanwhile.
// The owner re-finds its record after the entry and writes nothing; the walk
// stops at the rows that remain.
TEST_F(KitListeChaines, LeProprietaireSupprimeSaLignePendantLaSaisie) {
  auto& l = Creer<TZytStringList>(400, 154);
  std::vector<String> donnees = {"a", "b", "c"};
  int ecritures = 0;
  l.AjouterColonne(
      "Nom", 80, nullptr, nullptr, nullptr,
      [&](TZytCustomList& liste, std::int32_t C, std::int32_t R, T& touche, bool& continuer) {
        const std::size_t indice = std::size_t(R - liste.FixedRows());
        String texte = donnees[indice];
        const String avant = texte;
        continuer = SaisirTexteDansCellule(liste, sdTexte, C, R, 30, true, false, nullptr, touche, texte);
        // Re-found after the entry: the row may be gone.
        if (indice >= donnees.size() || donnees[indice] != avant) return;
        donnees[indice] = texte;
        ++ecritures;
      },
      "");
  l.SetZytOptions({AvecModification});
  l.ActualiserLignes(3, 0, 0);
  FixtureKit::Ensuite([&] {
    // A network order removes the last row while its entry is open.
    donnees.pop_back();
    l.ActualiserLignes(2, 0, 0);
    Touche(*ChampSaisieSimpleCourant, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  });
  DoubleClic(l, Centre(l, 0, 3));
  EXPECT_EQ(ecritures, 0);
  EXPECT_EQ(donnees, (std::vector<String>{"a", "b"}));
  EXPECT_EQ(l.RowCount(), 3);
  EXPECT_EQ(l.ModeEdition, 0);
  EXPECT_FALSE(ChampSaisieExiste());
}

// Over a title with a hint the list shows HintCursor; elsewhere its own
// cursor again, and a hint ghost that was open hides.
TEST_F(KitListeChaines, SurvolDesTitresAvecLeCurseurDuHint) {
  auto& l = Colonnes(2);
  l.SetShowZytHint(true);
  l.HintCursor = 5;
  l.ActualiserLignes(3, 0, 0);
  auto image = [&] { return l.viewport()->cursor().pixmap().toImage(); };
  Bouger(l, Centre(l, 0, 0), Qt::NoButton);
  EXPECT_EQ(image(), CurseurEcran(5).pixmap().toImage());
  Bouger(l, Centre(l, 0, 2), Qt::NoButton);
  EXPECT_EQ(l.viewport()->cursor().shape(), Qt::ArrowCursor);
  Appui(l, Centre(l, 0, 0), Qt::NoModifier, Qt::RightButton);
  ASSERT_NE(Fantome(), nullptr);
  Bouger(l, Centre(l, 1, 0), Qt::RightButton);
  ASSERT_NE(Fantome(), nullptr);
  EXPECT_FALSE(Fantome()->isVisible());
  EXPECT_TRUE(Fantome()->Caption.isEmpty());
  Relache(l, Centre(l, 1, 0), Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(Fantome(), nullptr);
}

// While an entry is open over a cell, a click on the list ends it as left
// and does nothing else; the scroll bars do not move the list while an edit
// routine runs.
TEST_F(KitListeChaines, UnClicPendantLaSaisieLaTermineEtLeDefilementAttend) {
  auto& l = Creer<TZytStringList>(400, 154);
  String ecrit;
  std::int32_t hautPendant = -1;
  l.AjouterColonne(
      "Nom", 80, nullptr, nullptr, nullptr,
      [&](TZytCustomList& liste, std::int32_t C, std::int32_t R, T& touche, bool& continuer) {
        String texte = "avant";
        FixtureKit::Ensuite([&] {
          liste.verticalScrollBar()->setValue(liste.verticalScrollBar()->maximum());
          hautPendant = liste.TopRow();
          Clic(liste, Centre(liste, 0, 5));
        });
        if (SaisirTexteDansCellule(liste, sdTexte, C, R, 30, false, false, nullptr, touche, texte)) ecrit = texte;
        continuer = false;
      },
      "");
  l.SetZytOptions({AvecModification});
  l.ActualiserLignes(50, 0, 0);
  DoubleClic(l, Centre(l, 0, 2));
  EXPECT_EQ(ecrit, "avant");
  EXPECT_EQ(EtatSaisie, 1 | 8 | 16);
  EXPECT_EQ(hautPendant, 1);
  EXPECT_EQ(l.LigneSelectionnee(1), 2);
  EXPECT_EQ(l.NombreLignesSelectionnees(), 1);
}

}  // namespace
