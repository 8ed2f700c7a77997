#pragma once
// What each element type brings to the array template: its empty value, its
// order, its copy, its trace, its serialised form and whether an array can own
// it. One traits class per type; arrays, parameters and fields share them.
// Comparisons answer -1, 0 or 1.
#include <cstdint>

#include "kernel/objects/Formatter.h"
#include "kernel/values/ArrayOfBit.h"
#include "kernel/values/Duree.h"
#include "kernel/traces/Traceur.h"

// Trace block of one element: the type label, then the value line when the
// type has one (nom empty: no line).
String TracerBlocElement(TCustomTraceur* traceur, const char* libelle, const String& nom, const String& valeur);

// The element types whose arrays offer a walk (AvecIterateur set to true).
// Asked through a concept: a traits class without the member then fails the
// constraint instead of stopping an explicit instantiation of the array.
template <class E>
concept ElementsAvecIterateur = requires {
  requires E::AvecIterateur;
};

// Shared by the plain value types: nothing to free, the copy is the value.
template <class T>
struct ElementsValeur {
  using Type = T;
  static constexpr bool Possede = false;
  static Type Vide() { return Type{}; }
  static Type Copier(const Type& e, TObject*) { return e; }
  static void Liberer(Type&) {}
};

struct ElementsObjet {
  using Type = TObject*;
  static constexpr const char* Nom = "TObject";
  static constexpr const char* Libelle = "TObject";
  static constexpr bool Possede = true;
  static Type Vide() { return nullptr; }
  static std::int8_t Comparer(Type a, Type b, std::intptr_t parametre, std::int32_t donnee);
  static Type Copier(Type e, TObject*) { return e; }
  static void Liberer(Type& e) {
    delete e;
    e = nullptr;
  }
  static String Tracer(Type e, bool detail, TCustomTraceur* traceur);
  static void Ecrire(Type e, IFormatter& formatter, const TClass* mode);
  // Any object; an array names the class its elements descend from, so that
  // the reader refuses any other before building it.
  static Type Lire(IFormatter& formatter, const TClass* mode);
  static Type Lire(IFormatter& formatter, const TClass* mode, const TClass& attendue);
  // An object read from a stream may have been handed to the collector by its
  // own reader: whoever adopts it takes it back first, or the collector's next
  // pass frees it under its holder.
  static void Adopter(Type e);
};

struct ElementsInterface : ElementsValeur<IInterface*> {
  static constexpr const char* Nom = "IInterface";
  static constexpr const char* Libelle = "IInterface";
  static std::int8_t Comparer(Type a, Type b, std::intptr_t, std::int32_t);
  static String Tracer(Type e, bool detail, TCustomTraceur* traceur);
  // References cannot travel: nothing is written and reading gives nothing.
  static void Ecrire(Type, IFormatter&, const TClass*) {}
  static Type Lire(IFormatter&, const TClass*) { return nullptr; }
};

struct ElementsClasse : ElementsValeur<const TClass*> {
  static constexpr const char* Nom = "Classes";
  static constexpr const char* Libelle = "TClass";
  static std::int8_t Comparer(Type a, Type b, std::intptr_t, std::int32_t);
  static String Tracer(Type e, bool detail, TCustomTraceur* traceur);
  static void Ecrire(Type e, IFormatter& formatter, const TClass* mode);
  static Type Lire(IFormatter& formatter, const TClass* mode);
};

// Integers of every width share their order, trace and form.
template <class T>
struct ElementsEntier : ElementsValeur<T> {
  static std::int8_t Comparer(T a, T b, std::intptr_t, std::int32_t) { return a < b ? -1 : b < a ? 1 : 0; }
};

struct ElementsCardinal : ElementsEntier<std::uint32_t> {
  static constexpr const char* Nom = "Cardinal";
  static constexpr const char* Libelle = "CARDINAL";
  static void Ecrire(Type e, IFormatter& f, const TClass*) { f.EcrireCardinal(e); }
  static Type Lire(IFormatter& f, const TClass*) {
    Type e = 0;
    f.LireCardinal(e);
    return e;
  }
  static String Tracer(Type e, bool, TCustomTraceur* t) { return TracerBlocElement(t, Libelle, "Valeur", IntToStr(e)); }
};

struct ElementsInteger : ElementsEntier<std::int32_t> {
  static constexpr const char* Nom = "Integer";
  static constexpr const char* Libelle = "INTEGER";
  static void Ecrire(Type e, IFormatter& f, const TClass*) { f.EcrireInteger(e); }
  static Type Lire(IFormatter& f, const TClass*) {
    Type e = 0;
    f.LireInteger(e);
    return e;
  }
  static String Tracer(Type e, bool, TCustomTraceur* t) { return TracerBlocElement(t, Libelle, "Valeur", IntToStr(e)); }
};

struct ElementsInt64 : ElementsEntier<std::int64_t> {
  static constexpr const char* Nom = "Int64";
  static constexpr const char* Libelle = "INT64";
  static void Ecrire(Type e, IFormatter& f, const TClass*) { f.EcrireInt64(e); }
  static Type Lire(IFormatter& f, const TClass*) {
    Type e = 0;
    f.LireInt64(e);
    return e;
  }
  static String Tracer(Type e, bool, TCustomTraceur* t) { return TracerBlocElement(t, Libelle, "Valeur", IntToStr(e)); }
};

struct ElementsBooleen : ElementsEntier<bool> {
  static constexpr const char* Nom = "Booleen";
  static constexpr const char* Libelle = "Booleen";
  static void Ecrire(Type e, IFormatter& f, const TClass*) { f.EcrireBooleen(e); }
  static Type Lire(IFormatter& f, const TClass*) {
    Type e = false;
    f.LireBooleen(e);
    return e;
  }
  static String Tracer(Type e, bool, TCustomTraceur* t) {
    return TracerBlocElement(t, Libelle, "Valeur", e ? "True" : "False");
  }
};

inline String FlottantEnTexte(double valeur) { return ReelEnChaineGenerale(valeur); }
// The default date-time text: short date, then long time unless exactly midnight.
// Outside 01/01/0001 to 31/12/9999 (NaN and infinities too), the plain number.
String DateHeureEnTexte(double valeur);

// Doubles and singles: equal within 1E-9, compared in extended precision.
struct ElementsDouble : ElementsValeur<double> {
  static constexpr const char* Nom = "Double";
  static constexpr const char* Libelle = "Double";
  static std::int8_t Comparer(double a, double b, std::intptr_t, std::int32_t);
  static String Tracer(Type e, bool, TCustomTraceur* t) {
    return TracerBlocElement(t, Libelle, "Valeur", FlottantEnTexte(e));
  }
  static void Ecrire(Type e, IFormatter& f, const TClass*) { f.EcrireDouble(e); }
  static Type Lire(IFormatter& f, const TClass*) {
    double e = 0;
    f.LireDouble(e);
    return e;
  }
};

struct ElementsSingle : ElementsValeur<float> {
  static constexpr const char* Nom = "Single";
  static constexpr const char* Libelle = "Single";
  static std::int8_t Comparer(float a, float b, std::intptr_t p, std::int32_t d) {
    return ElementsDouble::Comparer(a, b, p, d);
  }
  static String Tracer(Type e, bool, TCustomTraceur* t) {
    return TracerBlocElement(t, Libelle, "Valeur", FlottantEnTexte(e));
  }
  static void Ecrire(Type e, IFormatter& f, const TClass*) { f.EcrireDouble(double(e)); }
  static Type Lire(IFormatter& f, const TClass*) {
    double e = 0;
    f.LireDouble(e);
    return float(e);
  }
};

// Reals: equal within a relative tolerance of 1E-12 (at least 1E-12 absolute).
struct ElementsReal : ElementsDouble {
  static constexpr const char* Nom = "Real";
  static constexpr const char* Libelle = "Real";
  static std::int8_t Comparer(double a, double b, std::intptr_t, std::int32_t);
  static String Tracer(Type e, bool, TCustomTraceur* t) {
    return TracerBlocElement(t, Libelle, "Valeur", FlottantEnTexte(e));
  }
};

// Date-times: days since 1899-12-30 and a fraction of day, compared exactly.
struct ElementsDateHeure : ElementsDouble {
  static constexpr const char* Nom = "TDateTime";
  static constexpr const char* Libelle = "TDateTime";
  static std::int8_t Comparer(double a, double b, std::intptr_t, std::int32_t) { return a < b ? -1 : b < a ? 1 : 0; }
  static String Tracer(Type e, bool, TCustomTraceur* t) {
    return TracerBlocElement(t, Libelle, "Valeur", DateHeureEnTexte(e));
  }
};

struct ElementsDuree {
  using Type = TypeDureeStockee;
  static constexpr const char* Nom = "Duree";
  static constexpr const char* Libelle = "TypeDureeStockee";
  static constexpr bool Possede = false;
  static Type Vide() { return Type{}; }
  static std::int8_t Comparer(const Type& a, const Type& b, std::intptr_t, std::int32_t) {
    return std::int8_t(a.Comparer(b));
  }
  static Type Copier(const Type& e, TObject*) { return e; }
  static void Liberer(Type&) {}
  static String Tracer(const Type& e, bool, TCustomTraceur* t) {
    TFormateurDureePourDebogage formateur;
    return TracerBlocElement(t, Libelle, "Valeur", formateur.DureeEnChaine(e.Valeur()));
  }
  static void Ecrire(const Type& e, IFormatter& f, const TClass*) { f.EcrireDouble(e.Multiplier(1)); }
  static Type Lire(IFormatter& f, const TClass*) {
    double v = 0;
    f.LireDouble(v);
    Type lue, e;
    lue.DepuisDouble(v);
    TypeDureeStockee::Copier(lue, e);
    return e;
  }
};

// Strings: the locale order, case ignored.
struct ElementsString : ElementsValeur<String> {
  static constexpr const char* Nom = "String";
  static constexpr const char* Libelle = "STRING";
  static constexpr bool AvecIterateur = true;
  static std::int8_t Comparer(const String& a, const String& b, std::intptr_t, std::int32_t);
  static String Tracer(const Type& e, bool, TCustomTraceur* t) { return TracerBlocElement(t, Libelle, "Valeur", e); }
  static void Ecrire(const Type& e, IFormatter& f, const TClass*) { f.EcrireString(e); }
  static Type Lire(IFormatter& f, const TClass*) {
    Type e;
    f.LireString(e);
    return e;
  }
};

struct ElementsWideString : ElementsValeur<WideString> {
  static constexpr const char* Nom = "WideString";
  static constexpr const char* Libelle = "WideString";
  static std::int8_t Comparer(const WideString& a, const WideString& b, std::intptr_t, std::int32_t);
  static String Tracer(const Type& e, bool, TCustomTraceur* t) {
    return TracerBlocElement(t, Libelle, "Valeur", Utf16VersCp1252(e));
  }
  static void Ecrire(const Type& e, IFormatter& f, const TClass*) { f.EcrireWideString(e); }
  static Type Lire(IFormatter& f, const TClass*) {
    Type e;
    f.LireWideString(e);
    return e;
  }
};
