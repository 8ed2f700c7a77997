#pragma once
// The value columns of the record store, one field class per value type.
#include "database/ChampTemplate.h"
#include "kernel/parameters/Parametres.h"

template <> struct ParametresDeChamp<ElementsBooleen> : ParametresPossibles<ElementsBooleen, TParametreBooleen> {};
template <> struct ParametresDeChamp<ElementsCardinal>
    : ParametresPossibles<ElementsCardinal, TParametreCardinal, TParametreIdent> {};
template <> struct ParametresDeChamp<ElementsInteger> : ParametresPossibles<ElementsInteger, TParametreInteger> {};
template <> struct ParametresDeChamp<ElementsInt64> : ParametresPossibles<ElementsInt64, TParametreInt64> {};
template <> struct ParametresDeChamp<ElementsDouble> : ParametresPossibles<ElementsDouble, TParametreDouble> {};
template <> struct ParametresDeChamp<ElementsReal> : ParametresPossibles<ElementsReal, TParametreReal> {};
template <> struct ParametresDeChamp<ElementsSingle> : ParametresPossibles<ElementsSingle, TParametreSingle> {};
template <>
struct ParametresDeChamp<ElementsDateHeure> : ParametresPossibles<ElementsDateHeure, TParametreTDateTime> {};
template <> struct ParametresDeChamp<ElementsDuree> : ParametresPossibles<ElementsDuree, TParametreDuree> {};
template <> struct ParametresDeChamp<ElementsString> : ParametresPossibles<ElementsString, TParametreString> {};
template <>
struct ParametresDeChamp<ElementsWideString> : ParametresPossibles<ElementsWideString, TParametreWideString> {};
template <> struct ParametresDeChamp<ElementsObjet> : ParametresPossibles<ElementsObjet, TParametreObject> {};
template <>
struct ParametresDeChamp<ElementsInterface> : ParametresPossibles<ElementsInterface, TParametreInterface> {};

template <> struct TexteValeurChamp<ElementsBooleen> { static String Texte(bool v) { return v ? "True" : "False"; } };
template <> struct TexteValeurChamp<ElementsCardinal> { static String Texte(std::uint32_t v) { return IntToStr(v); } };
template <> struct TexteValeurChamp<ElementsInteger> { static String Texte(std::int32_t v) { return IntToStr(v); } };
template <> struct TexteValeurChamp<ElementsInt64> { static String Texte(std::int64_t v) { return IntToStr(v); } };
template <> struct TexteValeurChamp<ElementsDouble> { static String Texte(double v) { return FlottantEnTexte(v); } };
template <> struct TexteValeurChamp<ElementsReal> { static String Texte(double v) { return FlottantEnTexte(v); } };
template <> struct TexteValeurChamp<ElementsSingle> { static String Texte(float v) { return FlottantEnTexte(v); } };
template <> struct TexteValeurChamp<ElementsDateHeure> { static String Texte(double v) { return DateHeureEnTexte(v); } };
template <> struct TexteValeurChamp<ElementsDuree> { static String Texte(const TypeDureeStockee& v); };
template <> struct TexteValeurChamp<ElementsString> { static String Texte(const String& v) { return v; } };
template <> struct TexteValeurChamp<ElementsWideString> { static String Texte(const WideString& v) { return Utf16VersCp1252(v); } };
template <> struct TexteValeurChamp<ElementsObjet> { static String Texte(TObject*) { return "objet"; } };
template <> struct TexteValeurChamp<ElementsInterface> { static String Texte(IInterface*) { return "IInterface"; } };

VR_CHAMP(TChampBooleen, ElementsBooleen)
VR_CHAMP(TChampCardinal, ElementsCardinal)
VR_CHAMP(TChampInteger, ElementsInteger)
VR_CHAMP(TChampInt64, ElementsInt64)
VR_CHAMP(TChampDouble, ElementsDouble)
VR_CHAMP(TChampReal, ElementsReal)
VR_CHAMP(TChampSingle, ElementsSingle)
VR_CHAMP(TChampTDateTime, ElementsDateHeure)
VR_CHAMP(TChampDuree, ElementsDuree)
VR_CHAMP(TChampString, ElementsString)
VR_CHAMP(TChampWideString, ElementsWideString)
VR_CHAMP(TChampInterface, ElementsInterface)

// Object columns: the table owns the objects they hold, and an object taken
// from the collector is made permanent before it is stored.
//
// A derived object column makes its values: the records its path reaches (a
// new list) when the path ends on a reference column, else a new array of
// the values read at the path's end. The field of an ordinary table owns
// every object in its column: a value computed again, a row emptied, reserved
// or freed, and the field's end free the object held before. A transient
// table's field only shows the object of the record its row stands for
// (from a row that stands for none the path reaches nothing, so there is
// nothing to own) and frees nothing. A copy of the table computes its own
// values in its own base and takes none of the source's.
class TChampObject : public TChamp<ElementsObjet> {
  VR_CLASSE(TChampObject, TChamp<ElementsObjet>)
  std::vector<String> NomsTypes() const override;
  void Initialiser(const String& nom, TCustomTable* table, std::int32_t elementsParPage, std::int32_t reserve,
                   bool libererElements) override;
  void Assigner(TCustomChamp* source, TParametreAssignationChamp* parametre) override;
  void SetValeur(std::int32_t ligne, TObject* const& valeur) override;
  // A new object the caller owns, or none when no record was reached.
  TObject* ValeurDepuisArticles(TArrayOfReferenceArticle* articles, std::int32_t numeroChamp) const override;

 private:
  bool PossedeValeursCalculees() const;
};

