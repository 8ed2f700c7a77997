// The subject contributions of a generated base: 200 subjects, 60 cursus of
// 5 modules each (300 modules), 5,000 contributions and 20,000 contribution
// periods over 40 classes. Measured: the verification pass of both tables
// (their four verifiers each, nothing to repair), p50 and p99 over the runs;
// beside it, in the same run, reading the same two files (every slot
// converted to its record, as the base's read does). At the end, one line
// per measure and the ratio of the pass to the read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BasePlanningBench.h"
#include "network/bases/NetTableXi.h"
#include "network/sessions/ContexteRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/entities/ApportMatiere.h"
#include "planning/entities/Matiere.h"
#include "planning/entities/RelationApportPeriode.h"
#include "planning/tables/Cursus.h"
#include "planning/tables/Module.h"
#include "planning/tables/RelationCursusModule.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/TypologieCours.h"

namespace {

// Five modules per cursus make groups of six elements (the cursus and its modules), 360 in all,
// which the contribution loop's arithmetic relies on. Reaching 20,000 periods over 40 classes
// takes at least 500 contributions of the course kind.
constexpr int kMatieres = 200, kCursus = 60, kModulesParCursus = 5, kApports = 5000, kClasses = 40,
              kPeriodes = 20000;

// The rights session that main registers before the base is opened and removes after it is closed:
// one fixed identity, and changes to user groups refused.
struct SessionAdministrateur : ISessionDroits {
  TIdentiteDroits IdentiteCourante() override { return {"ADM", true}; }
  bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs&) override { return false; }
};

// Durations in seconds, one per timed run. P sorts the series in place, so the order of the runs
// is lost, and takes the element at q times the size, rounded down: of 10 runs, q = 0.99 gives
// index 9. The bound keeps q = 1 inside the series, and an empty series gives 0.
struct Mesures {
  std::vector<double> durees;
  double P(double q) {
    if (durees.empty()) return 0;
    std::sort(durees.begin(), durees.end());
    return durees[std::min(durees.size() - 1, std::size_t(q * double(durees.size())))];
  }
};
// Filled by the two benchmarks and read by main's report. The library may call a benchmark
// function several times while it settles the iteration count, and the runs of those calls are
// kept too.
Mesures g_verification, g_lecture;

std::vector<std::uint8_t> LireFichier(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

template <class F>
double Chrono(F&& travail) {
  const auto debut = std::chrono::steady_clock::now();
  travail();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

// Set by main from the bench folder before Chemin is first called.
std::string g_dossier;
std::string Chemin(const char* extension = ".SMP") { return g_dossier + "/Apports" + extension; }

void BM_VerificationApportsEtPeriodes(benchmark::State& state) {
  for (auto _ : state) {
    bool erreur = false;
    // One sample covers both tables, so its percentiles compare directly with those of reading
    // both files.
    g_verification.durees.push_back(Chrono([&] {
      for (TModuleTable* t : {static_cast<TModuleTable*>(ModuleApportMatiere()),
                              static_cast<TModuleTable*>(ModuleRelationApportPeriode())}) {
        TOptionsVerification o(OV_Globale, OV_AvecMessage, false);
        // The returned error is owned here and freed after the test; null means that the table
        // passed.
        std::unique_ptr<TErreur> e(t->Section()->VerifierArticles(&o));
        erreur = erreur || e != nullptr;
      }
    }));
    if (erreur) state.SkipWithError("the generated base does not pass its verifiers");
  }
}
BENCHMARK(BM_VerificationApportsEtPeriodes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The two files read from disk and every slot converted to its record.
void BM_LectureDesDeuxFichiers(benchmark::State& state) {
  for (auto _ : state) {
    bool echec = false;
    g_lecture.durees.push_back(Chrono([&] {
      for (auto [module, extension] : {std::pair<TModuleTable*, const char*>{ModuleApportMatiere(), ".PAM"},
                                       std::pair<TModuleTable*, const char*>{ModuleRelationApportPeriode(), ".RAP"}}) {
        const std::vector<std::uint8_t> octets = LireFichier(Chemin(extension));
        const std::size_t l = std::size_t(module->TailleFormeFichier());
        std::vector<std::uint8_t> article(std::size_t(module->Description().TailleArticle));
        // The slot at offset 0 is skipped and a partial slot at the end is not read: with slots of
        // 100 bytes, a file of 350 gives offsets 100 and 200. The offset also serves as the
        // record's identifier. The conversion stands before the || so that it still runs after an
        // earlier failure.
        for (std::size_t p = l; p + l <= octets.size(); p += l)
          echec = !module->Deserialiser(octets.data() + p, article.data(), TIdentifiant(std::int32_t(p)), GM_Creation) || echec;
      }
    }));
    if (echec) state.SkipWithError("a record did not read");
  }
}
BENCHMARK(BM_LectureDesDeuxFichiers)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// Builds the tables in order of dependency, since links and contributions need the numbers of the
// records made before them. Any false return makes main skip the benchmarks and exit with 1.
bool Generer() {
  TModuleMatiere* matieres = ModuleMatiere();
  TModuleCursus* cursus = ModuleCursus();
  TModuleModule* modules = ModuleModule();
  TModuleRelationCursusModule* relations = ModuleRelationCursusModule();
  TModuleApportMatiere* apports = ModuleApportMatiere();
  TModuleRelationApportPeriode* periodes = ModuleRelationApportPeriode();
  TModuleRessource* ressources = ModuleRessource();
  TModuleTypologieCours* typologies = ModuleTypologieCours();
  if (!matieres || !cursus || !modules || !relations || !apports || !periodes || !ressources || !typologies) return false;
  std::vector<TNumeroArticle> m, c, mo, cl, typo;
  for (int i = 0; i < kMatieres; ++i) {
    if (!matieres->CreerMatiere("M" + std::to_string(i), "Matiere " + std::to_string(i))) return false;
    m.push_back(matieres->NumeroCourant());
  }
  typologies->Parcourir([&] {
    if (typologies->ArticleCourant().Structure != ST_Aucune) typo.push_back(typologies->NumeroCourant());
    return false;
  });
  for (int i = 0; i < kCursus; ++i) {
    const std::string nom = "Cursus " + std::to_string(i);
    // The new record is looked up again so that NumeroCourant gives its number. The two calls take
    // name and code in opposite order.
    if (!cursus->CreerCursus(nom, "C" + std::to_string(i)) || !cursus->Chercher("C" + std::to_string(i), nom)) return false;
    c.push_back(cursus->NumeroCourant());
    for (int k = 0; k < kModulesParCursus; ++k) {
      const std::string module = "Module " + std::to_string(i) + "-" + std::to_string(k);
      if (!modules->CreerModule(module) || !modules->Chercher("", module)) return false;
      mo.push_back(modules->NumeroCourant());
      if (!relations->CreerRelationCursusModule(c.back(), mo.back())) return false;
    }
  }
  // Each group (a cursus and its modules) holds each subject once per
  // typology: contribution i goes to element i % 6 of group (i / 6) % 60,
  // with the subject and typology that number i / 360 gives.
  std::vector<TNumeroArticle> crees;
  // Counts accepted contributions, not attempts. For example i = 725 gives group 0, element 5 and
  // rang 2 * 6 + 5 = 17: subject 17 in the fifth module of cursus 0.
  for (int i = 0; crees.size() < std::size_t(kApports); ++i) {
    const int groupe = (i / 6) % kCursus, element = i % 6, rang = i / 360 * 6 + element;
    const TNumeroArticle matiere = m[std::size_t(rang % kMatieres)];
    // The typology changes only once rang reaches 200, at i = 11882. When no creation is refused,
    // 5,000 contributions stop at rang 83 and all take the first typology.
    const TNumeroArticle t = typo[std::size_t(rang / kMatieres % typo.size())];
    const bool estCursus = element == 0;
    // Modules were appended cursus by cursus, so elements 1 to 5 of a group are consecutive in mo.
    const TNumeroArticle e = estCursus ? c[std::size_t(groupe)] : mo[std::size_t(groupe * kModulesParCursus + element - 1)];
    if (apports->CreerApportMatiere(1 + i % 7, matiere, e, t, estCursus ? 0 : 2)) crees.push_back(apports->NumeroCourant());
    // Refused creations are passed over, so this bound ends the loop when too few are accepted.
    if (i > 4 * kApports) return false;
  }
  for (int i = 0; i < kClasses; ++i)
    cl.push_back(ressources->CreerRessource(GR_Classe, "K" + std::to_string(i), "Classe " + std::to_string(i), ""));
  // The periods of the course kind stay with their class; the others
  // spread to parts, which these classes have none of: only the first kind.
  std::vector<TNumeroArticle> cours;
  for (TNumeroArticle a : crees) {
    TArticleApportMatiere r{};
    XiLireArticle(apports->Table(), a.Valeur, &r);
    if (typologies->GenreTypologie(TNumeroArticle(r.Typologie)) == ST_Cours) cours.push_back(a);
  }
  int faites = 0;
  // A class takes every course contribution before the next class starts, so no pair repeats. With
  // 5,000 of them, the first four classes hold all the periods; with fewer than 500, the total
  // falls short and the printed count shows it.
  for (std::size_t k = 0; faites < kPeriodes && k < cl.size(); ++k)
    for (std::size_t a = 0; faites < kPeriodes && a < cours.size(); ++a, ++faites)
      if (!periodes->CreerRelationApportPeriode(cl[k], cours[a], TNumeroArticle(1), 3)) return false;
  std::printf("generated: %zu contributions, %d periods\n", crees.size(), faites);
  // The read benchmark takes its files from disk, so the base must be saved before it runs.
  return EnregistrerLaBase();
}

}  // namespace

int main(int argc, char** argv) {
  TExecuteurModules modules;
  PreparerBasePlanningBench(modules);
  SessionAdministrateur session;
  DefinirSessionDroits(&session);
  int code = 0;
  {
    TBaseBench banc("apports");
    g_dossier = banc.dossier;
    bool cree = false;
    if (!OuvrirOuCreerBase(Chemin(), cree) || !Generer()) {
      std::fprintf(stderr, "bench_apports: the base could not be generated\n");
      code = 1;
    } else {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      std::printf("verification of contributions and periods: p50 %.1f ms, p99 %.1f ms\n",
                  g_verification.P(0.5) * 1e3, g_verification.P(0.99) * 1e3);
      std::printf("reading the two files: p50 %.1f ms, p99 %.1f ms\n", g_lecture.P(0.5) * 1e3, g_lecture.P(0.99) * 1e3);
      // A benchmark left out by a command-line filter leaves its series empty and its median 0;
      // the ratio is then not computed.
      if (g_lecture.P(0.5) > 0)
        std::printf("verification: %.2fx reading the two files (goal <= 5x)\n", g_verification.P(0.5) / g_lecture.P(0.5));
    }
  }
  // The registered session is a local of main, so its pointer is cleared before it goes out of
  // scope.
  DefinirSessionDroits(nullptr);
  TerminerBasePlanningBench(modules);
  return code;
}
