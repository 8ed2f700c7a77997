#pragma once
// The arrays the system uses, one public name per element type and shape.
// Each instance is compiled once, in Arrays.cpp.
#include "kernel/arrays/Array.h"
#include "kernel/arrays/FixedArray.h"
#include "kernel/arrays/IterateurArray.h"
#include "kernel/arrays/PagedArray.h"
#include "kernel/values/DomaineHebdomadaire.h"

#define VR_TABLEAU_PLAIN(Elements_, Nom_)           \
  extern template class TCustomArrayOf<Elements_>; \
  extern template class TArrayOf<Elements_>;       \
  using TArrayOf##Nom_ = TArrayOf<Elements_>;

#define VR_TABLEAUX(Elements_, Nom_)                  \
  VR_TABLEAU_PLAIN(Elements_, Nom_)                   \
  extern template class TPagedArrayOf<Elements_>;     \
  extern template class TFixedArrayOf<Elements_>;     \
  using TPagedArrayOf##Nom_ = TPagedArrayOf<Elements_>; \
  using TFixedArrayOf##Nom_ = TFixedArrayOf<Elements_>;

VR_TABLEAUX(ElementsObjet, TObject)
VR_TABLEAU_PLAIN(ElementsInterface, IInterface)
VR_TABLEAUX(ElementsCardinal, Cardinal)
VR_TABLEAU_PLAIN(ElementsClasse, Classes)
VR_TABLEAUX(ElementsInteger, Integer)
VR_TABLEAUX(ElementsBooleen, Booleen)
VR_TABLEAUX(ElementsDouble, Double)
VR_TABLEAUX(ElementsDuree, Duree)
VR_TABLEAUX(ElementsInt64, Int64)
VR_TABLEAUX(ElementsReal, Real)
VR_TABLEAUX(ElementsSingle, Single)
VR_TABLEAUX(ElementsString, String)
VR_TABLEAUX(ElementsDateHeure, TDateTime)
VR_TABLEAUX(ElementsWideString, WideString)

#undef VR_TABLEAUX
#undef VR_TABLEAU_PLAIN

// The element operations of unsigned 32-bit values under their public name.
struct TMethodesCardinal : ElementsCardinal {};

using TIterateurArrayOfString = TIterateurArray<ElementsString>;

// One signed value per week of the school year (slot 0 for week 1 to slot 51
// for week 52), all 0 at creation: a fixed integer array, so it is written,
// read, traced, copied and searched as one.
class TFixedArrayOfValeurHebdomadaire : public TFixedArrayOfInteger {
  VR_CLASSE_DECLARER(TFixedArrayOfValeurHebdomadaire, TFixedArrayOfInteger)
  static constexpr int kNombreSemaines = 52;

  TFixedArrayOfValeurHebdomadaire() : TFixedArrayOfInteger(kNombreSemaines, false, false) {}
  // Blank, for a reader: the slots come from the stream.
  explicit TFixedArrayOfValeurHebdomadaire(TVierge v) : TFixedArrayOfInteger(v) {}

  // Only the low 7 bits of the week are used; weeks outside 1 to 52 read 0
  // and are not written.
  std::int32_t ValeurSemaine(int semaine) const;
  void AffecterValeurSemaine(int semaine, std::int32_t valeur);
  // The value for every week of the set, 0 for every other week.
  void AffecterValeurSemaines(std::int32_t valeur, const TypeDomaineHebdomadaire& semaines);
  // The weeks of the set whose value is above 0.
  TypeDomaineHebdomadaire SemainesAvecValeur(const TypeDomaineHebdomadaire& semaines) const;

 private:
  // The week's slot, or -1 outside the year or beyond the slots held.
  int Rang(int semaine) const;
};

// Module start-ups: each registers its public classes by name, plain, paged
// then fixed.
namespace ModulesArray {
void ArrayOfObject();
void ArrayOfCardinal();
void ArrayOfClasses();
void ArrayOfInteger();
void ArrayOfBooleen();
void ArrayOfDouble();
void ArrayOfDuree();
void ArrayOfInt64();
void ArrayOfReal();
void ArrayOfSingle();
void ArrayOfString();
void ArrayOfTDateTime();
void ArrayOfWideString();
}  // namespace ModulesArray
