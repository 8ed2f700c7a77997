// The message frame with check boxes: its texts stacked, the minimum and
// maximum heights, the scroll bar of a long text, the bottom check box,
// the controls added by position and found by name, and the box that
// follows its frame's size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "ui/skin/BoutonSkin.h"
#include "ui/skin/CadreMessage.h"

namespace {

// Drives a message box through its ISVTextesMessage interface and reads the result on the frame's
// own controls. Each fixture test gets a fresh information box; a change of text or of controls
// lays the frame out again at once, and the box takes the frame's size, so positions can be read
// without showing anything. The tests outside the fixture cover a box with another kind of frame,
// a null box, and the captions and buttons of the four message boxes.
class CadreMessage : public ::testing::Test {
 protected:
  std::unique_ptr<TSVInformationNCheckBox> boite = CreerBoiteMessage<TSVInformationNCheckBox>();
  // Bound through boite, so it must stay declared after it: members are initialised in declaration
  // order.
  ISVTextesMessage& textes = boite->Textes();
  // Valid only while the box carries a TFrameNCheckBox; with another frame the cast gives null.
  TFrameNCheckBox& cadre() { return *dynamic_cast<TFrameNCheckBox*>(boite->Cadre()); }
};

TEST_F(CadreMessage, UnMessageCourtSeulTientEnHautDansLaHauteurMinimale) {
  textes.SetMessage(QStringLiteral("Un message court."));
  // The box is never shown, so isVisible would be false for every label; isVisibleTo tells whether
  // the label would appear once the frame does.
  EXPECT_TRUE(cadre().FLabelMessage->isVisibleTo(&cadre()));
  EXPECT_EQ(cadre().FLabelMessage->y(), 0);
  // Labels without text are hidden and take no room, which is why the message starts at 0.
  for (QLabel* l : {cadre().FLabelTitreMessage, cadre().FLabelTitreQuestion, cadre().FLabelMessageQuestion})
    EXPECT_FALSE(l->isVisibleTo(&cadre()));
  EXPECT_EQ(cadre().size(), QSize(418, 118));
  EXPECT_FALSE(cadre().FScrollBar->isVisibleTo(&cadre()));
  EXPECT_EQ(cadre().FLabelMessage->width(), 418 - 30);
  // The box is sized to its frame.
  EXPECT_EQ(boite->ClientHeight(), 118);
  EXPECT_EQ(boite->ClientWidth(), 418);
  // The title comes before the message, 15 pixels under it.
  textes.SetTitreMessage(QStringLiteral("Titre"));
  // The frame fixes the order on screen, not the order of the calls: the title is set second and
  // still takes the top.
  EXPECT_EQ(cadre().FLabelTitreMessage->y(), 0);
  EXPECT_EQ(cadre().FLabelMessage->y(), cadre().FLabelTitreMessage->height() + 15);
}

TEST_F(CadreMessage, UnMessagePlusHautQueLeMaximumMontreLaBarreAvecLeDepassement) {
  QStringList lignes;
  // Sixty lines pass the maximum of 418 as soon as a line is 7 pixels high, so the overflow does
  // not hang on the font.
  for (int i = 0; i < 60; ++i) lignes << QStringLiteral("Ligne %1 du message").arg(i);
  textes.SetMessage(lignes.join(QLatin1Char('\n')));
  TSVbsSkinScrollBar& barre = *cadre().FScrollBar;
  ASSERT_TRUE(barre.isVisibleTo(&cadre()));
  EXPECT_EQ(barre.x(), 418 - 18);
  EXPECT_EQ(barre.height(), 418);
  EXPECT_EQ(cadre().height(), 418);
  const int contenu = cadre().FPanelMessages->height();
  // The 15 pixels that separate two texts are also counted after the last one, so the content is
  // taller than its label.
  EXPECT_EQ(contenu, cadre().FLabelMessage->height() + 15);
  // The range is only the hidden part: a content of 918 would give 500, and at that position its
  // end meets the frame's bottom.
  EXPECT_EQ(barre.Max(), contenu - 418);
  // The text is narrower by the bar's width + 2.
  EXPECT_EQ(cadre().FLabelMessage->width(), 418 - (barre.width() + 2) - 30);
  // The user's move of the bar scrolls the texts.
  QTest::mouseClick(&barre, Qt::LeftButton, {}, barre.FlecheFin().center());
  // One click on the end arrow is one step of one pixel, and the panel moves the opposite way, to
  // -1.
  EXPECT_EQ(barre.Position(), 1);
  EXPECT_EQ(cadre().FPanelMessages->y(), -1);
  // Short again: the bar goes and the width comes back.
  textes.SetMessage(QStringLiteral("Court."));
  EXPECT_EQ(cadre().FPanelMessages->height(), cadre().FLabelMessage->height() + 15);
  EXPECT_FALSE(barre.isVisibleTo(&cadre()));
  EXPECT_EQ(cadre().FLabelMessage->width(), 418 - 30);
}

TEST_F(CadreMessage, LaCaseDuBasSePoseAuBasDeLaHauteurMinimale) {
  textes.SetMessage(QStringLiteral("Court."));
  textes.SetTexteCheckBoxBas(QStringLiteral("Ne plus afficher ce message"));
  TSVSkinCheckBox& bas = *cadre().FCheckBoxBas;
  ASSERT_TRUE(bas.isVisibleTo(&cadre()));
  // The check box hangs from the bottom of the frame, 4 pixels above it, and not from the message;
  // the short text leaves the height at its minimum.
  EXPECT_EQ(bas.y(), 118 - bas.height() - 4);
  EXPECT_EQ(cadre().height(), 118);
  EXPECT_FALSE(textes.GetCheckBoxBasCochee());
  textes.SetCheckBoxBasCochee(true);
  EXPECT_TRUE(textes.GetCheckBoxBasCochee());
}

TEST_F(CadreMessage, LesControlesSAjoutentParPositionSeTrouventParNomEtSeRetirent) {
  textes.SetMessage(QStringLiteral("Choisissez."));
  // Position -1 appends, so "Trois" lands after "Deux". Position 0 then puts "Un" in front, and
  // position 5, past the three controls present, puts "Quatre" at the end.
  textes.AjouterCheckBox(QStringLiteral("Deux"), 0, QStringLiteral("deux"), -1, false, {});
  textes.AjouterCheckBox(QStringLiteral("Trois"), 1, QString(), -1, true, {});  // named by its caption
  textes.AjouterCheckBox(QStringLiteral("Un"), 0, QStringLiteral("un"), 0, false, {});
  textes.AjouterRadioButton(QStringLiteral("Quatre"), 0, QStringLiteral("quatre"), 5, false, {});
  EXPECT_EQ(textes.NombreVisibles(), 4);
  std::vector<QString> noms;
  // Positions count from 1; the fifth, one past the last control, gives an empty name.
  for (int n = 1; n <= 5; ++n) noms.push_back(textes.NomVisible(n));
  EXPECT_EQ(noms, (std::vector<QString>{"un", "deux", "Trois", "quatre", ""}));
  EXPECT_TRUE(textes.GetCoche(QStringLiteral("Trois")));
  // An unknown name reads as not checked instead of failing.
  EXPECT_FALSE(textes.GetCoche(QStringLiteral("absent")));
  EXPECT_EQ(textes.GetGroupeIndex(QStringLiteral("un")), 0);  // not a radio button
  textes.SetGroupeIndex(QStringLiteral("quatre"), 3);
  EXPECT_EQ(textes.GetGroupeIndex(QStringLiteral("quatre")), 3);
  textes.SetActif(QStringLiteral("deux"), false);
  EXPECT_FALSE(textes.GetActif(QStringLiteral("deux")));
  // Stacked 4 pixels apart, the indented one 8 pixels right; the panel under the message.
  QWidget* un = cadre().Controle(QStringLiteral("un"));
  QWidget* deux = cadre().Controle(QStringLiteral("deux"));
  QWidget* trois = cadre().Controle(QStringLiteral("Trois"));
  EXPECT_EQ(un->y(), 0);
  EXPECT_EQ(deux->y(), un->height() + 4);
  EXPECT_EQ(trois->x(), 8);
  // The panel sits 7 pixels higher than a text would, so 15 - 7 = 8 pixels under the message.
  EXPECT_EQ(cadre().FPanelCheckBox->y(), cadre().FLabelMessage->height() + 15 - 7);
  // A click routine given later is found again.
  int clics = 0;
  textes.SetOnClick(QStringLiteral("deux"), [&](QWidget&) { ++clics; });
  ASSERT_TRUE(textes.GetOnClick(QStringLiteral("deux")));
  // The routine is called directly because "deux" was disabled above and would not react to a
  // mouse click.
  textes.GetOnClick(QStringLiteral("deux"))(*deux);
  EXPECT_EQ(clics, 1);
  // The radio button remains after these three removals, so the panel must stay; it disappears
  // only with its last control.
  for (const char* nom : {"un", "deux", "Trois"}) textes.SupprimerCheckBox(QString::fromLatin1(nom));
  EXPECT_TRUE(cadre().FPanelCheckBox->isVisibleTo(&cadre()));
  textes.SupprimerRadioButton(QStringLiteral("quatre"));
  EXPECT_FALSE(cadre().FPanelCheckBox->isVisibleTo(&cadre()));
  EXPECT_EQ(textes.NombreVisibles(), 0);
}

TEST(CadreMessageSansCadre, UneBoiteDUnAutreCadreLitVideEtNEcritRien) {
  auto boite = TSVCustomBoiteDeDialogue::Creer<TSVBoiteDeDialogueGenerale>();
  // The box has a frame of another type, so writes are dropped silently and reads give neutral
  // values: an empty text, false, 0.
  TSVCustomNCheckBox textes(boite.get());
  textes.SetMessage(QStringLiteral("perdu"));
  textes.AjouterCheckBox(QStringLiteral("Case"), 0, QString(), -1, true, {});
  EXPECT_EQ(textes.GetMessage(), QString());
  EXPECT_FALSE(textes.GetCoche(QStringLiteral("Case")));
  EXPECT_EQ(textes.GetLargeur(), 0);
  // A null box is accepted and behaves in the same way.
  TSVCustomNCheckBox orphelin(nullptr);
  EXPECT_EQ(orphelin.NomVisible(1), QString());
}

TEST(CadreMessageBoites, LesQuatreBoitesOntLeurLegendeLeursBoutonsEtLeurBoutonDeFermetureDeTitre) {
  const auto confirmation = CreerBoiteMessage<TSVConfirmationNCheckBox>();
  const auto information = CreerBoiteMessage<TSVInformationNCheckBox>();
  const auto mascotte = CreerBoiteMessage<TSVMrFicheNCheckBox>(QStringLiteral("Aide"));
  const auto generale = CreerBoiteMessage<TSVSkinBoiteDeDialogueNCheckBox>(
      EnsembleBoutons({SVBOK, SVBCancel}), QStringLiteral("Titre"), nullptr);
  EXPECT_EQ(confirmation->Boutons(), EnsembleBoutons({SVBYes, SVBNo}));
  EXPECT_FALSE(confirmation->BoutonFermerTitre());
  // Only the start is compared: what follows the dash is not fixed by this test.
  EXPECT_TRUE(confirmation->Caption().startsWith(QStringLiteral("Confirmation - ")));
  EXPECT_EQ(information->Boutons(), EnsembleBoutons({SVBFermer}));
  EXPECT_FALSE(information->BoutonFermerTitre());
  EXPECT_TRUE(information->Caption().startsWith(QStringLiteral("Information - ")));
  EXPECT_EQ(mascotte->Boutons(), EnsembleBoutons({SVBFermer}));
  EXPECT_TRUE(mascotte->BoutonFermerTitre());
  EXPECT_EQ(mascotte->Caption(), QStringLiteral("Aide"));
  EXPECT_TRUE(generale->BoutonFermerTitre());
  EXPECT_EQ(generale->Caption(), QStringLiteral("Titre"));
  // The four pointers have different types, and a braced list in a range loop needs a single one,
  // hence the casts to the common base.
  for (TSVCustomBoiteDeDialogue* b : {static_cast<TSVCustomBoiteDeDialogue*>(confirmation.get()),
                                      static_cast<TSVCustomBoiteDeDialogue*>(information.get()),
                                      static_cast<TSVCustomBoiteDeDialogue*>(mascotte.get()),
                                      static_cast<TSVCustomBoiteDeDialogue*>(generale.get())})
    EXPECT_TRUE(dynamic_cast<TFrameNCheckBox*>(b->Cadre()));
}

}  // namespace
