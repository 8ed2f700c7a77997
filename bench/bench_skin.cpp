// The skinned layer's speed goals:
//   recolouring the default skin for a change of colour set: <r>x 50 ms (goal <= 1x)
//   choosing a hint window class: <r>x two hash lookups with the same information (goal <= 1.5x)
//   an endless gauge animating for 10 s: <r>x 2 % of one core (goal <= 1x); hidden: <n> ticks (goal 0)
//   a popup menu of 200 items opening and painted: <r>x 16 ms (goal <= 1x)
// The first recolours every picture of the compiled-in skin from its
// reference copies into another set, as a change of colour set does; the
// second compares the manager's choice with two lookups of the same tables.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <ctime>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/loop/BoucleMessages.h"
#include "platform/ui/DemarrageFenetre.h"
#include "platform/ui/PontBoucleQt.h"
#include "ui/skin/Bulles.h"
#include "ui/skin/JaugeInfinie.h"
#include "ui/skin/Menus.h"
#include "ui/skin/SkinData.h"

namespace {

double g_recoloration = -1, g_choix = -1, g_recherches = -1, g_jauge = -1, g_menu = -1;
std::int64_t g_topsCachee = -1;

double TempsProcesseur() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Qt's loop (and ours through the bridge) for a moment of real time.
void Tourner(int ms) {
  QEventLoop boucle;
  QTimer::singleShot(ms, &boucle, &QEventLoop::quit);
  boucle.exec();
}

// The share of one core a shown, animating gauge takes over 10 s of the
// program's loop, and the ticks of a hidden one.
void JaugeAnimee(benchmark::State& etat) {
  TBoucleMessages boucle;
  DefinirBoucleCourante(&boucle);
  {
    TPontBoucleQt pont(boucle);
    for (auto _ : etat) {
      TSVGaugeInfinie jauge;
      jauge.resize(300, jauge.height());
      jauge.show();
      Tourner(200);  // shown and settled
      const double cpu = TempsProcesseur();
      const auto debut = std::chrono::steady_clock::now();
      Tourner(10000);
      const double mur = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
      g_jauge = (TempsProcesseur() - cpu) / mur;
      etat.SetIterationTime(mur);
      jauge.hide();
      const std::int64_t passes = pont.NombrePasses();
      Tourner(1000);
      g_topsCachee = pont.NombrePasses() - passes;
    }
  }
  DefinirBoucleCourante(nullptr);
}

// From the popup to the menu painted on screen, for a menu of 200 items.
void Menu200(benchmark::State& etat) {
  TSVPopupMenu menu;
  menu.Degrade = true;
  for (int i = 0; i < 200; ++i) menu.AjouterItem(("Cours " + std::to_string(i)).c_str(), [] {});
  double total = 0;
  std::int64_t n = 0;
  for (auto _ : etat) {
    const auto debut = std::chrono::steady_clock::now();
    menu.Popup(QPoint(100, 100));
    QCoreApplication::processEvents();  // shown, exposed and painted
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
    etat.SetIterationTime(ms / 1000);
    total += ms;
    ++n;
    menu.hide();
    QCoreApplication::processEvents();
  }
  g_menu = total / double(n);
}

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
  benchmark::RegisterBenchmark("JaugeInfinieDixSecondes", JaugeAnimee)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("MenuDeuxCentsItems", Menu200)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (g_recoloration >= 0)
    std::printf("recolouring the default skin for a change of colour set: %.3fx 50 ms (goal <= 1x)\n",
                g_recoloration / 50.0);
  if (g_choix >= 0 && g_recherches > 0)
    std::printf("choosing a hint window class: %.2fx two hash lookups with the same information (goal <= 1.5x)\n", g_choix / g_recherches);
  if (g_jauge >= 0)
    std::printf("an endless gauge animating for 10 s: %.3fx 2 %% of one core (goal <= 1x); hidden: %lld passes of the loop in 1 s (goal 0)\n",
                g_jauge / 0.02, static_cast<long long>(g_topsCachee));
  if (g_menu >= 0)
    std::printf("a popup menu of 200 items opening and painted: %.3fx 16 ms (goal <= 1x)\n", g_menu / 16.0);
  benchmark::Shutdown();
  return 0;
}
