/*
 * Walks a path of steps from one starting record to the records it leads to. ArticlesAtteints runs
 * one TTraitementInfosAcces over the current list for each step, and the list that Extraire hands
 * back becomes the input of the next step. The tables of the steps are listed once, kept in
 * TablesParEtape, and their columns subscribed to at the same time. A later event, a destroyed
 * emitter or a new table count in the base sets Invalide and raises Changements.
 */
#include "database/InfosAcces.h"

#include "database/Base.h"
#include "database/Champ.h"
#include "database/ChampReference.h"
#include "database/Table.h"

VR_CLASSE_IMPL(TTraitementInfosAcces)
VR_CLASSE_IMPL(TInfosAccesPourChamp)

TInfosAcces::~TInfosAcces() {
  for (std::int32_t i = 0; i < NombreElements(); ++i) delete GetElement(i).Filtre;
}

void TInfosAcces::AjouterEtape(const TClass& classeArticle, std::int32_t numeroChamp, TCustomFiltreArticle* filtre) {
  TypeItemInfoAcces etape;
  // The step keeps the address of the class, so the class description must outlive the path.
  etape.ClasseArticle = &classeArticle;
  etape.NumeroChamp = numeroChamp;
  etape.Filtre = filtre;
  // The path frees it, not the collector.
  if (filtre) filtre->RendrePermanent();
  Ajouter(etape);
}

void TTraitementInfosAcces::Recueillir(const TypeReferenceArticle& r, TChampReference* champ) {
  if (EstReferenceNulle(r)) return;
  if (Filtre) {
    // The filter is given the candidate first, because Filtrer receives the column alone.
    Filtre->DefinirReference(r);
    if (!Filtre->Filtrer(champ)) return;
  }
  if (!resultat_) resultat_ = std::make_unique<TListeArticles>(true, 32, true);
  resultat_->Ajouter(r);
}

std::uint8_t TTraitementInfosAcces::Traiter(TListeArticles*) {
  const TypeReferenceArticle courant = ReferenceCourante();
  auto* table = dynamic_cast<TTable*>(courant.Table);
  if (!table || !ClasseArticle) return 0;
  if (table->ClasseArticle() && table->ClasseArticle()->InheritsFrom(*ClasseArticle)) {
    TCustomChamp* champ = table->Champ(NumeroChamp);
    // The candidate stays the current record unless the column is a reference to follow. A last
    // step on a plain value column therefore yields the record that holds the value.
    TypeReferenceArticle candidat = courant;
    if (CollecterReferences && champ && champ->EstReference()) champ->Reference(courant.IndiceArticle, candidat);
    Recueillir(candidat, dynamic_cast<TChampReference*>(champ));
    return 0;
  }
  if (!Tables) return 0;
  for (TCustomTable* t : *Tables) {
    auto* champ = dynamic_cast<TChampReference*>(t->Champ(NumeroChamp));
    if (!champ) continue;
    // The reverse lookup has filtered already.
    std::unique_ptr<TListeArticles> referencants(champ->Referencants(courant, Filtre));
    if (!resultat_) resultat_ = std::make_unique<TListeArticles>(true, 32, true);
    for (std::int32_t i = 0; i < referencants->NombreElements(); ++i) resultat_->Ajouter(referencants->GetElement(i));
  }
  return 0;
}

TListeArticles* TTraitementInfosAcces::Extraire() {
  // A step that reached nothing has no list yet, so an empty one is made and the caller gets no
  // null. After release the member is null and the next step starts afresh.
  return resultat_ ? resultat_.release() : new TListeArticles(true, 32, true);
}

TListeArticles* TInfosAccesPourChamp::ArticlesAtteints(const TypeReferenceArticle& depart) {
  auto courante = std::make_unique<TListeArticles>(true, 32, true);
  courante->Ajouter(depart);
  if (!InfosAcces) return courante.release();
  if (!Base && depart.Table) Base = depart.Table->Base();
  SuivreTablesDeLaBase();
  if (TablesParEtape.empty() && Base) {
    ChangementsTablesVus = Base->ChangementsTables();
    for (std::int32_t i = 0; i < InfosAcces->NombreElements(); ++i) {
      const TypeItemInfoAcces& etape = InfosAcces->GetElement(i);
      // The index makes an entry even for a step whose list stays empty, so the map is no longer
      // empty and the next walk does not list the tables again.
      std::vector<TCustomTable*>& tables = TablesParEtape[i];
      if (etape.ClasseArticle) tables = Base->Tables(*etape.ClasseArticle);
      for (TCustomTable* t : tables) {
        if (etape.NumeroChamp < 0 || etape.NumeroChamp >= t->NombreChamps()) continue;
        TCustomChamp* champ = t->Champ(etape.NumeroChamp);
        if (champ && champ->EventId() > 0) SAbonnerA(champ, {champ->EventId()});
      }
    }
  }
  TTraitementInfosAcces traitement;
  traitement.CollecterReferences = true;
  for (std::int32_t i = 0; i < InfosAcces->NombreElements(); ++i) {
    const TypeItemInfoAcces& etape = InfosAcces->GetElement(i);
    traitement.ClasseArticle = etape.ClasseArticle;
    traitement.NumeroChamp = etape.NumeroChamp;
    traitement.Filtre = etape.Filtre;
    // Inserting into a std::map does not move its elements, so this address holds while later
    // steps add their entries.
    traitement.Tables = &TablesParEtape[i];
    courante->Parcourir(&traitement);
    // The old list is freed here, once the step has read it to the end.
    courante.reset(traitement.Extraire());
  }
  Invalide = false;
  return courante.release();
}

bool TInfosAccesPourChamp::RecevoirEvenement(TObject*, TypeEventId, TObject*) {
  Invalide = true;
  ++Changements;
  return true;  // the other subscribers are told too
}

void TInfosAccesPourChamp::SuivreTablesDeLaBase() {
  if (!Base || TablesParEtape.empty() || Base->ChangementsTables() == ChangementsTablesVus) return;
  // The columns of the tables still there stay followed: subscribing again
  // at the next walk changes nothing for them.
  TablesParEtape.clear();
  Invalide = true;
  ++Changements;
}

void TInfosAccesPourChamp::EmetteurDetruit(TObjetAbonnant* emetteur) {
  TObjetAbonne::EmetteurDetruit(emetteur);
  // Its table goes: the lists of tables, and the base they came from, are
  // taken again at the next walk.
  TablesParEtape.clear();
  Base = nullptr;
  Invalide = true;
  ++Changements;
}
