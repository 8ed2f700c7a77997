// The main window's small companions: the about box (its contact block
// without gaps, its links opened on a click only as http(s) and mailto) and
// the remembered-bases settings (Valider only for a new number).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "app/window/APropos.h"
#include "app/window/FicheNombreBases.h"
#include "app/window/FicheParametresGrille.h"
#include "kernel/system/Dialogues.h"
#include "platform/ui/Couleurs.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/GroupBox.h"
#include "database/translation/ChangementDeLangue.h"
#include "database/translation/Dictionnaire.h"
#include "kernel/system/Registre.h"
#include "planning/base/IdentiteProduit.h"
#include "platform/ui/Liens.h"
#include "platform/ui/TexteQt.h"
#include "support/DossierTemporaire.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/SaisiesPack.h"

namespace {

class Compagnons : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static makes the French file load once for the process; later tests reuse the result,
    // and a failed load fails each of them at the assertion.
    static const bool francais =
        TListeNotifiables::ChangerModule(VR_SOURCE_DIR "/data/langues/Francais.xml", String(), nullptr);
    ASSERT_TRUE(francais);
    Traduire(nullptr);
    // Links are recorded instead of being handed to the desktop. The handler captures this, so
    // TearDown removes it before the fixture goes.
    DefinirOuvreurLiens([this](const QUrl& url) {
      liens.push_back(url.toString().toStdString());
      return true;
    });
  }
  void TearDown() override {
    DefinirOuvreurLiens(nullptr);
    DefinirTraducteurUi(nullptr);
    // topLevelWidgets returns a list by value, so deleting windows does not disturb the loop.
    // Windows declared inside a test body are already destroyed by then.
    for (QWidget* w : QApplication::topLevelWidgets()) delete w;
  }
  // The French texts, but `vide`'s, which is empty.
  void Traduire(const char* vide) {
    // The matching key returns true with an empty text, meaning "translated, to nothing". Any
    // other key returns false when its lookup is empty. A null vide blanks no key.
    DefinirTraducteurUi([vide](const String& cle, String& texte) {
      if (vide && cle == vide) {
        texte.clear();
        return true;
      }
      texte = TraduireCle(cle);
      return !texte.empty();
    });
  }
  std::vector<std::string> liens;
};

TEST_F(Compagnons, UneBoitePostaleSansTexteNeLaissePasDeTrouEntreSocieteEtVille) {
  // The first box is measured and destroyed in its own block before the translator changes; the
  // second is then built with the post box text empty.
  int ecartPlein = 0;
  {
    TAboutBox boite;
    EXPECT_EQ(boite.TailleClient(), QSize(345, 410));
    ecartPlein = boite.Libelle("Ville")->y() - boite.Libelle("Societe")->y();
    EXPECT_FALSE(boite.Libelle("BoitePostale")->isHidden());
  }
  Traduire("EcrPropoBPost");
  TAboutBox boite;
  EXPECT_TRUE(boite.Libelle("BoitePostale")->isHidden());
  const int ecart = boite.Libelle("Ville")->y() - boite.Libelle("Societe")->y();
  // The post box line takes 20 pixels: the town sits 40 below the company when it is shown and 20
  // when it is hidden.
  EXPECT_EQ(ecart, 20);
  EXPECT_EQ(ecartPlein, 40);
  // The web label sits 5 pixels after its title.
  QLabel* titreWeb = boite.Libelle("Label1");
  EXPECT_EQ(boite.Libelle("LabelWeb")->x(), titreWeb->x() + titreWeb->width() + 5);
}

TEST_F(Compagnons, LesLiensDeLaBoiteSOuvrentAuClicEnHttpsEtMailto) {
  TAboutBox boite;
  boite.show();
  EXPECT_TRUE(liens.empty()) << "nothing opens by itself";
  for (const char* nom : {"LabelWeb", "LabelEMail"}) {
    // The release alone is sent, straight to the label, so the test does not depend on where the
    // label lies in the window.
    QMouseEvent relache(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(boite.Libelle(nom), &relache);
  }
  ASSERT_EQ(liens.size(), 2u);
  // rfind with position 0 can match only at the start of the string, so these two lines test the
  // prefix.
  EXPECT_EQ(liens[0].rfind("https://", 0), 0u) << liens[0];
  EXPECT_EQ(liens[1].rfind("mailto:", 0), 0u) << liens[1];
}

TEST_F(Compagnons, LeNombreDeBasesNeSeValideQuAvecUnNouveauNombre) {
  TRegistreTemporaire ruches;
  InitialiserRegistreSession(&InitialiserIdentiteProduit, 10);
  DefinirNombreBasesMemorisees(10);
  int changements = 0;
  TFicheNombreBases fiche;
  fiche.SurChangementNombreBases = [&] { ++changements; };
  ASSERT_EQ(fiche.ComboNombreBases().Items.size(), 20u);
  // The index is the number of bases minus one: 10 remembered bases select index 9 out of 20
  // entries.
  EXPECT_EQ(fiche.ComboNombreBases().ItemIndex(), 9);
  EXPECT_FALSE(fiche.BoutonValider().isEnabled());
  fiche.ComboNombreBases().SetItemIndex(4);
  fiche.MettreAJour();
  EXPECT_TRUE(fiche.BoutonValider().isEnabled());
  // Going back to the stored number disables the button again: the choice is compared with the
  // remembered value, not with the previous choice.
  fiche.ComboNombreBases().SetItemIndex(9);
  fiche.MettreAJour();
  EXPECT_FALSE(fiche.BoutonValider().isEnabled());
  // Index 11 stands for 12 bases, the value read back after the click. The callback runs once, for
  // the validation, and not for the earlier choices.
  fiche.ComboNombreBases().SetItemIndex(11);
  fiche.MettreAJour();
  fiche.show();
  QTest::mouseClick(&fiche.BoutonValider(), Qt::LeftButton);
  EXPECT_EQ(NombreBasesMemorisees(), 12);
  EXPECT_EQ(changements, 1);
}

TEST_F(Compagnons, CliquerLundiLeGriseEtRecliquerLeBlanchit) {
  TSaisieGrille saisie;
  // 126 is 2 + 4 + 8 + 16 + 32 + 64: six bits set, one for each working day.
  saisie.JoursOuvres = 126;  // Monday to Saturday
  TFicheParametresAutorisations fiche(saisie);
  fiche.show();
  TListeJoursOuvres& jours = fiche.ListeJoursOuvres();
  // The pixel at (3, 18) is inside the first cell, which is 47 pixels wide, as is the point
  // clicked at (20, 10).
  auto fondLundi = [&] { return jours.grab().toImage().pixelColor(3, 18); };
  EXPECT_EQ(fondLundi(), QColor(Qt::white));
  QTest::mouseClick(&jours, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_FALSE(saisie.JourOuvre(1));
  EXPECT_EQ(fondLundi(), QColor(Qt::lightGray));
  QTest::mouseClick(&jours, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_TRUE(saisie.JourOuvre(1));
  EXPECT_EQ(fondLundi(), QColor(Qt::white));
  // Sunday's cell is the seventh; outside the cells nothing changes.
  EXPECT_EQ(jours.JourDuPoint(QPoint(6 * 47 + 3, 5)), 7);
  // A point below the row of cells gives 0, meaning no day. Above, x = 6 * 47 + 3 = 285 falls just
  // inside the seventh cell.
  EXPECT_EQ(jours.JourDuPoint(QPoint(3, 40)), 0);
}

TEST_F(Compagnons, EnConversionSansCaseCFALesBoutonsRemontentEtLaFicheRaccourcit) {
  TSaisieGrille nouvelle;
  TSaisieGrille conversion;
  conversion.Modification = true;
  TFicheParametresAutorisations a(nouvelle), b(conversion);
  const int hauteurCfa = a.height() - b.height();
  // The form shrinks by more than the group box itself, because the spacing around it goes too;
  // the buttons must rise by exactly the same amount.
  EXPECT_GT(hauteurCfa, a.GroupBoxCFA().height());
  EXPECT_FALSE(a.GroupBoxCFA().isHidden());
  EXPECT_TRUE(b.GroupBoxCFA().isHidden());
  EXPECT_EQ(a.OKBtn().y() - b.OKBtn().y(), hauteurCfa);
  EXPECT_EQ(a.TailleClient(), QSize(411, 325));
}

TEST_F(Compagnons, SansJourOuvreLaGrilleEstRefuseeEtLaFicheResteOuverte) {
  std::vector<String> boites;
  HookAfficherMessage = [&](bool, const String& texte, const String&, std::uint8_t, std::uint8_t, TObject*, bool) {
    boites.push_back(texte);
    return mrOk;
  };
  TSaisieGrille saisie;
  saisie.JoursOuvres = 0;
  // The form works on this very object: the day switched on below through saisie is seen by the
  // second Valider, and the hours and step are written back into it.
  TFicheParametresAutorisations fiche(saisie);
  fiche.Valider();
  EXPECT_EQ(fiche.ModalResult(), 0);
  ASSERT_EQ(boites.size(), 1u);
  EXPECT_EQ(boites[0], TraduireCle("EcrParamAucunJourOuvre"));
  // One day, 8 hours at 15 minutes: validated with those values.
  saisie.BasculerJour(1);
  fiche.ComboBox1().SetItemIndex(6);
  QTest::mouseClick(&fiche.RadioPas(1), Qt::LeftButton, {}, QPoint(5, 5));
  fiche.Valider();
  // A modal result of 0 means the form is still open and 1 that it was accepted. A 15-minute step
  // gives 60 / 15 = 4 places per hour.
  EXPECT_EQ(fiche.ModalResult(), 1);
  EXPECT_EQ(saisie.HeuresParJour, 8);
  EXPECT_EQ(saisie.PlacesParHeure, 4);
  HookAfficherMessage = nullptr;
}

}  // namespace
