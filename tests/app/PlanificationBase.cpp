// The timers of the open base on the loop's clock: the moments planned, the
// intervals armed, the work run when a timer fires, and the bounds that keep
// a far or past moment from overflowing or spinning.
#include "app/PlanificationBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/transport/ParametreSecuriteClientServeur.h"
#include "platform/loop/Horloge.h"

namespace {

constexpr std::int64_t kHeure = 3600000;
// A double, so the tests that step by whole days cast it to an integer; 86400000 is exact in a
// double and the cast loses nothing.
constexpr double kJourMs = 86400000.0;

// A loop whose clock starts on 17 December 2026 at 10:00, with the base's
// parameters and the work of the timers counted.
class Planification : public ::testing::Test {
 protected:
  // Each callback records its name and the hour it ran, so one comparison of the list checks the
  // order, the count and the time of the runs.
  Planification() {
    planification.Travaux.Sauvegarder = [this] {
      moments.push_back("sauvegarde " + std::to_string(Heures()));
      // Read at each run, so a test can make the backup fail after the fixture is built.
      return sauvegardeReussie;
    };
    planification.Travaux.Archiver = [this] {
      moments.push_back("archivage " + std::to_string(Heures()));
      return true;
    };
    planification.Travaux.EcrireParametres = [this] { ++parametresEcrits; };
    planification.Travaux.Exporter = [this](const TypeParametresExportAutoQuellar& e) {
      moments.push_back("export " + std::to_string(Heures()) + " mode " + std::to_string(e.Moment));
    };
    planification.Travaux.EnregistrerConnexions = [this] { moments.push_back("connexions"); };
    planification.BaseOuverte = [this] { return ouverte; };
    planification.Journal = [this](const String& t) { journal.push_back(t); };
  }
  // Hours since the start.
  std::int64_t Heures() const { return (horloge.Maintenant() - debutMs) / kHeure; }
  // The clock moved by that many milliseconds, and whatever fell due run.
  void Avancer(std::int64_t ms) {
    // The clock moves before the loop turns, because the messages handled next are judged against
    // the new time. With 0 the loop turns without any time passing.
    horloge.Avancer(ms);
    boucle.TraiterMessages();
  }
  TDateTime Debut() const { return kDebut; }

  static constexpr TDateTime kDebut = 46373.0 + 10.0 / 24;  // 17/12/2026 10:00
  // The second value is the millisecond counter's start and must stay equal to debutMs below, or
  // the hours recorded in the moments would be shifted.
  THorlogeManuelle horloge{kDebut, 1000};
  std::int64_t debutMs = 1000;
  TBoucleMessages boucle{horloge};
  TParametresBase parametres;
  // Works on the fixture's own parameters: a test fills them after construction and reads the next
  // moments back from them. It is declared after the loop and the parameters because members are
  // built in that order.
  TPlanificationBase planification{boucle, parametres};
  std::vector<std::string> moments;
  std::vector<String> journal;
  int parametresEcrits = 0;
  bool sauvegardeReussie = true;
  bool ouverte = true;
};

TEST(DelaisDesTimers, BornesAUneSecondeEtUnJourEtPeriodeAuDelaDeVingtTroisComptee24) {
  const TDateTime t = 46373.5;
  // Moments are counted in days and intervals in milliseconds: 2/24 of a day is 2 x 3600000 =
  // 7200000.
  EXPECT_EQ(DelaiTimer(t, t + 2.0 / 24), 7200000u);
  EXPECT_EQ(DelaiTimer(t, t - 3), 1000u) << "a past moment is armed for a second, never 0";
  // 400 days are 34560000000 ms, more than 32 unsigned bits hold, hence the bound of one day.
  EXPECT_EQ(DelaiTimer(t, t + 400), 86400000u) << "a far moment is aimed at a day at a time";
  struct Cas {
    std::int32_t frequence, heures;
  };
  // Zero and negative frequencies give 1 hour, anything above 24 gives 24, and values between pass
  // unchanged.
  for (const Cas c : {Cas{-5, 1}, Cas{0, 1}, Cas{1, 1}, Cas{23, 23}, Cas{24, 24}, Cas{30, 24}, Cas{1000000, 24}})
    EXPECT_EQ(PeriodeSauvegardeHeures(c.frequence), c.heures) << c.frequence;
  EXPECT_DOUBLE_EQ(ProchainMomentALHeure(46373.5, 0.25), 46374.25) << "08:00 already past at noon: tomorrow";
  // 0.75 is 18:00, still ahead at noon, so the day stays the same.
  EXPECT_DOUBLE_EQ(ProchainMomentALHeure(46373.5, 0.75), 46373.75);
  EXPECT_DOUBLE_EQ(ProchainMomentALHeure(46373.5, 0.5), 46374.5) << "the very moment is not later than now";
}

TEST_F(Planification, PeriodeDeTrenteHeuresPlanifieVingtQuatreHeuresPlusTardEtYDeclenche) {
  parametres.Sauvegarde.Active = true;
  parametres.Sauvegarde.Frequence = 30;
  parametres.Sauvegarde.ProchaineSauvegarde = Debut() - 1;  // overdue: runs now
  planification.PlanifierSauvegarde();
  // The overdue backup runs inside the planning call itself: the loop has not turned yet.
  ASSERT_EQ(moments, std::vector<std::string>{"sauvegarde 0"});
  EXPECT_EQ(parametresEcrits, 1) << "the next moment is written at once";
  // The period counts from now, not from the missed moment: 30 is bounded to 24 hours, and the old
  // moment plus 24 hours would be due again at once.
  EXPECT_NEAR(parametres.Sauvegarde.ProchaineSauvegarde, Debut() + 1, 1e-9);
  EXPECT_EQ(planification.IntervalleSauvegarde(), 86400000u);

  Avancer(24 * kHeure - 1000);
  EXPECT_EQ(moments.size(), 1u) << "not a second early";
  Avancer(1000);
  EXPECT_EQ(moments, (std::vector<std::string>{"sauvegarde 0", "sauvegarde 24"}));
  EXPECT_EQ(parametresEcrits, 2);
  EXPECT_NEAR(parametres.Sauvegarde.ProchaineSauvegarde, Debut() + 2, 1e-6);
  EXPECT_EQ(planification.IntervalleSauvegarde(), 86400000u) << "armed again after its run";
}

TEST_F(Planification, MomentLointainViseUnJourALaFoisSansRienLancerAvantSonHeure) {
  parametres.Sauvegarde.Active = true;
  parametres.Sauvegarde.Frequence = 4;
  parametres.Sauvegarde.ProchaineSauvegarde = Debut() + 100;  // 100 days ahead: beyond 32 bits of ms
  planification.PlanifierSauvegarde();
  EXPECT_EQ(planification.IntervalleSauvegarde(), 86400000u);
  // Stepped a day at a time so that each firing can find the moment still ahead and arm the next
  // day. After 99 steps one day remains.
  for (int jour = 0; jour < 99; ++jour) Avancer(std::int64_t(kJourMs));
  EXPECT_TRUE(moments.empty()) << "fired each day, ran nothing before its moment";
  Avancer(std::int64_t(kJourMs));
  // 100 days x 24 = hour 2400, the planned moment itself.
  EXPECT_EQ(moments, std::vector<std::string>{"sauvegarde 2400"});
  EXPECT_EQ(planification.IntervalleSauvegarde(), 4u * kHeure);
}

TEST_F(Planification, FrequenceNulleNeTournePasEnBoucle) {
  parametres.Sauvegarde.Active = true;
  parametres.Sauvegarde.Frequence = 0;
  // Moment zero lies far in the past, so the backup is due during the planning call.
  parametres.Sauvegarde.ProchaineSauvegarde = 0;
  planification.PlanifierSauvegarde();
  // A timer armed with a zero interval would fire again here and record a second backup.
  Avancer(0);
  EXPECT_EQ(moments.size(), 1u);
  EXPECT_EQ(planification.IntervalleSauvegarde(), std::uint32_t(kHeure)) << "one hour at least";
}

TEST_F(Planification, SauvegardeEchoueeSignaleeEtReArmee) {
  parametres.Sauvegarde.Active = true;
  parametres.Sauvegarde.Frequence = 2;
  // An hour ahead, so this run comes from the timer and not from the planning call.
  parametres.Sauvegarde.ProchaineSauvegarde = Debut() + 1.0 / 24;
  sauvegardeReussie = false;
  planification.PlanifierSauvegarde();
  Avancer(kHeure);
  ASSERT_EQ(moments.size(), 1u);
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_NE(journal[0].find("Sauvegarde"), String::npos);
  // A failure keeps the ordinary period of 2 hours; there is no shorter retry.
  EXPECT_EQ(planification.IntervalleSauvegarde(), 2u * kHeure);
  Avancer(2 * kHeure);
  EXPECT_EQ(moments.size(), 2u) << "the failed backup did not stop the timer";
}

TEST_F(Planification, HeureDArchivageDejaPasseeAujourdhuiPlanifieDemainACetteHeure) {
  parametres.Archivage.Active = true;
  parametres.Archivage.Heure = 8.0 / 24;
  parametres.Archivage.ProchainArchivage = Debut() - 0.5;  // past: archives now
  planification.PlanifierArchivage();
  EXPECT_EQ(moments, std::vector<std::string>{"archivage 0"});
  // The next archive follows the hour set, not the time of the run: from 10:00 to 08:00 the next
  // day is 22 hours.
  EXPECT_NEAR(parametres.Archivage.ProchainArchivage, Debut() + 22.0 / 24, 1e-9) << "tomorrow 08:00";
  EXPECT_EQ(planification.IntervalleArchivage(), 22u * kHeure);
  Avancer(22 * kHeure);
  EXPECT_EQ(moments, (std::vector<std::string>{"archivage 0", "archivage 22"}));
  // 22 + 24 = 46 hours after the start: from the second run on, a full day separates the archives.
  EXPECT_NEAR(parametres.Archivage.ProchainArchivage, Debut() + 46.0 / 24, 1e-6);
  EXPECT_EQ(planification.IntervalleArchivage(), 24u * kHeure);
}

// One row of the export table. Mode 2 uses heure, a fraction of a day, and mode 3 uses heures, a
// period; intervalle is both the value expected and the time the test then advances.
struct CasExport {
  bool active;
  std::uint8_t mode;
  double heure;
  std::int32_t heures;
  std::uint32_t intervalle;  // 0: off
};

// The fixture derives from the plain test class, so the parameter interface is added here for
// TEST_P to work.
class ExportPlanifie : public Planification, public ::testing::WithParamInterface<CasExport> {};

TEST_P(ExportPlanifie, ArmeSelonLeModeEtSeulementLesModesDeuxEtTrois) {
  const CasExport& c = GetParam();
  parametres.ExportAuto.Actif = c.active;
  parametres.ExportAuto.Moment = c.mode;
  parametres.ExportAuto.Heure = c.heure;
  parametres.ExportAuto.Frequence = c.heures;
  planification.PlanifierExportAuto();
  EXPECT_EQ(planification.IntervalleExport(), c.intervalle);
  if (c.intervalle == 0) {
    // Three days exceed the one-day bound on an interval, so a timer left armed would have fired.
    Avancer(std::int64_t(kJourMs) * 3);
    EXPECT_TRUE(moments.empty());
    return;
  }
  Avancer(c.intervalle);
  ASSERT_EQ(moments.size(), 1u);
  EXPECT_EQ(moments[0], "export " + std::to_string(c.intervalle / kHeure) + " mode " + std::to_string(c.mode));
  EXPECT_NE(planification.IntervalleExport(), 0u) << "planned again after its run";
}

// Intervals count from 10:00: 18:00 is 8 hours away, 07:00 the next day 21 hours. The modes that
// stay off carry the same period as the first row, so only the mode or the active flag explains
// their zero.
INSTANTIATE_TEST_SUITE_P(
    Modes, ExportPlanifie,
    ::testing::Values(CasExport{true, 3, 0.75, 2, 7200000u},         // every 2 hours
                      CasExport{true, 2, 18.0 / 24, 12, 8 * 3600000u},  // today 18:00
                      CasExport{true, 2, 7.0 / 24, 12, 21 * 3600000u},  // 07:00 past: tomorrow
                      CasExport{true, 0, 0.75, 2, 0u},                  // at each closing
                      CasExport{true, 1, 0.75, 2, 0u},                  // at each save
                      CasExport{false, 3, 0.75, 2, 0u}));

TEST_F(Planification, ExportToutesLesQuaranteHuitHeuresVisUnJourALaFois) {
  parametres.ExportAuto.Actif = true;
  parametres.ExportAuto.Moment = 3;
  parametres.ExportAuto.Frequence = 48;
  planification.PlanifierExportAuto();
  EXPECT_EQ(planification.IntervalleExport(), 86400000u);
  Avancer(24 * kHeure);
  // The first firing, at 24 hours, only arms the remaining day.
  EXPECT_TRUE(moments.empty());
  Avancer(24 * kHeure);
  EXPECT_EQ(moments, std::vector<std::string>{"export 48 mode 3"});
}

TEST_F(Planification, SansBaseOuverteOuArreteAucunTimerNeReste) {
  // 0.01 day is 14 minutes 24 seconds, well within the two days advanced at the end.
  parametres.Sauvegarde = {true, 2, {}, Debut() + 0.01};
  parametres.Archivage.Active = true;
  parametres.Archivage.ProchainArchivage = Debut() + 0.02;
  parametres.ExportAuto.Actif = true;
  parametres.ExportAuto.Moment = 3;
  ouverte = false;
  planification.PlanifierTout();
  // No interval exceeds a day, so the sum cannot wrap round to zero: it is zero only when all
  // three timers are off.
  EXPECT_EQ(planification.IntervalleSauvegarde() + planification.IntervalleArchivage() + planification.IntervalleExport(),
            0u);
  ouverte = true;
  planification.PlanifierTout();
  // Shows that a timer was armed before the stop; otherwise the empty list below would prove
  // nothing.
  EXPECT_NE(planification.IntervalleSauvegarde(), 0u);
  planification.Arreter();
  Avancer(std::int64_t(kJourMs) * 2);
  EXPECT_TRUE(moments.empty()) << "stopped timers run nothing";
}

TEST_F(Planification, EnregistrementDesConnexionsAuRythmeDuNiveau) {
  TClassParametreSecuriteClientServeur securite(&horloge);
  struct Cas {
    std::int32_t niveau;
    std::uint32_t intervalle;
  };
  // The same timer is armed again for each level, so the step from 4 to 5 also checks that a
  // running interval is taken back to 0.
  for (const Cas c : {Cas{0, 0}, Cas{1, 0}, Cas{2, 1800000}, Cas{3, 1800000}, Cas{4, 600000}, Cas{5, 0}}) {
    securite.NiveauSecurite = c.niveau;
    planification.ArmerEnregistrementConnexions(securite);
    EXPECT_EQ(planification.IntervalleEnregistrement(), c.intervalle) << c.niveau;
  }
  securite.NiveauSecurite = 4;
  planification.ArmerEnregistrementConnexions(securite);
  // No time passed during the table above, so the two records come from these two ten-minute steps
  // alone.
  Avancer(600000);
  Avancer(600000);
  EXPECT_EQ(moments, (std::vector<std::string>{"connexions", "connexions"})) << "it stays armed";
}

}  // namespace
