// The server's cost to its clients while it packs its open base into a zip
// archive, and while it searches a tree of folders for base files.
//
// A generated base of some 100 MB (its control file and tables, and side
// files of generated text) is open; the server runs in a child process with
// its own loop and answers every request at once. 99 clients in a process of
// their own each keep one request in flight; a prober in another process
// keeps one more and times its answers: their 99th percentile while the
// server packs (or searches), beside the same with the server doing nothing
// else, in the same run. The packing is asked by one more request and timed
// to its answer, beside adding the same files to an archive with libzip
// directly.
//
// At the end, one line per comparison:
//   packing a 100 MB base: <r>x libzip directly (goal <= 1.5x)
//   requests while packing, p99: <r>x idle p99 (goal <= 3x)
//   requests while searching 10000 folders, p99: <r>x idle p99 (goal <= 3x)
#include <benchmark/benchmark.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RequetesPendantTravail.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "platform/loop/BoucleMessages.h"
#include "services/ArchivageZip.h"
#include "services/RechercherBase.h"

namespace {

constexpr int kClientsFond = 99;
constexpr std::uint32_t kCodeCompacter = 0x1235;
constexpr std::uint32_t kCodeRechercher = 0x1236;
constexpr int kRequetesAuRepos = 3000;
constexpr int kFichiersAnnexes = 4;
constexpr std::size_t kTailleAnnexe = 25u << 20;
constexpr int kDossiers = 10000;
constexpr std::chrono::seconds kBorne{600};  // packing or searching at most

using Horloge = std::chrono::steady_clock;

TBoucleMessages* g_boucle = nullptr;

// The server's application: its pending messages are its loop's.
class TApplicationBench : public TApplicationBaseNeutre {
 public:
  void TraiterMessagesEnAttente() override {
    if (g_boucle) g_boucle->TraiterMessages();
  }
};

class TSessionServeur : public TSessionBanc {
 public:
  explicit TSessionServeur(TBoucleMessages& boucle) : TSessionBanc(boucle) {
    OnExecutionRequete = [](TSvClientServeur* s, std::int32_t n, std::uint32_t code, std::uint32_t,
                            const std::uint8_t*, std::uint32_t) {
      if (code == kCodeCompacter) {
        ExecuterArchivageZip(g_banc.dossier + "/Bench.SMP", g_banc.dossier + "/Bench.zip", kModeArchivage, true);
      } else if (code == kCodeRechercher) {
        TRechercheBase recherche;
        recherche.DefinirDossierDepart(g_banc.dossier + "/arbre");
        recherche.Rechercher();
      }
      Repondre(s, n);
    };
  }
};

// The server's loop drives its application's pending messages; the base it
// serves is the one the parent opened.
std::uint16_t LancerServeur(pid_t& enfant) {
  return LancerServeurBanc<TSessionServeur>(enfant, [](TBoucleMessages& boucle) {
    g_boucle = &boucle;
    static TApplicationBench application;
    application.FichierBase().Charge = true;
    DefinirApplicationBase(&application);
  });
}

struct Resultats {
  TResultatsTravail compactage, recherche;
  double libzipSecondes = 0;
  std::int64_t octetsBase = 0;
} g_resultats;

// While the server runs the request `code`, to its answer: its time, the
// prober's p99 idle then during it.
bool Mesurer(std::uint32_t code, TResultatsTravail& r) {
  return MesurerAvecSonde(g_banc.port, kRequetesAuRepos, [code] { return EnvoyerEtAttendre(g_banc.port, code, kBorne); },
                          r);
}

void BM_CompacterPendantLesRequetes(benchmark::State& state) {
  for (auto _ : state) {
    if (!Mesurer(kCodeCompacter, g_resultats.compactage)) {
      state.SkipWithError("the packing run failed");
      return;
    }
    state.SetIterationTime(g_resultats.compactage.travailSecondes);
  }
}
BENCHMARK(BM_CompacterPendantLesRequetes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The peer: the same files added to an archive with libzip directly.
void BM_LibzipDirectement(benchmark::State& state) {
  std::vector<std::string> fichiers;
  for (const String& f : ListerFichiersBase(g_banc.dossier + "/Bench.SMP")) fichiers.push_back(f);
  for (auto _ : state) {
    const std::string cible = g_banc.dossier + "/pair.zip";
    std::filesystem::remove(cible);
    const auto debut = Horloge::now();
    int erreur = 0;
    zip_t* archive = zip_open(cible.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erreur);
    if (!archive) {
      state.SkipWithError("libzip could not open");
      return;
    }
    for (const std::string& f : fichiers) {
      zip_source_t* source = zip_source_file(archive, f.c_str(), 0, -1);
      if (!source || zip_file_add(archive, std::filesystem::path(f).filename().c_str(), source, ZIP_FL_OVERWRITE) < 0) {
        if (source) zip_source_free(source);
        state.SkipWithError("libzip could not add");
        zip_discard(archive);
        return;
      }
    }
    if (zip_close(archive) != 0) {
      state.SkipWithError("libzip could not write");
      zip_discard(archive);
      return;
    }
    g_resultats.libzipSecondes = std::chrono::duration<double>(Horloge::now() - debut).count();
    state.SetIterationTime(g_resultats.libzipSecondes);
  }
}
BENCHMARK(BM_LibzipDirectement)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_RechercherPendantLesRequetes(benchmark::State& state) {
  for (auto _ : state) {
    if (!Mesurer(kCodeRechercher, g_resultats.recherche)) {
      state.SkipWithError("the search run failed");
      return;
    }
    state.SetIterationTime(g_resultats.recherche.travailSecondes);
  }
}
BENCHMARK(BM_RechercherPendantLesRequetes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Side files of generated text beside the base (its tables are small), and a
// tree of kDossiers folders, ten per folder, a base file in every tenth.
bool Generer() {
  std::string texte;
  texte.reserve(kTailleAnnexe);
  std::uint32_t x = 2463534242u;
  while (texte.size() < kTailleAnnexe) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    texte += "Cours " + std::to_string(x % 100000) + " salle " + std::to_string(x % 997) + ";\n";
  }
  for (int i = 0; i < kFichiersAnnexes; ++i) {
    std::ofstream f(g_banc.dossier + "/Bench.A" + std::to_string(i), std::ios::binary);
    f << texte;
  }
  g_resultats.octetsBase = TailleFichiersBase(g_banc.dossier + "/Bench.SMP");
  std::vector<std::string> niveau = {g_banc.dossier + "/arbre"};
  std::filesystem::create_directory(niveau[0]);
  int faits = 0;
  while (faits < kDossiers) {
    std::vector<std::string> suivant;
    for (const std::string& d : niveau)
      for (int i = 0; i < 10 && faits < kDossiers; ++i, ++faits) {
        suivant.push_back(d + "/d" + std::to_string(i));
        std::filesystem::create_directory(suivant.back());
        if (faits % 10 == 0) std::ofstream(suivant.back() + "/B" + std::to_string(faits) + ".SMP") << "x";
      }
    niveau = std::move(suivant);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TBancServeur b;
  b.nom = "archives";
  b.generer = &Generer;
  b.lancer = &LancerServeur;
  b.clientsFond = kClientsFond;
  b.rapport = [] {
    const Resultats& r = g_resultats;
    std::printf("base: %.1f MB\n", double(r.octetsBase) / 1e6);
    if (r.compactage.travailSecondes > 0 && r.libzipSecondes > 0)
      std::printf("packing a 100 MB base: %.2fx libzip directly (goal <= 1.5x)\n",
                  r.compactage.travailSecondes / r.libzipSecondes);
    if (r.compactage.p99Repos > 0 && r.compactage.p99Travail > 0)
      std::printf("requests while packing, p99: %.2fx idle p99 (goal <= 3x; %.0f us against %.0f us)\n",
                  r.compactage.p99Travail / r.compactage.p99Repos, r.compactage.p99Travail, r.compactage.p99Repos);
    if (r.recherche.p99Repos > 0 && r.recherche.p99Travail > 0)
      std::printf("requests while searching %d folders, p99: %.2fx idle p99 (goal <= 3x; %.0f us against %.0f us)\n",
                  kDossiers, r.recherche.p99Travail / r.recherche.p99Repos, r.recherche.p99Travail,
                  r.recherche.p99Repos);
  };
  return ExecuterBancServeur(argc, argv, b);
}
