#include "database/Champs.h"

#include "kernel/services/ObjetTemporaire.h"

String TexteValeurChamp<ElementsDuree>::Texte(const TypeDureeStockee& v) {
  TFormateurDureePourDebogage formateur;
  return formateur.DureeEnChaine(v.Valeur());
}

#define VR_CHAMP_IMPL(Classe_, ...)                                              \
  VR_CLASSE_IMPL(Classe_)                                                        \
  std::vector<String> Classe_::NomsTypes() const { return {__VA_ARGS__}; }

VR_CHAMP_IMPL(TChampBooleen, "BOOLEAN")
VR_CHAMP_IMPL(TChampCardinal, "CARDINAL", "LONGCARD", "UINT32")
VR_CHAMP_IMPL(TChampInteger, "INTEGER", "Int32", "TypeNumeroArticle")
VR_CHAMP_IMPL(TChampInt64, "Int64")
VR_CHAMP_IMPL(TChampDouble, "Double")
VR_CHAMP_IMPL(TChampReal, "Real")
VR_CHAMP_IMPL(TChampSingle, "Single")
VR_CHAMP_IMPL(TChampTDateTime, "TDateTime")
VR_CHAMP_IMPL(TChampDuree, "TypeDureeStockee")
VR_CHAMP_IMPL(TChampString, "STRING")
VR_CHAMP_IMPL(TChampWideString, "WideString")
VR_CHAMP_IMPL(TChampInterface, "IInterface")
VR_CHAMP_IMPL(TChampObject, "TOBJECT")

void TChampObject::SetValeur(std::int32_t ligne, TObject* const& valeur) {
  // An object stored in a row is in use: the collector must not free it
  // under the row (a value read into a parameter belongs to the collector
  // until its receiver takes it back).
  if (auto* t = dynamic_cast<TObjetTemporaire*>(valeur)) t->RendrePermanent();
  TChamp<ElementsObjet>::SetValeur(ligne, valeur);
}

