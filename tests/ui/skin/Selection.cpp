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

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "support/Processus.h"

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

// Near the bottom-right corner of the screen M, a window wider than high
// goes to the left of the anchor and one higher than wide above it, both
// kept on M.
void VerifierPlacementPresDuCoin(const QRect& M) {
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
    SCOPED_TRACE(testing::Message() << f.width() << " x " << f.height() << " on " << M.x() << "," << M.y());
    if (f.width() > f.height()) {
      EXPECT_EQ(f.x(), ancre.left() - f.width() - 5);  // to the left
      EXPECT_EQ(f.y() + f.height(), M.top() + M.height());
    } else {
      EXPECT_EQ(f.y(), ancre.top() - f.height() - 5);  // above
      EXPECT_EQ(f.x() + f.width(), M.left() + M.width());
    }
  }
}

// On the primary screen, then on the second of two screens side by side
// (the program runs again with them): the anchor's own screen counts.
TEST(Selection, PresDuCoinDeLEcranLaFenetreSePlaceAGaucheOuAuDessusDeLAncre) {
  if (std::getenv("VR_ECRANS")) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const QRect second = QGuiApplication::screens()[1]->geometry();
    ASSERT_EQ(second, QRect(1280, 0, 1024, 768));
    VerifierPlacementPresDuCoin(second);
    return;
  }
  VerifierPlacementPresDuCoin(QGuiApplication::primaryScreen()->geometry());
  test_processus::TProcessus enfant("ecrans", std::filesystem::read_symlink("/proc/self/exe").string(),
                                    {"--gtest_filter=Selection.PresDuCoinDeLEcranLaFenetreSePlaceAGaucheOuAuDessusDeLAncre"},
                                    {"GTEST_TOTAL_SHARDS=1", "GTEST_SHARD_INDEX=0",
                                     "VR_ECRANS=" + std::string(VR_SOURCE_DIR) +
                                         "/tests/platform/ui/ecrans/deux-ecrans.json"});
  ASSERT_TRUE(enfant.Demarre());
  EXPECT_EQ(enfant.AttendreFin(), 0) << enfant.Journal();
}

// The routines given at creation make the texts the search reads, the hints
// and the drawing over the tick column, each with the window as sender; a
// window without them shows empty texts and draws its ticks itself.
TEST(Selection, LesRoutinesDonneesALaCreationFontTextesBullesEtDessinAvecLaFenetreCommeEmetteur) {
  const std::vector<QString> lignes = {QStringLiteral("Bleu"), QStringLiteral("Rouge"), QStringLiteral("Vert")};
  std::vector<TSVSelec*> emetteurs;
  std::vector<std::int32_t> colonnesDessinees;
  TSVSelecAvecHandlers avec(
      QStringLiteral("Choix"), nullptr, {},
      [&](TSVSelec& e, std::int32_t, std::int32_t ligne, bool, QFont&, QBrush&, QRect&, int&, QString& texte) {
        emetteurs.push_back(&e);
        if (ligne >= 0 && ligne < 3) texte = lignes[std::size_t(ligne)];
      },
      [&](TSVSelec& e, std::int32_t colonne, std::int32_t, bool, QPainter&, QRect) {
        emetteurs.push_back(&e);
        colonnesDessinees.push_back(colonne);
        return colonne == -1;
      },
      [&](TSVSelec& e, std::int32_t colonne, std::int32_t ligne, QString& texte) {
        emetteurs.push_back(&e);
        texte = QStringLiteral("%1:%2").arg(colonne).arg(ligne);
      });
  TSVSelecAvecHandlers sans(QStringLiteral("Choix"), nullptr, {}, {}, {}, {});
  Deco d;
  d.lignes = lignes;
  d.etat = 1;
  for (TSVSelec* f : {static_cast<TSVSelec*>(&avec), static_cast<TSVSelec*>(&sans)}) {
    f->Decorateur = &d;
    f->OptionsSelec = OS_Coches | OS_SansSelection | OS_BullesForcees;
    f->DefinirLargeursColonnes({100});
    std::vector<std::int32_t> s;
    d.Remplir(*f, s, 0, f->NombreLignes);
    f->MettreEnPage();
  }
  // The sorted search reads the given texts; without them every text is
  // empty, so the last row is the answer.
  EXPECT_EQ(avec.ChercherTexte(QStringLiteral("r")), 1);
  EXPECT_EQ(sans.ChercherTexte(QStringLiteral("r")), 2);
  // Hints: grid column 2 (after the check column) is text column 0.
  QString bulle;
  String nom;
  int largeur = 0;
  avec.ListeChoix->SurAccederHint(*avec.ListeChoix, 2, 3, nom, largeur, bulle);
  EXPECT_EQ(bulle, QStringLiteral("0:2"));
  sans.ListeChoix->SurAccederHint(*sans.ListeChoix, 2, 3, nom, largeur, bulle);
  EXPECT_EQ(bulle, QString());
  // Painting: the routine draws over the text cells and takes the tick
  // column over, where no tick is drawn then: the tick column differs from
  // the window without routines, which draws the ticks itself.
  const auto image = [](TSVSelec& f) {
    f.resize(300, 200);
    return f.ListeChoix->Liste().grab().toImage();
  };
  const QImage imageAvec = image(avec), imageSans = image(sans);
  int differences = 0;
  for (int y = 0; y < 3 * 19; ++y)
    for (int x = 0; x < 14; ++x) differences += imageAvec.pixel(x, y) != imageSans.pixel(x, y);
  EXPECT_GT(differences, 3 * 10) << "a tick on each of the three rows";
  EXPECT_NE(std::find(colonnesDessinees.begin(), colonnesDessinees.end(), -1), colonnesDessinees.end());
  EXPECT_NE(std::find(colonnesDessinees.begin(), colonnesDessinees.end(), 0), colonnesDessinees.end());
  ASSERT_FALSE(emetteurs.empty());
  for (TSVSelec* e : emetteurs) EXPECT_EQ(e, &avec);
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
