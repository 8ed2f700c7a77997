// The courses' file of a generated base: 15,000 courses read into the table
// and written back whole, in the current 102-byte form and in the oldest one
// (64 bytes, a base before 2.0.48), beside a raw read and a raw write of the
// same file's bytes in the same run. Goals: a read at most 150 ns a course
// (175 when the courses name records of other tables: each reference turned
// into a record number), the ratio to the raw read printed beside; a write
// within 3x of a raw synced write; the oldest form within 1.5x of the
// current one. At the end, one line per figure:
//   <what>: <ratio>x <peer> (goal <= <n>x)   or   <what>: <n> ns a course (goal <= <m> ns)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BancsFichierTable.h"
#include "FichierTableBench.h"
#include "LancerBancs.h"
#include "MesureRatios.h"
#include "database/ModulesDatabase.h"
#include "kernel/objects/Modules.h"
#include "network/ModulesNetwork.h"
#include "planning/base/ModulesPlanningBase.h"
#include "kernel/values/Comparaisons.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/Sites.h"
#include "planning/tables/TypologieCours.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

constexpr int kCours = 15000;

using mesure_ratios::ParElement;
using mesure_ratios::Ratio;
constexpr std::size_t kTailleAncienne = 64;

// A placed course: its weeks, state, place and length where the form keeps
// them; no reference to another table.
std::vector<std::uint8_t> Forme(bool actuelle, int i) {
  std::vector<std::uint8_t> f(actuelle ? std::size_t(kTailleFormeCours) : kTailleAncienne, 0);
  const std::uint16_t place = std::uint16_t(i % 40), duree = std::uint16_t(1 + i % 4);
  if (actuelle) {
    f[0] = kCoursSimple;
    f[1] = kEtatPose;
    f[2] = 0xFF;  // the first weeks
    f[9] = 0xFF;
    EcrirePetitBoutiste<std::uint16_t>(f.data() + 19, place);
    EcrirePetitBoutiste<std::uint16_t>(f.data() + 21, duree);
  } else {
    f[0] = 0xFF;
    f[7] = kEtatPose;
    EcrirePetitBoutiste<std::uint16_t>(f.data() + 8, place);
    EcrirePetitBoutiste<std::uint16_t>(f.data() + 10, duree);
  }
  return f;
}

struct BaseCours : FichierTableBench<TModuleCours> {
  explicit BaseCours(bool actuelle)
      : FichierTableBench("cours", "CRS", actuelle, actuelle ? std::size_t(kTailleFormeCours) : kTailleAncienne,
                          kCours, Forme, InstallerModuleCours, kGenreTableCours) {}
};

const bool enregistres = bancs_fichier_table::Enregistrer<BaseCours>();

// A base's courses name records of other tables, which the read resolves
// each time: here one of 300 subjects, of 13 weightings, of 10 typologies
// and of 2 sites, the tables filled as a base open leaves them.
constexpr int kMatieres = 300, kPonderations = 13, kTypologies = 10, kSites = 2;

std::vector<std::uint8_t> FormeAvecReferences(bool actuelle, int i) {
  std::vector<std::uint8_t> f = Forme(actuelle, i);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 27, 1 + i % kMatieres);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 31, 1 + i % kPonderations);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 35, 1 + (i / 7) % kPonderations);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 39, 1 + i % kTypologies);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 98, 1 + i % kSites);
  return f;
}

// The subjects as the courses search them: by identifier (their own module
// is a layer above the courses').
TDescriptionTable DescriptionMatieres() {
  TDescriptionTable d;
  d.Nom = "Matieres";
  d.Genre = GT_Matieres;
  d.Extension = ".MAT";
  d.TailleArticle = 64;
  d.NombreCles = 1;
  d.CleIdentifiant = 1;
  d.Cles = {{1, false, {{0, 4, &ComparerEntiers}}}};
  return d;
}

struct BaseCoursReferences : FichierTableBench<TModuleCours> {
  BaseCoursReferences()
      : FichierTableBench("cours-references", "CRS", true, std::size_t(kTailleFormeCours), kCours,
                          FormeAvecReferences, InstallerModuleCours, kGenreTableCours) {
    auto inserer = [](TModuleTable& module, std::int32_t identifiant, const std::function<void(std::uint8_t*)>& remplir) {
      module.ViderArticle();
      EcrirePetitBoutiste<std::int32_t>(module.Table(), identifiant);
      remplir(module.Table());
      XiInserer(module.Table());
    };
    planning->Modules[GT_Matieres] = std::make_unique<TModuleTable>(descriptionMatieres, *planning);
    TModuleTable& matieres = *static_cast<TModuleTable*>(planning->Modules[GT_Matieres].get());
    matieres.CreerTable();
    for (int i = 1; i <= kMatieres; ++i) inserer(matieres, i, [](std::uint8_t*) {});
    TModulePonderation& ponderations = InstallerModulePonderation(*planning);
    ponderations.CreerTable();
    for (int i = 1; i <= kPonderations; ++i)
      inserer(ponderations, i, [i](std::uint8_t* a) { EcrirePetitBoutiste<std::uint32_t>(a + 4, 1000u * std::uint32_t(i)); });
    TModuleTypologieCours& typologies = InstallerModuleTypologieCours(*planning);
    typologies.CreerTable();
    for (int i = 1; i <= kTypologies; ++i)
      inserer(typologies, i, [i](std::uint8_t* a) {
        reinterpret_cast<TArticleTypologieCours*>(a)->Nom.Affecter(i == 1 ? "Aucun" : "T" + std::to_string(i));
      });
    TSites& sites = InstallerModulesSites(*planning);
    sites.CreerTables();
    for (int i = 1; i <= kSites; ++i)
      inserer(sites.ModuleSites(), 10 * i, [i](std::uint8_t* a) {
        auto& s = *reinterpret_cast<TArticleSite*>(a);
        s.Serie = std::uint32_t(i);
        s.Nom.Affecter("Site " + std::to_string(i));
        s.ParDefaut = i == 1;
      });
  }
  ~BaseCoursReferences() {
    RetirerModulesSites(*planning);
    for (std::uint8_t genre : {std::uint8_t(GT_TypologiesCours), std::uint8_t(GT_Ponderations), std::uint8_t(GT_Matieres)})
      planning->Modules[genre].reset();
  }
  TDescriptionTable descriptionMatieres = DescriptionMatieres();
};

void BM_LectureTableReferences(benchmark::State& state) {
  BaseCoursReferences b;
  mesure_ratios::Chrono c(state, "lecture table references");
  for (auto _ : state)
    if (!b.Lire()) return state.SkipWithError("file not read whole");
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(b.fichier.size()));
}
BENCHMARK(BM_LectureTableReferences)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return LancerBancs(argc, argv, {ModulesKernel(), ModulesDatabase(), ModulesNetwork(), ModulesPlanningBase()}, [] {
    ParElement("reading 15000 courses, current layout", "lecture table/1", 15000, "course", 150);
    ParElement("reading 15000 courses naming subjects, weightings, typologies, sites", "lecture table references/1",
               15000, "course", 175);
    Ratio("reading 15000 courses, current layout", "lecture table/1", "raw read", "lecture brute/1", 0);
    Ratio("reading 15000 courses, oldest layout", "lecture table/0", "raw read", "lecture brute/0", 0);
    Ratio("reading 15000 courses naming subjects, weightings, typologies, sites", "lecture table references/1",
          "raw read of the current layout", "lecture brute/1", 0);
    Ratio("writing 15000 courses, current layout", "ecriture table/1", "raw synced write", "ecriture brute durable/1", 3);
    Ratio("writing 15000 courses, oldest layout", "ecriture table/0", "raw synced write", "ecriture brute durable/0", 3);
    Ratio("writing 15000 courses, current layout", "ecriture table/1", "raw write, no sync", "ecriture brute/1", 0);
    Ratio("writing 15000 courses, oldest layout", "ecriture table/0", "raw write, no sync", "ecriture brute/0", 0);
    Ratio("reading 15000 courses, oldest layout", "lecture table/0", "current layout", "lecture table/1", 1.5);
    Ratio("writing 15000 courses, oldest layout", "ecriture table/0", "current layout", "ecriture table/1", 1.5);
  });
}
