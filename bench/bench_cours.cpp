// The courses' file of a generated base: 15,000 courses read into the table
// and written back whole, in the current 102-byte form and in the oldest one
// (64 bytes, a base before 2.0.48), beside a raw read and a raw write of the
// same file's bytes in the same run. Goals: the table within 3x of raw; the
// oldest form within 1.5x of the current one. At the end, one line per goal:
//   <what>: <ratio>x <peer> (goal <= <n>x)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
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
#include "planning/tables/Cours.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

constexpr int kCours = 15000;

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

}  // namespace

int main(int argc, char** argv) {
  return LancerBancs(argc, argv, {ModulesKernel(), ModulesDatabase(), ModulesNetwork(), ModulesPlanningBase()}, [] {
    Ratio("reading 15000 courses, current layout", "lecture table/1", "raw read", "lecture brute/1", 3);
    Ratio("reading 15000 courses, oldest layout", "lecture table/0", "raw read", "lecture brute/0", 3);
    Ratio("writing 15000 courses, current layout", "ecriture table/1", "raw synced write", "ecriture brute durable/1", 3);
    Ratio("writing 15000 courses, oldest layout", "ecriture table/0", "raw synced write", "ecriture brute durable/0", 3);
    Ratio("writing 15000 courses, current layout", "ecriture table/1", "raw write, no sync", "ecriture brute/1", 0);
    Ratio("writing 15000 courses, oldest layout", "ecriture table/0", "raw write, no sync", "ecriture brute/0", 0);
    Ratio("reading 15000 courses, oldest layout", "lecture table/0", "current layout", "lecture table/1", 1.5);
    Ratio("writing 15000 courses, oldest layout", "ecriture table/0", "current layout", "ecriture table/1", 1.5);
  });
}
