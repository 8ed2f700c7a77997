// The backup and archive settings form on an open base: the archive count
// typed in its panel (blanks dropped, letters keeping the count, out of
// range refused), the period chosen in the list moving the next backup only
// when it is further, and exclusive use disabling every setting.
#include "services/window/FicheArchivageEtSauvegarde.h"

#include <QApplication>
#include <QTest>

#include "database/translation/ChangementDeLangue.h"
#include "OutilsServices.h"
#include "kernel/system/Dialogues.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/FixtureListe.h"
#include "ui/kit/InstallationKit.h"
#include "ui/kit/Saisies.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/GroupBox.h"
#include "ui/skin/SaisiesPack.h"

namespace {

using namespace essai_services;

// Puts settings into the open base's parameters, shows the form built on them, acts on its
// controls and compares the form's own edited copy with what is expected. P() gives the
// parameters, Montrer the form, and Edition() on that form the values being edited. Parameters and
// the exclusive flag are therefore set before Montrer; a later change of the flag needs
// Actualiser. Boxes are answered with mrOk and kept in a list, their title in front when they have
// one.
class FicheArchivage : public BaseServices {
 protected:
  FicheArchivage() {
    static const bool francais = TListeNotifiables::ChangerModule(VR_SOURCE_DIR "/data/langues/Francais.xml", String(), nullptr);
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions cannot be used in a
    // constructor.
    EXPECT_TRUE(francais);
    DemarrerKit();
    HookAfficherMessage = [this](bool, const String& texte, const String& titre, std::uint8_t, std::uint8_t,
                                 TObject*, bool) {
      boites.push_back(titre.empty() ? texte : titre + " : " + texte);
      return mrOk;
    };
  }
  ~FicheArchivage() override {
    // The form goes before the kit it runs on is ended, and the hook is cleared because it
    // captures this fixture.
    fiche.reset();
    HookAfficherMessage = nullptr;
    TerminerKit();
  }
  TParametresBase& P() { return planning->Parametres; }
  // A second call destroys the previous form, so a reference returned earlier must no longer be
  // used.
  TFicheArchivageEtSauvegarde& Montrer() {
    fiche = TSVCustomFormArrondie::Creer<TFicheArchivageEtSauvegarde>();
    fiche->show();
    QCoreApplication::processEvents();
    return *fiche;
  }
  // Types into the entry that the click opens, then Enter.
  void Taper(QWidget* panneau, const QString& texte) {
    // Queued before the click because the caller checks the result as soon as Taper returns: the
    // typing has to run while the click is still being handled. With no entry open it types
    // nothing.
    QMetaObject::invokeMethod(qApp, [texte] {
      QLineEdit* c = ChampSaisieSimpleCourant ? ChampSaisieSimpleCourant.data() : ChampSaisieImageCourant.data();
      if (!c) return;
      c->selectAll();
      test_liste::Taper(*c, texte);
      test_liste::Touche(*c, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }, Qt::QueuedConnection);
    QTest::mouseClick(panneau, Qt::LeftButton, {}, QPoint(5, 5));
  }
  std::unique_ptr<TFicheArchivageEtSauvegarde> fiche;
  std::vector<String> boites;
};

TEST_F(FicheArchivage, LeNombreTapeSansSesBlancsEtLesValeursHorsBornesRefusees) {
  P().Archivage.Active = true;
  P().Archivage.NombreArchives = 7;
  auto& f = Montrer();
  const String refus = TexteCle("EcrParametreServeurValeurInvalide") + " 1 " + TexteCle("EcrParametreServeurEt") + " 200.";
  const String titre = TexteCle("EcrArchivageEtSauvegardeNbArchivesConserveesClickTitre");
  struct TCas {
    const char* tape;
    std::int32_t attendu;
    bool refuse;
  };
  // The rows share one form, so their order matters: "2 0" turns 7 into 20, "abc" keeps that 20, 0
  // and 201 fall just outside 1 to 200, and 200 is the accepted upper bound.
  const TCas cas[] = {{"2 0", 20, false}, {"abc", 20, false}, {"0", 20, true}, {"201", 20, true}, {"200", 200, false}};
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.tape);
    boites.clear();
    Taper(f.PanelNbArchivesConservees, QString::fromLatin1(c.tape));
    EXPECT_EQ(f.Edition().Archivage().NombreArchives, c.attendu);
    EXPECT_EQ(f.PanelNbArchivesConservees->Text(), QString::number(c.attendu));
    // Accepted input brings up one box too. It carries the title, while the refusal has none and
    // equals its bare text.
    ASSERT_EQ(boites.size(), 1u);
    if (c.refuse)
      EXPECT_EQ(boites[0], refus);
    else
      EXPECT_EQ(boites[0].rfind(titre + " : ", 0), 0u) << boites[0];
  }
}

TEST_F(FicheArchivage, LaPeriodeChoisieRapprocheLaProchaineSauvegardeSeulementSiElleEstPlusLoin) {
  // A TDateTime counts days, so an hour is 1/24.
  const TDateTime heure = 1.0 / 24;
  struct TCas {
    std::int32_t avant;      // hours
    double dans;             // the next backup, hours from now
    double attendu;          // hours from now afterwards
  };
  // From 4 hours the list moves to 6: a backup due in 20 hours is brought forward to 6. From 12 it
  // moves to 24: one due in 3 hours is already nearer and stays.
  const TCas cas[] = {{4, 20, 6}, {12, 3, 3}};
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.avant);
    P().Sauvegarde.Active = true;
    P().Sauvegarde.Frequence = c.avant;
    P().Sauvegarde.ProchaineSauvegarde = horloge.DateHeure() + c.dans * heure;
    auto& f = Montrer();
    f.ComboBoxFrequenceSauvegardes->setFocus();
    // One press of Down selects the next period in the list.
    QTest::keyClick(f.ComboBoxFrequenceSauvegardes, Qt::Key_Down);
    EXPECT_EQ(f.Edition().Sauvegarde().Frequence, c.avant == 4 ? 6 : 24);
    // The tolerance is a fraction of a day, about 0.09 second.
    EXPECT_NEAR(f.Edition().Sauvegarde().ProchaineSauvegarde, horloge.DateHeure() + c.attendu * heure, 1e-6);
    fiche.reset();
  }
}

TEST_F(FicheArchivage, EnUsageExclusifToutEstGriseEtLeLibelleDitPourquoi) {
  P().Sauvegarde.Active = true;
  P().Archivage.Active = true;
  // Set before the form is built, so that it opens already disabled.
  app.exclusif = true;
  auto& f = Montrer();
  EXPECT_TRUE(f.LabelModificationImpossible->isVisible());
  for (QWidget* w : std::initializer_list<QWidget*>{f.CheckBoxActiverSauvegarde, f.CheckBoxActiverArchivage,
                                                    f.ComboBoxFrequenceSauvegardes, f.BtnParcourir,
                                                    f.BtnParcourirBis, f.PanelHoraireArchivage,
                                                    f.PanelNbArchivesConservees})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(f.BtnDefaut->isVisible());
  // A copy, to compare with after the click on the defaults button, which stays visible but must
  // leave the archive settings alone.
  const TypeParametresArchivage avant = f.Edition().Archivage();
  P().Archivage.NombreArchives = avant.NombreArchives;
  QTest::mouseClick(f.BtnDefaut, Qt::LeftButton);
  EXPECT_TRUE(f.Edition().Archivage().Egal(avant));
  // This replaces the form behind f; from here on the test goes through fiche.
  Montrer();
  EXPECT_FALSE(app.exclusif && !fiche->LabelModificationImpossible->isVisible());
  app.exclusif = false;
  // The flag changed while the form was open, and Actualiser brings the controls in line with it.
  fiche->Actualiser();
  EXPECT_FALSE(fiche->LabelModificationImpossible->isVisible());
  EXPECT_TRUE(fiche->PanelNbArchivesConservees->isEnabled());
}

}  // namespace
