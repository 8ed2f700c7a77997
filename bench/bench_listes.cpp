// The list's costs: a paint of a 100,000-row list against a 100-row list
// (only the rows on screen are pulled, so they should cost the same), a
// wheel step on a 100,000-row, 10-column list against a frame of 16 ms, and
// a Shift-click that extends the selection over 100,000 rows against 200 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/ui/DemarrageFenetre.h"
#include "platform/ui/DessinTexte.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/ListeChaines.h"
#include "ui/kit/TexteKit.h"

namespace {

// The -1 in each of these results means "not measured": main prints a figure only once its
// benchmark has filled it, so a run filtered to some benchmarks leaves out the other lines.
double g_peinture[2] = {-1, -1};  // ms per paint: 100 rows, 100,000 rows
double g_molette99 = -1;          // ms, p99 of a wheel step
double g_extension = -1;          // ms, one Shift-click over 100,000 rows

// A list of `lignes` rows and 10 columns whose owner writes a text per cell.
std::unique_ptr<TZytStringList> Liste(int lignes) {
  auto l = std::make_unique<TZytStringList>();
  // The row being drawn, shared by the two navigation callbacks that write it and the ten column
  // callbacks that read it. Each lambda holds its own shared_ptr copy, so the value outlives this
  // function for as long as the list keeps its callbacks. Row 50000, column 3 gives the text
  // "500003".
  auto courante = std::make_shared<std::int32_t>(0);
  l->SurAccederAuPremier = [courante](TZytCustomList&, TListCoord c) { *courante = c.Y; return true; };
  l->SurAvancer = [courante](TZytCustomList&, TListCoord c) { *courante = c.Y; return true; };
  for (int i = 1; i <= 10; ++i)
    l->AjouterColonne("C" + std::to_string(i), 80, nullptr, nullptr,
                      [courante](TZytCustomList& s, std::int32_t c, std::int32_t, QRect& r, TListZytDrawState) {
                        if (QPainter* p = s.Canvas())
                          EcrireTexte(*p, r, QString::number(*courante * 10 + c), DT_VCENTER | DT_SINGLELINE);
                      },
                      nullptr, "");
  l->resize(800, 600);
  l->ActualiserLignes(lignes, 0, 0);
  l->show();
  return l;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Peinture(benchmark::State& etat) {
  auto l = Liste(int(etat.range(0)));
  // Starts from the middle (row 50 or row 50,000), so the large list is painted far from its first
  // row.
  l->SetTopRow(int(etat.range(0)) / 2);
  QImage image(l->viewport()->size(), QImage::Format_ARGB32);
  double total = 0;
  int n = 0;
  for (auto _ : etat) {
    const auto debut = std::chrono::steady_clock::now();
    l->viewport()->render(&image);
    const double ms = Ms(std::chrono::steady_clock::now() - debut);
    // SetIterationTime takes seconds, hence the division; the benchmarks are registered with
    // UseManualTime, so only this span counts.
    etat.SetIterationTime(ms / 1000);
    total += ms;
    ++n;
  }
  // Slot 0 is for 100 rows, slot 1 for any other argument. The library may call this function
  // several times while it settles the iteration count; the last call's mean stays.
  g_peinture[etat.range(0) == 100 ? 0 : 1] = total / std::max(1, n);
}

void Molette(benchmark::State& etat) {
  auto l = Liste(100000);
  QImage image(l->viewport()->size(), QImage::Format_ARGB32);
  std::vector<double> mesures;
  int sens = -120;
  for (auto _ : etat) {
    // Turns the wheel round at either end, so that steps keep moving the list: a negative delta
    // scrolls down, a positive one up.
    if (l->TopRow() >= l->TopRowMaximum()) sens = 120;
    if (l->TopRow() <= l->FixedRows()) sens = -120;
    const auto debut = std::chrono::steady_clock::now();
    QWheelEvent e(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, sens), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(l->viewport(), &e);
    // Paints within the timed span, so a step costs its event handling plus a full redraw of the
    // viewport.
    l->viewport()->render(&image);
    const double ms = Ms(std::chrono::steady_clock::now() - debut);
    etat.SetIterationTime(ms / 1000);
    mesures.push_back(ms);
  }
  std::sort(mesures.begin(), mesures.end());
  // With 500 sorted samples the index is 500 * 99 / 100 = 495, which leaves four slower steps
  // above it.
  if (!mesures.empty()) g_molette99 = mesures[std::min(mesures.size() - 1, mesures.size() * 99 / 100)];
}

void Clic(TZytCustomList& l, QPoint p, Qt::KeyboardModifiers m) {
  for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // A press reports the left button as held, a release reports none. sendEvent delivers
    // directly, so the click has been handled when it returns.
    QMouseEvent e(type, QPointF(p), l.viewport()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, m);
    QApplication::sendEvent(l.viewport(), &e);
  }
}

void Extension(benchmark::State& etat) {
  auto l = Liste(100000);
  long long demandes = 0;
  l->SurRequeteSelection = [&](TZytCustomList&, TListCoord) { ++demandes; return true; };
  double total = 0;
  int n = 0;
  for (auto _ : etat) {
    l->SetTopRow(1);
    l->ViderSelection();
    // Outside the timed span, a plain click on row 1 gives the later Shift-click its starting
    // point.
    Clic(*l, l->RectangleCellule(1, 1).center(), Qt::NoModifier);
    l->SetTopRow(l->TopRowMaximum());
    // Taken after the scroll to the bottom, since the cell's rectangle is used as a viewport
    // position and row 100,000 must be on screen to be clicked.
    const QPoint bas = l->RectangleCellule(1, 100000).center();
    const auto debut = std::chrono::steady_clock::now();
    Clic(*l, bas, Qt::ShiftModifier);
    const double ms = Ms(std::chrono::steady_clock::now() - debut);
    etat.SetIterationTime(ms / 1000);
    total += ms;
    ++n;
  }
  // Mean selection requests per round, including those raised by the untimed plain click.
  etat.counters["demandes"] = double(demandes) / std::max(1, n);
  g_extension = total / std::max(1, n);
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the benchmarks run, as Qt widgets need an application object.
  auto application = CreerApplicationHorsEcran(argv[0]);
  if (!application) return 2;
  benchmark::RegisterBenchmark("Peinture", Peinture)->Arg(100)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Molette", Molette)->Iterations(500)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Extension", Extension)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // The first test also keeps the ratio from dividing by zero; both sizes must have run.
  if (g_peinture[0] > 0 && g_peinture[1] >= 0)
    std::printf("paint of a 100,000-row list: %.2fx a 100-row list (goal <= 2x)\n", g_peinture[1] / g_peinture[0]);
  if (g_molette99 >= 0)
    std::printf("wheel step on 100,000 rows x 10 columns, p99: %.2fx a 16 ms frame (goal <= 1x)\n", g_molette99 / 16);
  if (g_extension >= 0)
    std::printf("Shift-click over 100,000 rows: %.2fx 200 ms (goal <= 1x)\n", g_extension / 200);
  benchmark::Shutdown();
  return 0;
}
