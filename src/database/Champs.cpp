#include "database/Champs.h"

#include <memory>

#include "database/Article.h"
#include "database/Table.h"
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

bool TChampObject::PossedeValeursCalculees() const {
  return AInfosAcces() && !(table_ && table_->EstTransitoire());
}

void TChampObject::Initialiser(const String& nom, TCustomTable* table, std::int32_t elementsParPage,
                               std::int32_t reserve, bool libererElements) {
  TChamp<ElementsObjet>::Initialiser(nom, table, elementsParPage, reserve, libererElements);
  if (PossedeValeursCalculees()) colonne_->SetLibererElements(true);
}

void TChampObject::Assigner(TCustomChamp* source, TParametreAssignationChamp* parametre) {
  TChamp<ElementsObjet>::Assigner(source, parametre);
  if (!AInfosAcces()) return;
  // The column's copy took the source's objects over, as an array copy does;
  // here they stay the source's, which answers them for its cached rows, and
  // the copy keeps its rows with no value until it computes its own.
  auto* s = dynamic_cast<TChampObject*>(source);
  if (!s) throw EInvalidCast("Transtypage incorrect");
  s->colonne_->SetLibererElements(s->PossedeValeursCalculees());
  colonne_->SetLibererElements(false);
  for (std::int32_t k = 0, n = colonne_->NombreTotalElements(); k < n; ++k)
    if (!colonne_->CaseVide(k)) colonne_->SetCase(nullptr, k);
  colonne_->SetLibererElements(PossedeValeursCalculees());
}

TObject* TChampObject::ValeurDepuisArticles(TArrayOfReferenceArticle* articles, std::int32_t numeroChamp) const {
  if (!articles || articles->NombreElements() == 0) return nullptr;
  const TCustomChamp* fin = ChampDeReference(articles->GetElement(0), numeroChamp);
  if (!fin) return nullptr;
  const std::int32_t n = articles->NombreElements();
  if (fin->EstReference()) {
    // A list of its own: the walk's list goes with the walk.
    auto* liste = new TListeArticles(false, 32, true);
    for (std::int32_t i = 0; i < n; ++i) liste->Ajouter(articles->GetElement(i));
    return liste;
  }
  std::unique_ptr<TCustomArray> valeurs(fin->CreerTableauValeurs(n));
  for (std::int32_t i = 0; i < n; ++i) {
    const TypeReferenceArticle r = articles->GetElement(i);
    if (const TCustomChamp* c = ChampDeReference(r, numeroChamp))
      c->PlacerValeurDansTableau(r.IndiceArticle, valeurs.get(), i);
  }
  return valeurs.release();
}

void TChampObject::SetValeur(std::int32_t ligne, TObject* const& valeur) {
  // An object stored in a row is in use: the collector must not free it
  // under the row (a value read into a parameter belongs to the collector
  // until its receiver takes it back). A derived column keeps none: the
  // object stays with the collector.
  if (AInfosAcces()) return;
  if (auto* t = dynamic_cast<TObjetTemporaire*>(valeur)) t->RendrePermanent();
  TChamp<ElementsObjet>::SetValeur(ligne, valeur);
}

