#pragma once
// The base through which code handles an array of any element type: its
// options, its counts, the header of its serialised form and its trace.
#include <cstdint>
#include <memory>

#include "kernel/objects/CustomSerializable.h"
#include "kernel/traces/Traceur.h"
#include "kernel/services/ObjetTemporaire.h"

// Raised when an operation between two arrays is given an array of another
// element type.
VR_EXCEPTION(EInvalidCast, Exception);

// Comparison data that names nothing: every element type orders by its own
// rule. Element types that read the data (row references compared by a field
// position) take any other value as theirs; 0 is a position like any other.
inline constexpr std::int32_t kSansDonneeComparaison = INT32_MAX;

class TCustomArray : public TObjetTemporaire, public ISerializable, public ITracable {
  VR_CLASSE_DECLARER(TCustomArray, TObjetTemporaire)
  TCustomArray(std::int32_t elementsParPage, bool dynamique, bool libererElements, bool temporaire);
  // Blank: every option at its empty value until the array reads itself.
  explicit TCustomArray(TVierge v);
  ~TCustomArray() override;

  virtual std::int32_t NombreTotalElements() const = 0;
  virtual void SetNombreTotalElements(std::int32_t n) = 0;
  virtual std::int32_t NombreElements() const = 0;
  virtual bool GetTriInverse() const { return triInverse_; }
  virtual void SetTriInverse(bool valeur);
  // The option header; each shape goes on with its slots.
  virtual void Ecrire(IFormatter& formatter, const TClass* mode);
  virtual void Lire(IFormatter& formatter, const TClass* mode);
  virtual std::int8_t ComparerTableau(TCustomArray& autre) = 0;
  virtual void Vider() = 0;
  virtual void AjouterTableau(TCustomArray& autre) = 0;
  virtual void RetirerTableau(TCustomArray& autre) = 0;

  // The largest page size a stream may give an array that announces fewer
  // slots: the first insertion allocates a whole page.
  static constexpr std::int32_t kElementsParPageLusMaximum = 1 << 16;

  // Options.
  std::int32_t ElementsParPage() const { return elementsParPage_; }
  bool Dynamique() const { return dynamique_; }
  void SetDynamique(bool valeur) { dynamique_ = valeur; }
  bool LibererElements() const { return libererElements_; }
  void SetLibererElements(bool valeur) { libererElements_ = valeur; }
  bool AvecDoublons() const { return avecDoublons_; }
  // Switching duplicates off is refused while the array holds two equal elements.
  void SetAvecDoublons(bool valeur);
  bool ToujoursTrie() const { return toujoursTrie_; }
  // Switching it on closes the holes and sorts at once.
  void SetToujoursTrie(bool valeur);
  std::intptr_t ParametreComparaison() const { return parametreComparaison_; }
  void SetParametreComparaison(std::intptr_t valeur);
  std::int32_t DonneeComparaison() const { return donneeComparaison_; }
  void SetDonneeComparaison(std::int32_t valeur);
  // Advisory: kept, written and read, never enforced.
  std::int32_t NombreMaximum() const { return nombreMaximum_; }
  void SetNombreMaximum(std::int32_t valeur) { nombreMaximum_ = valeur; }

  // The class every object read into the array must descend from, so that a
  // reader refuses any other before building it. Arrays of values ignore it.
  virtual const TClass& ClasseElements() const { return TObject::Classe(); }

  virtual bool ContientDoublons() = 0;
  virtual void Compacter() = 0;
  virtual void Trier() = 0;

  // ISerializable.
  void Serialiser(IFormatter& formatter, const TClass* mode) override { Ecrire(formatter, mode); }
  void Deserialiser(IFormatter& formatter, const TClass* mode) override { Lire(formatter, mode); }

  // Trace; a missing writer means the default writer.
  bool GetTraceActive() override;
  void SetTraceActive(bool actif) override;
  String TracerProprietes(TCustomTraceur* traceur) override;
  String TracerContenu(bool detail, TCustomTraceur* traceur) override = 0;
  String Tracer(bool detail, TCustomTraceur* traceur) override;
  String TexteTrace() override { return TexteTrace(false); }
  // With detail, the whole block through the default writer; else nothing.
  String TexteTrace(bool detail);

 protected:
  // Slots written in the header: the paged shape writes none.
  virtual std::int32_t CapaciteEcrite() const { return NombreTotalElements(); }
  // Whether a number of slots read from a stream is one this shape writes.
  virtual bool CapaciteLisible(std::int32_t) const { return true; }
  // Bytes between the formatter's position and its end: bounds every count read.
  static std::int64_t OctetsRestants(IFormatter& formatter);
  static void VerifierLecture(bool condition);

  std::int32_t elementsParPage_ = 0;
  std::intptr_t parametreComparaison_ = 0;
  std::int32_t donneeComparaison_ = kSansDonneeComparaison;
  std::int32_t nombreMaximum_ = 0;
  bool avecDoublons_ = false;
  bool toujoursTrie_ = false;
  bool triInverse_ = false;
  bool dynamique_ = false;
  bool libererElements_ = false;

 private:
  TCustomTracable& Interrupteur();
  std::unique_ptr<TCustomTracable> interrupteur_;
};
