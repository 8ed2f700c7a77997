/*
 * Keeps a table's rows in key order in tries_, while rows without a place wait in aTrier_. Reading
 * methods call TrierSurDemande first, which places the queue through TrierTout and PlacerLigne,
 * then find positions by binary search. The order of calls around a write matters: RetirerLigne
 * finds a row by the key it holds at that moment, so it has to run before the column changes, and
 * PlacerLigne after. TIndexReferences reuses all this with a reference column as its single key.
 */
#include "database/Index.h"

#include <algorithm>

#include "database/Article.h"
#include "database/ChampReference.h"
#include "database/Table.h"
#include "database/TraiterArticle.h"
#include "kernel/objects/Recherche.h"
#include "kernel/parameters/Verification.h"

VR_CLASSE_IMPL(TIndex, VR_INTERFACE(TIndex, ISauvegardeXML))
VR_CLASSE_IMPL(TIndexReferences)
VR_CLASSE_IMPL(TParametreAssignationIndex)


// ---------------------------------------------------------------------------
void TIndex::Initialiser(const String& nom, TCustomTable* table) {
  etat_ = EI_Valide;
  nom_ = nom;
  table_ = table;
}

TIndex::TIndex(const String& nom, TCustomTable* table, const std::vector<std::int32_t>& cles, std::uint8_t regle)
    : TCustomTracable(nullptr) {
  Initialiser(nom, table);
  if (!table) return;
  regle_ = regle;
  // Three numbers make one key and a last group cut short is left out: with 7 values, i takes 0
  // and 3 but not 6, since 6 + 2 is not below 7.
  for (std::size_t i = 0; i + 2 < cles.size(); i += 3)
    AjouterCle(cles[i], cles[i + 1] == 1 ? 1 : 0, cles[i + 2]);
  MettreEnFile();
  // Under a uniqueness rule the order is built now, so rows already in the table that break it are
  // refused here; without a rule the first reading call sorts.
  if (regle_ != ruiSansRegle) TrierTout();
}

TIndex::TIndex(const String& nom, TCustomTable* table, const std::vector<TypeCleIndex>& cles, std::uint8_t regle)
    : TCustomTracable(nullptr) {
  Initialiser(nom, table);
  if (!table) return;
  regle_ = regle;
  for (const TypeCleIndex& c : cles) AjouterCle(c.NumeroChamp, c.Sens == 1 ? 1 : 0, c.Mode);
  MettreEnFile();
  if (regle_ != ruiSansRegle) TrierTout();
}

TIndex::~TIndex() { etat_ = EI_Detruite; }

void TIndex::AjouterCle(std::int32_t numeroChamp, std::uint8_t sens, std::int32_t mode) {
  if (numeroChamp < 0 || numeroChamp >= table_->NombreChamps())
    throw EListError("Champ de clé inexistant ("_cp + IntToStr(numeroChamp) + ")");
  cles_.push_back({table_->Champ(numeroChamp), numeroChamp, sens, mode});
  if (numeroChamp <= 255) champsConcernes_.set(std::size_t(numeroChamp));
}

void TIndex::MettreEnFile() {
  if (!table_) return;
  // Row numbers may have gaps, so the loop ends on the count of rows met, not on a row number:
  // with rows 0, 2 and 5 it walks up to 5 and queues three.
  for (std::int32_t n = 0, ligne = 0; n < table_->NombreArticles(); ++ligne) {
    if (!table_->ArticleExiste(ligne)) continue;
    aTrier_.Ajouter(std::uint32_t(ligne));
    ++n;
  }
}

// Returns 0 for equal keys even when the rows differ. TrouverPosition breaks the tie by row number
// itself and needs this 0 to detect duplicates.
std::int8_t TIndex::ComparerLignes(std::int32_t a, std::int32_t b) const {
  for (const Cle& c : cles_) {
    std::int8_t r = c.Champ->ComparerValeur(c.Champ, a, b, c.Mode, kSansDonneeComparaison);
    if (c.Sens == 1) r = std::int8_t(-r);
    if (r != 0) return r;
  }
  return 0;
}

std::int8_t TIndex::ComparerArticle(TCustomTable* tableArticle, std::int32_t ligneArticle, std::int32_t ligne) const {
  for (const Cle& c : cles_) {
    // A record from another table is read through the column of the same number there, so both
    // tables must number their key columns alike.
    TCustomChamp* source = tableArticle == table_ ? c.Champ : tableArticle->Champ(c.Numero);
    std::int8_t r = c.Champ->ComparerValeur(source, ligneArticle, ligne, c.Mode, kSansDonneeComparaison);
    if (c.Sens == 1) r = std::int8_t(-r);
    if (r != 0) return r;
  }
  return 0;
}

void TIndex::TrierSurDemande() {
  // Comes before the test on the queue, because it may fill it.
  RemettreSiCleCalculeeInvalide();
  if (aTrier_.Nombre() == 0) return;
  TrierTout();
}

void TIndex::RemettreSiCleCalculeeInvalide() {
  bool aRemettre = false;
  for (Cle& c : cles_) {
    if (!c.Champ || !c.Champ->AInfosAcces()) continue;
    // Counted rather than read from the path's flag: a read of the column
    // elsewhere clears the flag before this index has seen the change.
    const std::uint32_t changements = c.Champ->ChangementsInfosAcces();
    if (changements == c.ChangementsVus) continue;
    // The loop goes on after a first change so that the count of each derived key is brought up to
    // date; one left behind would trigger another full sort.
    c.ChangementsVus = changements;
    aRemettre = true;
  }
  if (!aRemettre) return;
  // A column along the path of a derived key changed: any sorted row may be
  // out of place, so every row goes back to the queue.
  std::vector<std::uint32_t> lignes;
  lignes.reserve(std::size_t(tries_.Nombre() + aTrier_.Nombre()));
  for (std::int32_t p = 1; p <= tries_.Nombre(); ++p) lignes.push_back(tries_.Element(p));
  for (std::int32_t p = 1; p <= aTrier_.Nombre(); ++p) lignes.push_back(aTrier_.Element(p));
  std::sort(lignes.begin(), lignes.end());
  // A row present in both lists is queued once; unique drops neighbours only, hence the sort
  // before it.
  lignes.erase(std::unique(lignes.begin(), lignes.end()), lignes.end());
  tries_.Vider();
  aTrier_.Vider();
  for (std::uint32_t ligne : lignes) aTrier_.Empiler(ligne);
}

bool TIndex::TrierTout() {
  // A refused row stays queued; the rows after it are placed all the same,
  // so that searches still see them.
  std::vector<std::uint32_t> file;
  file.reserve(std::size_t(aTrier_.Nombre()));
  // Walks a copy, because PlacerLigne takes rows out of aTrier_ as it places them.
  for (std::int32_t p = 1; p <= aTrier_.Nombre(); ++p) file.push_back(aTrier_.Element(p));
  bool ok = true;
  for (std::uint32_t ligne : file) {
    if (!PlacerLigne(std::int32_t(ligne), TypeEnsembleChamps(), true, false)) {
      ok = false;
      derniereRefusee_ = std::int32_t(ligne);
    }
  }
  return ok;
}

// Rows are ordered by key, then by row index: the place of a row is one
// search, and equal keys can only sit right beside it.
std::int32_t TIndex::TrouverPosition(std::int32_t ligne, bool& egalTrouve, bool& ligneTrouvee) {
  const std::int32_t n = tries_.Nombre();
  const auto rang = [&](std::int32_t p) { return std::int32_t(tries_.Element(p)); };
  // The result is the row's own position or the one where it would go, n + 1 meaning after the
  // last. With rows 4 and 7 sorted under the same key, row 5 gets position 2: it is not found, but
  // row 4 just before it sets egalTrouve.
  const std::int32_t position = BorneInferieure(
      1, n + 1,
      [&](std::int32_t p) {
        const std::int8_t r = ComparerLignes(ligne, rang(p));
        return r != 0 ? r : std::int8_t(ligne < rang(p) ? -1 : ligne > rang(p) ? 1 : 0);
      },
      Egaux::Premier);
  ligneTrouvee = position <= n && rang(position) == ligne;
  // Another row with an equal key, just before or just after.
  const std::int32_t suivante = ligneTrouvee ? position + 1 : position;
  egalTrouve = (position > 1 && ComparerLignes(ligne, rang(position - 1)) == 0) ||
               (suivante <= n && ComparerLignes(ligne, rang(suivante)) == 0);
  return position;
}

std::int32_t TIndex::PositionDeLigne(std::int32_t ligne) {
  TrierSurDemande();
  bool egal = false, trouvee = false;
  const std::int32_t p = TrouverPosition(ligne, egal, trouvee);
  // A row without a place, such as one refused by the uniqueness rule, gives one past the end: 6
  // when 5 rows are sorted.
  return trouvee ? p : tries_.Nombre() + 1;
}

std::int32_t TIndex::LigneALaPosition(std::int32_t position) {
  if (!table_ || position > table_->NombreArticles()) return kMaxInt;
  TrierSurDemande();
  // Tested again after the sort, because refused rows leave fewer sorted positions than the table
  // has rows.
  if (position < 1 || position > tries_.Nombre()) return kMaxInt;
  return std::int32_t(tries_.Element(position));
}

TListeArticles* TIndex::ListeTriee() {
  TrierSurDemande();
  auto* liste = new TListeArticles(true, std::max(1, tries_.Nombre()), true);
  for (std::int32_t p = 1; p <= tries_.Nombre(); ++p) liste->Ajouter(std::int32_t(tries_.Element(p)), table_);
  // The list is new on each call and belongs to the caller.
  return liste;
}

std::uint8_t TIndex::ChercherArticle(TArticle* article, std::int32_t& position, bool& egalTrouve) {
  TrierSurDemande();
  position = kMaxInt;
  egalTrouve = false;
  TypeReferenceArticle propre;
  article->ObtenirReference(propre);
  const bool aLigne = propre.Table == table_ && propre.IndiceArticle != kMaxInt;
  TCustomTable* tableValeurs = article->Table();
  const std::int32_t ligneValeurs = article->IndiceArticle();
  const std::int32_t n = tries_.Nombre();
  // The position remembered from the last search is used only if it still holds the record's own
  // row with the same key. It may then lie in the middle of a run of equal keys, not at its start.
  if (aLigne && article->PositionIndex >= 1 && article->PositionIndex <= n &&
      std::int32_t(tries_.Element(article->PositionIndex)) == propre.IndiceArticle &&
      ComparerArticle(tableValeurs, ligneValeurs, propre.IndiceArticle) == 0) {
    position = article->PositionIndex;
    egalTrouve = true;
    return 0;
  }
  // The first equal key, whichever record asks: a walk forwards from it
  // meets every equal row.
  const auto comparer = [&](std::int32_t p) {
    return ComparerArticle(tableValeurs, ligneValeurs, std::int32_t(tries_.Element(p)));
  };
  // With keys 10, 20, 20, 30, searching 20 gives position 2 and result 0, 25 gives position 4 and
  // result 1, and 40 gives kMaxInt and result 2.
  position = BorneInferieure(1, n + 1, comparer, Egaux::Premier);
  std::uint8_t resultat = 1;
  if (position > n) {
    position = kMaxInt;
    resultat = 2;
  } else if (comparer(position) == 0) {
    egalTrouve = true;
    resultat = 0;
  }
  // Positions start at 1, so 0 stands for none remembered.
  article->PositionIndex = position == kMaxInt ? 0 : position;
  return resultat;
}

bool TIndex::VioleraitUnicite(TArticle* article, std::int32_t ligne, const TypeEnsembleChamps& changes) {
  if (regle_ == ruiSansRegle || (changes & champsConcernes_).none()) return false;
  std::int32_t position = kMaxInt;
  bool egal = false;
  ChercherArticle(article, position, egal);
  if (!egal) return false;
  if (regle_ == ruiCleUniqueSiNonNulle && TousNulsArticle(article)) return false;
  // Every equal row from the first one found: any other than the row
  // being written is a duplicate.
  for (std::int32_t sens : {-1, 1}) {
    // Both directions are needed, since ChercherArticle may answer with the remembered position
    // inside a run. The backward walk starts one before it, so the row at position is compared
    // once.
    for (std::int32_t p = sens < 0 ? position - 1 : position; p >= 1 && p <= tries_.Nombre(); p += sens) {
      const std::int32_t l = std::int32_t(tries_.Element(p));
      if (ComparerArticle(article->Table(), article->IndiceArticle(), l) != 0) break;
      if (l != ligne) return true;
    }
  }
  return false;
}

bool TIndex::PlacerLigne(std::int32_t ligne, const TypeEnsembleChamps& changes, bool forcer, bool nouvelle) {
  if (etat_ != EI_Valide && !forcer) return true;
  const bool clesChangees = (changes & champsConcernes_).any();
  // A row is placed at once when forced, as TrierTout does, or when a rule must judge a new row or
  // a changed key. In the other cases it is at most queued.
  if (forcer || (regle_ != ruiSansRegle && (nouvelle || clesChangees))) {
    bool egal = false, trouvee = false;
    const std::int32_t position = TrouverPosition(ligne, egal, trouvee);
    if (trouvee) {
      aTrier_.Retirer(std::uint32_t(ligne));
      return true;
    }
    // A refusal returns before either list is touched, so a queued row stays queued. Under
    // ruiCleUniqueSiNonNulle, rows whose key columns all hold their default value may repeat.
    if (egal && regle_ != ruiSansRegle && !(regle_ == ruiCleUniqueSiNonNulle && TousNuls(ligne))) return false;
    tries_.Inserer(std::uint32_t(ligne), position);
    aTrier_.Retirer(std::uint32_t(ligne));
    return true;
  }
  if (nouvelle || clesChangees) aTrier_.Ajouter(std::uint32_t(ligne));
  return true;
}

void TIndex::RetirerLigne(std::int32_t ligne, const TypeEnsembleChamps& changes, bool suppression) {
  if (!suppression && (changes & champsConcernes_).none()) return;
  std::int32_t p = 0;
  // A queued row has no place in the order: a deletion takes it off the queue, and a key change
  // leaves it there to be sorted by its new value.
  if (aTrier_.Chercher(std::uint32_t(ligne), p)) {
    if (suppression) aTrier_.Retirer(std::uint32_t(ligne));
    return;
  }
  // Sorting first brings the order in line with derived keys that changed, without which the
  // binary search could miss the row.
  TrierSurDemande();
  bool egal = false, trouvee = false;
  const std::int32_t position = TrouverPosition(ligne, egal, trouvee);
  if (trouvee) tries_.SupprimerPosition(position);
  // A row whose key is about to change is queued, so that the next reading call places it under
  // its new value.
  if (!suppression) aTrier_.Ajouter(std::uint32_t(ligne));
}

// Null means equal to the column's default value; a single key column with another value is enough
// for False.
bool TIndex::TousNuls(std::int32_t ligne) const {
  for (const Cle& c : cles_)
    if (!c.Champ->EstValeurParDefaut(ligne)) return false;
  return true;
}

bool TIndex::TousNulsArticle(TArticle* article) const {
  for (const Cle& c : cles_)
    if (!article->Table()->Champ(c.Numero)->EstValeurParDefaut(article->IndiceArticle())) return false;
  return true;
}

void TIndex::Assigner(TIndex* source, TBase*, TBase*, TCustomTable*, TCustomTable* nouvelleTable) {
  nom_ = source->nom_;
  etat_ = source->etat_;
  regle_ = source->regle_;
  champsConcernes_ = source->champsConcernes_;
  table_ = nouvelleTable;
  cles_.clear();
  for (const Cle& c : source->cles_) {
    TCustomChamp* champ = c.Champ;
    // Keys are bound again by column number, and a number beyond the new table's columns keeps the
    // source's column. Their change counts restart at 0, so a derived key that has seen changes
    // sorts again on the first read.
    if (nouvelleTable && c.Numero < nouvelleTable->NombreChamps()) champ = nouvelleTable->Champ(c.Numero);
    cles_.push_back({champ, c.Numero, c.Sens, c.Mode});
  }
  // Both lists hold bare row numbers, so they fit the new table only if its rows keep their
  // numbers.
  tries_.Assigner(source->tries_);
  aTrier_.Assigner(source->aTrier_);
}

void TIndex::EcrireXML(TNoeudXml parent, std::int32_t mode, TNoeudXml& sortie) {
  sortie = TNoeudXml();
  if (mode != 1) return;
  sortie = parent.AjouterEnfant("index");
  sortie.DefinirAttribut("nom", nom_);
  sortie.DefinirAttribut("unicite", regle_ == ruiCleUnique             ? "unique"
                                    : regle_ == ruiCleUniqueSiNonNulle ? "saufzero"
                                                                       : "sans");
  for (const Cle& c : cles_) {
    TNoeudXml n;
    // The column writes its own node, which then receives the direction and mode of this key.
    c.Champ->EcrireXML(sortie, mode, n);
    n.DefinirAttribut("sens", c.Sens == 1 ? "decroissant" : "croissant");
    n.DefinirAttribut("mode", IntToStr(c.Mode));
  }
}

String TIndex::TracerProprietes(TCustomTraceur* traceur) {
  if (!TraceActive) return {};
  if (!traceur) traceur = TraceurParDefaut();
  String s = TCustomTracable::TracerProprietes(traceur);
  s += traceur->TracerValeur("Nom", nom_);
  s += traceur->TracerValeur("Etat", TChaineType::EtatIndexEnChaine(etat_));
  s += traceur->TracerValeur("Table de classe",
                             table_ && table_->ClasseArticle() ? table_->ClasseArticle()->ClassName() : String());
  s += traceur->TracerValeur("RegleUnicite", TChaineType::RegleUniciteEnChaine(regle_));
  s += traceur->TracerValeur("NombreChamps", IntToStr(NombreChamps()));
  s += traceur->TracerValeur("ChampsConcernes", TChaineType::EnsembleEnChaine(champsConcernes_));
  s += traceur->TracerValeur("Nombre articles triés"_cp, IntToStr(tries_.Nombre()));
  s += traceur->TracerValeur("Nombre articles à trier"_cp, IntToStr(aTrier_.Nombre()));
  return s;
}

String TIndex::TracerContenu(bool detail, TCustomTraceur* traceur) {
  if (!TraceActive) return {};
  if (!traceur) traceur = TraceurParDefaut();
  return tries_.Tracer(detail, traceur) + aTrier_.Tracer(detail, traceur);
}

// ---------------------------------------------------------------------------
TIndexReferences::TIndexReferences(TChampReference* champ) : TIndex(String(), nullptr, std::vector<std::int32_t>{}, 0) {
  // The base constructor was given no table and so queued no row; rows come in through later
  // calls.
  table_ = champ->Table();
  regle_ = ruiSansRegle;
  cles_.push_back({champ, champ->Numero(), 0, 0});
  if (champ->Numero() <= 255) champsConcernes_.set(std::size_t(champ->Numero()));
}

void TIndexReferences::DefinirChamp(TChampReference* champ) {
  if (!cles_.empty()) cles_.front().Champ = champ;
}

std::uint8_t TIndexReferences::ChercherReference(const TypeReferenceArticle& reference, std::int32_t& position,
                                                 bool& egalTrouve) {
  TrierSurDemande();
  auto* champ = static_cast<TChampReference*>(cles_.front().Champ);
  const auto comparer = [&](std::int32_t p) {
    return TMethodesReferenceArticle::Comparer(reference, champ->Valeur(std::int32_t(tries_.Element(p))), 0,
                                              kSansDonneeComparaison);
  };
  egalTrouve = false;
  // Finds the first equal row, from which ListeReferencants walks forwards; the results 0, 1 and 2
  // mean the same as in ChercherArticle.
  position = BorneInferieure(1, tries_.Nombre() + 1, comparer, Egaux::Premier);
  if (position > tries_.Nombre()) {
    position = kMaxInt;
    return 2;
  }
  egalTrouve = comparer(position) == 0;
  return egalTrouve ? 0 : 1;
}

TListeArticles* TIndexReferences::ListeReferencants(const TypeReferenceArticle& reference,
                                                    TCustomFiltreArticle* filtre) {
  auto* liste = new TListeArticles(true, 32, true);
  std::int32_t position = kMaxInt;
  bool egal = false;
  ChercherReference(reference, position, egal);
  if (!egal) return liste;
  auto* champ = static_cast<TChampReference*>(cles_.front().Champ);
  for (std::int32_t p = position; p <= tries_.Nombre(); ++p) {
    const std::int32_t ligne = std::int32_t(tries_.Element(p));
    // Equal references lie side by side, so the first different one ends the walk, whereas a row
    // refused by the filter is only skipped.
    if (!MemeArticle(champ->Valeur(ligne), reference)) break;
    TypeReferenceArticle candidat;
    candidat.IndiceArticle = ligne;
    candidat.Table = table_;
    if (filtre) {
      filtre->DefinirReference(candidat);
      if (!filtre->Filtrer(champ)) continue;
    }
    liste->Ajouter(candidat);
  }
  return liste;
}
