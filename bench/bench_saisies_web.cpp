// Web entries under load: the server program serves a base of 1,000
// teachers holding 20 unavailability records each; 10 web front ends
// (peers of that kind, logged in as users holding the teachers' rights)
// send together 1,000 entries a minute, each a teacher's half-day made
// unavailable in some weeks or available again; beside them a desktop
// client sends, at the same pace, a one-record request (an unavailable
// range added to a teacher, then taken away). Each peer keeps one request
// in flight. The figure: the 99th percentile of an entry's answer time
// beside the one-record request's, in the same run.
//
// At the end, one line:
//   web entries, p99: <r>x one-record request p99 (goal <= 3x)
#include <benchmark/benchmark.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BasePlanningBench.h"
#include "ServeurProgrammeBench.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/VieBase.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/Ressource.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using namespace banc_serveur;

constexpr int kProfesseurs = 1000, kEnregistrements = 20, kServeursWeb = 10;
constexpr int kSaisies = 400;  // 24 s at 1,000 a minute
constexpr auto kIntervalle = std::chrono::milliseconds(60);  // 1,000 a minute, all peers together

struct TProfesseur {
  std::int32_t identifiant;
  std::uint32_t web;
};
std::vector<TProfesseur> g_professeurs;
std::vector<double> g_saisies, g_requetes;
int g_diffusions = 0;

// The base the server opens: the teachers, each with its records on
// single places of its own weeks, so that none merges with another.
bool PreparerBase(const std::string& dossier) {
  bool fait = false;
  {
    TBaseBench banc("saisies-web");
    if (CreerNouvelleBase(dossier + "/Banc.SMP")) {
      TModuleRessource& ressources = *ModuleRessource();
      TModuleDisponibiliteRessource& indisponibilites = *ModuleDisponibiliteRessource();
      const TGrillePlaces& g = ContextePlanning().Grille;
      std::vector<TNumeroArticle> numeros;
      for (int p = 0; p < kProfesseurs; ++p) {
        const std::string code = "P" + std::to_string(p);
        const TNumeroArticle n = ressources.CreerRessource(GR_Professeur, code, code, "");
        if (n.Valeur == 0) break;
        numeros.push_back(n);
        for (int k = 0; k < kEnregistrements; ++k) {
          const std::int32_t place = (k % g.NombreJours) * g.PlacesParJour + 2 * (k / g.NombreJours) % g.PlacesParJour;
          indisponibilites.AjouterIndisponibilite(n, place, place, TypeDomaineHebdomadaire::De({1 + k, 30 + k % 20}),
                                                  GI_Indisponible);
        }
      }
      // Identifiers are the slots the save gives.
      fait = numeros.size() == std::size_t(kProfesseurs) && EnregistrerLaBase();
      for (TNumeroArticle n : numeros)
        if (fait && ressources.AllerARessource(n))
          g_professeurs.push_back({ressources.IdentifiantCourant().Valeur, ressources.ArticleCourant().IdentifiantWeb});
      fait = fait && g_professeurs.size() == numeros.size();
    }
  }
  return fait;
}

std::vector<std::uint8_t> Octets(const std::string& texte) { return {texte.begin(), texte.end()}; }

// A teacher's half-day: unavailable in weeks 10 and 11, or available again.
std::vector<std::uint8_t> Saisie(const TProfesseur& p, int jour, int partie, bool indisponible) {
  return Octets("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><Saisie>"
                "<EcritureSurServeur T=\"1\">1</EcritureSurServeur><NumeroIdentRessource T=\"1\">" +
                std::to_string(p.web) + "</NumeroIdentRessource><Jour G=\"" + std::to_string(jour) +
                "\"><PartieJour G=\"" + std::to_string(partie) + "\"><Indisponibilite T=\"8\">" +
                (indisponible ? "00000000011" : "") + "</Indisponibilite></PartieJour></Jour></Saisie>");
}

// The rectangle of the resources' unavailability commands: kind, weeks,
// days, places within the day.
std::vector<std::uint8_t> Rectangle(int jour, std::int32_t place) {
  std::vector<std::uint8_t> r(24, 0);
  r[0] = GI_Indisponible;
  const TypeDomaineHebdomadaire s = TypeDomaineHebdomadaire::De({40});
  std::copy(s.Octets, s.Octets + 7, r.begin() + 1);
  EcrirePetitBoutiste<std::int32_t>(r.data() + 8, jour);
  EcrirePetitBoutiste<std::int32_t>(r.data() + 12, jour);
  EcrirePetitBoutiste<std::int32_t>(r.data() + 16, place);
  EcrirePetitBoutiste<std::int32_t>(r.data() + 20, place);
  return r;
}

// One peer: its next request at its time, once its previous one is
// answered; the answer time noted.
struct TPair {
  std::unique_ptr<TClientServeur> client;
  std::vector<double>* temps = nullptr;
  Horloge::time_point prochaine, envoi;
  bool enVol = false;
  int envoyees = 0;
};

void BM_SaisiesWeb(benchmark::State& state) {
  std::vector<TPair> pairs(kServeursWeb + 1);
  for (int i = 0; i <= kServeursWeb; ++i) {
    TPair& p = pairs[std::size_t(i)];
    p.client = std::make_unique<TClientServeur>(i, i < kServeursWeb ? GP_ServeurHttp : GP_Client);
    if (!p.client->Ouvrir()) {
      state.SkipWithError("a peer could not log in");
      return;
    }
    p.temps = i < kServeursWeb ? &g_saisies : &g_requetes;
    p.client->SurReponse = [&p] {
      p.temps->push_back(std::chrono::duration<double, std::milli>(Horloge::now() - p.envoi).count());
      p.enVol = false;
    };
  }
  TClientServeur& bureau = *pairs.back().client;
  bureau.SurModification = [] { ++g_diffusions; };
  std::mt19937 alea(11);
  // Per teacher and half-day, whether its last entry made it unavailable.
  std::vector<std::uint8_t> etats(g_professeurs.size() * 10, 0);
  for (auto _ : state) {
    const Horloge::time_point debut = Horloge::now();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      pairs[i].prochaine = debut + kIntervalle * std::int64_t(i) * kServeursWeb / std::int64_t(pairs.size());
      pairs[i].envoyees = 0;
    }
    const int parPair = kSaisies / kServeursWeb;
    const bool fini = Pomper(
        [&] {
          bool tous = true;
          for (std::size_t i = 0; i < pairs.size(); ++i) {
            TPair& p = pairs[i];
            if (p.envoyees < parPair || p.enVol) tous = false;
            if (p.enVol || p.envoyees >= parPair || Horloge::now() < p.prochaine) continue;
            const TProfesseur& prof = g_professeurs[alea() % g_professeurs.size()];
            p.envoi = Horloge::now();
            p.enVol = true;
            if (i < kServeursWeb) {
              const std::size_t demiJournee = alea() % 10;
              std::uint8_t& etat = etats[std::size_t(&prof - g_professeurs.data()) * 10 + demiJournee];
              etat ^= 1;
              const auto saisie = Saisie(prof, 1 + int(demiJournee / 2), 1 + int(demiJournee % 2), etat != 0);
              p.client->Requete(0x80370000, 0, saisie);
            } else {
              // Added on even turns, taken away on odd ones.
              const std::uint32_t code = p.envoyees % 2 == 0 ? 0x801d0001 : 0x801d0003;
              const TProfesseur& meme = g_professeurs[std::size_t(p.envoyees / 2) % g_professeurs.size()];
              p.client->Requete(code, std::uint32_t(meme.identifiant), Rectangle(0, 1));
            }
            ++p.envoyees;
            p.prochaine += kIntervalle * kServeursWeb;
          }
          return tous;
        },
        std::chrono::minutes(5));
    if (!fini) state.SkipWithError("the peers did not all get their answers");
  }
}
BENCHMARK(BM_SaisiesWeb)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  TExecuteurModules modules;
  PreparerBasePlanningBench(modules);
  TBoucleMessages boucle;
  DefinirBoucleCourante(&boucle);
  int code = 0;
  {
    TEnvironnement environnement;
    g_environnement = &environnement;
    environnement.avantServeur = PreparerBase;
    if (!environnement.Demarrer(VR_PROGRAMME_CONTROLEUR, VR_PROGRAMME_SERVEUR)) {
      std::fprintf(stderr, "bench_saisies_web: the base, the controller or the server did not start\n%s%s",
                   environnement.controleur ? environnement.controleur->Sortie().c_str() : "",
                   environnement.serveur ? environnement.serveur->Sortie().c_str() : "");
      code = 1;
    } else {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      if (!g_saisies.empty() && !g_requetes.empty()) {
        const double saisies = Quantile(g_saisies, 0.99), requete = Quantile(g_requetes, 0.99);
        std::printf("web entries (%d peers, %d teachers x %d records, %zu entries, %d changes seen): p99 %.2f ms, "
                    "one-record request p99 %.2f ms\n",
                    kServeursWeb, kProfesseurs, kEnregistrements, g_saisies.size(), g_diffusions, saisies, requete);
        std::printf("web entries, p99: %.2fx one-record request p99 (goal <= 3x)\n",
                    requete > 0 ? saisies / requete : 0);
      }
    }
    g_environnement = nullptr;
  }
  DefinirBoucleCourante(nullptr);
  TerminerBasePlanningBench(modules);
  return code;
}
