#pragma once
// The arrays the system uses, one public name per element type and shape.
// Each instance is compiled once, in Arrays.cpp.
#include "kernel/arrays/Array.h"
#include "kernel/arrays/FixedArray.h"
#include "kernel/arrays/IterateurArray.h"
#include "kernel/arrays/PagedArray.h"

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
