/*
 * Checks how a collection pass goes from a container to its children, and from the process-wide
 * service that starts passes when the message queue is empty. Children receive only the requested
 * options that their container also holds, and the errors they hand back go through a global
 * assembler hook that yields one root object. The fixture installs its own assembler before each
 * test and removes it after.
 */
#include "kernel/services/Collectable.h"

#include <gtest/gtest.h>

#include "platform/loop/BoucleMessages.h"

namespace {

// A child that writes down its passes and hands back the error it is given.
class TEnfantCollectable : public TCustomCollectable {
 public:
  explicit TEnfantCollectable(TObject* erreur = nullptr) : TCustomCollectable(false), erreur_(erreur) {}
  void Collecter(TypeOptionsCollecte options, TObject*& resultat) override {
    passes.push_back(options);
    // Each child must get a null result, even when an earlier sibling has just handed back an
    // error.
    EXPECT_EQ(resultat, nullptr);
    resultat = erreur_;
  }
  std::vector<TypeOptionsCollecte> passes;

 private:
  TObject* erreur_;
};

struct Rassemble {
  TObject* erreur;
  String contexte;
};
// The assembler is a free function and cannot see the fixture, so it writes through this pointer,
// which is null outside a Collectables test.
std::vector<Rassemble>* g_rassembles = nullptr;
TObject g_racine;

// Stands for the results module: the root is one marker object.
void RassembleurTest(TObject* erreur, TObject*& resultat, const String& contexte) {
  g_rassembles->push_back({erreur, contexte});
  // The first error sets the root and later ones keep it: two errors give two entries but one
  // result.
  if (!resultat) resultat = &g_racine;
}

class Collectables : public ::testing::Test {
 protected:
  std::vector<Rassemble> rassembles;
  void SetUp() override {
    g_rassembles = &rassembles;
    DefinirRassembleurErreurs(&RassembleurTest);
  }
  void TearDown() override {
    // The hook goes first: an error gathered once the pointer is null would make RassembleurTest
    // dereference it.
    DefinirRassembleurErreurs(nullptr);
    g_rassembles = nullptr;
  }
};

struct CasTexte {
  TypeOptionsCollecte options;
  const char* attendu;
};

TEST(ChaineCollectable, TexteDesEnsemblesParPlages) {
  // Bits 0 to 3 are OC_Globale, OC_AvecDestruction, OC_AvecTrace and OC_AvecMessage. Neighbouring
  // bits print as first..last, even a run of two, so bits 0, 2 and 3 give one name, a comma and a
  // range. 0x30 sets bits 4 and 5, which have no name, hence Inconnu at both ends.
  const CasTexte cas[] = {
      {OC_Globale | OC_AvecTrace | OC_AvecMessage, "[OC_Globale,OC_AvecTrace..OC_AvecMessage]"},
      {0, "[]"},
      {OC_Globale | OC_AvecDestruction, "[OC_Globale..OC_AvecDestruction]"},
      {OC_AvecDestruction, "[OC_AvecDestruction]"},
      {OC_Globale | OC_AvecTrace, "[OC_Globale,OC_AvecTrace]"},
      {0x0F, "[OC_Globale..OC_AvecMessage]"},
      {0x30, "[Inconnu..Inconnu]"},
  };
  for (const auto& c : cas) EXPECT_EQ(TChaineCollectable::OptionsCollecteEnChaine(c.options), c.attendu);
  EXPECT_EQ(TChaineCollectable::OptionCollecteEnChaine(3), "OC_AvecMessage");
  EXPECT_EQ(TChaineCollectable::OptionCollecteEnChaine(4), "Inconnu");
  EXPECT_EQ(TChaineCollectable::OptionCollecteEnChaine(-1), "Inconnu");
}

TEST_F(Collectables, OptionsSansRienDeCommunNeTouchentPasLesEnfants) {
  TCustomCollectable parent(true);
  auto* enfant = new TEnfantCollectable();
  parent.Add(enfant);
  TObject* resultat = nullptr;
  // A new container holds 0x0D: all four options but OC_AvecDestruction. The request 0x02 shares
  // no bit with it, so no child is called; the next one, 0x06, leaves 0x04, OC_AvecTrace alone.
  parent.Collecter(OC_AvecDestruction, resultat);
  EXPECT_TRUE(enfant->passes.empty());
  parent.Collecter(OC_AvecDestruction | OC_AvecTrace, resultat);
  EXPECT_EQ(enfant->passes, (std::vector<TypeOptionsCollecte>{OC_AvecTrace}));
  parent.SetCollecteActive(false);
  parent.Collecter(0xFF, resultat);
  EXPECT_EQ(enfant->passes.size(), 1u);
  EXPECT_EQ(resultat, nullptr);
}

TEST_F(Collectables, ErreursDesEnfantsRassembleesSansArreterLaPasse) {
  TObject e1, e2;
  TCustomCollectable parent(true);
  parent.Add(new TEnfantCollectable(&e1));
  parent.Add(new TEnfantCollectable());
  parent.Add(new TEnfantCollectable(&e2));
  int appels = 0;
  parent.SurErreursCollecte = [&](ICollectable* c, TObject* r) {
    // Called once for the whole pass, not once per error, with the container rather than the
    // failing child.
    ++appels;
    EXPECT_EQ(c, static_cast<ICollectable*>(&parent));
    EXPECT_EQ(r, &g_racine);
  };
  TObject* resultat = nullptr;
  parent.Collecter(OC_Globale, resultat);
  EXPECT_EQ(resultat, &g_racine);
  ASSERT_EQ(rassembles.size(), 2u);
  EXPECT_EQ(rassembles[0].erreur, &e1);
  EXPECT_EQ(rassembles[1].erreur, &e2);
  EXPECT_EQ(rassembles[0].contexte, "TCustomCollectable.Collecter");
  EXPECT_EQ(appels, 1);
}

TEST_F(Collectables, OptionsAjouteesEtRetireesDescendentChezLesEnfants) {
  TCustomCollectable parent(true);
  auto* enfant = new TEnfantCollectable();
  parent.Add(enfant);
  parent.AjouterOptions(OC_AvecDestruction);
  // 0x0D with 0x02 added gives 0x0F on both levels; taking 0x05 away then leaves 0x0A.
  EXPECT_EQ(parent.GetOptions(), 0x0F);
  EXPECT_EQ(enfant->GetOptions(), 0x0F);
  parent.RetirerOptions(OC_Globale | OC_AvecTrace);
  EXPECT_EQ(enfant->GetOptions(), OC_AvecDestruction | OC_AvecMessage);
}

TEST_F(Collectables, ChangementDeCollecteSignaleSeulementQuandIlChange) {
  TCustomCollectable c(false);
  int changements = 0;
  c.SurChangementCollecte = [&](ICollectable*) { ++changements; };
  // A collectable starts active, so this call changes nothing; only the first switch to false
  // counts.
  c.SetCollecteActive(true);
  c.SetCollecteActive(false);
  c.SetCollecteActive(false);
  EXPECT_EQ(changements, 1);
}

TEST_F(Collectables, TraceDuConteneurEtDeSesEnfants) {
  TCustomCollectable parent(true);
  auto* enfant = new TCustomCollectable(true);
  enfant->SetCollecteActive(false);
  enfant->SetOptions(OC_AvecDestruction);
  parent.Add(enfant);
  TCustomTraceur t;
  EXPECT_EQ(parent.Tracer(true, &t),
            "TCustomCollectable\r\n"
            "  CollecteActive = True\r\n"
            "  Options = [OC_Globale,OC_AvecTrace..OC_AvecMessage]\r\n"
            "  TCustomCollectable\r\n"
            "    CollecteActive = False\r\n"
            "    Options = [OC_AvecDestruction]\r\n");
  parent.SetTraceActive(false);
  EXPECT_EQ(parent.Tracer(true, &t), "");
  EXPECT_EQ(parent.TexteTrace(), "");
}

TEST_F(Collectables, ServiceCollecteLesInscritsAFileVideEtPublieLesErreurs) {
  THorlogeManuelle horloge;
  TBoucleMessages boucle(horloge);
  TServicesApplication::Brancher(boucle);
  TSingletonCollectables::SetActif(true);  // an earlier loop end may have stopped it
  TObject e1;
  TEnfantCollectable a(&e1), b;
  TObject autre;
  // A null, an object without ICollectable and a second entry of the same object are all refused.
  EXPECT_FALSE(TSingletonCollectables::Ajouter(static_cast<IInterface*>(static_cast<TObjetInterfacable*>(nullptr))));
  TObjetInterfacable pasCollectable;
  EXPECT_FALSE(TSingletonCollectables::Ajouter(&pasCollectable));
  EXPECT_TRUE(TSingletonCollectables::Ajouter(static_cast<ICollectable*>(&a)));
  EXPECT_TRUE(TSingletonCollectables::Ajouter(static_cast<ICollectable*>(&b)));
  EXPECT_FALSE(TSingletonCollectables::Ajouter(static_cast<ICollectable*>(&b)));

  struct TEcouteur : TObjetAbonne {
    std::vector<TObject*> publies;
    bool RecevoirEvenement(TObject*, TypeEventId id, TObject* p) override {
      if (id == EvenementExecutionService) publies.push_back(p);
      return true;
    }
  } ecouteur;
  TSingletonCollectables::Abonner(&ecouteur, {EvenementExecutionService});
  // The queue is empty, so the services run once: a hands back e1, the assembler yields g_racine,
  // and the service publishes that root as the event's parameter.
  boucle.TraiterMessages();
  // The service's own options: OC_Globale alone.
  EXPECT_EQ(a.passes, (std::vector<TypeOptionsCollecte>{OC_Globale}));
  EXPECT_EQ(b.passes, (std::vector<TypeOptionsCollecte>{OC_Globale}));
  ASSERT_EQ(rassembles.size(), 1u);
  EXPECT_EQ(rassembles[0].contexte, "TServiceCollectables.Collecter");
  EXPECT_EQ(ecouteur.publies, (std::vector<TObject*>{&g_racine}));

  TServiceCollectables* s = TSingletonCollectables::Service();
  EXPECT_EQ(s->GetOptions(), OC_Globale);
  s->AjouterOptions(OC_AvecDestruction);
  // Added options go on to the members but not into the service's own set: a moves from 0x0D to
  // 0x0F.
  EXPECT_EQ(s->GetOptions(), OC_Globale);
  EXPECT_EQ(a.GetOptions(), 0x0F);
  s->SetCollecteActive(false);
  EXPECT_FALSE(TSingletonCollectables::GetActif());
  boucle.TraiterMessages();
  EXPECT_EQ(a.passes.size(), 1u);
  // The service outlives this test, so it is switched on again and must let go of the local
  // listener and members.
  s->SetCollecteActive(true);
  TSingletonCollectables::Desabonner(&ecouteur);
  EXPECT_TRUE(TSingletonCollectables::Retirer(static_cast<ICollectable*>(&a)));
  EXPECT_TRUE(TSingletonCollectables::Retirer(static_cast<ICollectable*>(&b)));
  (void)autre;
}

}  // namespace
