#pragma once
// The fixed-record table engine: in-memory tables of records of one fixed
// length, any number of sorted indexes over fields of the record, a cursor,
// and a per-thread status of the last operation.
//
// A table is used through its handle, the address of its record buffer: the
// caller fills a record to insert or a key to search there, and reads the
// current record there. Every move copies the record it makes current into
// the buffer; XiInserer and XiModifier copy the buffer into the table.
//
// But one: XiAccederArticleEnPlace makes a record current without copying
// it, for the walks that visit many records and read a few fields of each.
// Until the next move, the current record is then read in place through
// XiVue, and the buffer does not hold it: a caller that writes into the
// buffer, or reads it whole, asks XiTampon first, which copies the record
// there (copy on write) and answers the buffer. Every call of the engine
// that reads the buffer (a search, an insertion, an update, a deletion)
// makes that copy itself first, so that it works as after any other move. A
// build with checks fills the buffer with a pattern meanwhile, and stops on
// a caller that wrote into it before asking XiTampon.
//
// Invariants, between any two calls:
//  1. The numbers in use are 1 to (records + free numbers), less the free
//     numbers, which Libres holds; a new record takes the lowest free number,
//     else the next one. Libres covers every number ever taken.
//  2. Record n lives in page (n - 1) / ArticlesParPage; a page counts the
//     records it holds, and the last page holds at least one.
//  3. Every index orders all the records in use: by key on its segments, equal
//     keys in increasing record number; index 0 has no segment and orders by
//     number. Positions count from 1 in that order.
//  4. PositionCache of an index is a hint only: it is used when the record it
//     names is the one sought, whatever happened since.
//  5. PositionCourante is the position of the current record on IndexCourant
//     when IndexCourant >= 0. An insertion or an update sets IndexCourant back
//     to -1; a deletion keeps it, so that the next move goes on from where the
//     deleted record stood.
//
// States of the cursor: no current record (NumeroCourant 0, buffer cleared or
// holding what the caller put there), a record current by number
// (IndexCourant -1), or current at a position of an index.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "kernel/values/Comparaisons.h"
#include "database/IndexOrdonne.h"
#include "database/NumerosLibres.h"
#include "kernel/system/Stockage.h"

using TypeTableXi = std::uint8_t*;

struct TypeSegmentXi {
  RoutineComparaisonXi Routine = nullptr;
  std::int32_t Decalage = 0;  // offset of the field in the record
  // Handed to the routine, as a rule the field's length; for a short string,
  // the size of its field, length byte included (0 when unknown), which bounds
  // the bytes an index copies of it.
  std::int32_t Valeur = 0;
  // For the routines that compare numbers of a fixed width, which one: the
  // engine then compares the field itself, as the routine would, without
  // calling it (a search calls the compare of every segment it meets); 0
  // for any other routine, which is called.
  std::uint8_t Forme = 0;
};

// One field of a key that compares numbers of a fixed width, as a search
// reads it (TypeIndexXi::CleFixe).
struct TypePasCleXi {
  std::int32_t Decalage = 0;
  std::uint8_t Largeur = 0;  // 1 or 4 bytes
  // Turns the field into an unsigned number that sorts as the routine orders
  // the field: a signed number's sign bit flipped, a reversed order's bits all.
  std::uint32_t Masque = 0;
};

struct TypeIndexXi {
  std::int32_t NombreSegments = 0;
  std::vector<TypeSegmentXi> Segments;
  // For a key whose segments all compare numbers of a fixed width, 16 bytes
  // in all at most: its fields in order. A search reads the sought key's
  // fields once as unsigned numbers and compares each record's with them,
  // where it would choose and call the compare of each segment at every
  // step; empty for any other key.
  std::vector<TypePasCleXi> CleFixe;
  // Where the last search that ended on an equality stopped, or the position
  // last made current through this index; 0 for none.
  std::int32_t PositionCache = 0;
  // The records sorted on the key, equal keys in increasing record number.
  TIndexOrdonne Ordre;
  bool Unique = false;
  // For a key of one segment whose routine compares numbers of a fixed width,
  // that width: two such keys are equal exactly when their bytes are, which a
  // walk's step tells without calling the routine; 0 otherwise.
  std::int32_t LargeurEgaleEnOctets = 0;
  // The order is not built: the first search or walk through this index
  // builds it from the records then in use, and changes until then leave it
  // alone. Only after a load, and never for a unique index.
  bool EnAttente = false;
  // Built as soon as a load ends, with the unique keys, rather than on first
  // use: the key every read of another table will search at once.
  bool ALaFinDuChargement = false;
};

struct TypePageXi {
  std::int32_t NombreUtilises = 0;
  std::uint8_t* Octets = nullptr;
  // Taken from the system on its own (freed to it), rather than from the heap.
  bool Systeme = false;
};

// The header, kept in the same allocation as the record buffer, just before it.
struct alignas(16) TypeEnteteXi {
  std::int32_t TaillePage = 0;
  std::int32_t Maximum = -1;
  std::uint32_t NombreArticles = 0;
  std::uint32_t NumeroCourant = 0;
  std::int32_t LongueurArticle = 0;
  std::int32_t ArticlesParPage = 0;
  std::int32_t NombreIndex = 0;
  std::int32_t PositionCourante = 0;
  std::int32_t IndexCourant = -1;
  std::uint8_t* Tampon = nullptr;
  std::uint8_t* ArticleCourant = nullptr;
  // The current record is read in place, at ArticleCourant; the buffer does
  // not hold it (XiAccederArticleEnPlace).
  bool EnPlace = false;
  std::vector<TypeIndexXi> Index;
  TNumerosLibres Libres;
  std::int32_t NombrePages = 0;
  std::uint32_t Capacite = 0;
  std::vector<TypePageXi> Pages;
  // Room for pages taken from the system at once (XiReserverArticles): the
  // pages come from its start in turn, and go back to it from the end (a
  // page given back reads as zeros again); it goes with the table.
  std::uint8_t* Reserve = nullptr;
  std::size_t TailleReserve = 0;
  std::size_t ReservePrise = 0;
  // Saved positions (record numbers), last on top. A plain vector keeps its
  // room once grown: positions are saved and restored several times for
  // every change served, and a store that gave its memory back on each pop
  // paid an allocation for each.
  std::vector<std::uint32_t> Pile;
  // ceil(2^64 / records per page): turns the division of every record lookup
  // into a multiplication.
  std::uint64_t InverseParPage = 0;
  // log2 of the records per page when they are a power of two (every table
  // without a maximum), which makes that division a shift; -1 otherwise.
  std::int8_t DecalageParPage = -1;
  // While set, the orders of indexes 1 and up are empty and wait to be built.
  bool IndexDifferes = false;
  // The records refused on a unique key when the orders were built, since
  // XiDifererIndex.
  std::uint32_t DoublonsRetires = 0;
  // See XiVersion and XiChangementsDepuis: the last changes of records,
  // each with the version it gave, oldest first from JournalDebut (a ring
  // of JournalNombre entries); VersionAvantJournal is the version before
  // the oldest, from which on every change is told.
  static constexpr std::size_t kTailleJournal = 64;
  std::uint64_t Version = 0;
  std::uint64_t VersionAvantJournal = 0;
  std::array<std::pair<std::uint64_t, std::uint32_t>, kTailleJournal> Journal{};
  std::size_t JournalDebut = 0;
  std::size_t JournalNombre = 0;
  // How many indexes have TypeIndexXi::EnAttente.
  std::int32_t OrdresEnAttente = 0;
};

// The status of the last engine operation of the calling thread:
//  1 a record was made current (with its key on the current index equal to
//    the key the buffer held), or a record was inserted;
//  2 a record was made current through an index on a different key (after a
//    search: the next greater key);
//  0 nothing made current, or a delete, an update, a creation succeeded;
// -1 insertion refused, table full; -2 insertion refused, duplicate key;
// -3 deletion without current record; -4 update without current record;
// -5 update refused, duplicate key; -6 insertion failed, record not placed.
extern thread_local std::int32_t StatutXi;
// The unique index on which the thread's last insertion or update found a
// duplicate; 0 when none.
extern thread_local std::int32_t IndexDoublonXi;

enum : std::int32_t {
  XI_TABLE_PLEINE = -1,
  XI_DOUBLON_INSERTION = -2,
  XI_SUPPRESSION_SANS_COURANT = -3,
  XI_MODIFICATION_SANS_COURANT = -4,
  XI_DOUBLON_MODIFICATION = -5,
  XI_NON_PLACE = -6,
};

// Creation and structure.
void XiCreerTable(TypeTableXi& table, std::int32_t maximum, std::int32_t longueur, std::int32_t nombreCles);
void XiDefinirIndex(TypeTableXi table, std::int32_t index, std::int32_t nombreSegments, bool unique);
void XiDefinirSegment(TypeTableXi table, std::int32_t index, std::int32_t segment, const void* champ,
                      std::int32_t valeur, RoutineComparaisonXi routine);
// One segment of a key, on the field at that offset of the record buffer.
struct TSegmentXi {
  std::size_t Decalage;
  std::int32_t Valeur;
  RoutineComparaisonXi Routine;
};
// An index and its segments, numbered from 1 in the order given.
inline void XiDefinirCle(TypeTableXi table, std::int32_t index, bool unique,
                         std::initializer_list<TSegmentXi> segments) {
  XiDefinirIndex(table, index, std::int32_t(segments.size()), unique);
  std::int32_t n = 0;
  for (const TSegmentXi& s : segments) XiDefinirSegment(table, index, ++n, table + s.Decalage, s.Valeur, s.Routine);
}
void XiDetruireTable(TypeTableXi table);
void XiDupliquerTable(TypeTableXi table, TypeTableXi& copie);
TypeEnteteXi* XiEntete(TypeTableXi table);

// Loading many records at once: from XiDifererIndex on an empty table, an
// insertion files its record in the order of numbers alone (it always
// succeeds, but for memory), and XiConstruireIndex, or the first call that
// needs an order, builds every order in one sort each. The records a unique
// key refuses are those an insertion one by one would have refused, in the
// order they came: they leave then, and XiConstruireIndex answers how many
// left since XiDifererIndex, so that its caller reports them as refused
// insertions. Nothing changes for a table with records or a maximum, or one
// with a key whose routine has no sort key (AjouterCleTri): its indexes stay
// built record by record.
void XiDifererIndex(TypeTableXi table);
std::uint32_t XiConstruireIndex(TypeTableXi table);
// The end of a load that need not pay for every order: the keys marked by
// XiConstruireALaFinDuChargement are built now; a unique key's records are
// checked for a key held twice, and should one be, every unique order is
// built now and the refusals counted as XiConstruireIndex counts them. Each
// of the other orders is built when a search or a walk first goes through
// it, from the records in use then, and a unique one at the latest by the
// next insertion or change, which checks its keys. Until then a deletion
// leaves such an order alone; what any call answers is the same as if every
// order had been built now.
std::uint32_t XiTerminerChargement(TypeTableXi table);
void XiConstruireALaFinDuChargement(TypeTableXi table, std::int32_t index);
// While one lives on this thread, the buffers that build the orders stay
// from one table to the next (a base read builds the orders of every table
// in a row, and would otherwise take the same room from the system and
// fault its pages again for each); they go when the last one ends.
class TXiTamponsGardes {
 public:
  TXiTamponsGardes();
  ~TXiTamponsGardes();
  TXiTamponsGardes(const TXiTamponsGardes&) = delete;
  TXiTamponsGardes& operator=(const TXiTamponsGardes&) = delete;
};
// Whether the table's indexes wait to be built; for the tests.
bool XiIndexDifferes(TypeTableXi table);
// Whether that index's order waits for its first use; for the tests.
bool XiOrdreEnAttente(TypeTableXi table, std::int32_t index);
// Room for about that many records, taken at once before a load into an
// empty table that knows its count (a file of fixed records): the pages the
// records fill then come from one piece of memory, written once by the
// records and never cleared first, instead of one zero-filled block each.
// Nothing for a table that has pages or room already, nor for fewer records
// than two pages hold; what any call answers is the same either way.
void XiReserverArticles(TypeTableXi table, std::uint32_t nombre);

// Records and cursor.
std::uint32_t XiNombreArticles(TypeTableXi table);
inline std::uint32_t XiNumeroCourant(TypeTableXi table);
// A number that changes whenever the table's records may have: made anew by
// every creation, copy, insertion, update and deletion, and by the building
// of deferred orders (which may drop records), from one counter of the
// process, so that no two states of any tables share a number; 0 for no
// table. What is worked out from a table's records can be kept while its
// version stays the same.
std::uint64_t XiVersion(TypeTableXi table);
// The numbers of the records inserted, updated or deleted since the table
// had version `depuis`, oldest first, a number as many times as it
// changed; False when the table cannot tell: it never had that version, or
// more changes came since than it remembers, or the records changed
// together (a copy, a load's orders built).
bool XiChangementsDepuis(TypeTableXi table, std::uint64_t depuis, std::vector<std::uint32_t>& numeros);
inline bool XiArticleExiste(TypeTableXi table, std::uint32_t numero);
bool XiAccederArticle(TypeTableXi table, std::uint32_t numero);
bool XiLireArticle(TypeTableXi table, std::uint32_t numero, void* destination);
// Record n made current without copying it into the buffer, as
// XiAccederArticle otherwise does (the same answer, status and cursor).
inline bool XiAccederArticleEnPlace(TypeTableXi table, std::uint32_t numero);
// The current record as it reads now: in place after XiAccederArticleEnPlace,
// else the buffer. A pointer in place is good until the table next changes
// or moves: read it again after any call of the engine on the table.
inline const std::uint8_t* XiVue(TypeTableXi table);
// The buffer, holding the current record: copied there first when it was
// read in place. The one way to the buffer for a caller that writes into
// it, or keeps its address across calls that may make a record current in
// place.
std::uint8_t* XiTampon(TypeTableXi table);
// Whether the current record is read in place (the buffer does not hold it).
inline bool XiEnPlace(TypeTableXi table);
// A record in use read in place, without making it current; null when the
// number is not in use. Good until the table next changes.
inline const std::uint8_t* XiArticleEnPlace(TypeTableXi table, std::uint32_t numero);
bool XiAccederPosition(TypeTableXi table, std::int32_t index, std::int32_t position);
std::int32_t XiRechercher(TypeTableXi table, std::int32_t index);
// The record XiRechercher would make current with a status of 1 for the key
// in `cle` (a record's layout): the first, in the order of the index, whose
// key equals it; 0 when none. Moves nothing, copies nothing.
std::uint32_t XiChercherNumero(TypeTableXi table, std::int32_t index, const void* cle);
bool XiAccederAuPremier(TypeTableXi table, std::int32_t index);
bool XiAccederAuDernier(TypeTableXi table, std::int32_t index);
bool XiAccederAuSuivant(TypeTableXi table, std::int32_t index);
bool XiAccederAuPrecedent(TypeTableXi table, std::int32_t index);
std::int32_t XiPositionCourante(TypeTableXi table, std::int32_t index);
std::int32_t XiPositionArticle(TypeTableXi table, std::uint32_t numero, std::int32_t index);

// Changes.
bool XiInserer(TypeTableXi table);
bool XiModifier(TypeTableXi table);
bool XiSupprimer(TypeTableXi table);

// Position stack.
void XiEmpilerPosition(TypeTableXi table);
bool XiDepilerPosition(TypeTableXi table);

// Saves a table's position and restores it on leaving the scope, on every
// way out.
class TPositionSauvee {
 public:
  explicit TPositionSauvee(TypeTableXi table) : table_(table) { XiEmpilerPosition(table_); }
  ~TPositionSauvee() { XiDepilerPosition(table_); }
  TPositionSauvee(const TPositionSauvee&) = delete;
  TPositionSauvee& operator=(const TPositionSauvee&) = delete;

 private:
  TypeTableXi table_;
};

// Walks: the records of the index are listed first (those the filter
// accepts), then the action is called on each one that still exists and
// still passes the filter, until an action answers True.
using RoutineActionXi = bool (*)(void* argument);
using MethodeActionXi = std::function<bool(void* argument)>;
bool XiParcourir(TypeTableXi table, std::int32_t index, RoutineActionXi action, void* argumentAction,
                 RoutineActionXi filtre, void* argumentFiltre, bool sauver);
bool XiParcourirAvecContexte(TypeTableXi table, std::int32_t index, void* argumentAction,
                             const MethodeActionXi& action, const MethodeActionXi& filtre, void* argumentFiltre,
                             bool sauver);

// An iterator kept by the caller; it never moves the table's cursor.
struct TypeParcoursXi {
  std::int32_t Position = 0;
  std::uint32_t Numero = 0;
  std::int32_t Index = 0;
  TypeTableXi Table = nullptr;
  std::uint8_t Etat = 0;  // 0 not started, 1 running, 2 ended
  // The order of the index walked while Etat is 1, else null: a table keeps
  // its orders in place for its whole life.
  const TIndexOrdonne* Ordre = nullptr;
};

void XiInitialiserParcours(TypeParcoursXi& parcours, TypeTableXi table, std::int32_t index, const void* cle);
// Every step of an iterator but the common one.
bool XiParcoursAutrePas(TypeParcoursXi& parcours);
// The common step is inline, so that a walk's loop calls nothing: the record
// is where the walk left it, and the next one beside it in the order's hint
// block.
inline bool XiParcoursSuivant(TypeParcoursXi& parcours) {
  if (parcours.Ordre &&
      parcours.Ordre->SuivantIci(std::uint32_t(parcours.Position - 1), parcours.Numero, parcours.Numero)) {
    parcours.Position += 1;
    return true;
  }
  return XiParcoursAutrePas(parcours);
}
bool XiLireSuivant(TypeParcoursXi& parcours, void* destination);
// The next record read in place, without copying it; null at the end. Good
// until the table next changes.
inline const std::uint8_t* XiLireSuivantEnPlace(TypeParcoursXi& parcours);
// Where a table's records lie, the header's fields read once: a walk that
// looks up many records while the table does not change (a listing) reads
// no field of the header for each. Good until the table next changes.
class TAdressesXi {
 public:
  explicit TAdressesXi(TypeTableXi table);
  const std::uint8_t* operator()(std::uint32_t numero) const;

 private:
  const TypeEnteteXi* entete_;
  const TypePageXi* pages_;
  std::size_t longueur_;
  std::uint32_t masque_;
  std::int8_t decalage_;
};

// Record n made current in place as XiAccederArticleEnPlace does, from the
// address XiArticleEnPlace or XiLireSuivantEnPlace gave for it while the
// table's version was `version`. A walk that listed its records first calls
// this for each: while nothing changed the table since, the record is still
// in use there and nothing is checked again; else it is looked up by number.
// False, and nothing moves, when the number is no longer in use.
inline bool XiAccederAdresseEnPlace(TypeTableXi table, std::uint32_t numero, const std::uint8_t* adresse,
                                    std::uint64_t version);

void InitialiserModuleXi();

// ---------------------------------------------------------------------------
// The calls a walk makes for every record it meets, inline: a walk between
// tables pays them several times per record, and their work is a few reads.
namespace moteur_xi {

// The buffer follows the header in one allocation, so that the handle leads
// back to the header.
inline TypeEnteteXi* Entete(TypeTableXi table) {
  return std::launder(reinterpret_cast<TypeEnteteXi*>(table - sizeof(TypeEnteteXi)));
}

inline std::uint8_t* Adresse(const TypeEnteteXi* e, std::uint32_t numero) {
  const std::uint32_t rang = numero - 1;
  std::uint32_t page, place;
  if (e->DecalageParPage >= 0) {
    page = rang >> e->DecalageParPage;
    place = rang & (std::uint32_t(e->ArticlesParPage) - 1);
  } else {
    page = e->InverseParPage == 0 ? rang
                                  : std::uint32_t((static_cast<unsigned __int128>(e->InverseParPage) * rang) >> 64);
    place = rang - page * std::uint32_t(e->ArticlesParPage);
  }
  return e->Pages[page].Octets + std::size_t(place) * std::size_t(e->LongueurArticle);
}

inline bool EnUsage(const TypeEnteteXi* e, std::uint32_t numero) {
  const std::uint32_t libres = e->Libres.Nombre();
  return numero >= 1 && std::uint64_t(numero) <= std::uint64_t(e->NombreArticles) + std::uint64_t(libres) &&
         (libres == 0 || !e->Libres.Contient(numero));
}

inline const std::uint8_t* Vue(const TypeEnteteXi* e) { return e->EnPlace ? e->ArticleCourant : e->Tampon; }

// The cursor emptied, and off any index, for a number not in use; false.
bool AccesEnPlaceRefuse(TypeEnteteXi* e);
// A build with checks fills the buffer with a pattern while the current
// record is read in place.
void MarquerTamponEnPlace(TypeEnteteXi* e);

// The current record is read in place from now on: the buffer does not
// hold it.
inline void LaisserEnPlace(TypeEnteteXi* e) {
  e->EnPlace = true;
#ifndef NDEBUG
  MarquerTamponEnPlace(e);
#endif
}

}  // namespace moteur_xi

inline std::uint32_t XiNumeroCourant(TypeTableXi table) {
  return table ? moteur_xi::Entete(table)->NumeroCourant : 0;
}

inline bool XiArticleExiste(TypeTableXi table, std::uint32_t numero) {
  return moteur_xi::EnUsage(moteur_xi::Entete(table), numero);
}

inline const std::uint8_t* XiVue(TypeTableXi table) { return moteur_xi::Vue(moteur_xi::Entete(table)); }

inline bool XiEnPlace(TypeTableXi table) { return moteur_xi::Entete(table)->EnPlace; }

inline const std::uint8_t* XiArticleEnPlace(TypeTableXi table, std::uint32_t numero) {
  const TypeEnteteXi* e = moteur_xi::Entete(table);
  return moteur_xi::EnUsage(e, numero) ? moteur_xi::Adresse(e, numero) : nullptr;
}

inline bool XiAccederArticleEnPlace(TypeTableXi table, std::uint32_t numero) {
  TypeEnteteXi* e = moteur_xi::Entete(table);
  // Asked before any write, so that a caller's own XiArticleExiste just
  // before costs nothing more.
  if (!moteur_xi::EnUsage(e, numero)) return moteur_xi::AccesEnPlaceRefuse(e);
  e->IndexCourant = -1;
  e->PositionCourante = 0;
  e->NumeroCourant = numero;
  e->ArticleCourant = moteur_xi::Adresse(e, numero);
  moteur_xi::LaisserEnPlace(e);
  StatutXi = 1;
  return true;
}

inline bool XiAccederAdresseEnPlace(TypeTableXi table, std::uint32_t numero, const std::uint8_t* adresse,
                                    std::uint64_t version) {
  TypeEnteteXi* e = moteur_xi::Entete(table);
  if (e->Version != version) {
    if (!moteur_xi::EnUsage(e, numero)) return false;
    adresse = moteur_xi::Adresse(e, numero);
  }
  e->IndexCourant = -1;
  e->PositionCourante = 0;
  e->NumeroCourant = numero;
  e->ArticleCourant = const_cast<std::uint8_t*>(adresse);
  moteur_xi::LaisserEnPlace(e);
  StatutXi = 1;
  return true;
}

inline TAdressesXi::TAdressesXi(TypeTableXi table)
    : entete_(moteur_xi::Entete(table)),
      pages_(entete_->Pages.data()),
      longueur_(std::size_t(entete_->LongueurArticle)),
      masque_(std::uint32_t(entete_->ArticlesParPage) - 1),
      decalage_(entete_->DecalageParPage) {}

inline const std::uint8_t* TAdressesXi::operator()(std::uint32_t numero) const {
  if (decalage_ < 0) return moteur_xi::Adresse(entete_, numero);
  const std::uint32_t rang = numero - 1;
  return pages_[rang >> decalage_].Octets + std::size_t(rang & masque_) * longueur_;
}

inline const std::uint8_t* XiLireSuivantEnPlace(TypeParcoursXi& parcours) {
  if (!XiParcoursSuivant(parcours)) return nullptr;
  // A number an order gives is in use.
  return moteur_xi::Adresse(moteur_xi::Entete(parcours.Table), parcours.Numero);
}
