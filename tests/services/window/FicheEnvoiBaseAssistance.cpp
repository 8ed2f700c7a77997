// The support form: a base path that names no file blocks "Envoyer", and
// leaving its field for another says so, the required fields are asked in
// their order each with its focus, the telephone shows its pairs and Enter
// goes on to the contact, the names and addresses stay on one line, the
// form says what goes and to whom, and "Annuler" sends nothing and leaves no
// temporary folder.
#include "services/window/FicheEnvoiBaseAssistance.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "OutilsServices.h"
#include "database/translation/ChangementDeLangue.h"
#include "kernel/system/Dialogues.h"
#include "platform/ui/TexteQt.h"
#include "support/DossierTemporaire.h"
#include "support/ui/Fenetre.h"
#include "ui/kit/InstallationKit.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/Memos.h"
#include "ui/skin/SaisiesPack.h"

namespace {

using namespace essai_services;

class FicheAssistance : public BaseServices {
 protected:
  FicheAssistance() {
    static const bool francais =
        TListeNotifiables::ChangerModule(VR_SOURCE_DIR "/data/langues/Francais.xml", String(), nullptr);
    EXPECT_TRUE(francais);
    DemarrerKit();
    HookAfficherMessage = [this](bool, const String& texte, const String& titre, std::uint8_t, std::uint8_t,
                                 TObject*, bool) {
      boites.push_back(titre + " : " + texte);
      return mrOk;
    };
    courrier.Initialiser();
    fiche = TSVCustomFormArrondie::Creer<TFicheEnvoieBaseAsssitance>(courrier);
    fiche->show();
    QCoreApplication::processEvents();
  }
  ~FicheAssistance() override {
    fiche.reset();
    HookAfficherMessage = nullptr;
    HookFicheEnvoiBaseAssistance = nullptr;
    TerminerKit();
  }
  TCourrierAssistanceVR courrier;
  std::unique_ptr<TFicheEnvoieBaseAsssitance> fiche;
  std::vector<String> boites;
};

TEST_F(FicheAssistance, LesChampsRequisSontDemandesDansLeurOrdreAvecLeurFocus) {
  auto& f = *fiche;
  RemplacerTexteMemo(*f.EditNomFichier, Chemin("Absente.SMP"));
  const String titre = TexteCle("EcrAffEnvoiBaseAssistanceEnvoiImpossible") + " : ";
  EXPECT_FALSE(f.Valider());
  ASSERT_EQ(boites.size(), 1u);
  EXPECT_EQ(boites[0], titre + TexteCle("EcrAffEnvoiBaseAssistanceLaBaseDeDonnees"));
  for (TSVSkinMemoScrollBars* m : {f.EditNomFichier, f.EditEmailDest, f.EditNomEtablissement, f.EditNomExpediteur})
    m->Vider();
  f.EditTelephone->Edition().clear();
  struct TEtape {
    QWidget* champ;
    std::function<void()> remplir;
  };
  const std::vector<TEtape> etapes = {
      {&f.MemoDescription->Memo(), [&] { f.MemoDescription->SetTexte("La base ne s'ouvre plus"); }},
      {&f.EditNomEtablissement->Memo(), [&] { f.EditNomEtablissement->SetTexte("Lycee"); }},
      {&f.EditNomExpediteur->Memo(), [&] { f.EditNomExpediteur->SetTexte("Martin"); }},
      {&f.EditTelephone->Edition(), [&] { f.EditTelephone->SetText(QStringLiteral("0102030405")); }},
      {&f.EditEmailDest->Memo(), [&] { f.EditEmailDest->SetTexte("sav@x.test"); }},
  };
  for (std::size_t i = 0; i < etapes.size(); ++i) {
    SCOPED_TRACE(i);
    boites.clear();
    EXPECT_FALSE(f.Valider());
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0], titre + TexteCle("EcrAffEnvoiBaseAssistanceUnDesChamps"));
    EXPECT_EQ(f.focusWidget(), etapes[i].champ);
    etapes[i].remplir();
  }
  boites.clear();
  EXPECT_TRUE(f.Valider());
  EXPECT_TRUE(boites.empty());
  EXPECT_EQ(courrier.Telephone, "0102030405");
  EXPECT_EQ(courrier.TelephoneFormate(), "01 02 03 04 05 ");
  EXPECT_EQ(courrier.Description, std::vector<String>{"La base ne s'ouvre plus"});
  // The form says what goes, and to whom, before it goes.
  EXPECT_NE(f.LabelEnvoi->text().indexOf(QStringLiteral("sav@x.test")), -1);
  EXPECT_NE(f.LabelEnvoi->text().indexOf(QStringLiteral("zip")), -1);
}

TEST_F(FicheAssistance, EntreeDansLeTelephoneLeRangeParPairesEtPasseAuContact) {
  auto& f = *fiche;
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  QLineEdit& tel = f.EditTelephone->Edition();
  tel.setFocus();
  tel.clear();
  QTest::keyClicks(&tel, QStringLiteral("0102030405"));
  QTest::keyClick(&tel, Qt::Key_Return);
  EXPECT_EQ(courrier.Telephone, "0102030405");
  // Shown again in pairs by the field's mask.
  EXPECT_EQ(tel.text(), QStringLiteral("01 02 03 04 05 "));
  EXPECT_EQ(courrier.TelephoneFormate(), "01 02 03 04 05 ");
  EXPECT_EQ(QApplication::focusWidget(), &f.EditContact->Memo());
}

TEST_F(FicheAssistance, QuitterLeChampDeLaBaseGardeUnCheminExistantEtDitLesAutres) {
  auto& f = *fiche;
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  EcrireFichier(Chemin("Autre.SMP"), "base");
  struct TCas {
    String tape;
    bool versAnnuler;  // else the focus goes to the contact
    bool boite;
    String garde;      // the mail's path afterwards, shown in the field
  };
  const TCas cas[] = {
      {"  " + Chemin("Autre.SMP") + " ", false, false, Chemin("Autre.SMP")},
      {Chemin("Absente.SMP"), false, true, Chemin("Autre.SMP")},
      {Chemin("Absente.SMP"), true, false, Chemin("Autre.SMP")},
      {"", false, false, ""},
  };
  for (const TCas& k : cas) {
    SCOPED_TRACE(k.tape + (k.versAnnuler ? " -> Annuler" : ""));
    boites.clear();
    f.EditNomFichier->Memo().setFocus();
    f.EditNomFichier->SetTexte(k.tape);
    if (k.versAnnuler) {
      f.BtnAnnuler->setFocus();
    } else {
      f.EditContact->Memo().setFocus();
    }
    QCoreApplication::processEvents();
    if (k.boite) {
      ASSERT_EQ(boites.size(), 1u);
      EXPECT_EQ(boites[0], TexteCle("EcrAffEnvoiBaseAssistanceBaseInexistante") + " : " +
                               TexteCle("EcrAffEnvoiBaseAssistanceVerifiezNom"));
      EXPECT_EQ(QApplication::focusWidget(), &f.EditNomFichier->Memo());
    } else {
      EXPECT_TRUE(boites.empty());
    }
    EXPECT_EQ(courrier.CheminBase, k.garde);
    EXPECT_EQ(f.EditNomFichier->Texte(), k.garde);
  }
}

TEST_F(FicheAssistance, LesNomsEtAdressesRestentSurUneLigne) {
  auto& f = *fiche;
  for (TSVSkinMemoScrollBars* m : {f.EditEmailDest, f.EditContact, f.EditNomExpediteur, f.EditNomEtablissement}) {
    SCOPED_TRACE(m->objectName().toStdString());
    m->Vider();
    // A pasted header line stays out; Enter adds no line.
    QApplication::clipboard()->setText(QStringLiteral("sav@x.test\r\nBcc: autre@x.test"));
    m->Memo().Coller();
    QTest::keyClick(&m->Memo(), Qt::Key_Return);
    EXPECT_EQ(m->Texte(), "sav@x.test");
  }
  f.MemoDescription->Vider();
  f.MemoDescription->SetTexte("a");
  f.EditEmailDest->SetTexte("sav@x.test");
  f.EditNomEtablissement->SetTexte("Lycee");
  f.EditNomExpediteur->SetTexte("Martin");
  f.EditTelephone->SetText(QStringLiteral("0102030405"));
  EXPECT_TRUE(f.Valider());
  EXPECT_EQ(courrier.Destinataire, "sav@x.test");
}

TEST_F(FicheAssistance, AnnulerNEnvoieRienEtNeLaissePasDeDossierTemporaire) {
  fiche.reset();
  TDossierTemporaire temporaire;
  const char* ancien = std::getenv("TMPDIR");
  const std::string sauve = ancien ? ancien : "";
  ::setenv("TMPDIR", temporaire.Chemin().c_str(), 1);
  InstallerFicheEnvoiBaseAssistance();
  // Once the form is up (inside its own loop): note it, then "Annuler",
  // clicked again at each turn of the loop until the form has gone (a click
  // that comes before the form is laid out and active is lost, and the form
  // would wait for ever). The chain stops with the test.
  bool vu = false;
  auto fini = std::make_shared<bool>(false);
  std::function<void()> annuler = [&, fini] {
    if (*fini) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* f = dynamic_cast<TFicheEnvoieBaseAsssitance*>(w);
      if (!f || !f->isVisible()) continue;
      if (!vu) {
        vu = true;
        // The temporary folder exists while the form is open.
        EXPECT_FALSE(std::filesystem::is_empty(temporaire.Chemin()));
      }
      QTest::mouseClick(f->BtnAnnuler, Qt::LeftButton);
      break;
    }
    QTimer::singleShot(10, qApp, annuler);
  };
  QTimer::singleShot(10, qApp, annuler);
  EXPECT_FALSE(EnvoyerBaseAssistance());
  *fini = true;
  if (ancien) ::setenv("TMPDIR", sauve.c_str(), 1); else ::unsetenv("TMPDIR");
  EXPECT_TRUE(vu);
  EXPECT_TRUE(std::filesystem::is_empty(temporaire.Chemin()));
}

}  // namespace
