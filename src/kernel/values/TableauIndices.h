#pragma once
// Growable tables of 32-bit values: the plain record used by the planning
// tables and the table engine, and the object form used by the record store's
// indexes. Values are compared as unsigned numbers (-1 is the greatest); every
// position is 1-based and 0 means absent.
#include <cstdint>
#include <vector>

#include "kernel/objects/CustomSerializable.h"
#include "kernel/traces/Traceur.h"

// A plain record with no object header, so that thousands of records can each
// hold one. Its owner releases it with LibererTableInd.
struct TypeTableInd {
  std::int32_t Capacite = 0;
  std::int32_t Nombre = 0;
  std::uint32_t* Valeurs = nullptr;

  // The value at a 1-based position.
  std::uint32_t& operator[](std::int32_t position) { return Valeurs[position - 1]; }
  std::uint32_t operator[](std::int32_t position) const { return Valeurs[position - 1]; }
};

void InitialiserTableInd(TypeTableInd& table);
void LibererTableInd(TypeTableInd& table);
void ViderTableInd(TypeTableInd& table);
// The place of the first value not below the sought one (count + 1 when none).
std::int32_t RechercheDichotomiqueTableInd(std::uint32_t valeur, const TypeTableInd& table);
bool ChercherTableInd(std::uint32_t valeur, const TypeTableInd& table, std::int32_t& position);
bool ChercherTableIndNonTriee(std::uint32_t valeur, const TypeTableInd& table, std::int32_t& position);
bool InsererTableInd(std::uint32_t valeur, TypeTableInd& table);
bool InsererTableIndInverse(TypeTableInd& table, std::uint32_t valeur);
bool InsererTableIndDoublon(std::uint32_t valeur, TypeTableInd& table);
bool AjouterTableInd(std::uint32_t valeur, TypeTableInd& table);
void SupprimerTableInd(std::int32_t position, TypeTableInd& table);
bool RetirerTableInd(std::uint32_t valeur, TypeTableInd& table);
bool AppartientTableInd(const TypeTableInd& table, std::uint32_t valeur);
void CopierTableInd(const TypeTableInd& source, TypeTableInd& destination);
void FusionnerTableInd(const TypeTableInd& source, TypeTableInd& destination);
void SoustraireTableInd(const TypeTableInd& source, TypeTableInd& destination);
bool IntersecterTableInd(TypeTableInd& table, const TypeTableInd& autre);
std::int32_t ComparerTableInd(const TypeTableInd& a, const TypeTableInd& b);
using RoutineParcoursTableInd = bool (*)(std::uint32_t valeur, void* donnee);
bool ParcourirTableInd(const TypeTableInd& table, RoutineParcoursTableInd routine, void* donnee,
                       std::int32_t& position);
void TrierTableInd(TypeTableInd& table);
// The count as 32-bit little-endian, then the values.
void TableIndEnTampon(const TypeTableInd& table, std::int32_t& taille, std::vector<std::uint8_t>& tampon);
// Reads a buffer written by TableIndEnTampon, at most `taille` bytes of it;
// answers the address just after the values read.
const std::uint8_t* TableIndDepuisTampon(const std::uint8_t* tampon, std::size_t taille, TypeTableInd& table);

// A sorted set of 32-bit values with a chosen growth step; traceable, so that
// the traces of an index show its rows.
class TTableauIndices : public TCustomTracable, public ISerializable {
  VR_CLASSE(TTableauIndices, TCustomTracable)
  explicit TTableauIndices(std::int32_t pas);
  // Growth step 16, then a copy of the given set (nothing: empty).
  explicit TTableauIndices(const TTableauIndices* source);
  ~TTableauIndices() override { Vider(); }

  std::int32_t Capacite() const { return capacite_; }
  std::int32_t Nombre() const { return nombre_; }
  std::int32_t Pas() const { return pas_; }
  std::uint32_t Element(std::int32_t position) const { return valeurs_[std::size_t(position - 1)]; }

  void Vider();
  bool Ajouter(std::uint32_t valeur);
  bool Empiler(std::uint32_t valeur);
  bool Inserer(std::uint32_t valeur, std::int32_t position);
  // A position outside 1 to the count changes nothing.
  void SupprimerPosition(std::int32_t position);
  bool Retirer(std::uint32_t valeur);
  bool Chercher(std::uint32_t valeur, std::int32_t& position) const;
  // The place of the first value not below the sought one (count + 1 when none).
  std::int32_t RechercheDichotomique(std::uint32_t valeur) const;
  void Assigner(const TTableauIndices& source);

  void Serialiser(IFormatter& formatter, const TClass* mode) override;
  void Deserialiser(IFormatter& formatter, const TClass* mode) override;

  // "TaillePage", "NombreMaxElements", "NombreElements"; the values one block
  // each in detail, else one line.
  String TracerProprietes(TCustomTraceur* traceur) override;
  String TracerContenu(bool detail, TCustomTraceur* traceur) override;
  String Tracer(bool detail, TCustomTraceur* traceur) override;

 private:
  void Redimensionner(std::int32_t capacite);

  std::int32_t capacite_ = 0;
  std::int32_t nombre_ = 0;
  std::int32_t pas_ = 0;
  std::vector<std::uint32_t> valeurs_;
};
