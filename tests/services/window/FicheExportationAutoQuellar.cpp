// The automatic export's settings dialog on an open base: which controls the
// check box and the moment radios enable, the hour typed over its panel, the
// folder chosen under the folders' root, and what validation hands back
// (the record from the controls, or the loaded one when the export is off
// and its folder gone, or nothing yet while the export is on and its folder
// missing).
#include "services/window/FicheExportationAutoQuellar.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "OutilsServices.h"
#include "database/translation/ChangementDeLangue.h"
#include "kernel/system/Dialogues.h"
#include "platform/ui/TexteQt.h"
#include "services/window/ServicesCommandesFenetre.h"
#include "ui/kit/FixtureListe.h"
#include "ui/kit/InstallationKit.h"
#include "ui/kit/Saisies.h"
#include "ui/skin/BoutonImage.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/SaisiesPack.h"

namespace {

using namespace essai_services;

// Loads an export record into the settings dialog, plays clicks and typing on it, and checks the
// controls, the boxes and the record handed back. Tests start from Reglage, change what they need
// and pass it to Montrer, which builds a new form. State checks work on the form simply shown,
// while validation needs Executer, which runs the dialog in its modal loop and feeds it gestures
// by timer. The folder picker is played by members the tests set and read, dossierChoisi for its
// answer and departs for the folders it started from.
class FicheExportAuto : public BaseServices {
 protected:
  FicheExportAuto() {
    static const bool francais =
        TListeNotifiables::ChangerModule(VR_SOURCE_DIR "/data/langues/Francais.xml", String(), nullptr);
    // A constructor cannot use GoogleTest's fatal assertions, hence EXPECT.
    EXPECT_TRUE(francais);
    DemarrerKit();
    HookAfficherMessage = [this](bool, const String& texte, const String& titre, std::uint8_t, std::uint8_t,
                                 TObject*, bool) {
      boites.push_back(titre.empty() ? texte : titre + " : " + texte);
      return mrOk;
    };
    // Reglage points to this folder, and validation depends on its being there: the tests of a
    // missing folder use another name.
    std::filesystem::create_directories(dossier.Chemin() + "/quellar");
  }
  ~FicheExportAuto() override {
    // Form first, then the hook that captures this fixture, then the kit.
    fiche.reset();
    HookAfficherMessage = nullptr;
    TerminerKit();
  }
  // On, every 4 hours, into "quellar/", groups kept.
  static TypeParametresExportAutoQuellar Reglage() {
    TypeParametresExportAutoQuellar p;
    p.Repertoire.Affecter("quellar/");
    p.Actif = true;
    // 3 is every n hours, 2 a fixed hour and 0 at closing, as the cases of the first test show.
    p.Moment = 3;
    p.Frequence = 4;
    // The hour is a fraction of a day: 18/24 is 0.75, shown as "18:00".
    p.Heure = 18.0 / 24;
    p.ConserverRegroupements = 1;
    return p;
  }
  // The record is loaded before the form is shown. A new call destroys the form of the previous
  // one, and references to it with it.
  TFicheExportationAutoQuellar& Montrer(const TypeParametresExportAutoQuellar& p) {
    fiche = TSVCustomFormArrondie::Creer<TFicheExportationAutoQuellar>();
    fiche->ChargerParametres(p);
    fiche->show();
    QCoreApplication::processEvents();
    return *fiche;
  }
  static void Cliquer(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, 4)); }
  // Types into the entry that the click on the hour panel opens, then Enter.
  void TaperHeure(const QString& texte) {
    // The typing is queued first so that it can run while the entry opened by the click is active.
    // When the panel is disabled no entry opens, and the null test makes the queued call do
    // nothing.
    QMetaObject::invokeMethod(qApp, [texte] {
      QLineEdit* c = ChampSaisieImageCourant ? ChampSaisieImageCourant.data() : ChampSaisieSimpleCourant.data();
      if (!c) return;
      c->selectAll();
      test_liste::Taper(*c, texte);
      test_liste::Touche(*c, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }, Qt::QueuedConnection);
    Cliquer(fiche->PanelHeureExport);
  }
  // Runs the dialog modally; `gestes` run in its loop, each a turn later.
  std::int32_t Executer(std::vector<std::function<void()>> gestes) {
    // The function schedules its own next step, so it sits behind a shared pointer that the timers
    // can copy. It then holds itself, and emptying it after the dialog ends breaks that cycle and
    // frees it.
    auto suite = std::make_shared<std::function<void(std::size_t)>>();
    *suite = [this, gestes, suite](std::size_t i) {
      if (i >= gestes.size()) return;
      // Tied to the form, so the timer does not fire once the form is destroyed. The next gesture
      // is scheduled after the current one has returned.
      QTimer::singleShot(20, fiche.get(), [gestes, suite, i] {
        gestes[i]();
        (*suite)(i + 1);
      });
    };
    (*suite)(0);
    // Blocks until the dialog closes, so one of the gestures has to close it. The tests get 1 when
    // the controls' record is taken and 2 when the loaded one stands.
    const std::int32_t resultat = fiche->Executer();
    *suite = nullptr;
    return resultat;
  }
  std::unique_ptr<TFicheExportationAutoQuellar> fiche;
  std::vector<String> boites;
};

TEST_F(FicheExportAuto, LaCaseEtLesMomentsActiventLHeureOuLaFrequenceEtLesRegroupements) {
  struct Cas {
    const char* nom;
    bool actif;
    std::uint8_t moment;
    std::function<void(TFicheExportationAutoQuellar&)> geste;
    // The first two are the radios' checked state; the other three say whether the hour panel, the
    // frequency list and the remaining controls are enabled.
    bool heureFixe, intervalle, heure, frequence, moments;
  };
  // A null gesture checks the state right after loading. With moment 2 and the export on, the
  // fixed-hour radio is checked and its panel enabled, the list disabled. Unticking the box keeps
  // the radio checked but disables all the rest.
  const Cas cas[] = {
      // Off at closing: the fixed hour proposed, everything but the box disabled.
      {"eteint a la fermeture", false, 0, nullptr, true, false, false, false, false},
      {"eteint toutes les n heures", false, 3, nullptr, false, true, false, false, false},
      {"allume toutes les n heures", true, 3, nullptr, false, true, false, true, true},
      {"allume a heure fixe", true, 2, nullptr, true, false, true, false, true},
      {"case cochee", false, 2, [](auto& f) { Cliquer(f.CheckBoxActiver); }, true, false, true, false, true},
      {"case decochee", true, 2, [](auto& f) { Cliquer(f.CheckBoxActiver); }, true, false, false, false, false},
      {"passage a l'intervalle", true, 2, [](auto& f) { Cliquer(f.RadioIntervalleHeures); }, false, true, false,
       true, true},
      {"retour a l'heure fixe", true, 3, [](auto& f) { Cliquer(f.RadioHeureFixe); }, true, false, true, false, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    TypeParametresExportAutoQuellar p = Reglage();
    p.Actif = c.actif;
    p.Moment = c.moment;
    auto& f = Montrer(p);
    if (c.geste) c.geste(f);
    EXPECT_EQ(f.RadioHeureFixe->Checked(), c.heureFixe);
    EXPECT_EQ(f.RadioIntervalleHeures->Checked(), c.intervalle);
    EXPECT_EQ(f.PanelHeureExport->isEnabled(), c.heure);
    EXPECT_EQ(f.CBFrequence->isEnabled(), c.frequence);
    // These follow the check box alone, whichever moment is chosen.
    for (QWidget* w : std::initializer_list<QWidget*>{f.RadioHeureFixe, f.RadioIntervalleHeures, f.RadioConserver,
                                                      f.RadioSupprimer, f.LabelModification})
      EXPECT_EQ(w->isEnabled(), c.moments) << w->objectName().toStdString();
    // The closing and save radios stay hidden in all the cases, so moment 0 has to appear under
    // another radio.
    EXPECT_TRUE(f.RadioFermeture->isHidden() && f.RadioSave->isHidden());
  }
  auto& f = Montrer(Reglage());
  // Eleven entries from 2 to 12 hours: the index is the number of hours less 2, so 4 hours is
  // index 2.
  ASSERT_EQ(f.CBFrequence->Items.size(), 11u);
  EXPECT_EQ(f.CBFrequence->Items.front(), QString("2 ") + VersQString(TexteCle("SupConstHeures")));
  EXPECT_EQ(f.CBFrequence->ItemIndex(), 2) << "4 hours";
  EXPECT_EQ(f.PanelHeureExport->Text(), "18:00");
  EXPECT_EQ(f.EditChemin1Etab->Text(), "quellar/");
  EXPECT_TRUE(f.RadioConserver->Checked());
}

TEST_F(FicheExportAuto, LHeureTapeeSurLePanneauEstMontreeOuRefuseeParUneBoite) {
  TypeParametresExportAutoQuellar p = Reglage();
  // The fixed hour enables the panel, without which the click would open no entry.
  p.Moment = 2;
  auto& f = Montrer(p);
  struct Cas {
    const char* tape;
    const char* montre;
    bool refus;
  };
  // The order matters, since a refused hour leaves the one before it: 25 hours and 60 minutes are
  // both refused and 07:30 stays. 2359 is the last minute of the day and is accepted.
  for (const Cas& c : {Cas{"0730", "07:30", false}, Cas{"2500", "07:30", true}, Cas{"1260", "07:30", true},
                       Cas{"2359", "23:59", false}}) {
    SCOPED_TRACE(c.tape);
    boites.clear();
    TaperHeure(QString::fromLatin1(c.tape));
    EXPECT_EQ(f.PanelHeureExport->Text(), c.montre);
    EXPECT_EQ(boites, c.refus ? std::vector<String>{TexteCle("EcrEtatHoraireNonValide")} : std::vector<String>{});
  }
  // Every n hours: the panel is disabled and a click opens nothing.
  Cliquer(f.RadioIntervalleHeures);
  TaperHeure("0600");
  EXPECT_EQ(f.PanelHeureExport->Text(), "23:59");
  EXPECT_EQ(Executer({[&] { f.BtnValider->OnClick(*f.BtnValider); }}), 1);
  // 23:59 is minute 1439 of 1440. The hour is kept in the record even though the export now runs
  // every n hours.
  EXPECT_DOUBLE_EQ(f.Parametres().Heure, (23 * 60 + 59) / 1440.0);
  EXPECT_EQ(f.Parametres().Moment, 3);
}

TEST_F(FicheExportAuto, LeDossierChoisiSousLaRacineEstRetenuRelatifEtUnDossierHorsRacineNon) {
  // A second temporary folder, outside the root that the dialog makes paths relative to.
  TDossierTemporaire ailleurs;
  std::filesystem::create_directories(dossier.Chemin() + "/export/lycee");
  TypeParametresExportAutoQuellar p = Reglage();
  // This folder is never created, so the dialog opens on a setting whose folder is missing.
  p.Repertoire.Affecter("disparu/");
  auto& f = Montrer(p);
  struct Cas {
    const char* nom;
    // No value stands for a picker that was cancelled.
    std::optional<String> choisi;
    const char* montre;
    bool boite;
  };
  // One form serves all the rows, so a refused choice must leave the path of the row before.
  // Cancelling says nothing, a folder under the root is stored relative with a final slash, and
  // both an outside folder and the root itself bring up a box.
  const Cas cas[] = {
      {"annule", std::nullopt, "disparu/", false},
      {"sous la racine", dossier.Chemin() + "/export/lycee", "export/lycee/", false},
      {"hors de la racine", ailleurs.Chemin(), "export/lycee/", true},
      {"la racine elle-meme", dossier.Chemin(), "export/lycee/", true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    boites.clear();
    departs.clear();
    dossierChoisi = c.choisi;
    f.ParcourirOne->OnClick(*f.ParcourirOne);
    EXPECT_EQ(f.EditChemin1Etab->Text(), c.montre);
    EXPECT_EQ(boites.size(), c.boite ? 1u : 0u);
    // One click opens the picker once, even when its answer is then refused.
    ASSERT_EQ(departs.size(), 1u);
  }
  // The dialog starts at the folder set, the root when it is gone.
  departs.clear();
  // A cancelled picker lets the starting folder be read without changing the setting.
  dossierChoisi.reset();
  f.ParcourirOne->OnClick(*f.ParcourirOne);
  ASSERT_EQ(departs.size(), 1u);
  // Both sides are resolved first, so a symbolic link in the temporary path does not make equal
  // folders differ.
  EXPECT_EQ(std::filesystem::weakly_canonical(departs[0]),
            std::filesystem::weakly_canonical(dossier.Chemin() + "/export/lycee"));
  EXPECT_EQ(Executer({[&] { f.BtnValider->OnClick(*f.BtnValider); }}), 1);
  EXPECT_EQ(f.Parametres().Repertoire.Vue(), "export/lycee/");
}

TEST_F(FicheExportAuto, LaValidationSelonLeDossierEtLActivation) {
  // On, its folder missing: the box, the dialog still open, then cancelled:
  // the record as loaded.
  TypeParametresExportAutoQuellar absent = Reglage();
  absent.Repertoire.Affecter("disparu/");
  {
    auto& f = Montrer(absent);
    bool ouverte = false;
    // The second gesture runs a turn after the refused validation and notes whether the form is
    // still visible; the third closes it, which gives 2.
    EXPECT_EQ(Executer({[&] { f.BtnValider->OnClick(*f.BtnValider); }, [&] { ouverte = f.isVisible(); },
                        [&] { f.BtnFermer->OnClick(*f.BtnFermer); }}),
              2);
    EXPECT_TRUE(ouverte);
    EXPECT_EQ(boites, (std::vector<String>{TexteCle("EcrExportationAutoQuellarTitreRepInexistant") + " : " +
                                           Format(TexteCle("EcrExportationAutoQuellarRepInexistant"), {"disparu/"})}));
    // Closing after the refusal hands back the record as it was loaded.
    EXPECT_TRUE(f.Parametres().Egal(absent));
  }
  // Off, its folder missing: closed at once, the controls' changes dropped.
  {
    boites.clear();
    TypeParametresExportAutoQuellar eteint = absent;
    eteint.Actif = false;
    auto& f = Montrer(eteint);
    // The radio is disabled while the export is off, so the box is ticked to reach it and unticked
    // again before validating. The result is 2 although the validation button was used.
    EXPECT_EQ(Executer({[&] { Cliquer(f.CheckBoxActiver); },
                        [&] { Cliquer(f.RadioSupprimer); },
                        [&] { Cliquer(f.CheckBoxActiver); },
                        [&] { f.BtnValider->OnClick(*f.BtnValider); }}),
              2);
    EXPECT_TRUE(boites.empty());
    // The record still keeps the groups, although the radio for removing them was chosen.
    EXPECT_TRUE(f.Parametres().Egal(eteint));
  }
  // Its folder there: the record from the controls.
  {
    auto& f = Montrer(Reglage());
    EXPECT_EQ(Executer({[&] { Cliquer(f.RadioSupprimer); }, [&] {
                          // Index 10 is the last entry, 12 hours. The change handler is called by
                          // hand after the index is set, as a choice in the list would do.
                          f.CBFrequence->SetItemIndex(10);
                          f.CBFrequence->OnChange(*f.CBFrequence);
                        },
                        [&] { f.BtnValider->OnClick(*f.BtnValider); }}),
              1);
    // Built from Reglage with just the two touched settings changed, so a moment, hour or folder
    // altered on the way should show up in the comparison.
    TypeParametresExportAutoQuellar attendu = Reglage();
    attendu.ConserverRegroupements = 0;
    attendu.Frequence = 12;
    EXPECT_TRUE(f.Parametres().Egal(attendu));
  }
}

}  // namespace
