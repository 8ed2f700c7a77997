// The support form: a base path that names no file blocks "Envoyer", the
// required fields are asked in their order each with its focus, the
// telephone shows its pairs, the form says what goes and to whom, and
// "Annuler" sends nothing and leaves no temporary folder.
#include "services/window/FicheEnvoiBaseAssistance.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>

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
  f.EditNomFichier->SetText(VersQString(Chemin("Absente.SMP")));
  const String titre = TexteCle("EcrAffEnvoiBaseAssistanceEnvoiImpossible") + " : ";
  EXPECT_FALSE(f.Valider());
  ASSERT_EQ(boites.size(), 1u);
  EXPECT_EQ(boites[0], titre + TexteCle("EcrAffEnvoiBaseAssistanceLaBaseDeDonnees"));
  f.EditNomFichier->SetText(QString());
  for (QLineEdit* e : {&f.EditEmailDest->Edition(), &f.EditNomEtablissement->Edition(),
                       &f.EditNomExpediteur->Edition(), &f.EditTelephone->Edition()})
    e->clear();
  struct TEtape {
    QWidget* champ;
    std::function<void()> remplir;
  };
  const std::vector<TEtape> etapes = {
      {&f.MemoDescription->Memo(), [&] { f.MemoDescription->SetTexte("La base ne s'ouvre plus"); }},
      {&f.EditNomEtablissement->Edition(), [&] { f.EditNomEtablissement->SetText(QStringLiteral("Lycee")); }},
      {&f.EditNomExpediteur->Edition(), [&] { f.EditNomExpediteur->SetText(QStringLiteral("Martin")); }},
      {&f.EditTelephone->Edition(), [&] { f.EditTelephone->SetText(QStringLiteral("0102030405")); }},
      {&f.EditEmailDest->Edition(), [&] { f.EditEmailDest->SetText(QStringLiteral("sav@x.test")); }},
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

TEST_F(FicheAssistance, AnnulerNEnvoieRienEtNeLaissePasDeDossierTemporaire) {
  fiche.reset();
  TDossierTemporaire temporaire;
  const char* ancien = std::getenv("TMPDIR");
  const std::string sauve = ancien ? ancien : "";
  ::setenv("TMPDIR", temporaire.Chemin().c_str(), 1);
  InstallerFicheEnvoiBaseAssistance();
  // Once the form is up (inside its own loop): note it, then "Annuler";
  // until then the action waits for the next turn of the loop.
  bool vu = false;
  std::function<void()> annuler = [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* f = dynamic_cast<TFicheEnvoieBaseAsssitance*>(w);
      if (!f || !f->isVisible()) continue;
      vu = true;
      // The temporary folder exists while the form is open.
      EXPECT_FALSE(std::filesystem::is_empty(temporaire.Chemin()));
      QTest::mouseClick(f->BtnAnnuler, Qt::LeftButton);
      return;
    }
    QTimer::singleShot(10, qApp, annuler);
  };
  QTimer::singleShot(10, qApp, annuler);
  EXPECT_FALSE(EnvoyerBaseAssistance());
  if (ancien) ::setenv("TMPDIR", sauve.c_str(), 1); else ::unsetenv("TMPDIR");
  EXPECT_TRUE(vu);
  EXPECT_TRUE(std::filesystem::is_empty(temporaire.Chemin()));
}

}  // namespace
