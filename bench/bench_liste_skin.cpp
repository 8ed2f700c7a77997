// The skinned list and the message queue at scale:
//   paint of a skinned 100,000-row list: <r>x a skinned 100-row list (goal <= 2x)
//   wheel step on a skinned 100,000-row, 10-column list, p99: <r>x a 16 ms frame (goal <= 1x)
//   a click that selects a row of a skinned 100,000-row list, counts written: <r>x a 16 ms frame (goal <= 1x)
//   1,000 queued information boxes drained one after another: <n> boxes alive beyond the one shown and
//     the queued ones (goal 0), <n> left at the end (goal 0)
// The skinned list's strip, labels and level buttons are all on: the paint
// and the scroll walk only the rows on screen, the count labels read counts.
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
#include <memory>
#include <vector>

#include "kernel/system/Dialogues.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/ui/DemarrageFenetre.h"
#include "platform/ui/DessinTexte.h"
#include "platform/ui/PontBoucleQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/TexteKit.h"
#include "ui/skin/BoiteDialogue.h"
#include "ui/skin/ListeSkin.h"
#include "ui/skin/MessagesSkin.h"
#include "ui/skin/RoutinesMessages.h"

namespace {

double g_peinture[2] = {-1, -1};  // ms per paint: 100 rows, 100,000 rows
double g_molette99 = -1;          // ms, p99 of a wheel step
double g_clic = -1;               // ms, a click that selects a row
long long g_enTrop = -1, g_restantes = -1;
double g_parBoite = -1;           // ms per box drained

// VR_BOITES: another count of queued boxes (for a quick look).
const int kBoites = std::getenv("VR_BOITES") ? std::atoi(std::getenv("VR_BOITES")) : 1000;

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A skinned list of `lignes` rows and 10 columns whose owner writes a text
// per cell, with its sort strip, both count labels and three levels.
std::unique_ptr<TSVSkinListe> Liste(int lignes) {
  auto l = std::make_unique<TSVSkinListe>();
  auto courante = std::make_shared<std::int32_t>(0);
  l->SurAccederAuPremier = [courante](TSVSkinListe&, TListCoord c) { *courante = c.Y; return true; };
  l->SurAvancer = [courante](TSVSkinListe&, TListCoord c) { *courante = c.Y; return true; };
  TZytStringList& h = l->Liste();
  for (int i = 1; i <= 10; ++i)
    h.AjouterColonne("C" + std::to_string(i), 80, nullptr, nullptr,
                     [courante](TZytCustomList& s, std::int32_t c, std::int32_t, QRect& r, TListZytDrawState) {
                       if (QPainter* p = s.Canvas())
                         EcrireTexte(*p, r, QString::number(*courante * 10 + c), DT_VCENTER | DT_SINGLELINE);
                     },
                     nullptr, "");
  l->SetNombreTris(2);
  l->SetColonneTri(1, "C1");
  l->SetNombreNiveaux(3);
  l->SetAvecBoutonStat(true);
  l->resize(820, 620);
  h.ActualiserLignes(lignes, 0, 0);
  l->show();
  return l;
}

void Peinture(benchmark::State& etat) {
  auto l = Liste(int(etat.range(0)));
  l->Liste().SetTopRow(int(etat.range(0)) / 2);
  QImage image(l->size(), QImage::Format_ARGB32);
  double total = 0;
  int n = 0;
  for (auto _ : etat) {
    const auto debut = std::chrono::steady_clock::now();
    l->render(&image);
    const double ms = Ms(std::chrono::steady_clock::now() - debut);
    etat.SetIterationTime(ms / 1000);
    total += ms;
    ++n;
  }
  g_peinture[etat.range(0) == 100 ? 0 : 1] = total / std::max(1, n);
}

void Molette(benchmark::State& etat) {
  auto l = Liste(100000);
  TZytStringList& h = l->Liste();
  QImage image(l->size(), QImage::Format_ARGB32);
  std::vector<double> mesures;
  int sens = -120;
  for (auto _ : etat) {
    if (h.TopRow() >= h.TopRowMaximum()) sens = 120;
    if (h.TopRow() <= h.FixedRows()) sens = -120;
    const auto debut = std::chrono::steady_clock::now();
    QWheelEvent e(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, sens), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(h.viewport(), &e);
    l->render(&image);
    const double ms = Ms(std::chrono::steady_clock::now() - debut);
    etat.SetIterationTime(ms / 1000);
    mesures.push_back(ms);
  }
  std::sort(mesures.begin(), mesures.end());
  if (!mesures.empty()) g_molette99 = mesures[std::min(mesures.size() - 1, mesures.size() * 99 / 100)];
}

void Clic(benchmark::State& etat) {
  auto l = Liste(100000);
  TZytStringList& h = l->Liste();
  h.SetTopRow(50000);
  QImage image(l->size(), QImage::Format_ARGB32);
  double total = 0;
  int n = 0, ligne = 0;
  for (auto _ : etat) {
    const QPoint p = h.RectangleCellule(1, 50000 + (ligne++ % 10)).center();
    const auto debut = std::chrono::steady_clock::now();
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, QPointF(p), h.viewport()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(h.viewport(), &e);
    }
    l->render(&image);
    const double ms = Ms(std::chrono::steady_clock::now() - debut);
    etat.SetIterationTime(ms / 1000);
    total += ms;
    ++n;
  }
  g_clic = total / std::max(1, n);
}

// The boxes alive (each is a window of its own).
int Boites() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) n += dynamic_cast<TSVCustomBoiteDeDialogue*>(w) != nullptr;
  return n;
}

// Closes each box as soon as it shows, and checks what is alive then.
class TFermeture : public QObject {
 public:
  long long enTrop = 0;
  int montrees = 0;

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override {
    if (e->type() != QEvent::Show) return false;
    auto* boite = dynamic_cast<TSVCustomBoiteDeDialogue*>(objet);
    if (!boite) return false;
    ++montrees;
    const long long vivantes = Boites(), permises = 1 + (long long)TSVCustomMessage::NombreEnFile();
    enTrop = std::max(enTrop, vivantes - permises);
    QPointer<TSVCustomBoiteDeDialogue> garde(boite);
    QMetaObject::invokeMethod(qApp, [garde] { if (garde) garde->Fermer(); }, Qt::QueuedConnection);
    return false;
  }
};

void FileBoites(benchmark::State& etat) {
  TBoucleMessages boucle;
  DefinirBoucleCourante(&boucle);
  {
    TPontBoucleQt pont(boucle);
    InstallerRoutinesSkin();
    TFermeture fermeture;
    qApp->installEventFilter(&fermeture);
    const int avant = Boites();
    for (auto _ : etat) {
      const auto debut = std::chrono::steady_clock::now();
      // Asked without the modal flag: each waits in the queue.
      for (int i = 0; i < kBoites; ++i)
        AfficherMessage(true, "texte", "titre", GenreMessageInformation, BoutonOk, nullptr, false);
      while (TSVCustomMessage::NombreEnFile() > 0 || TSVCustomMessage::NombreMessagesAffiches() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        pont.Passe();
      }
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      const double ms = Ms(std::chrono::steady_clock::now() - debut);
      etat.SetIterationTime(ms / 1000);
      g_parBoite = ms / kBoites;
    }
    qApp->removeEventFilter(&fermeture);
    etat.counters["montrees"] = fermeture.montrees;
    g_enTrop = fermeture.enTrop;
    g_restantes = Boites() - avant;
    TerminerRoutinesSkin();
    HookAfficherMessage = nullptr;
    HookAfficherMessageAvecDelai = nullptr;
    HookAfficherMessagesEnAttente = nullptr;
    HookPatienterPendant = nullptr;
    HookPatienterPendantAvecDonnee = nullptr;
    HookPatienterPendantAvecSuivi = nullptr;
    HookMasquerPatienceGlobale = nullptr;
  }
  DefinirBoucleCourante(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  auto application = CreerApplicationHorsEcran(argv[0]);
  if (!application) return 2;
  benchmark::RegisterBenchmark("PeintureListeSkin", Peinture)->Arg(100)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("MoletteListeSkin", Molette)->Iterations(500)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ClicListeSkin", Clic)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("MilleBoitesEnFile", FileBoites)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (g_peinture[0] > 0 && g_peinture[1] >= 0)
    std::printf("paint of a skinned 100,000-row list: %.2fx a skinned 100-row list (goal <= 2x)\n",
                g_peinture[1] / g_peinture[0]);
  if (g_molette99 >= 0)
    std::printf("wheel step on a skinned 100,000-row, 10-column list, p99: %.2fx a 16 ms frame (goal <= 1x)\n",
                g_molette99 / 16);
  if (g_clic >= 0)
    std::printf("a click that selects a row of a skinned 100,000-row list, counts written: %.2fx a 16 ms frame (goal <= 1x)\n",
                g_clic / 16);
  if (g_enTrop >= 0)
    std::printf("%d queued information boxes drained one after another (%.2f ms each): %lld boxes alive beyond the "
                "one shown and the queued ones (goal 0), %lld left at the end (goal 0)\n",
                kBoites, g_parBoite, g_enTrop, g_restantes);
  benchmark::Shutdown();
  return 0;
}
