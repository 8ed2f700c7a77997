#pragma once
// The array template: a run of slots, each occupied or empty, addressed either
// by physical index or by rank (the place among the occupied slots). Emptying a
// slot costs one bit and moves nothing; the options decide whether holes are
// closed, whether the order stays sorted and whether equal elements may stay
// side by side. TCustomArrayOf holds what the shapes share, written once over
// their slot primitives; TArrayOf is the plain shape (one run of slots and an
// occupancy bit map), also the page of the paged shape.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "kernel/arrays/CustomArray.h"
#include "kernel/arrays/ElementsArray.h"
#include "kernel/objects/Recherche.h"

// Tells an assignment parameter which slot is being copied; the parameter
// layer installs it, since this layer does not know the parameter class.
extern void (*DefinirIndiceElementAssignation)(TObject* parametre, std::int32_t indice);

template <class E>
class TIterateurArray;

// The name the paged and fixed shapes take after their prefix: E::NomDesFormes
// where stored and sent forms name those shapes otherwise than the plain one,
// else E::Nom.
template <class E>
const char* NomDesFormesDe() {
  if constexpr (requires { E::NomDesFormes; }) return E::NomDesFormes;
  else return E::Nom;
}

template <class E>
class TCustomArrayOf : public TCustomArray {
 public:
  using Type = typename E::Type;
  using Elements = E;
  using TCustomArray::TCustomArray;

  // --- slot primitives of each shape
  // The physical index of a rank: -1 for a negative rank or an empty array.
  virtual std::int32_t RangVersIndice(std::int32_t rang) const = 0;
  // The occupied slots from 0 to the index, minus one.
  virtual std::int32_t IndiceVersRang(std::int32_t indice) const = 0;
  // Trims the storage after the last element.
  virtual void Ajuster() = 0;
  // Empties the slot without freeing its element.
  virtual void ViderCase(std::int32_t indice) = 0;
  virtual bool CaseVide(std::int32_t indice) const = 0;
  virtual std::int32_t PremiereCaseVide() const = 0;
  virtual std::int32_t CaseVideSuivante(std::int32_t indice) const = 0;
  virtual const Type& GetCase(std::int32_t indice) const = 0;
  virtual void SetCase(const Type& element, std::int32_t indice) = 0;
  // Closes the gap at indicePlusUn - 1; answers whether that slot was occupied.
  virtual bool EnleverCase(std::int32_t indicePlusUn);
  // Opens a gap at the index.
  virtual bool InsererCase(std::int32_t indice);
  // Frees an owned element; the plain and paged arrays of objects do.
  virtual void LibererElement(Type&) {}
  // The physical index of the last element, -1 when there is none.
  virtual std::int32_t DernierIndice() const {
    std::int32_t n = NombreElements();
    return n > 0 ? RangVersIndice(n - 1) : -1;
  }

  // The slots of ranks 0 .. count - 1 as one block when ranks are slot
  // indexes, so that sorting and searching can work on it directly; else null.
  virtual Type* CasesContigues() { return nullptr; }

  const Type& GetElement(std::int32_t rang) const { return GetCase(RangVersIndice(rang)); }
  // A rank equal to the count adds the element after the last slot.
  void SetElement(std::int32_t rang, const Type& element) { SetCase(element, RangVersIndice(rang)); }

  // --- element operations
  // The physical index where the element went; -1 when duplicates are refused
  // and an equal element is present.
  std::int32_t Ajouter(const Type& element);
  bool Retirer(const Type& element);
  void Inserer(const Type& element, std::int32_t position, bool physique);
  // Takes the slot out, the later ones moving down; never frees the element.
  bool SupprimerPosition(std::int32_t position, bool physique);
  // Empties the slot; frees the element when owned and no other slot holds it.
  void Supprimer(std::int32_t position, bool physique);
  void Echanger(std::int32_t a, std::int32_t b, bool physique);
  void Deplacer(std::int32_t de, std::int32_t vers, bool physique);
  void Compacter() override;
  // -1, 0 or 1 (negated when TriInverse); -2 for an empty physical slot.
  std::int8_t Comparer(const Type& valeur, std::int32_t position, bool physique) const;
  // Position as a rank; start is the rank after which an unsorted search
  // begins. A sorted array answers the first equal element, else the rank
  // where the value would go; ChercherDernier the last equal one.
  bool Chercher(const Type& valeur, std::int32_t& position, std::int32_t debut = -1) const;
  bool ChercherDernier(const Type& valeur, std::int32_t& position, std::int32_t fin = -1) const;
  bool Contient(const Type& valeur) const {
    std::int32_t p;
    return Chercher(valeur, p, -1);
  }
  // Empties this array, then copies the options and every slot of the source,
  // holes at the same indexes.
  void Assigner(TCustomArray& source, TObject* parametre = nullptr);
  bool ContientDoublons() override;
  std::int32_t PositionInsertion(const Type& element) const;
  void Trier() override;

  std::int8_t ComparerTableau(TCustomArray& autre) override;
  void Vider() override;
  void AjouterTableau(TCustomArray& autre) override;
  void RetirerTableau(TCustomArray& autre) override;
  String TracerContenu(bool detail, TCustomTraceur* traceur) override;

 protected:
  // Moving operations never free: SetCase honours this while it is raised.
  bool SansLiberation() const { return deplacement_ > 0; }
  struct Deplacement {
    explicit Deplacement(TCustomArrayOf& t) : tableau(t) { ++tableau.deplacement_; }
    ~Deplacement() { --tableau.deplacement_; }
    TCustomArrayOf& tableau;
  };
  // Frees an element that left, unless the same element is still held.
  void LibererSiAbsent(Type& element);
  // Whether the reader makes the array owner of the objects it builds, which
  // nobody else holds. An array whose holder frees its elements itself keeps
  // the option its stream gave, so that it writes back the bytes it read.
  virtual bool PossedeCeQuIlLit() const { return true; }
  static TCustomArrayOf& MemeType(TCustomArray& autre);
  std::int8_t ComparerElements(const Type& a, const Type& b) const {
    return E::Comparer(a, b, parametreComparaison_, donneeComparaison_);
  }
  // The value against the element of a rank, in the array's order; brut as
  // CasesContigues gives it.
  std::int8_t ComparerRang(const Type& valeur, std::int32_t rang, const Type* brut) const;
  // The rank bound of the value in a sorted array under the tie rule, and the
  // order of the value against the element found there (-1 past the last).
  std::int32_t RangTrie(const Type& valeur, Egaux regle, std::int8_t& ordre) const;

 private:
  std::int32_t deplacement_ = 0;
};

// ---------------------------------------------------------------------------
template <class E>
class TArrayOf : public TCustomArrayOf<E> {
  using Base = TCustomArrayOf<E>;

 public:
  using Type = typename E::Type;
  using Parent = TCustomArrayOf<E>;
  static const TClass& Classe() {
    static const TClass classe((String("TArrayOf") + E::Nom).c_str(), &TCustomArray::Classe(),
                               TClass::FabriqueDe<TArrayOf>(), {});
    return classe;
  }
  const TClass& ClassType() const override { return Classe(); }

  TArrayOf(std::int32_t elementsParPage, bool dynamique, bool libererElements, bool temporaire)
      : Base(elementsParPage, dynamique, libererElements, temporaire) {}
  explicit TArrayOf(TVierge v) : Base(v) {}
  ~TArrayOf() override {
    if (this->libererElements_) this->Vider();
  }

  std::int32_t NombreTotalElements() const override { return capacite_; }
  std::int32_t NombreElements() const override { return nombre_; }
  void SetNombreTotalElements(std::int32_t n) override;

  std::int32_t RangVersIndice(std::int32_t rang) const override;
  std::int32_t IndiceVersRang(std::int32_t indice) const override;
  void Ajuster() override { this->SetNombreTotalElements(DernierIndice() + 1); }
  void ViderCase(std::int32_t indice) override;
  bool CaseVide(std::int32_t indice) const override {
    return !carte_ || indice < 0 || indice >= capacite_ || !carte_->Bit(indice);
  }
  std::int32_t PremiereCaseVide() const override;
  std::int32_t CaseVideSuivante(std::int32_t indice) const override;
  const Type& GetCase(std::int32_t indice) const override {
    VerifierIndice(indice);
    return cases_[std::size_t(indice)];
  }
  void SetCase(const Type& element, std::int32_t indice) override;
  bool EnleverCase(std::int32_t indicePlusUn) override;
  bool InsererCase(std::int32_t indice) override;
  void LibererElement(Type& element) override {
    if constexpr (E::Possede) E::Liberer(element);
  }
  std::int32_t DernierIndice() const override { return dernier_; }
  // As the common one, without a virtual call: the fixed shape keeps these two.
  const Type& GetElement(std::int32_t rang) const { return TArrayOf::GetCase(TArrayOf::RangVersIndice(rang)); }
  Type* CasesContigues() override { return Compact() ? cases_.get() : nullptr; }

  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  void Lire(IFormatter& formatter, const TClass* mode) override;

  // The walk over this array in rank order; the caller frees it.
  TIterateurArray<E>* CreerIterateur()
    requires ElementsAvecIterateur<E>;

 protected:
  // The plain shape writes whole growth steps only: anything else would make
  // the storage larger than the stream that announces it.
  bool CapaciteLisible(std::int32_t n) const override { return n % this->elementsParPage_ == 0; }
  // Slots 0 .. count - 1 all occupied: ranks are then physical indexes.
  bool Compact() const { return dernier_ == nombre_ - 1; }
  // After a change of the map that may move the last element.
  void RecalculerDernier() { dernier_ = nombre_ > 0 && carte_ ? carte_->DernierBitMis() : -1; }
  void VerifierIndice(std::int32_t indice) const {
    if (indice < 0 || indice >= capacite_)
      throw EListError("Indice de tableau hors limites ("_cp + IntToStr(indice) + ")");
  }
  // Resizes the slots and the map to exactly n; slots cut off are dropped
  // unfreed and their bits cleared, so that no phantom slot comes back on growth.
  void Redimensionner(std::int32_t n);
  void MarquerToutOccupe() {
    for (std::int32_t i = 0; i < capacite_; ++i) carte_->DefinirBit(i, true);
    nombre_ = capacite_;
    dernier_ = capacite_ - 1;
  }
  std::int32_t capacite_ = 0;
  std::int32_t nombre_ = 0;
  std::int32_t dernier_ = -1;  // physical index of the last element
  std::unique_ptr<TArrayOfBit> carte_;
  std::unique_ptr<Type[]> cases_;
};

// A new plain array of the element type.
template <class E>
TArrayOf<E>* CreerTableau(std::int32_t elementsParPage, bool dynamique, bool libererElements, bool temporaire) {
  return new TArrayOf<E>(elementsParPage, dynamique, libererElements, temporaire);
}

#include "kernel/arrays/ArrayImpl.h"
