// The pack's text and holding stand-ins: the combo box's list width by its
// items, the edit's menu states and caret on leaving, the masks translated
// into Qt's, the password field, the value panel's edit rectangle, the
// slider's ground from the skin, the colour dialog, and the scroll bar's
// range and disabled look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>

#include "platform/ui/TexteQt.h"
#include "ui/skin/PanneauxPack.h"
#include "ui/skin/SaisiesPack.h"
#include "ui/skin/SkinData.h"

namespace {

// Takes one combo through a short list, a long one and a choice by click. The list is a separate
// widget that exists only while dropped down, so it is fetched again after each DeroulerListe.
TEST(ComboSkin, LaListeSuitLaLargeurDesItemsAvecAutoListSize) {
  QWidget fond;
  fond.resize(400, 300);
  auto* combo = new TSVbsSkinComboBox(&fond);
  combo->setGeometry(10, 10, 150, 17);
  combo->AutoListSize = true;
  fond.show();
  combo->Items = {"un", "deux", "trois"};
  combo->DeroulerListe();
  ASSERT_NE(combo->ListeDeroulee(), nullptr);
  EXPECT_EQ(combo->ListBoxWidth, 0);
  // The three short texts need less than the combo's own 150 pixels, so the list keeps that width.
  EXPECT_EQ(combo->ListeDeroulee()->width(), 150);
  EXPECT_FALSE(combo->ListeDeroulee()->Barre().isVisibleTo(combo->ListeDeroulee()));
  combo->FermerListe();

  combo->Items.clear();
  int plusLarge = 0;
  // Measured with the list's own font; another font would give a different expected width.
  const QFontMetrics mesure(combo->PoliceListe());
  for (int i = 0; i < 12; ++i) {
    combo->Items.push_back(QStringLiteral("Un item de liste bien plus large que la boite %1").arg(i * 111));
    plusLarge = std::max(plusLarge, mesure.horizontalAdvance(combo->Items.back()));
  }
  // Twelve items for eight rows make the scroll bar necessary, and its width then counts in the
  // list's.
  combo->DropDownCount = 8;
  combo->DeroulerListe();
  EXPECT_EQ(combo->ListeDeroulee()->width(), plusLarge + 20 + TSVbsSkinComboBox::kLargeurBarreListe);
  EXPECT_TRUE(combo->ListeDeroulee()->Barre().isVisibleTo(combo->ListeDeroulee()));
  // A click on an item chooses it and closes the list.
  int changements = 0;
  combo->OnChange = [&](TSVbsSkinComboBox&) { ++changements; };
  QListWidget& liste = combo->ListeDeroulee()->Liste();
  // Sent to the viewport because visualItemRect gives its rectangle in viewport coordinates.
  QTest::mouseClick(liste.viewport(), Qt::LeftButton, {}, liste.visualItemRect(liste.item(2)).center());
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(changements, 1);
  // Choosing an item has closed the list, so `liste` must not be used from here on.
  EXPECT_EQ(combo->ListeDeroulee(), nullptr);
  combo->Vider();
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_TRUE(combo->Items.empty());
}

// Separators are left out, so a position in this result can differ from the one in menu.actions().
std::vector<std::pair<QString, bool>> Items(const QMenu& menu) {
  std::vector<std::pair<QString, bool>> items;
  for (const QAction* a : menu.actions())
    if (!a->isSeparator()) items.emplace_back(a->text(), a->isEnabled());
  return items;
}

TEST(EditSkin, LeMenuSuitLEtatEtLeCurseurRevientAuDebutEnSortant) {
  QWidget fond;
  fond.resize(300, 100);
  auto* edit = new TSVbsSkinEdit(&fond);
  // Exists to take the focus away from the edit in the last step.
  auto* autre = new QLineEdit(&fond);
  autre->move(0, 50);
  fond.show();
  // With text on the clipboard, paste is enabled for an editable field. When it is disabled below,
  // read-only is therefore the cause.
  QApplication::clipboard()->setText("collable");
  using I = std::vector<std::pair<QString, bool>>;
  const QString tout = VersQString("Sélectionner tout"_cp);
  // Empty text: nothing to select.
  edit->OuvrirMenu(QPoint(50, 50));
  EXPECT_EQ(Items(*edit->MenuContextuel()), (I{{"Annuler", false}, {"Couper", false}, {"Copier", false},
                                               {"Coller", true}, {"Supprimer", false}, {tout, false}}));
  edit->MenuContextuel()->hide();
  // Read-only with a selection: copy only, no paste.
  edit->SetText("bonjour");
  edit->SetReadOnly(true);
  edit->Edition().setSelection(0, 3);
  edit->OuvrirMenu(QPoint(50, 50));
  EXPECT_EQ(Items(*edit->MenuContextuel()), (I{{"Annuler", false}, {"Couper", false}, {"Copier", true},
                                               {"Coller", false}, {"Supprimer", false}, {tout, true}}));
  edit->MenuContextuel()->hide();
  // The menu's items act on the edit.
  edit->SetReadOnly(false);
  edit->Edition().selectAll();
  edit->OuvrirMenu(QPoint(50, 50));
  // Index 5 counts the separators. In Items() the same entry is at 4, so one separator comes
  // before it.
  edit->MenuContextuel()->actions()[5]->trigger();  // "Supprimer"
  EXPECT_EQ(edit->Text(), "");
  edit->MenuContextuel()->hide();
  // Leaving: the caret at the start, nothing selected.
  edit->SetText("bonjour");
  fond.activateWindow();
  // Focus events need an active window. Without this wait, moving the focus might not make the
  // edit see that it was left.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fond));
  edit->Edition().setFocus();
  // Selects from 2 to 5, which leaves the caret away from the start, so the 0 expected afterwards
  // is a real move.
  edit->Edition().setSelection(2, 3);
  autre->setFocus();
  EXPECT_EQ(edit->Edition().cursorPosition(), 0);
  EXPECT_FALSE(edit->Edition().hasSelectedText());
}

struct CasMasque {
  const char* masque;
  const char* qt;
};

class MasqueEdition : public ::testing::TestWithParam<CasMasque> {};

TEST_P(MasqueEdition, LesLettresDuMasqueDesEcransDeviennentCellesDeQt) {
  EXPECT_EQ(MasqueEditionQt(QString::fromLatin1(GetParam().masque)), QString::fromLatin1(GetParam().qt));
}

// The digits swap roles: 9 is optional in the screens' masks and 0 is in Qt's. The leading ! and
// the middle field are dropped, and the last field becomes Qt's blank character. <> becomes !,
// which ends case conversion in Qt. An escaped 9 keeps its backslash, an escaped L loses it as Qt
// gives L no meaning, _ becomes a space, and a plain b gains a backslash because Qt would read it
// as a mask letter.
INSTANTIATE_TEST_SUITE_P(Cas, MasqueEdition,
                         ::testing::Values(CasMasque{"!99 99 99 99 99 99;0;-", "00 00 00 00 00 00;-"},
                                           CasMasque{"!000\\.000\\.000\\.000;1;_", "999.999.999.999;_"},
                                           CasMasque{"LlAaCc", "AaNnXx"}, CasMasque{">LL<ll<>L", ">AA<aa!A"},
                                           CasMasque{"\\9\\L#_", "\\9L# "}, CasMasque{"b", "\\b"}));

TEST(EditSkin, LeMasqueTelephoneNePrendQueDesChiffres) {
  TSVbsSkinMaskEdit edit;
  edit.SetEditMask("!99 99 99 99 99 99;0;-");
  edit.show();
  // The letter is refused without stopping the entry: the digits after it still go in.
  QTest::keyClicks(&edit.Edition(), "01a23");
  QString chiffres = edit.Text();
  // The mask's own spaces are part of the text and are removed first. No - remains, so the blank
  // character is not returned for unfilled places.
  EXPECT_EQ(chiffres.remove(QLatin1Char(' ')), "0123");
}

TEST(EditSkin, LeMotDePasseEstLeChampDuProgramme) {
  TSVbsSkinPasswordEdit edit;
  EXPECT_NE(dynamic_cast<TChampMotDePasse*>(&edit.Edition()), nullptr);
  EXPECT_EQ(edit.Edition().echoMode(), QLineEdit::Password);
  EXPECT_EQ(edit.Edition().contextMenuPolicy(), Qt::NoContextMenu);
}

TEST(PanneauSkin, RectangleEditionSelonLeGenre) {
  TSVbsSkinPanelEdit p;
  p.resize(100, 20);
  // In a panel of 100 by 20, kind 0 starts at (2, 2) and reaches the right and bottom edges. Kind
  // 1 starts one pixel higher and stops one short of the right edge, 2 + 97 = 99. Kind 7 takes the
  // whole panel.
  EXPECT_EQ(p.RectangleEdition(0), QRect(2, 2, 98, 18));
  EXPECT_EQ(p.RectangleEdition(1), QRect(2, 1, 97, 19));
  EXPECT_EQ(p.RectangleEdition(7), QRect(0, 0, 100, 20));
  EXPECT_TRUE(p.font().bold());
}

TEST(CurseurSkin, UnNouveauSkinDonneSonFondEnCouleur0) {
  DemarrerModuleCouleurs();
  // Declared before the slider and so destroyed after it, as the slider is given its address.
  TSVbsSkinData skin;
  skin.ChargerDefaut();
  skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuReference]);
  TSVbsSkinSlider curseur;
  curseur.SVSkinInformations().SetSVSkinData(&skin);
  EXPECT_EQ(curseur.Couleur(), skin.Couleur(0));
  skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[6]);
  // Setting the pointer already held must still refresh the colour. A shortcut for an unchanged
  // pointer would leave the slider with the old ground.
  curseur.SVSkinInformations().SetSVSkinData(&skin);  // the same skin, new colours
  EXPECT_EQ(curseur.Couleur(), skin.Couleur(0));
}

TEST(DialogueCouleur, LaCouleurChoisieRevientSeulementSiAcceptee) {
  for (bool accepter : {true, false}) {
    TSVbsSkinColorDialog dialogue;
    EXPECT_EQ(dialogue.Color, 0x000000u);
    EXPECT_EQ(dialogue.CouleursPerso[11], 0xFFFFFFu);
    // Runs while Execute is waiting on the box, which is the test's chance to pick a colour and
    // answer.
    dialogue.SurBoiteMontree = [accepter](QWidget& boite) {
      auto* qt = boite.findChild<QColorDialog*>();
      ASSERT_NE(qt, nullptr);
      qt->setCurrentColor(QColor(255, 0, 0));
      // Queued so that the answer comes after this callback has returned, and not in the middle of
      // showing the box.
      QMetaObject::invokeMethod(qt, accepter ? "accept" : "reject", Qt::QueuedConnection);
    };
    EXPECT_EQ(dialogue.Execute(), accepter);
    // The colour keeps red in its low byte, so QColor(255, 0, 0) comes back as 0x0000FF. A
    // rejected dialog leaves Color as it was.
    EXPECT_EQ(dialogue.Color, accepter ? 0x0000FFu : 0x000000u);
  }
}

struct CasPlage {
  int min, max, page, position, attendue;
};

class PlageBarre : public ::testing::TestWithParam<CasPlage> {};

TEST_P(PlageBarre, LaPositionResteEntreMinEtMaxMoinsLaPagePlusUn) {
  const CasPlage c = GetParam();
  TSVbsSkinScrollBar barre;
  barre.SetRange(c.min, c.max, c.page, c.position);
  EXPECT_EQ(barre.Position(), c.attendue);
}

// With a page, the last position is max - page + 1: 40 - 9 + 1 = 32, so 35 drops to 32 and 32
// stays. Without a page it is max itself, so 45 gives 40. A page larger than the range would give
// 5 - 10 + 1 = -4, and min wins with 0.
INSTANTIATE_TEST_SUITE_P(Cas, PlageBarre,
                         ::testing::Values(CasPlage{0, 40, 9, 35, 32}, CasPlage{0, 40, 9, 32, 32},
                                           CasPlage{0, 40, 0, 45, 40}, CasPlage{5, 40, 9, 0, 5},
                                           CasPlage{0, 5, 10, 3, 0}));

// A picture of 3 parts side by side: normal grey, thumb blue, disabled red.
QByteArray ImageBarre() {
  QImage image(60, 16, QImage::Format_RGB32);
  QPainter p(&image);
  p.fillRect(0, 0, 20, 16, QColor(200, 200, 200));
  p.fillRect(20, 0, 20, 16, QColor(0, 0, 255));
  p.fillRect(40, 0, 20, 16, QColor(255, 0, 0));
  p.fillRect(40, 0, 3, 16, QColor(0, 128, 0));  // the disabled picture's left end, kept
  p.end();
  QByteArray png;
  // Writes straight into `png`. PNG loses nothing, so the tests can compare exact pixel values.
  QBuffer tampon(&png);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, "PNG");
  return png;
}

TEST(BarreSkin, InactiveElleEtireSonImageInactiveEnGardantSesBouts) {
  for (int mode : {2, 0}) {
    TContenuSkin contenu;
    TDescriptionSkin d;
    d.Nom = "hscrollbar";
    d.Genre = "scrollbar";
    d.Image = "barre";
    // The rectangles are left, top, right, bottom: {20, 0, 40, 16} is the second part, 20 wide and
    // not 40.
    d.Normal = {0, 0, 20, 16};
    d.Client = {20, 0, 40, 16};
    d.InactifDefilement = {40, 0, 60, 16};
    d.ModeRetaillage = mode;
    // The corners at x = 3 and x = 17 mark the ends to keep, leaving the 14 pixels between them to
    // stretch.
    d.CoinHautGauche = {3, 0};
    d.CoinHautDroit = {17, 0};
    d.CoinBasGauche = {3, 16};
    d.CoinBasDroit = {17, 16};
    contenu.Descriptions.push_back(d);
    contenu.Images.push_back({"barre", ImageBarre()});
    TSVbsSkinData skin;
    String erreur;
    ASSERT_TRUE(skin.ChargerContenu(contenu, "essai", erreur)) << erreur;
    TSVbsSkinScrollBar barre(nullptr, TScrollBarKind::sbHorizontal);
    // Ten times the width of the picture. Stretched whole, the green end would cover 30 pixels and
    // not 3, which the pixel at x = 4 would show.
    barre.resize(200, 16);
    barre.SVSkinInformations().SetSVSkinData(&skin);
    // At position 0 the thumb sits at the left, which keeps it clear of the pixel at x = 150 read
    // at the end.
    barre.SetRange(0, 100, 10, 0);
    ASSERT_TRUE(barre.Skinne());
    barre.setEnabled(false);
    const QImage image = barre.grab().toImage();
    if (mode == 2) {
      EXPECT_EQ(image.pixel(100, 8) & 0xFFFFFF, 0xFF0000u);  // stretched across
      EXPECT_EQ(image.pixel(1, 8) & 0xFFFFFF, 0x008000u);    // its left end kept 3 wide
      EXPECT_EQ(image.pixel(4, 8) & 0xFFFFFF, 0xFF0000u);
    } else {
      EXPECT_NE(image.pixel(100, 8) & 0xFFFFFF, 0xFF0000u);  // other modes draw no disabled look
    }
    barre.setEnabled(true);
    // Enabled again, the bar returns to its normal picture: 200 is 0xC8, the grey of the first
    // part.
    EXPECT_EQ(barre.grab().toImage().pixel(150, 8) & 0xFFFFFF, 0xC8C8C8u);
  }
}

}  // namespace
