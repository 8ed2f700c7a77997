// The tab strips over the workspace model: captions that fit, activation
// asked of the owner, the hover menu on the loop's clock, and the display
// buttons of the main window's navigation bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

#include "platform/ui/TexteQt.h"
#include "support/ui/Fenetre.h"
#include "ui/skin/CollectionAffichage.h"
#include "ui/skin/ControleCollectionAffichage.h"
#include "ui/skin/ControleOngletsEtAffichages.h"
#include "ui/skin/Menus.h"

namespace {

// A work group of three tabs (A, B, C), each with three displays; the strip
// is the navigation bar or the plain tab strip, in a shown window.
class Bandes : public test_fenetre::TBoucleFixe {
 protected:
  // The strips read this model through raw pointers, so TearDown destroys the window before it.
  std::unique_ptr<TGroupeDeTravail> groupe = std::make_unique<TGroupeDeTravail>("PRINCIPAL");
  // Borrowed pointers into groupe, in collection order: index 0 is A, 1 is B, 2 is C. They must
  // not be used once groupe is reset.
  std::vector<TOnglet*> onglets;
  std::unique_ptr<QWidget> fenetre = std::make_unique<QWidget>();
  // SetUp hands its address to each display, so it is a member and outlives the group that
  // TearDown destroys.
  QImage bande{90, 18, QImage::Format_ARGB32};
  std::vector<std::string> journal;
  // What the strips are told when they ask for the pointer position. It starts far off screen, so
  // that no tab counts as hovered until a test moves it.
  QPoint curseur{-1000, -1000};

  void SetUp() override {
    TBoucleFixe::SetUp();
    // A flag shared by the whole program: while it is set, tabs, display buttons and menu items
    // ignore activation. It is cleared here and again in TearDown, so that a test that ends during
    // a placement does not silence the next one.
    PlacementBoutonsEnCours = false;
    // The function captures this fixture, which is why TearDown replaces it with nullptr before
    // the fixture goes away.
    DefinirPositionCurseur([this] { return curseur; });
    TJeuxCouleurs jeu;
    // The order matters: Couleurs[5], 0x0000A0, is the colour the navigation test looks for in the
    // small squares.
    jeu.Couleurs = {0xF0F0F0, 0xD0D0D0, 0xB0B0B0, 0x909090, 0x707070, 0x0000A0, 0x303030};
    groupe->DefinirJeuCouleurs(jeu);
    bande.fill(Qt::red);
    for (const char* nom : {"A", "B", "C"}) {
      TOnglet* o = groupe->Onglets().Creer<TOnglet>(nom);
      o->Libelle = std::string("Onglet ") + nom;
      for (const char* a : {"UN", "DEUX", "TROIS"}) {
        TAffichage* affichage = o->Affichages().Creer<TAffichage>(a);
        affichage->Libelle = std::string("Affichage ") + a;
        affichage->DefinirImage(&bande);
      }
      // Each tab starts on its first display, UN, so button 0 is the one expected down when a tab
      // becomes current.
      o->Affichages().SetCourant(o->Affichages().Element(0));
      onglets.push_back(o);
    }
    groupe->Onglets().SetCourant(onglets[0]);
    fenetre->resize(600, 80);
  }
  // Undoes SetUp from the outside in: widgets first, then the model they show, then the pointer
  // function and the flag, and the base class last.
  void TearDown() override {
    fenetre.reset();
    groupe.reset();
    DefinirPositionCurseur(nullptr);
    PlacementBoutonsEnCours = false;
    TBoucleFixe::TearDown();
  }
  // The clock moves 10 ms at a time, so that every tick of a periodic timer
  // comes.
  void Pomper(std::int64_t ms) {
    // The last step is cut to what remains: 25 ms gives steps of 10, 10 and 5. Zero or a negative
    // duration does nothing.
    for (; ms > 0; ms -= 10) test_fenetre::AvancerEtPomper(horloge, *pont, std::min<std::int64_t>(ms, 10));
  }
  static void Cliquer(QWidget& w, QPoint p) {
    QTest::mousePress(&w, Qt::LeftButton, {}, p);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, p);
  }
  // The pointer moves there, for Qt and for the strip's reading.
  void Survoler(QPoint ecran) {
    // Set before the Qt move, so that a handler which asks for the position during the move
    // already gets the new one.
    curseur = ecran;
    QTest::mouseMove(fenetre.get(), fenetre->mapFromGlobal(ecran));
  }
  // Halfway down the tab but only 10 pixels from its left edge, so the point falls inside even the
  // narrowest tab of 40 pixels. The result is in screen coordinates, as Survoler expects.
  QPoint CentreDe(TGraphicTab& onglet) { return onglet.mapToGlobal(QPoint(10, onglet.height() / 2)); }
};

TEST_F(Bandes, LesLibellesCourtsQuandLesLongsNeTiennentPasEtAucunOngletSousQuaranteSurPlace) {
  TSVControleCollectionAffichage strip(fenetre.get());
  onglets[0]->Libelle = "Un libelle vraiment tres long pour A";
  onglets[0]->LibelleCourt = "A";
  onglets[1]->Libelle = "Un libelle vraiment tres long pour B";
  onglets[1]->LibelleCourt = "Bb";
  // C gets no short caption, so it has to keep its long one even when the strip turns to short
  // captions.
  onglets[2]->Libelle = "Un libelle long de C sans court";
  strip.resize(420, strip.height());
  fenetre->show();
  strip.AfficherCollection(&groupe->Onglets());
  // 1 means that the short captions are in use, 0 that the full ones are.
  EXPECT_EQ(strip.GenreLibelle(), 1);
  struct Cas {
    TOnglet* onglet;
    const char* texte;
  };
  for (const Cas& c : {Cas{onglets[0], "A"}, Cas{onglets[1], "Bb"}, Cas{onglets[2], "Un libelle long de C sans court"}}) {
    TGraphicTab* tab = strip.OngletDe(c.onglet);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->Texte(), c.texte);
    EXPECT_GE(tab->width(), 40);
  }
  EXPECT_EQ(strip.OngletDe(onglets[0])->width(), 40) << "a one-letter caption still gives 40 pixels";
  // Tabs overlap by Chevauchement, from x = 8, in collection order.
  EXPECT_EQ(strip.OngletDe(onglets[0])->x(), 8);
  // A covers 8 to 48, so B would start at 48 without overlap and starts Chevauchement pixels
  // earlier with it.
  EXPECT_EQ(strip.OngletDe(onglets[1])->x(), 8 + 40 - strip.Chevauchement);
  // Wide enough: the full captions come back.
  strip.resize(2000, strip.height());
  // The resize alone brings the captions back; the collection is not shown a second time.
  EXPECT_EQ(strip.GenreLibelle(), 0);
  EXPECT_EQ(strip.OngletDe(onglets[0])->Texte(), onglets[0]->Libelle);
}

TEST_F(Bandes, LeProprietaireQuiRefuseGardeLOngletCourantSansEvenement) {
  TSVControleCollectionAffichage strip(fenetre.get());
  strip.resize(580, strip.height());
  fenetre->show();
  strip.AfficherCollection(&groupe->Onglets());
  bool refuser = true;
  // The owner answers through the reference autorise. The strip asks before it touches the model,
  // and OnPageActivate follows only when the answer was yes. Both handlers are set after
  // AfficherCollection, so the journal holds nothing but what the clicks cause.
  strip.OnQueryPageActivate = [&](TSVControleCollectionAffichage&, TObjetAffichage& o, bool& autorise) {
    journal.push_back("demande " + o.Nom);
    autorise = !refuser;
  };
  strip.OnPageActivate = [&](TSVControleCollectionAffichage&, TObjetAffichage& o) {
    journal.push_back("activee " + o.Nom);
  };
  // The last visible object was made current when the collection was shown?
  // No: A was current, visible and enabled, so it stays.
  ASSERT_EQ(groupe->Onglets().Courant(), onglets[0]);
  TGraphicTab& b = *strip.OngletDe(onglets[1]);
  Cliquer(b, QPoint(10, 10));
  EXPECT_EQ(groupe->Onglets().Courant(), onglets[0]);
  EXPECT_EQ(journal, std::vector<std::string>{"demande B"});
  refuser = false;
  Cliquer(b, QPoint(10, 10));
  EXPECT_EQ(groupe->Onglets().Courant(), onglets[1]);
  // The journal was not cleared after the refusal, so its first entry is the refused request and
  // the next two belong to the accepted click.
  EXPECT_EQ(journal, (std::vector<std::string>{"demande B", "demande B", "activee B"}));
  // A press outside the tab's rounded corner is not a press of the tab.
  journal.clear();
  TGraphicTab& c = *strip.OngletDe(onglets[2]);
  // The top right pixel is cut off by the rounding, while the bottom right one, in the same
  // column, still belongs to the tab.
  EXPECT_FALSE(c.ContientPoint(QPoint(c.width() - 1, 0)));
  EXPECT_TRUE(c.ContientPoint(QPoint(c.width() - 1, c.height() - 1)));
}

TEST_F(Bandes, UnOngletCourantMasqueLaisseLaPlaceAuDernierVisible) {
  TSVControleCollectionAffichage strip(fenetre.get());
  strip.resize(580, strip.height());
  // A is the current tab and gets hidden before the strip sees the collection. The strip then
  // makes C current, the last visible tab, and not B, the next one.
  onglets[0]->Visible = false;
  strip.AfficherCollection(&groupe->Onglets());
  EXPECT_EQ(groupe->Onglets().Courant(), onglets[2]);
  EXPECT_EQ(strip.Onglets().size(), 2u);
  EXPECT_EQ(strip.OngletDe(onglets[0]), nullptr);
  onglets[0]->Visible = true;
  onglets[2]->Visible = false;
  TGraphicTab* gardeB = strip.OngletDe(onglets[1]);
  // Rebuilds the tabs from the changed Visible flags. Comparing pointers shows that B's widget is
  // the same object, so references to tabs that stay visible survive this call.
  strip.ConstruireOnglets(false);
  EXPECT_EQ(strip.OngletDe(onglets[1]), gardeB) << "a tab still shown is kept";
  EXPECT_EQ(strip.OngletDe(onglets[2]), nullptr);
  ASSERT_NE(strip.OngletDe(onglets[0]), nullptr);
  // A's widget is made after B's, yet it is placed first: position follows the collection, not the
  // order of creation.
  EXPECT_LT(strip.OngletDe(onglets[0])->x(), strip.OngletDe(onglets[1])->x());
}

TEST_F(Bandes, PasserDUnOngletAuSuivantQuitteLePremierAvantDEntrerDansLeSecond) {
  TSVControleCollectionAffichage strip(fenetre.get());
  strip.resize(580, strip.height());
  // With an overlap, a point 10 pixels from B's left edge could also lie on A. At 0 each point
  // belongs to one tab only.
  strip.Chevauchement = 0;
  fenetre->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fenetre.get()));
  strip.AfficherCollection(&groupe->Onglets());
  strip.OnPageEnter = [&](TSVControleCollectionAffichage&, TObjetAffichage& o) { journal.push_back("entre " + o.Nom); };
  strip.OnPageLeave = [&](TSVControleCollectionAffichage&, TObjetAffichage& o) { journal.push_back("quitte " + o.Nom); };
  TGraphicTab& a = *strip.OngletDe(onglets[0]);
  TGraphicTab& b = *strip.OngletDe(onglets[1]);
  QTest::mouseMove(fenetre.get(), fenetre->mapFromGlobal(CentreDe(a)));
  QTest::mouseMove(fenetre.get(), fenetre->mapFromGlobal(CentreDe(b)));
  // Guards the three reads below. Further events are allowed; only the order of the first three is
  // fixed.
  ASSERT_GE(journal.size(), 3u);
  EXPECT_EQ(journal[0], "entre A");
  EXPECT_EQ(journal[1], "quitte A");
  EXPECT_EQ(journal[2], "entre B");
  EXPECT_FALSE(a.Survole());
  EXPECT_TRUE(b.Survole());
}

// Counts the keys that reach a widget.
class CompteurTouches : public QObject {
 public:
  int touches = 0;
  // Qt offers a key as ShortcutOverride before the KeyPress, so one stroke can count more than
  // once: only zero or not zero is meaningful. Returning false lets the event go on to the widget.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease || e->type() == QEvent::ShortcutOverride)
      ++touches;
    return false;
  }
};

TEST_F(Bandes, LeMenuDeSurvolSOuvreApres1500msSeFermeDirectementEtRouvreAussitotEnDeansLeDelai) {
  TSVControleCollectionAffichage strip(fenetre.get());
  strip.resize(580, strip.height());
  auto* saisie = new QLineEdit(fenetre.get());
  saisie->move(0, 40);
  fenetre->show();
  strip.AfficherCollection(&groupe->Onglets());
  saisie->setFocus();
  CompteurTouches compteur;
  saisie->installEventFilter(&compteur);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fenetre.get()));
  TGraphicTab& b = *strip.OngletDe(onglets[1]);
  Survoler(CentreDe(b));
  ASSERT_TRUE(b.Survole());
  // The delay is tested from both sides: nothing at 1400 ms, and the menu is there once the next
  // 100 ms complete 1500.
  Pomper(1400);
  EXPECT_EQ(strip.MenuOuvert(), nullptr);
  Pomper(100);
  TSVPopupMenu* menu = strip.MenuOuvert();
  ASSERT_NE(menu, nullptr);
  // The menu carries the name of the tab it belongs to, and its items are that tab's displays in
  // order, so item 1 is DEUX.
  EXPECT_EQ(menu->objectName(), "B");
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions()[1]->text(), "Affichage DEUX");
  // The pointer under the tab, then on the menu: kept open.
  curseur = b.mapToGlobal(QPoint(5, b.height() + 200));
  curseur = menu->geometry().center();
  Pomper(300);
  EXPECT_NE(strip.MenuOuvert(), nullptr);
  // The pointer elsewhere: the menu is closed by the strip itself; no key
  // reaches the focused field.
  Survoler(saisie->mapToGlobal(QPoint(5, 5)));
  Pomper(100);
  EXPECT_EQ(strip.MenuOuvert(), nullptr);
  EXPECT_EQ(compteur.touches, 0);
  EXPECT_FALSE(b.Survole());
  QCoreApplication::processEvents();  // the closed menu is freed by the strip
  // Back on the tab within 1.5 s: the menu opens at the first tick.
  Pomper(500);
  // About half a second has passed since the menu closed, under the 1500 ms limit, so 100 ms of
  // hovering is enough this time.
  Survoler(CentreDe(b));
  Pomper(100);
  EXPECT_NE(strip.MenuOuvert(), nullptr);
  // A close asked for by the caller starts the 1500 ms period just like one made by the strip
  // itself.
  strip.FermerMenu();
  // Past 1.5 s after that close, the full delay again.
  Survoler(saisie->mapToGlobal(QPoint(5, 5)));
  Pomper(1600);
  Survoler(CentreDe(b));
  Pomper(100);
  EXPECT_EQ(strip.MenuOuvert(), nullptr);
  // Together with the 100 ms before it, this makes the full 1500 ms of hovering.
  Pomper(1400);
  EXPECT_NE(strip.MenuOuvert(), nullptr);
  strip.FermerMenu();
}

TEST(BandesMenus, UnObjetDontLesEnfantsSontTousCachesDonneUnItemQuiAgit) {
  THorlogeManuelle horloge;
  TBoucleMessages boucle{horloge};
  // This test has no fixture, so it registers its own loop. The inner block destroys the strip and
  // the window before the loop is unregistered at the end.
  DefinirBoucleCourante(&boucle);
  {
    // A strip over a collection of work groups: group G's menu lists its
    // tabs; tab T has only hidden displays, tab U a visible one.
    TCollectionAffichage groupes(nullptr);
    auto* g = groupes.Creer<TGroupeDeTravail>("G");
    TOnglet* t = g->Onglets().Creer<TOnglet>("T");
    t->Libelle = "Tab T";
    t->Affichages().Creer<TAffichage>("CACHE")->Visible = false;
    // U gets no Libelle, so its menu item shows its name followed by a fixed reminder text.
    TOnglet* u = g->Onglets().Creer<TOnglet>("U");
    u->Affichages().Creer<TAffichage>("VU");
    // U is current at first, so that triggering T's item makes a visible difference.
    g->Onglets().SetCourant(u);
    QWidget fenetre;
    fenetre.resize(400, 60);
    TSVControleCollectionAffichage strip(&fenetre);
    strip.resize(380, strip.height());
    fenetre.show();
    strip.AfficherCollection(&groupes);
    TGraphicTab& tab = *strip.OngletDe(g);
    DefinirPositionCurseur([&] { return tab.mapToGlobal(QPoint(5, 5)); });
    // Opens the menu directly, without the hover delay.
    ASSERT_TRUE(strip.OuvrirMenu(tab));
    TSVPopupMenu* menu = strip.MenuOuvert();
    ASSERT_EQ(menu->actions().size(), 2);
    QAction* itemT = menu->actions()[0];
    EXPECT_EQ(itemT->menu(), nullptr) << "no sub-menu for hidden children";
    EXPECT_NE(menu->actions()[1]->menu(), nullptr);
    EXPECT_EQ(menu->actions()[1]->text(), "U Oubli de la description !");
    // Without a sub-menu the item itself makes its tab current.
    itemT->trigger();
    EXPECT_EQ(g->Onglets().Courant(), t);
    // While the display buttons are placed, an item does nothing.
    PlacementBoutonsEnCours = true;
    menu->actions()[1]->menu()->actions()[0]->trigger();
    EXPECT_EQ(g->Onglets().Courant(), t);
    PlacementBoutonsEnCours = false;
    strip.FermerMenu();
    // The function refers to a tab of this block, so it has to go before the strip does.
    DefinirPositionCurseur(nullptr);
  }
  DefinirBoucleCourante(nullptr);
}

// ---------------------------------------------------------------------------
// The navigation bar.
class Navigation : public Bandes {
 protected:
  std::unique_ptr<TSVControleOngletsEtAffichages> barre;
  void SetUp() override {
    Bandes::SetUp();
    barre = std::make_unique<TSVControleOngletsEtAffichages>(fenetre.get());
    barre->resize(580, barre->height());
    fenetre->show();
    barre->AfficherOnglets(&groupe->Onglets());
  }
  // The bar is both owned here and a child of the window. It must go first: deleted with the
  // window, it would be deleted a second time by the unique_ptr.
  void TearDown() override {
    barre.reset();
    Bandes::TearDown();
  }
  // Valid only for i from 0 to 2 and while that tab is shown, since the result of the lookup and
  // cast is dereferenced at once.
  TGraphicOnglet& Onglet(int i) { return *dynamic_cast<TGraphicOnglet*>(barre->OngletDe(onglets[std::size_t(i)])); }
};

TEST_F(Navigation, LOngletCourantFaitPlaceAuxBoutonsEtLesAutresMontrentTroisCarres) {
  EXPECT_EQ(barre->height(), 21 + 3 + 15);
  EXPECT_EQ(barre->Boutons().size(), 3u) << "shown at once with the collection";
  EXPECT_FALSE(PlacementBoutonsEnCours);
  TGraphicOnglet& a = Onglet(0);
  TGraphicOnglet& b = Onglet(1);
  // Three buttons of 18, a gap of 10 before each and 10 after the last: 54 + 30 + 10 = 94 pixels
  // beyond the caption.
  EXPECT_EQ(a.width(), a.LargeurLibelle() + 18 * 3 + 10 * 3 + 10);
  EXPECT_EQ(b.width(), b.LargeurLibelle());
  // Buttons beside the caption, 10 pixels apart, the current display's down.
  const auto& boutons = barre->Boutons();
  EXPECT_EQ(boutons[0]->x(), a.x() + a.LargeurLibelle() + 10);
  EXPECT_EQ(boutons[1]->x(), boutons[0]->x() + boutons[0]->width() + 10);
  EXPECT_TRUE(boutons[0]->GetEnfonce());
  EXPECT_TRUE(boutons[2]->isVisible());
  // Three 5 x 5 squares in c5 along the bottom of a tab not current.
  const QImage image = b.grab().toImage();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Squares repeat every 7 pixels, 5 filled and 2 empty. Offset 2 is the middle of a square and
    // offset 6 lies in the gap: for i = 1 the samples are 9 and 13 pixels past the first square's
    // left edge.
    EXPECT_EQ(CouleurEcran(image.pixelColor(barre->MargeTexte + 2 + 7 * i + 2, b.height() - 5)), 0x0000A0);
    EXPECT_NE(CouleurEcran(image.pixelColor(barre->MargeTexte + 2 + 7 * i + 6, b.height() - 5)), 0x0000A0);
  }
}

TEST_F(Navigation, UneImageSeuleDonneLesCinqFacesDUnBoutonDeLaPlaceQueLOngletGarde) {
  // A 16 x 16 blue picture whose top-left pixel is the transparent colour.
  QImage seule(16, 16, QImage::Format_RGB32);
  seule.fill(QColor(0, 0, 255));
  seule.setPixelColor(0, 0, QColor(255, 0, 255));
  for (TAffichage* affichage : {onglets[0]->Affichages().Affichage(0), onglets[0]->Affichages().Affichage(1),
                                onglets[0]->Affichages().Affichage(2)})
    affichage->DefinirImage(&seule);
  // Disabling removes the buttons and enabling makes them again, which is how they take up the new
  // pictures.
  barre->setEnabled(false);
  barre->setEnabled(true);
  ASSERT_EQ(barre->Boutons().size(), 3u);
  TGraphicOnglet& a = Onglet(0);
  for (auto* bouton : barre->Boutons()) {
    EXPECT_EQ(bouton->size(), QSize(18, 18));
    EXPECT_LE(bouton->geometry().right(), a.geometry().right()) << "every button within the current tab";
  }
  // The faces side by side, 18 apart: the picture one pixel in, washed out
  // when disabled, one pixel lower right when pressed; around it nothing.
  const QImage& bande = barre->Boutons()[1]->BandeImages();
  ASSERT_EQ(bande.size(), QSize(90, 18));
  struct Cas {
    int face, x, y;
    QRgb attendue;  // 0: transparent
  };
  // The 16 x 16 picture sits at (1,1) in a normal face, so (1,1) shows its transparent corner and
  // (2,1) its blue. Pressed, it sits at (2,2): (2,1) falls outside it and (17,17) is its last
  // pixel. The disabled blue is halfway to white, 255 / 2 giving 127.
  for (const Cas& c : {Cas{0, 0, 0, 0}, Cas{0, 1, 1, 0}, Cas{0, 2, 1, qRgb(0, 0, 255)}, Cas{0, 16, 16, qRgb(0, 0, 255)},
                       Cas{0, 17, 17, 0}, Cas{1, 2, 1, qRgb(127, 127, 255)}, Cas{2, 2, 1, 0},
                       Cas{2, 3, 2, qRgb(0, 0, 255)}, Cas{2, 17, 17, qRgb(0, 0, 255)}, Cas{3, 9, 9, qRgb(0, 0, 255)},
                       Cas{4, 9, 9, qRgb(0, 0, 255)}}) {
    SCOPED_TRACE(testing::Message() << "face " << c.face << " at " << c.x << "," << c.y);
    const QRgb p = bande.pixel(18 * c.face + c.x, c.y);
    // Only the alpha is compared for a transparent pixel, as its colour is not seen.
    if (c.attendue == 0) EXPECT_EQ(qAlpha(p), 0);
    else EXPECT_EQ(p, c.attendue);
  }
  for (TAffichage* affichage : {onglets[0]->Affichages().Affichage(0), onglets[0]->Affichages().Affichage(1),
                                onglets[0]->Affichages().Affichage(2)})
    affichage->DefinirImage(&bande);
}

TEST_F(Navigation, UnAffichageQuiRefuseLaisseLeBoutonPrecedentEnfonce) {
  TAffichage* deux = onglets[0]->Affichages().Affichage(1);
  TAffichage* trois = onglets[0]->Affichages().Affichage(2);
  // Here the refusal comes from the display in the model itself, not from a handler of the bar.
  deux->SurDemandeActivation = [](TObjetAffichage&, bool, bool& autoriser) { autoriser = false; };
  std::vector<std::string> actives;
  barre->OnAffichageActivate = [&](TSVControleOngletsEtAffichages&, TAffichage& a) { actives.push_back(a.Nom); };
  // A copy of the list, so the same three buttons are compared before and after the clicks.
  const auto boutons = barre->Boutons();
  Cliquer(*boutons[1], QPoint(3, 3));
  EXPECT_TRUE(boutons[0]->GetEnfonce());
  EXPECT_FALSE(boutons[1]->GetEnfonce());
  EXPECT_TRUE(onglets[0]->Affichages().Affichage(0)->EstCourant());
  EXPECT_TRUE(actives.empty());
  Cliquer(*boutons[2], QPoint(3, 3));
  EXPECT_TRUE(trois->EstCourant());
  EXPECT_TRUE(boutons[2]->GetEnfonce());
  EXPECT_FALSE(boutons[0]->GetEnfonce());
  EXPECT_EQ(actives, std::vector<std::string>{"TROIS"});
}

TEST_F(Navigation, PendantQueLesBoutonsApparaissentUnClicSurUnOngletNeFaitRien) {
  TGraphicOnglet& b = Onglet(1);
  // Changing tab by a click places the buttons step by step, unlike the first showing in SetUp:
  // all exist at once but are hidden, and the flag stays set until the last one appears.
  Cliquer(b, QPoint(5, 5));
  ASSERT_EQ(groupe->Onglets().Courant(), onglets[1]);
  EXPECT_TRUE(PlacementBoutonsEnCours);
  EXPECT_FALSE(barre->Boutons()[0]->isVisible());
  // One button every 10 ms.
  Pomper(10);
  EXPECT_TRUE(barre->Boutons()[0]->isVisible());
  EXPECT_FALSE(barre->Boutons()[1]->isVisible());
  Cliquer(Onglet(2), QPoint(5, 5));
  EXPECT_EQ(groupe->Onglets().Courant(), onglets[1]);
  // A display button clicked meanwhile changes nothing either.
  Cliquer(*barre->Boutons()[0], QPoint(3, 3));
  EXPECT_TRUE(onglets[1]->Affichages().Affichage(0)->EstCourant());
  // With the 10 ms before, 30 ms in all: the third button appears and the flag falls, so the next
  // click on C is accepted.
  Pomper(20);
  EXPECT_FALSE(PlacementBoutonsEnCours);
  EXPECT_TRUE(barre->Boutons()[2]->isVisible());
  Cliquer(Onglet(2), QPoint(5, 5));
  EXPECT_EQ(groupe->Onglets().Courant(), onglets[2]);
  // Lets C's three buttons finish appearing, so the test does not end in the middle of a
  // placement.
  Pomper(30);
}

TEST_F(Navigation, DesactiverOteLesBoutonsEtReactiverLesMontreAussitot) {
  barre->setEnabled(false);
  EXPECT_TRUE(barre->Boutons().empty());
  // The disabled bar reports no current object, although the model still has one.
  EXPECT_EQ(barre->ObjetCourant(), nullptr);
  EXPECT_EQ(groupe->Onglets().Courant(), onglets[0]) << "the model keeps its current tab";
  for (TGraphicTab* tab : barre->Onglets()) EXPECT_FALSE(tab->isEnabled());
  barre->setEnabled(true);
  ASSERT_EQ(barre->Boutons().size(), 3u);
  EXPECT_FALSE(PlacementBoutonsEnCours);
  for (auto* bouton : barre->Boutons()) EXPECT_TRUE(bouton->isVisible());
}

TEST_F(Navigation, UnOngletDesactiveDansLeModeleResteDesactiveQuandLaBarreRevient) {
  onglets[2]->Actif = false;
  // Shown again so that the bar takes in the changed Actif flag.
  barre->AfficherOnglets(&groupe->Onglets());
  barre->setEnabled(false);
  barre->setEnabled(true);
  // Enabling the bar gives each tab back the state its model object has, and does not simply
  // enable them all.
  EXPECT_FALSE(Onglet(2).isEnabled());
  EXPECT_TRUE(Onglet(1).isEnabled());
  Cliquer(Onglet(2), QPoint(5, 5));
  EXPECT_EQ(groupe->Onglets().Courant(), onglets[0]);
}

}  // namespace
