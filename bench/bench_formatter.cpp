// Formatter throughput through a memory stream, each way, in bytes per second.
#include <benchmark/benchmark.h>

#include "kernel/objects/Formatter.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/objects/CustomSerializable.h"

namespace {

// Items per iteration; at 4 bytes an integer, the integer cases count 4,000,000 bytes each time
// round.
constexpr int kNombre = 1'000'000;

class TPetitObjet : public TCustomSerializable {
  VR_CLASSE(TPetitObjet, TCustomSerializable)
  TPetitObjet() = default;
  // The base part goes first, then a, then b. Lire takes them back in this same order, so a field
  // added to one must be added at the same place in the other.
  void Ecrire(IFormatter& f, const TClass* mode) override {
    TCustomSerializable::Ecrire(f, mode);
    f.EcrireInteger(a);
    f.EcrireString(b);
  }
  void Lire(IFormatter& f, const TClass* mode) override {
    TCustomSerializable::Lire(f, mode);
    f.LireInteger(a);
    f.LireString(b);
  }
  std::int32_t a = 12345;
  String b = "Dupont";
};
VR_CLASSE_IMPL(TPetitObjet)

void EcrireEntiers(benchmark::State& etat) {
  for (auto _ : etat) {
    // A new formatter for each iteration, so its construction, growth and destruction are part of
    // the measured time.
    TBinaryFormatter f;
    for (int i = 0; i < kNombre; ++i) f.EcrireInteger(i);
    benchmark::DoNotOptimize(f.Taille());
  }
  etat.SetBytesProcessed(etat.iterations() * kNombre * 4);
}

void LireEntiers(benchmark::State& etat) {
  TBinaryFormatter f;
  for (int i = 0; i < kNombre; ++i) f.EcrireInteger(i);
  for (auto _ : etat) {
    // The stream is filled once, outside the timed loop; going back to the start lets each
    // iteration read the same million integers.
    f.DefinirPosition(0);
    std::int32_t v = 0, somme = 0;
    for (int i = 0; i < kNombre; ++i) {
      f.LireInteger(v);
      somme += v;
    }
    benchmark::DoNotOptimize(somme);
  }
  etat.SetBytesProcessed(etat.iterations() * kNombre * 4);
}

void EcrireChaines(benchmark::State& etat) {
  const String texte = "Salle polyvalente B";
  for (auto _ : etat) {
    TBinaryFormatter f;
    for (int i = 0; i < kNombre; ++i) f.EcrireString(texte);
    benchmark::DoNotOptimize(f.Taille());
  }
  // Counts 4 bytes besides the text for each string: 4 + 19 = 23, so 23,000,000 bytes per
  // iteration.
  etat.SetBytesProcessed(etat.iterations() * kNombre * std::int64_t(4 + texte.size()));
}

void LireChaines(benchmark::State& etat) {
  const String texte = "Salle polyvalente B";
  TBinaryFormatter f;
  for (int i = 0; i < kNombre; ++i) f.EcrireString(texte);
  for (auto _ : etat) {
    f.DefinirPosition(0);
    // One string receives all the reads of an iteration, so the loop does not time a million
    // constructions.
    String s;
    for (int i = 0; i < kNombre; ++i) f.LireString(s);
    benchmark::DoNotOptimize(s);
  }
  etat.SetBytesProcessed(etat.iterations() * kNombre * std::int64_t(4 + texte.size()));
}

void EcrireObjets(benchmark::State& etat) {
  TPetitObjet objet;
  std::int64_t octets = 0;
  for (auto _ : etat) {
    TBinaryFormatter f;
    for (int i = 0; i < kNombre; ++i) f.EcrireObjet(&objet, nullptr);
    // The encoded size is taken from the stream rather than worked out by hand, so it follows any
    // change to the fields of TPetitObjet.
    octets = f.Taille();
  }
  etat.SetBytesProcessed(etat.iterations() * octets);
}

void LireObjets(benchmark::State& etat) {
  EnregistrerClasse(TPetitObjet::Classe());
  TPetitObjet objet;
  TBinaryFormatter f;
  for (int i = 0; i < kNombre; ++i) f.EcrireObjet(&objet, nullptr);
  for (auto _ : etat) {
    f.DefinirPosition(0);
    // The caller owns the object LireObjet returns; deleting it here puts its release in the
    // measured time too.
    for (int i = 0; i < kNombre; ++i) delete f.LireObjet(TPetitObjet::Classe());
  }
  etat.SetBytesProcessed(etat.iterations() * f.Taille());
}

BENCHMARK(EcrireEntiers)->Unit(benchmark::kMillisecond);
BENCHMARK(LireEntiers)->Unit(benchmark::kMillisecond);
BENCHMARK(EcrireChaines)->Unit(benchmark::kMillisecond);
BENCHMARK(LireChaines)->Unit(benchmark::kMillisecond);
BENCHMARK(EcrireObjets)->Unit(benchmark::kMillisecond);
BENCHMARK(LireObjets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
