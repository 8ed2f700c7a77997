// The entries written from the web: the half-days of the current state
// (records merged by a sweep, never across days), the commands an entry
// issues against that state, the password change compared exactly, what an
// entry refuses whole, and who may send one.
#include "planning/tables/SaisiesWeb.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kernel/system/GenreProcess.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"

namespace {

// Runs web entries, given as XML text, through a TSaisiesWeb whose resources are replaced by a
// recorder, then compares the recorded calls, in order, with expected text lines. The fixture ties
// a local planning context, the recorder and the object under test together, and Envoyer is the
// way in for the entries the tests build. The half-day computation is also called directly,
// without any entry. Parameterised suites hold the cases for the current state, the
// unavailabilities and the password. The recorder writes commands down without applying them, so
// the teacher's records stay as a test set them.
TypeDomaineHebdomadaire Semaines(std::initializer_list<int> s) { return TypeDomaineHebdomadaire::De(s); }
std::string Texte(const TypeDomaineHebdomadaire& d) { return TMethodesDomaine::DomaineEnChaine(d); }

// A recording stand-in of the resources: teachers by web identifier, each
// with its password and unavailability records; the commands as lines.
struct RessourcesEnregistrees : IRessourcesWeb {
  struct Enseignant {
    String motDePasse;
    std::vector<TIndisponibiliteWeb> indisponibilites;
  };
  // Keyed by the number an entry carries in NumeroIdentRessource.
  std::map<std::uint32_t, Enseignant> enseignants;
  // Set by a successful AllerARessourceParIdentifiant. The initial 0 is no teacher of these tests,
  // so reading a password or records before moving makes `at` throw.
  std::uint32_t courant = 0;
  // Pushes minus pops of the cursor: Envoyer expects 0 after every send, which catches a path that
  // returns without popping.
  int profondeur = 0;
  std::vector<std::string> appels;

  void EmpilerCurseurRessource() override { ++profondeur; }
  void DepilerCurseurRessource() override { --profondeur; }
  // An unknown identifier leaves the current teacher as it was.
  bool AllerARessourceParIdentifiant(std::uint32_t id) override {
    if (!enseignants.count(id)) return false;
    courant = id;
    return true;
  }
  String MotDePasseRessource() override { return enseignants.at(courant).motDePasse; }
  // Only notes the call: the stored password stays the old one.
  void ModifierMotDePasseRessource(std::string_view m) override {
    appels.push_back("mdp " + std::to_string(courant) + " " + std::string(m));
  }
  std::vector<TIndisponibiliteWeb> IndisponibilitesRessource() override {
    return enseignants.at(courant).indisponibilites;
  }
  // Shared by additions and removals so that both give the same line shape, such as "ajouter 12 g1
  // [5] j1-1 p0-9": teacher, genre, weeks, first and last day, first and last place. Days count
  // from 0 here and places are those within the day.
  void Commande(const char* quoi, std::uint8_t genre, const TypeDomaineHebdomadaire& s, std::int32_t j1,
                std::int32_t j2, std::int32_t p1, std::int32_t p2) {
    appels.push_back(std::string(quoi) + " " + std::to_string(courant) + " g" + std::to_string(genre) + " " +
                     Texte(s) + " j" + std::to_string(j1) + "-" + std::to_string(j2) + " p" + std::to_string(p1) +
                     "-" + std::to_string(p2));
  }
  void AjouterIndisponibiliteRessource(std::uint8_t g, const TypeDomaineHebdomadaire& s, std::int32_t j1,
                                       std::int32_t j2, std::int32_t p1, std::int32_t p2) override {
    Commande("ajouter", g, s, j1, j2, p1, p2);
  }
  void RetirerIndisponibiliteRessource(std::uint8_t g, const TypeDomaineHebdomadaire& s, std::int32_t j1,
                                       std::int32_t j2, std::int32_t p1, std::int32_t p2) override {
    Commande("retirer", g, s, j1, j2, p1, p2);
  }
};

// Weeks in the text form an entry carries, unlike Texte, whose bracketed form is for comparing
// results.
std::string Bits(std::initializer_list<int> s) {
  return TMethodesDomaine::DomaineEnBits(TypeDomaineHebdomadaire::De(s));
}
// One day's part: its whole and partial weeks as week-set texts.
std::string Partie(std::int32_t jour, std::int32_t partie, const std::string& entiere, const std::string& partielle) {
  return "<Jour G=\"" + std::to_string(jour) + "\"><PartieJour G=\"" + std::to_string(partie) +
         "\"><Indisponibilite T=\"8\">" + entiere + "</Indisponibilite><PartiellementIndisponibilite T=\"8\">" +
         partielle + "</PartiellementIndisponibilite></PartieJour></Jour>";
}

// 20 places a day, the day split at 10 both ways, Monday to Saturday.
class Saisies : public ::testing::Test {
 protected:
  Saisies() {
    planning->Grille = TGrillePlaces();
    // The place numbers in the cases assume this grid: Monday is 0 to 19, Tuesday 20 to 39, Sunday
    // 120 to 139.
    EXPECT_EQ(planning->Grille.PlacesParJour, 20);
    // Morning becomes places 0 to 9 and afternoon 10 to 19.
    planning->Parametres.PlaceDemiJournee = 10;
    saisies.Ressources = &ressources;
    saisies.Rapport = [this](const String& r) { rapports.push_back(r); };
    // The one teacher known to the recorder, and the one Entree always names.
    ressources.enseignants[12] = {"Secret", {}};
  }
  // Sends the text as raw bytes, without a terminator, and hands back the command's answer. The
  // cursor check applies to refused entries as much as to accepted ones.
  bool Envoyer(const std::string& xml) {
    const bool r = saisies.ExecuterCommandeSaisiesWeb(CM_ENVOYER_SAISIES_NET, 0, std::uint32_t(xml.size()),
                                                      reinterpret_cast<const std::uint8_t*>(xml.data()));
    EXPECT_EQ(ressources.profondeur, 0) << "the resources' cursor comes back";
    return r;
  }
  // `genre` selects what is written: the tests use 0 for the password, 1 for unavailabilities and
  // 2 as an unknown kind.
  static std::string Entree(std::int32_t genre, const std::string& corps) {
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><Saisie><EcritureSurServeur T=\"1\">" +
           std::to_string(genre) + "</EcritureSurServeur><NumeroIdentRessource T=\"1\">12</NumeroIdentRessource>" +
           corps + "</Saisie>";
  }
  // Built afresh from the context at each call, so a test that changes the settings must call it
  // again to see them.
  TPartiesJour Parties() { return TPartiesJour::De(*planning); }

  // Declared before `saisies`, which is constructed from it and must be destroyed first.
  TContextePlanningLocal planning;
  RessourcesEnregistrees ressources;
  TSaisiesWeb saisies{*planning};
  std::vector<String> rapports;
};

// --- the current state

struct CasEtat {
  // Becomes the test's name suffix, so it must be unique in the suite and keep to letters, digits
  // and underscores.
  const char* nom;
  std::vector<TIndisponibiliteWeb> indisponibilites;
  // Monday's (day 1) and Tuesday's (day 2) weeks, whole and partial, of the
  // morning (0) and the afternoon (2): "[..]" texts.
  std::string matinEntier1, apresPartiel1, matinEntier2, matinPartiel2;
};

class EtatCourant : public Saisies, public ::testing::WithParamInterface<CasEtat> {};

TEST_P(EtatCourant, DemiJourneesDesIntervallesFusionnes) {
  const CasEtat& c = GetParam();
  const TDemiJournees d = CalculerDemiJournees(c.indisponibilites, Parties());
  // The first index is the part, the second the day counted from 0: [2][0] is Monday afternoon,
  // [0][1] Tuesday morning.
  EXPECT_EQ(Texte(d.Entieres[0][0]), c.matinEntier1);
  EXPECT_EQ(Texte(d.Partielles[2][0]), c.apresPartiel1);
  EXPECT_EQ(Texte(d.Entieres[0][1]), c.matinEntier2);
  EXPECT_EQ(Texte(d.Partielles[0][1]), c.matinPartiel2);
}

// A week is whole only if a single merged interval covers the half-day. In SemainesDistinctes week
// 1 has places 0 to 4 and week 2 places 5 to 9, so neither fills the morning. In MemeDebutCourt
// places 20 to 23 and 25 to 26 cover Tuesday morning only in part; the shorter record with the
// same start must not cut the longer one.
INSTANTIATE_TEST_SUITE_P(
    Cas, EtatCourant,
    ::testing::Values(
        // 0-4 and 5-9 touch within Monday: one interval, the whole morning.
        CasEtat{"ContigusDuMemeJour", {{0, 4, Semaines({1})}, {5, 9, Semaines({1})}}, "[1]", "[]", "[]", "[]"},
        // Monday's last place and Tuesday's morning: not one interval, so
        // Monday's afternoon stays partly unavailable.
        CasEtat{"ContigusSurDeuxJours", {{19, 19, Semaines({2})}, {20, 29, Semaines({2})}}, "[]", "[2]", "[2]", "[]"},
        // Overlapping and same-start records: their union.
        CasEtat{"Chevauchants", {{0, 6, Semaines({3})}, {3, 9, Semaines({3})}}, "[3]", "[]", "[]", "[]"},
        CasEtat{"MemeDebut", {{0, 9, Semaines({4})}, {0, 4, Semaines({4})}}, "[4]", "[]", "[]", "[]"},
        CasEtat{"MemeDebutCourt", {{20, 23, Semaines({5})}, {20, 21, Semaines({5})}, {25, 26, Semaines({5})}}, "[]",
                "[]", "[]", "[5]"},
        // Each week on its own.
        CasEtat{"SemainesDistinctes", {{0, 4, Semaines({1})}, {5, 9, Semaines({2})}}, "[]", "[]", "[]", "[]"}),
    [](const auto& info) { return std::string(info.param.nom); });

// Sunday is day index 6, hence places 6 x 20 = 120 to 139. The same record gives nothing until the
// working days are changed.
TEST_F(Saisies, UnJourNonOuvreNAAucuneSemaine) {
  const TDemiJournees d = CalculerDemiJournees({{120, 139, Semaines({1})}}, Parties());
  EXPECT_EQ(Texte(d.Entieres[0][6]), "[]");
  EXPECT_EQ(Texte(d.Entieres[2][6]), "[]");
  planning->Parametres.JoursOuvres.Definir(0xFE);
  const TDemiJournees ouvre = CalculerDemiJournees({{120, 139, Semaines({1})}}, Parties());
  EXPECT_EQ(Texte(ouvre.Entieres[0][6]), "[1]");
  EXPECT_EQ(Texte(ouvre.Entieres[2][6]), "[1]");
}

// --- the unavailabilities entered

struct CasSaisie {
  const char* nom;
  std::vector<TIndisponibiliteWeb> existantes;
  std::string corps;
  // Expected commands in order; empty when the entry must issue none.
  std::vector<std::string> appels;
};

class SaisieIndisponibilites : public Saisies, public ::testing::WithParamInterface<CasSaisie> {};

TEST_P(SaisieIndisponibilites, LesCommandesSuiventLEtatCourant) {
  const CasSaisie& c = GetParam();
  // Set before sending, because the entry is compared with these records.
  ressources.enseignants[12].indisponibilites = c.existantes;
  // Ignored days and parts still answer true: only the absence of commands tells them apart.
  EXPECT_TRUE(Envoyer(Entree(1, c.corps)));
  EXPECT_EQ(ressources.appels, c.appels);
}

// All the weeks of the year as Texte writes them.
const std::string k52 = "[1..52]";

// An addition carries the whole weeks, then a removal frees what is neither whole nor partial. In
// MatinEntierEtPartiel, 1 to 52 without 5 and 6 leaves [1..4,7..52]. In RepetitionsCumulees the
// first part leaves 2 to 52 to free and the second takes week 2 out of that, so week 1, just
// added, is not freed again.
INSTANTIATE_TEST_SUITE_P(
    Cas, SaisieIndisponibilites,
    ::testing::Values(
        CasSaisie{"EtatInchangeAucuneCommande", {{10, 19, Semaines({3, 4})}}, Partie(1, 2, Bits({3, 4}), ""), {}},
        // The afternoon made available: the empty addition, then one removal of every week.
        CasSaisie{"ApresMidiRenduDisponible",
                  {{10, 19, Semaines({3, 4})}},
                  Partie(1, 2, "", ""),
                  {"ajouter 12 g1 [] j0-0 p10-19", "retirer 12 g1 " + k52 + " j0-0 p10-19"}},
        // Weeks 5 wholly, 6 partly: 5 added, every other week but 6 freed.
        CasSaisie{"MatinEntierEtPartiel",
                  {},
                  Partie(2, 0, Bits({5}), Bits({6})),
                  {"ajouter 12 g1 [5] j1-1 p0-9", "retirer 12 g1 [1..4,7..52] j1-1 p0-9"}},
        // Only the partial weeks differ: no addition.
        CasSaisie{"SeulementLePartielChange",
                  {{0, 9, Semaines({5})}},
                  Partie(1, 0, Bits({5}), Bits({7})),
                  {"retirer 12 g1 [1..4,6,8..52] j0-0 p0-9"}},
        // The weeks to free shrink over the repeats of one day and part.
        CasSaisie{"RepetitionsCumulees",
                  {},
                  Partie(3, 2, Bits({1}), "") + Partie(3, 2, Bits({2}), ""),
                  {"ajouter 12 g1 [1] j2-2 p10-19", "retirer 12 g1 [2..52] j2-2 p10-19", "ajouter 12 g1 [2] j2-2 p10-19",
                   "retirer 12 g1 [3..52] j2-2 p10-19"}},
        // Sunday is no working day: its current sets are empty.
        CasSaisie{"JourNonOuvre",
                  {{120, 129, Semaines({1})}},
                  Partie(7, 0, Bits({1}), ""),
                  {"ajouter 12 g1 [1] j6-6 p0-9", "retirer 12 g1 [2..52] j6-6 p0-9"}},
        CasSaisie{"JoursHorsSemaineIgnores", {}, Partie(0, 0, Bits({1}), "") + Partie(8, 0, Bits({1}), ""), {}},
        // No half-board period: part 1 has no places.
        CasSaisie{"PartieMidiSansDemiPension", {}, Partie(1, 1, Bits({1}), ""), {}},
        CasSaisie{"PartieInconnue", {}, Partie(1, 3, Bits({1}), ""), {}}),
    [](const auto& info) { return std::string(info.param.nom); });

// The end of the period is exclusive: 8 to 12 gives a morning of places 0 to 7, a midday of 8 to
// 11 and an afternoon from 12, in place of the split at 10.
TEST_F(Saisies, AvecLaDemiPensionLesPartiesSuiventSaPeriode) {
  planning->Parametres.DemiPension.Activation = true;
  planning->Parametres.DemiPension.Debut = 8;
  planning->Parametres.DemiPension.Fin = 12;
  planning->Parametres.DemiPension.GenresRessources = 1;
  EXPECT_TRUE(Envoyer(Entree(1, Partie(1, 0, Bits({1}), "") + Partie(1, 1, Bits({1}), "") +
                                     Partie(1, 2, Bits({1}), ""))));
  EXPECT_EQ(ressources.appels, (std::vector<std::string>{
                                   "ajouter 12 g1 [1] j0-0 p0-7", "retirer 12 g1 [2..52] j0-0 p0-7",
                                   "ajouter 12 g1 [1] j0-0 p8-11", "retirer 12 g1 [2..52] j0-0 p8-11",
                                   "ajouter 12 g1 [1] j0-0 p12-19", "retirer 12 g1 [2..52] j0-0 p12-19"}));
  // The period for other genres than the teachers' does not count.
  ressources.appels.clear();
  // With the teachers' genre left out, part 1 has no places again and the entry is accepted
  // without a command.
  planning->Parametres.DemiPension.GenresRessources = 2;
  EXPECT_TRUE(Envoyer(Entree(1, Partie(1, 1, Bits({1}), ""))));
  EXPECT_TRUE(ressources.appels.empty());
}

// --- the password

struct CasMotDePasse {
  const char* nom;
  std::uint32_t identifiant;
  std::string ancien, nouveau;
  // Empty means the change is refused, which must then give exactly one report.
  std::vector<std::string> appels;
};

class MotDePasseWeb : public Saisies, public ::testing::WithParamInterface<CasMotDePasse> {};

TEST_P(MotDePasseWeb, ChangeAvecLAncienExactEtNeLeDitJamais) {
  const CasMotDePasse& c = GetParam();
  // Written out here because Entree fixes the teacher at 12, while one case needs an unknown one.
  const std::string xml = "<S><EcritureSurServeur T=\"1\">0</EcritureSurServeur><NumeroIdentRessource T=\"1\">" +
                          std::to_string(c.identifiant) + "</NumeroIdentRessource><MotDePasseAncien T=\"3\">" +
                          c.ancien + "</MotDePasseAncien><MotDePasseNouveau T=\"3\">" + c.nouveau +
                          "</MotDePasseNouveau></S>";
  // A wrong old password or an unknown teacher still answers true; the refusal shows only in the
  // report.
  EXPECT_TRUE(Envoyer(xml));
  EXPECT_EQ(ressources.appels, c.appels);
  EXPECT_EQ(rapports.size(), c.appels.empty() ? 1u : 0u);
  for (const String& r : rapports) {
    // A case with an empty `ancien` would fail here, since an empty text is found at position 0 of
    // any report.
    EXPECT_EQ(r.find(c.ancien), String::npos) << r;
    // The stored password is checked apart from the typed one, as they differ in case in
    // AncienDiffereParLaCasse.
    EXPECT_EQ(r.find("Secret"), String::npos) << r;
  }
}

// The 40-character password is cut to 30: the 26 letters, then 0123.
INSTANTIATE_TEST_SUITE_P(
    Cas, MotDePasseWeb,
    ::testing::Values(CasMotDePasse{"AncienExact", 12, "Secret", "Neuf", {"mdp 12 Neuf"}},
                      CasMotDePasse{"AncienDiffereParLaCasse", 12, "secret", "Neuf", {}},
                      CasMotDePasse{"RessourceInconnue", 13, "Secret", "Neuf", {}},
                      CasMotDePasse{"NouveauDe40GardeSes30Premiers", 12, "Secret",
                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd",
                                    {"mdp 12 ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"}}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- what an entry refuses or ignores

TEST_F(Saisies, UnGenreDEcritureInconnuNeChangeRienEtRepondVrai) {
  EXPECT_TRUE(Envoyer(Entree(2, Partie(1, 0, Bits({1}), ""))));
  // No kind of writing at all is treated like an unknown one.
  EXPECT_TRUE(Envoyer("<S/>"));
  EXPECT_TRUE(ressources.appels.empty());
  // A command code other than the web entry's is the one answered false here.
  EXPECT_FALSE(saisies.ExecuterCommandeSaisiesWeb(0x80370001, 0, 0, nullptr));
}

TEST_F(Saisies, UnTexteMalFormeOuTropLongEstRefuseEntier) {
  // The stray character comes after a complete entry, so the commands must not start before the
  // whole text has been read.
  EXPECT_FALSE(Envoyer(Entree(1, Partie(1, 0, Bits({1}), "")) + "<"));
  std::string beaucoup;
  for (int i = 0; i < 51; ++i) beaucoup += Partie(1, 0, Bits({1}), "");  // 102 elements
  EXPECT_FALSE(Envoyer(Entree(1, beaucoup)));
  // An entity declared in the text is refused, even though it would expand to a valid kind.
  EXPECT_FALSE(Envoyer("<!DOCTYPE S [<!ENTITY e \"1\">]><S><EcritureSurServeur T=\"1\">&e;</EcritureSurServeur></S>"));
  EXPECT_TRUE(ressources.appels.empty());
  // One report for each of the three refusals.
  EXPECT_EQ(rapports.size(), 3u);
  std::string cinquante;
  for (int i = 0; i < 50; ++i) cinquante += Partie(1, 0, Bits({1}), "");  // 100 elements: accepted
  EXPECT_TRUE(Envoyer(Entree(1, cinquante)));
  EXPECT_FALSE(ressources.appels.empty());
}

// Who sends: the kind of peer the session knows for the request.
struct SessionEssai : ISessionDroits {
  TIdentiteDroits identite;
  TIdentiteDroits IdentiteCourante() override { return identite; }
  bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs&) override { return false; }
};

TEST_F(Saisies, SeulUnServeurWebOuUnAdministrateurPeutSaisir) {
  SessionEssai session;
  // Kept to be put back at the end: `session` is local, and the global pointer would otherwise
  // outlive it.
  ISessionDroits* avant = SessionDroits();
  DefinirSessionDroits(&session);
  ContexteRequete().CodeRequeteCourante = CM_ENVOYER_SAISIES_NET;
  const std::string xml = Entree(1, Partie(1, 0, Bits({1}), ""));
  for (std::uint8_t genre : {GP_Client, GP_Inconnu, GP_Relais}) {
    session.identite = {"MOD", false, genre};
    EXPECT_FALSE(Envoyer(xml)) << int(genre);
  }
  EXPECT_TRUE(ressources.appels.empty());
  EXPECT_EQ(rapports.size(), 3u);
  for (std::uint8_t genre : {GP_ServeurHttp, GP_ServiceWeb}) {
    session.identite = {"WEB", false, genre};
    EXPECT_TRUE(Envoyer(xml)) << int(genre);
  }
  // Two accepted sends of two commands each, an addition and a removal. The second send repeats
  // them because the recorder never applied the first.
  EXPECT_EQ(ressources.appels.size(), 4u);
  DefinirSessionDroits(avant);
}

}  // namespace
