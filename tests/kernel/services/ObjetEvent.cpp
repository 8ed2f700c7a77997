/*
 * Checks which events travel from a publisher to its subscribers, in what order, and what happens
 * when either side is freed. A publisher keeps a list of event identifiers for each subscriber and
 * calls those concerned in address order until one answers false. Subscribers know their
 * publishers in turn, so the link can be cut whichever side goes first. The test subscribers write
 * their calls into a shared journal that is read back after the rounds.
 */
#include "kernel/services/ObjetEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

struct Appel {
  TObject* abonne;
  TypeEventId id;
  bool operator==(const Appel&) const = default;
};

// Writes every event it receives into a shared journal and answers as told.
class TAbonneTest : public TObjetAbonne {
 public:
  TAbonneTest(std::vector<Appel>& journal, bool reponse = true) : journal_(journal), reponse_(reponse) {}
  bool RecevoirEvenement(TObject*, TypeEventId id, TObject*) override {
    // The call is recorded before action runs, so the journal keeps the true order even when
    // action frees another subscriber.
    journal_.push_back({this, id});
    if (action) action();
    return reponse_;
  }
  std::function<void()> action;
  void Repondre(bool r) { reponse_ = r; }

 private:
  std::vector<Appel>& journal_;
  bool reponse_;
};

class Evenements : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order: the subscribers go first, while the journal they refer
  // to and the publisher they must leave still exist.
  TObjetAbonnant emetteur;
  std::vector<Appel> journal;
  // Three subscribers in increasing address order: the order of a round.
  std::vector<std::unique_ptr<TAbonneTest>> abonnes;
  void SetUp() override {
    for (int i = 0; i < 3; ++i) abonnes.push_back(std::make_unique<TAbonneTest>(journal));
    // A plain comparison of pointers to separate allocations has no guaranteed order; std::less
    // gives a total one.
    std::sort(abonnes.begin(), abonnes.end(), [](auto& a, auto& b) { return std::less<>()(a.get(), b.get()); });
  }
  // Notifies the identifiers one at a time and returns those that reached abonne; a double call
  // for one event would show as a repeated entry. The journal is cleared before each round, so
  // whatever it held is lost.
  std::vector<TypeEventId> Recus(TObject* abonne, std::initializer_list<TypeEventId> ids) {
    std::vector<TypeEventId> r;
    for (TypeEventId id : ids) {
      journal.clear();
      emetteur.Notifier(id, nullptr);
      for (auto& a : journal)
        if (a.abonne == abonne) r.push_back(a.id);
    }
    return r;
  }
};

TEST_F(Evenements, IdentifiantsSuccessifsDuCompteurCroissentDeUn) {
  TypeEventId a = TObjetAbonnant::NouvelEventId();
  TypeEventId b = TObjetAbonnant::NouvelEventId();
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(TObjetAbonnant::DernierEventId(), b);
}

TEST_F(Evenements, AbonnementsSuccessifsSUnissentDansLOrdre) {
  TObject* a = abonnes[0].get();
  emetteur.Abonner(a, {3, 5});
  emetteur.Abonner(a, {5, 7});
  // Identifier 5 comes in both calls but is stored once, and 7 goes to the end.
  EXPECT_EQ(emetteur.ListeDe(a).Ids, (std::vector<TypeEventId>{3, 5, 7}));
  EXPECT_EQ(Recus(a, {3, 4, 5, 6, 7}), (std::vector<TypeEventId>{3, 5, 7}));
}

TEST_F(Evenements, TousLesEvenementsPuisUnSeulNeRecoitPlusQueCeluiLa) {
  TObject* a = abonnes[0].get();
  // A list made of -1 alone means every event, so even 99 arrives. The later call with 3 replaces
  // that list instead of joining it, and 1 and 99 stop.
  emetteur.Abonner(a, {-1});
  EXPECT_EQ(Recus(a, {1, 3, 99}), (std::vector<TypeEventId>{1, 3, 99}));
  emetteur.Abonner(a, {3});
  EXPECT_EQ(emetteur.ListeDe(a).Ids, (std::vector<TypeEventId>{3}));
  EXPECT_EQ(Recus(a, {1, 3, 99}), (std::vector<TypeEventId>{3}));
}

TEST_F(Evenements, MoinsUnAjouteAUneListeNeVeutPasDireTous) {
  TObject* a = abonnes[0].get();
  emetteur.Abonner(a, {3, 5});
  // The list already has entries, so -1 is stored as an ordinary identifier: 1 and 7 still do not
  // arrive.
  emetteur.Abonner(a, {-1});
  EXPECT_EQ(emetteur.ListeDe(a).Ids, (std::vector<TypeEventId>{3, 5, -1}));
  EXPECT_EQ(Recus(a, {1, 3, 5, 7}), (std::vector<TypeEventId>{3, 5}));
}

// An event that no subscriber follows is skipped quickly from then on: a
// subscription made after, of that event or of every event, gets it again.
TEST_F(Evenements, EvenementSansAbonneParvientAuxAbonnementsVenusApres) {
  TObject* a = abonnes[0].get();
  TObject* b = abonnes[1].get();
  emetteur.Abonner(a, {3});
  // Event 5 goes out twice so that the second round comes after the publisher has found no
  // follower for it.
  EXPECT_EQ(Recus(a, {5, 5}), (std::vector<TypeEventId>{}));
  emetteur.Abonner(b, {5});
  EXPECT_EQ(Recus(b, {5}), (std::vector<TypeEventId>{5}));
  emetteur.Desabonner(b);
  EXPECT_EQ(Recus(b, {5}), (std::vector<TypeEventId>{}));
  emetteur.Desabonner(a);
  emetteur.Abonner(a, {-1});
  EXPECT_EQ(Recus(a, {5, 3}), (std::vector<TypeEventId>{5, 3}));
  emetteur.Abonner(a, {3});  // every event, then one alone
  EXPECT_EQ(Recus(a, {5}), (std::vector<TypeEventId>{}));
  // Event 5 has just gone out with no taker again; a subscription made from the subscriber's side
  // must bring it back too.
  abonnes[2]->SAbonnerA(&emetteur, {5});
  EXPECT_EQ(Recus(abonnes[2].get(), {5}), (std::vector<TypeEventId>{5}));
}

TEST_F(Evenements, RefusDuDeuxiemeArreteLaTourneeDansLOrdreDesAdresses) {
  // Subscribed in reverse order: the round still follows the addresses.
  for (int i = 2; i >= 0; --i) abonnes[std::size_t(i)]->SAbonnerA(&emetteur, {4});
  // The first answers true and the round goes on; this false ends it after the second, so the
  // third has no entry.
  abonnes[1]->Repondre(false);
  emetteur.Notifier(4, nullptr);
  EXPECT_EQ(journal, (std::vector<Appel>{{abonnes[0].get(), 4}, {abonnes[1].get(), 4}}));
}

TEST_F(Evenements, DesabonneNEstPlusAppeleEtDeuxRetraitsNeFontRien) {
  TObjetAbonnant vierge;
  vierge.Desabonner(abonnes[0].get());  // never had a subscriber
  vierge.Notifier(1, nullptr);
  for (auto& a : abonnes) a->SAbonnerA(&emetteur, {4});
  abonnes[1]->SeDesabonner(&emetteur);
  abonnes[1]->SeDesabonner(&emetteur);
  emetteur.Notifier(4, nullptr);
  EXPECT_EQ(journal, (std::vector<Appel>{{abonnes[0].get(), 4}, {abonnes[2].get(), 4}}));
}

TEST_F(Evenements, AbonneRetireEnCoursDeTourneeNEstPlusAppele) {
  for (auto& a : abonnes) a->SAbonnerA(&emetteur, {4});
  // The first one unsubscribes and frees the third from inside the round.
  abonnes[0]->action = [&] {
    // The third was still due in this round. The publisher must take the removal into account
    // before its next call, or it would reach a freed object.
    abonnes[2]->SeDesabonner(&emetteur);
    abonnes[2].reset();
  };
  TObject* deuxieme = abonnes[1].get();
  emetteur.Notifier(4, nullptr);
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[1].abonne, deuxieme);
}

TEST_F(Evenements, ObjetEventPublieEtSAbonne) {
  TObjetEvent a, b;
  std::vector<Appel> j;
  TAbonneTest temoin(j);
  a.SAbonnerA(&b, {8});
  temoin.SAbonnerA(&a, {9});
  // Event 8 reaches a and stops there: a subscriber that also publishes does not pass events on,
  // so only 9 is recorded.
  b.Notifier(8, nullptr);  // a answers True by default
  a.Notifier(9, nullptr);
  EXPECT_EQ(j, (std::vector<Appel>{{&temoin, 9}}));
  EXPECT_NE(Supports<IAbonnant>(static_cast<TObject*>(&a)), nullptr);
  EXPECT_NE(Supports<IAbonne>(static_cast<TObject*>(&a)), nullptr);
  a.SeDesabonner(&b);
  temoin.SeDesabonner(&a);
}

// The lifetime rule, whichever goes first. Under the address sanitizer a
// subscriber that kept a freed publisher, or the reverse, fails here.
TEST(DureeDeVieAbonnements, EmetteurLibereLePremierEstOubliePuisNonTouche) {
  std::vector<Appel> j;
  auto abonne = std::make_unique<TAbonneTest>(j);
  auto* emetteur = new TObjetAbonnant;
  auto* autre = new TObjetEvent;
  abonne->SAbonnerA(emetteur, {4});
  abonne->SAbonnerA(autre, {5});
  EXPECT_EQ(abonne->Emetteurs(), (std::vector<TObjetAbonnant*>{emetteur, autre}));
  delete emetteur;
  EXPECT_EQ(abonne->Emetteurs(), (std::vector<TObjetAbonnant*>{autre}));
  autre->Notifier(5, nullptr);
  EXPECT_EQ(j, (std::vector<Appel>{{abonne.get(), 5}}));
  // Kept only as a lookup key, to check that the freed subscriber has no list left.
  TObject* adresse = abonne.get();
  abonne.reset();  // leaves the publisher still alive, not the freed one
  EXPECT_TRUE(autre->ListeDe(adresse).Ids.empty());
  delete autre;
}

TEST(DureeDeVieAbonnements, AbonneLibereLePremierQuitteSesEmetteurs) {
  std::vector<Appel> j;
  TObjetAbonnant emetteur;
  TObjetEvent relais;
  auto abonne = std::make_unique<TAbonneTest>(j);
  TObject* adresse = abonne.get();
  emetteur.Abonner(abonne.get(), {1});  // through the publisher: followed all the same
  // relais is on both sides at once: it must lose the freed subscriber yet keep its own
  // subscription to emetteur.
  relais.SAbonnerA(&emetteur, {1});
  abonne->SAbonnerA(&relais, {2});
  abonne.reset();
  EXPECT_TRUE(emetteur.ListeDe(adresse).Ids.empty());
  EXPECT_TRUE(relais.ListeDe(adresse).Ids.empty());
  emetteur.Notifier(1, nullptr);
  relais.Notifier(2, nullptr);
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(relais.Emetteurs(), (std::vector<TObjetAbonnant*>{&emetteur}));
}

// A subscriber learns that a publisher goes, before it goes.
class TAbonneAverti : public TObjetAbonne {
 public:
  void EmetteurDetruit(TObjetAbonnant* emetteur) override {
    averti = emetteur;
    // The inherited handling must still run, since the publisher has to be gone from Emetteurs()
    // afterwards.
    TObjetAbonne::EmetteurDetruit(emetteur);
  }
  TObjetAbonnant* averti = nullptr;
};

TEST(DureeDeVieAbonnements, AbonneAvertiDuDepartDeSonEmetteur) {
  TAbonneAverti abonne;
  auto* emetteur = new TObjetAbonnant;
  abonne.SAbonnerA(emetteur, {3});
  delete emetteur;
  EXPECT_EQ(abonne.averti, emetteur);
  EXPECT_TRUE(abonne.Emetteurs().empty());
  TObjetAbonnant autre;
  abonne.SAbonnerA(&autre, {3});
  abonne.SeDesabonner(&autre);
  EXPECT_TRUE(abonne.Emetteurs().empty());
}

}  // namespace
