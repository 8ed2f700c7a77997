// Serialised and trace forms, the paged and fixed shapes, the iterator and the
// element orders.
#include "SupportTableaux.h"

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "platform/rtl/Collation.h"

namespace {

// An array that never received an element has no storage, so its slot count is 0 although its page
// size is 16. The 24 bytes, in order: owning flag (1), slot count (4), duplicates flag (1), sorted
// flag (1), page size (4, here 10 00 00 00), comparison parameter (4), dynamic flag (1), maximum
// (4, FF FF FF 7F) and element count (4). Integers go low byte first. The other expected streams
// in these tests start from this header.
TEST(TableauSerialise, TableauVideFaitVingtQuatreOctets) {
  TArrayOfInteger t(16, false, false, false);
  Octets attendu = {0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00,
                    0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(Serialiser(t), attendu);
}

// After the header and count comes one byte for each slot, 1 when occupied, then an index and
// value pair for each occupied slot. Slots 0 and 2 are filled, so the map reads 1, 0, 1 and
// thirteen zeros, followed by the pairs (0, 5) and (2, 7). The hole at slot 1 survives because the
// indices are written, not just the values.
TEST(TableauSerialise, CasesOccupeesEcritesAvecLeurIndiceEtLeTrouRelu) {
  TArrayOfInteger t(16, false, false, false);
  t.SetCase(5, 0);
  t.SetCase(7, 2);
  Attendu a;
  // The arguments of entete are owning, slots, duplicates, sorted, page size and dynamic. The
  // comparison parameter and the maximum follow when a test needs values other than 0 and
  // 0x7FFFFFFF.
  a.entete(false, 16, true, false, 16, false).i(2).bs({1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  a.i(0).i(5).i(2).i(7);
  ASSERT_EQ(Serialiser(t), a.o);

  Lecteur l(a.o);
  // The TVierge constructor takes no page size or options. What the assertions below find must
  // therefore have come from the stream.
  TArrayOfInteger lu{TVierge{}};
  lu.Lire(l.f, nullptr);
  EXPECT_EQ(lu.NombreTotalElements(), 16);
  EXPECT_EQ(lu.NombreElements(), 2);
  EXPECT_TRUE(lu.CaseVide(1));
  EXPECT_EQ(lu.GetCase(2), 7);
  EXPECT_EQ(lu.ElementsParPage(), 16);
  EXPECT_EQ(lu.NombreMaximum(), 0x7FFFFFFF);
}

TEST(TableauSerialise, OptionsDansLEnteteEtTriInversePerdu) {
  // The constructor takes the page size, then dynamic, then owning. That differs from the stream,
  // where owning comes first and dynamic comes after the comparison parameter.
  TArrayOfInteger t(4, true, true, false);
  t.SetAvecDoublons(false);
  // Reverse order shows only in where the values land: 2 goes to slot 0 and 1 to slot 1. The
  // header has no byte for the flag, so the array read back reports False while still being marked
  // as sorted.
  t.SetTriInverse(true);
  t.SetToujoursTrie(true);
  t.SetParametreComparaison(3);
  t.SetNombreMaximum(9);
  t.Ajouter(1);
  t.Ajouter(2);
  Attendu a;
  a.entete(true, 4, false, true, 4, true, 3, 9).i(2).bs({1, 1, 0, 0}).i(0).i(2).i(1).i(1);
  ASSERT_EQ(Serialiser(t), a.o);
  Lecteur l(a.o);
  TArrayOfInteger lu{TVierge{}};
  lu.Lire(l.f, nullptr);
  EXPECT_FALSE(lu.GetTriInverse());
  EXPECT_TRUE(lu.ToujoursTrie());
  EXPECT_EQ(lu.ParametreComparaison(), 3);
}

TEST(TableauSerialise, ParametreObjetNeVoyagePas) {
  TArrayOfInteger t(4, false, false, false);
  TObject objet;
  // A comparison parameter can be a plain number, which travels (3 in the test above), or the
  // address of an object, which has no meaning in another process. For an address the header
  // carries zero.
  t.SetParametreComparaison(reinterpret_cast<std::intptr_t>(&objet));
  Octets o = Serialiser(t);
  // Bytes 11 to 14 are the comparison parameter: 1 + 4 + 1 + 1 + 4 = 11 bytes of header come
  // before it.
  EXPECT_EQ(Octets(o.begin() + 11, o.begin() + 15), (Octets{0, 0, 0, 0}));
}

TEST(TableauSerialise, InterfacesRelues0ccupentLesMemesCasesSansReference) {
  // Declared before the array, so it is destroyed after it and the pointers in the slots stay
  // valid for the array's whole life.
  TObjetInterfacable x;
  TArrayOfIInterface t(4, false, false, false);
  t.SetCase(&x, 1);
  t.SetCase(&x, 3);
  Attendu a;
  // An interface has no serialised value, so after the map only the indices 1 and 3 follow.
  // Reading keeps those slots occupied but null, which is why callers must not take an occupied
  // slot as proof of a usable pointer.
  a.entete(false, 4, true, false, 4, false).i(2).bs({0, 1, 0, 1}).i(1).i(3);
  ASSERT_EQ(Serialiser(t), a.o);
  Lecteur l(a.o);
  TArrayOfIInterface lu{TVierge{}};
  lu.Lire(l.f, nullptr);
  EXPECT_EQ(lu.NombreElements(), 2);
  EXPECT_FALSE(lu.CaseVide(3));
  EXPECT_EQ(lu.GetCase(3), nullptr);
}

// A class reference is written as its name and looked up again when read. A name that finds no
// class is not an error: the slot stays occupied and holds null, so the element count still
// matches the stream.
TEST(TableauSerialise, ClassesParNomEtInconnueRelueVide) {
  TArrayOfClasses t(4, false, false, false);
  t.Ajouter(&TArrayOfInteger::Classe());
  Attendu a;
  a.entete(false, 4, true, false, 4, false).i(1).bs({1, 0, 0, 0}).i(0).s("TArrayOfInteger");
  ASSERT_EQ(Serialiser(t), a.o);
  Attendu inconnue;
  inconnue.entete(false, 4, true, false, 4, false).i(1).bs({1, 0, 0, 0}).i(0).s("TPasUneClasse");
  Lecteur l(inconnue.o);
  TArrayOfClasses lu{TVierge{}};
  lu.Lire(l.f, nullptr);
  EXPECT_EQ(lu.NombreElements(), 1);
  EXPECT_EQ(lu.GetCase(0), nullptr);
}

TEST(TableauSerialise, ChainesEtDoublesSelonLeFormatter) {
  // With a page size of 1 the occupancy map is a single byte, which is why b(true) can stand for
  // it here.
  TArrayOfString s(1, false, false, false);
  s.Ajouter("ab");
  Attendu as;
  as.entete(false, 1, true, false, 1, false).i(1).b(true).i(0).s("ab");
  EXPECT_EQ(Serialiser(s), as.o);
  TArrayOfSingle f(1, false, false, false);
  f.Ajouter(1.5f);
  Attendu af;  // a single travels widened to a double: 1.5 = 3FF8000000000000
  af.entete(false, 1, true, false, 1, false).i(1).b(true).i(0).bs({0, 0, 0, 0, 0, 0, 0xF8, 0x3F});
  EXPECT_EQ(Serialiser(f), af.o);
}

// Counts read from a stream are bounded before anything is allocated.
TEST(TableauSerialise, FluxHostileRefuseSansAllouer) {
  struct Cas {
    const char* nom;
    Octets octets;
  };
  // Each row contradicts itself in one way. For instance, the first announces 0x7FFFFFF0 slots
  // with no map bytes behind them, and the third announces 3 slots for a page size of 0x40000000,
  // which is not a whole number of pages. The last four have a plausible size, so only comparing
  // the map, the count and the indices can reject them.
  const Cas cas[] = {
      {"slots beyond the bytes", Attendu().entete(false, 0x7FFFFFF0, true, false, 16, false).i(0).o},
      {"page size zero", Attendu().entete(false, 0, true, false, 0, false).i(0).o},
      {"capacity not whole pages", Attendu().entete(false, 3, true, false, 0x40000000, false).i(0).bs({0, 0, 0}).o},
      {"count above the slots", Attendu().entete(false, 1, true, false, 1, false).i(5).b(false).o},
      {"index outside the slots", Attendu().entete(false, 1, true, false, 1, false).i(1).b(true).i(0x7FFFFFFE).i(1).o},
      {"page size beyond the bound", Attendu().entete(false, 0, true, false, 0x40000000, false).i(0).o},
      // The map and the count must agree: a slot marked and never written
      // would read as a phantom element.
      {"count below the map", Attendu().entete(false, 2, true, false, 2, false).i(1).bs({1, 1}).i(0).i(5).o},
      {"count above the map",
       Attendu().entete(false, 2, true, false, 2, false).i(2).bs({1, 0}).i(0).i(5).i(1).i(6).o},
      {"index of an empty slot", Attendu().entete(false, 2, true, false, 2, false).i(1).bs({1, 0}).i(1).i(6).o},
      {"same slot twice", Attendu().entete(false, 2, true, false, 2, false).i(2).bs({1, 1}).i(0).i(5).i(0).i(6).o},
  };
  for (const Cas& c : cas) {
    Lecteur l(c.octets);
    TArrayOfInteger lu{TVierge{}};
    EXPECT_THROW(lu.Lire(l.f, nullptr), EReadError) << c.nom;
    // The limit of 16 leaves room for the rows with one or two slots, whose storage may exist
    // before the mismatch is found. It still fails if one of the huge announced sizes was
    // honoured.
    EXPECT_LE(lu.NombreTotalElements(), 16) << c.nom;
  }
}

// A sorted array that is not Dynamique keeps the hole a removal leaves: read
// back it is still sorted, and written again it gives the same bytes.
TEST(TableauSerialise, TrieAvecUnTrouReluEtReecritALIdentique) {
  TArrayOfInteger t(4, false, false, false);
  t.SetToujoursTrie(true);
  for (int v : {10, 20, 30}) t.Ajouter(v);
  // Because the array is not dynamic, the values 20 and 30 stay in slots 1 and 2 and slot 0
  // becomes a hole, giving the map 0, 1, 1, 0.
  t.Supprimer(0, false);
  Octets o = Attendu().entete(false, 4, true, true, 4, false).i(2).bs({0, 1, 1, 0}).i(1).i(20).i(2).i(30).o;
  ASSERT_EQ(Serialiser(t), o);
  Lecteur l(o);
  TArrayOfInteger lu{TVierge{}};
  lu.Lire(l.f, nullptr);
  EXPECT_TRUE(lu.ToujoursTrie());
  EXPECT_EQ(lu.NombreElements(), 2);
  // Comparing the bytes of the second writing checks the positions as well as the values. A reader
  // that added the elements back in sorted order would close the hole and produce the map 1, 1, 0,
  // 0.
  EXPECT_EQ(Serialiser(lu), o);
}

// The stream announces two elements but ends after the pair (0, 4). Running out of bytes at this
// point does not throw, unlike the contradictory streams above: slot 1 keeps the occupied mark
// from the map and the empty value 0.
TEST(TableauSerialise, FluxCourtGardeLesValeursVides) {
  Octets o = Attendu().entete(false, 2, true, false, 2, false).i(2).bs({1, 1}).i(0).i(4).o;
  Lecteur l(o);
  TArrayOfInteger lu{TVierge{}};
  lu.Lire(l.f, nullptr);
  EXPECT_EQ(lu.GetCase(0), 4);
  EXPECT_EQ(lu.GetCase(1), 0);
  EXPECT_EQ(lu.NombreElements(), 2);
}

TEST(TableauSerialise, PagineEcritSesPagesCommeObjets) {
  TPagedArrayOfInteger t(2, true, false, false);
  // With two slots to a page, index 3 falls in page 3 / 2 = 1 at local slot 3 % 2 = 1. Page 0 has
  // to exist before it, but holds nothing and is written with 0 slots.
  t.SetCase(6, 3);
  Attendu page0, page1;
  page0.s("TArrayOfInteger").s("NIL").entete(false, 0, true, false, 2, true).i(0);
  page1.s("TArrayOfInteger").s("NIL").entete(false, 2, true, false, 2, true).i(1).bs({0, 1}).i(1).i(6);
  Attendu a;
  // In the paged shape the slot count is written as 0 and the last header integer is the number of
  // pages, not of elements. Each page then follows as a complete object with its class name and
  // its own header.
  a.entete(false, 0, true, false, 2, true).i(2);
  a.o.insert(a.o.end(), page0.o.begin(), page0.o.end());
  a.o.insert(a.o.end(), page1.o.begin(), page1.o.end());
  ASSERT_EQ(Serialiser(t), a.o);

  Lecteur l(a.o);
  TPagedArrayOfInteger lu{TVierge{}};
  lu.Lire(l.f, nullptr);
  EXPECT_EQ(lu.NombrePages(), 2);
  EXPECT_EQ(lu.GetCase(3), 6);
  EXPECT_TRUE(lu.CaseVide(2));
}

TEST(TableauSerialise, PagineRefuseUnePageDUnAutreType) {
  // The page is well formed and empty, so its class name is the only reason for refusal. Accepting
  // it would put a page of strings where the integer code expects its own type.
  Attendu a;
  a.entete(false, 0, true, false, 2, true).i(1).s("TArrayOfString").s("NIL").entete(false, 0, true, false, 2, true).i(0);
  Lecteur l(a.o);
  TPagedArrayOfInteger lu{TVierge{}};
  EXPECT_THROW(lu.Lire(l.f, nullptr), EReadError);
}

TEST(TableauSerialise, FixeEcritSesCasesExactes) {
  TFixedArrayOfBooleen t(3, false, false);
  t.SetCase(true, 1);
  Attendu a;
  // A fixed array marks its slots as occupied from the start, so the two that were never set are
  // written too, with False. The slot count and maximum are both 3, while the page size is 32: the
  // whole-pages rule does not bind this shape.
  a.entete(false, 3, true, false, 32, false, 0, 3).i(3).bs({1, 1, 1}).i(0).b(false).i(1).b(true).i(2).b(false);
  ASSERT_EQ(Serialiser(t), a.o);
  Lecteur l(a.o);
  TFixedArrayOfBooleen lu{TVierge{}};
  lu.Lire(l.f, nullptr);
  EXPECT_EQ(lu.NombreTotalElements(), 3);
  EXPECT_TRUE(lu.GetCase(1));
}

TEST(TableauSerialise, ObjetsEcritsParLeLecteurDObjets) {
  // The stream identifies the element by class name, so the class must be registered before
  // reading can build it.
  EnregistrerClasse(TValeurTest::Classe());
  const std::int32_t avant = TValeurTest::Vivantes;
  {
    TArrayOfTObject t(2, false, true, false);
    t.Ajouter(new TValeurTest(42));
    Attendu a;
    a.entete(true, 2, true, false, 2, false).i(1).bs({1, 0}).i(0).s("TValeurTest").s("NIL").i(42);
    ASSERT_EQ(Serialiser(t), a.o);
    Lecteur l(a.o);
    TArrayOfTObject lu{TVierge{}};
    lu.Lire(l.f, nullptr);
    EXPECT_EQ(dynamic_cast<TValeurTest*>(lu.GetCase(0))->Valeur, 42);
  }
  EXPECT_EQ(TValeurTest::Vivantes, avant);
}

// An array of objects framed as an object, one element in slot 0 of two: the
// plain or fixed shape, or the paged one with a plain array as its only page.
enum class Forme { Plain, Pagine, Fixe };

const char* NomForme(Forme forme) {
  return forme == Forme::Plain ? "plain" : forme == Forme::Pagine ? "paged" : "fixed";
}

// Builds the stream by hand so that the owning flag can be chosen independently of the elements.
// In the paged form the flag goes in the outer header alone and the page is written as not owning,
// so a test of paged ownership depends on the outer array. The caller supplies the element already
// framed with its class name.
Octets TableauDUnObjet(Forme forme, bool liberer, const Octets& element) {
  const bool pagine = forme == Forme::Pagine;
  Attendu a;
  // The outer array announces 0 slots and 1 page; the two slots and the element belong to the page
  // written next.
  if (pagine) a.s("TPagedArrayOfTObject").s("NIL").entete(liberer, 0, true, false, 2, true).i(1);
  a.s(forme == Forme::Fixe ? "TFixedArrayOfTObject" : "TArrayOfTObject").s("NIL");
  a.entete(pagine ? false : liberer, 2, true, false, 2, pagine).i(1).bs({1, 0}).i(0);
  a.o.insert(a.o.end(), element.begin(), element.end());
  return a.o;
}

constexpr Forme kFormes[] = {Forme::Plain, Forme::Pagine, Forme::Fixe};

// Objects a reader builds have no other holder: the array that read them owns
// them, whatever its stream says and whatever its shape, or nothing ever
// frees them.
TEST(TableauSerialise, ObjetsLusPossedesMemeQuandLeFluxDitLeContraire) {
  EnregistrerClasse(TValeurTest::Classe());
  const Octets element = Attendu().s("TValeurTest").s("NIL").i(42).o;
  for (Forme forme : kFormes) {
    const std::int32_t avant = TValeurTest::Vivantes;
    {
      Lecteur l(TableauDUnObjet(forme, false, element));
      // LireObjet returns a raw pointer that the caller must delete, and its argument is the base
      // class the result has to descend from. Going through it, rather than calling Lire on a
      // local array, lets one loop cover the three shapes.
      std::unique_ptr<TObject> lu(l.f.LireObjet(TCustomArray::Classe()));
      auto& tableau = dynamic_cast<TCustomArrayOf<ElementsObjet>&>(*lu);
      // The stream was built with the owning flag False, so True here can only come from the array
      // having read its objects itself.
      EXPECT_TRUE(tableau.LibererElements()) << NomForme(forme);
      EXPECT_EQ(dynamic_cast<TValeurTest*>(tableau.GetElement(0))->Valeur, 42) << NomForme(forme);
    }
    EXPECT_EQ(TValeurTest::Vivantes, avant) << NomForme(forme);
  }
}

// Owning, the fixed shape frees as the plain one does: the element a slot
// loses to another, and every element when emptied.
TEST(TableauFixe, ObjetsPossedesLiberesAuRemplacementEtAuVidage) {
  const std::int32_t avant = TValeurTest::Vivantes;
  TFixedArrayOfTObject t(2, true, false);
  t.SetCase(new TValeurTest(1), 0);
  t.SetCase(new TValeurTest(2), 1);
  // Slot 0 already holds the object made with 1, which is freed as the new one takes its place.
  // Three were built and two remain, hence avant + 2.
  t.SetCase(new TValeurTest(3), 0);
  EXPECT_EQ(TValeurTest::Vivantes, avant + 2);
  t.Vider();
  EXPECT_EQ(TValeurTest::Vivantes, avant);
  EXPECT_EQ(t.NombreTotalElements(), 0);
}

// A value sent as temporary comes back handed to the collector by its own
// reader; the array that adopts it takes it back first, or the next pass
// frees it under the array, which frees it again.
TEST(TableauSerialise, ObjetLuTemporaireReprisAuRamasseMiettes) {
  EnregistrerClasse(TValeurTemporaire::Classe());
  // The final True is the temporary mark, which follows the value 7 in the stream.
  const Octets element = Attendu().s("TValeurTemporaire").s("NIL").i(7).b(true).o;
  for (Forme forme : kFormes) {
    const std::int32_t avant = TValeurTest::Vivantes;
    {
      Lecteur l(TableauDUnObjet(forme, true, element));
      std::unique_ptr<TObject> lu(l.f.LireObjet(TCustomArray::Classe()));
      // The pass runs while the array still holds the object, which is the moment at which an
      // element left with the collector would disappear.
      TSingletonRamasseMiettes::Executer();
      // This stops the test on failure, because the cast below would otherwise read an object that
      // has been freed.
      ASSERT_EQ(TValeurTest::Vivantes, avant + 1) << NomForme(forme);
      auto& tableau = dynamic_cast<TCustomArrayOf<ElementsObjet>&>(*lu);
      EXPECT_EQ(dynamic_cast<TValeurTest*>(tableau.GetElement(0))->Valeur, 7) << NomForme(forme);
    }
    EXPECT_EQ(TValeurTest::Vivantes, avant) << NomForme(forme);
  }
}

// An array that holds one class of objects names it to its reader, so that an
// element of any other class is refused before it is built.
class TTableauDeTemporaires : public TArrayOfTObject {
 public:
  using TArrayOfTObject::TArrayOfTObject;
  // Narrows the element class, which Lire compares with the class named in the stream. Inheriting
  // the constructors above keeps the TVierge form that the reading test uses.
  const TClass& ClasseElements() const override { return TValeurTemporaire::Classe(); }
};

TEST(TableauSerialise, ElementDUneAutreClasseRefuseSansEtreConstruit) {
  EnregistrerClasse(TValeurTest::Classe());
  // The count of constructions is compared rather than the count of live objects. An element built
  // and then destroyed during the refusal would leave the live count unchanged and go unnoticed.
  const std::int32_t construites = TValeurTest::Construites;
  Octets o = Attendu().entete(true, 2, true, false, 2, false).i(1).bs({1, 0}).i(0).s("TValeurTest").s("NIL").i(4).o;
  Lecteur l(o);
  TTableauDeTemporaires lu{TVierge{}};
  EXPECT_THROW(lu.Lire(l.f, nullptr), EClasseInconnue);
  EXPECT_EQ(TValeurTest::Construites, construites);
}

// A paged array counts pages times page size slots, both from the stream: the
// page size is bounded and the product must stay a 32-bit count.
TEST(TableauSerialise, PagineFluxHostileRefuse) {
  const Octets page = Attendu().s("TArrayOfInteger").s("NIL").entete(false, 0, true, false, 2, true).i(0).o;
  Attendu grande;
  grande.entete(false, 0, true, false, 0x40000000, true).i(0);
  // This is the smallest page count whose product with the largest page size no longer fits. With
  // a limit of 10 and pages of 4, 10 / 4 + 1 = 3 pages, and 3 * 4 = 12 is too many where 2 * 4 = 8
  // would fit.
  const std::int32_t trop = INT32_MAX / TCustomArray::kElementsParPageLusMaximum + 1;
  Attendu nombreuses;
  nombreuses.entete(false, 0, true, false, TCustomArray::kElementsParPageLusMaximum, true).i(trop);
  // The announced pages are really present in the stream, so the refusal has to come from the
  // total number of slots and not from missing bytes.
  for (std::int32_t p = 0; p < trop; ++p) nombreuses.o.insert(nombreuses.o.end(), page.begin(), page.end());
  for (const Octets* o : {&grande.o, &nombreuses.o}) {
    Lecteur l(*o);
    TPagedArrayOfInteger lu{TVierge{}};
    EXPECT_THROW(lu.Lire(l.f, nullptr), EReadError) << o->size();
    EXPECT_EQ(lu.NombrePages(), 0);
  }
}

// ---------------------------------------------------------------------------
TEST(TableauTrace, UnEntierDonneLesHuitOptionsPuisSonBloc) {
  TArrayOfInteger t(16, false, false, false);
  t.Ajouter(5);
  TCustomTraceur traceur;
  EXPECT_EQ(t.Tracer(false, &traceur),
            "TArrayOfInteger\r\n"
            "  LibererElements = False\r\n"
            "  Dynamique = False\r\n"
            "  AvecDoublons = True\r\n"
            "  ToujoursTrie = False\r\n"
            "  TriInverse = False\r\n"
            "  ElementsParPage = 16\r\n"
            "  NombreTotalElements = 16\r\n"
            "  NombreElements = 1\r\n"
            "  INTEGER\r\n"
            "    Valeur = 5\r\n");
  // The tracer is shared by nested calls and carries the indentation level, so whoever raises it
  // must lower it again or later traces would shift to the right.
  EXPECT_EQ(traceur.Niveau(), 0);
}

TEST(TableauTrace, InterrupteurParITracableEtTexteTrace) {
  TArrayOfString t(4, false, false, false);
  t.Ajouter("x");
  ITracable* tracable = Supports<ITracable>(static_cast<TObject*>(&t));
  ASSERT_NE(tracable, nullptr);
  EXPECT_EQ(tracable->TexteTrace(), "") << "the interface asks without detail";
  EXPECT_NE(t.TexteTrace(true).find("    Valeur = x\r\n"), String::npos);
  // The switch set through the interface acts on the array itself. Once off, even TracerContenu
  // called with detail returns an empty text.
  tracable->SetTraceActive(false);
  EXPECT_FALSE(t.GetTraceActive());
  TCustomTraceur traceur;
  EXPECT_EQ(t.TracerProprietes(&traceur), "");
  EXPECT_EQ(t.TracerContenu(true, &traceur), "");
}

// Types with nothing to show print their name alone. Dates count days, with 2.0 giving 01/01/1900,
// so day 0 is 30/12/1899. The fraction is the time of day, so .5 prints 12:00:00, and a whole
// number prints the date without a time.
TEST(TableauTrace, LignesDesTypesSansValeurOuAvecClasse) {
  TCustomTraceur traceur;
  EXPECT_EQ(ElementsInterface::Tracer(nullptr, false, &traceur), "IInterface\r\n");
  EXPECT_EQ(ElementsClasse::Tracer(&TArrayOfInteger::Classe(), false, &traceur),
            "TClass\r\n  Classe = TArrayOfInteger\r\n");
  EXPECT_EQ(ElementsBooleen::Tracer(true, false, &traceur), "Booleen\r\n  Valeur = True\r\n");
  EXPECT_EQ(ElementsDateHeure::Tracer(45000.5, false, &traceur), "TDateTime\r\n  Valeur = 15/03/2023 12:00:00\r\n");
  EXPECT_EQ(ElementsDateHeure::Tracer(2.0, false, &traceur), "TDateTime\r\n  Valeur = 01/01/1900\r\n");
}

// ---------------------------------------------------------------------------
TEST(TableauPagine, SetCaseLoinCreeLesPagesEtLesRangsSuivent) {
  TPagedArrayOfInteger t(4, true, false, false);
  // Index 9 with four slots to a page lies in page 9 / 4 = 2, so pages 0 to 2 are created, making
  // 12 slots for a single element. Ranks count elements and skip holes, which makes rank 0
  // correspond to index 9.
  t.SetCase(1, 9);
  EXPECT_EQ(t.NombrePages(), 3);
  EXPECT_EQ(t.NombreTotalElements(), 12);
  EXPECT_EQ(t.NombreElements(), 1);
  EXPECT_EQ(t.PremiereCaseVide(), 0);
  EXPECT_EQ(t.RangVersIndice(0), 9);
  EXPECT_EQ(t.IndiceVersRang(9), 0);
  // The search starts after the given index: 9 is occupied, so the answer is 10.
  EXPECT_EQ(t.CaseVideSuivante(8), 10);
  // Removing the only element leaves three empty pages, and a dynamic array gives them all back.
  t.Supprimer(9, true);
  EXPECT_EQ(t.NombrePages(), 0);
}

TEST(TableauPagine, RangAuDelaDuNombreDevientUnAjout) {
  TPagedArrayOfInteger t(4, false, false, false);
  for (int v : {1, 2, 3}) t.Ajouter(v);
  // Three elements have the ranks 0 to 2, so rank 3 has no index yet. Inserting at that rank is
  // still accepted and fills the next slot, 3.
  EXPECT_EQ(t.RangVersIndice(3), -1);
  t.Inserer(4, 3, false);
  EXPECT_EQ(t.GetCase(3), 4);
  // The single page is full at this point. Inserting at the front pushes the last value across the
  // page boundary, so a second page appears and the values read 0 to 4 by rank.
  t.Inserer(0, 0, false);
  EXPECT_EQ(t.NombrePages(), 2);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(t.GetElement(r), r);
  EXPECT_TRUE(t.SupprimerPosition(0, false));
  for (int r = 0; r < 4; ++r) EXPECT_EQ(t.GetElement(r), r + 1);
}

TEST(TableauPagine, CapaciteAuDelaDeTrenteEtUnBitsRefusee) {
  // Capacity is counted in whole pages. Holding 0x7FFFFFFF slots, or reaching index 0x7FFFFFFF,
  // takes two pages of 0x40000000, which is 0x80000000 slots and one more than a signed 32-bit
  // count can express. The check must come before any page is created, as the page counts of 0
  // confirm.
  TPagedArrayOfInteger t(0x40000000, false, false, false);
  EXPECT_THROW(t.SetNombreTotalElements(0x7FFFFFFF), EListError);
  EXPECT_EQ(t.NombrePages(), 0);
  EXPECT_THROW(t.SetCase(1, 0x7FFFFFFF), EListError);
  EXPECT_EQ(t.NombrePages(), 0);
}

// Emptying an owning paged array visits its elements, not every slot of every
// page: a short stream can announce many large empty pages.
class TPagineCompte : public TPagedArrayOfTObject {
 public:
  using TPagedArrayOfTObject::TPagedArrayOfTObject;
  bool CaseVide(std::int32_t i) const override {
    ++visites;
    return TPagedArrayOfTObject::CaseVide(i);
  }
  // Mutable because CaseVide is const. The counter sees only calls made through the virtual
  // method.
  mutable std::int64_t visites = 0;
};

TEST(TableauPagine, ViderNeParcourtPasLesPagesVides) {
  const Octets page = Attendu().s("TArrayOfTObject").s("NIL").entete(false, 0, true, false, 2, true).i(0).o;
  Attendu a;
  // The outer header announces the largest page size for 200 pages, while the pages themselves
  // contain no slot. A scan of slots would make 200 times the allowed number of visits.
  a.entete(true, 0, true, false, TCustomArray::kElementsParPageLusMaximum, true).i(200);
  for (int p = 0; p < 200; ++p) a.o.insert(a.o.end(), page.begin(), page.end());
  Lecteur l(a.o);
  TPagineCompte t{TVierge{}};
  t.Lire(l.f, nullptr);
  ASSERT_EQ(t.NombrePages(), 200);
  t.Vider();
  EXPECT_EQ(t.NombrePages(), 0);
  EXPECT_LT(t.visites, TCustomArray::kElementsParPageLusMaximum);
}

// Closing the holes of a paged array moves each element once: closing them one
// at a time moved every later slot for each hole, and a stream may choose a
// page size that leaves tens of thousands of holes between two elements.
TEST(TableauPagine, CompacterDeplaceChaqueElementUneFois) {
  constexpr std::int32_t kParPage = 4096;
  TObject* a = Echantillon<ElementsObjet>::A();
  TObject* b = Echantillon<ElementsObjet>::B();
  for (bool dynamique : {true, false}) {
    TPagineCompte t(kParPage, dynamique, false, false);
    t.SetCase(a, 3);
    // Index 8197 puts the second element in the third page, with 8196 holes in front of it once
    // the first element is counted out.
    t.SetCase(b, 2 * kParPage + 5);
    // Reset so that visits made while filling the array are not charged to Compacter.
    t.visites = 0;
    t.Compacter();
    ASSERT_EQ(t.NombreElements(), 2) << dynamique;
    EXPECT_EQ(t.GetCase(0), a) << dynamique;
    EXPECT_EQ(t.GetCase(1), b) << dynamique;
    EXPECT_TRUE(t.CaseVide(2)) << dynamique;
    // A dynamic array drops the pages left empty; another keeps its slots.
    EXPECT_EQ(t.NombrePages(), dynamique ? 1 : 3) << dynamique;
    EXPECT_LT(t.visites, kParPage) << dynamique;
  }
}

// The 52 slots start occupied with the value 0. Removing one leaves a hole in place instead of
// shifting the rest, so the count drops to 51 and setting slot 10 brings it back. With no hole
// left, Ajouter grows the array by one slot and returns the new index, 52.
TEST(TableauFixe, CinquanteDeuxCasesOccupeesAZero) {
  TFixedArrayOfInteger t(52, false, false);
  EXPECT_EQ(t.NombreTotalElements(), 52);
  EXPECT_EQ(t.NombreElements(), 52);
  EXPECT_EQ(t.NombreMaximum(), 52);
  EXPECT_EQ(t.GetElement(51), 0);
  t.Supprimer(10, true);
  EXPECT_EQ(t.NombreElements(), 51);
  EXPECT_TRUE(t.CaseVide(10));
  t.SetCase(7, 10);
  EXPECT_EQ(t.GetCase(10), 7);
  EXPECT_EQ(t.NombreElements(), 52);
  EXPECT_EQ(t.Ajouter(3), 52);
  EXPECT_EQ(t.NombreTotalElements(), 53);
  EXPECT_EQ(t.NombreElements(), 53);
}

// Vider depends on ownership even for integers. Without it the slots stay and their values return
// to 0; with it the slots themselves are dropped. Code that relies on a fixed size after emptying
// needs the first form.
TEST(TableauFixe, ViderSelonLaPossession) {
  TFixedArrayOfInteger garde(52, false, false), libere(52, true, false);
  garde.SetCase(4, 3);
  garde.Vider();
  libere.Vider();
  EXPECT_EQ(garde.NombreElements(), 52);
  EXPECT_EQ(garde.GetCase(3), 0);
  EXPECT_EQ(libere.NombreTotalElements(), 0);
}

// Every slot of a fixed array counts as occupied, the one a growth adds too:
// opening a gap shifted the last element one slot past the storage.
struct CasInsertionPleine {
  const char* nom;
  bool fixe;
  void (*operation)(TArrayOfInteger&);
  std::vector<std::int32_t> attendu;  // the slots, -1 for a hole
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the structure.
void PrintTo(const CasInsertionPleine& c, std::ostream* os) { *os << c.nom; }

class InsertionDansUnTableauPlein : public ::testing::TestWithParam<CasInsertionPleine> {};

TEST_P(InsertionDansUnTableauPlein, NEcritPasApresLaDerniereCase) {
  const CasInsertionPleine& c = GetParam();
  // Both shapes can be held by the plain type because the fixed array descends from it, so the
  // same operations run on either one.
  std::unique_ptr<TArrayOfInteger> t(c.fixe ? new TFixedArrayOfInteger(4, false, false)
                                            : new TArrayOfInteger(4, false, false, false));
  // Slots 0 to 3 receive 1 to 4. The values never reach -1, which leaves it free to represent a
  // hole in the list built below.
  for (std::int32_t i = 0; i < 4; ++i) t->SetCase(i + 1, i);
  c.operation(*t);
  std::vector<std::int32_t> cases;
  for (std::int32_t i = 0; i <= t->DernierIndice(); ++i) cases.push_back(t->CaseVide(i) ? -1 : t->GetCase(i));
  EXPECT_EQ(cases, c.attendu);
  // For the fixed shape, slots and elements must both equal the length of the expected list. The
  // plain row expects a hole in its list, so that equality does not apply to it.
  if (c.fixe) {
    EXPECT_EQ(t->NombreTotalElements(), std::int32_t(c.attendu.size()));
    EXPECT_EQ(t->NombreElements(), std::int32_t(c.attendu.size()));
  }
}

// The destination of Deplacer counts slots as they stand before the move. Moving slot 0 to 3 in 1,
// 2, 3, 4 places the 1 just before the 4, and closing slot 0 brings it to slot 2: 2, 3, 1, 4.
INSTANTIATE_TEST_SUITE_P(
    TableauFixe, InsertionDansUnTableauPlein,
    ::testing::Values(
        CasInsertionPleine{"Inserer", true, [](TArrayOfInteger& t) { t.Inserer(9, 1, true); }, {1, 9, 2, 3, 4}},
        CasInsertionPleine{"InsererAvantLaDerniere", true, [](TArrayOfInteger& t) { t.Inserer(9, 3, true); },
                           {1, 2, 3, 9, 4}},
        CasInsertionPleine{"Deplacer", true, [](TArrayOfInteger& t) { t.Deplacer(0, 3, true); }, {2, 3, 1, 4}},
        CasInsertionPleine{"AjouterTrie", true,
                           [](TArrayOfInteger& t) {
                             // The values are already ascending, so turning the sort on moves
                             // nothing. The 0 added next belongs at the front and shifts the four
                             // others.
                             t.SetToujoursTrie(true);
                             t.Ajouter(0);
                           },
                           {0, 1, 2, 3, 4}},
        // The plain shape's own primitive, called on a full array, grows first.
        CasInsertionPleine{"InsererCasePlain", false, [](TArrayOfInteger& t) { t.InsererCase(1); },
                           {1, -1, 2, 3, 4}}),
    [](const ::testing::TestParamInfo<CasInsertionPleine>& info) { return std::string(info.param.nom); });

TEST(TableauIterateur, SauteLesTrousEtRendLaValeurVideAvantLeDebut) {
  TArrayOfString t(4, false, false, false);
  t.SetCase("a", 0);
  t.SetCase("b", 2);
  // The caller owns the iterator. It is declared after the array and so is destroyed before it.
  std::unique_ptr<TIterateurArrayOfString> it(t.CreerIterateur());
  // An iterator starts before the first element, so Suivant must succeed once before Courant means
  // anything. Until then Courant gives the empty value of the type instead of failing.
  EXPECT_EQ(it->Courant(), "");
  ASSERT_TRUE(it->Suivant());
  EXPECT_EQ(it->Courant(), "a");
  ASSERT_TRUE(it->Suivant());
  EXPECT_EQ(it->Courant(), "b");
  EXPECT_FALSE(it->Suivant());
}

// ---------------------------------------------------------------------------
TEST(ElementsTableau, ChainesSansCasseRefuseesEnDoublon) {
  TArrayOfString t(4, false, false, false);
  t.SetAvecDoublons(false);
  t.Ajouter("ABC");
  EXPECT_EQ(t.Ajouter("abc"), -1);
  TArrayOfWideString w(4, false, false, false);
  w.SetAvecDoublons(false);
  w.Ajouter(u"\u00c9T\u00c9");
  EXPECT_EQ(w.Ajouter(u"\u00e9t\u00e9"), -1);
}

// Doubles use a fixed margin: a gap of 5e-10 is equal, gaps of 2e-9 and 5e-7 are not, whatever the
// size of the numbers. Reals scale theirs: 5e-7 is equal beside 1000000, yet 5e-10 differs beside
// 0.1. Close to zero a purely proportional margin would vanish, and the last row shows that -1e-13
// and 1e-13 still count as equal.
TEST(ElementsTableau, TolerancesDesFlottants) {
  struct Cas {
    double a, b;
    std::int8_t doubles, reels;
  };
  const Cas cas[] = {
      {0.1, 0.1000000005, 0, -1},
      {0.1, 0.100000002, -1, -1},
      {1000000, 1000000.0000005, -1, 0},
      {0.5, 0.5000001, -1, -1},
      {-1e-13, 1e-13, 0, 0},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(ElementsDouble::Comparer(c.a, c.b, 0, 0), c.doubles) << c.a << " " << c.b;
    EXPECT_EQ(ElementsReal::Comparer(c.a, c.b, 0, 0), c.reels) << c.a << " " << c.b;
  }
  // Dates have no margin at all, so a gap of 1e-12 already orders them.
  EXPECT_EQ(ElementsDateHeure::Comparer(1.0, 1.0 + 1e-12, 0, 0), -1);
  // The comparison must be unsigned: read as a signed number, 0x80000000 would be negative and
  // sort before 1.
  EXPECT_EQ(ElementsCardinal::Comparer(1, 0x80000000u, 0, 0), -1);
}

TEST(ElementsTableau, OrdreDuTexteLocal) {
  struct Cas {
    const char* a;
    const char* b;
    std::int8_t attendu;
  };
  // Letters follow the alphabet, not their codes, so Z comes after a. Digits are compared one by
  // one, which puts 10 before 9. A hyphen inside a word counts only to break a tie: co-op sorts
  // next to coop, just after it and before cop.
  const Cas cas[] = {
      {"abc", "ABC", 0},   {"a", "B", -1},       {"Z", "a", 1},      {"10", "9", -1},  {"9", "a", -1},
      {"-", "0", -1},      {"coop", "co-op", -1}, {"co-op", "cop", -1}, {"", "a", -1}, {"ab", "abc", -1},
  };
  for (const Cas& c : cas) EXPECT_EQ(ComparerTexteLocaleSansCasse(String(c.a), String(c.b)), c.attendu) << c.a << " " << c.b;
  // An accent also only breaks ties: é sorts after e but before f, although its character code is
  // higher than that of f.
  EXPECT_EQ(ComparerTexteLocaleSansCasse("e"_cp, "é"_cp), -1);
  EXPECT_EQ(ComparerTexteLocaleSansCasse("é"_cp, "f"_cp), -1);
  EXPECT_EQ(ComparerTexteLocaleSansCasse("É"_cp, "é"_cp), 0);
  EXPECT_EQ(ComparerTexteLocaleSansCasse("cote"_cp, "côte"_cp), -1);
  EXPECT_EQ(ComparerTexteLocaleSansCasse("œuvre"_cp, "oeuvre"_cp), 0);  // a ligature weighs as its letters
}

TEST(ElementsTableau, DureeEcriteCommeDoubleEtRelueSansReference) {
  TObjetInterfacable x;
  TypeDureeStockee d;
  d.DepuisDouble(1.5);
  // The reference is set so that the test can show it is dropped: the output is just the eight
  // bytes of the double 1.5.
  d.Reference = &x;
  TBinaryFormatter f;
  ElementsDuree::Ecrire(d, f, nullptr);
  EXPECT_EQ(Contenu(f), (Octets{0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
  // Writing leaves the position at the end, so it has to be moved back before the same formatter
  // can read.
  f.DefinirPosition(0);
  TypeDureeStockee lue = ElementsDuree::Lire(f, nullptr);
  EXPECT_EQ(lue.Valeur(), 1.5);
  EXPECT_EQ(lue.Reference, nullptr);
}

TEST(ModulesTableaux, ClassesEnregistreesParNom) {
  for (const char* nom : {"TArrayOfTObject", "TPagedArrayOfCardinal", "TFixedArrayOfWideString", "TArrayOfClasses",
                          "TFixedArrayOfDuree", "TPagedArrayOfTDateTime"})
    EXPECT_NE(TGestionnaireNomsDeClasse::TrouverClasse(nom), nullptr) << nom;
  // TrouverClasse answers null for a name it does not know. A stream naming one of these two array
  // classes therefore cannot be rebuilt by name.
  EXPECT_EQ(TGestionnaireNomsDeClasse::TrouverClasse("TArrayOfIInterface"), nullptr);
  EXPECT_EQ(TGestionnaireNomsDeClasse::TrouverClasse("TPagedArrayOfClasses"), nullptr);
  // This descent is what allows a fixed array to be passed wherever the plain type of the same
  // element is expected.
  EXPECT_TRUE(TFixedArrayOfInteger::Classe().InheritsFrom(TArrayOfInteger::Classe()));
  EXPECT_TRUE(TPagedArrayOfInteger::Classe().InheritsFrom(TCustomArray::Classe()));
  EXPECT_NE(TGestionnaireNomsDeClasse::TrouverClasse("TFixedArrayOfValeurHebdomadaire"), nullptr);
}

// ---------------------------------------------------------------------------
// Values per week: a fixed integer array of 52 slots.
using D = TypeDomaineHebdomadaire;

// Weeks run from 1 to 52 and map to slots 0 to 51. Assigning a value to a domain also sets the
// weeks outside it to 0, as the final lines show for weeks 1 and 10. Week 180 is reduced to 180 -
// 128 = 52 before use.
TEST(ValeurHebdomadaire, ValeursParSemaineEtParDomaine) {
  TFixedArrayOfValeurHebdomadaire v;
  EXPECT_EQ(v.ValeurSemaine(1), 0);
  v.AffecterValeurSemaines(3, D::De({1, 52}));
  EXPECT_EQ(v.SemainesAvecValeur(D::Tous()), D::De({1, 52}));
  EXPECT_EQ(v.ValeurSemaine(52), 3);
  EXPECT_EQ(v.ValeurSemaine(52 + 128), 3);  // only the low 7 bits count
  v.AffecterValeurSemaine(10, -4);
  v.AffecterValeurSemaine(53, 9);  // outside the year: ignored
  EXPECT_EQ(v.ValeurSemaine(10), -4);
  // Only values above zero count as present: week 10 holds -4 and week 20 holds 0, so week 1 alone
  // is returned.
  EXPECT_EQ(v.SemainesAvecValeur(D::De({1, 10, 20})), D::De({1}));
  v.AffecterValeurSemaines(2, D::De({20}));
  EXPECT_EQ(v.ValeurSemaine(1), 0);
  EXPECT_EQ(v.ValeurSemaine(10), 0);
  EXPECT_EQ(v.SemainesAvecValeur(D::Tous()), D::De({20}));
}

// Written as the fixed integer array it is, under its own name, and read back
// by that name with its 52 slots.
TEST(ValeurHebdomadaire, FormeSerialiseeDuTableauFixeEtRelectureParNom) {
  TFixedArrayOfValeurHebdomadaire v;
  v.AffecterValeurSemaine(2, 5);
  v.AffecterValeurSemaine(52, -1);
  Attendu a;
  a.s("TFixedArrayOfValeurHebdomadaire").s("NIL");
  // 52 is both the slot count and the maximum, and the 32 is the page size this shape writes.
  a.entete(false, 52, true, false, 32, false, 0, 52).i(52);
  for (int k = 0; k < 52; ++k) a.b(true);
  // Slot k holds week k + 1, so week 2 is found at k = 1 and week 52 at k = 51.
  for (int k = 0; k < 52; ++k) a.i(k).i(k == 1 ? 5 : k == 51 ? -1 : 0);
  TBinaryFormatter f;
  f.EcrireObjet(&v, nullptr);
  ASSERT_EQ(Contenu(f), a.o);
  f.DefinirPosition(0);
  // The class asked for is the parent, while the name in the stream selects the derived class that
  // gets built. The cast below checks that the more specific type came back.
  std::unique_ptr<TObject> objet(f.LireObjet(TFixedArrayOfInteger::Classe()));
  auto* lu = dynamic_cast<TFixedArrayOfValeurHebdomadaire*>(objet.get());
  ASSERT_NE(lu, nullptr);
  EXPECT_EQ(lu->NombreTotalElements(), 52);
  EXPECT_EQ(lu->ValeurSemaine(2), 5);
  EXPECT_EQ(lu->ValeurSemaine(52), -1);
  // Week 52 was read back as -1, so it is left out and week 2 remains alone.
  EXPECT_EQ(lu->SemainesAvecValeur(D::Tous()), D::De({2}));
}

TEST(ValeurHebdomadaire, TraceEtOperationsDuTableau) {
  TFixedArrayOfValeurHebdomadaire v;
  v.AffecterValeurSemaine(3, 8);
  TCustomTraceur traceur;
  const String trace = v.Tracer(false, &traceur);
  // Searching backwards from position 0 can match only at the very start, which makes this a test
  // that the trace begins with the derived class name.
  EXPECT_EQ(trace.rfind("TFixedArrayOfValeurHebdomadaire\r\n", 0), 0u) << trace;
  EXPECT_NE(trace.find("  NombreElements = 52\r\n"), String::npos);
  EXPECT_NE(trace.find("  INTEGER\r\n    Valeur = 8\r\n"), String::npos);
  std::int32_t position = -1;
  ASSERT_TRUE(v.Chercher(8, position));
  // Chercher reports a slot, not a week: week 3 is at position 2.
  EXPECT_EQ(position, 2);
  TFixedArrayOfValeurHebdomadaire copie;
  copie.Assigner(v, nullptr);
  EXPECT_EQ(copie.ValeurSemaine(3), 8);
  EXPECT_EQ(copie.NombreElements(), 52);
}

}  // namespace
