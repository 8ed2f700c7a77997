// The rights a command asks of its requester. First the rights of the
// connected user, recomputed from a users base of 2,000 users in 200
// groups at each check (p50 and p99, in microseconds); then the deletion of
// a list of 1,000 sub-families asked by a client, each record's right
// checked, beside the same list deleted by the server itself, which checks
// none, in the same run. One line at the end compares the two by the time
// the thread spent (the system's share included), which a shared machine
// disturbs less than the wall clock (goal: the checks cost at most half
// again).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BasePlanningBench.h"
#include "kernel/coding/Codage.h"
#include "network/sessions/ContexteRequete.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetGlobales.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/FormesUtilisateurs.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/VieBase.h"
#include "planning/tables/Famille.h"
#include "planning/tables/SousFamille.h"

namespace {

constexpr int kUtilisateurs = 2000;
constexpr int kGroupes = 200;
constexpr int kSousFamilles = 1000;
constexpr std::int32_t kProfil = 10;

// A server whose clients take every change and keep none.
struct ServeurMuet : IServeurRequetes {
  bool ServeurActif() override { return true; }
  void EnvoyerReponseRequete(std::int32_t, std::span<const std::uint8_t>) override {}
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t>) override {}
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t>) override {}
  void EnvoyerRequeteAuxClients(std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override {}
};

// The requester: the last user made, of a modification group.
struct Session : ISessionDroits {
  String code;
  TIdentiteDroits IdentiteCourante() override { return {code, false}; }
  bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs&) override { return false; }
};

// Groups of every other kind, each holding every right; users spread over
// them, each assigned on the served profile.
bool RemplirUtilisateurs(Session& session) {
  TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
  TypeProfilServeur profil;
  InitialiserProfilServeur(profil);
  profil.Numero = kProfil;
  profil.Nom = "Bench";
  if (!base.InsererProfilServeur(profil)) return false;
  TypeEnsembleDroits tous;
  std::memset(&tous, 0, sizeof tous);
  for (std::size_t i = 0; i < DF_DispositionCourante; ++i) tous.Ajouter(kBitsDroitsFonctionnels[i]);
  tous.Ajouter(kBitDispositionCourante);
  for (int g = 1; g <= kGroupes; ++g) {
    TypeGroupeUtilisateurs groupe;
    InitialiserGroupeUtilisateurs(groupe);
    groupe.Numero = g;
    groupe.Nom = "Groupe " + std::to_string(g);
    groupe.Genre = g % 2 ? GU_Modification : GU_Consultation;
    groupe.Droits = tous;
    if (!base.InsererGroupeUtilisateurs(groupe)) return false;
  }
  const String motDePasse = TMotDePasse("x").Code();
  for (int u = 1; u <= kUtilisateurs; ++u) {
    TypeUtilisateur utilisateur;
    InitialiserUtilisateur(utilisateur);
    utilisateur.Numero = u;
    // Three characters of base 36: every code its own.
    static constexpr char kChiffres[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    utilisateur.Code = String{kChiffres[u / 1296 % 36], kChiffres[u / 36 % 36], kChiffres[u % 36]};
    utilisateur.Login = "u" + std::to_string(u);
    if (!base.InsererUtilisateur(utilisateur, motDePasse)) return false;
    TypeAffectationUtilisateur affectation;
    InitialiserAffectation(affectation);
    affectation.Numero = u;
    affectation.ProfilServeur = kProfil;
    affectation.GroupeUtilisateurs = 1 + (u - 1) % kGroupes;
    affectation.Utilisateur = u;
    if (!base.InsererAffectation(affectation)) return false;
    if (affectation.GroupeUtilisateurs % 2) session.code = utilisateur.Code.Chaine();
  }
  DefinirNumeroProfilServeurCourant(kProfil);
  return !session.code.empty();
}

void Percentiles(benchmark::State& state, std::vector<double>& durees) {
  if (durees.empty()) return;
  std::sort(durees.begin(), durees.end());
  state.counters["p50_us"] = durees[durees.size() / 2];
  state.counters["p99_us"] = durees[std::min(durees.size() - 1, durees.size() * 99 / 100)];
}

void BM_DroitsUtilisateurConnecte(benchmark::State& state) {
  std::vector<double> durees;
  for (auto _ : state) {
    const auto debut = std::chrono::steady_clock::now();
    const TypeDroitsFonctionnels droits = DroitsUtilisateurConnecte();
    benchmark::DoNotOptimize(droits);
    durees.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - debut).count());
  }
  if (!DroitsUtilisateurConnecte()[DF_ModifierEnseignants]) state.SkipWithError("the requester holds no right");
  Percentiles(state, durees);
}
BENCHMARK(BM_DroitsUtilisateurConnecte);

struct Mesure {
  double secondes = 0;
  long fois = 0;
  double Moyenne() const { return fois ? secondes / double(fois) : 0; }
};
Mesure g_avecDroits, g_sansDroits;
TNumeroArticle g_famille;

double TempsDuFil() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The list deleted, as a client's request (each record's right checked) or
// as the server's own change (none checked).
void SupprimerListe(benchmark::State& state, Mesure& mesure, bool client) {
  TModuleSousFamille& sousFamilles = *ModuleSousFamille();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<TNumeroArticle> numeros;
    for (int i = 0; i < kSousFamilles; ++i) {
      if (!sousFamilles.CreerSousFamille("SF " + std::to_string(i), g_famille)) state.SkipWithError("not made");
      numeros.push_back(sousFamilles.NumeroCourant());
    }
    ContexteRequete().CodeRequeteCourante = client ? std::uint32_t(CM_SUPPRIMER_TABLEAU_SOUS_FAMILLES) : 0u;
    state.ResumeTiming();
    const double debut = TempsDuFil();
    const std::vector<TNumeroArticle> restants = sousFamilles.SupprimerListe(numeros);
    mesure.secondes += TempsDuFil() - debut;
    ++mesure.fois;
    state.PauseTiming();
    ContexteRequete().CodeRequeteCourante = 0;
    if (!restants.empty()) state.SkipWithError("a sub-family was left");
    state.ResumeTiming();
  }
}

void BM_SuppressionListeSousFamillesDemandeeParUnClient(benchmark::State& state) {
  SupprimerListe(state, g_avecDroits, true);
}
BENCHMARK(BM_SuppressionListeSousFamillesDemandeeParUnClient)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SuppressionListeSousFamillesDuServeur(benchmark::State& state) { SupprimerListe(state, g_sansDroits, false); }
BENCHMARK(BM_SuppressionListeSousFamillesDuServeur)->Unit(benchmark::kMillisecond)->Iterations(5);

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
    TBaseBench banc("droits");
    bool cree = false;
    TModuleFamille* familles = nullptr;
    if (!RemplirUtilisateurs(session) || !OuvrirOuCreerBase(banc.dossier + "/Droits.SMP", cree) ||
        !(familles = ModuleFamille()) || !familles->CreerFamille(GF_Professeurs, "Corps") ||
        !familles->ChercherFamille(GF_Professeurs, "Corps") || !ModuleSousFamille()) {
      std::fprintf(stderr, "bench_droits: the base or the users could not be made\n");
      code = 1;
    } else {
      // As the program keeps it while the base is served: each change reaches its file.
      banc.base->Controle().SetLireParametresAuVerrouillage(true);
      g_famille = familles->NumeroCourant();
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      if (g_avecDroits.fois && g_sansDroits.fois)
        std::printf("sub-family list deletion, rights checked: %.2fx unchecked (goal <= 1.5x)\n",
                    g_avecDroits.Moyenne() / g_sansDroits.Moyenne());
    }
  }
  DefinirSessionDroits(nullptr);
  ContexteRequete().ServeurDonneesCourant = nullptr;
  TerminerBasePlanningBench(modules);
  return code;
}
