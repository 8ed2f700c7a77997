/*
 * Checks the registry that runs services by group, tier after tier, and the rules of a single run:
 * no re-entry, events on activation and on a result, and recovery after an exception. Test
 * services write their name into a shared journal at each run, so its content gives both the order
 * and the number of runs. The registry is global, so the fixture withdraws its services after each
 * test.
 */
#include "kernel/services/ServicesApplication.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "kernel/services/RamasseMiettes.h"
#include "platform/loop/BoucleMessages.h"

namespace {

// A service whose work is given by the test; writes its runs into a journal.
class TServiceTest : public TServiceObjets {
 public:
  TServiceTest(const String& nom, std::vector<String>& journal)
      : TServiceObjets(nom, new TStockageObjetsParThread(false)), journal_(journal) {
    Stockage->Proprietaire = this;
  }
  std::function<TObject*()> travail;

 protected:
  TObject* Traiter() override {
    // Written before the work is called, so a run that throws still leaves its entry.
    journal_.push_back(Nom);
    return travail ? travail() : nullptr;
  }

 private:
  std::vector<String>& journal_;
};

// Writes down every event received from the services.
class TEcouteur : public TObjetAbonne {
 public:
  bool RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) override {
    recus.push_back({emetteur, id, parametre});
    return true;
  }
  struct Recu {
    TObject* emetteur;
    TypeEventId id;
    TObject* parametre;
  };
  std::vector<Recu> recus;
};

class Services : public ::testing::Test {
 protected:
  // Declared before the services, which keep a reference to it.
  std::vector<String> journal;
  TServiceTest a{"A", journal}, b{"B", journal}, c{"C", journal};
  void TearDown() override {
    // The services die with the fixture and must not stay in the registry. Withdrawing one that is
    // not registered only answers false.
    for (TServiceTest* s : {&a, &b, &c}) TServicesApplication::Retirer(s);
  }
  // Only the test's services: the collector runs too but writes nothing.
};

TEST_F(Services, EnregistrerDeuxFoisDeplaceEtRepondFaux) {
  EXPECT_TRUE(TServicesApplication::Enregistrer(&a, 0, 0, true));
  // The second call moves the service from group 0 to group 1 instead of adding it twice: group 0
  // then runs nothing, and a single Retirer is enough.
  EXPECT_FALSE(TServicesApplication::Enregistrer(&a, 1, 2, true));
  TServicesApplication::Executer(0);
  EXPECT_TRUE(journal.empty());
  TServicesApplication::Executer(1);
  EXPECT_EQ(journal, (std::vector<String>{"A"}));
  EXPECT_TRUE(TServicesApplication::Retirer(&a));
  EXPECT_FALSE(TServicesApplication::Retirer(&a));
}

TEST_F(Services, ParNiveauPuisOrdreDEnregistrementEtInactifsSautes) {
  // Registered as C, A, B with tiers 2, 0, 1, so the order A, B, C can only come from the tiers.
  TServicesApplication::Enregistrer(&c, 0, 2, true);
  TServicesApplication::Enregistrer(&a, 0, 0, true);
  TServicesApplication::Enregistrer(&b, 0, 1, false);
  TServicesApplication::Executer(0);
  EXPECT_EQ(journal, (std::vector<String>{"A", "C"}));
  journal.clear();
  b.SetActif(true);
  TServicesApplication::Executer(0);
  EXPECT_EQ(journal, (std::vector<String>{"A", "B", "C"}));
  journal.clear();
  TServicesApplication::Executer(1);
  EXPECT_TRUE(journal.empty());
}

TEST_F(Services, UneSeuleFoisSeDesactiveApresSonTour) {
  TServicesApplication::Enregistrer(&a, 0, 0, true);
  a.SetUneSeuleFois(true);
  TServicesApplication::Executer(0);
  TServicesApplication::Executer(0);
  EXPECT_EQ(journal, (std::vector<String>{"A"}));
  EXPECT_FALSE(a.GetActif());
  // Switching the service on again gives it one more turn; the mode itself stays set.
  a.SetActif(true);
  TServicesApplication::Executer(0);
  EXPECT_EQ(journal, (std::vector<String>{"A", "A"}));
}

TEST_F(Services, ExecutionReentranteNeRendRien) {
  TObject produit;
  // Starts non-null, so the null found afterwards must come from the refused inner call. That call
  // never reaches Traiter, hence a single journal entry.
  TObject* interieur = &produit;
  a.travail = [&]() -> TObject* {
    interieur = a.Executer();
    return &produit;
  };
  EXPECT_EQ(a.Executer(), &produit);
  EXPECT_EQ(interieur, nullptr);
  EXPECT_EQ(journal, (std::vector<String>{"A"}));
}

TEST_F(Services, EvenementsDActivationEtDExecution) {
  TEcouteur ecouteur;
  ecouteur.SAbonnerA(&a, {EvenementActivationService, EvenementExecutionService});
  TObject produit;
  a.travail = [&]() -> TObject* { return &produit; };
  // A service starts inactive, so this first call is a change and sends the activation event. With
  // the one run that returns an object, that makes two events.
  a.SetActif(true);
  a.SetActif(true);  // no change, no event
  a.Executer();
  a.travail = nullptr;
  a.Executer();  // produced nothing: no event
  ASSERT_EQ(ecouteur.recus.size(), 2u);
  EXPECT_EQ(ecouteur.recus[0].id, EvenementActivationService);
  EXPECT_EQ(ecouteur.recus[0].emetteur, static_cast<TObject*>(&a));
  EXPECT_EQ(ecouteur.recus[1].id, EvenementExecutionService);
  EXPECT_EQ(ecouteur.recus[1].parametre, &produit);
  ecouteur.SeDesabonner(&a);
}

TEST_F(Services, ServiceQuiLeveEstRapporteEtRepartAuTourSuivant) {
  THorlogeManuelle horloge;
  TBoucleMessages boucle(horloge);
  std::vector<String> rapports;
  boucle.DefinirRapporteur([&](const String& t) { rapports.push_back(t); });
  TServicesApplication::Brancher(boucle);
  TServicesApplication::Enregistrer(&a, 0, 0, true);
  TServicesApplication::Enregistrer(&b, 0, 2, true);
  int pannes = 0;
  a.travail = [&]() -> TObject* {
    // Turns 1 and 2 throw, turn 3 succeeds. The running mark must be cleared on the way out, or
    // the guard against re-entry would refuse turns 2 and 3.
    if (++pannes <= 2) throw std::runtime_error("panne");
    return nullptr;
  };
  boucle.TraiterMessages();
  boucle.TraiterMessages();
  boucle.TraiterMessages();
  // The later tier ran every time; the failing one was not left stuck.
  EXPECT_EQ(journal, (std::vector<String>{"A", "B", "A", "B", "A", "B"}));
  EXPECT_EQ(rapports, (std::vector<String>{"panne", "panne"}));
  EXPECT_FALSE(a.EnCours());
}

TEST_F(Services, AbonnementParLeSingleton) {
  TEcouteur ecouteur;
  // With -1 the listener follows every event: off and on give two, and the second pair, after
  // Desabonner, adds none.
  TSingletonRamasseMiettes::Abonner(&ecouteur, {-1});
  TSingletonRamasseMiettes::SetActif(false);
  TSingletonRamasseMiettes::SetActif(true);
  TSingletonRamasseMiettes::Desabonner(&ecouteur);
  TSingletonRamasseMiettes::SetActif(false);
  TSingletonRamasseMiettes::SetActif(true);
  EXPECT_EQ(ecouteur.recus.size(), 2u);
}

class TServiceInterfacesTest : public TServiceInterfaces {
 public:
  using TServiceInterfaces::TServiceInterfaces;
  // Does no work, which leaves only the handling of the list to observe.
  TObject* Traiter() override { return nullptr; }
};

TEST(ServiceInterfaces, SansStockageUneListePourLeProcessus) {
  // Built with a name only, the service makes its own store and becomes its owner. Adding x twice
  // keeps one entry, so x and y count 2.
  TServiceInterfacesTest s("I");
  TObjetInterfacable x, y;
  EXPECT_TRUE(s.Ajouter(&x));
  EXPECT_FALSE(s.Ajouter(&x));
  EXPECT_TRUE(s.Ajouter(&y));
  EXPECT_EQ(s.Liste()->Count(), 2);
  EXPECT_TRUE(s.Retirer(&x));
  EXPECT_FALSE(s.Retirer(&x));
  EXPECT_EQ(s.Stockage->Proprietaire, &s);
}

}  // namespace
