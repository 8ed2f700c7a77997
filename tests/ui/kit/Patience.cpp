// The kit's wait forms behind the wait entry points under the window: the
// form shown before the job with every other window disabled, gone and the
// windows back in every case, the job's error reaching the caller; the
// forms' sizes by text.
#include <QFontMetrics>

#include <stdexcept>

#include "platform/ui/Polices.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/FixtureKit.h"

namespace {

// Runs each wait entry point twice, once with a job that looks at the screen from inside and once
// with a job that throws, then builds the wait forms directly to check their sizes. The form is on
// screen only while the job runs, so what is seen there goes into local variables and is judged
// after the call returns. One parameterised body serves the three entry points. Both kinds of test
// recognise a wait form by its object name among the application's top-level windows.
class KitPatience : public FixtureKit {};

// Gives the first match and leaves the name to the caller, so a test can tell which of the two
// forms came up. A form that exists but is hidden counts as absent.
QWidget* FormeAttenteVisible() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && (w->objectName() == "Patienter" || w->objectName() == "Patience2")) return w;
  return nullptr;
}

// Puts entry points of different signatures behind one call that takes a job; forme is the object
// name expected while that job runs.
struct CasEntree {
  const char* nom;
  const char* forme;
  std::function<void(std::function<void()>)> lancer;
};

class KitEntreesAttente : public KitPatience, public ::testing::WithParamInterface<CasEntree> {};

TEST_P(KitEntreesAttente, FormeDuKitPendantLeTravailAutresFenetresDesactiveesEtToutRevientSurErreur) {
  QWidget principale;
  principale.show();
  // Both start at the value that fails the checks below, so a job that is never run cannot pass
  // for a good one.
  QString pendant;
  bool principaleActive = true;
  GetParam().lancer([&] {
    if (QWidget* forme = FormeAttenteVisible()) pendant = forme->objectName();
    principaleActive = principale.isEnabled();
  });
  EXPECT_EQ(pendant, GetParam().forme);
  EXPECT_FALSE(principaleActive);
  EXPECT_TRUE(principale.isEnabled());
  EXPECT_EQ(FormeAttenteVisible(), nullptr);

  // The throwing job goes through the same entry: the exception must cross it unchanged in type,
  // and the form and the disabled windows must be put back on that path too.
  EXPECT_THROW(GetParam().lancer([] { throw std::runtime_error("panne"); }), std::runtime_error);
  EXPECT_EQ(FormeAttenteVisible(), nullptr);
  EXPECT_TRUE(principale.isEnabled());
}

// The last argument turns nom into the test's suffix, so each nom must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Entrees, KitEntreesAttente,
    ::testing::Values(
        CasEntree{"PatienterPendant", "Patienter", [](std::function<void()> t) { PatienterPendant("Lecture", t); }},
        CasEntree{"AvecDonnee", "Patienter", [](std::function<void()> t) { PatienterPendantAvecDonnee("Lecture", t); }},
        CasEntree{"AvecSuivi", "Patience2",
                  [](std::function<void()> t) {
                    int donnee = 0;
                    // The job receives the very pointer given here, compared by address. Both
                    // donnee and t are captured by reference, which holds because the job runs
                    // before this call returns.
                    PatienterPendantAvecSuivi(
                        "Lecture",
                        [&](void* d) {
                          EXPECT_EQ(d, &donnee);
                          t();
                        },
                        &donnee);
                  }}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(KitPatience, UnTexteLargeElargitPatienterALaLargeurPlus16UnCourtGarde172) {
  const String court = "Lecture";
  const String large = "Lecture de la base et conversion de ses tables au format courant";
  const int w = QFontMetrics(PoliceEcran("Arial", 10, true)).horizontalAdvance(VersQString(large));
  // Checks the sample itself under the fonts in use: w is at least 165, so w + 16 is at least 181
  // and cannot be confused with the 172 of a short text.
  ASSERT_GT(w + 4, 168);
  TPatienter petite(nullptr, court);
  EXPECT_EQ(petite.width(), 172);
  EXPECT_EQ(petite.Texte->Caption(), "Lecture");
  TPatienter grande(nullptr, large);
  EXPECT_EQ(grande.width(), w + 16);
  EXPECT_EQ(grande.height(), 203);
  EXPECT_EQ(grande.Texte->width(), w + 16 - 4);
}

TEST_F(KitPatience, Patience2CentreDeuxLignesDans49PixelsEtPlusHautPartDuHaut) {
  kit::TPatience2 deux(nullptr, "Lecture\nde la base");
  EXPECT_EQ(deux.Panel1->height(), 49);
  EXPECT_EQ(deux.Texte->height(), 2 * 15);
  // Two lines of 15 make 30, and (49 - 30) / 2 is 9 in whole pixels: 9 above and 10 below.
  EXPECT_EQ(deux.Texte->y(), (49 - 30) / 2);
  EXPECT_EQ(deux.Texte->x(), 48);
  EXPECT_EQ(deux.Texte->width(), 160);
  kit::TPatience2 haute(nullptr, "un\ndeux\ntrois\nquatre");
  // Four lines of 15 would make 60, more than the panel's 49; centring would give a negative top,
  // so the text starts at 0 instead.
  EXPECT_EQ(haute.Texte->y(), 0);
}

// The short wait that a caller runs itself (the kernel's TPatience2) shows
// the kit's form under the window.
TEST_F(KitPatience, LaPatienceCourteDuNoyauMontreEtCacheLaFormeDuKit) {
  {
    // The inner block matters: nothing hides the form explicitly, its end destroys attente, and
    // the check after it expects the form gone.
    TPatience2 attente(nullptr, "Version");
    attente.Show();
    QWidget* forme = FormeAttenteVisible();
    ASSERT_NE(forme, nullptr);
    EXPECT_EQ(forme->objectName(), "Patience2");
  }
  EXPECT_EQ(FormeAttenteVisible(), nullptr);
}

}  // namespace
