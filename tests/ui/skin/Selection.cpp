// The selection window and its decorator: abandon at the first fill, the
// height made for the rows and the headers, column widths and their
// spreading, the place beside an anchor, ticks in check mode, the
// type-ahead search, results, and the window that frees itself without
// leaving its decorator's frame or reference behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "ui/skin/BoutonSkin.h"
#include "ui/skin/PanelTitre.h"
#include "ui/skin/Selection.h"

namespace {

// A decorator over a list of texts.
class Deco : public TSVDecoSelec {
 public:
  std::vector<QString> lignes;
  bool abandonner = false;
  int etat = 0;
  std::vector<std::vector<std::int32_t>> validees;
  bool accepter = true;
  bool Valider(TSVSelec&, const std::vector<std::int32_t>& s) override {
    validees.push_back(s);
    return accepter;
  }
  bool Remplir(TSVSelec&, std::vector<std::int32_t>&, std::int32_t, std::int32_t& n) override {
    n = std::int32_t(lignes.size());
    return abandonner;
  }
  int EtatLigne(TSVSelec&, std::int32_t) override { return etat; }
};

// The window whose cells show the decorator's texts.
class Fenetre : public TSVSelec {
 public:
  using TSVSelec::TSVSelec;
  Deco* deco = nullptr;
  QString TexteCellule(std::int32_t, std::int32_t ligne, bool, QFont&, QBrush&, QRect&, int&) override {
    return deco && ligne >= 0 && ligne < std::int32_t(deco->lignes.size()) ? deco->lignes[std::size_t(ligne)] : QString();
  }
};

std::vector<QString> Lignes(int n) {
  std::vector<QString> l;
  for (int i = 0; i < n; ++i) l.push_back(QStringLiteral("Ligne %1").arg(i));
  return l;
}

TEST(Selection, UnPremierRemplissageQuiAbandonneRepond3SansMontrerLaFenetre) {
  Fenetre f;
  Deco d;
  d.abandonner = true;
  f.deco = &d;
  EXPECT_EQ(f.Executer(&d, OS_Modale), 3);
  EXPECT_FALSE(f.isVisible());
}

// The window's height once laid out for n rows and these header factors.
int Hauteur(int n, std::vector<double> entetes = {}) {
  Fenetre f;
  Deco d;
  d.lignes = Lignes(n);
  f.deco = &d;
  f.DefinirLargeursColonnes({100});
  f.DefinirHauteursEntetes(entetes);
  f.Decorateur = &d;
  std::vector<std::int32_t> s;
  d.Remplir(f, s, 0, f.NombreLignes);
  f.MettreEnPage();
  return f.height();
}

TEST(Selection, LaFenetreEstFaitePour25LignesAuPlusEt2AuMoinsEtLesEntetesLaGrandissent) {
  const int pas = 18 + 1;  // default row height and line width
  EXPECT_EQ(Hauteur(30) - Hauteur(1), (25 - 2) * pas);
  EXPECT_EQ(Hauteur(25), Hauteur(30));
  EXPECT_EQ(Hauteur(2), Hauteur(1));
  // Factors 1.5 and 2: two more rows and their extra heights (9 and 18).
  EXPECT_EQ(Hauteur(5, {1.5, 2}) - Hauteur(5), 2 * pas + 9 + 18);
}

TEST(Selection, LesLargeursSontAuMoins10EtUneRepartitionTropEtroiteEstRefusee) {
  Fenetre f;
  f.DefinirLargeursColonnes({5, -3, 0, 40});
  EXPECT_EQ(f.LargeursColonnes, (std::vector<std::int32_t>{10, -10, 0, 40}));
  f.DefinirLargeursColonnes({10, 30});
  EXPECT_TRUE(f.RepartirLargeurs(400, true));
  EXPECT_EQ(f.LargeursColonnes, (std::vector<std::int32_t>{100, 300}));
  f.DefinirLargeursColonnes({10, 300});
  const auto avant = f.LargeursColonnes;
  EXPECT_FALSE(f.RepartirLargeurs(200, true));  // 200 x 10 / 310 < 10
  EXPECT_EQ(f.LargeursColonnes, avant);
}

TEST(Selection, PresDuCoinDeLEcranLaFenetreSePlaceAGaucheOuAuDessusDeLAncre) {
  const QRect M = QGuiApplication::primaryScreen()->geometry();
  const QRect ancre(M.right() - 40, M.bottom() - 30, 20, 10);
  struct TCas {
    int lignes;
    std::vector<std::int32_t> largeurs;
  };
  for (const TCas& c : {TCas{2, {500}}, TCas{25, {60}}}) {
    Fenetre f(QStringLiteral("Choix"), nullptr, ancre);
    Deco d;
    d.lignes = Lignes(c.lignes);
    f.deco = &d;
    f.DefinirLargeursColonnes(c.largeurs);
    f.Decorateur = &d;
    std::vector<std::int32_t> s;
    d.Remplir(f, s, 0, f.NombreLignes);
    f.OptionsSelec = OS_Modale;
    f.MettreEnPage();
    SCOPED_TRACE(testing::Message() << f.width() << " x " << f.height());
    if (f.width() > f.height()) {
      EXPECT_EQ(f.x(), ancre.left() - f.width() - 5);  // to the left
      EXPECT_EQ(f.y() + f.height(), M.top() + M.height());
    } else {
      EXPECT_EQ(f.y(), ancre.top() - f.height() - 5);  // above
      EXPECT_EQ(f.x() + f.width(), M.left() + M.width());
    }
  }
}

TEST(Selection, EnModeCochesUneLigneGriseDevientCocheeDecocheePuisGrise) {
  Fenetre f;
  Deco d;
  d.lignes = Lignes(3);
  d.etat = 2;
  f.deco = &d;
  f.Decorateur = &d;
  f.OptionsSelec = OS_Coches | OS_SansSelection;
  EXPECT_EQ(f.EtatCoche(1), 2);
  std::vector<int> vus;
  for (int i = 0; i < 3; ++i) {
    f.Basculer(1);
    vus.push_back(f.EtatCoche(1));
  }
  EXPECT_EQ(vus, (std::vector<int>{1, 0, 2}));
  EXPECT_TRUE(f.Selection.empty());
  // A row that starts unticked goes ticked and back.
  d.etat = 0;
  f.Basculer(0);
  EXPECT_EQ(f.Selection, (std::vector<std::int32_t>{0}));
  f.Basculer(0);
  EXPECT_TRUE(f.Selection.empty());
}

TEST(Selection, LaRechercheTrieeDonneLaPremiereLigneNonInferieureSinonLaDerniere) {
  Fenetre f;
  Deco d;
  d.lignes = {QStringLiteral("Bleu"), QStringLiteral("Rouge"), QStringLiteral("Vert")};
  f.deco = &d;
  f.NombreLignes = 3;
  EXPECT_EQ(f.ChercherTexte(QStringLiteral("r")), 1);
  EXPECT_EQ(f.ChercherTexte(QStringLiteral("z")), 2);
  EXPECT_EQ(f.ChercherTexte(QStringLiteral("BL")), 0);
  f.DefinirRecherche(false, 0, 0);
  EXPECT_EQ(f.ChercherTexte(QStringLiteral("z")), -1);
  EXPECT_EQ(f.ChercherTexte(QStringLiteral("ve")), 2);
}

TEST(Selection, UneFenetreModaleFermeeParSonBandeauRepond2EtValiderRepond1) {
  {
    Fenetre f;
    Deco d;
    d.lignes = Lignes(4);
    f.deco = &d;
    QTimer::singleShot(0, &f, [&] { f.PanelTitre()->OnFermerClick(*f.PanelTitre()); });
    EXPECT_EQ(f.Executer(&d, OS_Modale), 2);
  }
  Fenetre f;
  Deco d;
  d.lignes = Lignes(4);
  f.deco = &d;
  f.DefinirLargeursColonnes({100});
  QTimer::singleShot(0, &f, [&] {
    f.ListeChoix->Liste().SelectionnerLigne(3);
    f.ListeChoix->Liste().SurSelection(f.ListeChoix->Liste());
    EXPECT_TRUE(f.BoutonValider->isEnabled());
    f.Valider();
  });
  EXPECT_EQ(f.Executer(&d, OS_Modale), 1);
  EXPECT_EQ(d.validees, (std::vector<std::vector<std::int32_t>>{{2}}));
}

TEST(Selection, UneFenetreNonBloquanteSeLibereUneFoisEtRendLeCadreDuDecorateur) {
  auto* f = TSVSelec::Creer();
  QPointer<TSVSelec> garde(f);
  Deco d;
  d.lignes = Lignes(3);
  d.resize(200, 30);
  EXPECT_EQ(d.Executer(*f, OS_NonBloquante, false), 0);
  EXPECT_EQ(d.Fenetre(), f);
  EXPECT_EQ(d.parentWidget(), f);
  f->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(garde.isNull());
  EXPECT_EQ(d.Fenetre(), nullptr);
  EXPECT_EQ(d.parentWidget(), nullptr);  // the frame is the user's again, alive
  // A waited-for window gives the frame back after the run, too.
  Fenetre g;
  QTimer::singleShot(0, &g, [&] { g.Terminer(2); });
  EXPECT_EQ(d.Executer(g, OS_Modale, false), 2);
  EXPECT_EQ(d.parentWidget(), nullptr);
  EXPECT_EQ(d.Fenetre(), nullptr);
}

}  // namespace
