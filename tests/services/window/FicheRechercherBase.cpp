// The search window over a temporary tree, driven as a user does: the name
// completed before the walk, Search off for an empty name, the walk stopped
// from the window while it goes (the window repaints and takes clicks
// between two folders), a column sorted the same way twice, the columns'
// widths, and a deletion confirmed.
#include "services/window/FicheRechercherBase.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "OutilsServices.h"
#include "database/translation/Dictionnaire.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/BoutonImage.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/PanneauxPack.h"

namespace {

using namespace essai_services;

// Runs the search window against a small real folder tree that the fixture builds afresh for each
// test. A click on the search button returns only when the walk has ended, so a test reads the
// list right after it. To act during the walk, a test fills pendantLaMarche before clicking;
// app.pompe counts the call, runs that hook and then lets Qt process its events. The translator
// and the pump are global to the window's code, so the destructor takes them down again.
String T(const char* cle) { return TexteCle(cle); }

// arbre/: a.Smp, x.txt; un/: b.SMP; un/deux/: c.smp; trois/: d.smp.
class FenetreRecherche : public BaseServices {
 protected:
  FenetreRecherche() {
    // A key without a text makes the translator return false instead of passing off an empty
    // caption as a translation.
    DefinirTraducteurUi([](const String& cle, String& texte) {
      texte = TraduireCle(cle);
      return !texte.empty();
    });
    fiche = std::make_unique<TFicheRechercherBase>();
    racine = Chemin("arbre");
    // The sizes 1024, 10, 3000 and 5 put the four matching files in another order than their names
    // do, so a sort by size cannot pass for a sort by name. x.txt must stay out of every result.
    EcrireFichier(racine + "/a.Smp", std::string(1024, 'a'));
    EcrireFichier(racine + "/x.txt", "x");
    EcrireFichier(racine + "/un/b.SMP", std::string(10, 'b'));
    EcrireFichier(racine + "/un/deux/c.smp", std::string(3000, 'c'));
    EcrireFichier(racine + "/trois/d.smp", std::string(5, 'd'));
    fiche->Recherche().DefinirDossierDepart(racine);
    fiche->show();
    // Between two folders the window's events run, as the program's loop
    // runs them.
    app.pompe = [this] {
      // Counted before the hook runs, so a hook sees 1 at the first pause.
      ++pompes;
      if (pendantLaMarche) pendantLaMarche();
      QApplication::processEvents();
    };
  }
  ~FenetreRecherche() override {
    // The pump holds this, and the hook holds locals of a test body that has already returned, so
    // it is unplugged before the window goes. The translator is removed last, once no window can
    // ask it for a text.
    app.pompe = nullptr;
    fiche.reset();
    DefinirTraducteurUi(nullptr);
  }
  std::vector<std::string> Colonne(int colonne) {
    std::vector<std::string> textes;
    // Rows are read in displayed order, which lets the tests compare sorting as well as content.
    for (int i = 0; i < fiche->ListeRecherche().topLevelItemCount(); ++i)
      textes.push_back(DepuisQString(fiche->ListeRecherche().topLevelItem(i)->text(colonne)));
    return textes;
  }
  void Cliquer(QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton); }

  std::string racine;
  std::unique_ptr<TFicheRechercherBase> fiche;
  int pompes = 0;
  // Empty unless a test sets it; called at each pause of the walk.
  std::function<void()> pendantLaMarche;
};

TEST_F(FenetreRecherche, UnNomSansPointEstCompleteEtUnNomVideNeRechercheRien) {
  fiche->EditNom().setText("");
  EXPECT_FALSE(fiche->Rechercher().isEnabled());
  fiche->EditNom().setText("c");
  EXPECT_TRUE(fiche->Rechercher().isEnabled());
  Cliquer(fiche->Rechercher());
  // The completed name ends in .Smp yet finds c.smp: the match ignores case.
  EXPECT_EQ(DepuisQString(fiche->EditNom().text()), "c.Smp");
  EXPECT_EQ(Colonne(0), (std::vector<std::string>{"c.smp"}));
  EXPECT_TRUE(fiche->Annuler().isEnabled());
  EXPECT_FALSE(fiche->Arreter().isEnabled());
}

TEST_F(FenetreRecherche, ArreterPendantLaMarcheGardeLesFichiersTrouvesEtLeDit) {
  // Starts true so that the test fails if the hook never runs.
  bool annulerPendant = true;
  pendantLaMarche = [&] {
    // Acts at the first pause only, when just the start folder has been listed.
    if (pompes != 1) return;
    annulerPendant = fiche->Annuler().isEnabled();
    // The files of the first folder are already listed.
    EXPECT_EQ(fiche->ListeRecherche().topLevelItemCount(), 1);
    Cliquer(fiche->Arreter());
  };
  Cliquer(fiche->Rechercher());
  EXPECT_FALSE(annulerPendant) << "Cancel is off while the walk runs";
  EXPECT_EQ(Colonne(0), (std::vector<std::string>{"a.Smp"}));
  // One file found, a.Smp, and one folder visited, the start folder.
  EXPECT_EQ(DepuisQString(fiche->PanelTrouve().text()),
            "1 " + T("EcrRechercherBaseFichiersTrouves") + " 1 " + T("EcrRechercherBaseDossiersParcourusStop"));
  EXPECT_TRUE(fiche->Rechercher().isEnabled());
  EXPECT_TRUE(fiche->Annuler().isEnabled());
}

TEST_F(FenetreRecherche, FermerLaFenetrePendantLaMarcheLArrete) {
  pendantLaMarche = [&] {
    if (pompes == 1) fiche->close();
  };
  Cliquer(fiche->Rechercher());
  EXPECT_EQ(Colonne(0), (std::vector<std::string>{"a.Smp"})) << "ended after the folder in progress";
  // No second pause: the walk entered no further folder once the window was closed.
  EXPECT_EQ(pompes, 1);
}

TEST_F(FenetreRecherche, UneColonneCliqueeDeuxFoisTriePareil) {
  Cliquer(fiche->Rechercher());
  EXPECT_EQ(Colonne(0), (std::vector<std::string>{"a.Smp", "b.SMP", "c.smp", "d.smp"})) << "by name as they come";
  QHeaderView& entete = *fiche->ListeRecherche().header();
  const int x = entete.sectionViewportPosition(2) + 5;
  QTest::mouseClick(entete.viewport(), Qt::LeftButton, {}, QPoint(x, 5));
  const std::vector<std::string> premiere = Colonne(0);
  // The sizes are 5, 10, 1024 and 3000 bytes. Compared as text they would give b, a, c, d instead.
  EXPECT_EQ(premiere, (std::vector<std::string>{"d.smp", "b.SMP", "a.Smp", "c.smp"})) << "by size, ascending";
  // Row 2 is a.Smp, whose exact 1024 bytes are shown as 2, not 1.
  EXPECT_EQ(Colonne(2)[2], "2 " + T("SupConstKo1")) << "a blank once sorted";
  QTest::mouseClick(entete.viewport(), Qt::LeftButton, {}, QPoint(x, 5));
  EXPECT_EQ(Colonne(0), premiere) << "the same order again, never reversed";
}

TEST_F(FenetreRecherche, LargeursDesColonnes105Et70PuisDeuxTiersEtUnTiersDuReste) {
  TSVbsSkinListView& liste = fiche->ListeRecherche();
  // 195 is the two fixed columns, 105 + 70, and 20 more pixels. With a viewport of 495 the rest is
  // 300, shared as 200 and 100; integer division may leave a pixel unused.
  const int reste = liste.viewport()->width() - 195;
  EXPECT_EQ(liste.columnWidth(3), 105);
  EXPECT_EQ(liste.columnWidth(2), 70);
  EXPECT_EQ(liste.columnWidth(1), reste * 2 / 3);
  EXPECT_EQ(liste.columnWidth(0), reste / 3);
}

TEST_F(FenetreRecherche, ChoisirUneLigneArreteLaMarcheEtPermetDOuvrirUneBase) {
  pendantLaMarche = [&] {
    if (pompes != 1) return;
    QTreeWidget& liste = fiche->ListeRecherche();
    // Changing the current row is enough to stop the walk; the stop button is not touched.
    liste.setCurrentItem(liste.topLevelItem(0));
  };
  Cliquer(fiche->Rechercher());
  EXPECT_EQ(fiche->ListeRecherche().topLevelItemCount(), 1) << "stopped after the folder in progress";
  EXPECT_TRUE(fiche->OuvrirFichier().isEnabled());
}

TEST_F(FenetreRecherche, SupprSupprimeApresOuiEtRetireLaLigne) {
  std::vector<String> boites;
  // Stands in for the message box: it keeps the text and answers yes at once, so the test waits
  // for no one.
  HookAfficherMessage = [&](bool, const String& texte, const String&, std::uint8_t, std::uint8_t, TObject*, bool) {
    boites.push_back(texte);
    return mrOui;
  };
  Cliquer(fiche->Rechercher());
  QTreeWidget& liste = fiche->ListeRecherche();
  liste.setCurrentItem(liste.topLevelItem(1));  // b.SMP
  QTest::keyClick(&liste, Qt::Key_Delete);
  // The hook refers to the local boites, so it is removed before the ASSERT below, which can leave
  // the test early.
  HookAfficherMessage = nullptr;
  ASSERT_EQ(boites.size(), 1u);
  EXPECT_EQ(boites[0], T("EcrRechercherBaseEcraser") + "\r" + racine + "/un/b.SMP");
  EXPECT_FALSE(fs::exists(racine + "/un/b.SMP"));
  EXPECT_EQ(Colonne(0), (std::vector<std::string>{"a.Smp", "c.smp", "d.smp"}));
}

TEST_F(FenetreRecherche, LeDossierChoisiDevientLeDepartDeLaRecherche) {
  // The answer the folder chooser will give; departs records the folder it was opened on.
  dossierChoisi = racine + "/un";
  Cliquer(fiche->BtnModifier());
  ASSERT_EQ(departs.size(), 1u);
  EXPECT_EQ(departs[0], racine) << "the chooser starts at the start folder";
  EXPECT_EQ(DepuisQString(fiche->EditPath().text()), racine + "/un");
  Cliquer(fiche->Rechercher());
  // The new start folder's own file and its subfolder's are found; a.Smp and d.smp now lie outside
  // the walk.
  EXPECT_EQ(Colonne(0), (std::vector<std::string>{"b.SMP", "c.smp"}));
  // Cancelled: nothing changes.
  dossierChoisi.reset();
  Cliquer(fiche->BtnModifier());
  EXPECT_EQ(DepuisQString(fiche->EditPath().text()), racine + "/un");
}

}  // namespace
