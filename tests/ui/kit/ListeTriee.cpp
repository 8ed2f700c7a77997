// The sorted list's cursors (dropped on a column, on their own, double
// clicked, swapped, hidden, dragged past the edge) and the cut-text hint.
#include "ui/kit/FixtureListe.h"

#include "ui/kit/HintKit.h"
#include "ui/kit/ListeTriee.h"

namespace {

using namespace test_liste;

// Five columns of 120 pixels make 600 in a list 440 wide, so the list has room to scroll sideways.
// Cursors 1 and 2 start on columns 1 and 2, and the two callbacks record what the list reports
// instead of sorting anything.
class KitListeTriee : public FixtureKit {
 protected:
  std::unique_ptr<QWidget> fenetre;
  // Created with fenetre as its Qt parent, which deletes it, so this pointer is dead once TearDown
  // has reset the window.
  TZytSortedStringList* triee = nullptr;
  std::vector<std::pair<std::string, TypeTrisChanges>> notifications;

  void SetUp() override {
    FixtureKit::SetUp();
    fenetre = std::make_unique<QWidget>();
    fenetre->resize(460, 220);
    triee = new TZytSortedStringList(fenetre.get());
    triee->setGeometry(10, 10, 440, 200);
    for (int i = 1; i <= 5; ++i)
      triee->AjouterColonne("C" + std::to_string(i), 120, nullptr, nullptr, nullptr, nullptr, "");
    triee->Liste().SetFixedCols(0);
    triee->ActualiserLignes(10, 0, 0);
    triee->SetNombreTris(2);
    // Both cursors are placed before the callbacks are set, so nothing these two calls do can land
    // in notifications.
    triee->Curseur(1).SetColonne(1);
    triee->Curseur(2).SetColonne(2);
    triee->SurTrierColonnes = [this](TZytSortedStringList&, const TypeTrisChanges& t) {
      notifications.emplace_back("trier", t);
    };
    triee->SurInverserTri = [this](TZytSortedStringList&, const TypeTrisChanges& t) {
      notifications.emplace_back("inverser", t);
    };
    // Qt's isVisible() is true only when the parents are shown too, so the visibility checks need
    // the window up.
    fenetre->show();
    test_fenetre::Pomper(*pont);
  }
  void TearDown() override {
    fenetre.reset();
    FixtureKit::TearDown();
  }
  // x counts from the picture's left side, not the strip's. A move carries no button of its own
  // but reports the left one as held, and a release reports it as no longer held, as Qt does for a
  // real drag. sendEvent runs the handlers before it returns.
  void SourisImage(TCurseurTri& c, QEvent::Type type, int x) {
    QLabel* image = c.Image();
    const QPointF p(x, image->height() / 2);
    QMouseEvent e(type, p, image->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image, &e);
  }
  // Drags the cursor so that its picture's centre ends at the strip's x.
  void Deposer(TCurseurTri& c, int x) {
    const int milieu = c.Image()->width() / 2;
    SourisImage(c, QEvent::MouseButtonPress, milieu);
    // c.x() turns the strip's x into the picture's, and is read again for the release because the
    // move may have shifted the cursor. A value kept from before the move would then point
    // elsewhere in the strip.
    SourisImage(c, QEvent::MouseMove, x - c.x());
    SourisImage(c, QEvent::MouseButtonRelease, x - c.x());
  }
  // The strip's x at the middle of the column shown at a position.
  int Milieu(int position) {
    String nom;
    triee->Liste().NomColonneALaPosition(position, nom);
    // 60 is half the fixture's column width of 120, so a column of another width would need
    // another offset.
    return triee->VersBandeau(triee->Liste().PositionColonne(nom)) + 60;
  }
};

TEST_F(KitListeTriee, DeposerSurUneAutreColonneTrieSurLaSienneInverse) {
  Deposer(triee->Curseur(1), Milieu(4));
  EXPECT_EQ(triee->Curseur(1).Colonne(), 4);
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0], (std::pair<std::string, TypeTrisChanges>{"trier", {1}}));
  // The same drop as before, but column 4 now belongs to this cursor, so it inverts the sort
  // instead of choosing a new one.
  Deposer(triee->Curseur(1), Milieu(4));
  ASSERT_EQ(notifications.size(), 2u);
  EXPECT_EQ(notifications[1], (std::pair<std::string, TypeTrisChanges>{"inverser", {1}}));
  EXPECT_FALSE(triee->DepotEnCours());
  // The cursor sits over its column.
  EXPECT_EQ(triee->Curseur(1).x() + triee->Curseur(1).Image()->width() / 2, Milieu(4));
}

TEST_F(KitListeTriee, DoubleClicTrieAvecCeSeulCurseur) {
  SourisImage(triee->Curseur(2), QEvent::MouseButtonDblClick, 2);
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0], (std::pair<std::string, TypeTrisChanges>{"trier", {2}}));
}

TEST_F(KitListeTriee, LeCurseurDeuxDeposeSurLaColonneDuPremierLesEchange) {
  Deposer(triee->Curseur(2), Milieu(1));
  EXPECT_EQ(triee->Curseur(2).Colonne(), 1);
  EXPECT_EQ(triee->Curseur(1).Colonne(), 2);
  // The swap changes both cursors yet must give a single notification, which names the two
  // together.
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0].first, "trier");
  EXPECT_EQ(notifications[0].second, (TypeTrisChanges{1, 2}));
}

TEST_F(KitListeTriee, AvecUnSeulTriLeCurseurDeuxNeNotifieJamais) {
  triee->SetNombreTris(1);
  EXPECT_FALSE(triee->Curseur(2).isVisible());
  EXPECT_TRUE(triee->Curseur(1).isVisible());
  triee->Curseur(2).SetColonne(5);
  EXPECT_TRUE(notifications.empty());
  triee->SetNombreTris(0);
  EXPECT_FALSE(triee->Bandeau().isVisible());
  EXPECT_EQ(triee->Liste().geometry().top(), 0);
  // 7 is brought down to the two cursors there are. The strip comes back and pushes the list from
  // 0 to 20 again.
  triee->SetNombreTris(7);
  EXPECT_EQ(triee->NombreTris(), 2);
  EXPECT_EQ(triee->Liste().geometry().top(), 20);
}

TEST_F(KitListeTriee, GlisserAuDelaDuBordGaucheDefileDUnPasParMouvement) {
  triee->Liste().SetLeftCol(3);
  ASSERT_EQ(triee->Liste().LeftCol(), 3);
  TCurseurTri& c = triee->Curseur(1);
  SourisImage(c, QEvent::MouseButtonPress, c.Image()->width() / 2);
  // This lands 20 pixels left of the strip's edge wherever the cursor is now, since c.x() cancels
  // out.
  SourisImage(c, QEvent::MouseMove, -c.x() - 20);
  EXPECT_EQ(triee->Liste().LeftCol(), 2);
  SourisImage(c, QEvent::MouseMove, -c.x() - 20);
  EXPECT_EQ(triee->Liste().LeftCol(), 1);
  // The widths cancel, so this asks for c.x() == 1: the picture is held at the edge and doesn't
  // follow the pointer to -20.
  EXPECT_EQ(c.x() + c.Image()->width() / 2, c.Image()->width() / 2 + 1);
  SourisImage(c, QEvent::MouseButtonRelease, 0);
}

TEST_F(KitListeTriee, SansParseurTaperNeDeplacePasLaSelection) {
  TZytStringList& l = triee->Liste();
  Clic(l, Centre(l, 1, 3));
  Taper(l, QStringLiteral("ab"));
  EXPECT_EQ(l.LigneSelectionnee(1), 3);
  EXPECT_EQ(l.NombreLignesSelectionnees(), 1);
}

class KitHintCellule : public FixtureListe {
 protected:
  std::vector<QString> hints;
  void SetUp() override {
    FixtureListe::SetUp();
    HookHintApplication = [this](const QString& t, QPoint, QWidget*) { hints.push_back(t); };
  }
  void TearDown() override {
    // The hook captures this fixture, so it must be cleared before hints goes away.
    HookHintApplication = nullptr;
    FixtureListe::TearDown();
  }
};

// A text narrower than its column less 4 shows nothing outside Toujours;
// position 1 in {1, 3} always shows; moving within one cell asks once.
TEST_F(KitHintCellule, TexteCoupeSeulementOuToujours) {
  auto& l = Creer<TZytStringList>(400, 154);
  l.AjouterColonne("A", 60, nullptr, nullptr, nullptr, nullptr, "");
  l.AjouterColonne("B", 60, nullptr, nullptr, nullptr, nullptr, "");
  l.SetFixedCols(0);
  l.ActualiserLignes(5, 0, 0);
  int demandes = 0;
  QString texte = QStringLiteral("court");
  TTexteCellule cellule = [&](TZytStringList& liste, std::int32_t position, std::int32_t, String& nom) {
    ++demandes;
    // The text travels through the list's Hint, while the column's name goes back through nom.
    liste.Hint = texte;
    liste.NomColonneALaPosition(position, nom);
  };
  const std::set<int> toujours{1, 3};
  // Centre counts columns from 0 and rows from the title, so b is position 2, outside toujours,
  // and a is position 1, inside it.
  const QPoint b = Centre(l, 1, 2), a = Centre(l, 0, 2);
  EXPECT_EQ(HintCelluleTronquee(l, {}, b.x(), b.y(), cellule, toujours), 0);
  EXPECT_EQ(l.Hint, QString());
  EXPECT_EQ(hints, std::vector<QString>{QString()});
  EXPECT_EQ(HintCelluleTronquee(l, {}, a.x(), a.y(), cellule, toujours), 2);
  EXPECT_EQ(hints.back(), QStringLiteral("court"));
  EXPECT_EQ(HintCelluleTronquee(l, {}, a.x() + 3, a.y() + 2, cellule, toujours), 2);
  // One request for b and one for a. The third call stayed within a's cell and reused its answer.
  EXPECT_EQ(demandes, 2);
  // A text wider than its column shows at any position.
  texte = QString(40, QLatin1Char('w'));
  EXPECT_EQ(HintCelluleTronquee(l, {}, b.x(), b.y(), cellule, toujours), 2);
  EXPECT_EQ(hints.back(), texte);
  EXPECT_EQ(DerniereCelluleHint(), (std::pair<std::int32_t, std::int32_t>{2, 2}));
  // Over a title, or with hints off: nothing, and the last cell forgotten.
  EXPECT_EQ(HintCelluleTronquee(l, {}, b.x(), Centre(l, 1, 0).y(), cellule, toujours), 0);
  EXPECT_EQ(DerniereCelluleHint(), (std::pair<std::int32_t, std::int32_t>{0, 0}));
  l.ShowHint = false;
  EXPECT_EQ(HintCelluleTronquee(l, {}, a.x(), a.y(), cellule, toujours), 0);
}

}  // namespace
