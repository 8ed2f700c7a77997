// The wait and trace window: its size by the parts shown and by its text,
// the trace before or after, and the end of the wait by the button, the
// band's close button or Escape, with the other windows given back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "platform/ui/TexteQt.h"
#include "ui/skin/Dessin.h"
#include "ui/skin/FichePatience.h"
#include "ui/skin/BoutonImage.h"
#include "ui/skin/PanelTitre.h"

namespace {

// Opens wait windows through CreerFichePatience and drives them with simulated input. The flags
// passed there decide which panels show and whether the window starts out finished: one that
// cannot be interrupted reports Fini at once and its button reads Fermer. Tracer feeds the memo,
// at its top or at its end. AttendreFin blocks while it processes events, so whatever ends the
// wait has to be queued before the call. Showing the window disables the other window, and hiding
// it enables that one again.
TEST(FichePatience, LaTailleSuitLesPartiesMontreesEtLeTexte) {
  struct Cas {
    bool trace, interruptible, jauge;
    QSize client;
  };
  // The trace sets the width: 590 with it, 250 without. The short text never decides here.
  for (const Cas c : {Cas{true, false, false, {590, 351}}, Cas{false, true, true, {250, 140}},
                      Cas{true, true, true, {590, 440}}, Cas{false, false, false, {250, 51}}}) {
    auto fiche = CreerFichePatience(nullptr, "Titre", "Court", false, c.trace, c.interruptible, c.jauge);
    fiche->show();
    EXPECT_EQ(fiche->RectangleClient().size(), c.client) << c.trace << c.interruptible << c.jauge;
    EXPECT_EQ(fiche->PanelTrace->isVisible(), c.trace);
    EXPECT_EQ(fiche->PanelGauge->isVisible(), c.jauge);
    EXPECT_EQ(fiche->PanelBouton->isVisible(), c.trace || c.interruptible);
    EXPECT_EQ(fiche->BtnInterrompre->Caption(), c.interruptible ? "&Interrompre" : "&Fermer");
    EXPECT_EQ(fiche->Fini(), !c.interruptible);
  }
  String large;
  for (int i = 0; i < 12; ++i) large += "Un texte d'erreur bien plus large que la fenetre. ";
  auto fiche = CreerFichePatience(nullptr, "Titre", large, false, true, false, false);
  fiche->show();
  const int texte = TSVRetaillageObjet::LargeurTexte(fiche->PanelTexte->font(), VersQString(large));
  // Guards the next check: the width is the text's plus 30, and only past 590 does the text win
  // over the trace's width.
  ASSERT_GT(texte + 30, 590);
  EXPECT_EQ(fiche->RectangleClient().width(), texte + 30);
}

TEST(FichePatience, LaTraceAvantMontreLaDerniereLigneEnPremier) {
  for (bool avant : {false, true}) {
    auto fiche = CreerFichePatience(nullptr, "Titre", "Texte", avant, true, false, false);
    fiche->Tracer("premiere\n");
    fiche->Tracer("seconde\n");
    EXPECT_EQ(fiche->Memo1->toPlainText(), avant ? "seconde\npremiere\n" : "premiere\nseconde\n");
  }
}

TEST(FichePatience, AttendreFinSeTermineParLeBoutonLaFermetureOuEchap) {
  enum Fin { Bouton, Fermeture, Echap };
  for (Fin fin : {Bouton, Fermeture, Echap}) {
    QWidget principale;
    principale.show();
    auto fiche = CreerFichePatience(nullptr, "Titre", "Texte", false, true, true, false);
    fiche->show();
    fiche->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fiche.get()));
    EXPECT_FALSE(principale.isEnabled());
    TFichePatience* f = fiche.get();
    bool secours = false;  // a wait that would not end fails instead of hanging
    // The timer has f as its context, so it dies with the window at the end of the turn and cannot
    // write to a flag that is gone.
    QTimer::singleShot(5000, f, [f, &secours] {
      secours = true;
      f->hide();
    });
    // A zero timer fires when events are next processed, which is inside AttendreFin.
    QTimer::singleShot(0, f, [f, fin] {
      switch (fin) {
        case Bouton: QTest::mouseClick(f->BtnInterrompre, Qt::LeftButton); break;
        case Fermeture: QTest::mouseClick(f->PanelTitre()->BoutonFermerControle(), Qt::LeftButton, {}, {9, 9}); break;
        // The key goes to the memo, so Escape has to work from a child too.
        case Echap: QTest::keyClick(f->Memo1, Qt::Key_Escape); break;
      }
    });
    fiche->AttendreFin();
    EXPECT_FALSE(secours) << fin;
    EXPECT_TRUE(fiche->Fini());
    EXPECT_EQ(fiche->BtnInterrompre->Caption(), "&Fermer");
    EXPECT_TRUE(fiche->Memo1->toPlainText().endsWith("Fin de traitement\n"));
    fiche->hide();
    EXPECT_TRUE(principale.isEnabled()) << fin;
  }
}

TEST(FichePatience, LeBoutonInterrompreLeveLeDrapeauPendantLeTravail) {
  auto fiche = CreerFichePatience(nullptr, "Titre", "Texte", false, false, true, true);
  fiche->show();
  fiche->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(fiche.get()));
  EXPECT_FALSE(fiche->Interrompu());
  QTest::mouseClick(fiche->BtnInterrompre, Qt::LeftButton);
  EXPECT_TRUE(fiche->Interrompu());
  // Interrupting only raises the flag; the working code has to read it and stop, and the window
  // stays up until then.
  EXPECT_TRUE(fiche->isVisible());
}

}  // namespace
