#pragma once
// What the table benchmarks share: the mean time of one iteration of each
// run kept by name, the ratio lines printed at the end of a program
//   <what>: <ratio>x <peer> (goal <= <n>x)
// and the raw peers of a table's file: its bytes read, written, and written
// as a save of ours writes a file (a temporary file synced, renamed over the
// old one, the folder synced). A table's write is measured against the last:
// durability is no option of our saves, and any writer that keeps the same
// promise pays the same syncs; the plain write is printed beside it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mesure_ratios {

inline std::map<std::string, double>& Temps() {
  static std::map<std::string, double> temps;
  return temps;
}

// Times the iterations of a run under "name/0" or "name/1" (its first argument).
struct Chrono {
  Chrono(benchmark::State& s, const char* nom) : state(s), cle(std::string(nom) + (s.range(0) ? "/1" : "/0")) {}
  ~Chrono() {
    if (state.iterations() > 0)
      Temps()[cle] =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count() / double(state.iterations());
  }
  benchmark::State& state;
  std::string cle;
  std::chrono::steady_clock::time_point debut = std::chrono::steady_clock::now();
};

using TTravail = std::function<void()>;

// The best run of one piece of work, in seconds (0 without a run): each run
// prepared untimed, the one a shared machine disturbed least kept.
inline double MesurerMeilleur(benchmark::State& state, const TTravail& preparer, const TTravail& travail) {
  double meilleur = 0;
  for (auto _ : state) {
    state.PauseTiming();
    preparer();
    state.ResumeTiming();
    const auto debut = std::chrono::steady_clock::now();
    travail();
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    meilleur = meilleur == 0 ? t : std::min(meilleur, t);
  }
  return meilleur;
}

// Two pieces of work timed in turns on equal states, each round alternating
// which goes first: `preparer` makes the state before each (untimed), `apres`
// undoes what the work left (untimed). The growth of the tables and the
// machine's moods fall on both alike. Each keeps its best round, the one a
// shared machine disturbed least: the two best times, in seconds.
inline std::pair<double, double> MesurerPaire(benchmark::State& state, const std::function<void()>& preparer,
                                              const std::function<void()>& premier,
                                              const std::function<void()>& second,
                                              const std::function<void()>& apres = {}) {
  double meilleurs[2] = {0, 0};
  int tour = 0;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      const int quel = (tour + k) % 2;
      state.PauseTiming();
      preparer();
      state.ResumeTiming();
      const auto debut = std::chrono::steady_clock::now();
      (quel == 0 ? premier : second)();
      const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
      meilleurs[quel] = meilleurs[quel] == 0 ? t : std::min(meilleurs[quel], t);
      state.PauseTiming();
      if (apres) apres();
      state.ResumeTiming();
    }
    ++tour;
  }
  return {meilleurs[0], meilleurs[1]};
}

// A time for a person: the unit that keeps three figures or so.
inline std::string Duree(double secondes) {
  char texte[32];
  if (secondes >= 1)
    std::snprintf(texte, sizeof texte, "%.3g s", secondes);
  else if (secondes >= 1e-3)
    std::snprintf(texte, sizeof texte, "%.3g ms", secondes * 1e3);
  else
    std::snprintf(texte, sizeof texte, "%.3g us", secondes * 1e6);
  return texte;
}

// The ratio of two recorded times with both figures beside it, so that a
// ratio can be read against what each side took. A goal of 0: a figure
// printed beside the others, with no goal of its own.
inline void Ratio(const char* quoi, const std::string& a, const char* pair, const std::string& b, double but) {
  auto& t = Temps();
  if (!t.count(a) || !t.count(b) || t[b] <= 0) return;
  const std::string figures = Duree(t[a]) + " against " + Duree(t[b]);
  if (but > 0)
    std::printf("%s: %.2fx %s (goal <= %gx), %s\n", quoi, t[a] / t[b], pair, but, figures.c_str());
  else
    std::printf("%s: %.2fx %s (beside, no goal), %s\n", quoi, t[a] / t[b], pair, figures.c_str());
}

// A recorded time shared over the records or pairs it handled, against a
// goal in nanoseconds on this machine: for work whose nearest peer does far
// less of it (a page-cache copy against a read that turns every reference
// into a record number), the ratio to that peer is printed beside, no goal.
inline void ParElement(const char* quoi, const std::string& a, double elements, const char* element, double butNs) {
  auto& t = Temps();
  if (!t.count(a) || elements <= 0) return;
  std::printf("%s: %.0f ns a %s (goal <= %g ns), %s in all\n", quoi, t[a] / elements * 1e9, element, butNs,
              Duree(t[a]).c_str());
}

// The same where the peer's record names itself.
inline void Ratio(const char* quoi, const std::string& a, const std::string& b, double but) {
  Ratio(quoi, a, b.c_str(), b, but);
}

// The bytes written to a temporary file beside `chemin`, synced, renamed over
// it, the folder synced.
inline bool EcrireDurable(const std::string& chemin, const std::vector<std::uint8_t>& octets) {
  const std::string temporaire = chemin + ".tmp";
  const int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, octets.data(), octets.size()) == ssize_t(octets.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(temporaire.c_str(), chemin.c_str()) == 0;
  const int dossier = ::open(std::filesystem::path(chemin).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dossier >= 0) {
    ok = ::fsync(dossier) == 0 && ok;
    ::close(dossier);
  }
  return ok;
}

}  // namespace mesure_ratios
