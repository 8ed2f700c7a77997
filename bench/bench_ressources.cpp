// The resources' file of a generated base: 5,000 resources of every genre,
// read into the table and written back whole, in the current 560-byte form
// and in the oldest one (76 bytes, a base before 2.0.15), beside a raw read
// and a raw write of the same file's bytes in the same run. Goals: a read at
// most 650 ns a resource (its three orders' text keys are half of it), the
// ratio to the raw read printed beside; a write within 3x of a raw synced
// write; the oldest form within 1.5x of the current one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <fstream>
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
#include "planning/tables/Calendrier.h"
#include "planning/tables/Cursus.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Statut.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using mesure_ratios::ParElement;
using mesure_ratios::Ratio;

constexpr int kRessources = 5000;

// A record of that form: the name, the code, the genre and the service or
// count where the form keeps them.
std::vector<std::uint8_t> Forme(bool actuelle, int i) {
  const std::size_t taille = actuelle ? kTailleFormeRessource : 76;
  std::vector<std::uint8_t> f(taille, 0);
  const std::string nom = "Ressource " + std::to_string(i), code = "R" + std::to_string(i);
  const std::uint8_t genre = std::uint8_t(i % GR_Nombre);
  auto poser = [&f](std::size_t decalage, const std::string& texte) {
    f[decalage] = std::uint8_t(texte.size());
    std::copy(texte.begin(), texte.end(), f.begin() + std::ptrdiff_t(decalage + 1));
  };
  if (actuelle) {
    poser(81, nom);
    poser(112, code);
    f[152] = 1;
    EcrirePetitBoutiste<std::uint32_t>(f.data() + 176, std::uint32_t(i + 1));
    f[180] = genre;
    EcrirePetitBoutiste<std::int32_t>(f.data() + 184, genre == GR_Salle ? 1 : 18);
  } else {
    poser(0, nom);
    poser(31, code);
    f[56] = genre;
    EcrirePetitBoutiste<std::int32_t>(f.data() + 60, genre == GR_Salle ? 1 : 18);
  }
  return f;
}

struct BaseRessources : FichierTableBench<TModuleRessource> {
  explicit BaseRessources(bool actuelle)
      : FichierTableBench("ressources", "RES", actuelle, actuelle ? std::size_t(kTailleFormeRessource) : 76,
                          kRessources, Forme, InstallerModuleRessource, kGenreTableRessource) {}
};

const bool enregistres = bancs_fichier_table::Enregistrer<BaseRessources>();

// A base's resources name records of other tables, which the read resolves
// each time: groups, classes and parts one of 5 calendars and of 20 courses
// of study, teachers one of 1000 places and of 10 statuses; the tables
// filled as a base open leaves them, the file read as a base open reads it.
constexpr int kCalendriers = 5, kCursus = 20, kLieux = 1000, kStatuts = 10;

std::vector<std::uint8_t> FormeAvecReferences(bool actuelle, int i) {
  std::vector<std::uint8_t> f = Forme(actuelle, i);
  const std::uint8_t genre = std::uint8_t(i % GR_Nombre);
  if (EstGroupeClasseOuPartie(genre)) {
    EcrirePetitBoutiste<std::int32_t>(f.data() + 184, 1 + i % kCalendriers);
    EcrirePetitBoutiste<std::int32_t>(f.data() + 188, 1 + i % kCursus);
  } else if (genre == GR_Professeur) {
    EcrirePetitBoutiste<std::int32_t>(f.data() + 500, 1 + i % kLieux);
    EcrirePetitBoutiste<std::int32_t>(f.data() + 224, 1 + i % kStatuts);
  }
  return f;
}

struct BaseRessourcesReferences : FichierTableBench<TModuleRessource> {
  BaseRessourcesReferences()
      : FichierTableBench("ressources-references", "RES", true, std::size_t(kTailleFormeRessource), kRessources,
                          FormeAvecReferences, InstallerModuleRessource, kGenreTableRessource) {
    auto remplir = [](TModuleTable& module, int nombre, std::size_t decalageNom) {
      module.CreerTable();
      for (int i = 1; i <= nombre; ++i) {
        module.ViderArticle();
        EcrirePetitBoutiste<std::int32_t>(module.Table(), i);
        const std::string nom = "N" + std::to_string(i);
        module.Table()[decalageNom] = std::uint8_t(nom.size());
        std::copy(nom.begin(), nom.end(), module.Table() + decalageNom + 1);
        XiInserer(module.Table());
      }
    };
    remplir(InstallerModuleCalendrier(*planning), kCalendriers, offsetof(TArticleCalendrier, Nom));
    remplir(InstallerModuleCursus(*planning), kCursus, offsetof(TArticleCursus, Libelle));
    remplir(InstallerModuleLieu(*planning), kLieux, offsetof(TArticleLieu, Libelle));
    remplir(InstallerModuleStatut(*planning), kStatuts, offsetof(TArticleStatut, Nom));
  }
  ~BaseRessourcesReferences() {
    for (std::uint8_t genre : {std::uint8_t(GT_Statuts), std::uint8_t(GT_Lieux), std::uint8_t(GT_Cursus),
                               std::uint8_t(GT_Calendriers)})
      planning->Modules[genre].reset();
  }
};

void BM_LectureTableReferences(benchmark::State& state) {
  BaseRessourcesReferences b;
  b.base.ActiverEtat(EB_Lecture);
  mesure_ratios::Chrono c(state, "lecture table references");
  for (auto _ : state)
    if (!b.Lire()) return state.SkipWithError("file not read whole");
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(b.fichier.size()));
}
BENCHMARK(BM_LectureTableReferences)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return LancerBancs(argc, argv, {ModulesKernel(), ModulesDatabase(), ModulesNetwork(), ModulesPlanningBase()}, [] {
    ParElement("reading 5000 resources, current form", "lecture table/1", 5000, "resource", 650);
    ParElement("reading 5000 resources naming calendars, courses of study, places, statuses",
               "lecture table references/1", 5000, "resource", 650);
    Ratio("reading 5000 resources, current form", "lecture table/1", "raw read", "lecture brute/1", 0);
    Ratio("reading 5000 resources, oldest form", "lecture table/0", "raw read", "lecture brute/0", 0);
    Ratio("reading 5000 resources naming calendars, courses of study, places, statuses", "lecture table references/1",
          "raw read of the current form", "lecture brute/1", 0);
    Ratio("writing 5000 resources, current form", "ecriture table/1", "raw synced write", "ecriture brute durable/1", 3);
    Ratio("writing 5000 resources, oldest form", "ecriture table/0", "raw synced write", "ecriture brute durable/0", 3);
    Ratio("writing 5000 resources, current form", "ecriture table/1", "raw write, no sync", "ecriture brute/1", 0);
    Ratio("writing 5000 resources, oldest form", "ecriture table/0", "raw write, no sync", "ecriture brute/0", 0);
    Ratio("reading 5000 resources, oldest form", "lecture table/0", "current form", "lecture table/1", 1.5);
    Ratio("writing 5000 resources, oldest form", "ecriture table/0", "current form", "ecriture table/1", 1.5);
  });
}
