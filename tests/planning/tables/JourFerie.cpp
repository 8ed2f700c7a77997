// The public-holidays table: periods of whole dates kept apart and joined
// when they touch, through the commands of the dispatcher, with what
// reaches the file and the clients; ranges bounded before any date is
// walked; the one-date records of older bases.
#include "planning/tables/JourFerie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "SectionEssai.h"
#include "kernel/system/Dialogues.h"
#include "planning/base/ReglagesBase.h"

using namespace essai_section;

namespace {

constexpr std::size_t L = 16;
const OctetsV kVide(L, 0xFF);
// Day n of the test month.
constexpr double J0 = 46000;
double J(int n) { return J0 + n; }

OctetsV Date(double d) {
  OctetsV o(8);
  std::memcpy(o.data(), &d, 8);
  return o;
}
// The 16-byte form: first date at 0, last date at 8.
OctetsV Periode(int debut, int fin) { return Concat(Date(J(debut)), Date(J(fin))); }
OctetsV Plage(double premiere, double derniere) { return Concat(Date(premiere), Date(derniere)); }

using Periodes = std::vector<std::pair<int, int>>;

struct DatesEssai : IDatesBase {
  double PremiereDate() const override { return J(1); }
  double DerniereDate() const override { return J(300); }
};

class TableJourFerie : public BaseSection {
 protected:
  TableJourFerie() : BaseSection(".JRF") {}
  void OuvrirAvec(const OctetsV& fichier) {
    jours = &InstallerModuleJourFerie(*planning);
    jours->DatesBase = &dates;
    Ouvrir(*jours, fichier);
  }
  // The periods in first-date order, as days of the test month.
  Periodes Lues() {
    Periodes p;
    TypeTableXi t = jours->Table();
    for (bool present = XiAccederAuPremier(t, 2); present; present = XiAccederAuSuivant(t, 2))
      p.emplace_back(int(jours->ArticleCourant().Debut - J0), int(jours->ArticleCourant().Fin - J0));
    return p;
  }

  DatesEssai dates;
  TModuleJourFerie* jours = nullptr;
};

TEST_F(TableJourFerie, LesDeuxDatesDUnePeriodeSontSesSeizeOctets) {
  OuvrirAvec(kVide);
  EXPECT_EQ(Requete(CM_AJOUTER_JOURS_FERIES, 0, Plage(J(10), J(12))), Octets({"01"}));
  EXPECT_EQ(Requete(CM_AJOUTER_UN_JOUR_FERIE, 0, Date(J(20))), Octets({"01"}));
  EXPECT_EQ(Disque(), Octets({"FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF",
                              "00 00 00 00 40 77 E6 40 00 00 00 00 80 77 E6 40",
                              "00 00 00 00 80 78 E6 40 00 00 00 00 80 78 E6 40"}));
}

// The commands on the periods 10 to 12 (identifier 16) and 20 (identifier 32).
struct CasCommande {
  const char* nom;
  std::uint32_t code;
  std::uint32_t valeur;
  OctetsV parametres;
  OctetsV reponse;
  Periodes periodes;
  std::vector<OctetsV> diffusions;
};
void PrintTo(const CasCommande& c, std::ostream* os) { *os << c.nom; }

class CommandeJourFerie : public TableJourFerie, public ::testing::WithParamInterface<CasCommande> {};

TEST_P(CommandeJourFerie, RepondChangeLesPeriodesEtDiffuse) {
  OuvrirAvec(Fichier(L, {Periode(10, 12), Periode(20, 20)}));
  const CasCommande& c = GetParam();
  EXPECT_EQ(Requete(c.code, c.valeur, c.parametres), c.reponse);
  EXPECT_EQ(Lues(), c.periodes);
  EXPECT_EQ(serveur.modifications, c.diffusions);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, CommandeJourFerie,
    ::testing::Values(
        CasCommande{"DefautsNeCreentRien", CM_CREER_JOURS_FERIES_PAR_DEFAUT, 0, {}, Octets({"01"}),
                    {{10, 12}, {20, 20}}, {}},
        CasCommande{"UnJourSeul", CM_AJOUTER_UN_JOUR_FERIE, 0, Date(J(15)), Octets({"01"}),
                    {{10, 12}, {15, 15}, {20, 20}}, {Diffusion(0, 48, Periode(15, 15))}},
        CasCommande{"UnJourDejaFerie", CM_AJOUTER_UN_JOUR_FERIE, 0, Date(J(11)), Octets({"00"}),
                    {{10, 12}, {20, 20}}, {}},
        CasCommande{"LaVeilleDUnePeriode", CM_AJOUTER_UN_JOUR_FERIE, 0, Date(J(19)), Octets({"01"}),
                    {{10, 12}, {19, 20}}, {Diffusion(1, 32, Periode(19, 20))}},
        CasCommande{"LeLendemainDeLaDernierePeriode", CM_AJOUTER_UN_JOUR_FERIE, 0, Date(J(21)), Octets({"01"}),
                    {{10, 12}, {20, 21}}, {Diffusion(1, 32, Periode(20, 21))}},
        // 13 is a period of its own first, which the merge then joins to 10-12.
        CasCommande{"LeLendemainDUnePeriode", CM_AJOUTER_UN_JOUR_FERIE, 0, Date(J(13)), Octets({"01"}),
                    {{10, 13}, {20, 20}},
                    {Diffusion(0, 48, Periode(13, 13)), Diffusion(1, 16, Periode(10, 13)), Diffusion(2, 48, kVide)}},
        CasCommande{"SuppressionDUnePeriode", CM_SUPPRIMER_JOUR_FERIE, 16, {}, Octets({"01"}), {{20, 20}},
                    {Diffusion(2, 16, kVide)}},
        CasCommande{"SuppressionDUnePeriodeInconnue", CM_SUPPRIMER_JOUR_FERIE, 17, {}, Octets({"00"}),
                    {{10, 12}, {20, 20}}, {}},
        CasCommande{"MilieuRetire", CM_SUPPRIMER_UN_JOUR_FERIE, 0, Date(J(11)), Octets({"01"}),
                    {{10, 10}, {12, 12}, {20, 20}},
                    {Diffusion(1, 16, Periode(10, 10)), Diffusion(0, 48, Periode(12, 12))}},
        CasCommande{"DebutRetire", CM_SUPPRIMER_UN_JOUR_FERIE, 0, Date(J(10)), Octets({"01"}),
                    {{11, 12}, {20, 20}}, {Diffusion(1, 16, Periode(11, 12))}},
        CasCommande{"FinRetiree", CM_SUPPRIMER_UN_JOUR_FERIE, 0, Date(J(12)), Octets({"01"}),
                    {{10, 11}, {20, 20}}, {Diffusion(1, 16, Periode(10, 11))}},
        CasCommande{"SeulJourRetire", CM_SUPPRIMER_UN_JOUR_FERIE, 0, Date(J(20)), Octets({"01"}), {{10, 12}},
                    {Diffusion(2, 32, kVide)}},
        CasCommande{"JourNonFerie", CM_SUPPRIMER_UN_JOUR_FERIE, 0, Date(J(15)), Octets({"00"}),
                    {{10, 12}, {20, 20}}, {}},
        CasCommande{"PlageRetiree", CM_SUPPRIMER_JOURS_FERIES, 0, Plage(J(11), J(25)), Octets({"01"}), {{10, 10}},
                    {Diffusion(1, 16, Periode(10, 10)), Diffusion(0, 48, Periode(12, 12)), Diffusion(2, 48, kVide),
                     Diffusion(2, 32, kVide)}},
        CasCommande{"ToutesSupprimees", CM_SUPPRIMER_TOUS_JOURS_FERIES, 0, {}, Octets({"01"}), {},
                    {Diffusion(2, 16, kVide), Diffusion(2, 32, kVide)}},
        CasCommande{"DateTronquee", CM_AJOUTER_UN_JOUR_FERIE, 0, OctetsV(7, 0), Octets({"00"}),
                    {{10, 12}, {20, 20}}, {}}),
    [](const auto& info) { return std::string(info.param.nom); });

// 10, 12, then 11: 11 extends the period of 12 backwards, then the merge
// joins it to the period of 10, which takes its last date; the later one goes.
TEST_F(TableJourFerie, UnJourEntreDeuxPeriodesLesJoint) {
  OuvrirAvec(kVide);
  for (int n : {10, 12, 11}) EXPECT_EQ(Requete(CM_AJOUTER_UN_JOUR_FERIE, 0, Date(J(n))), Octets({"01"}));
  EXPECT_EQ(Lues(), (Periodes{{10, 12}}));
  EXPECT_EQ(serveur.modifications,
            (std::vector<OctetsV>{Diffusion(0, 16, Periode(10, 10)), Diffusion(0, 32, Periode(12, 12)),
                                  Diffusion(1, 32, Periode(11, 12)), Diffusion(1, 16, Periode(10, 12)),
                                  Diffusion(2, 32, kVide)}));
  EXPECT_EQ(Disque(), Fichier(L, {Periode(10, 12), kVide}));
}

TEST_F(TableJourFerie, SeptJoursDeSuiteFontUnePeriode) {
  OuvrirAvec(kVide);
  EXPECT_EQ(Requete(CM_AJOUTER_JOURS_FERIES, 0, Plage(J(3) + 0.75, J(9) + 0.5)), Octets({"01"}));
  EXPECT_EQ(Lues(), (Periodes{{3, 9}}));
  // Each later day extended the period in its slot.
  EXPECT_EQ(Disque(), Fichier(L, {Periode(3, 9)}));
}

TEST_F(TableJourFerie, HorsDatesNeGardeQueLaPlage) {
  OuvrirAvec(Fichier(L, {Periode(1, 3), Periode(4, 8), Periode(15, 25), Periode(30, 31)}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_JOURS_FERIES_HORS_DATES, 0, Plage(J(5), J(20))), Octets({"01"}));
  EXPECT_EQ(Lues(), (Periodes{{5, 8}, {15, 20}}));
  EXPECT_EQ(Disque(), Fichier(L, {kVide, Periode(5, 8), Periode(15, 20), kVide}));
}

// Periods that overlap (a file written elsewhere): moving the first date of
// one onto the other's is refused by the unique key; the walk goes on and
// ends, instead of starting again on the same refusal for ever.
TEST_F(TableJourFerie, HorsDatesFinitMalgreUnDebutRefuse) {
  OuvrirAvec(Fichier(L, {Periode(1, 10), Periode(5, 8), Periode(30, 31)}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_JOURS_FERIES_HORS_DATES, 0, Plage(J(5), J(20))), Octets({"01"}));
  EXPECT_EQ(Lues(), (Periodes{{1, 10}, {5, 8}}));
}

// A range is bounded before a single date is walked: dates that are not
// numbers or not on the scale, a range outside the base's dates or longer
// than a year is refused and changes nothing; an inverted one does nothing.
struct CasPlage {
  const char* nom;
  std::uint32_t code;
  OctetsV parametres;
  OctetsV reponse;
};
void PrintTo(const CasPlage& c, std::ostream* os) { *os << c.nom; }

class PlageBornee : public TableJourFerie, public ::testing::WithParamInterface<CasPlage> {};

TEST_P(PlageBornee, NeChangeRien) {
  OuvrirAvec(Fichier(L, {Periode(10, 12)}));
  EXPECT_EQ(Requete(GetParam().code, 0, GetParam().parametres), GetParam().reponse);
  EXPECT_EQ(Lues(), (Periodes{{10, 12}}));
  EXPECT_TRUE(serveur.modifications.empty());
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfini = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cas, PlageBornee,
    ::testing::Values(
        CasPlage{"AjoutPasUnNombre", CM_AJOUTER_JOURS_FERIES, Plage(kNaN, J(20)), Octets({"00"})},
        CasPlage{"AjoutJusquALInfini", CM_AJOUTER_JOURS_FERIES, Plage(J(20), kInfini), Octets({"00"})},
        CasPlage{"RetraitDepuisMoinsLInfini", CM_SUPPRIMER_JOURS_FERIES, Plage(-kInfini, J(11)), Octets({"00"})},
        CasPlage{"AjoutHorsEchelle", CM_AJOUTER_JOURS_FERIES, Plage(1e300, 1e300), Octets({"00"})},
        CasPlage{"AjoutAvantLaBase", CM_AJOUTER_JOURS_FERIES, Plage(J(0), J(5)), Octets({"00"})},
        CasPlage{"AjoutApresLaBase", CM_AJOUTER_JOURS_FERIES, Plage(J(295), J(301)), Octets({"00"})},
        CasPlage{"RetraitHorsDeLaBase", CM_SUPPRIMER_JOURS_FERIES, Plage(J(0), J(11)), Octets({"00"})},
        CasPlage{"HorsDatesPasUnNombre", CM_SUPPRIMER_JOURS_FERIES_HORS_DATES, Plage(J(1), kNaN), Octets({"00"})},
        CasPlage{"UnJourPasUnNombre", CM_AJOUTER_UN_JOUR_FERIE, Date(kNaN), Octets({"00"})},
        CasPlage{"RetraitDUnJourInfini", CM_SUPPRIMER_UN_JOUR_FERIE, Date(kInfini), Octets({"00"})},
        CasPlage{"AjoutInverse", CM_AJOUTER_JOURS_FERIES, Plage(J(20), J(15)), Octets({"01"})},
        CasPlage{"RetraitInverse", CM_SUPPRIMER_JOURS_FERIES, Plage(J(12), J(10)), Octets({"01"})},
        CasPlage{"HorsDatesInverse", CM_SUPPRIMER_JOURS_FERIES_HORS_DATES, Plage(J(20), J(15)), Octets({"01"})}),
    [](const auto& info) { return std::string(info.param.nom); });

// Without the base's dates, a range is bounded by the year.
TEST_F(TableJourFerie, SansLesDatesDeLaBaseUnePlageDePlusDUnAnEstRefusee) {
  OuvrirAvec(kVide);
  jours->DatesBase = nullptr;
  EXPECT_EQ(Requete(CM_AJOUTER_JOURS_FERIES, 0, Plage(J(0), J(366))), Octets({"00"}));
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(Requete(CM_AJOUTER_JOURS_FERIES, 0, Plage(J(0), J(365))), Octets({"01"}));
  EXPECT_EQ(Lues(), (Periodes{{0, 365}}));
}

// Left to itself, the table takes the first and last dates of the base
// parameters as they stand when a range comes: a year from the first date.
TEST_F(TableJourFerie, LesDatesDeLaBaseSontCellesDeSesParametres) {
  jours = &InstallerModuleJourFerie(*planning);
  Ouvrir(*jours, kVide);
  planning->Parametres.PremiereDate = J(100) + 0.5;
  EXPECT_EQ(Requete(CM_AJOUTER_JOURS_FERIES, 0, Plage(J(99), J(100))), Octets({"00"}));
  EXPECT_EQ(Requete(CM_AJOUTER_JOURS_FERIES, 0, Plage(J(464), J(465))), Octets({"00"}));
  EXPECT_EQ(Requete(CM_AJOUTER_JOURS_FERIES, 0, Plage(J(100), J(101))), Octets({"01"}));
  EXPECT_EQ(Requete(CM_AJOUTER_JOURS_FERIES, 0, Plage(J(463), J(464))), Octets({"01"}));
  planning->Parametres.PremiereDate = J(200);
  EXPECT_EQ(Requete(CM_AJOUTER_JOURS_FERIES, 0, Plage(J(150), J(150))), Octets({"00"}));
  EXPECT_EQ(Lues(), (Periodes{{100, 101}, {463, 464}}));
}

// A new first date of the base: the holidays outside its year go, within
// the date's command, and those across its ends are cut to whole days.
TEST_F(TableJourFerie, UneNouvellePremiereDateRetireLesJoursHorsDeLAnnee) {
  InstallerReglagesBase(*planning);
  jours = &InstallerModuleJourFerie(*planning);
  planning->Parametres.PremiereDate = J(0);
  Ouvrir(*jours, Fichier(L, {Periode(1, 3), Periode(6, 8), Periode(20, 20), Periode(360, 372)}));
  EXPECT_EQ(Requete(0x80010000, 0, Date(J(7) + 0.5)), Octets({"01"}));
  EXPECT_EQ(planning->Parametres.PremiereDate, J(7) + 0.5);
  EXPECT_EQ(Lues(), (Periodes{{7, 8}, {20, 20}, {360, 371}}));
  EXPECT_EQ(serveur.modifications,
            (std::vector<OctetsV>{Diffusion(2, 16, kVide), Diffusion(1, 32, Periode(7, 8)),
                                  Diffusion(1, 64, Periode(360, 371))}));
  // The same date again changes nothing.
  serveur.modifications.clear();
  EXPECT_EQ(Requete(0x80010000, 0, Date(J(7) + 0.5)), Octets({"00"}));
  EXPECT_TRUE(serveur.modifications.empty());
}

// A base older than 2.0.14 holds one date per 8-byte record: each becomes
// a one-day period, unmerged.
TEST_F(TableJourFerie, UneBaseAncienneLitChaqueDateEnUnJour) {
  GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", 2, 0, 13, 9);
  OuvrirAvec(Octets({"FF FF FF FF FF FF FF FF", "00 00 00 00 40 77 E6 40", "00 00 00 00 80 78 E6 40",
                     "00 00 00 00 60 77 E6 40"}));
  EXPECT_EQ(jours->Section()->TailleArticle(), 8);
  EXPECT_EQ(Lues(), (Periodes{{10, 10}, {11, 11}, {20, 20}}));
  ASSERT_TRUE(jours->AllerA(TIdentifiant(24)));
  EXPECT_EQ(jours->ArticleCourant().Fin, J(11));
}

// A date that is no number (NaN, an infinity) has no place in the order of
// the periods, whose searches would then miss records: its record is
// refused and reported, the others kept in order.
TEST_F(TableJourFerie, UneDateQuiNEstPasUnNombreEstRefuseeALaLecture) {
  const THookAfficherMessage precedent = HookAfficherMessage;
  HookAfficherMessage = [](bool, const String&, const String&, std::uint8_t, std::uint8_t, TObject*, bool) {
    return mrOui;
  };
  jours = &InstallerModuleJourFerie(*planning);
  jours->DatesBase = &dates;
  jours->CreerTable();
  jours->EnregistrerSection(base);
  // Day 11 is 00 00 00 00 80 78 E6 40, day 10 00 00 00 00 60 77 E6 40.
  outils::EcrireDisque(chemin, Fichier(L, {Periode(10, 12),
                                           Octets({"00 00 00 00 00 00 F8 7F", "00 00 00 00 80 78 E6 40"}),
                                           Periode(20, 20),
                                           Octets({"00 00 00 00 60 77 E6 40", "00 00 00 00 00 00 F0 7F"}),
                                           Octets({"00 00 00 00 00 00 F0 FF", "00 00 00 00 60 77 E6 40"}),
                                           Periode(3, 4)}));
  std::unique_ptr<TErreur> erreur(jours->Section()->Fichier->Lire(nullptr, true));
  HookAfficherMessage = precedent;
  EXPECT_NE(erreur, nullptr);
  EXPECT_EQ(Lues(), (Periodes{{3, 4}, {10, 12}, {20, 20}}));
}

TEST_F(TableJourFerie, UneBaseDe2014LitDeuxDates) {
  GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", 2, 0, 14);
  OuvrirAvec(Fichier(L, {Periode(10, 12)}));
  EXPECT_EQ(Lues(), (Periodes{{10, 12}}));
}

}  // namespace
