/*
 * Checks the low-level building blocks: a stack and a queue stored in blocks, a doubly linked
 * list, small routine wrappers, and memory helpers. The containers hold plain integers and are
 * judged by the order in which values come out and by how many blocks remain. List tests link
 * nodes by position, then follow the links in both directions. Memory tests fill bytes with a
 * pattern first, so that both lost and wrongly cleared bytes show.
 */
#include "kernel/system/Stockage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/objects/AppelRoutine.h"
#include "kernel/values/ListeChainee.h"
#include "kernel/system/Memoire.h"

TEST(Stockage, PileEtFileRendentDansLeurOrdre) {
  TPile pile;
  TStockage file(false);
  for (std::uintptr_t v : {1u, 2u, 3u}) {
    pile.Ajouter(v);
    file.Ajouter(v);
  }
  for (std::uintptr_t v : {3u, 2u, 1u}) EXPECT_EQ(pile.Extraire(), v);
  for (std::uintptr_t v : {1u, 2u, 3u}) EXPECT_EQ(file.Extraire(), v);
  // Extracting from an empty container gives 0, the same as a stored 0 would, so NonVide is what
  // tells the two apart.
  EXPECT_EQ(pile.Extraire(), 0u);
  EXPECT_EQ(file.Extraire(), 0u);
  EXPECT_FALSE(pile.NonVide());
}

TEST(Stockage, BlocsDeDixAllouesEtRendus) {
  TStockage file(false);
  for (std::uintptr_t v = 1; v <= 10; ++v) file.Ajouter(v);
  EXPECT_EQ(file.Blocs(), 1);
  // The block count is the number of values divided by ten, rounded up: 11 values need 2 blocks,
  // 10 or 1 need one, and none need none. Blocks are therefore given back while the queue empties.
  file.Ajouter(11);
  EXPECT_EQ(file.Blocs(), 2);
  EXPECT_EQ(file.Extraire(), 1u);
  EXPECT_EQ(file.Blocs(), 1);
  for (std::uintptr_t v = 2; v <= 10; ++v) EXPECT_EQ(file.Extraire(), v);
  EXPECT_EQ(file.Blocs(), 1);
  EXPECT_EQ(file.Extraire(), 11u);
  EXPECT_EQ(file.Blocs(), 0);
}

TEST(Stockage, CopieAjouteDuPremierAuDernier) {
  TStockage source(false);
  source.Ajouter(4);
  source.Ajouter(5);
  TPile pile;
  pile.Ajouter(1);
  // The source is read from first to last and left intact. The stack then holds 1, 4, 5 and gives
  // 5 first; a null source adds nothing.
  pile.Copier(&source);
  pile.Copier(nullptr);
  EXPECT_EQ(pile.Nombre(), 3);
  EXPECT_EQ(pile.Extraire(), 5u);
  EXPECT_EQ(source.Nombre(), 2);
}

namespace {

// A list holding a then b, plus a node x left outside for the test to insert.
struct Liste {
  TypeListeChainee* tete = CreerListeChainee();
  TypeNoeudListeChainee* a = CreerNoeudListeChainee();
  TypeNoeudListeChainee* b = CreerNoeudListeChainee();
  TypeNoeudListeChainee* x = CreerNoeudListeChainee();
  Liste() {
    InsererListeChainee(a, 1, tete);
    InsererListeChainee(b, 2, tete);
  }
  ~Liste() {
    // A test may or may not have linked x. Destroying the list deals with the nodes it holds, so x
    // is destroyed separately only when it is not among them; otherwise it would be freed twice.
    if (!ListeChaineeContient(x, tete)) DetruireNoeudListeChainee(x, tete);
    DetruireListeChainee(tete);
  }
};

}  // namespace

TEST(ListeChainee, InsertionAuxPositions) {
  // Positions start at 1 and shift later nodes back: 1 puts x before a, 2 between a and b, 3 after
  // b. A position past the end, such as 9, also appends and gives rank 3.
  struct {
    std::int32_t position;
    int rangX;
  } cas[] = {{1, 1}, {2, 2}, {9, 3}, {3, 3}};
  for (auto c : cas) {
    Liste l;
    InsererListeChainee(l.x, c.position, l.tete);
    EXPECT_EQ(NombreElementsListeChainee(l.tete), 3);
    EXPECT_EQ(PositionListeChainee(l.x, l.tete), c.rangX) << c.position;
    EXPECT_EQ(ElementListeChainee(c.rangX, l.tete), l.x);
    if (c.rangX == 3) {
      EXPECT_EQ(l.tete->Dernier, l.x);
    }
    if (c.rangX == 1) {
      EXPECT_EQ(l.tete->Premier, l.x);
    }
    // Links both ways stay consistent.
    TypeNoeudListeChainee* precedent = nullptr;
    for (auto* n = l.tete->Premier; n; n = n->Suivant) {
      EXPECT_EQ(n->Precedent, precedent);
      precedent = n;
    }
    // After the walk, this holds the last node reached, which must be the recorded tail. It would
    // differ if the chain were cut short.
    EXPECT_EQ(precedent, l.tete->Dernier);
  }
}

TEST(ListeChainee, NoeudDUneAutreListeIgnore) {
  Liste l;
  Liste autre;
  // Rank 0 means that the node is not in the list. Detaching such a node does nothing, so the list
  // that really holds it keeps its count and links.
  EXPECT_EQ(PositionListeChainee(autre.a, l.tete), 0);
  DetacherNoeudListeChainee(autre.a, l.tete);
  EXPECT_EQ(NombreElementsListeChainee(l.tete), 2);
  EXPECT_EQ(NombreElementsListeChainee(autre.tete), 2);
  EXPECT_EQ(autre.a->Suivant, autre.b);
}

TEST(ListeChainee, ExtractionEtListeVide) {
  Liste l;
  // Unlike insertion, extraction does not bring a position past the end back into range: it
  // returns null. Position 0 takes the first node.
  EXPECT_EQ(ExtraireListeChainee(9, l.tete), nullptr);
  TypeNoeudListeChainee* premier = ExtraireListeChainee(0, l.tete);
  EXPECT_EQ(premier, l.a);
  EXPECT_EQ(l.tete->Premier, l.b);
  EXPECT_EQ(l.b->Precedent, nullptr);
  // Once extracted, the node is no longer reached through the list, so it has to be destroyed
  // here.
  DetruireNoeudListeChainee(premier, l.tete);
  TypeListeChainee* vide = CreerListeChainee();
  EXPECT_EQ(NombreElementsListeChainee(vide), 0);
  DetruireListeChainee(vide);
  // The pointer is passed by reference and set to null, which makes the second destruction
  // harmless.
  EXPECT_EQ(vide, nullptr);
  DetruireListeChainee(vide);
}

TEST(AppelRoutine, RoutinesToutesFaites) {
  std::int32_t compteur = 0;
  EXPECT_FALSE(RoutineCompter(&compteur));
  EXPECT_FALSE(RoutineCompter(&compteur));
  EXPECT_EQ(compteur, 2);
  EXPECT_TRUE(RoutineToujoursVraie());
  // Static, because the lambda has no capture and could not otherwise name this variable.
  static TObject* recu = nullptr;
  TAppelRoutine appel([](TObject* emetteur) { recu = emetteur; });
  TObject emetteur;
  appel.Methode()(&emetteur);
  EXPECT_EQ(recu, &emetteur);
}

TEST(Memoire, ReallocationGardeLeDebutEtZeroLaSuite) {
  void* bloc = AllouerMemoire(40);
  std::memset(bloc, 0xAB, 40);
  void* garde = bloc;
  EXPECT_EQ(ReallouerMemoire(bloc, 40, 40), garde);
  // The block may move when it grows. The call updates the pointer passed in, so the byte pointer
  // is taken only afterwards.
  ReallouerMemoire(bloc, 40, 80);
  auto* octets = static_cast<std::uint8_t*>(bloc);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(octets[i], 0xAB);
  for (int i = 40; i < 80; ++i) ASSERT_EQ(octets[i], 0);
  // A new size of 0 frees the block and sets the pointer to null; allocating 0 bytes likewise
  // gives null, and null may be freed.
  ReallouerMemoire(bloc, 80, 0);
  EXPECT_EQ(bloc, nullptr);
  EXPECT_EQ(AllouerMemoire(0), nullptr);
  LibererMemoire(bloc);
}

// Room from the system reads as zeros; cleared again, exactly the bytes
// asked read as zeros, whether they start or end inside a system page, and
// the bytes beside them keep what was written.
struct CasRemiseAZero {
  const char* nom;
  std::size_t debut;
  std::size_t taille;
};

class RemiseAZeroPagesSysteme : public ::testing::TestWithParam<CasRemiseAZero> {};

TEST_P(RemiseAZeroPagesSysteme, ExactementLesOctetsDemandes) {
  const CasRemiseAZero& cas = GetParam();
  constexpr std::size_t kTaille = 4 * 4096;
  auto* octets = static_cast<std::uint8_t*>(ReserverPagesSysteme(kTaille));
  ASSERT_NE(octets, nullptr);
  for (std::size_t i = 0; i < kTaille; ++i) ASSERT_EQ(octets[i], 0) << i;
  std::memset(octets, 0xAB, kTaille);
  RemettreAZeroPagesSysteme(octets + cas.debut, cas.taille);
  for (std::size_t i = 0; i < kTaille; ++i) {
    // The end is excluded. For 4000 and 200, bytes 4000 to 4199 must be cleared: 96 before the
    // page boundary at 4096 and 104 after it.
    const bool dedans = i >= cas.debut && i < cas.debut + cas.taille;
    ASSERT_EQ(octets[i], dedans ? 0 : 0xAB) << i;
  }
  LibererPagesSysteme(octets, kTaille);
}

// The cases mix whole and partial pages. Starting at 100 for 3 * 4096 bytes, the range ends at
// 12388: it takes 3996 bytes of the first page, two whole pages, then 100 bytes of the last. The
// empty range must change nothing.
INSTANTIATE_TEST_SUITE_P(Cas, RemiseAZeroPagesSysteme,
                         ::testing::Values(CasRemiseAZero{"PagesEntieres", 4096, 2 * 4096},
                                           CasRemiseAZero{"DansUnePage", 100, 50},
                                           CasRemiseAZero{"ACheval", 4000, 200},
                                           CasRemiseAZero{"DebutEtFinDansDesPagesPartagees", 100, 3 * 4096},
                                           CasRemiseAZero{"DebutAligneFinNon", 4096, 4096 + 10},
                                           CasRemiseAZero{"Rien", 300, 0}),
                         [](const auto& info) { return std::string(info.param.nom); });
