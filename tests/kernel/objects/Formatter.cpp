/*
 * Pins down the byte format of the formatters by writing values, comparing the bytes and reading
 * them back. Default-built formatters write to memory, where Ecrits collects the result, while
 * Lecteur feeds chosen bytes, whole, cut short or wrong, to a reading formatter. The value and
 * block tests check the lengths answered, the failure flag and the size prefix of the sized
 * formatter. The object tests use small classes and modes that leave a trace of what ran in shared
 * counters, which the FormatterObjets fixture zeroes after registering the class names that
 * reading looks up.
 */
#include "kernel/objects/Formatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/objects/CustomSerializable.h"

namespace {

using Octets = std::vector<std::uint8_t>;

// Works only on a formatter whose stream is a TMemoryStream, as the default-built ones here are:
// the cast is unchecked, so passing one opened on a file would be undefined behaviour. The bytes
// come back as a copy and outlive the formatter.
Octets Ecrits(TCustomFormatter& f) {
  auto& m = static_cast<TMemoryStream&>(f.Flux());
  return m.Octets();
}

// A formatter reading the given bytes.
template <class F = TBinaryFormatter>
struct Lecteur {
  // Writing leaves the position at the end, so it must go back to 0 or the first read would find
  // nothing left.
  explicit Lecteur(const Octets& octets) {
    flux.Write(octets.data(), std::int32_t(octets.size()));
    flux.SetPosition(0);
  }
  // Declared before f because members are built in order and destroyed in reverse: the formatter
  // receives the address of a stream that already exists and that outlives it.
  TMemoryStream flux;
  F f{&flux, false};
};

// --- Values: little-endian, no padding.
TEST(Formatter, ValeursEnPetitBoutisteSansRemplissage) {
  TBinaryFormatter f;
  f.EcrireBooleen(true);
  f.EcrireShortInt(-1);
  f.EcrireSmallInt(-2);
  f.EcrireInteger(0x01020304);
  f.EcrireInt64(-2);
  f.EcrireByte(0xAB);
  f.EcrireWord(0x1234);
  f.EcrireCardinal(0xDEADBEEF);
  f.EcrireDouble(0.5);
  f.EcrireExtended(1.0);
  f.EcrireChar('Z');
  // The eleven values take 1+1+2+4+8+1+2+4+8+10+1 = 42 bytes. Extended is the odd one: a double
  // goes out as ten bytes, eight of mantissa with an explicit leading 1 bit, then two of sign and
  // exponent, so 1.0 is mantissa 0x8000000000000000 and exponent 0x3FFF.
  const Octets attendu = {
      0x01,                                            // Boolean
      0xFF,                                            // ShortInt -1
      0xFE, 0xFF,                                      // SmallInt -2
      0x04, 0x03, 0x02, 0x01,                          // Integer
      0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // Int64 -2
      0xAB,                                            // Byte
      0x34, 0x12,                                      // Word
      0xEF, 0xBE, 0xAD, 0xDE,                          // Cardinal
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F,  // Double 0.5
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xFF, 0x3F,  // Extended 1.0
      0x5A,
  };
  EXPECT_EQ(Ecrits(f), attendu);

  Lecteur l(attendu);
  bool b = false;
  std::int8_t si = 0;
  std::int16_t sm = 0;
  std::int32_t i = 0;
  std::int64_t i64 = 0;
  std::uint8_t o = 0;
  std::uint16_t w = 0;
  std::uint32_t c = 0;
  double d = 0, e = 0;
  char ch = 0;
  EXPECT_EQ(l.f.LireBooleen(b) + l.f.LireShortInt(si) + l.f.LireSmallInt(sm) + l.f.LireInteger(i) +
                l.f.LireInt64(i64) + l.f.LireByte(o) + l.f.LireWord(w) + l.f.LireCardinal(c) + l.f.LireDouble(d) +
                l.f.LireExtended(e) + l.f.LireChar(ch),
            std::int32_t(attendu.size()));
  EXPECT_FALSE(l.f.LectureEchouee());
  EXPECT_TRUE(b);
  EXPECT_EQ(si, -1);
  EXPECT_EQ(sm, -2);
  EXPECT_EQ(i, 0x01020304);
  EXPECT_EQ(i64, -2);
  EXPECT_EQ(o, 0xAB);
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(c, 0xDEADBEEFu);
  EXPECT_EQ(d, 0.5);
  EXPECT_EQ(e, 1.0);
  EXPECT_EQ(ch, 'Z');
}

// The expected bytes follow from the 80-bit layout. For 0.1 the 53-bit mantissa of the double,
// 0x1999999999999A, shifted left by 11 gives 0xCCCCCCCCCCCCD000, hence the low bytes 00 D0. For
// -2.0 the sign bit joins exponent 0x4000 to make 0xC000.
TEST(Formatter, ExtendedDeValeursParticulieres) {
  const struct {
    double valeur;
    Octets octets;
  } cas[] = {
      {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}},
      {-2.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
      {0.1, {0x00, 0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F}},
      {INFINITY, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
  };
  for (const auto& c : cas) {
    std::uint8_t octets[10];
    DoubleVersExtended(c.valeur, octets);
    EXPECT_EQ(Octets(octets, octets + 10), c.octets) << c.valeur;
    // Exact equality is right here, since ten bytes hold more mantissa than a double and the round
    // trip loses nothing.
    EXPECT_EQ(ExtendedVersDouble(c.octets.data()), c.valeur);
  }
  // NaN stays out of the table because it never compares equal to itself, so EXPECT_EQ would fail
  // even on a correct round trip.
  std::uint8_t nan[10];
  DoubleVersExtended(std::nan(""), nan);
  EXPECT_TRUE(std::isnan(ExtendedVersDouble(nan)));
}

TEST(Formatter, ChainesLongueurPuisOctets) {
  TBinaryFormatter f;
  EXPECT_EQ(f.EcrireString("abc"), 3);
  EXPECT_EQ(f.EcrireString(""), 0);
  // The answer counts payload bytes without the four-byte length, while the length written counts
  // characters: two UTF-16 units are announced as 2 and answered as 4.
  EXPECT_EQ(f.EcrireWideString(u"\u00E9\u20AC"), 4);
  EXPECT_EQ(f.EcrireWideString(u""), 0);
  const Octets attendu = {3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0, 2, 0, 0, 0, 0xE9, 0x00, 0xAC, 0x20, 0, 0, 0, 0};
  EXPECT_EQ(Ecrits(f), attendu);

  Lecteur l(attendu);
  // The variables start non-empty so that reading an empty string is shown to clear them, not
  // merely to leave them alone.
  String s = "x", vide = "y";
  WideString w, wvide = u"z";
  EXPECT_EQ(l.f.LireString(s), 3);
  EXPECT_EQ(l.f.LireString(vide), 0);
  EXPECT_EQ(l.f.LireWideString(w), 4);
  EXPECT_EQ(l.f.LireWideString(wvide), 0);
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(vide, "");
  EXPECT_EQ(w, u"\u00E9\u20AC");
  EXPECT_EQ(wvide, u"");
}

// Strings already carry their own length, so the sized formatter must not add a second one: two
// empty strings make 4 + 4 zero bytes, not 16.
TEST(Formatter, ChaineVideEnQuatreZerosDansLeFormatteurTaille) {
  TBinaryFormatterWithSize f;
  f.EcrireString("");
  f.EcrireWideString(u"");
  EXPECT_EQ(Ecrits(f), Octets(8, 0));
}

TEST(Formatter, EntierEnFinDeFluxLaisseLaVariableEtSignaleLEchec) {
  Lecteur l(Octets{1, 2});
  std::int32_t v = 1234;
  // The answer is the number of bytes actually found, 2 of 4. The partial value is dropped rather
  // than merged into v, so a caller has to look at LectureEchouee to tell an old value from a read
  // one.
  EXPECT_EQ(l.f.LireInteger(v), 2);
  EXPECT_EQ(v, 1234);
  EXPECT_TRUE(l.f.LectureEchouee());
  Lecteur vide(Octets{});
  EXPECT_EQ(vide.f.LireInteger(v), 0);
  EXPECT_TRUE(vide.f.LectureEchouee());
}

// --- Sized blocks.
TEST(Formatter, BlocTailleEcritSaTailleAvant) {
  TBinaryFormatterWithSize f;
  const std::uint8_t donnees[3] = {7, 8, 9};
  // The answer leaves out the four bytes of the prefix, which TaillePrefixe reports separately.
  EXPECT_EQ(f.EcrireTampon(donnees, 3), 3);
  f.EcrireInteger(5);  // single values carry no size
  EXPECT_EQ(Ecrits(f), (Octets{3, 0, 0, 0, 7, 8, 9, 5, 0, 0, 0}));
  EXPECT_EQ(f.TaillePrefixe(), 4);
  TBinaryFormatter simple;
  EXPECT_EQ(simple.TaillePrefixe(), 0);
}

TEST(Formatter, BlocPlusLongSauteLeResteEtRepondSaTaille) {
  // The block announces 12 bytes for a destination of 8. The reader copies 8, skips 4 and answers
  // 12; without the skip, the next integer would be read from bytes 9 to 12 instead of 0x2A.
  Octets octets = {12, 0, 0, 0};
  for (int i = 1; i <= 12; ++i) octets.push_back(std::uint8_t(i));
  octets.insert(octets.end(), {0x2A, 0, 0, 0});
  Lecteur<TBinaryFormatterWithSize> l(octets);
  std::uint8_t dest[8] = {};
  EXPECT_EQ(l.f.LireTampon(dest, 8), 12);
  EXPECT_EQ(Octets(dest, dest + 8), (Octets{1, 2, 3, 4, 5, 6, 7, 8}));
  std::int32_t suivant = 0;
  l.f.LireInteger(suivant);
  EXPECT_EQ(suivant, 42) << "the next value is the one written after the block";
}

TEST(Formatter, BlocPlusCourtLaisseLaFinDeLaDestination) {
  Lecteur<TBinaryFormatterWithSize> l(Octets{4, 0, 0, 0, 1, 2, 3, 4});
  // Filled with 9 so that untouched bytes show: the four bytes announced are copied, and the tail
  // is neither zeroed nor read from the stream.
  std::uint8_t dest[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(l.f.LireTampon(dest, 8), 4);
  EXPECT_EQ(Octets(dest, dest + 8), (Octets{1, 2, 3, 4, 9, 9, 9, 9}));
}

TEST(Formatter, BlocSansTailleLisibleRepondMoinsUn) {
  Lecteur<TBinaryFormatterWithSize> l(Octets{4, 0});
  std::uint8_t dest[4] = {};
  // With two of the four size bytes present there is no block length to answer, and -1 keeps this
  // apart from an empty block, which would answer 0.
  EXPECT_EQ(l.f.LireTampon(dest, 4), -1);
}

TEST(Formatter, FluxVideEtFluxTaille) {
  TMemoryStream vide;
  TBinaryFormatter simple;
  // The plain formatter leaves no trace of an empty stream, whereas the sized one below still
  // writes a zero size, which lets the reader find where the following stream starts.
  EXPECT_EQ(simple.EcrireFlux(vide), 0);
  EXPECT_TRUE(Ecrits(simple).empty());

  TBinaryFormatterWithSize f;
  EXPECT_EQ(f.EcrireFlux(vide), 0);
  TMemoryStream plein;
  // The position is now at the end, yet three bytes are expected below, so EcrireFlux must take
  // the whole content and not just what follows the position.
  plein.Write("xyz", 3);
  EXPECT_EQ(f.EcrireFlux(plein), 3);
  EXPECT_EQ(Ecrits(f), (Octets{0, 0, 0, 0, 3, 0, 0, 0, 'x', 'y', 'z'}));

  Lecteur<TBinaryFormatterWithSize> l(Ecrits(f));
  TMemoryStream lu0, lu;
  EXPECT_EQ(l.f.LireFlux(lu0), 0);
  EXPECT_EQ(l.f.LireFlux(lu), 3);
  EXPECT_EQ(lu.Octets(), (std::vector<std::uint8_t>{'x', 'y', 'z'}));
}

TEST(Formatter, FluxTailleTronqueLeveErreurDeLecture) {
  // Ten bytes are announced and one is there. Unlike a short integer, which only raises the flag,
  // a short stream throws, and the destination stays empty instead of keeping the lone byte.
  Lecteur<TBinaryFormatterWithSize> l(Octets{10, 0, 0, 0, 'a'});
  TMemoryStream dest;
  try {
    l.f.LireFlux(dest);
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message, "Erreur de lecture du flux");
  }
  EXPECT_EQ(dest.Size(), 0);
}

// --- Hostile and truncated streams: a read error, never a crash or a huge allocation.
TEST(Formatter, LongueursHostilesBorneesParLeFlux) {
  // The answer depends on what is wrong: a length beyond the end is cut to the 2 bytes left, a
  // negative length is answered as it is (0xFFFFFFFE is -2), and an incomplete length gives -1.
  // The failure flag is raised in each case.
  const struct {
    const char* nom;
    Octets octets;
    std::int32_t reponse;
  } cas[] = {
      {"longueur enorme, deux octets", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'}, 2},
      {"longueur negative", {0xFE, 0xFF, 0xFF, 0xFF, 'a'}, -2},
      {"longueur tronquee", {5, 0}, -1},
  };
  for (const auto& c : cas) {
    Lecteur l(c.octets);
    String s = "avant";
    EXPECT_EQ(l.f.LireString(s), c.reponse) << c.nom;
    EXPECT_TRUE(l.f.LectureEchouee()) << c.nom;
    Lecteur lw(c.octets);
    WideString w;
    lw.f.LireWideString(w);
    EXPECT_TRUE(lw.f.LectureEchouee()) << c.nom;
    // At most two bytes follow the length, enough for a single UTF-16 unit, so a larger size would
    // mean the announced length had been used.
    EXPECT_LE(w.size(), 1u) << c.nom;
  }
  // The two bytes present would fill dest exactly, but the block promised more, so the read still
  // counts as failed.
  Lecteur<TBinaryFormatterWithSize> l(Octets{0xFF, 0xFF, 0xFF, 0x7F, 1, 2});
  std::uint8_t dest[2] = {};
  l.f.LireTampon(dest, 2);
  EXPECT_TRUE(l.f.LectureEchouee()) << "a block announced past the end of the stream";
}

// --- Objects.
int g_constructions = 0;
// Together with g_constructions this tells a blank creation from an ordinary one: a blank object
// skips the constructor's work but still gets its after-construction step.
int g_apresConstruction = 0;

// Holds a single integer, so its data in the stream is exactly four bytes. Ecrire and Lire must
// keep the same order, base class first, for the bytes to line up.
class TObjetEssai : public TCustomSerializable {
  VR_CLASSE(TObjetEssai, TCustomSerializable)
  explicit TObjetEssai(std::int32_t v) : valeur(v) { ++g_constructions; }
  void Ecrire(IFormatter& f, const TClass* mode) override {
    TCustomSerializable::Ecrire(f, mode);
    f.EcrireInteger(valeur);
  }
  void Lire(IFormatter& f, const TClass* mode) override {
    TCustomSerializable::Lire(f, mode);
    f.LireInteger(valeur);
  }
  void AfterConstruction() override { ++g_apresConstruction; }
  std::int32_t valeur = 0;
};
VR_CLASSE_IMPL(TObjetEssai)

class TAutreSerialisable : public TCustomSerializable {
  VR_CLASSE(TAutreSerialisable, TCustomSerializable)
  TAutreSerialisable() { ++g_constructions; }
};
VR_CLASSE_IMPL(TAutreSerialisable)

// A mode that writes the value doubled, to tell it from the plain path.
class TModeDouble : public TCustomFormatSerialisation {
  VR_CLASSE(TModeDouble, TCustomFormatSerialisation)
  void Ecrire(TObject* instance, IInterface* formatter) override {
    Supports<IFormatter>(formatter)->EcrireInteger(static_cast<TObjetEssai*>(instance)->valeur * 2);
  }
  void Lire(TObject* instance, IInterface* formatter) override {
    std::int32_t v = 0;
    Supports<IFormatter>(formatter)->LireInteger(v);
    static_cast<TObjetEssai*>(instance)->valeur = v / 2;
  }
  // The order matters: the object is created blank, filled, and only then told that construction
  // is over, so AfterConstruction sees the values read. The caller owns the result.
  TObject* CreerEtLire(const TClass& classe, IInterface* formatter) override {
    TObject* objet = classe.CreerVierge();
    Lire(objet, formatter);
    objet->AfterConstruction();
    return objet;
  }
};
VR_CLASSE_IMPL(TModeDouble)

// A mode that answers an object it does not own, as a lookup by identifier does.
TObject* g_vivant = nullptr;
class TModeVivant : public TCustomFormatSerialisation {
  VR_CLASSE(TModeVivant, TCustomFormatSerialisation)
  void Ecrire(TObject*, IInterface*) override {}
  void Lire(TObject*, IInterface*) override {}
  TObject* CreerEtLire(const TClass&, IInterface*) override { return g_vivant; }
  // Tells the reader that the object belongs to someone else, so it must not be freed when its
  // class turns out to be wrong.
  bool RendObjetVivant() const override { return true; }
};
VR_CLASSE_IMPL(TModeVivant)

class FormatterObjets : public ::testing::Test {
 protected:
  // Reading finds classes by name in a global registry that other tests may empty, so the names
  // are registered again before each test.
  void SetUp() override {
    for (const TClass* c : {&TObjetEssai::Classe(), &TAutreSerialisable::Classe(), &TModeDouble::Classe(),
                            &TModeVivant::Classe()})
      EnregistrerClasse(*c);
    g_constructions = g_apresConstruction = 0;
  }
  // Builds the expected form of a string: four length bytes, then the characters. Only the lowest
  // length byte is filled, so it holds for strings under 256 characters.
  static Octets Chaine(const std::string& s) {
    Octets r(4 + s.size(), 0);
    r[0] = std::uint8_t(s.size());
    std::copy(s.begin(), s.end(), r.begin() + 4);
    return r;
  }
  static Octets Concat(std::initializer_list<Octets> parts) {
    Octets r;
    for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
  }
};

TEST_F(FormatterObjets, AucunObjetEcritNil) {
  TBinaryFormatter f;
  f.EcrireObjet(nullptr, nullptr);
  // A missing object is the string NIL alone, with no mode name or data after it.
  EXPECT_EQ(Ecrits(f), (Octets{0x03, 0x00, 0x00, 0x00, 0x4E, 0x49, 0x4C}));
  Lecteur l(Ecrits(f));
  EXPECT_EQ(l.f.LireObjet(TObject::Classe()), nullptr);
}

// The object of another class is refused, and left to its owner: freeing it
// here would free it under whoever holds it.
TEST_F(FormatterObjets, ObjetVivantDUneAutreClasseRefuseSansEtreLibere) {
  auto vivant = std::make_unique<TAutreSerialisable>();
  g_vivant = vivant.get();
  TBinaryFormatter f;
  f.EcrireString("TObjetEssai");
  f.EcrireString("TModeVivant");
  Lecteur l(Ecrits(f));
  EXPECT_THROW(l.f.LireObjet(TObjetEssai::Classe()), EClasseInconnue);
  // Cleared before vivant is destroyed, so the global does not keep a dangling pointer.
  g_vivant = nullptr;
  EXPECT_EQ(vivant->ClassName(), "TAutreSerialisable");
}

TEST_F(FormatterObjets, ObjetNonSerialisableNEcritRien) {
  TBinaryFormatter f;
  TObjetInterfacable objet;
  f.EcrireObjet(&objet, nullptr);
  // Not even NIL is written, so a reader cannot tell from the stream that an object was passed
  // here.
  EXPECT_TRUE(Ecrits(f).empty());
}

TEST_F(FormatterObjets, ObjetEcritSaClasseNilPuisSesDonneesEtRelitVierge) {
  TObjetEssai objet(0x0A0B0C0D);
  TBinaryFormatter f;
  f.EcrireObjet(&objet, nullptr);
  EXPECT_EQ(Ecrits(f), Concat({Chaine("TObjetEssai"), Chaine("NIL"), {0x0D, 0x0C, 0x0B, 0x0A}}));

  // Building objet above counted one construction; zeroing the counter leaves only what the reader
  // does. g_apresConstruction needs no reset, as direct construction does not touch it.
  g_constructions = 0;
  Lecteur l(Ecrits(f));
  std::unique_ptr<TObjetEssai> lu(l.f.LireObjet<TObjetEssai>());
  ASSERT_NE(lu, nullptr);
  EXPECT_EQ(lu->valeur, 0x0A0B0C0D);
  EXPECT_EQ(g_constructions, 0) << "the constructor's work ran";
  EXPECT_EQ(g_apresConstruction, 1) << "the after-construction step did not run";
}

TEST_F(FormatterObjets, AvecUnModeLeNomDuModePuisCeQuIlChoisit) {
  TObjetEssai objet(21);
  TBinaryFormatter f;
  // The mode replaces the object's own writing: 21 goes out as 42, and the mode name in the stream
  // makes the reader pick TModeDouble again, which halves it back to 21.
  f.EcrireObjet(&objet, &TModeDouble::Classe());
  EXPECT_EQ(Ecrits(f), Concat({Chaine("TObjetEssai"), Chaine("TModeDouble"), {42, 0, 0, 0}}));
  Lecteur l(Ecrits(f));
  std::unique_ptr<TObjetEssai> lu(l.f.LireObjet<TObjetEssai>());
  EXPECT_EQ(lu->valeur, 21);
}

TEST_F(FormatterObjets, NomInconnuOuHorsDeLaClasseAttendueRefuseAvantConstruction) {
  // The streams stop after the two names, so the refusal has to come from the names themselves. In
  // the second and last cases the names are registered, and it is their ancestry that is refused.
  const struct {
    const char* nom;
    Octets octets;
    const TClass* attendue;
  } cas[] = {
      {"classe inconnue", Concat({Chaine("TInconnue"), Chaine("NIL")}), &TObject::Classe()},
      {"classe hors de l'attendue", Concat({Chaine("TAutreSerialisable"), Chaine("NIL")}), &TObjetEssai::Classe()},
      {"mode inconnu", Concat({Chaine("TObjetEssai"), Chaine("TInconnu")}), &TObjetEssai::Classe()},
      {"mode qui n'est pas un mode", Concat({Chaine("TObjetEssai"), Chaine("TObjetEssai")}), &TObjetEssai::Classe()},
  };
  for (const auto& c : cas) {
    g_apresConstruction = 0;
    Lecteur l(c.octets);
    EXPECT_THROW(l.f.LireObjet(*c.attendue), EClasseInconnue) << c.nom;
    EXPECT_EQ(g_apresConstruction, 0) << c.nom;
    EXPECT_EQ(g_constructions, 0) << c.nom;
  }
}

// Writing through a mode class with no usable instance used to call through a
// null one; it is refused as the reader refuses it, before any byte is written.
TEST_F(FormatterObjets, ModeAbstraitOuQuiNEstPasUnModeRefuseALEcriture) {
  const struct {
    const char* nom;
    const TClass* mode;
  } cas[] = {
      {"mode abstrait", &TCustomFormatSerialisation::Classe()},
      {"classe qui n'est pas un mode", &TObjetEssai::Classe()},
  };
  for (const auto& c : cas) {
    TObjetEssai objet(3);
    TBinaryFormatter f;
    EXPECT_THROW(f.EcrireObjet(&objet, c.mode), EClasseInconnue) << c.nom;
    EXPECT_TRUE(Ecrits(f).empty()) << c.nom;
  }
}

TEST_F(FormatterObjets, FluxDObjetTronqueNePlantePas) {
  TObjetEssai objet(7);
  TBinaryFormatter f;
  f.EcrireObjet(&objet, nullptr);
  // The full stream is 15 + 7 + 4 = 26 bytes, and the loop tries the cuts from 0 to 25. Cut at 24,
  // both names are whole and the integer has two bytes of four. Either outcome is accepted, a
  // raised flag or EReadError, but another exception, such as an unknown class from a half-read
  // name, would fail the test.
  const Octets complet = Ecrits(f);
  for (std::size_t n = 0; n < complet.size(); ++n) {
    Lecteur l(Octets(complet.begin(), complet.begin() + std::ptrdiff_t(n)));
    try {
      std::unique_ptr<TObject> lu(l.f.LireObjet(TObjetEssai::Classe()));
      EXPECT_TRUE(l.f.LectureEchouee()) << "cut at " << n;
    } catch (const EReadError&) {
    }
  }
}

TEST(Formatter, FormatteurSurFichierCreeLeFichierAbsent) {
  String nom = ::testing::TempDir() + "formatter_essai.bin";
  // A file left by an earlier run would hide whether the formatter creates it.
  std::remove(nom.c_str());
  {
    // The inner block closes the file, which is held exclusively, before it is opened again for
    // reading.
    TBinaryFormatter f(nom, fmOpenReadWrite | fmShareExclusive);
    f.EcrireInteger(1);
    EXPECT_EQ(f.Memoire(), nullptr);
  }
  TBinaryFormatter l(nom, fmOpenRead);
  std::int32_t v = 0;
  EXPECT_EQ(l.LireInteger(v), 4);
  EXPECT_EQ(v, 1);
  std::remove(nom.c_str());
}

}  // namespace
