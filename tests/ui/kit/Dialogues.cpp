// The folder choice and the open and save dialogs on Qt's own file dialog,
// driven by scripted input: the action button's folder, a file selected,
// the ignored properties, the process's folder left alone, and the choice
// coming back through the prompt hooks.
#include <QFileSystemModel>
#include <QListView>

#include <filesystem>
#include <fstream>

#include "support/DossierTemporaire.h"
#include "ui/kit/ChoixRepertoire.h"
#include "ui/kit/FixtureKit.h"

namespace {

class KitDialogues : public FixtureKit {
 protected:
  void SetUp() override {
    FixtureKit::SetUp();
    std::filesystem::create_directories(racine + "/sous/dossier");
    std::ofstream(racine + "/sous/fichier.txt") << "x";
    std::ofstream(racine + "/base.Smp") << "x";
  }
  TDossierTemporaire dossier;
  const std::string racine = dossier.Chemin();

  // Waits until the dialog's list shows the entry, then selects it (or
  // clears the selection for an empty name).
  static bool Selectionner(QFileDialog& dialogue, const QString& nom) {
    auto* liste = dialogue.findChild<QListView*>(QStringLiteral("listView"));
    if (!liste) return false;
    QModelIndex trouve;
    const bool vu = QTest::qWaitFor(
        [&] {
          QAbstractItemModel* modele = liste->model();
          const QModelIndex racineListe = liste->rootIndex();
          for (int i = 0; i < modele->rowCount(racineListe); ++i) {
            const QModelIndex index = modele->index(i, 0, racineListe);
            if (index.data().toString() == nom) {
              trouve = index;
              return true;
            }
          }
          return nom.isEmpty();
        },
        3000);
    if (!vu) return false;
    if (nom.isEmpty())
      liste->selectionModel()->clearSelection();
    else
      liste->selectionModel()->select(trouve, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
  }
};

// Browsing into a folder and pressing the action button with nothing
// selected gives that folder with a trailing separator; a selected folder
// is added to it; a selected file disables the button. The process's
// current folder is the same afterwards.
TEST_F(KitDialogues, LeBoutonDActionDonneLeDossierParcouruAvecSeparateurEtUnFichierLeDesactive) {
  const auto courant = std::filesystem::current_path();
  TChoixRepertoireDialog dialogue;
  dialogue.InitialDir = racine;
  dialogue.LabelToButtonAction = "Choisir";
  bool desactive = false;
  test_fenetre::TSurProchaineModale action([&](QWidget&) {
    dialogue.setDirectory(QString::fromStdString(racine + "/sous"));
    EXPECT_TRUE(Selectionner(dialogue, "fichier.txt"));
    desactive = !dialogue.ButtonAction()->isEnabled();
    EXPECT_TRUE(Selectionner(dialogue, QString()));
    EXPECT_TRUE(dialogue.ButtonAction()->isEnabled());
    EXPECT_EQ(dialogue.ButtonAction()->text(), "Choisir");
    QTest::mouseClick(dialogue.ButtonAction(), Qt::LeftButton);
  });
  ASSERT_TRUE(dialogue.Execute());
  EXPECT_TRUE(desactive);
  EXPECT_EQ(dialogue.FullPath, racine + "/sous/");
  EXPECT_EQ(std::filesystem::current_path(), courant);

  dialogue.InitialDir = racine + "/sous";
  test_fenetre::TSurProchaineModale dansLaListe([&](QWidget&) {
    EXPECT_TRUE(Selectionner(dialogue, "dossier"));
    QTest::mouseClick(dialogue.ButtonAction(), Qt::LeftButton);
  });
  ASSERT_TRUE(dialogue.Execute());
  EXPECT_EQ(dialogue.FullPath, racine + "/sous/dossier/");
  EXPECT_EQ(std::filesystem::current_path(), courant);
}

TEST_F(KitDialogues, FileNameEtFilterIgnoresEnEcritureEtLusNePasToucher) {
  TChoixRepertoireDialog dialogue;
  dialogue.SetFileName("base.Smp");
  dialogue.SetFilter("Bases|*.Smp");
  EXPECT_EQ(dialogue.FileName(), "NE PAS TOUCHER");
  EXPECT_EQ(dialogue.Filter(), "NE PAS TOUCHER");
}

TEST_F(KitDialogues, LesFiltresDesEcransDeviennentCeuxDeQt) {
  EXPECT_EQ(FiltresQt("Bases Smp (*.Smp)|*.Smp|Tout|*.*"),
            (QStringList{"Bases Smp (*.Smp) (*.Smp)", "Tout (*.*)"}));
  EXPECT_EQ(FiltresQt("Images|*.png;*.bmp"), QStringList{"Images (*.png *.bmp)"});
}

// The open dialog under the window answers through the prompt hook: the
// file chosen comes back; cancelled, nothing changes.
TEST_F(KitDialogues, LeFichierChoisiRevientParLeCrochetEtAnnulerNeChangeRien) {
  String chemin = "inchange";
  {
    test_fenetre::TSurProchaineModale choix([&](QWidget& fenetre) {
      auto& d = static_cast<QFileDialog&>(fenetre);
      EXPECT_EQ(d.objectName(), "OpenDialogZyt");
      d.selectFile(QString::fromStdString(racine + "/base.Smp"));
      static_cast<QDialog&>(d).accept();
    });
    ASSERT_TRUE(DialogueOuvrir("Ouvrir", "Bases Smp (*.Smp)|*.Smp", racine, chemin));
  }
  EXPECT_EQ(chemin, racine + "/base.Smp");
  {
    test_fenetre::TSurProchaineModale annuler([](QWidget& fenetre) { static_cast<QDialog&>(fenetre).reject(); });
    chemin = "inchange";
    EXPECT_FALSE(DialogueOuvrir("Ouvrir", "Bases Smp (*.Smp)|*.Smp", racine, chemin));
    EXPECT_EQ(chemin, "inchange");
  }
  {
    test_fenetre::TSurProchaineModale enregistrer([&](QWidget& fenetre) {
      auto& d = static_cast<QFileDialog&>(fenetre);
      EXPECT_EQ(d.objectName(), "SaveDialogZyt");
      d.selectFile(QString::fromStdString(racine + "/copie.Smp"));
      static_cast<QDialog&>(d).accept();
    });
    ASSERT_TRUE(DialogueEnregistrer("Enregistrer", "copie.Smp", racine, chemin));
    EXPECT_EQ(chemin, racine + "/copie.Smp");
  }
  {
    String repertoire = racine;
    test_fenetre::TSurProchaineModale annuler([](QWidget& fenetre) { static_cast<QDialog&>(fenetre).reject(); });
    EXPECT_FALSE(ChoisirRepertoireDialogue("Dossier", "Choisir", repertoire));
    EXPECT_EQ(repertoire, racine);
  }
}

}  // namespace
