// The two login windows over the process's users base: capitals, Enter's
// moves, the guard's dialog scripted through its showings (three refusals,
// the empty code that does not count, the fixed supervisor's code), and the
// server's own login handing its entries to the road or stopping it.
#include "app/window/DialoguesLogin.h"
#include "app/window/EcranMotDePasse.h"

#include <gtest/gtest.h>

#include "app/ApplicationServeur.h"

#include <QApplication>
#include <QTest>

#include "app/FormServeurPrincipalNouveau.h"
#include "controleur/FichierUtilisateurs.h"
#include "database/translation/ChangementDeLangue.h"
#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "platform/ui/ChampMotDePasse.h"
#include "platform/ui/TexteQt.h"
#include "support/DossierTemporaire.h"
#include "support/ui/Fenetre.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/SaisiesPack.h"

namespace {

class DialoguesLoginEssai : public test_fenetre::TBoucleFixe {
 protected:
  void SetUp() override {
    static const bool francais =
        TListeNotifiables::ChangerModule(VR_SOURCE_DIR "/data/langues/Francais.xml", String(), nullptr);
    ASSERT_TRUE(francais);
    TBoucleFixe::SetUp();
    DefinirTraducteurUi([](const String& cle, String& texte) {
      texte = TraduireCle(cle);
      return !texte.empty();
    });
    HookAfficherMessage = [this](bool, const String& texte, const String&, std::uint8_t, std::uint8_t, TObject*, bool) {
      boites.push_back(texte);
      return mrOk;
    };
    // The users base and its client belong to the process, so they are freed and made again for
    // each test; otherwise one test's login or changed rights would reach the next.
    LibererClientBaseUtilisateurs();
    LibererBaseUtilisateurs();
    CreerBaseUtilisateurs();
    CreerClientBaseUtilisateurs();
    String erreur, code;
    // The users text holds the password in its coded form, so "ADM1" is coded first and the result
    // is placed in ADM's line.
    ASSERT_TRUE(CoderMotDePasse("ADM1", code, erreur)) << erreur;
    ASSERT_TRUE(LireUtilisateurs("groupe 1 administration Administration\n"
                                 "utilisateur 3 ADM admin " + code + " 1 Administrateur\n",
                                 *BaseUtilisateursProcessus(), erreur))
        << erreur;
    // The program's application, as the window's refresh reads it.
    DefinirClasseApplication(&CreerApplicationServeur);
    InstanceApplication();
    application = std::make_unique<TFormServeurPrincipalNouveau>(boucle);
    application->Journal = [](const String&) {};
  }
  void TearDown() override {
    // The application goes first, while the hook and the process's instance still exist. The hook
    // is then cleared because it captures this fixture.
    application.reset();
    HookAfficherMessage = nullptr;
    TInstanceApplicationSorvane::Finaliser();
    DefinirTraducteurUi(nullptr);
    for (QWidget* w : QApplication::topLevelWidgets()) delete w;
    TBoucleFixe::TearDown();
  }
  // Real key events go through the field's own handling of focus and keys, which SetText on the
  // field would not exercise.
  static void Taper(QWidget& champ, const char* texte) {
    champ.setFocus();
    QTest::keyClicks(&champ, texte);
  }

  TRegistreTemporaire registre;
  std::unique_ptr<TFormServeurPrincipalNouveau> application;
  std::vector<String> boites;
};

TEST_F(DialoguesLoginEssai, LesMinusculesDevinnentCapitalesEnQuittantLeChampEtEntreeAvance) {
  TPasswordDlgSkinee dialogue;
  dialogue.show();
  // The focus checks below need a window that is really on screen, so the test waits for it before
  // typing.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialogue));
  QLineEdit& code = dialogue.EditLogin().Edition();
  QLineEdit& motDePasse = dialogue.EditMotDePasse().Edition();
  Taper(code, "adm");
  QTest::keyClick(&code, Qt::Key_Return);
  EXPECT_EQ(code.text(), "ADM") << "left by Enter: capitals";
  EXPECT_TRUE(motDePasse.hasFocus());
  Taper(motDePasse, "abc");
  // Enter moves the focus one step each time, from code to password and then to the button.
  // Leaving a field is what turns "abc" into "ABC".
  QTest::keyClick(&motDePasse, Qt::Key_Return);
  EXPECT_EQ(motDePasse.text(), "ABC");
  EXPECT_TRUE(dialogue.BoutonValider().hasFocus());
  // Enter is swallowed by the fields: no character, no validation.
  EXPECT_EQ(dialogue.ModalResult(), 0);
}

TEST_F(DialoguesLoginEssai, TroisMotsDePasseFauxFinissentFauxEtUnCodeVideNeComptePas) {
  TSaisieLoginFenetre saisie;
  int affichages = 0;
  // This handler plays the user: each time the dialog is shown it fills the fields and sets the
  // result, so VerifierLogin runs its whole loop without waiting for input.
  saisie.SurAffichage = [&](TPasswordDlgSkinee& d) {
    ++affichages;
    // The first showing leaves the code empty and the later ones give a known code with a wrong
    // password.
    d.EditLogin().SetText(affichages == 1 ? "" : "adm");
    d.EditMotDePasse().Edition().setText("faux");
    d.SetModalResult(1);
  };
  EXPECT_FALSE(VerifierLogin(0, VL_Administrateur, saisie));
  // One showing with an empty code plus three refusals makes four. Only the refusals bring up a
  // message, hence three boxes.
  EXPECT_EQ(affichages, 4);
  EXPECT_EQ(boites.size(), 3u);
  for (const String& b : boites) EXPECT_EQ(b, TraduireCle("NetUserLoginIncorrect"));
}

TEST_F(DialoguesLoginEssai, LeSuperviseurSeulAvecLeCodeFixe) {
  TSaisieLoginFenetre saisie;
  bool codeModifiable = true;
  QString codePropose;
  // The field's state is copied out while the dialog is showing, since the test has no access to
  // it once VerifierLogin returns.
  saisie.SurAffichage = [&](TPasswordDlgSkinee& d) {
    codeModifiable = d.EditLogin().isEnabled();
    codePropose = d.EditLogin().Text();
    // A result of 2 is a cancel: the check fails at once and the dialog is not shown again.
    d.SetModalResult(2);
  };
  EXPECT_FALSE(VerifierLogin(0, VL_Superviseur, saisie));
  EXPECT_FALSE(codeModifiable);
  EXPECT_EQ(codePropose, "SPR");
  EXPECT_TRUE(boites.empty()) << "cancel tells nothing";
}

TEST_F(DialoguesLoginEssai, LIdentificationDuServeurRemetLaRouteAZeroQuandElleEstAnnulee) {
  TEcranIdentificationServeur ecran(*application);
  // The application is put in the login entry state by hand, as no search has led it there;
  // cancelling must then move it to SuspendreRecherche.
  application->ChangerEtat(TEtatServeur::EnCoursDeSaisieDuLogin);
  ecran.Montrer();
  EXPECT_TRUE(ecran.isVisible());
  EXPECT_EQ(ecran.EditLogin().Text(), "SPR");
  EXPECT_TRUE(ecran.EditMotDePasse().Edition().text().isEmpty());
  QTest::mouseClick(&ecran.BoutonAnnuler(), Qt::LeftButton);
  EXPECT_FALSE(ecran.isVisible());
  EXPECT_EQ(application->Etat(), TEtatServeur::SuspendreRecherche);
}

TEST_F(DialoguesLoginEssai, ValiderLIdentificationTransmetLeLoginEnCapitales) {
  TEcranIdentificationServeur ecran(*application);
  application->ChangerEtat(TEtatServeur::EnCoursDeSaisieDuLogin);
  ecran.Montrer();
  // The code is set in small letters without any key or focus change, so validation itself has to
  // produce the capitals expected below.
  ecran.EditLogin().SetText("adm");
  ecran.EditMotDePasse().Edition().setText("ADM1");
  QTest::mouseClick(&ecran.BoutonValider(), Qt::LeftButton);
  EXPECT_FALSE(ecran.BoutonValider().isEnabled());
  // The login must reach two places: the application, which uses it for the connection, and the
  // process's client of the users base.
  EXPECT_EQ(application->LoginConnexion(), "ADM");
  EXPECT_EQ(ClientBaseUtilisateursProcessus()->CodeIdentification(), "ADM");
}

}  // namespace

namespace {

class MotDePasseEssai : public DialoguesLoginEssai {
 protected:
  // The user ADM may change his password (or not).
  void Modifiable(bool oui) {
    TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
    ASSERT_TRUE(base.ChercherUtilisateurParCode("ADM"));
    // The search makes ADM the current record and u is a copy of it. Only the right changes; the
    // existing password code is passed back, so "ADM1" stays valid.
    TypeUtilisateur u = base.UtilisateurCourant();
    u.MotDePasseModifiable = oui ? 1 : 0;
    ASSERT_TRUE(base.ModifierUtilisateurLocal(u, base.MotDePasse(u)->Code()));
  }
  // This version takes the line edit itself and hides the inherited one, which accepts any widget.
  static void Taper(QLineEdit& champ, const char* texte) {
    champ.setFocus();
    QTest::keyClicks(&champ, texte);
  }
};

TEST_F(MotDePasseEssai, UnUtilisateurSansDroitDeChangerNePassePasLeCode) {
  Modifiable(false);
  TEcranMotDePasse ecran(*BaseUtilisateursProcessus(), *ClientBaseUtilisateursProcessus());
  ecran.show();
  // No Enter is sent: the third letter completes a known code, and the window closes with result 2
  // after a single message.
  Taper(ecran.PUserName().Edition(), "ADM");
  EXPECT_EQ(ecran.ModalResult(), 2);
  EXPECT_EQ(boites.size(), 1u);
}

TEST_F(MotDePasseEssai, ChangerLeCodeApresCoupVideLesChampsDesactives) {
  Modifiable(true);
  TEcranMotDePasse ecran(*BaseUtilisateursProcessus(), *ClientBaseUtilisateursProcessus());
  ecran.show();
  Taper(ecran.PUserName().Edition(), "ADM");
  // Typed in small letters, upper-cased by the field.
  Taper(ecran.POldPassword().Edition(), "adm1");
  EXPECT_EQ(ecran.POldPassword().Edition().text(), "ADM1");
  // Enter submits the old password. The new password fields can be used only from state 2, so the
  // test stops here if that is not reached.
  QTest::keyClick(&ecran.POldPassword().Edition(), Qt::Key_Return);
  ASSERT_GE(ecran.Modele().Etat(), 2);
  Taper(ecran.PNewPassword().Edition(), "neuf");
  Taper(ecran.PConfirmation().Edition(), "neuf");
  // State 3 is reached once the new password and its confirmation agree, and the validate button
  // is enabled with it.
  EXPECT_EQ(ecran.Modele().Etat(), 3);
  EXPECT_TRUE(ecran.BValider().isEnabled());
  // Another code: back to the start, the disabled fields emptied.
  ecran.PUserName().Edition().setFocus();
  // Backspace turns "ADM" into "AD", so the old password already accepted no longer belongs to the
  // code shown. The state falls below 2, and what was typed for ADM must not remain.
  QTest::keyClick(&ecran.PUserName().Edition(), Qt::Key_Backspace);
  EXPECT_LT(ecran.Modele().Etat(), 2);
  EXPECT_FALSE(ecran.BValider().isEnabled());
  EXPECT_FALSE(ecran.PNewPassword().isEnabled());
  EXPECT_TRUE(ecran.PNewPassword().Edition().text().isEmpty());
  EXPECT_TRUE(ecran.PConfirmation().Edition().text().isEmpty());
}

}  // namespace
