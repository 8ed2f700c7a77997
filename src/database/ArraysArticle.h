#pragma once
// The arrays over the record store's own element types: row references,
// fields, record objects, indexes, (base, table) pairs, the field-class
// registry's entries, the steps of access paths and week domains.
#include "database/ReferenceArticle.h"
#include "kernel/values/DomaineHebdomadaire.h"
#include "kernel/arrays/Arrays.h"
#include "kernel/parameters/Parametres.h"

class TCustomChamp;
class TArticle;
class TIndex;
class TBase;
class TCustomFiltreArticle;

// Row references: by table, then by row, both as unsigned values; with a
// field position as comparison data, by the rows' values in that field.
struct TMethodesReferenceArticle {
  using Type = TypeReferenceArticle;
  static constexpr const char* Nom = "ReferenceArticle";
  static constexpr const char* Libelle = "TypeReferenceArticle";
  static constexpr bool Possede = false;
  static Type Vide() { return kReferenceNulle; }
  static std::int8_t Comparer(const Type& a, const Type& b, std::intptr_t parametre, std::int32_t donnee);
  // With a table-copy parameter that names a target base, the copy points
  // at that base's table of the same record class.
  static Type Copier(const Type& e, TObject* parametre);
  static void Liberer(Type&) {}
  static String Tracer(const Type& e, bool detail, TCustomTraceur* traceur);
  static void Ecrire(const Type&, IFormatter&, const TClass*) {}
  static Type Lire(IFormatter&, const TClass*) { return kReferenceNulle; }
  // The referenced row's values joined by " | ".
  static String TexteArticle(const Type& e);
};
using ElementsReferenceArticle = TMethodesReferenceArticle;

// Elements that an array neither owns nor writes: they read back empty.
template <class T>
struct ElementsNonStockes {
  using Type = T;
  static constexpr bool Possede = false;
  static Type Vide() { return Type{}; }
  static void Liberer(Type&) {}
  static void Ecrire(const Type&, IFormatter&, const TClass*) {}
  static Type Lire(IFormatter&, const TClass*) { return Type{}; }
};

// Fields: parametreComparaison 0 by name, 1 by identity, else all equal.
struct ElementsChamp : ElementsNonStockes<TCustomChamp*> {
  static constexpr const char* Nom = "Champ";
  static constexpr const char* Libelle = "TCustomChamp";
  static std::int8_t Comparer(Type a, Type b, std::intptr_t parametre, std::int32_t);
  static Type Copier(Type e, TObject* parametre);
  static String Tracer(Type e, bool detail, TCustomTraceur* traceur);
};

// Record objects: parametreComparaison 0 by value, 1 by Handle, else all equal.
struct ElementsArticle : ElementsNonStockes<TArticle*> {
  static constexpr const char* Nom = "Article";
  static constexpr const char* Libelle = "TArticle";
  static std::int8_t Comparer(Type a, Type b, std::intptr_t parametre, std::int32_t);
  static Type Copier(Type, TObject*) { return nullptr; }
  static String Tracer(Type e, bool detail, TCustomTraceur* traceur);
};

struct ElementsIndex : ElementsNonStockes<TIndex*> {
  static constexpr const char* Nom = "Index";
  static constexpr const char* Libelle = "TIndex";
  static std::int8_t Comparer(Type a, Type b, std::intptr_t, std::int32_t);
  static Type Copier(Type e, TObject* parametre);
  static String Tracer(Type, bool, TCustomTraceur*) { return {}; }
};

struct TypeBaseEtTable {
  TBase* Base = nullptr;
  TCustomTable* Table = nullptr;
};

struct ElementsBaseEtTable : ElementsNonStockes<TypeBaseEtTable> {
  static constexpr const char* Nom = "BaseEtTable";
  static constexpr const char* Libelle = "TypeBaseEtTable";
  static std::int8_t Comparer(const Type& a, const Type& b, std::intptr_t, std::int32_t);
  static Type Copier(const Type& e, TObject*) { return e; }
  static String Tracer(const Type& e, bool detail, TCustomTraceur* traceur);
};

struct TypeNomTypeEtClasseChamp {
  String Nom;
  const TClass* Classe = nullptr;
};

struct ElementsNomTypeEtClasseChamp {
  using Type = TypeNomTypeEtClasseChamp;
  static constexpr const char* Nom = "TypeNomTypeEtClasseChamp";
  static constexpr const char* Libelle = "TypeNomTypeEtClasseChamp";
  static constexpr bool Possede = false;
  static Type Vide();
  static std::int8_t Comparer(const Type& a, const Type& b, std::intptr_t, std::int32_t);
  static Type Copier(const Type& e, TObject*) { return e; }
  static void Liberer(Type&) {}
  static String Tracer(const Type& e, bool detail, TCustomTraceur* traceur);
  static void Ecrire(const Type& e, IFormatter& f, const TClass*);
  static Type Lire(IFormatter& f, const TClass*);
};

// One step of an access path.
struct TypeItemInfoAcces {
  const TClass* ClasseArticle = nullptr;
  std::int32_t NumeroChamp = kMaxInt;
  TCustomFiltreArticle* Filtre = nullptr;
};

struct ElementsItemInfoAcces {
  using Type = TypeItemInfoAcces;
  static constexpr const char* Nom = "ItemInfoAcces";
  static constexpr const char* Libelle = "TypeItemInfoAcces";
  static constexpr bool Possede = false;
  static constexpr bool AvecIterateur = true;
  static Type Vide();
  static std::int8_t Comparer(const Type& a, const Type& b, std::intptr_t, std::int32_t);
  static Type Copier(const Type& e, TObject*) { return e; }
  static void Liberer(Type&) {}
  static String Tracer(const Type& e, bool detail, TCustomTraceur* traceur);
  static void Ecrire(const Type& e, IFormatter& f, const TClass*);
  static Type Lire(IFormatter& f, const TClass*);
};

struct ElementsDomaine {
  using Type = TypeDomaineHebdomadaire;
  static constexpr const char* Nom = "Domaine";
  // Stored and sent forms name the paged and fixed shapes after the type:
  // TPagedArrayOfTypeDomaine, TFixedArrayOfTypeDomaine.
  static constexpr const char* NomDesFormes = "TypeDomaine";
  static constexpr const char* Libelle = "TypeDomaineHebdomadaire";
  static constexpr bool Possede = false;
  static Type Vide() { return TypeDomaineHebdomadaire::Vide(); }
  static std::int8_t Comparer(const Type& a, const Type& b, std::intptr_t, std::int32_t) {
    return std::int8_t(TMethodesDomaine::Comparer(a, b));
  }
  static Type Copier(const Type& e, TObject* parametre);
  static void Liberer(Type&) {}
  static String Tracer(const Type& e, bool detail, TCustomTraceur* traceur);
  static void Ecrire(const Type& e, IFormatter& f, const TClass*);
  static Type Lire(IFormatter& f, const TClass*);
};

// The week set a week-domain copy is cut down to: a typed parameter over a
// week domain, written and read as the domain arrays write their elements.
struct TDescripteurEnsemble {
  using Traits = ElementsDomaine;
  static constexpr const char* Libelle = "TypeDomaineHebdomadaire";
  static void ApresLecture(TypeDomaineHebdomadaire&) {}
  static String TracerValeur(const TypeDomaineHebdomadaire& valeur, TCustomTraceur& traceur) {
    return traceur.TracerValeur("Valeur", TMethodesDomaine::DomaineEnChaine(valeur));
  }
};

class TParametreEnsemble : public TParametreDe<TDescripteurEnsemble> {
  VR_CLASSE(TParametreEnsemble, TParametreDe<TDescripteurEnsemble>)
  explicit TParametreEnsemble(const TypeDomaineHebdomadaire& valeur = TypeDomaineHebdomadaire::Vide(),
                              const String& nom = String(), bool temporaire = false)
      : TParametreDe<TDescripteurEnsemble>(nom, temporaire) {
    SetValeur(valeur);
  }
};

extern template class TCustomArrayOf<TMethodesReferenceArticle>;
extern template class TArrayOf<TMethodesReferenceArticle>;
extern template class TCustomArrayOf<ElementsChamp>;
extern template class TArrayOf<ElementsChamp>;
extern template class TCustomArrayOf<ElementsArticle>;
extern template class TArrayOf<ElementsArticle>;
extern template class TCustomArrayOf<ElementsIndex>;
extern template class TArrayOf<ElementsIndex>;
extern template class TCustomArrayOf<ElementsBaseEtTable>;
extern template class TArrayOf<ElementsBaseEtTable>;
extern template class TCustomArrayOf<ElementsNomTypeEtClasseChamp>;
extern template class TArrayOf<ElementsNomTypeEtClasseChamp>;
extern template class TCustomArrayOf<ElementsItemInfoAcces>;
extern template class TArrayOf<ElementsItemInfoAcces>;
extern template class TCustomArrayOf<ElementsDomaine>;
extern template class TArrayOf<ElementsDomaine>;
extern template class TPagedArrayOf<ElementsDomaine>;
extern template class TFixedArrayOf<ElementsDomaine>;

using TArrayOfReferenceArticle = TArrayOf<TMethodesReferenceArticle>;
using TArrayOfChamp = TArrayOf<ElementsChamp>;
using TArrayOfArticle = TArrayOf<ElementsArticle>;
using TArrayOfIndex = TArrayOf<ElementsIndex>;
using TArrayOfBaseEtTable = TArrayOf<ElementsBaseEtTable>;
using TArrayOfTypeNomTypeEtClasseChamp = TArrayOf<ElementsNomTypeEtClasseChamp>;
using TArrayOfItemInfoAcces = TArrayOf<ElementsItemInfoAcces>;
using TIterateurArrayOfItemInfoAcces = TIterateurArray<ElementsItemInfoAcces>;
using TArrayOfDomaine = TArrayOf<ElementsDomaine>;
using TPagedArrayOfTypeDomaine = TPagedArrayOf<ElementsDomaine>;
using TFixedArrayOfTypeDomaine = TFixedArrayOf<ElementsDomaine>;

// The week-domain module registers its three classes by name.
void InitialiserArrayOfDomaine();
