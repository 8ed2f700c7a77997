#pragma once
// What the array tests share: sample elements per type, byte helpers and a
// formatter over memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "kernel/objects/Formatter.h"
#include "kernel/objects/InterfaceTemporaire.h"
#include "kernel/arrays/Arrays.h"
#include "kernel/services/RamasseMiettes.h"

using Octets = std::vector<std::uint8_t>;

// Expected bytes, written by hand: a Boolean is one byte, an integer four
// bytes little-endian.
struct Attendu {
  Octets o;
  Attendu& b(bool v) { o.push_back(v ? 1 : 0); return *this; }
  Attendu& i(std::int32_t v) {
    auto u = std::uint32_t(v);
    for (int k = 0; k < 4; ++k) o.push_back(std::uint8_t(u >> (8 * k)));
    return *this;
  }
  Attendu& s(const String& v) {
    i(std::int32_t(v.size()));
    for (char c : v) o.push_back(std::uint8_t(c));
    return *this;
  }
  Attendu& bs(std::initializer_list<int> v) {
    for (int x : v) o.push_back(std::uint8_t(x));
    return *this;
  }
  // The option header of an array.
  Attendu& entete(bool liberer, std::int32_t n, bool doublons, bool trie, std::int32_t parPage, bool dynamique,
                  std::int32_t parametre = 0, std::int32_t maximum = 0x7FFFFFFF) {
    return b(liberer).i(n).b(doublons).b(trie).i(parPage).b(dynamique).i(parametre).i(maximum);
  }
};

inline Octets Contenu(TBinaryFormatter& f) { return Octets(f.Memoire(), f.Memoire() + f.Taille()); }

inline Octets Serialiser(TCustomArray& t) {
  TBinaryFormatter f;
  t.Ecrire(f, nullptr);
  return Contenu(f);
}

// A formatter whose stream holds the given bytes, read from the start.
struct Lecteur {
  TBinaryFormatter f;
  explicit Lecteur(const Octets& o) {
    f.EcrireTampon(o.data(), std::int32_t(o.size()));
    f.DefinirPosition(0);
  }
};

// An object ordered by its value, serialisable, registered for the tests.
class TValeurTest : public TCustomComparable, public ISerializable {
  VR_CLASSE_DECLARER(TValeurTest, TCustomComparable)
  explicit TValeurTest(std::int32_t v = 0) : Valeur(v) {
    ++Vivantes;
    ++Construites;
  }
  explicit TValeurTest(TVierge) {
    ++Vivantes;
    ++Construites;
  }
  ~TValeurTest() override { --Vivantes; }
  std::int8_t Comparer(TObject* autre, std::intptr_t) override {
    auto* o = dynamic_cast<TValeurTest*>(autre);
    std::int32_t w = o ? o->Valeur : 0;
    return Valeur < w ? -1 : Valeur > w ? 1 : 0;
  }
  void Serialiser(IFormatter& f, const TClass*) override { f.EcrireInteger(Valeur); }
  void Deserialiser(IFormatter& f, const TClass*) override { f.LireInteger(Valeur); }
  std::int32_t Valeur = 0;
  static inline std::int32_t Vivantes = 0;
  static inline std::int32_t Construites = 0;
};

// A value that comes back from its stream as temporary when it was sent so:
// its reader hands it to the collector, as serialisable objects do.
class TValeurTemporaire : public TValeurTest, public ITemporaire {
  VR_CLASSE_DECLARER(TValeurTemporaire, TValeurTest)
  explicit TValeurTemporaire(std::int32_t v = 0) : TValeurTest(v) {}
  explicit TValeurTemporaire(TVierge v) : TValeurTest(v) {}
  ~TValeurTemporaire() override { TSingletonRamasseMiettes::RetirerSiDemarre(this); }
  void Serialiser(IFormatter& f, const TClass* mode) override {
    TValeurTest::Serialiser(f, mode);
    f.EcrireBooleen(EstTemporaire());
  }
  void Deserialiser(IFormatter& f, const TClass* mode) override {
    TValeurTest::Deserialiser(f, mode);
    bool temporaire = false;
    f.LireBooleen(temporaire);
    if (temporaire) RendreTemporaire();
  }
  void RendreTemporaire() override { TSingletonRamasseMiettes::Ajouter(this); }
  void RendrePermanent() override { TSingletonRamasseMiettes::RetirerSiDemarre(this); }
  bool EstTemporaire() override { return TSingletonRamasseMiettes::IndiceDe(this) >= 0; }
};

// Two distinct values a < b of each element type, and how to see one in a
// failure message.
template <class E>
struct Echantillon;

template <>
struct Echantillon<ElementsObjet> {
  static TObject* A() { static TValeurTest a(1); return &a; }
  static TObject* B() { static TValeurTest b(2); return &b; }
  static constexpr bool AllerRetour = false;  // objects of their own
};
template <>
struct Echantillon<ElementsInterface> {
  static inline TObjetInterfacable objets[2];
  static IInterface* A() { return Ordre(0); }
  static IInterface* B() { return Ordre(1); }
  static IInterface* Ordre(int k) {
    IInterface* x = &objets[0];
    IInterface* y = &objets[1];
    if (reinterpret_cast<std::uintptr_t>(y) < reinterpret_cast<std::uintptr_t>(x)) std::swap(x, y);
    return k ? y : x;
  }
  static constexpr bool AllerRetour = false;  // references do not travel
};
template <>
struct Echantillon<ElementsClasse> {
  static const TClass* A() { return &TArrayOfInteger::Classe(); }
  static const TClass* B() { return &TPagedArrayOfInteger::Classe(); }
  static constexpr bool AllerRetour = true;
};
template <>
struct Echantillon<ElementsCardinal> {
  static std::uint32_t A() { return 7; }
  static std::uint32_t B() { return 0x80000000u; }  // unsigned order
  static constexpr bool AllerRetour = true;
};
template <>
struct Echantillon<ElementsInteger> {
  static std::int32_t A() { return -5; }
  static std::int32_t B() { return 7; }
  static constexpr bool AllerRetour = true;
};
template <>
struct Echantillon<ElementsInt64> {
  static std::int64_t A() { return -(std::int64_t(1) << 40); }
  static std::int64_t B() { return std::int64_t(1) << 40; }
  static constexpr bool AllerRetour = true;
};
template <>
struct Echantillon<ElementsBooleen> {
  static bool A() { return false; }
  static bool B() { return true; }
  static constexpr bool AllerRetour = true;
};
template <>
struct Echantillon<ElementsDouble> {
  static double A() { return 0.1; }
  static double B() { return 2.5; }
  static constexpr bool AllerRetour = true;
};
template <>
struct Echantillon<ElementsSingle> {
  static float A() { return -0.5f; }
  static float B() { return 1.25f; }
  static constexpr bool AllerRetour = true;
};
template <>
struct Echantillon<ElementsReal> {
  static double A() { return 1e6; }
  static double B() { return 2e6; }
  static constexpr bool AllerRetour = true;
};
template <>
struct Echantillon<ElementsDateHeure> {
  static double A() { return 45000.25; }
  static double B() { return 45001.0; }
  static constexpr bool AllerRetour = true;
};
template <>
struct Echantillon<ElementsDuree> {
  static TypeDureeStockee Valeur(double v) {
    TypeDureeStockee d;
    d.DepuisDouble(v);
    return d;
  }
  static TypeDureeStockee A() { return Valeur(0.5); }
  static TypeDureeStockee B() { return Valeur(3.0); }
  static constexpr bool AllerRetour = true;
};
template <>
struct Echantillon<ElementsString> {
  static String A() { return "abc"; }
  static String B() { return "Abd"; }  // case ignored: abc < Abd
  static constexpr bool AllerRetour = true;
};
template <>
struct Echantillon<ElementsWideString> {
  static WideString A() { return u"\u00e9t\u00e9"; }  // été
  static WideString B() { return u"hiver"; }
  static constexpr bool AllerRetour = true;
};

// Elements read back compare equal under the type's own order.
template <class E>
bool Egaux(const typename E::Type& a, const typename E::Type& b) {
  return E::Comparer(a, b, 0, 0) == 0;
}
