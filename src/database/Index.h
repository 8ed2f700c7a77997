#pragma once
// An index orders the rows of one table by some of its columns, answers
// searches by key and enforces a uniqueness rule on writes. It sorts lazily:
// written rows wait in a queue until a reading operation needs the order;
// unique indexes place a changed row at once, since they must check it.
#include <bitset>
#include <memory>
#include <vector>

#include "database/ReferenceArticle.h"
#include "kernel/values/TableauIndices.h"
#include "kernel/traces/Traceur.h"

class TArticle;
class TCustomChamp;
class TChampReference;
class TCustomTable;
class TCustomFiltreArticle;
class TListeArticles;
class TBase;

// Column numbers 0 to 255.
using TypeEnsembleChamps = std::bitset<256>;

struct TypeCleIndex {
  std::int32_t NumeroChamp = 0;
  std::uint8_t Sens = 0;  // 1 descending
  std::int32_t Mode = 0;
};

class TIndex : public TCustomTracable, public ISauvegardeXML {
  VR_CLASSE(TIndex, TCustomTracable)
  // Keys as values, three per key column: number, direction, mode.
  TIndex(const String& nom, TCustomTable* table, const std::vector<std::int32_t>& cles, std::uint8_t regle);
  TIndex(const String& nom, TCustomTable* table, const std::vector<TypeCleIndex>& cles, std::uint8_t regle);
  ~TIndex() override;

  void AjouterCle(std::int32_t numeroChamp, std::uint8_t sens, std::int32_t mode);
  // 0 equal key found (or the record's own row), 1 the next greater key, 2
  // nothing greater (position kMaxInt). Positions are 1-based.
  std::uint8_t ChercherArticle(TArticle* article, std::int32_t& position, bool& egalTrouve);
  std::int32_t TrouverPosition(std::int32_t ligne, bool& egalTrouve, bool& ligneTrouvee);
  std::int32_t PositionDeLigne(std::int32_t ligne);
  std::int32_t LigneALaPosition(std::int32_t position);
  TListeArticles* ListeTriee();
  bool VioleraitUnicite(TArticle* article, std::int32_t ligne, const TypeEnsembleChamps& changes);
  virtual bool PlacerLigne(std::int32_t ligne, const TypeEnsembleChamps& changes, bool forcer, bool nouvelle);
  void RetirerLigne(std::int32_t ligne, const TypeEnsembleChamps& changes, bool suppression);
  bool TousNuls(std::int32_t ligne) const;
  bool TousNulsArticle(TArticle* article) const;
  // Places the whole queue. A refused row stays queued and the others are
  // placed all the same; False when any was refused.
  bool TrierTout();
  virtual void Assigner(TIndex* source, TBase* baseSource, TBase* baseCible, TCustomTable* tableSource,
                        TCustomTable* nouvelleTable);

  void EcrireXML(TNoeudXml parent, std::int32_t mode, TNoeudXml& sortie) override;
  String TracerProprietes(TCustomTraceur* traceur) override;
  String TracerContenu(bool detail, TCustomTraceur* traceur) override;

  const String& Nom() const { return nom_; }
  TCustomTable* Table() const { return table_; }
  std::uint8_t Etat() const { return etat_; }
  std::uint8_t RegleUnicite() const { return regle_; }
  const TypeEnsembleChamps& ChampsConcernes() const { return champsConcernes_; }
  std::int32_t NombreChamps() const { return std::int32_t(cles_.size()); }
  std::int32_t NombreTries() const { return tries_.Nombre(); }
  std::int32_t NombreATrier() const { return aTrier_.Nombre(); }
  // The last row the sort could not place, kMaxInt when none.
  std::int32_t DerniereLigneRefusee() const { return derniereRefusee_; }

 protected:
  struct Cle {
    TCustomChamp* Champ = nullptr;
    std::int32_t Numero = 0;
    std::uint8_t Sens = 0;
    std::int32_t Mode = 0;
    // For a derived key: the count of changes along its path that the sorted
    // order has taken in.
    std::uint32_t ChangementsVus = 0;
  };
  void Initialiser(const String& nom, TCustomTable* table);
  void MettreEnFile();
  // Derived keys: a key whose path changed sends every row back to the queue.
  void RemettreSiCleCalculeeInvalide();
  void TrierSurDemande();
  // Key order of two rows of the table, row index breaking ties.
  std::int8_t ComparerLignes(std::int32_t a, std::int32_t b) const;
  // Key order of a record's values against a row.
  std::int8_t ComparerArticle(TCustomTable* tableArticle, std::int32_t ligneArticle, std::int32_t ligne) const;

  String nom_;
  TCustomTable* table_ = nullptr;
  std::uint8_t etat_ = EI_Valide;
  std::uint8_t regle_ = ruiSansRegle;
  TypeEnsembleChamps champsConcernes_;
  std::vector<Cle> cles_;
  TTableauIndices tries_{512};
  TTableauIndices aTrier_{512};
  std::int32_t derniereRefusee_ = kMaxInt;
};

// The reverse index of a reference column: rows ordered by the reference
// they hold, then by row index.
class TIndexReferences : public TIndex {
  VR_CLASSE(TIndexReferences, TIndex)
  explicit TIndexReferences(TChampReference* champ);
  // After a copy: the key is the new column, not the source's.
  void DefinirChamp(TChampReference* champ);
  std::uint8_t ChercherReference(const TypeReferenceArticle& reference, std::int32_t& position, bool& egalTrouve);
  TListeArticles* ListeReferencants(const TypeReferenceArticle& reference, TCustomFiltreArticle* filtre);
};

// The arguments handed to each index when a table is copied.
class TParametreAssignationIndex : public TObject {
  VR_CLASSE(TParametreAssignationIndex, TObject)
  TParametreAssignationIndex(TBase* baseSource, TBase* baseCible, TCustomTable* tableSource,
                             TCustomTable* nouvelleTable)
      : BaseSource(baseSource), BaseCible(baseCible), TableSource(tableSource), NouvelleTable(nouvelleTable) {}
  TBase* BaseSource = nullptr;
  TBase* BaseCible = nullptr;
  TCustomTable* TableSource = nullptr;
  TCustomTable* NouvelleTable = nullptr;
};

