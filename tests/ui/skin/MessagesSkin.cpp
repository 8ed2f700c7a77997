// The message boxes: each class's style (buttons, title colour and
// picture, default focus), and the queue of information boxes: asked while
// another message box is up or without the modal flag they wait, and follow
// one another once the boxes on screen have closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "platform/ui/Couleurs.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/MessagesSkin.h"
#include "ui/skin/SkinData.h"

namespace {

// Answers every dialog box as it shows, once its own loop runs: records
// its caption and runs the scripted action (closing it by default).
class Repondeur : public QObject {
 public:
  Repondeur() { qApp->installEventFilter(this); }
  ~Repondeur() override { qApp->removeEventFilter(this); }
  std::vector<QString> vus;
  std::function<void(TSVCustomBoiteDeDialogue&)> action;

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override {
    if (e->type() == QEvent::Show)
      if (auto* boite = dynamic_cast<TSVCustomBoiteDeDialogue*>(objet)) {
        vus.push_back(boite->Caption());
        QPointer<TSVCustomBoiteDeDialogue> garde(boite);
        QMetaObject::invokeMethod(
            qApp,
            [this, garde] {
              if (!garde) return;
              if (action) action(*garde);
              if (garde && garde->isVisible()) garde->Fermer();
            },
            Qt::QueuedConnection);
      }
    return false;
  }
};

TEST(MessagesSkin, ChaqueClasseASesBoutonsSaCouleurDeTitreEtSonBoutonParDefaut) {
  struct TCas {
    const char* nom;
    std::function<std::unique_ptr<TSVCustomMessage>()> creer;
    TSVBDBoutons boutons;
    TColor titre;
    bool file;
    int focus;  // the focused button's ordinal, 0 for none
    bool fermerTitre;
  };
  const TCas cas[] = {
      {"information", [] { return std::unique_ptr<TSVCustomMessage>(TSVInformation::Creer()); },
       EnsembleBoutons({SVBFermer}), 0x99CC99, true, SVBFermer, true},
      {"confirmation", [] { return std::unique_ptr<TSVCustomMessage>(TSVConfirmation::Creer()); },
       EnsembleBoutons({SVBYes, SVBNo}), 0x9999CC, false, SVBYes, false},
      {"confirmation without yes",
       [] { return std::unique_ptr<TSVCustomMessage>(TSVConfirmation::Creer(EnsembleBoutons({SVBOK, SVBCancel}))); },
       EnsembleBoutons({SVBOK, SVBCancel}), 0x9999CC, false, 0, false},
      {"mascot", [] { return std::unique_ptr<TSVCustomMessage>(TSVMrFiche::Creer(QStringLiteral("Aide"))); },
       EnsembleBoutons({SVBFermer}), 0x77E4FC, false, SVBFermer, true},
  };
  Repondeur repondeur;
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.nom);
    auto boite = c.creer();
    EXPECT_EQ(boite->Boutons(), c.boutons);
    EXPECT_EQ(boite->PanelTitre()->Color(), c.titre);
    EXPECT_EQ(boite->AvecFileAttente, c.file);
    EXPECT_EQ(boite->BoutonFermerTitre(), c.fermerTitre);
    EXPECT_FALSE(boite->Image().isNull());
    // The box's colours come from the first colour set without a skin.
    EXPECT_EQ(boite->Color(), JeuxCouleursPredefinis()[0].Couleurs[0]);
    QWidget* focus = nullptr;
    repondeur.action = [&](TSVCustomBoiteDeDialogue& b) {
      b.activateWindow();
      QApplication::setActiveWindow(&b);
      focus = b.focusWidget();
    };
    boite->Executer(true);
    if (c.focus) EXPECT_EQ(focus, boite->Bouton(c.focus));
    else EXPECT_FALSE(dynamic_cast<TSVbsSkinButton*>(focus));
  }
  // A skinned box takes its colours from the skin's set.
  TSVbsSkinData skin;
  skin.ChargerDefaut();
  auto boite = TSVConfirmation::Creer(EnsembleBoutons({SVBYes, SVBNo}), {}, &skin);
  EXPECT_EQ(boite->Color(), skin.Couleur(0));
  EXPECT_EQ(boite->PanelTitre()->Color(), 0x9999CCu);
}

class FileMessages : public ::testing::Test {
 protected:
  void TearDown() override {
    TSVCustomMessage::ViderFile();
    EXPECT_EQ(TSVCustomMessage::NombreMessagesAffiches(), 0);
  }
  std::unique_ptr<TSVInformation> Information(const char* legende) {
    auto b = TSVInformation::Creer();
    b->SetCaption(QString::fromLatin1(legende));
    return b;
  }
  Repondeur repondeur;
};

TEST_F(FileMessages, LesInformationsDemandeesPendantUneConfirmationAttendentPuisSeSuiventDansLOrdre) {
  auto i1 = Information("i1"), i2 = Information("i2");
  auto confirmation = TSVConfirmation::Creer();
  confirmation->SetCaption(QStringLiteral("c"));
  repondeur.action = [&](TSVCustomBoiteDeDialogue& b) {
    if (&b != confirmation.get()) return;
    EXPECT_TRUE(TSVCustomMessage::EnCours());
    i1->Executer(true);
    i2->Executer(true);
    EXPECT_EQ(TSVCustomMessage::NombreEnFile(), 2u);
    EXPECT_EQ(repondeur.vus.size(), 1u);  // neither shown yet
  };
  confirmation->Executer(true);
  EXPECT_EQ(repondeur.vus, (std::vector<QString>{"c"}));
  EXPECT_EQ(TSVCustomMessage::NombreEnFile(), 2u);
  // No box is up any more: at the next idle they show, one after the other.
  QCoreApplication::processEvents();
  EXPECT_EQ(repondeur.vus, (std::vector<QString>{"c", "i1", "i2"}));
  EXPECT_FALSE(TSVCustomMessage::FileExiste());
}

TEST_F(FileMessages, UneInformationSansDrapeauModalAttendMemeSansBoiteAffichee) {
  auto i1 = Information("i1");
  i1->Executer(false);
  EXPECT_TRUE(repondeur.vus.empty());
  EXPECT_TRUE(i1->EnFile());
  // The hooks' routine shows the waiting boxes, answering the last one's result.
  EXPECT_EQ(TSVCustomMessage::AfficherFile(), 0);
  EXPECT_EQ(repondeur.vus, (std::vector<QString>{"i1"}));
  EXPECT_EQ(TSVCustomMessage::AfficherFile(), 2);  // none left
}

TEST_F(FileMessages, UneInformationQuiSeFermeMontreLaSuivanteEnAttente) {
  auto i1 = Information("i1"), i2 = Information("i2"), i3 = Information("i3");
  i2->Executer(false);
  // i1 is shown at once; while it is up i3 waits behind i2.
  repondeur.action = [&](TSVCustomBoiteDeDialogue& b) {
    if (&b == i1.get()) i3->Executer(true);
  };
  i1->Executer(true);
  EXPECT_EQ(repondeur.vus, (std::vector<QString>{"i1", "i2", "i3"}));
  EXPECT_FALSE(TSVCustomMessage::FileExiste());
}

TEST_F(FileMessages, UneConfirmationOuUneInformationSurUneBoiteGeneraleSAffichentAussitot) {
  // A confirmation above an information box.
  auto i1 = Information("i1");
  auto confirmation = TSVConfirmation::Creer();
  confirmation->SetCaption(QStringLiteral("c"));
  int affichees = 0;
  repondeur.action = [&](TSVCustomBoiteDeDialogue& b) {
    if (&b == i1.get()) confirmation->Executer(true);
    if (&b == confirmation.get()) affichees = TSVCustomMessage::NombreMessagesAffiches();
  };
  i1->Executer(true);
  EXPECT_EQ(affichees, 2);
  EXPECT_EQ(repondeur.vus, (std::vector<QString>{"i1", "c"}));
  // A general box open is no message box: the information shows at once.
  auto generale = TSVCustomBoiteDeDialogue::Creer<TSVSkinBoiteDeDialogue>(EnsembleBoutons({SVBOK}), "g");
  auto i2 = Information("i2");
  repondeur.vus.clear();
  repondeur.action = [&](TSVCustomBoiteDeDialogue& b) {
    if (&b == generale.get()) i2->Executer(true);
  };
  generale->Executer(true);
  EXPECT_EQ(repondeur.vus, (std::vector<QString>{"g", "i2"}));
}

TEST_F(FileMessages, UneBoiteQuiAccueilleUnControleNAttendJamais) {
  auto i1 = Information("i1");
  i1->HebergeControle = true;
  i1->Executer(false);
  EXPECT_EQ(repondeur.vus, (std::vector<QString>{"i1"}));
  EXPECT_FALSE(TSVCustomMessage::FileExiste());
}

TEST_F(FileMessages, UneBoiteDetruitePendantSonAttenteQuitteLaFile) {
  auto i1 = Information("i1");
  i1->Executer(false);
  EXPECT_EQ(TSVCustomMessage::NombreEnFile(), 1u);
  i1.reset();
  EXPECT_FALSE(TSVCustomMessage::FileExiste());
  QCoreApplication::processEvents();
  EXPECT_TRUE(repondeur.vus.empty());
}

}  // namespace
