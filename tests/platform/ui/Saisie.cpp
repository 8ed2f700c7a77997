// What a person types and clicks: texts at the edge, the password field,
// links, the form-level keys.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <QHelpEvent>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/ui/ChampMotDePasse.h"
#include "platform/ui/ClavierForme.h"
#include "platform/ui/Liens.h"
#include "platform/ui/TexteQt.h"
#include "support/Processus.h"

namespace {

// Typed as a keyboard gives them: one key event per character, with its text.
void Taper(QWidget* cible, const QString& texte) {
  // Each character goes as a press and then a release. The key code is Qt::Key_unknown, so the
  // event's text alone says what was typed; this lets characters such as œ or the Greek omega be
  // typed without a key of their own.
  for (QChar c : texte)
    for (auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent touche(type, Qt::Key_unknown, Qt::NoModifier, QString(c));
      // sendEvent delivers at once and does not take ownership, so the event can live on the stack
      // and the widget has handled the whole text when Taper returns.
      QApplication::sendEvent(cible, &touche);
    }
}

TEST(Textes, LesCaracteresDe1252FontLAllerRetour) {
  const String texte = "é œ €"_cp;
  EXPECT_EQ(VersQString(texte), QString::fromUtf16(u"\u00e9 \u0153 \u20ac"));
  EXPECT_EQ(DepuisQString(VersQString(texte)), texte);
  // The String holds one byte per character: é, space, œ, space, €, so œ is at index 2 and € at
  // index 4. Latin-1 has control codes at 0x9C and 0x80, so a conversion that took the page for
  // Latin-1 would fail here.
  EXPECT_EQ(std::uint8_t(texte[2]), 0x9C);
  EXPECT_EQ(std::uint8_t(texte[4]), 0x80);
}

// Typed into a field: the three come back unchanged, and a character that
// Windows-1252 lacks is refused as it is typed, never stored as "?".
TEST(Textes, ChampRefuseAlaFrappeCeQue1252NAPas) {
  QLineEdit champ;
  // QLineEdit does not own its validator; the field passed as parent is what frees it.
  champ.setValidator(new TValidateurCp1252(&champ));
  champ.show();
  Taper(&champ, VersQString("é œ €"_cp));
  EXPECT_EQ(DepuisQString(champ.text()), "é œ €"_cp);
  Taper(&champ, QString(QChar(0x03A9)));  // Greek omega
  EXPECT_EQ(DepuisQString(champ.text()), "é œ €"_cp);
  EXPECT_EQ(champ.text().indexOf('?'), -1);
}

TEST(Textes, CleSansTexteMontreLaCleEtLaJournaliseUneFois) {
  std::vector<String> lignes;
  // The lambda keeps a reference to the local lignes, so the log function has to be withdrawn
  // before this test returns.
  DefinirJournalUi([&](const String& l) { lignes.push_back(l); });
  DefinirTraducteurUi([](const String& cle, String& texte) {
    // Returning false means the key has no text; TexteCle then gives back the key itself and logs
    // it.
    if (cle != "Fermer") return false;
    texte = "Fermer la fenêtre"_cp;
    return true;
  });
  // A key of its own on each run: a process logs a missing key once, so a
  // repeated run would find the key already logged.
  static int tour = 0;
  const std::string cle = "CleInconnueDeTest" + std::to_string(++tour);
  EXPECT_EQ(TexteCle("Fermer"), VersQString("Fermer la fenêtre"_cp));
  EXPECT_EQ(TexteCle(cle.c_str()), QString::fromStdString(cle));
  // The same call again must give the same result but add no line: the last check expects exactly
  // one line for the two calls.
  EXPECT_EQ(TexteCle(cle.c_str()), QString::fromStdString(cle));
  DefinirTraducteurUi(nullptr);
  DefinirJournalUi(nullptr);
  EXPECT_EQ(lignes, (std::vector<String>{"Clé de traduction sans texte : "_cp + String(cle)}));
}

TEST(ChampMotDePasse, MasqueSansCopieNiCoupeNiMenuEtVideALaFermeture) {
  QWidget fenetre;
  auto* champ = new TChampMotDePasse(&fenetre);
  fenetre.show();
  // A known text on the clipboard makes a copy or a cut that gets through visible, since it would
  // replace "avant".
  QApplication::clipboard()->setText("avant");
  champ->setFocus();
  QTest::keyClicks(champ, "secret");
  EXPECT_EQ(champ->MotDePasse(), "secret");
  EXPECT_EQ(champ->displayText(), "******");
  champ->selectAll();
  champ->copy();
  // copy() above tries the method itself; the key sequences go through the field's key handling,
  // which is another way to the clipboard. The cut must also leave the selected text in place,
  // which the check of MotDePasse shows.
  QTest::keySequence(champ, QKeySequence::Copy);
  QTest::keySequence(champ, QKeySequence::Cut);
  EXPECT_EQ(QApplication::clipboard()->text(), "avant");
  EXPECT_EQ(champ->MotDePasse(), "secret");
  EXPECT_EQ(champ->contextMenuPolicy(), Qt::NoContextMenu);
  // What assistive software reads is the mask, never the text.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(champ);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Value), "******");
  if (QAccessibleTextInterface* texte = accessible->textInterface())
    EXPECT_EQ(texte->text(0, 6).indexOf("secret"), -1);
  EXPECT_FALSE(champ->dragEnabled());
  // The window is on the stack and close() does not destroy it, so its child field can still be
  // read afterwards. The password must go at closing, not merely when the widget is destroyed.
  fenetre.close();
  EXPECT_EQ(champ->MotDePasse(), "");
  EXPECT_FALSE(champ->isUndoAvailable()) << "the closed field keeps the password in its undo history";
}

// A run that typed a password leaves it nowhere a person or a log reads:
// the program's standard output and error, the window layers' log.
TEST(ChampMotDePasse, UneSaisieNeLaisseLeMotDePasseNullePart) {
  // This test plays two parts. Without the variable it starts this same program again with the
  // variable set; with it, it is the child that types the password and returns before the parent's
  // part.
  const char* motDePasse = std::getenv("VR_ESSAI_MOT_DE_PASSE");
  if (motDePasse) {
    DefinirJournalUi([](const String& l) { std::fprintf(stderr, "journal : %s\n", l.c_str()); });
    QWidget fenetre;
    auto* champ = new TChampMotDePasse(&fenetre);
    fenetre.show();
    champ->setFocus();
    QTest::keyClicks(champ, motDePasse);
    // The right click and the tooltip event go to the field while it still holds the password, so
    // that anything they make it write lands in the output the parent searches.
    QTest::mouseClick(champ, Qt::RightButton);
    QHelpEvent bulle(QEvent::ToolTip, QPoint(2, 2), champ->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(champ, &bulle);
    // Shows that the password really reached the field. A failure here gives the child a non-zero
    // exit code, which the parent checks.
    EXPECT_EQ(champ->MotDePasse(), motDePasse);
    fenetre.close();
    DefinirJournalUi(nullptr);
    return;
  }
  const std::string secret = "Sesame-ouvre-toi-4711";
  // The filter limits the child to this one test. The shard variables are set back to a single
  // shard: a child that inherited the parent's sharding could skip the test, exit with 0 and prove
  // nothing.
  test_processus::TProcessus enfant("saisie", std::filesystem::read_symlink("/proc/self/exe").string(),
                                    {"--gtest_filter=ChampMotDePasse.UneSaisieNeLaisseLeMotDePasseNullePart"},
                                    {"GTEST_TOTAL_SHARDS=1", "GTEST_SHARD_INDEX=0", "VR_ESSAI_MOT_DE_PASSE=" + secret});
  ASSERT_TRUE(enfant.Demarre());
  ASSERT_EQ(enfant.AttendreFin(), 0) << enfant.Journal();
  EXPECT_EQ(enfant.Journal().find(secret), std::string::npos) << enfant.Journal();
}

TEST(Liens, SeulsHttpEtHttpsPartentEnUnArgument) {
  std::vector<QUrl> ouverts;
  std::vector<String> lignes;
  // The opener is replaced by one that records the address and reports success, so that the links
  // accepted here can be counted.
  DefinirOuvreurLiens([&](const QUrl& url) {
    ouverts.push_back(url);
    return true;
  });
  DefinirJournalUi([&](const String& l) { lignes.push_back(l); });
  EXPECT_TRUE(OuvrirLien("https://exemple.test/page?a=1"));
  EXPECT_TRUE(OuvrirLien("http://exemple.test/"));
  for (const char* refuse : {"file:///etc/passwd", "javascript:alert(1)", "ftp://exemple.test/", "exemple.test",
                             "mailto:a@exemple.test", "https://", "; rm -rf /"})
    EXPECT_FALSE(OuvrirLien(refuse)) << refuse;
  EXPECT_TRUE(OuvrirLien("mailto:support@exemple.test", true));
  EXPECT_FALSE(OuvrirLien("https://exemple.test/", true)) << "an e-mail label opens mail only";
  ::setenv("VR_LIENS_DESACTIVES", "1", 1);
  // The variable is set after links have already been opened, so it must count at the next call.
  // It is removed straight after because the environment is shared by the whole process.
  EXPECT_FALSE(OuvrirLien("https://exemple.test/"));
  ::unsetenv("VR_LIENS_DESACTIVES");
  DefinirOuvreurLiens(nullptr);
  DefinirJournalUi(nullptr);
  // Three links got through: https, http and the mailto given with true. An assertion, because
  // ouverts[0] is read next.
  ASSERT_EQ(ouverts.size(), 3u);
  EXPECT_EQ(ouverts[0].toString(), "https://exemple.test/page?a=1");
  // One line for each refusal: seven from the loop, one for https where mail was asked for, one
  // while links were disabled, 7 + 1 + 1 = 9.
  EXPECT_EQ(lignes.size(), 9u);
}

// The form's keys run before the focused control: Enter to the default
// button, Escape to the cancel one, accelerators with Alt always and plain
// where the focused control takes no characters.
class Forme : public ::testing::Test {
 protected:
  QWidget forme;
  QPushButton* ok = new QPushButton("&Valider");
  QPushButton* annuler = new QPushButton("Annuler");
  QPushButton* autre = new QPushButton("&Rechercher");
  QLineEdit* champ = new QLineEdit;
  // Members are built in declaration order, so forme has to stay declared above the object that
  // receives it.
  TClavierForme* clavier = new TClavierForme(forme);
  int oks = 0, annulations = 0, recherches = 0;

  void SetUp() override {
    // The buttons and the field are created without a parent; adding them to a layout installed on
    // forme makes them its children, and it frees them.
    auto* disposition = new QVBoxLayout(&forme);
    for (QWidget* w : std::initializer_list<QWidget*>{champ, ok, annuler, autre}) disposition->addWidget(w);
    clavier->BoutonParDefaut = ok;
    clavier->BoutonAnnuler = annuler;
    QObject::connect(ok, &QPushButton::clicked, [this] { ++oks; });
    QObject::connect(annuler, &QPushButton::clicked, [this] { ++annulations; });
    QObject::connect(autre, &QPushButton::clicked, [this] { ++recherches; });
    forme.show();
    // A widget gets the keyboard focus only in the active window, and the tests below rely on
    // setFocus.
    QApplication::setActiveWindow(&forme);
  }
};

TEST_F(Forme, EntreeEtEchapVontAuxBoutonsDeLaForme) {
  champ->setFocus();
  QTest::keyClick(champ, Qt::Key_Return);
  QTest::keyClick(champ, Qt::Key_Escape);
  EXPECT_EQ(oks, 1);
  EXPECT_EQ(annulations, 1);
}

TEST_F(Forme, LettreSimpleSeulementHorsDesChampsDeTexte) {
  champ->setFocus();
  QTest::keyClick(champ, Qt::Key_R);
  EXPECT_EQ(recherches, 0) << "a field that takes characters lost its letter";
  EXPECT_EQ(champ->text(), "r");
  QTest::keyClick(champ, Qt::Key_R, Qt::AltModifier);
  EXPECT_EQ(recherches, 1) << "Alt+letter did not reach the form's routine at once";
  // A QPushButton answers its own mnemonic with an animated click whose signal comes about 100 ms
  // later. Running the event loop for 150 ms lets such a second click show up in the count.
  QTest::qWait(150);
  EXPECT_EQ(recherches, 1) << "Qt's own mnemonic clicked a second time";
  // A button takes no characters, so with the focus there the plain letter is an accelerator and
  // the count goes from 1 to 2.
  annuler->setFocus();
  QTest::keyClick(annuler, Qt::Key_R);
  EXPECT_EQ(recherches, 2);
}

TEST_F(Forme, ApercuDeLaFormePasseAvant) {
  // Returning true marks the key as handled: Enter then stops here and the default button, which
  // would otherwise be clicked, keeps its count at 0.
  clavier->SurTouche = [](QKeyEvent& touche) { return touche.key() == Qt::Key_Return; };
  champ->setFocus();
  QTest::keyClick(champ, Qt::Key_Return);
  EXPECT_EQ(oks, 0);
}

}  // namespace
