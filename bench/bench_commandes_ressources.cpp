// The resource commands on a served base: deleting a teacher with 40
// courses, and a class of 30 students with two partitions of two parts
// (each student in one part of each) and 200 courses, each
// deletion taking its relations and writing every change to its file (p50
// and p99, in milliseconds); then one field set on 500 teachers by the list
// command and by 500 single commands, in turns in the same run, the best
// round of each compared. Goal: the list no slower than the single commands.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BasePlanningBench.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/sessions/ContexteRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/entities/CommandesCours.h"
#include "planning/entities/Matiere.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Eleve.h"
#include "planning/tables/Partition.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationRessourceEleve.h"
#include "planning/tables/Ressource.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

constexpr int kListe = 500, kEleves = 30;

// A server whose clients take every change and keep none.
struct ServeurMuet : IServeurRequetes {
  bool ServeurActif() override { return true; }
  void EnvoyerReponseRequete(std::int32_t, std::span<const std::uint8_t>) override {}
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t>) override {}
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t>) override {}
  void EnvoyerRequeteAuxClients(std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override {}
};

// The server's own administrator: every right (a deletion checks the
// right of the genre even for the server's own change).
struct Session : ISessionDroits {
  TIdentiteDroits IdentiteCourante() override { return {"", true}; }
  bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs&) override { return false; }
};

void Percentiles(benchmark::State& state, std::vector<double>& durees) {
  if (durees.empty()) return;
  std::sort(durees.begin(), durees.end());
  state.counters["p50_ms"] = durees[durees.size() / 2];
  state.counters["p99_ms"] = durees[std::min(durees.size() - 1, durees.size() * 99 / 100)];
}

int g_numero = 0;
TNumeroArticle g_matiere;
// The students of each deleted class, made once: a class's deletion takes
// their memberships, not the students.
std::vector<TNumeroArticle> g_eleves;

// `cours` courses of two places on weeks 1 to 52, each related to the resource.
bool DonnerCours(TNumeroArticle ressource, int cours) {
  TModuleCours& c = *ModuleCours();
  TModuleRelationCours& relations = *ModuleRelationCours();
  const TypeDomaineHebdomadaire semaines = TypeDomaineHebdomadaire::Tous();
  for (int k = 0; k < cours; ++k) {
    if (!CommandesCours()->CreerCours(g_matiere, 2, 52, 0, semaines, semaines)) return false;
    if (!relations.AjouterRessourceAuCours(c.NumeroCourant(), ressource, semaines)) return false;
  }
  return true;
}

bool Supprimer(TNumeroArticle ressource) {
  const std::int32_t id = ModuleRessource()->Identifiant(ressource).Valeur;
  return ExecuterCommandeModification(CM_SUPPRIMER_RESSOURCE, std::uint32_t(id), 0, nullptr);
}

void BM_SuppressionProfesseur40Cours(benchmark::State& state) {
  TModuleRessource& r = *ModuleRessource();
  std::vector<double> durees;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string nom = "Prof " + std::to_string(++g_numero);
    const TNumeroArticle p = r.CreerRessource(GR_Professeur, nom.substr(0, 16), nom);
    if (p.Valeur == 0 || !DonnerCours(p, 40)) {
      state.SkipWithError("not made");
      break;
    }
    state.ResumeTiming();
    const auto debut = std::chrono::steady_clock::now();
    const bool fait = Supprimer(p);
    durees.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count());
    if (!fait) {
      state.SkipWithError("not deleted");
      break;
    }
  }
  Percentiles(state, durees);
}
BENCHMARK(BM_SuppressionProfesseur40Cours)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_SuppressionClasse200Cours(benchmark::State& state) {
  TModuleRessource& r = *ModuleRessource();
  TModulePartition& partitions = *ModulePartition();
  std::vector<double> durees;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string nom = "Classe " + std::to_string(++g_numero);
    const TNumeroArticle c = r.CreerRessource(GR_Classe, nom.substr(0, 16), nom);
    bool pret = c.Valeur != 0 && DonnerCours(c, 200) && ModuleRelationRessourceEleve()->AjouterElevesARessource(g_eleves, c);
    // Two partitions of two parts, each part with a few courses of its own
    // and half the students.
    for (const char* p : {"Langues", "Options"}) {
      const TNumeroArticle n = partitions.CreerPartition(p, c);
      pret = pret && n.Valeur != 0;
      for (int k = 0; pret && k < 2; ++k) {
        const TNumeroArticle partie = r.CreerRessourceCommande(
            GR_PartieNommee, std::string(p).substr(0, 3) + std::to_string(k), std::string(p) + std::to_string(k), {}, n,
            false, 0);
        std::vector<TNumeroArticle> moitie;
        for (std::size_t e = std::size_t(k); e < g_eleves.size(); e += 2) moitie.push_back(g_eleves[e]);
        pret = partie.Valeur != 0 && DonnerCours(partie, 5) &&
               ModuleRelationRessourceEleve()->AjouterElevesARessource(moitie, partie);
      }
    }
    pret = pret && ModuleRelationRessourceEleve()->NombreElevesClasse(c) == kEleves;
    if (!pret) {
      state.SkipWithError("not made");
      break;
    }
    state.ResumeTiming();
    const auto debut = std::chrono::steady_clock::now();
    const bool fait = Supprimer(c);
    durees.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count());
    if (!fait) {
      state.SkipWithError("not deleted");
      break;
    }
  }
  Percentiles(state, durees);
}
BENCHMARK(BM_SuppressionClasse200Cours)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

std::vector<std::int32_t> g_professeurs;
double g_liste = 0, g_simples = 0;

// One field on the 500 teachers: the list command, or one command each;
// the field's value changes on each call, so every call changes each record.
void ChampSurCinqCents(bool liste, std::int32_t valeur) {
  std::vector<std::uint8_t> p(4);
  EcrirePetitBoutiste<std::int32_t>(p.data(), valeur);
  if (liste) {
    std::vector<std::uint8_t> l(4 + 4 * g_professeurs.size());
    EcrirePetitBoutiste<std::int32_t>(l.data(), std::int32_t(g_professeurs.size()));
    for (std::size_t i = 0; i < g_professeurs.size(); ++i)
      EcrirePetitBoutiste<std::int32_t>(l.data() + 4 + 4 * i, g_professeurs[i]);
    p.insert(p.end(), l.begin(), l.end());
    ExecuterCommandeModification(CM_MODIFIER_MHJ_DU_TABLEAU_RESSOURCES, 0, std::uint32_t(p.size()), p.data());
  } else {
    for (std::int32_t id : g_professeurs)
      ExecuterCommandeModification(CM_MODIFIER_MAXHEURESJOUR_RESSOURCE, std::uint32_t(id), 4, p.data());
  }
}

// The list and the single commands timed in turns, each round alternating
// which goes first, so that the machine's moods fall on both alike; each
// keeps its best round.
void BM_ListeEtCommandesSimples(benchmark::State& state) {
  std::int32_t valeur = 1;
  int tour = 0;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      const bool liste = (tour + k) % 2 == 0;
      const auto debut = std::chrono::steady_clock::now();
      ChampSurCinqCents(liste, ++valeur);
      const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
      double& meilleur = liste ? g_liste : g_simples;
      meilleur = meilleur == 0 ? t : std::min(meilleur, t);
    }
    ++tour;
  }
  if (ModuleRessource()->ArticleCourant().Genre > GR_Nombre) state.SkipWithError("no resource");
  state.counters["liste_ms"] = g_liste * 1e3;
  state.counters["simples_ms"] = g_simples * 1e3;
}
BENCHMARK(BM_ListeEtCommandesSimples)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  TExecuteurModules modules;
  PreparerBasePlanningBench(modules);
  int code = 0;
  ServeurMuet serveur;
  Session session;
  ContexteRequete().ServeurDonneesCourant = &serveur;
  DefinirSessionDroits(&session);
  {
    TBaseBench banc("ressources");
    bool cree = false;
    if (!OuvrirOuCreerBase(banc.dossier + "/Ressources.SMP", cree) || !ModuleRessource() || !CommandesCours()) {
      std::fprintf(stderr, "bench_commandes_ressources: the base could not be made\n");
      code = 1;
    } else {
      // As the program keeps it while the base is served: each change reaches its file.
      banc.base->Controle().SetLireParametresAuVerrouillage(true);
      ModuleMatiere()->CreerMatiere("MA", "Maths");
      g_matiere = ModuleMatiere()->NumeroCourant();
      for (int i = 0; i < kEleves; ++i) {
        if (!ModuleEleve()->CreerEleve("Eleve " + std::to_string(i), "Prenom", 38000.0)) break;
        g_eleves.push_back(ModuleEleve()->NumeroCourant());
      }
      for (int i = 0; i < kListe; ++i) {
        const std::string nom = "Enseignant " + std::to_string(i);
        const TNumeroArticle n = ModuleRessource()->CreerRessource(GR_Professeur, "E" + std::to_string(i), nom);
        g_professeurs.push_back(ModuleRessource()->Identifiant(n).Valeur);
      }
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      if (g_liste > 0 && g_simples > 0)
        std::printf("one field on 500 teachers, best rounds: the list takes %.2fx the 500 single commands (goal <= 1x)\n",
                    g_liste / g_simples);
    }
  }
  DefinirSessionDroits(nullptr);
  ContexteRequete().ServeurDonneesCourant = nullptr;
  TerminerBasePlanningBench(modules);
  return code;
}
