/*
 * Compiles the array templates for each element type in use and registers the resulting classes
 * through the ModulesArray functions. It also implements the weekly array, whose accessors all
 * turn a week into a slot through Rang, so an unusable week reads as 0 and a write to it is
 * ignored. The explicit instantiations match the extern template declarations of Arrays.h, which
 * keep including files from implicitly instantiating the non-inline members themselves.
 */
#include "kernel/arrays/Arrays.h"

#include "kernel/objects/GestionnaireNomsDeClasse.h"

// Optional hook: while it is null, Assigner skips it. Once set, it receives the slot index before
// each element is copied with a parameter.
void (*DefinirIndiceElementAssignation)(TObject* parametre, std::int32_t indice) = nullptr;

#define VR_TABLEAU_PLAIN(Elements_)           \
  template class TCustomArrayOf<Elements_>; \
  template class TArrayOf<Elements_>;

#define VR_TABLEAUX(Elements_)              \
  VR_TABLEAU_PLAIN(Elements_)               \
  template class TPagedArrayOf<Elements_>; \
  template class TFixedArrayOf<Elements_>;

// An element type must use the same macro here and in Arrays.h; a shape declared extern there but
// not instantiated here can fail at link time.
VR_TABLEAUX(ElementsObjet)
VR_TABLEAU_PLAIN(ElementsInterface)
VR_TABLEAUX(ElementsCardinal)
VR_TABLEAU_PLAIN(ElementsClasse)
VR_TABLEAUX(ElementsInteger)
VR_TABLEAUX(ElementsBooleen)
VR_TABLEAUX(ElementsDouble)
VR_TABLEAUX(ElementsDuree)
VR_TABLEAUX(ElementsInt64)
VR_TABLEAUX(ElementsReal)
VR_TABLEAUX(ElementsSingle)
VR_TABLEAUX(ElementsString)
VR_TABLEAUX(ElementsDateHeure)
VR_TABLEAUX(ElementsWideString)

namespace {

template <class E>
void EnregistrerTrois() {
  EnregistrerClasse(TArrayOf<E>::Classe());
  EnregistrerClasse(TPagedArrayOf<E>::Classe());
  EnregistrerClasse(TFixedArrayOf<E>::Classe());
}

}  // namespace

VR_CLASSE_IMPL(TFixedArrayOfValeurHebdomadaire)

int TFixedArrayOfValeurHebdomadaire::Rang(int semaine) const {
  // Higher bits are dropped before the range test: 129 becomes week 1, while 128 becomes 0 and is
  // rejected.
  semaine &= 0x7F;
  if (semaine < 1 || semaine > kNombreSemaines) return -1;
  // A read array holds the slots its stream announced.
  return semaine - 1 < NombreTotalElements() ? semaine - 1 : -1;
}

std::int32_t TFixedArrayOfValeurHebdomadaire::ValeurSemaine(int semaine) const {
  const int r = Rang(semaine);
  return r < 0 ? 0 : GetCase(r);
}

void TFixedArrayOfValeurHebdomadaire::AffecterValeurSemaine(int semaine, std::int32_t valeur) {
  const int r = Rang(semaine);
  if (r >= 0) SetCase(valeur, r);
}

void TFixedArrayOfValeurHebdomadaire::AffecterValeurSemaines(std::int32_t valeur,
                                                            const TypeDomaineHebdomadaire& semaines) {
  // Every week is written, so values held before outside the set are reset to 0.
  for (int w = 1; w <= kNombreSemaines; ++w) AffecterValeurSemaine(w, semaines.Contient(w) ? valeur : 0);
}

TypeDomaineHebdomadaire TFixedArrayOfValeurHebdomadaire::SemainesAvecValeur(
    const TypeDomaineHebdomadaire& semaines) const {
  TypeDomaineHebdomadaire resultat{};
  for (int w = 1; w <= kNombreSemaines; ++w)
    if (semaines.Contient(w) && ValeurSemaine(w) > 0) resultat.Inclure(w);
  return resultat;
}

namespace ModulesArray {
void ArrayOfObject() { EnregistrerTrois<ElementsObjet>(); }
void ArrayOfCardinal() { EnregistrerTrois<ElementsCardinal>(); }
// Class references exist in the plain shape only, so EnregistrerTrois does not apply.
void ArrayOfClasses() { EnregistrerClasse(TArrayOfClasses::Classe()); }
void ArrayOfInteger() {
  EnregistrerTrois<ElementsInteger>();
  EnregistrerClasse(TFixedArrayOfValeurHebdomadaire::Classe());
}
void ArrayOfBooleen() { EnregistrerTrois<ElementsBooleen>(); }
void ArrayOfDouble() { EnregistrerTrois<ElementsDouble>(); }
void ArrayOfDuree() { EnregistrerTrois<ElementsDuree>(); }
void ArrayOfInt64() { EnregistrerTrois<ElementsInt64>(); }
void ArrayOfReal() { EnregistrerTrois<ElementsReal>(); }
void ArrayOfSingle() { EnregistrerTrois<ElementsSingle>(); }
void ArrayOfString() { EnregistrerTrois<ElementsString>(); }
void ArrayOfTDateTime() { EnregistrerTrois<ElementsDateHeure>(); }
void ArrayOfWideString() { EnregistrerTrois<ElementsWideString>(); }
}  // namespace ModulesArray
