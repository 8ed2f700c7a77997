// The default tree of the publication settings built on an empty table (as
// after the read of a base that lacks it), beside the same records created
// one by one without the lookups of the build, in the same run: goal within
// 3x. Then the build of a table that holds the whole tree: it sends nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LancerBancs.h"
#include "MesureRatios.h"
#include "database/ModulesDatabase.h"
#include "network/ModulesNetwork.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetTableXi.h"
#include "network/sessions/ContexteRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ModulesPlanningBase.h"
#include "planning/tables/PublicationSurInternet.h"

namespace {

struct ServeurCompteur : IServeurRequetes {
  std::size_t messages = 0;
  bool ServeurActif() override { return true; }
  void EnvoyerReponseRequete(std::int32_t, std::span<const std::uint8_t>) override { ++messages; }
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t>) override { ++messages; }
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t>) override { ++messages; }
  void EnvoyerRequeteAuxClients(std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override { ++messages; }
};

struct BasePublication {
  BasePublication() {
    char modele[] = "/tmp/vr-bench-publication-XXXXXX";
    dossier = ::mkdtemp(modele);
    ContexteRequete().ServeurDonneesCourant = &serveur;
    base.Renommer(dossier + "/Base.SMP", false);
    module = &InstallerModulePublicationSurInternet(*planning);
  }
  ~BasePublication() {
    base.Controle().Deverrouiller(true);
    planning->Modules[kGenreTablePublication].reset();
    std::error_code e;
    std::filesystem::remove_all(dossier, e);
  }
  // An empty table read from an empty section file.
  void Vider() {
    module->CreerTable();
    module->EnregistrerSection(base);
    std::ofstream(dossier + "/Base.PSI", std::ios::binary) << std::string(kTailleFormePublication, '\xFF');
    base.ActiverEtat(EB_Fusion);  // the read builds nothing
    module->Section()->Fichier->Lire(nullptr, true);
    base.DesactiverEtat(EB_Fusion);
    planning->DerniersNumerosArticles[kGenreTablePublication] = TNumeroArticle(0);
  }

  std::string dossier;
  TNetBase base{TypeVersion::De("Base", 1)};
  TContextePlanningLocal planning;
  ServeurCompteur serveur;
  TModulePublicationSurInternet* module = nullptr;
};

// The records of the tree, as the build makes them.
std::vector<TArticlePublication> Arbre() {
  BasePublication b;
  b.Vider();
  b.module->CreerParDefautPublicationSurInternet();
  std::vector<TArticlePublication> r;
  b.module->ParcourirNoeudsPublication([&] {
    r.push_back(b.module->ArticleCourant());
    return false;
  });
  return r;
}

void BM_ConstructionArbre(benchmark::State& state) {
  const bool direct = state.range(0) == 1;
  const std::vector<TArticlePublication> arbre = direct ? Arbre() : std::vector<TArticlePublication>{};
  BasePublication b;
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.Vider();
    state.ResumeTiming();
    const auto debut = std::chrono::steady_clock::now();
    if (direct) {
      for (const TArticlePublication& a : arbre)
        b.module->CreerNoeudPublication(a.Parent, a.Nom.Vue(), a.Rang, a.Valeur.Vue(), a.Type, a.Publie != 0, false);
    } else {
      b.module->CreerParDefautPublicationSurInternet();
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  }
  if (state.iterations() > 0)
    mesure_ratios::Temps()[std::string("construction/") + (direct ? "1" : "0")] = total / double(state.iterations());
  state.counters["noeuds"] = double(XiNombreArticles(b.module->Table()));
}
BENCHMARK(BM_ConstructionArbre)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A table that holds the tree: the build finds every node and sends nothing.
void BM_SecondeConstruction(benchmark::State& state) {
  BasePublication b;
  b.Vider();
  b.module->CreerParDefautPublicationSurInternet();
  b.serveur.messages = 0;
  for (auto _ : state) b.module->CreerParDefautPublicationSurInternet();
  state.counters["messages"] = double(b.serveur.messages);
  if (b.serveur.messages != 0) state.SkipWithError("a second build sent messages");
}
BENCHMARK(BM_SecondeConstruction)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return LancerBancs(argc, argv, {ModulesKernel(), ModulesDatabase(), ModulesNetwork(), ModulesPlanningBase()}, [] {
    mesure_ratios::Ratio("default publication tree", "construction/0", "same records created directly",
                         "construction/1", 3);
  });
}
