/*
 * Checks the collector that frees temporary objects when the message queue is empty and once more
 * when the loop ends. A temporary object sits in the list of the thread that made it until it is
 * deleted, made permanent or collected; a run frees the current thread's objects and those of
 * threads that have ended. Witness objects count their destructions, so wrong totals reveal a leak
 * or a double free. The collector is shared by the process, so the fixture switches it on around
 * each test.
 */
#include "kernel/services/RamasseMiettes.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "kernel/services/Collectable.h"
#include "kernel/parameters/TraiterInstance.h"
#include "platform/loop/BoucleMessages.h"

namespace {

// Counts its destructions so that a double free or a leak shows.
class TTemoin : public TObjetTemporaire {
 public:
  explicit TTemoin(int& detruits, bool temporaire = true) : TObjetTemporaire(temporaire), detruits_(detruits) {}
  ~TTemoin() override {
    ++detruits_;
    // Runs inside the destructor, with the members still alive, so a test can act in the middle of
    // a collection.
    if (suite) suite();
  }
  std::function<void()> suite;

 private:
  int& detruits_;
};

class TCollectableTemoin : public TObjetTemporaire, public ICollectable {
  VR_CLASSE(TCollectableTemoin, TObjetTemporaire)
  TCollectableTemoin() = default;
  TypeOptionsCollecte GetOptions() override { return 0; }
  void SetOptions(TypeOptionsCollecte) override {}
  // The active flag is the only state here: it shows whether collection was switched off from
  // outside.
  bool GetCollecteActive() override { return active; }
  void SetCollecteActive(bool a) override { active = a; }
  void AjouterOptions(TypeOptionsCollecte) override {}
  void RetirerOptions(TypeOptionsCollecte) override {}
  void Collecter(TypeOptionsCollecte, TObject*&) override {}
  bool active = true;
};
VR_CLASSE_IMPL(TCollectableTemoin, VR_INTERFACE(TCollectableTemoin, ICollectable))

// The loop as the program runs it: the services at each empty queue.
class Collecteur : public ::testing::Test {
 protected:
  THorlogeManuelle horloge;
  TBoucleMessages boucle{horloge};
  int detruits = 0;
  void SetUp() override {
    TServicesApplication::Brancher(boucle);
    TSingletonRamasseMiettes::SetActif(true);
  }
  void TearDown() override { TSingletonRamasseMiettes::SetActif(true); }
};

TEST(IdentifiantsEvenements, DistribuesAuDemarrageDansLOrdreDesModules) {
  // The numbers are exact on purpose: an identifier handed out earlier at start-up would shift all
  // those after it.
  EXPECT_EQ(EvenementActivationService, 1);
  EXPECT_EQ(EvenementExecutionService, 2);
  EXPECT_EQ(EventAvantEcriture, 3);
  EXPECT_EQ(EventApresEcriture, 4);
  EXPECT_EQ(EventAvantSuppression, 5);
  EXPECT_EQ(EventApresSuppression, 6);
}

TEST_F(Collecteur, FileVideLibereLesTemporairesUneSeuleFois) {
  auto* a = new TTemoin(detruits);
  auto* b = new TTemoin(detruits);
  auto* permanent = new TTemoin(detruits);
  auto* jamais = new TTemoin(detruits, false);
  EXPECT_TRUE(a->EstTemporaire());
  EXPECT_FALSE(jamais->EstTemporaire());
  // This takes the object out of the collector's reach, so after b is deleted only a is left to
  // collect. The count goes 1 for b, 2 for a, then 4 after the two deletes by hand.
  permanent->RendrePermanent();
  EXPECT_FALSE(permanent->EstTemporaire());
  delete b;  // freed by its creator: taken back
  EXPECT_EQ(detruits, 1);
  // The handler runs while the queue still holds work, so it must see that nothing has been
  // collected yet.
  boucle.PosterMessage(boucle.CreerFenetre([&](TMessage&) { EXPECT_EQ(detruits, 1); }), WM_USER);
  boucle.TraiterMessages();
  EXPECT_EQ(detruits, 2);
  boucle.TraiterMessages();
  EXPECT_EQ(detruits, 2);
  delete permanent;
  delete jamais;
  EXPECT_EQ(detruits, 4);
  (void)a;
}

TEST_F(Collecteur, FinDeBoucleLibereEncoreUneFoisPuisArreteLesServices) {
  new TTemoin(detruits);
  boucle.PosterQuitter(0);
  // The quit comes before any empty queue: only the end run frees it.
  boucle.DefinirTraitementInactif([] {});
  // Besides freeing the object, the end of the loop leaves the collector inactive, which is why
  // TearDown switches it on again.
  boucle.Executer();
  EXPECT_EQ(detruits, 1);
  EXPECT_FALSE(TSingletonRamasseMiettes::GetActif());
}

TEST_F(Collecteur, ObjetsCreesOuLiberesParUnDestructeurTraitesDansLaMemePasse) {
  int autres = 0;
  auto* a = new TTemoin(detruits);
  auto* b = new TTemoin(detruits);
  auto* c = new TTemoin(detruits);
  // c is freed first: it frees a early and makes a new temporary.
  c->suite = [&] {
    // a is still waiting in the list here. Its destructor must take it out, or the pass would free
    // it twice; the expected 3 is a, b and c once each.
    delete a;
    new TTemoin(autres);
  };
  (void)b;
  TSingletonRamasseMiettes::Executer();
  EXPECT_EQ(detruits, 3);
  EXPECT_EQ(autres, 1);
  EXPECT_EQ(TSingletonRamasseMiettes::Stockage()->Liste()->Count(), 0);
}

TEST_F(Collecteur, CollecteurMarqueEnDestructionAvantLesDestructeurs) {
  bool vu = false;
  auto* a = new TTemoin(detruits);
  // The flag is read from inside the destructor, so it must be set before the object starts to go.
  a->suite = [&] { vu = a->EnDestruction; };
  TSingletonRamasseMiettes::Executer();
  EXPECT_TRUE(vu);
}

TEST_F(Collecteur, CollectableConfieAuCollecteurPerdSaCollecte) {
  auto* c = new TCollectableTemoin();
  EXPECT_TRUE(c->active);
  // An object handed to the collector must no longer take part in collection passes, so its own
  // switch goes off.
  c->RendreTemporaire();
  EXPECT_FALSE(c->active);
  TSingletonRamasseMiettes::Executer();
}

TEST_F(Collecteur, VisiteursSontTemporairesEtComptentTracentSupprimentSansPlanter) {
  auto* compte = new TCompterInstances();
  TObject o1, o2, o3;
  for (TObject* o : {&o1, &o2, &o3}) EXPECT_FALSE(compte->Traiter(o));
  EXPECT_EQ(compte->Nombre, 3);
  EXPECT_TRUE(compte->EstTemporaire());
  auto* suppression = new TSupprimerInstances();
  // A null is accepted and deletes nothing; the next object is not temporary, so its one
  // destruction comes from the visitor.
  EXPECT_FALSE(suppression->Traiter(nullptr));
  EXPECT_FALSE(suppression->Traiter(new TTemoin(detruits, false)));
  EXPECT_EQ(detruits, 1);
  TCustomTraceur traceur;
  auto* trace = new TTracerInstance(true, false, &traceur);
  TCustomTracable t;
  trace->Traiter(&t);
  // A plain TObject cannot be traced and adds no text, so the result holds the line of t alone.
  trace->Traiter(&o1);
  EXPECT_EQ(trace->Texte, "TCustomTracable\r\n");
  boucle.TraiterMessages();  // frees the three visitors
  EXPECT_EQ(TSingletonRamasseMiettes::Stockage()->Liste()->Count(), 0);
}

TEST_F(Collecteur, TemporairesDUnAutreThreadRestentLesSiensPuisPassentALaFin) {
  auto* principal = new TTemoin(detruits);
  int detruitsThread = 0;
  std::mutex m;
  std::condition_variable cv;
  int etape = 0;
  std::thread autre([&] {
    new TTemoin(detruitsThread);
    new TTemoin(detruitsThread);
    // A thread looks only in its own list, so the main thread's object is not found.
    EXPECT_EQ(TSingletonRamasseMiettes::IndiceDe(principal), -1);
    std::unique_lock<std::mutex> verrou(m);
    etape = 1;
    cv.notify_all();
    // Waiting for step 2 keeps this thread alive during the main thread's first run, which must
    // leave its objects alone.
    cv.wait(verrou, [&] { return etape == 2; });
  });
  {
    std::unique_lock<std::mutex> verrou(m);
    cv.wait(verrou, [&] { return etape == 1; });
  }
  boucle.TraiterMessages();  // the other thread runs: its objects stay
  EXPECT_EQ(detruits, 1);
  EXPECT_EQ(detruitsThread, 0);
  {
    std::lock_guard<std::mutex> verrou(m);
    etape = 2;
  }
  cv.notify_all();
  autre.join();
  boucle.TraiterMessages();  // ended: moved here and freed in the same run
  EXPECT_EQ(detruitsThread, 2);
  // The ended thread's entry is gone as well as its objects; the main thread's entry remains.
  EXPECT_EQ(TSingletonRamasseMiettes::Stockage()->NombreEntrees(), 1);
}

// --- per-thread stores

TEST(StockageParThread, DeuxThreadsOntDeuxListesEtLaDestructionEpargneLesVivants) {
  auto* stockage = new TStockageObjetsParThread(true);
  int detruits = 0;
  int detruitsVivant = 0;
  TListeObjetsUniques* mienne = stockage->Liste();
  // Not temporary, so the collector has no hold on these objects and the store alone decides when
  // they go.
  mienne->Ajouter(new TTemoin(detruits, false));
  TListeObjetsUniques* celleDuTermine = nullptr;
  std::thread termine([&] {
    celleDuTermine = stockage->Liste();
    celleDuTermine->Ajouter(new TTemoin(detruits, false));
  });
  termine.join();
  EXPECT_NE(celleDuTermine, mienne);

  std::mutex m;
  std::condition_variable cv;
  int etape = 0;
  TTemoin* objetVivant = nullptr;
  std::thread vivant([&] {
    objetVivant = new TTemoin(detruitsVivant, false);
    stockage->Liste()->Ajouter(objetVivant);
    std::unique_lock<std::mutex> verrou(m);
    etape = 1;
    cv.notify_all();
    cv.wait(verrou, [&] { return etape == 2; });
  });
  {
    std::unique_lock<std::mutex> verrou(m);
    cv.wait(verrou, [&] { return etape == 1; });
  }
  // The entry of the ended thread still counts, because nothing has run to take it over.
  EXPECT_EQ(stockage->NombreEntrees(), 3);
  // Frees the objects of this thread and of the ended one, 2 in all, and spares those of the
  // thread still waiting.
  delete stockage;
  EXPECT_EQ(detruits, 2);
  EXPECT_EQ(detruitsVivant, 0);
  {
    std::lock_guard<std::mutex> verrou(m);
    etape = 2;
  }
  cv.notify_all();
  vivant.join();
  // The store left this object alone, so the test has to free it once its thread has ended.
  delete objetVivant;
}

}  // namespace
