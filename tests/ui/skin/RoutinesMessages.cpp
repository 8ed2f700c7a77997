// The skinned routines behind the message entry points, called as the
// lower layers call them (AfficherMessage, AfficherMessageAvecDelai): the
// box of each kind, the button byte's dialog buttons, the results of a
// button, Escape and the band's close button, the lent control given back,
// the boxes freed once closed, and the delay on the loop's fixed clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "kernel/system/Dialogues.h"
#include "platform/ui/TexteQt.h"
#include "support/ui/Fenetre.h"
#include "ui/kit/MessagesKit.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/MessagesSkin.h"
#include "ui/skin/PanelTitre.h"
#include "ui/skin/RoutinesMessages.h"

namespace {

// What a box showed, and how it is answered.
struct TVu {
  // The typeid name of the box's dynamic type, so a test can compare it with typeid(...).name() of
  // the class it expects.
  std::string classe;
  QString legende;
  // Both stay empty when the box is not a TAvecTextesMessage, so an empty string here does not
  // prove that such texts exist and are blank.
  QString titreMessage, message;
  std::vector<QString> boutons;  // captions, left to right
};

// Fixture that lets a test call a blocking routine and still answer its box. An event filter on
// the application notices each box as it shows, records it in `vus` and posts a call to `reponse`,
// which the box's own loop then runs. A test therefore sets `reponse` before the call and reads
// `vus` after it.
class RoutinesMessages : public test_fenetre::TBoucleFixe {
 protected:
  void SetUp() override {
    TBoucleFixe::SetUp();
    InstallerRoutinesSkin();
    // On qApp the filter sees the events of every widget in this thread, so a box created deep
    // inside a routine is caught without the test holding a pointer to it.
    qApp->installEventFilter(&filtre_);
    filtre_.test = this;
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp, with the base class last.
    qApp->removeEventFilter(&filtre_);
    TerminerRoutinesSkin();
    // The hooks are globals that outlive the fixture. Cleared here, they do not carry this test's
    // routines over into the next one.
    HookAfficherMessage = nullptr;
    HookAfficherMessageAvecDelai = nullptr;
    HookAfficherMessagesEnAttente = nullptr;
    HookPatienterPendant = nullptr;
    HookPatienterPendantAvecDonnee = nullptr;
    HookPatienterPendantAvecSuivi = nullptr;
    HookMasquerPatienceGlobale = nullptr;
    TBoucleFixe::TearDown();
  }
  // Every box shown is recorded, then answered by `reponse` from its own loop.
  std::vector<TVu> vus;
  // A test that replaces this must still get the box closed, by an action or by its delay, because
  // the routine that showed it is waiting in a modal loop.
  std::function<void(TSVCustomBoiteDeDialogue&)> reponse = [](TSVCustomBoiteDeDialogue& b) { b.Fermer(); };

  // Counts the boxes alive, hidden ones included, since allWidgets() does not depend on
  // visibility. Tests compare it before and after a call to find a box that was closed but not
  // freed.
  static int Boites() {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets()) n += dynamic_cast<TSVCustomBoiteDeDialogue*>(w) != nullptr;
    return n;
  }

 private:
  class Filtre : public QObject {
   public:
    RoutinesMessages* test = nullptr;

   protected:
    // Returns false on each path, so the filter observes the show event and the box still receives
    // it.
    bool eventFilter(QObject* objet, QEvent* e) override {
      if (e->type() != QEvent::Show) return false;
      auto* boite = dynamic_cast<TSVCustomBoiteDeDialogue*>(objet);
      if (!boite) return false;
      // The members follow the order of TVu: class, caption, then message title, message and
      // buttons, which are filled in below.
      TVu vu{typeid(*boite).name(), boite->Caption(), {}, {}, {}};
      if (auto* avec = dynamic_cast<TAvecTextesMessage*>(boite)) {
        vu.titreMessage = avec->Textes().GetTitreMessage();
        vu.message = avec->Textes().GetMessage();
      }
      // Pairs each button's x with its caption, so that sorting gives the order seen on screen and
      // not the order of the ordinals.
      std::vector<std::pair<int, QString>> b;
      for (int o = 1; o < kNombreBoutonsBoite; ++o)
        if (TSVbsSkinButton* bouton = boite->Bouton(o)) b.emplace_back(bouton->x(), bouton->Caption());
      std::sort(b.begin(), b.end(), [](auto& x, auto& y) { return x.first < y.first; });
      for (auto& [x, l] : b) vu.boutons.push_back(l);
      test->vus.push_back(vu);
      // The pointer turns null if the box is destroyed before the posted call runs, which the call
      // checks first.
      QPointer<TSVCustomBoiteDeDialogue> garde(boite);
      // Queued because the show event arrives while the box is still being shown. An answer given
      // here would come before its loop is waiting for one.
      QMetaObject::invokeMethod(
          qApp,
          [t = test, garde] {
            if (!garde) return;
            garde->activateWindow();
            QApplication::setActiveWindow(garde);
            t->reponse(*garde);
          },
          Qt::QueuedConnection);
      return false;
    }
  };
  Filtre filtre_;
};

TEST_F(RoutinesMessages, SansAffichageRienNEstCreeEtLeGenreDonneLaReponse) {
  const int avant = Boites();
  // Indexed by kind: 3 and 4 answer 1, the others 6. The buttons passed are Yes and No each time,
  // so the difference comes from the kind alone.
  const std::int32_t attendus[] = {6, 6, 6, 1, 1, 6, 6};
  for (std::uint8_t genre = 0; genre < 7; ++genre)
    EXPECT_EQ(AfficherMessage(false, "texte", "titre", genre, BoutonOui | BoutonNon), attendus[genre]) << int(genre);
  EXPECT_EQ(Boites(), avant);
  EXPECT_TRUE(vus.empty());
}

TEST_F(RoutinesMessages, LOctetDesBoutonsDonneLesBoutonsDeLaBoite) {
  struct TCas {
    std::uint8_t octet;
    TSVBDBoutons attendu;
  };
  // BoutonOk changes meaning with its company: beside BoutonAnnuler it gives SVBOK, while alone or
  // with BoutonOui it gives SVBFermer. The byte 0x20 gives the empty set, a box without buttons.
  const TCas cas[] = {{BoutonAnnuler | BoutonOk, EnsembleBoutons({SVBCancel, SVBOK})},
                      {BoutonOk, EnsembleBoutons({SVBFermer})},
                      {BoutonOk | BoutonOui, EnsembleBoutons({SVBFermer, SVBYes})},
                      {BoutonOui | BoutonNon, EnsembleBoutons({SVBYes, SVBNo})},
                      {0x20, 0},
                      {BoutonReessayer | BoutonOuiPourTous | BoutonNonPourTous,
                       EnsembleBoutons({SVBRetry, SVBYesToAll, SVBNoToAll})}};
  for (const TCas& c : cas) EXPECT_EQ(BoutonsDuMessage(c.octet), c.attendu) << int(c.octet);
  // As shown: from the left by ordinal.
  AfficherMessage(true, "t", "titre", GenreMessageConfirmation, BoutonAnnuler | BoutonOk);
  AfficherMessage(true, "t", "titre", GenreMessageConfirmation, BoutonOk);
  AfficherMessage(true, "t", "titre", GenreMessageConfirmation, BoutonOui | BoutonNon);
  ASSERT_EQ(vus.size(), 3u);
  EXPECT_EQ(vus[0].boutons, (std::vector<QString>{"&Annuler", "&Valider"}));
  EXPECT_EQ(vus[1].boutons, (std::vector<QString>{"&Fermer"}));
  EXPECT_EQ(vus[2].boutons, (std::vector<QString>{"&Oui", "&Non"}));
}

TEST_F(RoutinesMessages, ChaqueGenreASaBoiteEtSesTextes) {
  struct TCas {
    std::uint8_t genre;
    // A reference is enough, as type_info objects live until the program ends.
    const std::type_info& classe;
    bool titreMessage;  // the title becomes the message title
    std::vector<QString> boutons;
  };
  // Each kind is asked with Yes and No, yet 0, 3 and 4 show a single close button: for them the
  // byte is ignored. Kind 17, beyond the others, gets the same box as 2 and 5.
  const TCas cas[] = {
      {0, typeid(TSVInformationNCheckBox), true, {"&Fermer"}},
      {1, typeid(TSVConfirmationNCheckBox), true, {"&Oui", "&Non"}},
      {2, typeid(TSVSkinBoiteDeDialogueNCheckBox), false, {"&Oui", "&Non"}},
      {3, typeid(TSVInformationNCheckBox), true, {"&Fermer"}},
      {4, typeid(TSVMrFicheNCheckBox), false, {"&Fermer"}},
      {5, typeid(TSVSkinBoiteDeDialogueNCheckBox), false, {"&Oui", "&Non"}},
      {17, typeid(TSVSkinBoiteDeDialogueNCheckBox), false, {"&Oui", "&Non"}},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(int(c.genre));
    // Emptied for each kind so that vus[0] is the box of this turn.
    vus.clear();
    AfficherMessage(true, "Le texte", "Le titre", c.genre, BoutonOui | BoutonNon);
    ASSERT_EQ(vus.size(), 1u);
    EXPECT_EQ(vus[0].classe, c.classe.name());
    EXPECT_EQ(vus[0].message, "Le texte");
    EXPECT_EQ(vus[0].titreMessage, c.titreMessage ? "Le titre" : "");
    EXPECT_EQ(vus[0].boutons, c.boutons);
    // These kinds leave the message title empty, so the title is looked for in the window caption
    // instead.
    if (c.genre == 2 || c.genre == 4) EXPECT_EQ(vus[0].legende, "Le titre");
  }
}

TEST_F(RoutinesMessages, BoutonEchapEtFermetureDuBandeauDonnentLeurResultat) {
  // Captures the ordinal by value, since the returned function runs after clic has returned.
  const auto clic = [](int ordinal) {
    return [ordinal](TSVCustomBoiteDeDialogue& b) { QTest::mouseClick(b.Bouton(ordinal), Qt::LeftButton); };
  };
  const auto echap = [](TSVCustomBoiteDeDialogue& b) { QTest::keyClick(&b, Qt::Key_Escape); };
  const auto bandeau = [](TSVCustomBoiteDeDialogue& b) { b.FermerParTitre(); };
  struct TCas {
    const char* nom;
    std::uint8_t genre, boutons;
    std::function<void(TSVCustomBoiteDeDialogue&)> action;
    std::int32_t attendu;
  };
  // Escape gives 0 with or without buttons, but the band's close does not: with Yes and No it
  // gives 7, the same as No, and with no buttons it gives 1. The information box is asked with
  // BoutonOui and still closes through SVBFermer, giving 1.
  const TCas cas[] = {
      {"no", GenreMessageConfirmation, BoutonOui | BoutonNon, clic(SVBNo), 7},
      {"yes", GenreMessageConfirmation, BoutonOui | BoutonNon, clic(SVBYes), 6},
      {"escape", GenreMessageConfirmation, BoutonOui | BoutonNon, echap, 0},
      {"band", GenreMessageConfirmation, BoutonOui | BoutonNon, bandeau, 7},
      {"validate", GenreMessageConfirmation, BoutonAnnuler | BoutonOk, clic(SVBOK), 1},
      {"close of an information", GenreMessageInformation, BoutonOui, clic(SVBFermer), 1},
      {"no buttons, escape", GenreMessageConseil, 0x20, echap, 0},
      {"no buttons, band", GenreMessageConseil, 0x20, bandeau, 1},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.nom);
    reponse = c.action;
    EXPECT_EQ(AfficherMessage(true, "texte", "titre", c.genre, c.boutons), c.attendu);
  }
}

TEST_F(RoutinesMessages, UnControlePreteRevientASonParentEtLeTexteNeSertPas) {
  QWidget parent;
  auto* controle = new QWidget(&parent);
  controle->setGeometry(5, 6, 240, 90);
  TControleHeberge heberge(controle);
  // Noted while the box is up and later compared as an address only, because the widget it points
  // to may be gone by then.
  QWidget* vuDans = nullptr;
  QSize client;
  reponse = [&](TSVCustomBoiteDeDialogue& b) {
    vuDans = controle->parentWidget();
    client = QSize(b.ClientWidth(), b.ClientHeight());
    b.Fermer();
  };
  for (std::uint8_t genre : {GenreMessageInformation, GenreMessageConfirmation, GenreMessageAide, GenreMessageAlerte}) {
    SCOPED_TRACE(int(genre));
    vus.clear();
    AfficherMessage(true, "jamais vu", "titre", genre, BoutonOui | BoutonNon, &heberge);
    ASSERT_EQ(vus.size(), 1u);
    EXPECT_EQ(vus[0].message, "");
    EXPECT_NE(vuDans, &parent);
    // The client area takes the size of the lent control, 240 by 90, and not one computed from the
    // text.
    EXPECT_EQ(client, QSize(240, 90));
    EXPECT_EQ(controle->parentWidget(), &parent);
    // Position as well as size must come back: the control was at (5, 6) in its parent before it
    // was lent.
    EXPECT_EQ(controle->geometry(), QRect(5, 6, 240, 90));
  }
  // Lent while another box is up, or without the modal flag: shown at once all the same.
  vus.clear();
  AfficherMessage(true, "", "titre", GenreMessageInformation, BoutonOk, &heberge, false);
  EXPECT_EQ(vus.size(), 1u);
  EXPECT_EQ(controle->parentWidget(), &parent);
}

TEST_F(RoutinesMessages, UneInformationSansDrapeauModalRepond0EtSAfficheEnsuite) {
  // The 0 means that nothing has been answered yet: the call returns at once with the box waiting
  // in the queue, so `vus` is still empty.
  EXPECT_EQ(AfficherMessage(true, "plus tard", "titre", GenreMessageInformation, BoutonOk, nullptr, false), 0);
  EXPECT_TRUE(vus.empty());
  EXPECT_EQ(TSVCustomMessage::NombreEnFile(), 1u);
  // Running the loop is what shows the queued box. The default `reponse` closes it within the same
  // call.
  test_fenetre::Pomper(*pont);
  ASSERT_EQ(vus.size(), 1u);
  EXPECT_EQ(vus[0].message, "plus tard");
  EXPECT_FALSE(TSVCustomMessage::FileExiste());
}

TEST_F(RoutinesMessages, MilleInformationsMontreesEtFermeesNeLaissentAucuneBoite) {
  const int fenetres = int(QApplication::topLevelWidgets().size()), boites = Boites();
  for (int i = 0; i < 1000; ++i) AfficherMessage(true, "texte", "titre", GenreMessageInformation, BoutonOk);
  // Queued ones too: asked without the modal flag, freed after their turn.
  for (int i = 0; i < 20; ++i) AfficherMessage(true, "texte", "titre", GenreMessageInformation, BoutonOk, nullptr, false);
  test_fenetre::Pomper(*pont);
  EXPECT_EQ(vus.size(), 1020u);
  // deleteLater() posts a DeferredDelete event that ordinary event processing may leave pending at
  // this loop level. Without this flush the counts below could include boxes already condemned.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(int(QApplication::topLevelWidgets().size()), fenetres);
  EXPECT_EQ(Boites(), boites);
}

// Queued boxes drain one after another: when each shows, the ones shown
// before it are already freed, so only it and those still waiting are
// alive (a drain that showed the next from inside the previous one kept
// every closed box alive until the end, and nested a call per box).
TEST_F(RoutinesMessages, DesInformationsEnFileSeMontrentLUneApresLAutreChacuneLibereeAvantLaSuivante) {
  const int avant = Boites();
  std::vector<int> enTrop;
  reponse = [&](TSVCustomBoiteDeDialogue& b) {
    // Living boxes, less those from before, the one showing and those still queued. For the first
    // of 30 with none before, that is 30 - 0 - 1 - 29 = 0; a closed box not yet freed would make
    // it 1.
    enTrop.push_back(Boites() - avant - 1 - int(TSVCustomMessage::NombreEnFile()));
    b.Fermer();
  };
  for (int i = 0; i < 30; ++i)
    AfficherMessage(true, "texte", "titre", GenreMessageInformation, BoutonOk, nullptr, false);
  EXPECT_EQ(TSVCustomMessage::NombreEnFile(), 30u);
  test_fenetre::Pomper(*pont);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Checks two things at once: 30 boxes were shown, and none of them found an earlier one alive.
  EXPECT_EQ(enTrop, std::vector<int>(30, 0));
  EXPECT_EQ(Boites(), avant);
}

TEST_F(RoutinesMessages, UneBoiteAvecDelaiSeFermeAuBoutDuDelaiDepuisSaCreation) {
  bool encoreLa = false;
  // Never calls Fermer, so the delay alone can end the call. One millisecond short of 5,000 the
  // box must still be visible, and the last step brings it to the limit.
  reponse = [&](TSVCustomBoiteDeDialogue& b) {
    QPointer<TSVCustomBoiteDeDialogue> garde(&b);
    test_fenetre::AvancerEtPomper(horloge, *pont, 4999);
    encoreLa = garde && garde->isVisible();
    test_fenetre::AvancerEtPomper(horloge, *pont, 1);
  };
  const int boites = Boites();
  AfficherMessageAvecDelai("texte", "titre", 5000, GenreMessageInformation2, BoutonOk, true);
  ASSERT_EQ(vus.size(), 1u);
  EXPECT_TRUE(encoreLa);
  EXPECT_EQ(Boites(), boites);  // closed by its delay and freed with its timer
  // Waiting in the queue past its delay, it closes at the next tick once shown.
  vus.clear();
  reponse = [&](TSVCustomBoiteDeDialogue&) { test_fenetre::AvancerEtPomper(horloge, *pont, 1000); };
  AfficherMessageAvecDelai("texte", "titre", 1000, GenreMessageInformation2, BoutonOk, false);
  EXPECT_TRUE(vus.empty());
  // Moves the clock without running the loop, so the box ages 2,500 ms in the queue against a
  // delay of 1,000 before it can show.
  horloge.Avancer(2500);
  test_fenetre::Pomper(*pont);
  EXPECT_EQ(vus.size(), 1u);
  EXPECT_EQ(Boites(), boites);
}

TEST_F(RoutinesMessages, LeDelaiSeReglePuisSArreteEtExpirerNeFermeQuUneBoiteModale) {
  auto boite = CreerBoiteMessage<TSVInformationNCheckBoxAvecDelai>();
  ISVDelaiMessage& delai = boite->Delai();
  EXPECT_EQ(delai.GetDelai(), 0u);
  delai.SetDelai(3000);
  EXPECT_EQ(delai.GetDelai(), 3000u);
  horloge.Avancer(2000);
  // Restarts the count at 2,000 ms, which puts the end at 5,000 and not 3,000. In the answer
  // below, 2,000 more leaves the box open at 4,000, and the last 1,000 closes it.
  delai.SetDelai(3000);  // from now again
  reponse = [&](TSVCustomBoiteDeDialogue& b) {
    QPointer<TSVCustomBoiteDeDialogue> garde(&b);
    test_fenetre::AvancerEtPomper(horloge, *pont, 2000);
    EXPECT_TRUE(garde && garde->isVisible());  // 4,000 ms after the first setting
    test_fenetre::AvancerEtPomper(horloge, *pont, 1000);
  };
  boite->Executer(true);
  // The expired delay ends the modal loop with 1, while Resultat stays 0, so a caller can tell it
  // from a chosen button.
  EXPECT_EQ(boite->ModalResult(), 1);
  EXPECT_EQ(boite->Resultat(), 0);  // no button chosen
  delai.SetDelai(0);
  EXPECT_EQ(delai.GetDelai(), 0u);
  // Not shown: nothing closes.
  boite->show();
  // The box was opened with show() and not Executer, so no modal loop is there to end, and
  // expiring leaves it visible.
  delai.Expirer();
  EXPECT_TRUE(boite->isVisible());
  boite->hide();
}

}  // namespace
