#pragma once
// The small types that travel with the records of the object store: the row
// reference and its null value, the states of records and indexes, the
// deletion rules of reference columns and the uniqueness rules of indexes.
#include <cstdint>

#include "kernel/objects/Objet.h"
#include <functional>
#include <memory>

#include "kernel/parameters/Verification.h"
#include "platform/xml/DocumentXml.h"

class TCustomTable;

inline constexpr std::int32_t kMaxInt = 2147483647;

// One row of one table. The interface slot is never filled by the store.
struct TypeReferenceArticle {
  IInterface* Interface = nullptr;
  std::int32_t IndiceArticle = kMaxInt;
  TCustomTable* Table = nullptr;
};

inline constexpr TypeReferenceArticle kReferenceNulle{};

// Either part alone makes a reference null.
inline bool EstReferenceNulle(const TypeReferenceArticle& r) {
  return r.IndiceArticle == kReferenceNulle.IndiceArticle || r.Table == kReferenceNulle.Table;
}
inline bool MemeArticle(const TypeReferenceArticle& a, const TypeReferenceArticle& b) {
  return a.Table == b.Table && a.IndiceArticle == b.IndiceArticle;
}

// States of records, lists, tables and indexes.
inline constexpr std::uint8_t EI_Valide = 0;
inline constexpr std::uint8_t EI_EnChargement = 1;
inline constexpr std::uint8_t EI_Detruite = 2;

// Kinds of record objects.
inline constexpr std::uint8_t GA_Ligne = 0;
inline constexpr std::uint8_t GA_Transitoire = 1;
inline constexpr std::uint8_t GA_Reference = 2;

// What happens to referencing rows when the referenced row is deleted.
inline constexpr std::uint8_t RSR_Suppression = 0;
inline constexpr std::uint8_t RSR_SuppressionInterdite = 1;
inline constexpr std::uint8_t RSR_ValeurParDefaut = 2;

// Uniqueness rules of an index.
inline constexpr std::uint8_t ruiSansRegle = 0;
inline constexpr std::uint8_t ruiCleUnique = 1;
inline constexpr std::uint8_t ruiCleUniqueSiNonNulle = 2;

// The one operation by which bases, tables, indexes, fields and records write
// themselves as XML: mode 1 the schema, mode 2 the data.
class ISauvegardeXML : public virtual IInterface {
 public:
  VR_GUID("{1B27371E-5703-4E17-93EA-891D3BC3D737}");
  virtual void EcrireXML(TNoeudXml parent, std::int32_t mode, TNoeudXml& sortie) = 0;
};

// Names of the store compare with ASCII letters folded, a prefix first.
std::int8_t ComparerNomsSansCasse(std::string_view a, std::string_view b);

// The verification delegate of records and tables: options and switch live
// here, the check itself is the owner's.
class TVerifiableDelegue : public TCustomVerifiable {
  VR_CLASSE_DECLARER(TVerifiableDelegue, TCustomVerifiable)
  explicit TVerifiableDelegue(TVierge v) : TCustomVerifiable(v) {}
  explicit TVerifiableDelegue(std::function<TErreur*(TOptionsVerification*)> verification)
      : TCustomVerifiable(false), verification_(std::move(verification)) {}
  TErreur* Verifier(TOptionsVerification* options) override {
    return verification_ ? verification_(options) : nullptr;
  }

 private:
  std::function<TErreur*(TOptionsVerification*)> verification_;
};
