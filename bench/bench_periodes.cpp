// Period changes, free weeks and the resolution of a room group on a base
// of 500 placed courses (25 teachers, a room group of 20 rooms, each course
// with its teacher, 400 of them with one copy of the group), served
// through the dispatcher:
//   - a period change adding a week to the 500 courses (each unplaced and
//     placed again) beside evaluating the same 500 courses, timed in turns
//     on courses made anew before each timing, best round of each; goal
//     within 3x;
//   - the free weeks of a teacher over the list of the 500 courses: p50
//     and p99 of one list;
//   - resolving the group with 100 candidates (its 20 rooms and 80 rooms
//     of no group) over the 500 courses, with its number of passes, timed
//     the same way beside the 500 evaluations; goal within 10x.
// At the end, one line per goal:
//   <what>: <ratio>x <peer> (goal <= <n>x)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BancBaseServie.h"
#include "MesureRatios.h"
#include "network/bases/NetControleBase.h"
#include "planning/base/ContextePlanning.h"
#include "planning/entities/CommandesCours.h"
#include "planning/entities/Matiere.h"
#include "planning/placement/ContextePlacement.h"
#include "planning/placement/GenerationSalles.h"
#include "planning/placement/ModificationPeriode.h"
#include "planning/placement/Placement.h"
#include "planning/placement/SemainesLibres.h"
#include "planning/tables/Cours.h"
#include "planning/tables/GroupeDeSalles.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

constexpr int kCours = 500, kProfesseurs = 25, kSallesGroupe = 20, kAutresSalles = 80;

std::vector<TNumeroArticle> g_cours, g_professeurs, g_salles;
TNumeroArticle g_groupe;
std::int32_t g_passes = 0;

TypeDomaineHebdomadaire Suite(int a, int b) {
  TypeDomaineHebdomadaire s{};
  for (int i = a; i <= b; ++i) s.Inclure(i);
  return s;
}

// The 500 courses, placed where nothing forbids them: course i with teacher
// t = i mod 25 at place i / 25 (each teacher at 20 places of its own), weeks
// 1 to 50, and one copy of the group for t below 20 (20 copies at a place,
// as many as the group has rooms); any earlier ones taken away first.
void PreparerCours() {
  TModuleCours& cours = *ModuleCours();
  TModuleRelationCours& relations = *ModuleRelationCours();
  for (TNumeroArticle c : g_cours) {
    relations.RetirerRelationsDuCours(c);
    if (cours.AllerACours(c)) cours.Effacer();
  }
  g_cours.clear();
  const std::int32_t places = ContextePlanning().Grille.PlacesGrille;
  const TypeDomaineHebdomadaire semaines = Suite(1, 50);
  for (int i = 0; i < kCours; ++i) {
    if (!CommandesCours()->CreerCours(ModuleMatiere()->NumeroParDefaut(), 1, 50, 0, semaines, semaines)) break;
    const TNumeroArticle c = cours.NumeroCourant();
    XiAccederArticle(cours.Table(), c.Valeur);
    cours.Article().Etat = kEtatPose;
    cours.Article().Place = (i / kProfesseurs) % std::min(places, 40);
    cours.Reecrire();
    relations.AjouterRessourceAuCours(c, g_professeurs[std::size_t(i % kProfesseurs)], semaines);
    if (i % kProfesseurs < kSallesGroupe) relations.AjouterRessourceAuCours(c, g_groupe, semaines);
    g_cours.push_back(c);
  }
}

std::vector<std::uint8_t> Liste(const std::vector<TNumeroArticle>& cours) {
  const std::vector<std::uint8_t> tampon = ModuleCours()->EmballerIdentifiants(cours);
  std::vector<std::uint8_t> o(4 + tampon.size());
  EcrirePetitBoutiste<std::int32_t>(o.data(), std::int32_t(tampon.size()));
  std::copy(tampon.begin(), tampon.end(), o.begin() + 4);
  return o;
}

void Evaluer500() {
  for (TNumeroArticle c : g_cours)
    if (ModuleCours()->AllerACours(c))
      CalculerValeursPlacesCoursCourant(false, true, false, false, 0, false, PonderationsParDefaut,
                                        TypeDomaineHebdomadaire::Tous());
}

// A piece of work and the 500 evaluations, in turns on the 500 courses made
// anew before each timing.
void MesurerContreEvaluations(benchmark::State& state, const char* nom, const char* evaluations,
                              const mesure_ratios::TTravail& travail,
                              const mesure_ratios::TTravail& apres = [] {}) {
  const auto [t, e] = mesure_ratios::MesurerPaire(state, PreparerCours, travail, Evaluer500, apres);
  if (state.iterations() > 0) {
    mesure_ratios::Temps()[nom] = t;
    mesure_ratios::Temps()[evaluations] = e;
  }
}

// The courses that a period change adding week 51 left placed with it.
int g_placesAvec51 = 0;

void BM_ChangementDePeriode(benchmark::State& state) {
  MesurerContreEvaluations(state, "changement de periode", "500 evaluations (periode)", [] {
    TypeModificationPeriodeCours m;
    m.AjoutDomaine = TypeDomaineHebdomadaire::De({51});
    m.PlaceCible = ModuleCours()->PlaceCoursNonPlace();
    std::vector<std::uint8_t> bloc;
    EcrireModificationPeriodeCours(m, bloc);
    const auto l = Liste(g_cours), vide = Liste({});
    bloc.insert(bloc.end(), l.begin(), l.end());
    bloc.insert(bloc.end(), vide.begin(), vide.end());
    ContextePlanning().Commandes.ExecuterCommandeModification(0x801c0200, 0, std::uint32_t(bloc.size()), bloc.data());
  }, [] {
    // Untimed, after either: the evaluations leave no week 51.
    int n = 0;
    for (TNumeroArticle c : g_cours)
      if (ModuleCours()->AllerACours(c) && EtatCoursPlace(ModuleCours()->ArticleCourant().Etat) &&
          ModuleCours()->ArticleCourant().Domaine.Contient(51))
        ++n;
    g_placesAvec51 = std::max(g_placesAvec51, n);
  });
}

void BM_Resolution(benchmark::State& state) {
  MesurerContreEvaluations(state, "resolution", "500 evaluations (resolution)", [] {
    std::vector<std::uint32_t> candidates;
    for (TNumeroArticle s : g_salles) candidates.push_back(s.Valeur);
    g_passes = GenererSallesDuGroupeDeSalles(g_groupe, candidates, TypeDomaineHebdomadaire::Tous()).Passes;
  });
}

void BM_SemainesLibresListe(benchmark::State& state) {
  PreparerCours();
  std::vector<double> temps;
  for (auto _ : state) {
    ModuleRessource()->AllerARessource(g_professeurs[0]);
    std::vector<TNumeroArticle> examines, seconde, premiere;
    TypeDomaineHebdomadaire libres{};
    const auto debut = std::chrono::steady_clock::now();
    SemainesLibresListeCours(g_cours, TNumeroArticle(), TypeDomaineHebdomadaire::Tous(), true, true, false, examines,
                             seconde, premiere, libres);
    temps.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count());
  }
  std::sort(temps.begin(), temps.end());
  if (!temps.empty()) {
    std::printf("free weeks of a list of 500 courses: p50 %.2f ms, p99 %.2f ms\n", 1e3 * temps[temps.size() / 2],
                1e3 * temps[std::min(temps.size() - 1, temps.size() * 99 / 100)]);
  }
}

BENCHMARK(BM_ChangementDePeriode)->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resolution)->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SemainesLibresListe)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return ExecuterBancBaseServie(
      argc, argv, "periodes",
      [] {
        TModuleRessource& r = *ModuleRessource();
        for (int i = 0; i < kProfesseurs; ++i) {
          const std::string code = "P" + std::to_string(i);
          g_professeurs.push_back(r.CreerRessource(GR_Professeur, code, code));
        }
        g_groupe = r.CreerRessource(GR_Salle, "G", "Groupe");
        r.AllerARessource(g_groupe);
        XiAccederArticle(r.Table(), g_groupe.Valeur);
        r.Article().NombreSalles = kSallesGroupe;
        XiModifier(r.Table());
        for (int i = 0; i < kSallesGroupe + kAutresSalles; ++i) {
          const std::string code = "S" + std::to_string(i);
          g_salles.push_back(r.CreerRessource(GR_Salle, code, code));
          if (i < kSallesGroupe) ModuleRelationRessource()->CreerRelationRessource(g_groupe, g_salles.back());
        }
        PreparerCours();
      },
      [] {
        std::printf("resolution of a 20-room group over 500 courses: %d passes\n", g_passes);
        std::printf("period change adding week 51: %d of %d courses placed with it\n", g_placesAvec51, kCours);
        mesure_ratios::Ratio("period change of 500 placed courses", "changement de periode", "500 evaluations (periode)", 3);
        mesure_ratios::Ratio("resolution of a 20-room group, 100 candidates", "resolution", "500 evaluations (resolution)", 10);
      });
}
