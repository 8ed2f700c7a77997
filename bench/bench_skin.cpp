// The skinned layer's speed goals:
//   recolouring the default skin for a change of colour set: <r>x 50 ms (goal <= 1x)
//   choosing a hint window class: <r>x two hash lookups with the same information (goal <= 1.5x)
// The first recolours every picture of the compiled-in skin from its
// reference copies into another set, as a change of colour set does; the
// second compares the manager's choice with two lookups of the same tables.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/DemarrageFenetre.h"
#include "ui/skin/Bulles.h"
#include "ui/skin/SkinData.h"

namespace {

double g_recoloration = -1, g_choix = -1, g_recherches = -1;

void Recoloration(benchmark::State& etat) {
  TSVbsSkinData skin;
  skin.ChargerDefaut();
  skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuReference]);
  int jeu = 0;
  double total = 0;
  std::int64_t n = 0;
  for (auto _ : etat) {
    const auto debut = std::chrono::steady_clock::now();
    skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[std::size_t(jeu)]);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
    etat.SetIterationTime(ms / 1000);
    total += ms;
    ++n;
    jeu = (jeu + 1) % kNombreJeuxCouleurs;
  }
  g_recoloration = total / double(n);
}

class TListeBanc : public QWidget {};

void ChoixClasse(benchmark::State& etat) {
  THintManager gestionnaire;
  gestionnaire.ClasseParDefaut = &ClasseSVHintBulle();
  gestionnaire.Associer<TListeBanc>(ClasseSVHintArrondiBlanc());
  TListeBanc liste;
  QWidget autre;
  bool bascule = false;
  const auto debut = std::chrono::steady_clock::now();
  for (auto _ : etat) {
    THintInfo info;
    info.Controle = bascule ? static_cast<QWidget*>(&liste) : &autre;
    QString texte = QStringLiteral("Aide");
    bool peut = true;
    gestionnaire.ChoisirFenetreBulle(texte, peut, info);
    benchmark::DoNotOptimize(info.Classe);
    bascule = !bascule;
  }
  g_choix = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - debut).count() /
            double(etat.iterations());
  // The same information, text and data object around two lookups alone.
  const auto debut2 = std::chrono::steady_clock::now();
  std::int64_t n = 0;
  for (int i = 0; i < 1000000; ++i, ++n) {
    THintInfo info;
    info.Controle = (i & 1) ? static_cast<QWidget*>(&liste) : &autre;
    QString texte = QStringLiteral("Aide");
    benchmark::DoNotOptimize(texte);
    const QWidget& c = *info.Controle;
    auto a = gestionnaire.ClassesParControle.find(&c);
    auto b = gestionnaire.ClassesParClasse.find(std::type_index(typeid(c)));
    info.Classe = a != gestionnaire.ClassesParControle.end() ? a->second
                  : b != gestionnaire.ClassesParClasse.end() ? b->second
                                                               : gestionnaire.ClasseParDefaut;
    info.Donnees = std::make_unique<TSVHintData>(TSVHintData{&gestionnaire.Proprietes, info.Controle});
    benchmark::DoNotOptimize(info.Classe);
  }
  g_recherches = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - debut2).count() / double(n);
}

}  // namespace

int main(int argc, char** argv) {
  ::unsetenv("DISPLAY");
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  String erreur;
  auto application = CreerApplicationFenetre(argc, argv, erreur);
  if (!application) return 1;
  DemarrerModuleCouleurs();
  benchmark::RegisterBenchmark("RecolorationSkinParDefaut", Recoloration)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ChoixClasseBulle", ChoixClasse);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (g_recoloration >= 0)
    std::printf("recolouring the default skin for a change of colour set: %.3fx 50 ms (goal <= 1x)\n",
                g_recoloration / 50.0);
  if (g_choix >= 0 && g_recherches > 0)
    std::printf("choosing a hint window class: %.2fx two hash lookups with the same information (goal <= 1.5x)\n", g_choix / g_recherches);
  benchmark::Shutdown();
  return 0;
}
