/*
 * Exercises two kinds of tree: nodes that reach INoeud through a delegate, and TArbre, whose
 * children are freed with their parent. The node tests link nodes with AjouterFils or SetParent
 * and check that parent and child agree after moves, removals and destruction. The TArbre tests
 * cover refused additions, walks, traces and a round trip through TBinaryFormatter, many of them
 * starting from the chain built by Trois. The parametrised tests write nested streams by hand to
 * probe the depth at which the reader gives up. PasseRamasseMiettes is called where collected
 * objects must go before the test ends.
 */
#include "kernel/parameters/Arbre.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kernel/parameters/Parametres.h"
#include "support/Octets.h"
#include "support/Passe.h"

namespace {

// A bare node: an object that answers INoeud through its delegate.
class TNoeudSimple : public TObjetInterfacable {
  VR_CLASSE_DECLARER(TNoeudSimple, TObjetInterfacable)
  TNoeudSimple() : delegue(std::make_unique<TDelegueNoeud>(static_cast<IInterface*>(this), this)) {}
  INoeud* N() { return delegue.get(); }
  // Built with the node itself for both arguments and owned here, so node and delegate end
  // together; a pointer taken from N() must not outlive the node.
  std::unique_ptr<TDelegueNoeud> delegue;
};

}  // namespace

// Answers a request for INoeud with the delegate. The first cast recovers the concrete class from
// TObject; the second fixes the address of the INoeud part before it becomes a void pointer, which
// can no longer be adjusted.
VR_CLASSE_IMPL(TNoeudSimple, (TEntreeInterface{&INoeud::IID, [](TObject* o) -> void* {
                                return static_cast<INoeud*>(static_cast<TNoeudSimple*>(o)->delegue.get());
                              }}))

namespace {

// Keeps the array's order and compares by identity, so an expected vector states both which nodes
// come back and in what sequence.
std::vector<INoeud*> Noeuds(TArrayOfIInterface* liste) {
  std::vector<INoeud*> r;
  for (std::int32_t i = 0; i < liste->NombreElements(); ++i) r.push_back(NoeudDe(liste->GetElement(i)));
  return r;
}

TEST(Noeud, DescendantsEnPreordreEtFeuilles) {
  TNoeudSimple racine, a, b, c;
  racine.N()->AjouterFils(a.N());
  racine.N()->AjouterFils(b.N());
  a.N()->AjouterFils(c.N());
  // racine holds a and b, and a holds c: preorder gives a, then c below it, then b. The starting
  // node is left out.
  EXPECT_EQ(Noeuds(racine.N()->Descendants()), (std::vector<INoeud*>{a.N(), c.N(), b.N()}));
  EXPECT_EQ(Noeuds(racine.N()->Feuilles()), (std::vector<INoeud*>{c.N(), b.N()}));
  // A node without children is its own single leaf, whereas Descendants above does not list its
  // start.
  EXPECT_EQ(Noeuds(c.N()->Feuilles()), (std::vector<INoeud*>{c.N()}));
  // Nearest first: the parent, then the root.
  EXPECT_EQ(Noeuds(c.N()->Ancetres()), (std::vector<INoeud*>{a.N(), racine.N()}));
  EXPECT_TRUE(Noeuds(racine.N()->Ancetres()).empty());
  EXPECT_EQ(c.N()->Racine(), racine.N());
  EXPECT_EQ(racine.N()->Racine(), racine.N());
  // Detach before the children arrays go with the collector.
  PasseRamasseMiettes();
  EXPECT_EQ(racine.N()->NombreFils(), 0);
  EXPECT_EQ(c.N()->GetParent(), nullptr);
}

TEST(Noeud, AjouterDeuxFoisLeMemeFilsNeGardeQuUneEntree) {
  TNoeudSimple p, f;
  p.N()->AjouterFils(f.N());
  p.N()->AjouterFils(f.N());
  EXPECT_EQ(p.N()->NombreFils(), 1);
  EXPECT_EQ(f.N()->GetParent(), p.N());
  p.N()->RetirerFils(f.N());
  EXPECT_EQ(p.N()->NombreFils(), 0);
  EXPECT_EQ(f.N()->GetParent(), nullptr);
}

TEST(Noeud, ChangerDeParentQuitteLAncien) {
  TNoeudSimple p1, p2, f;
  f.N()->SetParent(p1.N());
  // The second SetParent must also take f out of p1's children, otherwise two parents would list
  // the same node.
  f.N()->SetParent(p2.N());
  EXPECT_EQ(p1.N()->NombreFils(), 0);
  EXPECT_EQ(p2.N()->NombreFils(), 1);
  EXPECT_EQ(p2.N()->GetFils(0), f.N());
  PasseRamasseMiettes();
}

TEST(Noeud, DetruireUnNoeudLeDetacheDeSonParentEtDeSesFils) {
  TNoeudSimple p, e;
  // On the heap so that the middle node can end while its neighbours p and e still exist and can
  // be inspected.
  auto milieu = std::make_unique<TNoeudSimple>();
  milieu->N()->SetParent(p.N());
  milieu->N()->AjouterFils(e.N());
  milieu.reset();
  EXPECT_EQ(p.N()->NombreFils(), 0);
  EXPECT_EQ(e.N()->GetParent(), nullptr);
  PasseRamasseMiettes();
}

// ---------------------------------------------------------------------------
struct Trois {
  TArbre* r = new TArbre;
  TArbre* a = new TArbre;
  TArbre* b = new TArbre;
  Trois() {
    r->AjouterFils(a);
    a->AjouterFils(b);
  }
  // Deleting the root frees the whole chain, so a test that takes a node out of it has to delete
  // that node itself.
  ~Trois() { delete r; }
};

TEST(Arbre, AjouterSonAncetreSousSoiPrendSaPlace) {
  Trois t;
  // The chain r, a, b becomes r, b, a: b leaves a, takes a's place under r, then receives a as its
  // child. Keeping b under a would close a loop. The result 0 is a's index among b's children.
  EXPECT_EQ(t.b->AjouterFils(t.a), 0);
  ASSERT_EQ(t.r->NombreFils(), 1);
  EXPECT_EQ(t.r->Fils(0), t.b);
  ASSERT_EQ(t.b->NombreFils(), 1);
  EXPECT_EQ(t.b->Fils(0), t.a);
  EXPECT_EQ(t.a->NombreFils(), 0);
  EXPECT_EQ(t.a->GetParent(), t.b);
  EXPECT_EQ(t.b->GetParent(), t.r);
}

TEST(Arbre, AjoutsRefusesRendentMoinsUn) {
  Trois t;
  EXPECT_EQ(t.r->AjouterFils(nullptr), -1);
  EXPECT_EQ(t.r->AjouterFils(t.r), -1);
  // a is already a child of r, so adding it again is refused just like null and the node itself.
  EXPECT_EQ(t.r->AjouterFils(t.a), -1);
}

TEST(Arbre, RetirerUnPetitFilsDepuisLaRacine) {
  Trois t;
  // b is a child of a, not of r: the removal searches below the direct children.
  EXPECT_TRUE(t.r->RetirerFils(t.b));
  EXPECT_EQ(t.a->NombreFils(), 0);
  EXPECT_EQ(t.b->GetParent(), nullptr);
  TArbre autre;
  EXPECT_FALSE(t.r->RetirerFils(&autre));
  delete t.b;  // the caller owns it now
}

TEST(Arbre, EcritPuisRelitLaMemeFormeAvecLesParents) {
  Trois t;
  TBinaryFormatter f;
  f.EcrireObjet(t.r, nullptr);
  // A node is its class name, "NIL", its child count, then its children in the same form. One node
  // takes 4 + 6 + 4 + 3 + 4 = 21 bytes, so the chain takes 63.
  EXPECT_EQ(OctetsEcrits(f),
            Octets({"06 00 00 00", MorceauOctets::Texte("TArbre"), "03 00 00 00", MorceauOctets::Texte("NIL"),
                    "01 00 00 00",  // one child
                    "06 00 00 00", MorceauOctets::Texte("TArbre"), "03 00 00 00", MorceauOctets::Texte("NIL"),
                    "01 00 00 00",
                    "06 00 00 00", MorceauOctets::Texte("TArbre"), "03 00 00 00", MorceauOctets::Texte("NIL"),
                    "00 00 00 00"}));
  f.DefinirPosition(0);
  std::unique_ptr<TArbre> lu(f.LireObjet<TArbre>());
  ASSERT_EQ(lu->NombreFils(), 1);
  TArbre* a = lu->Fils(0);
  // The bytes above hold no parent, so reading has to restore these links from the nesting alone.
  EXPECT_EQ(a->GetParent(), lu.get());
  ASSERT_EQ(a->NombreFils(), 1);
  EXPECT_EQ(a->Fils(0)->GetParent(), a);
  EXPECT_EQ(a->Fils(0)->NombreFils(), 0);
}

TEST(Arbre, UnFilsQuiNEstPasUnArbreEstRefuse) {
  TBinaryFormatter f;
  // A hand-written TArbre header announcing one child, followed by a parameter where that child
  // should be.
  f.EcrireString("TArbre");
  f.EcrireString("NIL");
  f.EcrireInteger(1);
  TParametreInteger intrus("x");
  f.EcrireObjet(&intrus, nullptr);
  f.DefinirPosition(0);
  EXPECT_THROW(delete f.LireObjet<TArbre>(), EClasseInconnue);
}

// Nested objects are rebuilt recursively: a stream of many thousand levels
// used to exhaust the stack. Past the bound the reader refuses the stream.
enum class FormeImbriquee { Arbre, ParametreObjet };

struct CasImbrication {
  FormeImbriquee forme;
  std::int32_t profondeur;
  bool acceptee;
  friend void PrintTo(const CasImbrication& c, std::ostream* os) {
    *os << (c.forme == FormeImbriquee::Arbre ? "arbre" : "parametre objet") << ", " << c.profondeur << " niveaux";
  }
};

// The outermost object first; each level holds the next, the last holds none.
void EcrireImbrication(IFormatter& f, FormeImbriquee forme, std::int32_t profondeur) {
  // A loop, so that writing 100000 levels needs no deep recursion here. Nothing closes a level:
  // the nested object is the last thing its holder writes, so the levels simply follow one
  // another.
  for (std::int32_t niveau = 1; niveau <= profondeur; ++niveau) {
    const bool dernier = niveau == profondeur;
    if (forme == FormeImbriquee::Arbre) {
      f.EcrireString("TArbre");
      f.EcrireString("NIL");
      f.EcrireInteger(dernier ? 0 : 1);
    } else {
      f.EcrireString("TParametreObject");
      f.EcrireString("NIL");
      f.EcrireString("");
      f.EcrireInteger(0);
      f.EcrireBooleen(false);
      // On the other levels the class name written by the next turn starts the held object; here
      // "NIL" says there is none.
      if (dernier) f.EcrireString("NIL");
    }
  }
}

// Counts the starting object as 1 and null as 0, following first children or held values. Whatever
// is not a TArbre is cast unchecked to TParametreObject, so this suits only objects read from
// EcrireImbrication's streams.
std::int32_t ProfondeurLue(TObject* objet) {
  std::int32_t profondeur = 0;
  while (objet) {
    ++profondeur;
    if (auto* arbre = dynamic_cast<TArbre*>(objet)) objet = arbre->NombreFils() ? arbre->Fils(0) : nullptr;
    else objet = static_cast<TParametreObject*>(objet)->GetValeur();
  }
  return profondeur;
}

class Imbrication : public ::testing::TestWithParam<CasImbrication> {
 protected:
  // An object read as a parameter's value is held by the collector, not by the parameter, so the
  // pass has to free the nested ones.
  void TearDown() override { PasseRamasseMiettes(); }
};

TEST_P(Imbrication, AuDelaDeLaBorneLeFluxEstRefuse) {
  const CasImbrication& c = GetParam();
  TBinaryFormatter f;
  EcrireImbrication(f, c.forme, c.profondeur);
  f.DefinirPosition(0);
  if (c.acceptee) {
    std::unique_ptr<TObject> lu(f.LireObjet(TObject::Classe()));
    EXPECT_EQ(ProfondeurLue(lu.get()), c.profondeur);
  } else {
    EXPECT_THROW(std::unique_ptr<TObject>(f.LireObjet(TObject::Classe())), EReadError);
  }
  // A refusal leaves the thread's count of levels as it found it.
  TBinaryFormatter g;
  // This read uses the full permitted depth: a single level left counted by the refusal above
  // would make it fail.
  EcrireImbrication(g, c.forme, TCustomFormatter::kProfondeurMaximale);
  g.DefinirPosition(0);
  std::unique_ptr<TObject> ensuite(g.LireObjet(TObject::Classe()));
  EXPECT_EQ(ProfondeurLue(ensuite.get()), TCustomFormatter::kProfondeurMaximale);
}

constexpr std::int32_t kBorne = TCustomFormatter::kProfondeurMaximale;

INSTANTIATE_TEST_SUITE_P(
    Formes, Imbrication,
    ::testing::Values(CasImbrication{FormeImbriquee::Arbre, kBorne, true},
                      CasImbrication{FormeImbriquee::Arbre, kBorne + 1, false},
                      CasImbrication{FormeImbriquee::Arbre, 100000, false},
                      CasImbrication{FormeImbriquee::ParametreObjet, kBorne, true},
                      CasImbrication{FormeImbriquee::ParametreObjet, kBorne + 1, false},
                      CasImbrication{FormeImbriquee::ParametreObjet, 100000, false}));

TEST(ArbreTemporaire, DetacheIlAppartientAuRamasseMiettesRattacheIlSurvit) {
  auto* racine = new TArbre;
  auto* t = new TArbreTemporaire;
  EXPECT_FALSE(t->EstTemporaire());
  racine->AjouterFils(t);
  racine->RetirerFils(t);
  EXPECT_TRUE(t->EstTemporaire());
  racine->AjouterFils(t);
  EXPECT_FALSE(t->EstTemporaire());
  // t has a parent again, so this pass must not free it.
  PasseRamasseMiettes();
  EXPECT_EQ(racine->Fils(0), t);
  racine->RetirerFils(t);
  PasseRamasseMiettes();  // frees the detached node
  EXPECT_EQ(racine->NombreFils(), 0);
  delete racine;
}

// Stops at the second child it is given.
class TArreterAuDeuxieme : public TCustomTraiterInstance {
 public:
  // Answers true on the second call only. Vus is not reset between walks, so reusing the object
  // continues the count.
  bool Traiter(TObject*) override { return ++Vus == 2; }
  int Vus = 0;
};

TEST(Arbre, ParcourirSArreteAuPremierVraiEtNeDescendPas) {
  Trois t;
  t.r->AjouterFils(new TArbre);
  t.r->AjouterFils(new TArbre);
  auto* compteur = new TCompterInstances;
  EXPECT_FALSE(t.r->Parcourir(compteur));
  // r now has a and the two new trees; 3 rather than 4 shows that b, below a, was not visited.
  EXPECT_EQ(compteur->Nombre, 3);
  auto* arret = new TArreterAuDeuxieme;
  EXPECT_TRUE(t.r->Parcourir(arret));
  EXPECT_EQ(arret->Vus, 2);
  TArbre feuille;
  EXPECT_FALSE(feuille.Parcourir(arret));
  PasseRamasseMiettes();
}

TEST(Arbre, TraceDesFilsDansLeBlocDuParent) {
  Trois t;
  TCustomTraceur traceur;
  EXPECT_EQ(t.r->Tracer(false, &traceur), "TArbre\r\n  TArbre\r\n    TArbre\r\n");
  // Switching a off removes b's block as well, though b itself was not switched off.
  t.a->SetTraceActive(false);
  EXPECT_EQ(t.r->Tracer(false, &traceur), "TArbre\r\n");
}

}  // namespace
