/*
 * Binds the generic TAssociation template to concrete key and value types. Each traits struct
 * tells the template how to compare two items (-1, 0 or 1), how to test them for equality and how
 * to free one. A class pairs one traits for its keys with one for its values, then fixes the
 * constructor arguments: the null value, and flags that callers may or may not choose. Whether a
 * value can be deleted therefore depends on both the flag and the traits, since only
 * TraitsAssociationObjet frees anything.
 */
#pragma once
// The associations the system uses, one public class per (key, value) pair.
#include <cstring>

#include "kernel/containers/Association.h"
#include "kernel/containers/ListeEventId.h"

// Byte strings: byte-wise unsigned order, case-sensitive, a prefix first.
struct TraitsAssociationChaine {
  static std::int8_t Comparer(const String& a, const String& b) {
    // Only the sign is kept: a compare result of 256 narrowed straight to int8_t would become 0
    // and pass for equality.
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  static bool Egal(const String& a, const String& b) { return a == b; }
  static void Liberer(String&) {}
};

// References order by unsigned address and compare by identity.
template <class T>
struct TraitsAssociationReference {
  static std::int8_t Comparer(T* a, T* b) {
    // Comparing unrelated pointers with < gives no guaranteed order, whereas integers do. The
    // order follows memory addresses, so it can change from one run to the next.
    auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  static bool Egal(T* a, T* b) { return a == b; }
  static void Liberer(T*&) {}
};

// Owned objects: freeing one frees the object and clears the reference.
struct TraitsAssociationObjet : TraitsAssociationReference<TObject> {
  // Taking the pointer by reference lets the caller's own slot be cleared. A null one is harmless,
  // as delete then does nothing.
  static void Liberer(TObject*& objet) {
    delete objet;
    objet = nullptr;
  }
};

struct TraitsAssociationListeEventId {
  // Strict inclusion first; not a total order, so no value index is kept over it.
  static std::int8_t Comparer(const TypeListeEventId& a, const TypeListeEventId& b) {
    // {1} against {1, 2} gives -1 and the reverse gives 1, but {1} against {2} gives 1 both ways.
    if (TypeListeEventId::EstStrictementInclusDans(a, b)) return -1;
    return TypeListeEventId::Egale(a, b) ? 0 : 1;
  }
  static bool Egal(const TypeListeEventId& a, const TypeListeEventId& b) { return TypeListeEventId::Egale(a, b); }
  static void Liberer(TypeListeEventId&) {}
};

struct TraitsAssociationIdentifiant {
  static std::int8_t Comparer(const TGuid& a, const TGuid& b) {
    // Compares the 16 bytes as they lie in memory, so on a little-endian machine integer fields
    // are not ordered by their numeric value. TGuid must stay a plain 16-byte type for these
    // copies to hold.
    std::uint8_t x[16], y[16];
    std::memcpy(x, &a, 16);
    std::memcpy(y, &b, 16);
    int c = std::memcmp(x, y, 16);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  static bool Egal(const TGuid& a, const TGuid& b) { return a == b; }
  static void Liberer(TGuid&) {}
};


class TAssociationObjetTypeListeEventId
    : public TAssociation<TObject*, TypeListeEventId, TraitsAssociationReference<TObject>,
                          TraitsAssociationListeEventId> {
 public:
  // The null value is an empty list.
  TAssociationObjetTypeListeEventId() : TAssociation({}, true, false, false) {}
};

class TAssociationStringClass
    : public TAssociation<String, const TClass*, TraitsAssociationChaine, TraitsAssociationReference<const TClass>> {
 public:
  // The value traits free nothing, so class descriptors are not deleted through them even when
  // libererValeurs is true.
  TAssociationStringClass(bool libererValeurs, bool indexParValeur)
      : TAssociation(nullptr, true, libererValeurs, indexParValeur) {}
};

class TAssociationCardinalObjet
    : public TAssociation<std::uint32_t, TObject*, TraitsAssociationSimple<std::uint32_t>, TraitsAssociationObjet> {
 public:
  // Here the value traits do delete, so pass true for libererValeurs only when nobody else will
  // delete the objects.
  TAssociationCardinalObjet(bool libererValeurs, bool indexParValeur)
      : TAssociation(nullptr, true, libererValeurs, indexParValeur) {}
};

class TAssociationStringObject
    : public TAssociation<String, TObject*, TraitsAssociationChaine, TraitsAssociationObjet> {
 public:
  TAssociationStringObject(bool libererValeurs, bool indexParValeur)
      : TAssociation(nullptr, true, libererValeurs, indexParValeur) {}
};

// Values are short strings of at most 255 bytes; longer ones are cut.
class TAssociationCardinalString
    : public TAssociation<std::uint32_t, String, TraitsAssociationSimple<std::uint32_t>, TraitsAssociationChaine> {
 public:
  // A 300-byte value is stored as its first 255 bytes, so two values that differ only after that
  // point are stored alike.
  void Associer(std::uint32_t cle, const String& valeur) { TAssociation::Associer(cle, valeur.substr(0, 255)); }

 protected:
  // The null value is cut to the same length as stored values, so that the two can still compare
  // equal. Being protected, the constructor is reachable only from descendants.
  TAssociationCardinalString(const String& valeurNulle, bool indexParValeur)
      : TAssociation(valeurNulle.substr(0, 255), true, false, indexParValeur) {}
};

class TAssociationIdentifiantObject
    : public TAssociation<TGuid, TObject*, TraitsAssociationIdentifiant, TraitsAssociationObjet> {
 public:
  TAssociationIdentifiantObject(bool libererValeurs, bool indexParValeur)
      : TAssociation(nullptr, true, libererValeurs, indexParValeur) {}
};

// Null value: the root class of the class tree.
class TAssociationClasseClasse
    : public TAssociation<const TClass*, const TClass*, TraitsAssociationReference<const TClass>,
                          TraitsAssociationReference<const TClass>> {
 public:
  // The null value is a real class descriptor, not nullptr, so testing a result against nullptr
  // does not detect it.
  TAssociationClasseClasse() : TAssociation(&TObject::Classe(), true, false, false) {}
};

class TAssociationObjetClasse
    : public TAssociation<TObject*, const TClass*, TraitsAssociationReference<TObject>,
                          TraitsAssociationReference<const TClass>> {
 public:
  TAssociationObjetClasse() : TAssociation(&TObject::Classe(), true, false, false) {}
};

class TAssociationCardinalCardinal : public TAssociation<std::uint32_t, std::uint32_t> {
 public:
  // The caller picks the null value because any 32-bit number, 0 included, may be a meaningful
  // one.
  TAssociationCardinalCardinal(std::uint32_t valeurNulle, bool indexParValeur)
      : TAssociation(valeurNulle, true, false, indexParValeur) {}
};
