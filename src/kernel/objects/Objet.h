#pragma once
// Roots of the object model: the root object and its metaclass, capability
// interfaces identified by GUID without reference counting, and the interfaced
// base object that can answer through a controller.
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/Chaine.h"

// ---------------------------------------------------------------------------
// GUID
struct TGuid {
  std::uint32_t D1 = 0;
  std::uint16_t D2 = 0;
  std::uint16_t D3 = 0;
  std::uint8_t D4[8] = {};

  // "{1ED26CE5-2DC2-4CB2-BB76-45997728BDC6}"; a malformed text does not compile
  // when used in a constant expression.
  static constexpr TGuid De(const char* t) {
    auto hex = [](char c) -> std::uint32_t {
      if (c >= '0' && c <= '9') return std::uint32_t(c - '0');
      if (c >= 'A' && c <= 'F') return std::uint32_t(c - 'A' + 10);
      if (c >= 'a' && c <= 'f') return std::uint32_t(c - 'a' + 10);
      throw "bad GUID text";
    };
    auto lire = [&](int debut, int chiffres) {
      std::uint32_t v = 0;
      for (int i = 0; i < chiffres; ++i) v = (v << 4) | hex(t[debut + i]);
      return v;
    };
    if (t[0] != '{' || t[9] != '-' || t[14] != '-' || t[19] != '-' || t[24] != '-' || t[37] != '}')
      throw "bad GUID text";
    TGuid g;
    g.D1 = lire(1, 8);
    g.D2 = std::uint16_t(lire(10, 4));
    g.D3 = std::uint16_t(lire(15, 4));
    g.D4[0] = std::uint8_t(lire(20, 2));
    g.D4[1] = std::uint8_t(lire(22, 2));
    for (int i = 0; i < 6; ++i) g.D4[2 + i] = std::uint8_t(lire(25 + 2 * i, 2));
    return g;
  }
  friend constexpr bool operator==(const TGuid& a, const TGuid& b) {
    if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.D4[i] != b.D4[i]) return false;
    return true;
  }
  String EnTexte() const;
};

// ---------------------------------------------------------------------------
// Interfaces
using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);

// An interface is an abstract class that derives virtually from IInterface and
// names its GUID with VR_GUID. A reference never keeps its object alive.
class IInterface {
 public:
  static constexpr TGuid IID = TGuid::De("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT QueryInterface(const TGuid& iid, void** vue) = 0;
  virtual std::int32_t _AddRef() = 0;
  virtual std::int32_t _Release() = 0;

 protected:
  ~IInterface() = default;
};

#define VR_GUID(texte) static constexpr TGuid IID = TGuid::De(texte)

// ---------------------------------------------------------------------------
// Metaclass
class TObject;
class TClass;

// Tag of the blank construction: the object is built with its fields at their
// empty values and without the constructor's work, as a reader needs before
// the object reads itself.
struct TVierge {};

struct TEntreeInterface {
  const TGuid* Iid;
  void* (*Vue)(TObject*);

  template <class C, class I>
  static TEntreeInterface De() {
    return {&I::IID, [](TObject* o) -> void* { return static_cast<I*>(static_cast<C*>(o)); }};
  }
};

// The kinds of published properties, as the run-time type information names them.
enum class TTypeKind : std::uint8_t {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod,
  tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64, tkDynArray
};

// One published property of a class, as its class declares it once in its
// metaclass. The accessors read and write the value through a pointer to a
// variable of the property's C++ type.
struct TInfoPropriete {
  static constexpr std::int32_t kSansIndex = INT32_MIN;

  String Nom;
  // The type's name as declared: "string" for a byte string, else the declared
  // name ("Integer", "Cardinal", "TDateTime", "TypeIdent", a class name...).
  String NomType;
  TTypeKind Genre = TTypeKind::tkUnknown;
  // For a class-valued property, its declared class; none otherwise.
  const TClass* ClasseDeclaree = nullptr;
  bool Stockee = true;
  // The index specifier, or kSansIndex.
  std::int32_t Index = kSansIndex;
  // Logins, passwords and keys: traces show "***" in place of the value.
  bool Secrete = false;
  void (*Lire)(const TObject* objet, void* valeur) = nullptr;
  void (*Ecrire)(TObject* objet, const void* valeur) = nullptr;

  bool AIndex() const { return Index != kSansIndex; }
};

// A property's name, declared type and kind; its accessors are the caller's.
inline TInfoPropriete DecrirePropriete(const char* nom, const char* type, TTypeKind genre) {
  TInfoPropriete p;
  p.Nom = nom;
  p.NomType = type;
  p.Genre = genre;
  return p;
}

// An event published by class C and kept in its field Membre: reading and
// writing the property copy the field's value.
template <class C, auto Membre>
TInfoPropriete EvenementPublie(const char* nom, const char* type) {
  using V = std::remove_cvref_t<decltype(std::declval<C&>().*Membre)>;
  TInfoPropriete p = DecrirePropriete(nom, type, TTypeKind::tkMethod);
  p.Lire = [](const TObject* o, void* v) { *static_cast<V*>(v) = static_cast<const C*>(o)->*Membre; };
  p.Ecrire = [](TObject* o, const void* v) { static_cast<C*>(o)->*Membre = *static_cast<const V*>(v); };
  return p;
}

class TClass {
 public:
  TClass(const char* nom, const TClass* parent, TObject* (*fabrique)(),
         std::initializer_list<TEntreeInterface> interfaces)
      : nom_(nom), parent_(parent), fabrique_(fabrique), interfaces_(interfaces) {}
  TClass(const TClass&) = delete;
  TClass& operator=(const TClass&) = delete;

  const String& ClassName() const { return nom_; }
  const TClass* ClassParent() const { return parent_; }
  // True for this class and every class that descends from it.
  bool InheritsFrom(const TClass& ancetre) const;
  bool EstInstanciable() const { return fabrique_ != nullptr; }
  // A blank instance (see TVierge); null for an abstract class.
  TObject* CreerVierge() const { return fabrique_ ? fabrique_() : nullptr; }
  // Finds an interface among the ones this class and its ancestors implement.
  void* Interface(TObject* objet, const TGuid& iid) const;

  // Published properties declared by this class alone, in declaration order.
  const std::vector<TInfoPropriete>& ProprietesPropres() const { return proprietes_; }
  // Those of the ancestors first, then this class's, each group in declaration
  // order; a property published again by a descendant keeps its ancestor's
  // position and takes the descendant's declaration.
  std::vector<const TInfoPropriete*> Proprietes() const;
  // Declared once per class at module start-up.
  void DeclarerPropriete(TInfoPropriete propriete) const;

  // The blank factory of T, or null when T cannot be built blank.
  template <class T>
  static constexpr TObject* (*FabriqueDe())() {
    if constexpr (!std::is_abstract_v<T> && std::is_constructible_v<T, TVierge>) {
      return [] () -> TObject* { return new T(TVierge{}); };
    } else {
      return nullptr;
    }
  }

 private:
  String nom_;
  const TClass* parent_;
  TObject* (*fabrique_)();
  std::vector<TEntreeInterface> interfaces_;
  mutable std::vector<TInfoPropriete> proprietes_;
};

// Declares the metaclass of a class and, with VR_CLASSE, its blank constructor.
// The matching VR_CLASSE_IMPL goes in the .cpp file. Leaves access public.
#define VR_CLASSE_DECLARER(Classe_, Parent_)                     \
 public:                                                          \
  using Parent = Parent_;                                         \
  static const TClass& Classe();                                  \
  const TClass& ClassType() const override { return Classe(); }

#define VR_CLASSE(Classe_, Parent_)                              \
  VR_CLASSE_DECLARER(Classe_, Parent_)                           \
  explicit Classe_(TVierge v) : Parent_(v) {}

#define VR_INTERFACE(Classe_, Interface_) TEntreeInterface::De<Classe_, Interface_>()

#define VR_CLASSE_IMPL(Classe_, ...)                                                           \
  const TClass& Classe_::Classe() {                                                            \
    static const TClass classe(#Classe_, &Classe_::Parent::Classe(), TClass::FabriqueDe<Classe_>(), \
                               {__VA_ARGS__});                                                 \
    return classe;                                                                             \
  }

// ---------------------------------------------------------------------------
// Root object
class TObject {
 public:
  TObject() = default;
  explicit TObject(TVierge) {}
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  static const TClass& Classe();
  virtual const TClass& ClassType() const { return Classe(); }
  const String& ClassName() const { return ClassType().ClassName(); }
  bool InheritsFrom(const TClass& classe) const { return ClassType().InheritsFrom(classe); }
  template <class T>
  bool Est() const { return InheritsFrom(T::Classe()); }

  // Runs after construction, and after a blank object has read itself.
  virtual void AfterConstruction() {}

  // Looks the interface up in the class's table only.
  bool GetInterface(const TGuid& iid, void** vue);
};

// Builds an object and runs its after-construction step.
template <class T, class... A>
T* Creer(A&&... arguments) {
  T* objet = new T(std::forward<A>(arguments)...);
  objet->AfterConstruction();
  return objet;
}

// The one way to ask an object or an interface for a capability. An object is
// asked through its IInterface when it has one (so a controller answers),
// else through its class's table.
template <class I>
I* SupportsInterface(IInterface* source) {
  void* vue = nullptr;
  if (source && source->QueryInterface(I::IID, &vue) == S_OK) return static_cast<I*>(vue);
  return nullptr;
}

template <class I, class S>
I* Supports(S* source) {
  if constexpr (std::is_base_of_v<TObject, S>) {
    TObject* objet = source;
    if (!objet) return nullptr;
    void* vue = nullptr;
    if (objet->GetInterface(IInterface::IID, &vue)) return SupportsInterface<I>(static_cast<IInterface*>(vue));
    if (objet->GetInterface(I::IID, &vue)) return static_cast<I*>(vue);
    return nullptr;
  } else {
    return SupportsInterface<I>(source);
  }
}

// ---------------------------------------------------------------------------
// Interfaced base object: no reference counting; with a controller, every
// query is the controller's to answer.
class TObjetInterfacable : public TObject, public virtual IInterface {
  VR_CLASSE_DECLARER(TObjetInterfacable, TObject)
  explicit TObjetInterfacable(IInterface* controleur = nullptr) : controleur_(controleur) {}
  explicit TObjetInterfacable(TVierge v) : TObject(v) {}

  HRESULT QueryInterface(const TGuid& iid, void** vue) override;
  std::int32_t _AddRef() override { return 1; }
  std::int32_t _Release() override { return 1; }
  IInterface* Controleur() const { return controleur_; }

 private:
  IInterface* controleur_ = nullptr;
};

// An object list that frees its elements when it owns them, with the same
// interface behaviour as the interfaced object.
class TListeObjetsInterfacable : public TObjetInterfacable {
  VR_CLASSE_DECLARER(TListeObjetsInterfacable, TObjetInterfacable)
  explicit TListeObjetsInterfacable(bool possedeObjets = true, IInterface* controleur = nullptr)
      : TObjetInterfacable(controleur), possede_(possedeObjets) {}
  explicit TListeObjetsInterfacable(TVierge v) : TObjetInterfacable(v) {}
  ~TListeObjetsInterfacable() override;

  std::int32_t Count() const { return std::int32_t(elements_.size()); }
  TObject* Items(std::int32_t i) const { return elements_.at(std::size_t(i)); }
  std::int32_t Add(TObject* objet);
  void Insert(std::int32_t i, TObject* objet);
  std::int32_t IndexOf(const TObject* objet) const;
  // Removes and frees (when owning) the element.
  std::int32_t Remove(TObject* objet);
  void Delete(std::int32_t i);
  // Removes without freeing.
  TObject* Extract(TObject* objet);
  void Clear();
  bool OwnsObjects() const { return possede_; }
  void SetOwnsObjects(bool possede) { possede_ = possede; }
  const std::vector<TObject*>& Elements() const { return elements_; }

 private:
  std::vector<TObject*> elements_;
  bool possede_ = false;
};

// ---------------------------------------------------------------------------
// Comparison capability used by the containers to order objects.
class IComparable : public virtual IInterface {
 public:
  VR_GUID("{1ED26CE5-2DC2-4CB2-BB76-45997728BDC6}");
  virtual std::int8_t Comparer(TObject* autre, std::intptr_t opaque) = 0;
};

class TCustomComparable : public TObjetInterfacable, public IComparable {
  VR_CLASSE_DECLARER(TCustomComparable, TObjetInterfacable)
  using TObjetInterfacable::TObjetInterfacable;
  std::int8_t Comparer(TObject* autre, std::intptr_t opaque) override = 0;
  // a's comparison when both offer IComparable, else the order of addresses.
  static std::int8_t Comparer(TObject* a, TObject* b, std::intptr_t opaque);
};
