/*
 * Keeps growable arrays of unsigned 32-bit values, first as functions over a plain record, then as
 * a class over a vector that can be serialised and traced. Sorted insertion, lookup and removal by
 * value start from one binary search, which gives the value's place or the place where it belongs.
 * That search, merging and intersecting need ascending order, which appending and inserting at a
 * chosen position do not check. A removal that leaves exactly one growth step free gives that step
 * back.
 */
#include "kernel/values/TableauIndices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kernel/objects/Recherche.h"
#include "kernel/traces/BlocTrace.h"

namespace {

// Plain records grow and shrink by this many values: a sixth value in a new table takes its
// capacity from 5 to 10.
constexpr std::int32_t kPasTableInd = 5;

// A capacity of zero frees the array and answers null, so that realloc is not asked for zero
// bytes, whose result varies between implementations.
std::uint32_t* Reallouer(std::uint32_t* valeurs, std::int32_t capacite) {
  if (capacite <= 0) {
    std::free(valeurs);
    return nullptr;
  }
  void* p = std::realloc(valeurs, std::size_t(capacite) * sizeof(std::uint32_t));
  if (!p) throw std::bad_alloc();
  return static_cast<std::uint32_t*>(p);
}

void Agrandir(TypeTableInd& t) {
  t.Capacite += kPasTableInd;
  t.Valeurs = Reallouer(t.Valeurs, t.Capacite);
}

// Opens a slot at the position and stores the value there.
void InsererA(TypeTableInd& t, std::int32_t position, std::uint32_t valeur) {
  if (t.Nombre == t.Capacite) Agrandir(t);
  t.Nombre += 1;
  // The count is already raised here: inserting at 2 among 4 values makes it 5 and moves 5 - 2 = 3
  // values up.
  std::memmove(t.Valeurs + position, t.Valeurs + position - 1,
               std::size_t(t.Nombre - position) * sizeof(std::uint32_t));
  t.Valeurs[position - 1] = valeur;
}

// The 1-based place of the first value not below the sought one; one past
// the count when all are below.
template <class Acces>
std::int32_t Dichotomie(std::uint32_t valeur, std::int32_t nombre, Acces element) {
  // The upper bound is count + 1, the answer when all values are below: in 10, 20, 30, seeking 15
  // or 20 gives 2 and 40 gives 4.
  return BorneInferieure(1, nombre + 1, [&](std::int32_t p) { return element(p) < valeur; });
}

}  // namespace

void InitialiserTableInd(TypeTableInd& table) {
  table.Capacite = kPasTableInd;
  table.Nombre = 0;
  table.Valeurs = static_cast<std::uint32_t*>(std::calloc(kPasTableInd, sizeof(std::uint32_t)));
  if (!table.Valeurs) throw std::bad_alloc();
}

// Leaves a null array with zero capacity, from which insertion can grow again, since realloc of
// null allocates.
void LibererTableInd(TypeTableInd& table) {
  std::free(table.Valeurs);
  table.Valeurs = nullptr;
  table.Nombre = 0;
  table.Capacite = 0;
}

void ViderTableInd(TypeTableInd& table) {
  LibererTableInd(table);
  InitialiserTableInd(table);
}

std::int32_t RechercheDichotomiqueTableInd(std::uint32_t valeur, const TypeTableInd& table) {
  return Dichotomie(valeur, table.Nombre, [&](std::int32_t p) { return table.Valeurs[p - 1]; });
}

// The position is set in both cases: on failure it is where the value has to be inserted to keep
// the order.
bool ChercherTableInd(std::uint32_t valeur, const TypeTableInd& table, std::int32_t& position) {
  if (table.Nombre == 0) {
    position = 1;
    return false;
  }
  position = RechercheDichotomiqueTableInd(valeur, table);
  return position <= table.Nombre && table[position] == valeur;
}

// Linear search for tables in no order. Unlike ChercherTableInd, it leaves the position untouched
// when the value is absent.
bool ChercherTableIndNonTriee(std::uint32_t valeur, const TypeTableInd& table, std::int32_t& position) {
  for (std::int32_t p = 1; p <= table.Nombre; ++p) {
    if (table[p] == valeur) {
      position = p;
      return true;
    }
  }
  return false;
}

bool InsererTableInd(std::uint32_t valeur, TypeTableInd& table) {
  std::int32_t position;
  if (ChercherTableInd(valeur, table, position)) return false;
  InsererA(table, position, valeur);
  return true;
}

bool InsererTableIndInverse(TypeTableInd& table, std::uint32_t valeur) { return InsererTableInd(valeur, table); }

bool InsererTableIndDoublon(std::uint32_t valeur, TypeTableInd& table) {
  std::int32_t position;
  // The result is ignored: only the position matters, and an equal value goes in before those
  // already there.
  ChercherTableInd(valeur, table, position);
  InsererA(table, position, valeur);
  return true;
}

// Appends without looking at order or duplicates; unless values come in ascending order,
// TrierTableInd must run before the binary searches.
bool AjouterTableInd(std::uint32_t valeur, TypeTableInd& table) {
  InsererA(table, table.Nombre + 1, valeur);
  return true;
}

// The caller guarantees a position from 1 to the count.
void SupprimerTableInd(std::int32_t position, TypeTableInd& table) {
  std::memmove(table.Valeurs + position - 1, table.Valeurs + position,
               std::size_t(table.Nombre - position) * sizeof(std::uint32_t));
  table.Valeurs[table.Nombre - 1] = 0;
  table.Nombre -= 1;
  // With a capacity of 10, dropping from 6 to 5 values shrinks it to 5. Removing the sole value of
  // a table of capacity 5 frees the array and leaves Valeurs null.
  if (table.Nombre == table.Capacite - kPasTableInd) {
    table.Capacite -= kPasTableInd;
    table.Valeurs = Reallouer(table.Valeurs, table.Capacite);
  }
}

bool RetirerTableInd(std::uint32_t valeur, TypeTableInd& table) {
  std::int32_t position;
  if (!ChercherTableInd(valeur, table, position)) return false;
  SupprimerTableInd(position, table);
  return true;
}

bool AppartientTableInd(const TypeTableInd& table, std::uint32_t valeur) {
  std::int32_t position;
  return ChercherTableInd(valeur, table, position);
}

// The destination's own array is not released: a plain record copied by value
// shares its array with the original, so only its owner may release it.
void CopierTableInd(const TypeTableInd& source, TypeTableInd& destination) {
  destination = TypeTableInd{};
  destination.Capacite = source.Capacite;
  destination.Nombre = source.Nombre;
  if (source.Valeurs && source.Capacite > 0) {
    destination.Valeurs = Reallouer(nullptr, source.Capacite);
    std::memcpy(destination.Valeurs, source.Valeurs, std::size_t(source.Capacite) * sizeof(std::uint32_t));
  }
}

// Merges the sorted source into the sorted destination in place, skipping values already there; a
// destination with no array becomes a copy. Merging 2, 4, 9 into 1, 4 inserts 2 before 4, skips 4
// and appends 9.
void FusionnerTableInd(const TypeTableInd& source, TypeTableInd& destination) {
  if (!destination.Valeurs) {
    CopierTableInd(source, destination);
    return;
  }
  // Room for the case where no value is shared is reserved up front, so the loop below never
  // reallocates: 4 and 3 values need 7, which takes a capacity of 5 to 10.
  std::int32_t capacite = destination.Capacite;
  while (capacite < destination.Nombre + source.Nombre) capacite += kPasTableInd;
  if (capacite != destination.Capacite) {
    destination.Capacite = capacite;
    destination.Valeurs = Reallouer(destination.Valeurs, capacite);
  }
  std::int32_t i = 1;
  std::int32_t j = 1;
  while (j <= source.Nombre) {
    while (i <= destination.Nombre && source[j] > destination[i]) ++i;
    if (i > destination.Nombre) {
      // Slots past the count hold stale values: the rest is appended whole.
      std::memcpy(destination.Valeurs + destination.Nombre, source.Valeurs + j - 1,
                  std::size_t(source.Nombre - j + 1) * sizeof(std::uint32_t));
      destination.Nombre += source.Nombre - j + 1;
      break;
    }
    if (destination[i] == source[j]) {
      ++j;
      continue;
    }
    std::memmove(destination.Valeurs + i, destination.Valeurs + i - 1,
                 std::size_t(destination.Nombre - i + 1) * sizeof(std::uint32_t));
    destination[i] = source[j];
    destination.Nombre += 1;
    ++i;
    ++j;
  }
}

void SoustraireTableInd(const TypeTableInd& source, TypeTableInd& destination) {
  if (!destination.Valeurs) {
    InitialiserTableInd(destination);
    return;
  }
  for (std::int32_t j = 1; j <= source.Nombre; ++j) RetirerTableInd(source[j], destination);
}

// Keeps the values that the other table also holds, both being sorted, and answers whether any
// remain. Going down from the end, a removal shifts only positions already examined. For 1, 3, 5
// against 3, 4: 5 is removed, 3 stays, 1 is removed.
bool IntersecterTableInd(TypeTableInd& table, const TypeTableInd& autre) {
  std::int32_t j = autre.Nombre;
  for (std::int32_t i = table.Nombre; i >= 1; --i) {
    while (j > 0 && autre[j] > table[i]) --j;
    if (j == 0 || autre[j] < table[i]) SupprimerTableInd(i, table);
  }
  return table.Nombre > 0;
}

// The count decides first, and values only between tables of equal length: 9 alone comes before 1,
// 2.
std::int32_t ComparerTableInd(const TypeTableInd& a, const TypeTableInd& b) {
  if (a.Nombre != b.Nombre) return a.Nombre < b.Nombre ? -1 : 1;
  for (std::int32_t p = 1; p <= a.Nombre; ++p)
    if (a[p] != b[p]) return a[p] < b[p] ? -1 : 1;
  return 0;
}

// Stops at the first value for which the routine answers true and leaves the position on it.
// Without a stop the position ends at the count, so only the result tells a match on the last
// value from none.
bool ParcourirTableInd(const TypeTableInd& table, RoutineParcoursTableInd routine, void* donnee,
                       std::int32_t& position) {
  position = 0;
  bool reponse = false;
  while (!reponse && position < table.Nombre) {
    ++position;
    reponse = routine(table[position], donnee);
  }
  return reponse;
}

// Equal values cannot be told apart: the unstable sort is enough.
void TrierTableInd(TypeTableInd& table) {
  if (table.Nombre > 1) std::sort(table.Valeurs, table.Valeurs + table.Nombre);
}

void TableIndEnTampon(const TypeTableInd& table, std::int32_t& taille, std::vector<std::uint8_t>& tampon) {
  // Four bytes for the count and four per value, so value p sits at offset 4p: 3 values take 16
  // bytes.
  taille = (table.Nombre + 1) * 4;
  tampon.assign(std::size_t(taille), 0);
  auto ecrire = [&](std::size_t a, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) tampon[a + std::size_t(k)] = std::uint8_t(v >> (8 * k));
  };
  ecrire(0, std::uint32_t(table.Nombre));
  for (std::int32_t p = 1; p <= table.Nombre; ++p) ecrire(std::size_t(p) * 4, table[p]);
}

const std::uint8_t* TableIndDepuisTampon(const std::uint8_t* tampon, std::size_t taille, TypeTableInd& table) {
  // The table is initialised afresh without releasing anything, so it must not own an array when
  // passed in.
  InitialiserTableInd(table);
  auto lire = [&](const std::uint8_t* a) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= std::uint32_t(a[k]) << (8 * k);
    return v;
  };
  if (taille < 4) return tampon;
  std::uint32_t nombre = lire(tampon);
  // A count announced beyond the buffer is cut to the values it holds.
  std::size_t disponibles = (taille - 4) / 4;
  if (nombre > disponibles) nombre = std::uint32_t(disponibles);
  const std::uint8_t* p = tampon + 4;
  for (std::uint32_t k = 0; k < nombre; ++k, p += 4) AjouterTableInd(lire(p), table);
  return p;
}

// ---------------------------------------------------------------------------

VR_CLASSE_IMPL(TTableauIndices, VR_INTERFACE(TTableauIndices, ISerializable))

TTableauIndices::TTableauIndices(std::int32_t pas) : pas_(pas) {}

// The step stays 16 even when the source has another one, as Assigner does not copy it.
TTableauIndices::TTableauIndices(const TTableauIndices* source) : pas_(16) {
  if (source) Assigner(*source);
}

// capacite_ follows the vector's size, not its capacity: the slots between nombre_ and capacite_
// exist and can be written by index.
void TTableauIndices::Redimensionner(std::int32_t capacite) {
  capacite_ = capacite;
  valeurs_.resize(std::size_t(capacite > 0 ? capacite : 0));
  if (capacite_ <= 0) valeurs_.shrink_to_fit();
}

void TTableauIndices::Vider() {
  valeurs_.clear();
  valeurs_.shrink_to_fit();
  capacite_ = 0;
  nombre_ = 0;
}

std::int32_t TTableauIndices::RechercheDichotomique(std::uint32_t valeur) const {
  return Dichotomie(valeur, nombre_, [&](std::int32_t p) { return valeurs_[std::size_t(p - 1)]; });
}

bool TTableauIndices::Chercher(std::uint32_t valeur, std::int32_t& position) const {
  position = RechercheDichotomique(valeur);
  return position <= nombre_ && Element(position) == valeur;
}

bool TTableauIndices::Ajouter(std::uint32_t valeur) {
  std::int32_t position;
  if (Chercher(valeur, position)) return false;
  return Inserer(valeur, position);
}

bool TTableauIndices::Empiler(std::uint32_t valeur) { return Inserer(valeur, nombre_ + 1); }

// Does not check the order. A position past the count fills the gap with zeros: position 4 in a
// table of 1 value sets 2 and 3 to 0 and makes the count 4.
bool TTableauIndices::Inserer(std::uint32_t valeur, std::int32_t position) {
  if (position < 1) return false;
  if (position > capacite_ || nombre_ == capacite_) {
    std::int32_t pas = pas_ > 0 ? pas_ : 16;
    std::int32_t capacite = capacite_;
    // Runs once for a full table, then on until the position fits: from 0 with a step of 16,
    // position 20 gives 32.
    do capacite += pas;
    while (capacite < position);
    Redimensionner(capacite);
  }
  if (position > nombre_) {
    for (std::int32_t p = nombre_ + 1; p < position; ++p) valeurs_[std::size_t(p - 1)] = 0;
    nombre_ = position;
  } else {
    std::memmove(valeurs_.data() + position, valeurs_.data() + position - 1,
                 std::size_t(nombre_ - position + 1) * sizeof(std::uint32_t));
    nombre_ += 1;
  }
  valeurs_[std::size_t(position - 1)] = valeur;
  return true;
}

void TTableauIndices::SupprimerPosition(std::int32_t position) {
  if (position < 1 || position > nombre_) return;
  std::memmove(valeurs_.data() + position - 1, valeurs_.data() + position,
               std::size_t(nombre_ - position) * sizeof(std::uint32_t));
  valeurs_[std::size_t(nombre_ - 1)] = 0;
  nombre_ -= 1;
  if (pas_ > 0 && nombre_ == capacite_ - pas_) Redimensionner(capacite_ - pas_);
}

bool TTableauIndices::Retirer(std::uint32_t valeur) {
  std::int32_t position;
  if (!Chercher(valeur, position)) return false;
  SupprimerPosition(position);
  return true;
}

void TTableauIndices::Assigner(const TTableauIndices& source) {
  if (&source == this) return;
  Vider();
  capacite_ = source.capacite_;
  nombre_ = source.nombre_;
  valeurs_ = source.valeurs_;
}

void TTableauIndices::Serialiser(IFormatter& formatter, const TClass*) {
  formatter.EcrireInteger(nombre_);
  std::vector<std::uint8_t> octets(std::size_t(nombre_) * 4);
  for (std::size_t k = 0; k < std::size_t(nombre_); ++k)
    for (std::size_t b = 0; b < 4; ++b) octets[k * 4 + b] = std::uint8_t(valeurs_[k] >> (8 * b));
  formatter.EcrireTampon(octets.data(), nombre_ * 4);
}

void TTableauIndices::Deserialiser(IFormatter& formatter, const TClass*) {
  Vider();
  // A zero step would divide by zero in the rounding below.
  if (pas_ == 0) pas_ = 16;
  TraceActive = true;
  std::int32_t nombre = 0;
  formatter.LireInteger(nombre);
  // The count comes from outside: it cannot announce more values than the
  // stream still holds.
  const std::int64_t restant = formatter.Taille() - formatter.Position();
  if (nombre == 0) return;
  // The product is taken in 64 bits, since four times a large count overflows 32. On failure the
  // set stays empty.
  if (nombre < 0 || std::int64_t(nombre) * 4 > restant) {
    formatter.MarquerLectureEchouee();
    return;
  }
  // Rounds the capacity up to a multiple of the step: 20 values with a step of 16 give 32.
  Redimensionner((nombre + pas_ - 1) / pas_ * pas_);
  std::vector<std::uint8_t> octets(std::size_t(nombre) * 4);
  formatter.LireTampon(octets.data(), nombre * 4);
  for (std::size_t k = 0; k < std::size_t(nombre); ++k) {
    std::uint32_t v = 0;
    for (std::size_t b = 0; b < 4; ++b) v |= std::uint32_t(octets[k * 4 + b]) << (8 * b);
    valeurs_[k] = v;
  }
  nombre_ = nombre;
}

String TTableauIndices::TracerProprietes(TCustomTraceur* traceur) {
  if (!TraceActive) return String();
  if (!traceur) traceur = TraceurParDefaut();
  return traceur->TracerValeur("TaillePage", IntToStr(pas_)) +
         traceur->TracerValeur("NombreMaxElements", IntToStr(capacite_)) +
         traceur->TracerValeur("NombreElements", IntToStr(nombre_));
}

String TTableauIndices::TracerContenu(bool detail, TCustomTraceur* traceur) {
  if (!TraceActive) return String();
  if (!traceur) traceur = TraceurParDefaut();
  if (!detail) {
    String ligne = "Elements = [";
    for (std::int32_t p = 1; p <= nombre_; ++p) ligne += (p > 1 ? ", " : "") + IntToStr(Element(p));
    return traceur->Tracer(ligne + "]");
  }
  String s;
  for (std::int32_t p = 1; p <= nombre_; ++p)
    s += TracerImbrique(*traceur, "Element", "CARDINAL",
                        [&](TCustomTraceur& t) { return t.TracerValeur("Valeur", IntToStr(Element(p))); });
  return s;
}

String TTableauIndices::Tracer(bool detail, TCustomTraceur* traceur) {
  return TracerBloc(this, this, detail, traceur);
}
