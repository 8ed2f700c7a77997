// The skinned memos: limits on typing and pasting that never lose the
// user's text, the multi-line insert cut to the limits, replacing the text
// without OnChange, the skinned bars kept in step, and the edit menu (its
// place and its items' states).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTest>
#include <QWheelEvent>

#include "kernel/system/Dialogues.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/Memos.h"
#include "ui/skin/SaisiesPack.h"

namespace {

// Records the messages shown instead of showing them.
class MessagesRetenus {
 public:
  MessagesRetenus() {
    ancien_ = HookAfficherMessage;
    HookAfficherMessage = [this](bool, const String& texte, const String&, std::uint8_t, std::uint8_t, TObject*,
                                 bool) {
      textes.push_back(texte);
      return std::int32_t(mrOk);
    };
  }
  ~MessagesRetenus() { HookAfficherMessage = ancien_; }
  std::vector<String> textes;

 private:
  THookAfficherMessage ancien_;
};

class MemoLimites : public ::testing::Test {
 protected:
  void SetUp() override {
    panneau.resize(200, 120);
    panneau.show();
    memo().setFocus();
  }
  TMemoArrondi& memo() { return panneau.Memo(); }
  void Texte(const char* texte) { RemplacerTexteMemo(panneau, texte); }
  QString Lu() { return memo().toPlainText(); }
  // The caret at a line and column, or a selection up to a column.
  void Curseur(int ligne, int colonne, int jusqua = -1) {
    QTextCursor c(memo().document()->findBlockByNumber(ligne));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, colonne);
    if (jusqua >= 0) c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, jusqua - colonne);
    memo().setTextCursor(c);
  }
  void Coller(const QString& texte) {
    QApplication::clipboard()->setText(texte);
    memo().paste();
  }
  TSVSkinMemoScrollBars panneau;
  MessagesRetenus messages;
};

TEST_F(MemoLimites, EntreeSurLaDerniereLigneAutoriseeDitLaLimiteEtNeChangeRien) {
  memo().NombreMaxLignes = 3;
  Texte("un\ndeux\ntrois");
  Curseur(2, 2);
  QTest::keyClick(&memo(), Qt::Key_Return);
  EXPECT_EQ(Lu(), "un\ndeux\ntrois");
  EXPECT_EQ(messages.textes, std::vector<String>{"3 lignes maximum."});
  EXPECT_EQ(memo().textCursor().position(), QString("un\ndeux\ntrois").size());  // end of its line
  // On the first line the caret only moves to the next.
  Curseur(0, 1);
  QTest::keyClick(&memo(), Qt::Key_Return);
  EXPECT_EQ(Lu(), "un\ndeux\ntrois");
  EXPECT_EQ(messages.textes.size(), 1u);
  EXPECT_EQ(memo().textCursor().blockNumber(), 1);
  EXPECT_EQ(memo().textCursor().positionInBlock(), 0);
  // Below the limit Enter breaks the line.
  Texte("un\ndeux");
  Curseur(0, 2);
  QTest::keyClick(&memo(), Qt::Key_Return);
  EXPECT_EQ(Lu(), "un\n\ndeux");
}

TEST_F(MemoLimites, AuDelaDesCaracteresParLigneLaFrappeEstIgnoreeEtLaJonctionRefusee) {
  memo().NombreMaxCaracteresParLigne = 10;
  Texte("abcdefghij\nabcdef\nghijk");
  Curseur(0, 10);
  QTest::keyClick(&memo(), Qt::Key_K);
  EXPECT_EQ(Lu(), "abcdefghij\nabcdef\nghijk");
  EXPECT_TRUE(messages.textes.empty());  // silently
  Curseur(1, 6);
  QTest::keyClick(&memo(), Qt::Key_Delete);
  EXPECT_EQ(Lu(), "abcdefghij\nabcdef\nghijk");
  EXPECT_EQ(messages.textes, std::vector<String>{"10 caractères maximum par ligne."_cp});
  Curseur(2, 0);
  QTest::keyClick(&memo(), Qt::Key_Backspace);  // the same join from the other side: silently refused
  EXPECT_EQ(Lu(), "abcdefghij\nabcdef\nghijk");
  EXPECT_EQ(messages.textes.size(), 1u);
  // A character replacing a selection fits.
  Curseur(0, 0, 1);
  QTest::keyClick(&memo(), Qt::Key_Z);
  EXPECT_EQ(Lu(), "zbcdefghij\nabcdef\nghijk");
  // Joins that fit are made.
  Texte("abc\ndef");
  Curseur(0, 3);
  QTest::keyClick(&memo(), Qt::Key_Delete);
  EXPECT_EQ(Lu(), "abcdef");
}

// The memo's own properties, set on the panel, act on typing and on the
// layout of the lines.
TEST_F(MemoLimites, LesProprietesDuMemoPoseesSurLePanneauAgissentSurLaFrappeEtLesLignes) {
  EXPECT_TRUE(panneau.WantReturns());
  EXPECT_FALSE(panneau.WantTabs());
  EXPECT_TRUE(panneau.WordWrap());
  struct TCas {
    void (TSVSkinMemoScrollBars::*poser)(bool);
    bool valeur;
    Qt::Key touche;
    const char* attendu;
  };
  const TCas frappes[] = {
      {&TSVSkinMemoScrollBars::SetWantReturns, true, Qt::Key_Return, "ab\n"},
      {&TSVSkinMemoScrollBars::SetWantReturns, false, Qt::Key_Return, "ab"},
      {&TSVSkinMemoScrollBars::SetWantTabs, true, Qt::Key_Tab, "ab\t"},
      {&TSVSkinMemoScrollBars::SetWantTabs, false, Qt::Key_Tab, "ab"},
  };
  for (const TCas& cas : frappes) {
    SCOPED_TRACE(cas.attendu);
    (panneau.*cas.poser)(cas.valeur);
    Texte("ab");
    Curseur(0, 2);
    QTest::keyClick(&memo(), cas.touche);
    EXPECT_EQ(Lu(), cas.attendu);
  }
  // A long line wraps at the width unless WordWrap is off or a horizontal
  // bar is asked.
  const QString mots = QString("mot ").repeated(40);
  const auto lignes = [&] {
    const QTextBlock bloc = memo().document()->firstBlock();
    return qRound(memo().document()->documentLayout()->blockBoundingRect(bloc).height() / QFontMetricsF(memo().font()).lineSpacing());
  };
  struct TRetour {
    bool wordWrap;
    TMemoArrondi::TScrollStyle barres;
    bool plusieursLignes;
  };
  for (const TRetour& cas : {TRetour{true, TMemoArrondi::ssVertical, true}, TRetour{false, TMemoArrondi::ssVertical, false},
                             TRetour{true, TMemoArrondi::ssBoth, false}}) {
    SCOPED_TRACE(testing::Message() << cas.wordWrap << " " << int(cas.barres));
    panneau.SetWordWrap(cas.wordWrap);
    panneau.SetScrollBars(cas.barres);
    RemplacerTexteMemo(panneau, DepuisQString(mots));
    EXPECT_EQ(lignes() > 1, cas.plusieursLignes);
  }
  // The alignment places a short line at the left, the centre or the right.
  panneau.SetWordWrap(true);
  panneau.SetScrollBars(TMemoArrondi::ssNone);
  Texte("ab");
  struct TPlace {
    TAlignmentTexte alignement;
    double minimum, maximum;  // of the line's start, as a share of the width
  };
  for (const TPlace& cas : {TPlace{TAlignmentTexte::taLeftJustify, 0, 0.1}, TPlace{TAlignmentTexte::taCenter, 0.35, 0.5},
                            TPlace{TAlignmentTexte::taRightJustify, 0.75, 1}}) {
    panneau.SetAlignment(cas.alignement);
    EXPECT_EQ(panneau.Alignment(), cas.alignement);
    memo().document()->firstBlock().layout()->clearLayout();
    memo().viewport()->update();
    QApplication::processEvents();
    QTextCursor debut(memo().document());
    const double x = double(memo().cursorRect(debut).x()) / memo().viewport()->width();
    EXPECT_GE(x, cas.minimum) << int(cas.alignement);
    EXPECT_LE(x, cas.maximum) << int(cas.alignement);
  }
}

TEST_F(MemoLimites, UnCollageRefuseNeChangeRienMemeAvecUneSelection) {
  memo().NombreMaxCaracteresParLigne = 10;
  const String refus =
      "Collage impossible : le nombre de caractères du presse-papier excède celui autorisé sur une ligne."_cp;
  for (int fin : {-1, 3}) {
    messages.textes.clear();
    Texte("abcde");
    Curseur(0, 1, fin);  // the caret after "a", or "bc" selected
    Coller("12345678");
    EXPECT_EQ(Lu(), "abcde") << fin;  // the selection is not lost
    EXPECT_EQ(messages.textes, std::vector<String>{refus}) << fin;
  }
  // What fits goes in place of the selection, the caret after it.
  Texte("abcde");
  Curseur(0, 1, 3);
  Coller("1234567");
  EXPECT_EQ(Lu(), "a1234567de");
  EXPECT_EQ(memo().textCursor().position(), 8);
  // Pasting forbidden: nothing at all.
  messages.textes.clear();
  memo().InterdireEvenementColler = true;
  Texte("abc");
  Curseur(0, 3);
  Coller("x");
  EXPECT_EQ(Lu(), "abc");
  EXPECT_TRUE(messages.textes.empty());
}

TEST_F(MemoLimites, UnCollageDePlusieursLignesEstCoupeAuxLimites) {
  struct Cas {
    std::uint32_t lignes, caracteres, longueur;
    const char* avant;
    int colonne;
    const char* colle;
    const char* apres;
  };
  for (const Cas c : {Cas{3, 10, 0, "abc\nfin", 3, "1234567890XY\nseconde ligne\ntroisieme\nquatrieme", "abc1234567\nseconde li\nfin"},
                      Cas{0, 10, 0, "ab--cd", 2, "12345\n67890123\nXYZ", "ab12345\n67890123\nXYZ--cd"},
                      Cas{2, 0, 0, "x", 1, "a\nb\nc\nd", "xa\nb"},
                      Cas{0, 0, 8, "abcde", 5, "123\n456", "abcde123"}}) {
    memo().NombreMaxLignes = c.lignes;
    memo().NombreMaxCaracteresParLigne = c.caracteres;
    memo().MaxLength = c.longueur;
    Texte(c.avant);
    Curseur(0, c.colonne);
    Coller(QString::fromLatin1(c.colle));
    EXPECT_EQ(Lu(), QString::fromLatin1(c.apres)) << c.colle;
  }
  EXPECT_TRUE(messages.textes.empty());
}

TEST_F(MemoLimites, RemplacerTexteMemoNeLevePasOnChange) {
  int changements = 0;
  panneau.OnChange = [&](TSVSkinMemoScrollBars& p) {
    EXPECT_EQ(&p, &panneau);
    ++changements;
  };
  RemplacerTexteMemo(panneau, "un texte");
  RemplacerLignesMemo(panneau, {"une", "deux"});
  EXPECT_EQ(changements, 0);
  EXPECT_EQ(Lu(), "une\ndeux");
  panneau.SetTexte("autre");
  EXPECT_EQ(changements, 1);
}

TEST_F(MemoLimites, LesEvenementsDuMemoArriventAvecLePanneauCommeEmetteur) {
  std::vector<std::string> vus;
  const auto noter = [&](const char* nom) {
    return [&vus, nom, this](TSVSkinMemoScrollBars& p) {
      EXPECT_EQ(&p, &panneau);
      vus.push_back(nom);
    };
  };
  panneau.OnClick = noter("clic");
  panneau.OnExit = noter("sortie");
  panneau.OnKeyDown = [&](TSVSkinMemoScrollBars& p, QKeyEvent& t) {
    EXPECT_EQ(&p, &panneau);
    vus.push_back("touche " + std::to_string(t.key() == Qt::Key_X));
  };
  QTest::keyClick(&memo(), Qt::Key_X);
  QTest::mouseClick(memo().viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  QFocusEvent sortie(QEvent::FocusOut);
  QApplication::sendEvent(&memo(), &sortie);
  EXPECT_EQ(vus, (std::vector<std::string>{"touche 1", "clic", "sortie"}));
}

TEST_F(MemoLimites, LesBarresSuiventLeTexteEtRestentVisiblesInactivesSurDemande) {
  panneau.SetScrollBars(TMemoArrondi::ssVertical);
  Texte("une ligne");
  EXPECT_FALSE(panneau.BarreVerticale().isVisible());
  EXPECT_EQ(memo().width(), panneau.width() - 2);
  panneau.SetScrollBarsTjsVisible(true);
  EXPECT_TRUE(panneau.BarreVerticale().isVisible());
  EXPECT_FALSE(panneau.BarreVerticale().isEnabled());
  // Many lines: the bar is useful, with a page of the visible lines + 1.
  panneau.SetScrollBarsTjsVisible(false);
  // Both bars: a long line and more lines than fit show both.
  panneau.SetScrollBars(TMemoArrondi::ssBoth);
  Texte("une ligne bien plus longue que la largeur du cadre qui la montre\n2\n3\n4\n5\n6\n7\n8\n9");
  EXPECT_TRUE(panneau.BarreVerticale().isVisible());
  EXPECT_TRUE(panneau.BarreHorizontale().isVisible());
  EXPECT_EQ(memo().height(), panneau.height() - 2 - panneau.BarreHorizontale().height());
  panneau.SetScrollBars(TMemoArrondi::ssVertical);
  EXPECT_FALSE(panneau.BarreHorizontale().isVisible());
  std::vector<String> lignes(40, "ligne");
  RemplacerLignesMemo(panneau, lignes);
  ASSERT_TRUE(panneau.BarreVerticale().isVisible());
  EXPECT_TRUE(panneau.BarreVerticale().isEnabled());
  EXPECT_EQ(panneau.BarreVerticale().PageSize(), memo().LignesVisibles() + 1);
  EXPECT_EQ(panneau.BarreVerticale().Max(), 40);
  EXPECT_EQ(memo().width(), panneau.width() - 2 - panneau.BarreVerticale().width());
  // Moving the bar scrolls the memo.
  QTest::mouseClick(&panneau.BarreVerticale(), Qt::LeftButton, {},
                    panneau.BarreVerticale().FlecheFin().center());
  EXPECT_EQ(memo().verticalScrollBar()->value(), 1);
}

// The items of an edit menu: caption and state.
std::vector<std::pair<QString, bool>> Items(const QMenu& menu) {
  std::vector<std::pair<QString, bool>> items;
  for (const QAction* a : menu.actions())
    if (!a->isSeparator()) items.emplace_back(a->text(), a->isEnabled());
  return items;
}

TEST(SkinMemo, SansBarreQuandToutTientPuisUnePageDesLignesVisiblesPlusUne) {
  QWidget fond;
  fond.resize(300, 300);
  TSVSkinMemo* memo = new TSVSkinMemo(&fond);
  auto* barre = new TSVbsSkinScrollBar(&fond);
  const int h = int(std::ceil(QFontMetricsF(memo->font()).lineSpacing()));
  memo->setGeometry(0, 0, 200, 4 * h);
  memo->SetVScrollBar(barre);
  fond.show();
  ASSERT_EQ(memo->LignesVisibles(), 4);
  memo->setPlainText("1\n2\n3\n4");
  EXPECT_FALSE(barre->isVisible());
  memo->setPlainText("1\n2\n3\n4\n5");
  ASSERT_TRUE(barre->isVisible());
  EXPECT_EQ(barre->PageSize(), 5);
  EXPECT_EQ(barre->Max(), 5);
  // The bar drives the memo; the wheel moves one line a notch.
  memo->setPlainText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
  QTest::mouseClick(barre, Qt::LeftButton, {}, barre->FlecheFin().center());
  EXPECT_EQ(memo->PremiereLigneVisible(), 1);
  QWheelEvent roue(QPointF(10, 10), memo->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -360), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(memo->viewport(), &roue);
  EXPECT_EQ(memo->PremiereLigneVisible(), 2);
  EXPECT_EQ(barre->Position(), 2);
  memo->hide();
  EXPECT_FALSE(barre->isVisible());
}

TEST(SkinMemo, LeMenuDuClavierSOuvreAuCentreEtLaLectureSeuleNActiveQueCopier) {
  TSVSkinMemo memo;
  memo.resize(200, 100);
  memo.move(300, 300);
  memo.setPlainText("un texte");
  memo.setReadOnly(true);
  memo.show();
  QApplication::clipboard()->setText("presse-papiers");
  QTextCursor c = memo.textCursor();
  c.setPosition(0);
  c.setPosition(2, QTextCursor::KeepAnchor);
  memo.setTextCursor(c);
  QContextMenuEvent clavier(QContextMenuEvent::Keyboard, memo.rect().center(), memo.mapToGlobal(memo.rect().center()));
  QApplication::sendEvent(&memo, &clavier);
  ASSERT_NE(memo.MenuContextuel(), nullptr);
  EXPECT_EQ(memo.MenuContextuel()->pos(), memo.mapToGlobal(memo.rect().center()));
  using I = std::vector<std::pair<QString, bool>>;
  EXPECT_EQ(Items(*memo.MenuContextuel()), (I{{"Annuler", false}, {"Couper", false}, {"Copier", true},
                                               {"Coller", false}, {"Supprimer", false},
                                               {VersQString("Sélectionner tout"_cp), true}}));
  memo.MenuContextuel()->hide();
  memo.selectAll();
  QApplication::sendEvent(&memo, &clavier);
  EXPECT_EQ(Items(*memo.MenuContextuel()).back().second, false);  // all selected already
  // An editable memo: paste follows the clipboard, select all needs some text.
  memo.MenuContextuel()->hide();
  memo.setReadOnly(false);
  memo.clear();
  QApplication::sendEvent(&memo, &clavier);
  EXPECT_EQ(Items(*memo.MenuContextuel())[3], (std::pair<QString, bool>{"Coller", true}));
  EXPECT_EQ(Items(*memo.MenuContextuel()).back().second, false);  // empty text
  memo.MenuContextuel()->hide();
}

// A field of one line built on a memo, and the trace memo, show their text
// as far from their border as the edit beside them does, not against it.
TEST(MargeTexte, LeTexteDUnMemoSEcarteDuBordCommeCeluiDUneSaisie) {
  // The first column, from the left, that holds a dark pixel of the text.
  auto encreGauche = [](QWidget& w) {
    const QImage image = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y) {
        const QRgb p = image.pixel(x, y);
        if (std::max({qRed(p), qGreen(p), qBlue(p)}) < 128) return x;
      }
    return -1;
  };
  TSVbsSkinEdit saisie;
  saisie.resize(200, 21);
  saisie.SetText("Wq");
  saisie.show();
  const int reference = encreGauche(saisie);
  ASSERT_GT(reference, 2);

  TSVSkinMemoScrollBars champ;
  champ.Memo().NombreMaxLignes = 1;
  champ.Memo().SetWordWrap(false);
  champ.resize(200, 21);
  RemplacerTexteMemo(champ, "Wq");
  champ.show();
  TSVSkinMemo trace;
  trace.resize(200, 21);
  trace.setPlainText("Wq");
  trace.show();
  for (auto [nom, memo] : {std::pair<const char*, QWidget*>{"champ d'une ligne", &champ}, {"memo de trace", &trace}})
    EXPECT_NEAR(encreGauche(*memo), reference, 1) << nom;
}

}  // namespace
