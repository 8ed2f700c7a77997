// The question with choices: the panel's layout (a long text scrolls in a
// container of the maximum height, choices at the top without title and
// text), and DemanderConfirmation through the skinned message routines:
// the values taken from the choices only on Yes, radio buttons, and a
// label that stands for its box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "kernel/system/Dialogues.h"
#include "support/ui/Fenetre.h"
#include "ui/skin/BoiteDialogue.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/PanelChoix.h"
#include "ui/skin/RoutinesMessages.h"

namespace {

TChoixMessage DeuxChoix() {
  TChoixMessage choix;
  choix[0].Texte = QStringLiteral("Premier choix");
  choix[1].Texte = QStringLiteral("Second choix");
  return choix;
}

TEST(PanelChoix, UnTexteTropLongAvecSesChoixDefileDansUnConteneurDeLaHauteurMaximale) {
  TConfirmation fiche;
  QWidget* conteneur = fiche.CreerPanelZYTMessageAvecCheckBox(
      QStringLiteral("Titre"), QString("Une ligne de texte assez longue. ").repeated(80), 418, 118, 418, false, false,
      2, DeuxChoix());
  EXPECT_EQ(conteneur->height(), 418);
  ASSERT_TRUE(fiche.ScrollBarPanel->isVisibleTo(&fiche));
  const int H = fiche.PanelCheckBoxEtRadioBouton->height() + fiche.PanelTexte->height() + 24;
  EXPECT_EQ(fiche.ScrollBarPanel->Max(), H - 418);
  EXPECT_EQ(conteneur->width(), 418 + fiche.ScrollBarPanel->width());
  // The choices right under the shortened text, indented by 30.
  EXPECT_EQ(fiche.PanelCheckBoxEtRadioBouton->pos(), QPoint(30, fiche.PanelTexteEtScrollBar->height()));
  // A short text: the least height, no bar.
  TConfirmation courte;
  QWidget* petit = courte.CreerPanelZYTMessageAvecCheckBox({}, QStringLiteral("Court."), 418, 118, 418, false,
                                                           false, 2, DeuxChoix());
  EXPECT_EQ(petit->height(), 118);
  EXPECT_FALSE(courte.ScrollBarPanel->isVisibleTo(&courte));
}

TEST(PanelChoix, SansTitreNiTexteLesChoixCommencentEnHaut) {
  TConfirmation fiche;
  fiche.CreerPanelZYTMessageAvecCheckBox({}, {}, 418, 50, 418, false, true, 2, DeuxChoix());
  EXPECT_EQ(fiche.PanelTexte->height(), 0);
  EXPECT_EQ(fiche.PanelCheckBoxEtRadioBouton->y(), 0);
  // Each choice: its box at 4, its label at 24, 4 pixels apart.
  ASSERT_TRUE(fiche.Cases[0] && fiche.Cases[1]);
  EXPECT_EQ(fiche.Cases[0]->pos(), QPoint(4, 4));
  EXPECT_EQ(fiche.Libelles[0]->pos(), QPoint(24, 4));
  EXPECT_EQ(fiche.Libelles[1]->y(), 4 + fiche.Libelles[0]->height() + 4);
  EXPECT_TRUE(dynamic_cast<TSVCustomRadioButton*>(fiche.Cases[0]));
}

class Confirmation : public test_fenetre::TBoucleFixe {
 protected:
  void SetUp() override {
    TBoucleFixe::SetUp();
    InstallerRoutinesSkin();
  }
  void TearDown() override {
    TerminerRoutinesSkin();
    HookAfficherMessage = nullptr;
    HookAfficherMessageAvecDelai = nullptr;
    HookAfficherMessagesEnAttente = nullptr;
    HookAfficherConfirmationDeuxCases = nullptr;
    HookPatienterPendant = nullptr;
    HookPatienterPendantAvecDonnee = nullptr;
    HookPatienterPendantAvecSuivi = nullptr;
    HookMasquerPatienceGlobale = nullptr;
    TBoucleFixe::TearDown();
  }
  // Answers the box: runs the action on its choices, then clicks a button.
  std::unique_ptr<test_fenetre::TSurProchaineModale> Repondre(
      std::function<void(std::vector<TSVCustomCBRB*>&, std::vector<QLabel*>&)> action, int bouton) {
    return std::make_unique<test_fenetre::TSurProchaineModale>([action, bouton](QWidget& fenetre) {
      auto& boite = dynamic_cast<TSVCustomBoiteDeDialogue&>(fenetre);
      std::vector<TSVCustomCBRB*> cases;
      // Our controls have no meta-object of their own: found by their C++ class.
      for (QWidget* w : boite.findChildren<QWidget*>())
        if (auto* c = dynamic_cast<TSVCustomCBRB*>(w)) cases.push_back(c);
      std::vector<QLabel*> libelles;
      for (const char* t : {"Premier", "Second"})
        for (auto* l : boite.findChildren<QLabel*>())
          if (l->text() == QString::fromLatin1(t)) libelles.push_back(l);
      action(cases, libelles);
      boite.activateWindow();
      QApplication::setActiveWindow(&boite);
      QTest::mouseClick(boite.Bouton(bouton), Qt::LeftButton);
    });
  }
};

TEST_F(Confirmation, NonGardeLesValeursOuiPrendLesChoixEtLeLibelleBasculeSaCase) {
  struct TCas {
    int bouton;
    std::int32_t resultat;
    bool attendu1, attendu2;
  };
  for (const TCas& c : {TCas{SVBNo, mrNon, true, false}, TCas{SVBYes, mrOui, false, true}}) {
    bool v1 = true, v2 = false;
    auto reponse = Repondre(
        [](std::vector<TSVCustomCBRB*>& cases, std::vector<QLabel*>& libelles) {
          ASSERT_EQ(cases.size(), 2u);
          ASSERT_EQ(libelles.size(), 2u);
          EXPECT_TRUE(cases[0]->Checked());  // started as the values
          EXPECT_FALSE(cases[1]->Checked());
          QTest::mouseClick(libelles[0], Qt::LeftButton);  // the label toggles its box
          EXPECT_FALSE(cases[0]->Checked());
          EXPECT_FALSE(ValeursConfirmation()[0]);  // and records it
          QTest::mouseClick(libelles[1], Qt::LeftButton);
          EXPECT_TRUE(ValeursConfirmation()[1]);
        },
        c.bouton);
    EXPECT_EQ(DemanderConfirmation("Continuer ?", "Premier", "Second", true, true, false, v1, v2, "Titre"),
              c.resultat);
    EXPECT_TRUE(reponse->Fait());
    EXPECT_EQ(v1, c.attendu1);
    EXPECT_EQ(v2, c.attendu2);
  }
}

TEST_F(Confirmation, AvecDesBoutonsRadioCocherLeSecondDonneFauxPuisVraiApresOui) {
  bool v1 = true, v2 = false;
  auto reponse = Repondre(
      [](std::vector<TSVCustomCBRB*>& cases, std::vector<QLabel*>& libelles) {
        ASSERT_EQ(libelles.size(), 2u);
        QTest::mouseClick(libelles[1], Qt::LeftButton);
        EXPECT_TRUE(cases[1]->Checked());
        EXPECT_FALSE(cases[0]->Checked());
      },
      SVBYes);
  EXPECT_EQ(DemanderConfirmation("Lequel ?", "Premier", "Second", true, true, true, v1, v2, "Titre"), mrOui);
  EXPECT_FALSE(v1);
  EXPECT_TRUE(v2);
  // An information answers OK and takes the choices too.
  bool i1 = false, i2 = false;
  auto information = Repondre(
      [](std::vector<TSVCustomCBRB*>&, std::vector<QLabel*>& libelles) {
        QTest::mouseClick(libelles[0], Qt::LeftButton);
      },
      SVBFermer);
  EXPECT_EQ(InformerAvecChoix("Vu.", "Premier", "Second", true, true, false, i1, i2, "Titre"), mrOk);
  EXPECT_TRUE(i1);
  EXPECT_FALSE(i2);
}

TEST_F(Confirmation, LaConfirmationADeuxCasesDuNoyauPasseParLePanneau) {
  bool e1 = false, e2 = true;
  auto reponse = Repondre(
      [](std::vector<TSVCustomCBRB*>& cases, std::vector<QLabel*>&) {
        ASSERT_EQ(cases.size(), 2u);
        cases[0]->SetChecked(true);
      },
      SVBYes);
  EXPECT_EQ(AfficherConfirmationDeuxCases("Texte", "Premier", "Second", e1, e2, "Titre"), mrOui);
  EXPECT_TRUE(reponse->Fait());
  EXPECT_TRUE(e1);
  EXPECT_TRUE(e2);
}

}  // namespace
