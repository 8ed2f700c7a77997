// The course commands through the dispatcher on a served base (each change
// written to the table's file as it is made): duplicating and deleting a
// list of 1,000 courses beside 1,000 single commands doing the same in the
// same run (in turns), and deleting 400 subjects holding 10,000 courses beside
// deleting those courses directly. Each figure is the best of its runs. At
// the end, one line per goal:
//   <what>: <ratio>x <peer> (goal <= <n>x)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <cstdio>
#include <vector>

#include "BancBaseServie.h"
#include "MesureRatios.h"
#include "network/bases/NetControleBase.h"
#include "planning/base/ContextePlanning.h"
#include "planning/entities/CommandesCours.h"
#include "planning/entities/Matiere.h"
#include "planning/tables/Cours.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/Ressource.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

constexpr int kListe = 1000, kMatieres = 400, kCoursParMatiere = 25;

TNumeroArticle g_professeur;

bool Executer(std::uint32_t code, std::uint32_t valeur, const std::vector<std::uint8_t>& bloc) {
  return ContextePlanning().Commandes.ExecuterCommandeModification(code, valeur, std::uint32_t(bloc.size()),
                                                                    bloc.data());
}

std::vector<std::uint8_t> Semaines(const TypeDomaineHebdomadaire& s) { return {s.Octets, s.Octets + 7}; }

std::vector<std::uint8_t> Liste(const std::vector<std::int32_t>& ids) {
  std::vector<std::uint8_t> o(4 + 4 * ids.size());
  EcrirePetitBoutiste<std::int32_t>(o.data(), std::int32_t(ids.size()));
  for (std::size_t i = 0; i < ids.size(); ++i) EcrirePetitBoutiste<std::int32_t>(o.data() + 4 + 4 * i, ids[i]);
  return o;
}

// n courses of that subject, each with the teacher; their identifiers.
std::vector<std::int32_t> CreerCours(TNumeroArticle matiere, int n) {
  TCommandesCours& commandes = *CommandesCours();
  TModuleCours& cours = *ModuleCours();
  const TypeDomaineHebdomadaire tout = TypeDomaineHebdomadaire::Tous();
  std::vector<std::int32_t> ids;
  for (int i = 0; i < n; ++i) {
    if (!commandes.CreerCours(matiere, 2, 52, 0, tout, tout)) break;
    ModuleRelationCours()->AjouterRessourceAuCours(cours.NumeroCourant(), g_professeur, tout);
    ids.push_back(cours.IdentifiantCourant().Valeur);
  }
  return ids;
}

std::vector<std::uint8_t> BlocSuppression() {
  std::vector<std::uint8_t> b = {1, 0};
  const auto s = Semaines(TypeDomaineHebdomadaire::Tous());
  b.insert(b.end(), s.begin(), s.end());
  return b;
}

TNumeroArticle g_matiere;
TNumeroArticle Matiere1() { return g_matiere; }

using TTravailListe = std::function<void(const std::vector<std::int32_t>&)>;

// A list command and its single commands, timed in turns on equal states (1,000
// new courses made before each timing; with `toutSupprimer`, every course taken
// away after it): the shared best-of-rounds measure.
void MesurerPaire(benchmark::State& state, const char* nomListe, const TTravailListe& liste, const char* nomUn,
                  const TTravailListe& unParUn, bool toutSupprimer) {
  std::vector<std::int32_t> ids;
  const auto [meilleurListe, meilleurUn] = mesure_ratios::MesurerPaire(
      state, [&] { ids = CreerCours(Matiere1(), kListe); }, [&] { liste(ids); }, [&] { unParUn(ids); },
      [&] {
        if (toutSupprimer) Executer(CM_SUPPRIMER_TOUS_COURS, 0, {});
      });
  if (state.iterations() > 0) {
    mesure_ratios::Temps()[nomListe] = meilleurListe;
    mesure_ratios::Temps()[nomUn] = meilleurUn;
  }
}

void BM_Dupliquer(benchmark::State& state) {
  MesurerPaire(
      state, "dupliquer liste",
      [](const std::vector<std::int32_t>& ids) {
        auto bloc = Semaines(TypeDomaineHebdomadaire::Tous());
        const auto l = Liste(ids);
        bloc.insert(bloc.end(), l.begin(), l.end());
        Executer(CM_DUPLIQUER_LISTE_COURS, 0, bloc);
      },
      "dupliquer un par un",
      [](const std::vector<std::int32_t>& ids) {
        const auto bloc = Semaines(TypeDomaineHebdomadaire::Tous());
        for (std::int32_t id : ids) Executer(CM_DUPLIQUER_COURS, std::uint32_t(id), bloc);
      },
      true);
}

void BM_Supprimer(benchmark::State& state) {
  MesurerPaire(
      state, "supprimer liste",
      [](const std::vector<std::int32_t>& ids) {
        auto bloc = BlocSuppression();
        bloc.resize(16, 0);
        const auto l = Liste(ids);
        bloc.insert(bloc.end(), l.begin(), l.end());
        Executer(CM_SUPPRIMER_LISTE_COURS, 0, bloc);
      },
      "supprimer un par un",
      [](const std::vector<std::int32_t>& ids) {
        const auto bloc = BlocSuppression();
        for (std::int32_t id : ids) Executer(CM_SUPPRIMER_COURS, std::uint32_t(id), bloc);
      },
      false);
}

std::vector<std::int32_t> g_matieres;
std::vector<std::int32_t> PreparerMatieres() {
  std::vector<std::int32_t> cours;
  g_matieres.clear();
  TModuleMatiere& matieres = *ModuleMatiere();
  for (int m = 0; m < kMatieres; ++m) {
    const std::string code = "M" + std::to_string(m) + "-" + std::to_string(cours.size());
    if (!matieres.CreerMatiere(code, code)) continue;
    g_matieres.push_back(matieres.IdentifiantCourant().Valeur);
    const auto ids = CreerCours(matieres.NumeroCourant(), kCoursParMatiere);
    cours.insert(cours.end(), ids.begin(), ids.end());
  }
  return cours;
}

// Deleting the subjects (their courses go with them) and deleting the same
// courses as one list, timed in turns on equal states, each its best round.
void BM_SupprimerMatieresOuLeursCours(benchmark::State& state) {
  std::vector<std::int32_t> ids;
  const auto [matieres, cours] = mesure_ratios::MesurerPaire(
      state, [&] { ids = PreparerMatieres(); },
      [] {
        for (std::int32_t m : g_matieres) Executer(CM_SUPPRIMER_MATIERE, std::uint32_t(m), {});
      },
      [&] {
        auto bloc = BlocSuppression();
        bloc.resize(16, 0);
        const auto l = Liste(ids);
        bloc.insert(bloc.end(), l.begin(), l.end());
        Executer(CM_SUPPRIMER_LISTE_COURS, 0, bloc);
      },
      // The subjects left by the list's deletion, so that each round starts
      // from the same tables.
      [] {
        for (std::int32_t m : g_matieres) Executer(CM_SUPPRIMER_MATIERE, std::uint32_t(m), {});
      });
  if (state.iterations() > 0) {
    mesure_ratios::Temps()["supprimer matieres"] = matieres;
    mesure_ratios::Temps()["supprimer leurs cours"] = cours;
  }
}

BENCHMARK(BM_Dupliquer)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Supprimer)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SupprimerMatieresOuLeursCours)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return ExecuterBancBaseServie(
      argc, argv, "commandes-cours",
      [] {
        ModuleMatiere()->CreerMatiere("MA", "Maths");
        g_matiere = ModuleMatiere()->NumeroCourant();
        g_professeur = ModuleRessource()->CreerRessource(GR_Professeur, "P", "Prof", "");
      },
      [] {
        mesure_ratios::Ratio("duplicating a list of 1000 courses", "dupliquer liste", "dupliquer un par un", 1);
        mesure_ratios::Ratio("deleting a list of 1000 courses", "supprimer liste", "supprimer un par un", 1);
        mesure_ratios::Ratio("deleting 400 subjects of 10000 courses", "supprimer matieres", "supprimer leurs cours", 2);
      });
}
