// The resources' file of a generated base: 5,000 resources of every genre,
// read into the table and written back whole, in the current 560-byte form
// and in the oldest one (76 bytes, a base before 2.0.15), beside a raw read
// and a raw write of the same file's bytes in the same run. Goals: the
// table within 3x of raw; the oldest form within 1.5x of the current one.
#include <benchmark/benchmark.h>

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
#include "planning/tables/Ressource.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  return LancerBancs(argc, argv, {ModulesKernel(), ModulesDatabase(), ModulesNetwork(), ModulesPlanningBase()}, [] {
    Ratio("reading 5000 resources, current form", "lecture table/1", "raw read", "lecture brute/1", 3);
    Ratio("reading 5000 resources, oldest form", "lecture table/0", "raw read", "lecture brute/0", 3);
    Ratio("writing 5000 resources, current form", "ecriture table/1", "raw synced write", "ecriture brute durable/1", 3);
    Ratio("writing 5000 resources, oldest form", "ecriture table/0", "raw synced write", "ecriture brute durable/0", 3);
    Ratio("writing 5000 resources, current form", "ecriture table/1", "raw write, no sync", "ecriture brute/1", 0);
    Ratio("writing 5000 resources, oldest form", "ecriture table/0", "raw write, no sync", "ecriture brute/0", 0);
    Ratio("reading 5000 resources, oldest form", "lecture table/0", "current form", "lecture table/1", 1.5);
    Ratio("writing 5000 resources, oldest form", "ecriture table/0", "current form", "ecriture table/1", 1.5);
  });
}
