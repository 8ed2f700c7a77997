#include "database/TableXi.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "kernel/system/Memoire.h"
#include "platform/rtl/Collation.h"

thread_local std::int32_t StatutXi = 0;
thread_local std::int32_t IndexDoublonXi = 0;

void InitialiserModuleXi() {
  StatutXi = 0;
  IndexDoublonXi = 0;
}

namespace {

constexpr std::int64_t kTaillePageMaximale = 0x40000;
constexpr std::int32_t kArticlesParPageSansMaximum = 1024;
// The most bytes of a record found by a search that are fetched ahead.
constexpr std::int32_t kOctetsAnnonces = 512;

// The buffer follows the header in one allocation (moteur_xi::Entete).
constexpr std::size_t kTailleEntete = sizeof(TypeEnteteXi);

using moteur_xi::Adresse;
using moteur_xi::Entete;
using moteur_xi::EnUsage;
using moteur_xi::Vue;
using moteur_xi::LaisserEnPlace;

// Tables live on more than one thread (the server's and the workers'): the
// counter is shared, so that a version is never given twice.
std::atomic<std::uint64_t> g_versions{0};
// A change of the records together: none of them is told apart.
inline void NouvelleVersion(TypeEnteteXi* e) {
  e->Version = g_versions.fetch_add(1, std::memory_order_relaxed) + 1;
  e->VersionAvantJournal = e->Version;
  e->JournalNombre = 0;
}
// A change of record `numero`.
inline void NouvelleVersion(TypeEnteteXi* e, std::uint32_t numero) {
  e->Version = g_versions.fetch_add(1, std::memory_order_relaxed) + 1;
  constexpr std::size_t n = TypeEnteteXi::kTailleJournal;
  if (e->JournalNombre == n) {
    e->VersionAvantJournal = e->Journal[e->JournalDebut].first;
    e->JournalDebut = (e->JournalDebut + 1) % n;
    --e->JournalNombre;
  }
  e->Journal[(e->JournalDebut + e->JournalNombre) % n] = {e->Version, numero};
  ++e->JournalNombre;
}

// Exact for every 32-bit dividend; 0 stands for a divisor of 1.
std::uint64_t Inverse(std::int32_t diviseur) {
  return diviseur <= 1 ? 0 : ~std::uint64_t(0) / std::uint32_t(diviseur) + 1;
}

// log2 of a power of two, -1 for any other number.
std::int8_t Decalage(std::int32_t diviseur) {
  if (diviseur < 1 || (diviseur & (diviseur - 1)) != 0) return -1;
  return std::int8_t(std::countr_zero(std::uint32_t(diviseur)));
}

inline std::uint32_t NombreLibres(const TypeEnteteXi* e) { return e->Libres.Nombre(); }

// While no number is free, the numbers in use are 1 to the count of records,
// and the order of numbers, which would be that count alone, is kept nowhere:
// index 0's order stays empty, so that a table read from its file and never
// thinned keeps 4 bytes a record less and files no number one by one. The
// first deletion that frees a number below the highest builds the order; it
// is kept while records are (a kept order is never empty but in an empty
// table, whose numbers are dense again). So an empty order of numbers stands
// for 1 to the count.
inline bool NumerosDenses(const TypeEnteteXi* e) { return e->Index[0].Ordre.Nombre() == 0; }

// Whether index n's order is the count of records alone, kept nowhere.
inline bool OrdreImplicite(const TypeEnteteXi* e, std::int32_t n) { return n == 0 && NumerosDenses(e); }

// The number at a rank of index n's order (rang below its count).
inline std::uint32_t NumeroAuRang(const TypeEnteteXi* e, std::int32_t n, std::uint32_t rang) {
  return OrdreImplicite(e, n) ? rang + 1 : e->Index[std::size_t(n)].Ordre[rang];
}

// The table is about to hold a free number: the order of numbers, until then
// the count alone, is built. May throw std::bad_alloc, and then changes nothing.
void GarderOrdreDesNumeros(TypeEnteteXi* e) {
  if (!NumerosDenses(e)) return;
  std::vector<std::uint32_t> numeros(e->NombreArticles);
  for (std::uint32_t k = 0; k < e->NombreArticles; ++k) numeros[k] = k + 1;
  TIndexOrdonne ordre(e->Index[0].Ordre.TailleBloc());
  ordre.Remplir(numeros.data(), e->NombreArticles);
  e->Index[0].Ordre = std::move(ordre);
  e->Index[0].PositionCache = 0;
}

// A record's number leaves use, before the record count drops. Numbers stay
// compact: 1 to (records + free numbers), so that the highest number frees
// the free numbers just below it too.
void LibererNumero(TypeEnteteXi* e, std::uint32_t numero) {
  const std::uint32_t plusHaut = e->NombreArticles + NombreLibres(e);
  if (numero < plusHaut) {
    e->Libres.Ajouter(numero);
  } else {
    std::uint32_t candidat = numero - 1;
    while (e->Libres.Nombre() > 0 && e->Libres.Dernier() == candidat) {
      e->Libres.Retirer(candidat);
      --candidat;
    }
  }
}

// The forms of TypeSegmentXi::Forme.
enum : std::uint8_t {
  kFormeRoutine = 0,
  kFormeOctet,
  kFormeOctetInverse,
  kFormeCardinal,
  kFormeCardinalInverse,
  kFormeEntier,
};

std::uint8_t FormeDe(RoutineComparaisonXi r) {
  if (r == &ComparerOctets) return kFormeOctet;
  if (r == &ComparerOctetsInverse) return kFormeOctetInverse;
  if (r == &ComparerCardinaux) return kFormeCardinal;
  if (r == &ComparerCardinauxInverse) return kFormeCardinalInverse;
  if (r == &ComparerEntiers) return kFormeEntier;
  return kFormeRoutine;
}

template <class T>
inline T LireChamp(const std::uint8_t* source) {
  T valeur;
  std::memcpy(&valeur, source, sizeof valeur);
  return valeur;
}

template <class T>
inline int Signe(T a, T b) {
  return (a > b) - (a < b);
}

// A segment of a record against the same field of a key: -1, 0 or 1.
inline int ComparerSegment(const TypeSegmentXi& s, const std::uint8_t* article, const std::uint8_t* cle) {
  switch (s.Forme) {
    case kFormeOctet: return Signe(article[0], cle[0]);
    case kFormeOctetInverse: return Signe(cle[0], article[0]);
    case kFormeCardinal: return Signe(LireChamp<std::uint32_t>(article), LireChamp<std::uint32_t>(cle));
    case kFormeCardinalInverse: return Signe(LireChamp<std::uint32_t>(cle), LireChamp<std::uint32_t>(article));
    case kFormeEntier: return Signe(LireChamp<std::int32_t>(article), LireChamp<std::int32_t>(cle));
    default: return Signe(s.Routine(article, cle, s.Valeur), 0);
  }
}

// Key comparison of a record with a key on an index: the first segment that
// differs decides. The record's side may be an index's summary of a block,
// which holds the record's bytes from `debut` on.
inline int ComparerCle(const TypeIndexXi& index, const std::uint8_t* article, const std::uint8_t* cle,
                       std::int32_t debut = 0) {
  for (const TypeSegmentXi& s : index.Segments) {
    if (!s.Routine) continue;
    if (const int c = ComparerSegment(s, article + (s.Decalage - debut), cle + s.Decalage)) return c;
  }
  return 0;
}

// A field of a key of fixed-width fields as the number that sorts as its
// routine orders it (TypeIndexXi::CleFixe).
inline std::uint32_t ChampFixe(const TypePasCleXi& pas, const std::uint8_t* champ) {
  return (pas.Largeur == 4 ? LireChamp<std::uint32_t>(champ) : std::uint32_t(champ[0])) ^ pas.Masque;
}

// The fields of a sought key, read once for a whole search.
struct TCleFixeCherchee {
  explicit TCleFixeCherchee(const TypeIndexXi& index, const std::uint8_t* cle)
      : Plan(index.CleFixe.data()), Nombre(index.CleFixe.size()) {
    for (std::size_t k = 0; k < Nombre; ++k) Valeurs[k] = ChampFixe(Plan[k], cle + Plan[k].Decalage);
  }
  // A record (or a summary holding its bytes from `debut` on) against the
  // sought key, as ComparerCle answers: the first field that differs
  // decides, and most often the first one does.
  int Comparer(const std::uint8_t* article, std::int32_t debut = 0) const {
    for (std::size_t k = 0; k < Nombre; ++k) {
      const std::uint32_t v = ChampFixe(Plan[k], article + (Plan[k].Decalage - debut));
      if (v != Valeurs[k]) return v < Valeurs[k] ? -1 : 1;
    }
    return 0;
  }
  const TypePasCleXi* Plan;
  std::size_t Nombre;
  std::uint32_t Valeurs[16];
};

// The fields of a key of fixed-width fields, when every segment compares a
// number of a fixed width inside the record and they fit in 16 bytes; none
// otherwise. A segment without routine counts for nothing, as in ComparerCle.
std::vector<TypePasCleXi> PlanCleFixe(const TypeEnteteXi* e, const TypeIndexXi& index) {
  std::vector<TypePasCleXi> plan;
  std::int32_t octets = 0;
  for (const TypeSegmentXi& s : index.Segments) {
    if (!s.Routine) continue;
    TypePasCleXi pas{s.Decalage, 4, 0};
    switch (s.Forme) {
      case kFormeOctet: pas = {s.Decalage, 1, 0}; break;
      case kFormeOctetInverse: pas = {s.Decalage, 1, 0xFF}; break;
      case kFormeCardinal: break;
      case kFormeCardinalInverse: pas.Masque = 0xFFFFFFFF; break;
      case kFormeEntier: pas.Masque = 0x80000000; break;
      default: return {};
    }
    octets += pas.Largeur;
    if (octets > 16 || s.Decalage < 0 || s.Decalage > e->LongueurArticle - pas.Largeur) return {};
    plan.push_back(pas);
  }
  return plan;
}

// Whether a record's key on an index equals a key, as ComparerCle == 0.
inline bool CleEgale(const TypeIndexXi& index, const std::uint8_t* article, const std::uint8_t* cle) {
  if (index.LargeurEgaleEnOctets == 0) return ComparerCle(index, article, cle) == 0;
  const std::int32_t d = index.Segments[0].Decalage;
  if (index.LargeurEgaleEnOctets == 1) return article[d] == cle[d];
  return std::memcmp(article + d, cle + d, 4) == 0;
}

// The record of a number, for the summaries of the orders.
auto Source(TypeEnteteXi* e) {
  return [e](std::uint32_t numero) -> const std::uint8_t* { return Adresse(e, numero); };
}

// How many bytes from its field a segment's routine reads, for the routines
// of fixed width, and for a short string whose field's size the caller gives
// (length byte included), which it reads no further than when the record is
// sound; 0 for a short string of unknown size or an unknown routine, which
// read no further than the record.
std::int64_t Largeur(const TypeSegmentXi& s) {
  const RoutineComparaisonXi r = s.Routine;
  if (r == &ComparerChainesCourtes) return std::clamp(s.Valeur, 0, 256);
  if (r == &ComparerOctets || r == &ComparerOctetsInverse) return 1;
  if (r == &ComparerCardinaux || r == &ComparerCardinauxInverse || r == &ComparerEntiers) return 4;
  if (r == &ComparerMemoire || r == &ComparerTableauxCardinaux || r == &ComparerTableauxReels ||
      r == &ComparerTableauxReelsInverse)
    return std::max(s.Valeur, 0);
  return 0;
}

// The width of a key whose equality is that of its bytes (see
// TypeIndexXi::LargeurEgaleEnOctets).
std::int32_t LargeurEgaleEnOctets(const TypeEnteteXi* e, const TypeIndexXi& index) {
  if (index.Segments.size() != 1) return 0;
  const TypeSegmentXi& s = index.Segments[0];
  const RoutineComparaisonXi r = s.Routine;
  const std::int32_t largeur = r == &ComparerOctets || r == &ComparerOctetsInverse ? 1
                               : r == &ComparerEntiers || r == &ComparerCardinaux || r == &ComparerCardinauxInverse
                                   ? 4
                                   : 0;
  if (largeur == 0 || s.Decalage < 0 || s.Decalage > e->LongueurArticle - largeur) return 0;
  return largeur;
}

// An index keeps in its summaries the bytes of the record its segments read.
// A field that reaches outside the record leaves the index without
// summaries: its searches read the records, as they always did.
void DefinirResume(TypeEnteteXi* e, TypeIndexXi& index) {
  index.LargeurEgaleEnOctets = LargeurEgaleEnOctets(e, index);
  index.CleFixe = PlanCleFixe(e, index);
  std::int64_t debut = e->LongueurArticle;
  std::int64_t fin = 0;
  for (const TypeSegmentXi& s : index.Segments) {
    if (!s.Routine) continue;
    const std::int64_t largeur = Largeur(s);
    const std::int64_t bout = largeur > 0 ? s.Decalage + largeur : e->LongueurArticle;
    if (s.Decalage < 0 || s.Decalage >= e->LongueurArticle || bout > e->LongueurArticle) {
      index.Ordre.DefinirResume(0, 0, {});
      return;
    }
    debut = std::min<std::int64_t>(debut, s.Decalage);
    fin = std::max(fin, bout);
  }
  if (fin <= debut) {
    index.Ordre.DefinirResume(0, 0, {});
    return;
  }
  index.Ordre.DefinirResume(std::uint32_t(debut), std::uint32_t(fin - debut), Source(e));
}

// The engine's one search: the position of a key on an index, from 1, or
// one past the last. Equal keys are ordered by record number, and R places the
// key among them: the records of that key numbered below R come first. T says
// that record R is in the index with that key, and its own position is sought.
std::int32_t ChercherPosition(TypeEnteteXi* e, std::int32_t n, const std::uint8_t* cle, std::uint32_t R, bool T,
                              bool lire = false) {
  TypeIndexXi& index = e->Index[std::size_t(n)];
  const TIndexOrdonne& ordre = index.Ordre;
  const auto N = std::int32_t(OrdreImplicite(e, n) ? e->NombreArticles : ordre.Nombre());
  if (T && index.PositionCache >= 1 && index.PositionCache <= N &&
      NumeroAuRang(e, n, std::uint32_t(index.PositionCache - 1)) == R)
    return index.PositionCache;
  std::uint32_t rang;
  if (n == 0) {
    // The order of numbers has no place for the absence of a number.
    if (R == 0) {
      index.PositionCache = 0;
      return 0;
    }
    rang = OrdreImplicite(e, n) ? std::min(R - 1, std::uint32_t(N))
                                : ordre.PremierRang([&](std::uint32_t numero) { return numero < R; });
  } else {
    const std::int32_t champ = index.Segments.empty() ? 0 : index.Segments[0].Decalage;
    const auto debut = std::int32_t(ordre.DebutResume());
    // A search inside a block is bound by memory, not by compares.
    const auto annoncer = [&](std::uint32_t numero) { __builtin_prefetch(Adresse(e, numero) + champ); };
    if (!index.CleFixe.empty()) {
      // The sought key read once; each step compares the record's fields
      // with it, without calling or choosing a routine per segment.
      const TCleFixeCherchee cherchee(index, cle);
      rang = ordre.PremierRang(
          [&](const std::uint8_t* resume, const std::uint32_t& numero) {
            const int c = cherchee.Comparer(resume, debut);
            return c < 0 || (c == 0 && R != 0 && numero < R);
          },
          [&](std::uint32_t numero) {
            const int c = cherchee.Comparer(Adresse(e, numero));
            return c < 0 || (c == 0 && numero < R);
          },
          annoncer, Source(e));
    } else {
      rang = ordre.PremierRang(
          // The number is read only between equal keys, and not at all when
          // no number comes before R: the numbers lie apart from the summaries.
          [&](const std::uint8_t* resume, const std::uint32_t& numero) {
            int c = ComparerCle(index, resume, cle, debut);
            return c < 0 || (c == 0 && R != 0 && numero < R);
          },
          [&](std::uint32_t numero) {
            int c = ComparerCle(index, Adresse(e, numero), cle);
            return c < 0 || (c == 0 && numero < R);
          },
          annoncer, Source(e));
    }
  }
  const auto position = std::int32_t(rang) + 1;
  if (position <= N) {
    std::uint32_t numero = NumeroAuRang(e, n, rang);
    // A record the caller reads whole next has its lines fetched together
    // rather than one miss after the other; a change reads its key alone.
    const std::uint8_t* article = Adresse(e, numero);
    const auto adresse = reinterpret_cast<std::uintptr_t>(article);
    const std::uintptr_t bout = adresse + std::uintptr_t(std::min(e->LongueurArticle, kOctetsAnnonces));
    for (std::uintptr_t ligne = adresse & ~std::uintptr_t(63); lire && ligne < bout; ligne += 64)
      __builtin_prefetch(reinterpret_cast<const void*>(ligne));
    if (numero == R || ComparerCle(index, article, cle) == 0) index.PositionCache = position;
  }
  return position;
}

// Invariant 3, as far as it costs nothing to check: every index orders
// every record in use.
[[maybe_unused]] bool OrdresComplets(const TypeEnteteXi* e) {
  if (NumerosDenses(e) && e->Libres.Nombre() != 0) return false;
  return std::all_of(e->Index.begin(), e->Index.end(), [&](const TypeIndexXi& index) {
    const bool vide = index.EnAttente || OrdreImplicite(e, std::int32_t(&index - e->Index.data()));
    return index.Ordre.Nombre() == (vide ? 0 : e->NombreArticles);
  });
}

// What the buffer holds while the current record is read in place: in a
// build with checks, a pattern that a caller reading the buffer then sees
// as nonsense, and that tells whether a caller wrote there.
#ifndef NDEBUG
constexpr std::uint8_t kOctetEnPlace = 0xA5;
bool TamponIntact(const TypeEnteteXi* e) {
  for (std::int32_t k = 0; k < e->LongueurArticle; ++k)
    if (e->Tampon[k] != kOctetEnPlace) return false;
  return true;
}
#endif

// The buffer made to hold the current record again, if it was read in
// place; a caller that wrote into the buffer meanwhile broke the rule that
// XiTampon comes first.
void Materialiser(TypeEnteteXi* e) {
  if (!e->EnPlace) return;
  assert(TamponIntact(e) && "the buffer was written while the current record was read in place");
  std::memcpy(e->Tampon, e->ArticleCourant, std::size_t(e->LongueurArticle));
  e->EnPlace = false;
}


void ViderCourant(TypeEnteteXi* e) {
  e->NumeroCourant = 0;
  e->ArticleCourant = nullptr;
  e->EnPlace = false;
  std::memset(e->Tampon, 0, std::size_t(e->LongueurArticle));
  StatutXi = 0;
}

// Makes record n current and copies it into the buffer.
bool Charger(TypeEnteteXi* e, std::uint32_t numero) {
  // The key the status compares with: the buffer's, or the record's read in
  // place, which stands for it.
  const std::uint8_t* cle = Vue(e);
  e->NumeroCourant = numero;
  e->EnPlace = false;
  if (numero >= 1 && numero <= e->Capacite) {
    std::uint8_t* article = Adresse(e, numero);
    e->ArticleCourant = article;
    if (e->IndexCourant < 0 || CleEgale(e->Index[std::size_t(e->IndexCourant)], article, cle)) {
      StatutXi = 1;
    } else {
      StatutXi = 2;
    }
    std::memcpy(e->Tampon, article, std::size_t(e->LongueurArticle));
    if (EnUsage(e, numero)) return true;
  }
  ViderCourant(e);
  return false;
}

// Makes current the record at a position of an index, which the index's
// order gives: a number an order holds is in use (invariant 3), so that a
// walk's step pays none of the checks of a number from elsewhere.
inline bool ChargerDeLOrdre(TypeEnteteXi* e, const TypeIndexXi& index, std::uint32_t numero) {
  assert(EnUsage(e, numero));
  std::uint8_t* article = Adresse(e, numero);
  StatutXi = CleEgale(index, article, Vue(e)) ? 1 : 2;
  e->NumeroCourant = numero;
  e->ArticleCourant = article;
  e->EnPlace = false;
  std::memcpy(e->Tampon, article, std::size_t(e->LongueurArticle));
  return true;
}

// The unique index on which another record than `soi` has the buffer's key; 0 when none.
// An update that keeps the key of a unique index cannot collide on it: the
// stored record was alone with that key.
// `positions`, when given, receives for each unique index of number below
// kIndexRetenus that was searched the position found (0 for the others).
constexpr std::int32_t kIndexRetenus = 16;
std::int32_t IndexEnDoublon(TypeEnteteXi* e, std::uint32_t soi, std::int32_t* positions = nullptr) {
  const std::uint8_t* ancien = soi != 0 ? Adresse(e, soi) : nullptr;
  for (std::int32_t n = 1; n < e->NombreIndex; ++n) {
    if (positions && n < kIndexRetenus) positions[n] = 0;
    TypeIndexXi& index = e->Index[std::size_t(n)];
    if (!index.Unique) continue;
    if (ancien && ComparerCle(index, ancien, e->Tampon) == 0) continue;
    std::int32_t p = ChercherPosition(e, n, e->Tampon, 0, false);
    if (positions && n < kIndexRetenus) positions[n] = p;
    if (p <= std::int32_t(index.Ordre.Nombre())) {
      std::uint32_t numero = index.Ordre[std::uint32_t(p - 1)];
      if (numero != soi && ComparerCle(index, Adresse(e, numero), e->Tampon) == 0) return n;
    }
  }
  return 0;
}

// A page as large as a heap block is taken straight from the system:
// zero-filled without a pass over it, and its slots cost memory only once a
// record is written there (a table of a few long records fills a sliver of
// its page).
constexpr std::int32_t kPageSysteme = 0x10000;

// `aRemplir`: its slots are left as the heap gives them (see AjouterPage).
TypePageXi NouvellePage(std::int32_t taille, bool aRemplir) {
  TypePageXi page;
  page.Systeme = taille >= kPageSysteme;
  if (!page.Systeme) {
    page.Octets = static_cast<std::uint8_t*>(aRemplir ? std::malloc(std::size_t(taille))
                                                      : AllouerMemoire(std::size_t(taille)));
    if (!page.Octets) throw std::bad_alloc();
    return page;
  }
  page.Octets = static_cast<std::uint8_t*>(ReserverPagesSysteme(std::size_t(taille)));
  if (!page.Octets) throw std::bad_alloc();
  return page;
}

void LibererPageSeule(const TypePageXi& page, std::int32_t taille) {
  if (page.Systeme) {
    LibererPagesSysteme(page.Octets, std::size_t(taille));
    return;
  }
  void* bloc = page.Octets;
  LibererMemoire(bloc);
}

// The next page of the table's room, null when it has none left.
std::uint8_t* PageReservee(TypeEnteteXi* e) {
  const auto taille = std::size_t(e->TaillePage);
  if (!e->Reserve || e->TailleReserve - e->ReservePrise < taille) return nullptr;
  std::uint8_t* octets = e->Reserve + e->ReservePrise;
  e->ReservePrise += taille;
  return octets;
}

bool DansLaReserve(const TypeEnteteXi* e, const std::uint8_t* octets) {
  return e->Reserve && octets >= e->Reserve && octets < e->Reserve + e->TailleReserve;
}

// A page freed: back to the room it came from (always the last taken, since
// pages come and go at the end), else to where it came from.
void LibererPage(TypeEnteteXi* e, const TypePageXi& page) {
  if (DansLaReserve(e, page.Octets)) {
    assert(page.Octets + e->TaillePage == e->Reserve + e->ReservePrise);
    e->ReservePrise -= std::size_t(e->TaillePage);
    RemettreAZeroPagesSysteme(page.Octets, std::size_t(e->TaillePage));
    return;
  }
  LibererPageSeule(page, e->TaillePage);
}

// A page for records to come; its slots are cleared, unless `aRemplir`: a
// load writes every slot in turn, and clears at its end those it did not
// reach (ConstruireIndex), rather than clearing the whole page first. Pages
// from the table's room or from the system come cleared anyway.
void AjouterPage(TypeEnteteXi* e, bool aRemplir = false) {
  TypePageXi page;
  page.Octets = PageReservee(e);
  if (!page.Octets) page = NouvellePage(e->TaillePage, aRemplir);
  try {
    e->Pages.push_back(page);
  } catch (...) {
    LibererPage(e, page);
    throw;
  }
  e->NombrePages += 1;
  e->Capacite += std::uint32_t(e->ArticlesParPage);
}

void RetirerPagesVides(TypeEnteteXi* e) {
  while (!e->Pages.empty() && e->Pages.back().NombreUtilises == 0) {
    LibererPage(e, e->Pages.back());
    e->Pages.pop_back();
    e->NombrePages -= 1;
    e->Capacite -= std::uint32_t(e->ArticlesParPage);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Indexes built at once

namespace {

// What AjouterCleTri makes of a segment's routine, decided once per index
// and table rather than once per record: the fixed forms are written in
// place, and a text's key, the costly one, is made once per record and
// field however many indexes hold that field (see TClesTextes).
enum class TGenreTri : std::uint8_t { Octet, OctetInverse, Cardinal, CardinalInverse, Entier, Memoire, Cardinaux, Texte };

struct TSegmentTri {
  TGenreTri Genre;
  std::int32_t Decalage;
  // The bytes of the key, but for a text, whose key has its own length.
  std::int32_t Largeur;
  // A text: its field's rank among the texts of the table's keys.
  std::int32_t Texte;
};

// The segments of an index that take part in its key, as AjouterCleTri
// would append them; the field offsets of the texts gathered in `textes`.
std::vector<TSegmentTri> PlanDeTri(const TypeIndexXi& index, std::vector<std::int32_t>& textes) {
  std::vector<TSegmentTri> plan;
  for (const TypeSegmentXi& s : index.Segments) {
    const RoutineComparaisonXi r = s.Routine;
    if (!r) continue;
    TSegmentTri t{TGenreTri::Octet, s.Decalage, 1, -1};
    if (r == &ComparerChainesCourtes) {
      t.Genre = TGenreTri::Texte;
      t.Largeur = 0;
      auto place = std::find(textes.begin(), textes.end(), s.Decalage);
      t.Texte = std::int32_t(place - textes.begin());
      if (place == textes.end()) textes.push_back(s.Decalage);
    } else if (r == &ComparerOctetsInverse) {
      t.Genre = TGenreTri::OctetInverse;
    } else if (r == &ComparerCardinaux || r == &ComparerCardinauxInverse || r == &ComparerEntiers) {
      t.Genre = r == &ComparerCardinaux ? TGenreTri::Cardinal
                : r == &ComparerEntiers ? TGenreTri::Entier
                                        : TGenreTri::CardinalInverse;
      t.Largeur = 4;
    } else if (r == &ComparerMemoire) {
      t.Genre = TGenreTri::Memoire;
      t.Largeur = std::max(s.Valeur, 0);
    } else if (r == &ComparerTableauxCardinaux) {
      t.Genre = TGenreTri::Cardinaux;
      t.Largeur = std::max(s.Valeur, 0) / 4 * 4;
    } else if (r != &ComparerOctets) {
      continue;  // no sort key: XiDifererIndex defers no such index
    }
    plan.push_back(t);
  }
  return plan;
}

inline void EcrireGrandBoutiste(std::uint32_t valeur, char* destination) {
  if constexpr (std::endian::native == std::endian::little) valeur = __builtin_bswap32(valeur);
  std::memcpy(destination, &valeur, 4);
}

// The keys of an index are followed by this many bytes of room, so that
// eight bytes can be loaded from anywhere within a key.
constexpr std::size_t kMargeCles = 8;

// The sort keys of the texts of a table's keys, record by record: the key
// of text t of the record of rank r is octets[debuts[r * T + t], debuts[r *
// T + t + 1]). Made in one pass over the records before any index is sorted.
struct TClesTextes {
  std::string octets;
  std::vector<std::size_t> debuts;
  // The bytes of all the records' keys of each text.
  std::vector<std::size_t> totaux;

  void Construire(TypeEnteteXi* e, const std::vector<std::uint32_t>& numeros, const std::vector<std::int32_t>& textes);
};

void TClesTextes::Construire(TypeEnteteXi* e, const std::vector<std::uint32_t>& numeros,
                             const std::vector<std::int32_t>& textes) {
  octets.clear();
  debuts.clear();
  totaux.assign(textes.size(), 0);
  if (textes.empty()) return;
  debuts.reserve(numeros.size() * textes.size() + 1);
  // The same text in a row (an owner, the user of the last change) has the
  // same key: it is copied from the record before rather than made again.
  std::vector<const std::uint8_t*> precedents(textes.size(), nullptr);
  // Where the key of each text of the record before starts, and its length.
  std::vector<std::pair<std::size_t, std::size_t>> clesPrecedentes(textes.size());
  for (std::uint32_t numero : numeros) {
    const std::uint8_t* article = Adresse(e, numero);
    for (std::size_t t = 0; t < textes.size(); ++t) {
      const std::uint8_t* champ = article + textes[t];
      const std::size_t debut = octets.size();
      const std::uint8_t* precedent = precedents[t];
      if (precedent && precedent[0] == champ[0] && std::memcmp(precedent + 1, champ + 1, champ[0]) == 0) {
        const auto [depuis, longueur] = clesPrecedentes[t];
        octets.resize(debut + longueur);
        std::memcpy(octets.data() + debut, octets.data() + depuis, longueur);
      } else {
        // The routine reads as many characters as the length byte says.
        AjouterCleTexteLocale(std::string_view(reinterpret_cast<const char*>(champ) + 1, champ[0]),
                              TTriTexte::Chaines, TCasse::Ignoree, octets);
      }
      precedents[t] = champ;
      clesPrecedentes[t] = {debut, octets.size() - debut};
      debuts.push_back(debut);
      totaux[t] += octets.size() - debut;
    }
  }
  debuts.push_back(octets.size());
  // An index on one text sorts on these keys where they lie (TVueCles).
  octets.append(kMargeCles, '\0');
}

// The keys of an index, record by record in number order: that of rank r
// is octets[bornes[r * pas], bornes[r * pas + 1]). Made for the index, one
// after the other (pas 1), or those of one text read where TClesTextes made
// them (pas its count of texts): an index on a single text, the usual unique
// name, is then sorted without copying its keys.
struct TVueCles {
  const char* octets = nullptr;
  std::size_t taille = 0;  // bytes readable from octets, the margin included
  const std::size_t* bornes = nullptr;
  std::size_t pas = 1;

  std::size_t Debut(std::size_t rang) const { return bornes[rang * pas]; }
  std::size_t Fin(std::size_t rang) const { return bornes[rang * pas + 1]; }
  std::string_view Cle(std::size_t rang) const { return {octets + Debut(rang), Fin(rang) - Debut(rang)}; }
};

struct TEntree {
  std::uint64_t Tete;  // eight bytes of the key, from the depth being sorted
  std::uint32_t Numero;
  std::uint32_t Rang;  // of the record, in number order
};

// Bytes [debut + profondeur, + 8) of a key that ends at `fin`, as one
// number, 0 past its end. One load: the keys end kMargeCles before the end
// of `octets`, and the bytes past the key are masked off.
std::uint64_t Tranche(const TVueCles& cles, std::size_t rang, std::size_t profondeur) {
  const std::size_t de = cles.Debut(rang) + profondeur;
  const std::size_t fin = cles.Fin(rang);
  if (de >= fin) return 0;
  assert(de + 8 <= cles.taille);
  std::uint64_t mot;
  std::memcpy(&mot, cles.octets + de, 8);
  if constexpr (std::endian::native == std::endian::little) mot = __builtin_bswap64(mot);
  const std::size_t reste = fin - de;
  if (reste < 8) mot &= ~std::uint64_t(0) << (8 * (8 - reste));
  return mot;
}

// Orders entries on their eight bytes alone, keeping the order of equal ones:
// a radix sort, a byte at a time from the lowest, each byte that all entries
// share skipped (keys made of a few letters share many).
void TrierStable(TEntree* debut, TEntree* fin, std::vector<TEntree>& tampon) {
  const auto n = std::size_t(fin - debut);
  if (n < 64) {
    for (TEntree* x = debut + 1; x < fin; ++x) {
      const TEntree e = *x;
      TEntree* y = x;
      for (; y > debut && (y - 1)->Tete > e.Tete; --y) *y = *(y - 1);
      *y = e;
    }
    return;
  }
  std::array<std::array<std::uint32_t, 256>, 8> comptes{};
  for (const TEntree* x = debut; x != fin; ++x)
    for (std::size_t b = 0; b < 8; ++b) ++comptes[b][x->Tete >> (8 * b) & 0xFF];
  tampon.resize(std::max(tampon.size(), n));
  TEntree* de = debut;
  TEntree* vers = tampon.data();
  for (std::size_t b = 0; b < 8; ++b) {
    std::array<std::uint32_t, 256>& compte = comptes[b];
    if (compte[debut->Tete >> (8 * b) & 0xFF] == n) continue;
    std::uint32_t place = 0;
    for (std::uint32_t& c : compte) place += std::exchange(c, place);
    for (const TEntree* x = de; x != de + n; ++x) vers[compte[x->Tete >> (8 * b) & 0xFF]++] = *x;
    std::swap(de, vers);
  }
  if (de != debut) std::copy(de, de + n, debut);
}

// Sorts on the keys eight bytes at a time: on the bytes at a depth, then each
// run that agrees on them on the next eight. The entries come in number order
// and every sort keeps the order of equal bytes, so that equal keys stay in
// number order. Keys are never a proper prefix of one another, so that a run
// in which one key ends holds equal keys alone.
void TrierParTranches(TEntree* debut, TEntree* fin, std::size_t profondeur, const TVueCles& cles,
                      std::vector<TEntree>& tampon) {
  // A file written in key order needs no sort.
  if (!std::is_sorted(debut, fin, [](const TEntree& a, const TEntree& b) { return a.Tete < b.Tete; }))
    TrierStable(debut, fin, tampon);
  for (TEntree* run = debut; run != fin;) {
    TEntree* bout = run + 1;
    while (bout != fin && bout->Tete == run->Tete) ++bout;
    const std::size_t longueur = cles.Fin(run->Rang) - cles.Debut(run->Rang);
    if (bout - run > 1 && longueur > profondeur + 8) {
      for (TEntree* x = run; x != bout; ++x) x->Tete = Tranche(cles, x->Rang, profondeur + 8);
      TrierParTranches(run, bout, profondeur + 8, cles, tampon);
    }
    run = bout;
  }
}

// Whether two entries of one sorted index hold equal keys.
bool MemeCle(const TEntree& a, const TEntree& b, const TVueCles& cles) { return cles.Cle(a.Rang) == cles.Cle(b.Rang); }

// A record refused after the fact leaves as if it had never come in: its
// number free, its place cleared; the orders are built after.
void Oublier(TypeEnteteXi* e, std::uint32_t numero) {
  LibererNumero(e, numero);
  std::memset(Adresse(e, numero), 0, std::size_t(e->LongueurArticle));
  e->Pages[(numero - 1) / std::uint32_t(e->ArticlesParPage)].NombreUtilises -= 1;
  e->NombreArticles -= 1;
}

// The bytes of the keys of all the records on an index of that plan.
std::size_t TailleCles(const std::vector<TSegmentTri>& plan, const TClesTextes& textes, std::size_t N) {
  std::size_t taille = 0;
  for (const TSegmentTri& t : plan)
    taille += t.Genre == TGenreTri::Texte ? textes.totaux[std::size_t(t.Texte)] : N * std::size_t(t.Largeur);
  return taille;
}

// The key bytes of a segment of fixed width (any but a text) at w; past them.
char* EcrireSegmentFixe(const TSegmentTri& t, const std::uint8_t* champ, char* w) {
  switch (t.Genre) {
    case TGenreTri::Octet: *w++ = char(champ[0]); break;
    case TGenreTri::OctetInverse: *w++ = char(0xFF - champ[0]); break;
    case TGenreTri::Cardinal: EcrireGrandBoutiste(LireChamp<std::uint32_t>(champ), w), w += 4; break;
    case TGenreTri::CardinalInverse: EcrireGrandBoutiste(~LireChamp<std::uint32_t>(champ), w), w += 4; break;
    case TGenreTri::Entier: EcrireGrandBoutiste(LireChamp<std::uint32_t>(champ) ^ 0x80000000u, w), w += 4; break;
    case TGenreTri::Memoire:
      std::memcpy(w, champ, std::size_t(t.Largeur));
      w += t.Largeur;
      break;
    case TGenreTri::Cardinaux:
      for (std::int32_t k = 0; k < t.Largeur; k += 4) EcrireGrandBoutiste(LireChamp<std::uint32_t>(champ + k), w), w += 4;
      break;
    case TGenreTri::Texte: assert(false); break;
  }
  return w;
}

// The sort key of one record on an index of that plan, made afresh in
// `cle`: the bytes TrierSurIndex sorts it on.
void CleDeTri(const std::vector<TSegmentTri>& plan, const std::uint8_t* article, std::string& cle) {
  cle.clear();
  for (const TSegmentTri& t : plan) {
    const std::uint8_t* champ = article + t.Decalage;
    if (t.Genre == TGenreTri::Texte) {
      AjouterCleTexteLocale(std::string_view(reinterpret_cast<const char*>(champ) + 1, champ[0]), TTriTexte::Chaines,
                            TCasse::Ignoree, cle);
      continue;
    }
    const std::size_t debut = cle.size();
    cle.resize(debut + std::size_t(t.Largeur));
    [[maybe_unused]] char* fin = EcrireSegmentFixe(t, champ, cle.data() + debut);
    assert(fin == cle.data() + cle.size());
  }
}

// The hash of the n bytes at `octets`, read by whole words: they are
// followed by zeros up to the next multiple of 8, which a copy of the last
// few bytes would have to make up for (a load that waits on small stores).
std::uint64_t Hacher(const char* octets, std::size_t n) {
  constexpr std::uint64_t kMultiplicateur = 0xBF58476D1CE4E5B9ull;
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  for (std::size_t k = 0; k < n; k += 8) {
    std::uint64_t mot;
    std::memcpy(&mot, octets + k, 8);
    h = (h ^ mot) * kMultiplicateur;
    h ^= h >> 31;
  }
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

// An index whose key is one text alone: its keys are those of the text.
bool TexteSeul(const std::vector<TSegmentTri>& plan) { return plan.size() == 1 && plan[0].Genre == TGenreTri::Texte; }

// In a group of hashes (see CleEnDouble), the low half of a record's hash
// and its rank.
struct THacheRang {
  std::uint32_t Valeur;
  std::uint32_t Rang;
};

// Whether two of the records hold the same key on an index of that plan,
// found without ordering them: equal keys have equal sort keys, whose hashes
// are gathered by their high bits into groups that the cache holds, then
// looked up in a small table per group on their low halves. Only equal
// halves have their keys made again and compared. The hashes go in buffers
// that a base read keeps from one index and table to the next: fresh memory
// for each would cost as much as the hashing.
bool CleEnDouble(TypeEnteteXi* e, const std::vector<TSegmentTri>& plan, const std::vector<std::uint32_t>& numeros,
                 std::vector<std::uint64_t>& haches, std::vector<THacheRang>& groupes) {
  const std::size_t N = numeros.size();
  if (N < 2) return false;
  std::string cle, autre;
  haches.resize(std::max(haches.size(), N));
  groupes.resize(std::max(groupes.size(), N));
  // Each key is hashed once the next is made, so that its bytes have left
  // the store queue when they are read again by words.
  const bool texteSeul = TexteSeul(plan);
  constexpr std::size_t kAvance = 16;
  const std::size_t decalage = plan.empty() ? 0 : std::size_t(plan[0].Decalage);
  // Up to two elements per character (a ligature), then a word of zeros.
  std::array<std::array<std::uint16_t, 2 * 255 + kMargeCles / 2>, 2> paires{};
  std::string faites[2];
  const char* octets[2] = {nullptr, nullptr};
  std::size_t longueurs[2] = {0, 0};
  for (std::size_t rang = 0; rang <= N; ++rang) {
    if (rang < N) {
      const std::size_t k = rang & 1;
      const std::uint8_t* article = Adresse(e, numeros[rang]);
      // The records are read once, far apart from their last use: the field
      // of one some way ahead is asked for now.
      if (rang + kAvance < N) __builtin_prefetch(Adresse(e, numeros[rang + kAvance]) + decalage);
      if (texteSeul) {
        // The key of one text is hashed as its elements' pairs of bytes (see
        // PairesTexteSimpleSansCasse), which a text of simple characters
        // gives without its key being made; the others' keys are made and
        // laid out the same way.
        const std::uint8_t* champ = article + plan[0].Decalage;
        const std::string_view texte(reinterpret_cast<const char*>(champ) + 1, champ[0]);
        std::uint16_t* p = paires[k].data();
        std::size_t m = texte.size();
        if (!PairesTexteSimpleSansCasse(texte, p)) {
          CleDeTri(plan, article, faites[k]);
          const std::string& faite = faites[k];
          m = (faite.size() - 2) / 2;
          assert(faite.size() == 2 * m + 2 && m <= 2 * 255);
          for (std::size_t i = 0; i < m; ++i)
            p[i] = std::uint16_t(std::uint8_t(faite[i]) | std::uint8_t(faite[m + 1 + i]) << 8);
        }
        // Zeros up to the next whole word, for the hash.
        std::memset(p + m, 0, kMargeCles);
        octets[k] = reinterpret_cast<const char*>(p);
        longueurs[k] = 2 * m;
      } else {
        CleDeTri(plan, article, faites[k]);
        longueurs[k] = faites[k].size();
        faites[k].append(kMargeCles, '\0');
        octets[k] = faites[k].data();
      }
    }
    if (rang > 0) haches[rang - 1] = Hacher(octets[(rang - 1) & 1], longueurs[(rang - 1) & 1]);
  }
  constexpr std::size_t kParGroupe = 2048;
  unsigned bits = 1;
  while (bits < 20 && (N >> bits) > kParGroupe) ++bits;
  std::vector<std::uint32_t> debuts((std::size_t(1) << bits) + 1, 0);
  for (std::size_t rang = 0; rang < N; ++rang) ++debuts[(haches[rang] >> (64 - bits)) + 1];
  for (std::size_t g = 1; g < debuts.size(); ++g) debuts[g] += debuts[g - 1];
  {
    std::vector<std::uint32_t> places(debuts.begin(), debuts.end() - 1);
    for (std::uint32_t rang = 0; rang < N; ++rang) {
      const std::uint64_t h = haches[rang];
      groupes[places[h >> (64 - bits)]++] = {std::uint32_t(h), rang};
    }
  }
  std::vector<std::uint32_t> table;
  for (std::size_t g = 0; g + 1 < debuts.size(); ++g) {
    const THacheRang* groupe = groupes.data() + debuts[g];
    const std::size_t taille = debuts[g + 1] - debuts[g];
    std::size_t cases = 4;
    while (cases < 2 * taille) cases *= 2;
    table.assign(cases, 0);
    for (std::uint32_t i = 0; i < taille; ++i) {
      const std::uint32_t h = groupe[i].Valeur;
      for (std::size_t c = h & (cases - 1);; c = (c + 1) & (cases - 1)) {
        if (table[c] == 0) {
          table[c] = i + 1;
          break;
        }
        const THacheRang& deja = groupe[table[c] - 1];
        if (deja.Valeur != h) continue;
        CleDeTri(plan, Adresse(e, numeros[deja.Rang]), cle);
        CleDeTri(plan, Adresse(e, numeros[groupe[i].Rang]), autre);
        if (cle == autre) return true;
      }
    }
  }
  return false;
}

// The keys of the records on one index, each the bytes AjouterCleTri gives
// its segments: made one after the other in `octets`, record rang's from
// bornes[rang] to bornes[rang + 1], or those of its one text; then the
// entries of the records sorted on them, equal keys in number order.
TVueCles TrierSurIndex(TypeEnteteXi* e, const std::vector<TSegmentTri>& plan, const TClesTextes& textes,
                       const std::vector<std::uint32_t>& numeros, std::string& octets, std::vector<std::size_t>& bornes,
                       std::vector<TEntree>& entrees, std::vector<TEntree>& tampon) {
  const std::size_t N = numeros.size();
  const std::size_t nombreTextes = textes.totaux.size();
  TVueCles cles;
  if (TexteSeul(plan) && N > 0) {
    cles = {textes.octets.data(), textes.octets.size(), textes.debuts.data() + plan[0].Texte, nombreTextes};
    entrees.resize(N);
    for (std::uint32_t rang = 0; rang < N; ++rang) entrees[rang] = {Tranche(cles, rang, 0), numeros[rang], rang};
    TrierParTranches(entrees.data(), entrees.data() + entrees.size(), 0, cles, tampon);
    return cles;
  }
  octets.clear();
  octets.resize(TailleCles(plan, textes, N) + kMargeCles);
  bornes.resize(N + 1);
  char* const debut = octets.data();
  char* w = debut;
  for (std::size_t rang = 0; rang < N; ++rang) {
    bornes[rang] = std::size_t(w - debut);
    const std::uint8_t* article = Adresse(e, numeros[rang]);
    for (const TSegmentTri& t : plan) {
      if (t.Genre != TGenreTri::Texte) {
        w = EcrireSegmentFixe(t, article + t.Decalage, w);
        continue;
      }
      const std::size_t i = rang * nombreTextes + std::size_t(t.Texte);
      const std::size_t longueur = textes.debuts[i + 1] - textes.debuts[i];
      std::memcpy(w, textes.octets.data() + textes.debuts[i], longueur);
      w += longueur;
    }
  }
  bornes[N] = std::size_t(w - debut);
  assert(bornes[N] + kMargeCles == octets.size());
  cles = {octets.data(), octets.size(), bornes.data(), 1};
  entrees.resize(N);
  for (std::uint32_t rang = 0; rang < N; ++rang) entrees[rang] = {Tranche(cles, rang, 0), numeros[rang], rang};
  TrierParTranches(entrees.data(), entrees.data() + entrees.size(), 0, cles, tampon);
  return cles;
}

// The plans of the chosen indexes of the table (the others', and index 0's,
// which has no key, empty), and the keys of the texts they hold, made for
// the records in that order.
std::vector<std::vector<TSegmentTri>> PlansDeTri(TypeEnteteXi* e, const std::vector<std::uint32_t>& numeros,
                                                 const std::vector<bool>& choisis, TClesTextes& textes) {
  std::vector<std::vector<TSegmentTri>> plans(std::size_t(e->NombreIndex));
  std::vector<std::int32_t> champsTextes;
  for (std::int32_t n = 1; n < e->NombreIndex; ++n)
    if (choisis[std::size_t(n)]) plans[std::size_t(n)] = PlanDeTri(e->Index[std::size_t(n)], champsTextes);
  textes.Construire(e, numeros, champsTextes);
  return plans;
}

// The buffers of the sorts. While a TXiTamponsGardes lives (a base read
// builds the orders of many tables in a row) they stay from one table to the
// next, so that their room is taken from the system once rather than per
// table; otherwise they go when the orders are built.
struct TTamponsTri {
  std::vector<std::uint32_t> numeros;
  std::string octets;
  std::vector<std::size_t> bornes;
  std::vector<TEntree> entrees, tampon;
  std::vector<std::uint32_t> ordre;
  TClesTextes textes;
  std::vector<std::uint64_t> haches;
  std::vector<THacheRang> hachesGroupees;

  // Room for the keys of the table's widest index, reserved at once: a key
  // string grown index after index would copy itself and fault its pages
  // again. An index on one text alone needs none.
  void ReserverCles(const std::vector<std::vector<TSegmentTri>>& plans, std::size_t N) {
    std::size_t taille = 0;
    for (const std::vector<TSegmentTri>& plan : plans)
      if (!TexteSeul(plan)) taille = std::max(taille, TailleCles(plan, textes, N));
    octets.clear();
    octets.reserve(taille + kMargeCles);
  }
  // By swaps: a string moved from an empty one keeps its own room.
  void Liberer() {
    TTamponsTri vide;
    std::swap(numeros, vide.numeros);
    std::swap(octets, vide.octets);
    std::swap(bornes, vide.bornes);
    std::swap(entrees, vide.entrees);
    std::swap(tampon, vide.tampon);
    std::swap(ordre, vide.ordre);
    std::swap(textes, vide.textes);
    std::swap(haches, vide.haches);
    std::swap(hachesGroupees, vide.hachesGroupees);
  }
};
thread_local TTamponsTri g_tamponsTri;
thread_local std::int32_t g_tamponsGardes = 0;

// Whether two neighbours of a sorted index hold the same key.
bool AvecDoublon(const std::vector<TEntree>& entrees, const TVueCles& cles) {
  for (std::size_t k = 1; k < entrees.size(); ++k)
    if (MemeCle(entrees[k - 1], entrees[k], cles)) return true;
  return false;
}

// Whether the records, in number order, already follow an index of fixed
// fields only (the identifiers a read gives in file order): its order is
// then theirs, equal keys in number order, with no sort key made. A unique
// index with two equal keys is left to the sort, which reports them.
bool DejaDansLOrdre(TypeEnteteXi* e, const TypeIndexXi& index, const std::vector<std::uint32_t>& numeros) {
  for (const TypeSegmentXi& s : index.Segments)
    if (s.Routine && s.Forme == kFormeRoutine) return false;
  // The records are read once each, from memory: one some way ahead is asked
  // for now (at its first segment's field).
  constexpr std::size_t kAvance = 16;
  const std::size_t decalage = index.Segments.empty() ? 0 : std::size_t(index.Segments[0].Decalage);
  for (std::size_t k = 1; k < numeros.size(); ++k) {
    if (k + kAvance < numeros.size()) __builtin_prefetch(Adresse(e, numeros[k + kAvance]) + decalage);
    const int c = ComparerCle(index, Adresse(e, numeros[k - 1]), Adresse(e, numeros[k]));
    if (c > 0 || (c == 0 && index.Unique)) return false;
  }
  return true;
}

// The order of an index as it is built beside the one in force.
TIndexOrdonne NouvelOrdre(TypeEnteteXi* e, std::int32_t n) {
  const TIndexOrdonne& ancien = e->Index[std::size_t(n)].Ordre;
  TIndexOrdonne nouveau(ancien.TailleBloc());
  nouveau.DefinirResume(ancien.DebutResume(), ancien.LargeurResume(), Source(e));
  return nouveau;
}

// The usual case, a file that no unique key refuses: each order is made as
// soon as its sort is, one index after the other in the same buffers, so
// that the sorts of all indexes are never held at once. At a load's end,
// false, with nothing changed, as soon as a unique index holds a key twice.
bool ConstruireSansRefus(TypeEnteteXi* e, const std::vector<std::uint32_t>& numeros,
                         const std::vector<std::vector<TSegmentTri>>& plans, const std::vector<bool>& choisis,
                         bool chargement) {
  TTamponsTri& t = g_tamponsTri;
  std::string& octets = t.octets;
  std::vector<std::size_t>& bornes = t.bornes;
  std::vector<TEntree>& entrees = t.entrees;
  std::vector<TEntree>& tampon = t.tampon;
  std::vector<std::uint32_t>& ordre = t.ordre;
  t.ReserverCles(plans, numeros.size());
  std::vector<TIndexOrdonne> nouveaux;
  nouveaux.reserve(std::size_t(e->NombreIndex));
  nouveaux.emplace_back(NouvelOrdre(e, 0));
  for (std::int32_t n = 1; n < e->NombreIndex; ++n) {
    const TypeIndexXi& index = e->Index[std::size_t(n)];
    if (!choisis[std::size_t(n)]) {
      nouveaux.emplace_back();
      continue;
    }
    if (DejaDansLOrdre(e, index, numeros)) {
      nouveaux.emplace_back(NouvelOrdre(e, n)).Remplir(numeros.data(), std::uint32_t(numeros.size()), Source(e));
      continue;
    }
    const TVueCles cles = TrierSurIndex(e, plans[std::size_t(n)], t.textes, numeros, octets, bornes, entrees, tampon);
    // After a load, a unique order that waited holds no key twice: the load
    // checked it, and every change since checked its keys on it.
    if (chargement && index.Unique && AvecDoublon(entrees, cles)) return false;
    ordre.clear();
    ordre.reserve(entrees.size());
    for (const TEntree& entree : entrees) ordre.push_back(entree.Numero);
    TIndexOrdonne& nouveau = nouveaux.emplace_back(NouvelOrdre(e, n));
    nouveau.Remplir(ordre.data(), std::uint32_t(ordre.size()), Source(e));
  }
  // The order of numbers stays as the insertions made it.
  for (std::int32_t n = 1; n < e->NombreIndex; ++n) {
    if (!choisis[std::size_t(n)]) continue;
    e->Index[std::size_t(n)].Ordre = std::move(nouveaux[std::size_t(n)]);
    e->Index[std::size_t(n)].PositionCache = 0;
  }
  return true;
}

// The chosen orders, from the records in use, in one sort each on the
// records' sort keys. At the end of a load (IndexDifferes), first whether a
// unique key holds a key twice: if so, the unique orders are built too, and
// the records that a unique key refuses leave, as an insertion one by one
// would have refused them: in the order they came, a record whose key on a
// unique index equals that of a record kept before it. The orders not built
// then wait for their first use, a unique one at the latest for the next
// change (IndexerUniques), which checks its keys on it. Afterwards, the
// orders chosen are some that wait, and nothing is refused. Should memory
// run out, the orders wait as before and the failure goes to the caller.
void ConstruireIndex(TypeEnteteXi* e, std::vector<bool> choisis) {
  const bool chargement = e->IndexDifferes;
  // The slots past the last record a load wrote, in a page it took uncleared.
  if (chargement && e->NombreArticles < e->Capacite)
    std::memset(Adresse(e, e->NombreArticles + 1), 0,
                std::size_t(e->Capacite - e->NombreArticles) * std::size_t(e->LongueurArticle));
  // At a load's end, the unique orders not chosen: built only if one holds a key twice.
  std::vector<std::int32_t> uniques;
  for (std::int32_t n = 1; n < e->NombreIndex; ++n) {
    const TypeIndexXi& index = e->Index[std::size_t(n)];
    if (chargement && index.Unique && !choisis[std::size_t(n)]) uniques.push_back(n);
    if (!chargement && !index.EnAttente) choisis[std::size_t(n)] = false;
  }
  e->IndexDifferes = false;
  // A load renews the version; building an order that waited changes no record.
  if (chargement) NouvelleVersion(e);
  // Which orders wait once this build is over.
  auto Attente = [&] {
    e->OrdresEnAttente = 0;
    for (std::int32_t n = 1; n < e->NombreIndex; ++n) {
      TypeIndexXi& index = e->Index[std::size_t(n)];
      index.EnAttente = (chargement || index.EnAttente) && !choisis[std::size_t(n)];
      e->OrdresEnAttente += index.EnAttente ? 1 : 0;
    }
  };
  struct TFin {
    ~TFin() {
      if (g_tamponsGardes == 0) g_tamponsTri.Liberer();
    }
  } fin;
  try {
    std::vector<std::uint32_t>& numeros = g_tamponsTri.numeros;
    if (NumerosDenses(e)) {
      numeros.resize(e->NombreArticles);
      for (std::uint32_t k = 0; k < e->NombreArticles; ++k) numeros[k] = k + 1;
    } else {
      const TIndexOrdonne& parNumero = e->Index[0].Ordre;
      numeros.assign(parNumero.begin(), parNumero.end());
    }
    for (std::int32_t n : uniques) {
      std::vector<std::int32_t> textes;
      if (!CleEnDouble(e, PlanDeTri(e->Index[std::size_t(n)], textes), numeros, g_tamponsTri.haches,
                       g_tamponsTri.hachesGroupees))
        continue;
      for (std::int32_t u : uniques) choisis[std::size_t(u)] = true;
      break;
    }
    const std::vector<std::vector<TSegmentTri>> plans = PlansDeTri(e, numeros, choisis, g_tamponsTri.textes);
    if (ConstruireSansRefus(e, numeros, plans, choisis, chargement)) {
      Attente();
      assert(OrdresComplets(e));
      return;
    }
    assert(chargement);
    const std::size_t N = numeros.size();
    std::vector<std::vector<TEntree>> tries(std::size_t(e->NombreIndex));
    // For each unique index, the run of equal keys of each record.
    std::vector<std::vector<std::uint32_t>> series;
    std::string& octets = g_tamponsTri.octets;
    std::vector<std::size_t>& bornes = g_tamponsTri.bornes;
    std::vector<TEntree>& tampon = g_tamponsTri.tampon;
    for (std::int32_t n = 1; n < e->NombreIndex; ++n) {
      const TypeIndexXi& index = e->Index[std::size_t(n)];
      if (!choisis[std::size_t(n)]) continue;
      std::vector<TEntree>& entrees = tries[std::size_t(n)];
      const TVueCles cles =
          TrierSurIndex(e, plans[std::size_t(n)], g_tamponsTri.textes, numeros, octets, bornes, entrees, tampon);
      if (!index.Unique) continue;
      std::vector<std::uint32_t>& serie = series.emplace_back(N);
      std::uint32_t courante = 0;
      for (std::size_t k = 0; k < N; ++k) {
        if (k > 0 && !MemeCle(entrees[k - 1], entrees[k], cles)) ++courante;
        serie[entrees[k].Rang] = courante;
      }
    }
    std::vector<bool> refuse(N, false);
    std::vector<std::uint32_t> refuses;
    if (!series.empty()) {
      std::vector<std::vector<bool>> tenues;
      tenues.assign(series.size(), std::vector<bool>(N, false));
      for (std::uint32_t rang = 0; rang < N; ++rang) {
        bool libre = true;
        for (std::size_t u = 0; u < series.size() && libre; ++u) libre = !tenues[u][series[u][rang]];
        if (!libre) {
          refuse[rang] = true;
          refuses.push_back(numeros[rang]);
          continue;
        }
        for (std::size_t u = 0; u < series.size(); ++u) tenues[u][series[u][rang]] = true;
      }
    }
    // The order of numbers changes when a record leaves, unless it is the
    // count alone and stays so: the records refused are all above those kept,
    // so that no number is left free.
    bool ordreZero = !refuses.empty();
    if (ordreZero && NumerosDenses(e)) {
      std::uint32_t plusHautGarde = 0;
      for (std::uint32_t rang = 0; rang < N; ++rang)
        if (!refuse[rang]) plusHautGarde = numeros[rang];
      ordreZero = std::any_of(refuses.begin(), refuses.end(), [&](std::uint32_t r) { return r < plusHautGarde; });
    }
    // The new orders are made aside and take their places only once all are
    // made: should memory run out, the order of numbers is still whole.
    std::vector<std::uint32_t> ordre;
    ordre.reserve(N);
    std::vector<TIndexOrdonne> nouveaux;
    nouveaux.reserve(std::size_t(e->NombreIndex));
    for (std::int32_t n = 0; n < e->NombreIndex; ++n) {
      ordre.clear();
      if (n > 0 && !choisis[std::size_t(n)]) {
        nouveaux.emplace_back();
        continue;
      }
      if (n == 0) {
        for (std::uint32_t rang = 0; rang < N; ++rang)
          if (!refuse[rang]) ordre.push_back(numeros[rang]);
      } else {
        for (const TEntree& entree : tries[std::size_t(n)])
          if (!refuse[entree.Rang]) ordre.push_back(entree.Numero);
      }
      TIndexOrdonne& nouveau = nouveaux.emplace_back(NouvelOrdre(e, n));
      if (!ordreZero && n == 0) continue;
      nouveau.Remplir(ordre.data(), std::uint32_t(ordre.size()), Source(e));
    }
    for (std::int32_t n = 0; n < e->NombreIndex; ++n) {
      if ((!ordreZero && n == 0) || (n > 0 && !choisis[std::size_t(n)])) continue;
      e->Index[std::size_t(n)].Ordre = std::move(nouveaux[std::size_t(n)]);
      e->Index[std::size_t(n)].PositionCache = 0;
    }
    // The highest numbers first, so that the numbers stay compact.
    for (auto k = refuses.rbegin(); k != refuses.rend(); ++k) Oublier(e, *k);
    RetirerPagesVides(e);
    Attente();
    e->DoublonsRetires += std::uint32_t(refuses.size());
    if (!refuses.empty()) {
      e->NumeroCourant = 0;
      e->ArticleCourant = nullptr;
      e->EnPlace = false;
      e->IndexCourant = -1;
    }
  } catch (...) {
    // Orders take their places only once all are made: a build after a
    // load changed nothing, a load's end goes back to waiting whole.
    if (chargement) {
      for (std::int32_t n = 1; n < e->NombreIndex; ++n) e->Index[std::size_t(n)].Ordre.Vider();
      e->IndexDifferes = true;
    }
    throw;
  }
  assert(OrdresComplets(e));
}

// The orders to build: every one, or those a load must end with (the unique
// keys are always added), and index n's.
std::vector<bool> Choix(const TypeEnteteXi* e, bool tous, std::int32_t n = -1) {
  std::vector<bool> choisis(std::size_t(e->NombreIndex), tous);
  for (std::int32_t k = 1; k < e->NombreIndex && !tous; ++k)
    choisis[std::size_t(k)] = e->IndexDifferes && e->Index[std::size_t(k)].ALaFinDuChargement;
  if (n >= 1 && n < e->NombreIndex) choisis[std::size_t(n)] = true;
  return choisis;
}

// Before a change: the load ends if one is under way. The orders still
// waiting are left as they are (a change has nothing to keep up in them).
inline void Indexer(TypeEnteteXi* e) {
  if (e->IndexDifferes) ConstruireIndex(e, Choix(e, false));
}

// Before a search or a walk through index n: its order built, the load
// ended if one is under way.
inline void Indexer(TypeEnteteXi* e, std::int32_t n) {
  const bool attend = e->OrdresEnAttente > 0 && n >= 1 && n < e->NombreIndex && e->Index[std::size_t(n)].EnAttente;
  if (e->IndexDifferes || attend) ConstruireIndex(e, Choix(e, false, n));
}

// Every order built.
inline void IndexerTout(TypeEnteteXi* e) {
  if (e->IndexDifferes || e->OrdresEnAttente > 0) ConstruireIndex(e, Choix(e, true));
}

// Before a change that checks the unique keys: their orders that a load
// left waiting (it found no key twice on them) built, since the check
// searches them.
void IndexerUniques(TypeEnteteXi* e) {
  if (e->OrdresEnAttente == 0) return;
  std::vector<bool> choisis(std::size_t(e->NombreIndex), false);
  bool attend = false;
  for (std::int32_t n = 1; n < e->NombreIndex; ++n) {
    const TypeIndexXi& index = e->Index[std::size_t(n)];
    if (index.EnAttente && index.Unique) choisis[std::size_t(n)] = attend = true;
  }
  if (attend) ConstruireIndex(e, std::move(choisis));
}

// An insertion while the indexes wait: the record filed in the order of
// numbers alone, its unique keys checked when the orders are built.
bool InsererDiffere(TypeEnteteXi* e) {
  Materialiser(e);
  NouvelleVersion(e);
  const std::uint32_t numero = e->NombreArticles + NombreLibres(e) + 1;
  try {
    if (!NumerosDenses(e)) e->Index[0].Ordre.Preparer();
    e->Libres.Reserver(numero);
    if (numero > e->Capacite) AjouterPage(e, true);
  } catch (const std::bad_alloc&) {
    StatutXi = XI_NON_PLACE;
    return false;
  }
  IndexDoublonXi = 0;
  std::uint8_t* article = Adresse(e, numero);
  std::memcpy(article, e->Tampon, std::size_t(e->LongueurArticle));
  e->Pages[(numero - 1) / std::uint32_t(e->ArticlesParPage)].NombreUtilises += 1;
  if (!NumerosDenses(e)) e->Index[0].Ordre.Inserer(e->Index[0].Ordre.Nombre(), numero);
  e->NombreArticles += 1;
  e->NumeroCourant = numero;
  e->ArticleCourant = article;
  e->IndexCourant = -1;
  e->PositionCourante = 0;
  StatutXi = 1;
  return true;
}

}  // namespace

void XiDifererIndex(TypeTableXi table) {
  TypeEnteteXi* e = Entete(table);
  if (e->IndexDifferes || e->NombreArticles != 0 || e->Libres.Nombre() != 0 || e->Maximum > 0) return;
  for (std::int32_t n = 1; n < e->NombreIndex; ++n)
    for (const TypeSegmentXi& s : e->Index[std::size_t(n)].Segments)
      if (s.Routine && !RoutineAvecCleTri(s.Routine)) return;
  e->IndexDifferes = true;
  e->DoublonsRetires = 0;
}

TXiTamponsGardes::TXiTamponsGardes() { ++g_tamponsGardes; }

TXiTamponsGardes::~TXiTamponsGardes() {
  if (--g_tamponsGardes == 0) g_tamponsTri.Liberer();
}

std::uint32_t XiConstruireIndex(TypeTableXi table) {
  TypeEnteteXi* e = Entete(table);
  IndexerTout(e);
  const std::uint32_t retires = e->DoublonsRetires;
  e->DoublonsRetires = 0;
  return retires;
}

std::uint32_t XiTerminerChargement(TypeTableXi table) {
  TypeEnteteXi* e = Entete(table);
  Indexer(e);
  const std::uint32_t retires = e->DoublonsRetires;
  e->DoublonsRetires = 0;
  return retires;
}

void XiConstruireALaFinDuChargement(TypeTableXi table, std::int32_t index) {
  TypeEnteteXi* e = Entete(table);
  if (index >= 1 && index < e->NombreIndex) e->Index[std::size_t(index)].ALaFinDuChargement = true;
}

bool XiIndexDifferes(TypeTableXi table) { return Entete(table)->IndexDifferes; }

bool XiOrdreEnAttente(TypeTableXi table, std::int32_t index) {
  const TypeEnteteXi* e = Entete(table);
  return index >= 1 && index < e->NombreIndex && e->Index[std::size_t(index)].EnAttente;
}

void XiReserverArticles(TypeTableXi table, std::uint32_t nombre) {
  TypeEnteteXi* e = Entete(table);
  if (e->Reserve || !e->Pages.empty()) return;
  if (e->Maximum > 0) nombre = std::min(nombre, std::uint32_t(e->Maximum));
  const std::uint64_t pages = (std::uint64_t(nombre) + std::uint32_t(e->ArticlesParPage) - 1) /
                              std::uint32_t(e->ArticlesParPage);
  if (pages < 2) return;
  const std::size_t taille = std::size_t(pages) * std::size_t(e->TaillePage);
  // Refused, the pages come one by one as before.
  e->Reserve = static_cast<std::uint8_t*>(ReserverPagesSysteme(taille));
  e->TailleReserve = e->Reserve ? taille : 0;
  e->ReservePrise = 0;
}

TypeEnteteXi* XiEntete(TypeTableXi table) { return table ? Entete(table) : nullptr; }

// ---------------------------------------------------------------------------
// Creation and structure

void XiCreerTable(TypeTableXi& table, std::int32_t maximum, std::int32_t longueur, std::int32_t nombreCles) {
  if (maximum == 0) maximum = -1;
  if (longueur < 1) longueur = 1;
  longueur = (longueur + 1) & ~1;
  std::int64_t parPage = maximum < 0 ? kArticlesParPageSansMaximum : maximum;
  std::int64_t taillePage = std::min(parPage * longueur, kTaillePageMaximale);
  // A record longer than the largest page still gets a page of its own.
  taillePage = std::max<std::int64_t>(taillePage, longueur);

  void* bloc = ::operator new(kTailleEntete + std::size_t(longueur));
  auto* e = new (bloc) TypeEnteteXi();
  e->TaillePage = std::int32_t(taillePage);
  e->Maximum = maximum;
  e->LongueurArticle = longueur;
  e->ArticlesParPage = std::int32_t(taillePage / longueur);
  e->InverseParPage = Inverse(e->ArticlesParPage);
  e->DecalageParPage = Decalage(e->ArticlesParPage);
  e->NombreIndex = nombreCles + 1;
  e->Tampon = static_cast<std::uint8_t*>(bloc) + kTailleEntete;
  std::memset(e->Tampon, 0, std::size_t(longueur));
  e->Index.resize(std::size_t(e->NombreIndex));
  NouvelleVersion(e);
  table = e->Tampon;
  StatutXi = 0;
}

void XiDefinirIndex(TypeTableXi table, std::int32_t index, std::int32_t nombreSegments, bool unique) {
  TypeEnteteXi* e = Entete(table);
  IndexerTout(e);
  if (index < 1 || index >= e->NombreIndex) return;
  TypeIndexXi& i = e->Index[std::size_t(index)];
  i.NombreSegments = nombreSegments;
  i.Segments.assign(std::size_t(std::max(nombreSegments, 0)), TypeSegmentXi{});
  i.Unique = unique;
  i.Ordre.Vider();
  DefinirResume(e, i);
}

void XiDefinirSegment(TypeTableXi table, std::int32_t index, std::int32_t segment, const void* champ,
                      std::int32_t valeur, RoutineComparaisonXi routine) {
  TypeEnteteXi* e = Entete(table);
  IndexerTout(e);
  if (index < 1 || index >= e->NombreIndex) return;
  TypeIndexXi& i = e->Index[std::size_t(index)];
  if (segment < 1 || segment > i.NombreSegments) return;
  TypeSegmentXi& s = i.Segments[std::size_t(segment - 1)];
  s.Routine = routine;
  s.Forme = FormeDe(routine);
  s.Decalage = std::int32_t(static_cast<const std::uint8_t*>(champ) - table);
  s.Valeur = valeur;
  DefinirResume(e, i);
}

void XiDetruireTable(TypeTableXi table) {
  if (!table) return;
  TypeEnteteXi* e = Entete(table);
  for (TypePageXi& page : e->Pages)
    if (!DansLaReserve(e, page.Octets)) LibererPageSeule(page, e->TaillePage);
  LibererPagesSysteme(e->Reserve, e->TailleReserve);
  e->~TypeEnteteXi();
  ::operator delete(static_cast<void*>(e));
}

void XiDupliquerTable(TypeTableXi table, TypeTableXi& copie) {
  if (!table) return;
  TypeEnteteXi* e = Entete(table);
  Indexer(e);
  void* bloc = ::operator new(kTailleEntete + std::size_t(e->LongueurArticle));
  auto* c = new (bloc) TypeEnteteXi();
  c->TaillePage = e->TaillePage;
  c->Maximum = e->Maximum;
  c->NombreArticles = e->NombreArticles;
  c->LongueurArticle = e->LongueurArticle;
  c->ArticlesParPage = e->ArticlesParPage;
  c->InverseParPage = e->InverseParPage;
  c->DecalageParPage = e->DecalageParPage;
  c->NombreIndex = e->NombreIndex;
  c->Tampon = static_cast<std::uint8_t*>(bloc) + kTailleEntete;
  std::memset(c->Tampon, 0, std::size_t(c->LongueurArticle));
  // The orders that wait wait in the copy too.
  c->Index = e->Index;
  c->OrdresEnAttente = e->OrdresEnAttente;
  c->Libres = e->Libres;
  c->NombrePages = e->NombrePages;
  c->Capacite = e->Capacite;
  c->Pages.reserve(e->Pages.size());
  // The slots past the highest number ever given are zeros in both: they
  // are not copied, so that a page fresh from the system stays untouched
  // there.
  std::uint64_t reste = std::uint64_t(e->NombreArticles) + NombreLibres(e);
  for (const TypePageXi& page : e->Pages) {
    TypePageXi p = NouvellePage(e->TaillePage, false);
    p.NombreUtilises = page.NombreUtilises;
    const std::uint64_t slots = std::min<std::uint64_t>(reste, std::uint32_t(e->ArticlesParPage));
    reste -= slots;
    std::memcpy(p.Octets, page.Octets, std::size_t(slots) * std::size_t(e->LongueurArticle));
    c->Pages.push_back(p);
  }
  c->Pile = e->Pile;
  c->IndexCourant = -1;
  c->PositionCourante = 0;
  Charger(c, e->NumeroCourant);
  NouvelleVersion(c);
  copie = c->Tampon;
  StatutXi = 0;
}

// ---------------------------------------------------------------------------
// Records and cursor

std::uint32_t XiNombreArticles(TypeTableXi table) { return table ? Entete(table)->NombreArticles : 0; }

std::uint64_t XiVersion(TypeTableXi table) { return table ? Entete(table)->Version : 0; }

bool XiChangementsDepuis(TypeTableXi table, std::uint64_t depuis, std::vector<std::uint32_t>& numeros) {
  numeros.clear();
  if (!table) return false;
  const TypeEnteteXi* e = Entete(table);
  if (depuis == e->Version) return true;
  if (depuis < e->VersionAvantJournal || depuis > e->Version) return false;
  constexpr std::size_t n = TypeEnteteXi::kTailleJournal;
  // `depuis` must be one of this table's versions: the one before the
  // journal or one a change gave.
  bool connue = depuis == e->VersionAvantJournal;
  for (std::size_t i = 0; i < e->JournalNombre; ++i) {
    const auto& [version, numero] = e->Journal[(e->JournalDebut + i) % n];
    if (version == depuis) connue = true;
    if (version > depuis) numeros.push_back(numero);
  }
  if (!connue) numeros.clear();
  return connue;
}

bool XiAccederArticle(TypeTableXi table, std::uint32_t numero) {
  TypeEnteteXi* e = Entete(table);
  e->IndexCourant = -1;
  e->PositionCourante = 0;
  return Charger(e, numero);
}

bool XiLireArticle(TypeTableXi table, std::uint32_t numero, void* destination) {
  TypeEnteteXi* e = Entete(table);
  if (!EnUsage(e, numero)) {
    std::memset(destination, 0, std::size_t(e->LongueurArticle));
    return false;
  }
  std::memcpy(destination, Adresse(e, numero), std::size_t(e->LongueurArticle));
  return true;
}

std::uint8_t* XiTampon(TypeTableXi table) {
  Materialiser(Entete(table));
  return table;
}

bool XiAccederPosition(TypeTableXi table, std::int32_t index, std::int32_t position) {
  TypeEnteteXi* e = Entete(table);
  Indexer(e, index);
  if (index < 0 || index >= e->NombreIndex) {
    ViderCourant(e);
    return false;
  }
  e->IndexCourant = index;
  TypeIndexXi& i = e->Index[std::size_t(index)];
  if (position >= 1 && std::uint32_t(position) <= e->NombreArticles) {
    e->PositionCourante = position;
    i.PositionCache = position;
    return ChargerDeLOrdre(e, i, NumeroAuRang(e, index, std::uint32_t(position - 1)));
  }
  e->PositionCourante = 0;
  i.PositionCache = 0;
  ViderCourant(e);
  return false;
}

std::int32_t XiRechercher(TypeTableXi table, std::int32_t index) {
  TypeEnteteXi* e = Entete(table);
  Indexer(e, index);
  if (index < 0 || index >= e->NombreIndex) {
    ViderCourant(e);
    return 0;
  }
  Materialiser(e);
  std::int32_t position = ChercherPosition(e, index, e->Tampon, 0, false, true);
  XiAccederPosition(table, index, position);
  return position;
}

std::uint32_t XiChercherNumero(TypeTableXi table, std::int32_t index, const void* cle) {
  TypeEnteteXi* e = Entete(table);
  Indexer(e, index);
  if (index < 0 || index >= e->NombreIndex) return 0;
  const auto* octets = static_cast<const std::uint8_t*>(cle);
  const std::int32_t position = ChercherPosition(e, index, octets, 0, false);
  if (position < 1 || std::uint32_t(position) > e->NombreArticles) return 0;
  const std::uint32_t numero = NumeroAuRang(e, index, std::uint32_t(position - 1));
  return CleEgale(e->Index[std::size_t(index)], Adresse(e, numero), octets) ? numero : 0;
}

bool XiAccederAuPremier(TypeTableXi table, std::int32_t index) { return XiAccederPosition(table, index, 1); }

bool XiAccederAuDernier(TypeTableXi table, std::int32_t index) {
  return XiAccederPosition(table, index, std::int32_t(Entete(table)->NombreArticles));
}

bool XiAccederAuSuivant(TypeTableXi table, std::int32_t index) {
  TypeEnteteXi* e = Entete(table);
  Indexer(e, index);
  // A walk's step, on from the current position of the same index: no
  // search, and the hint block of the order gives the next number.
  if (index >= 0 && index == e->IndexCourant) {
    const std::int32_t position = e->PositionCourante + 1;
    if (position >= 1 && std::uint32_t(position) <= e->NombreArticles) {
      TypeIndexXi& i = e->Index[std::size_t(index)];
      e->PositionCourante = position;
      i.PositionCache = position;
      return ChargerDeLOrdre(e, i, NumeroAuRang(e, index, std::uint32_t(position - 1)));
    }
  }
  return XiAccederPosition(table, index, XiPositionCourante(table, index) + 1);
}

bool XiAccederAuPrecedent(TypeTableXi table, std::int32_t index) {
  std::int32_t position = XiPositionCourante(table, index);
  if (position > 0) return XiAccederPosition(table, index, position - 1);
  return XiAccederPosition(table, index, std::int32_t(Entete(table)->NombreArticles));
}

std::int32_t XiPositionCourante(TypeTableXi table, std::int32_t index) {
  TypeEnteteXi* e = Entete(table);
  Indexer(e, index);
  if (index < 0 || index >= e->NombreIndex) return 0;
  // Moving from the current position costs no search.
  if (e->IndexCourant == index) return e->PositionCourante;
  e->IndexCourant = index;
  if (e->NumeroCourant == 0 || !e->ArticleCourant) {
    e->PositionCourante = 0;
    return 0;
  }
  e->PositionCourante = ChercherPosition(e, index, e->ArticleCourant, e->NumeroCourant, true);
  return e->PositionCourante;
}

std::int32_t XiPositionArticle(TypeTableXi table, std::uint32_t numero, std::int32_t index) {
  TypeEnteteXi* e = Entete(table);
  Indexer(e, index);
  if (index < 0 || index >= e->NombreIndex || !EnUsage(e, numero)) return 0;
  XiEmpilerPosition(table);
  XiAccederArticle(table, numero);
  std::int32_t position = XiPositionCourante(table, index);
  XiDepilerPosition(table);
  return position;
}

// ---------------------------------------------------------------------------
// Changes

bool XiInserer(TypeTableXi table) {
  TypeEnteteXi* e = Entete(table);
  if (e->IndexDifferes) return InsererDiffere(e);
  try {
    IndexerUniques(e);
  } catch (const std::bad_alloc&) {
    StatutXi = XI_NON_PLACE;
    return false;
  }
  Materialiser(e);
  const bool libre = e->Libres.Nombre() > 0;
  std::uint32_t numero = libre ? e->Libres.Premier() : e->NombreArticles + 1;
  if (e->Maximum > 0 && e->NombreArticles >= std::uint32_t(e->Maximum)) {
    StatutXi = XI_TABLE_PLEINE;
    return false;
  }
  std::int32_t trouvees[kIndexRetenus];
  IndexDoublonXi = IndexEnDoublon(e, 0, trouvees);
  if (IndexDoublonXi != 0) {
    StatutXi = XI_DOUBLON_INSERTION;
    return false;
  }
  // The room in the orders and the page come before any change, so that a
  // failure leaves the table as it was.
  try {
    for (std::int32_t n = NumerosDenses(e) ? 1 : 0; n < e->NombreIndex; ++n)
      if (!e->Index[std::size_t(n)].EnAttente) e->Index[std::size_t(n)].Ordre.Preparer();
    // A number the table has taken once can come back free without allocating.
    e->Libres.Reserver(numero);
    if (numero > e->Capacite) AjouterPage(e);
  } catch (const std::bad_alloc&) {
    StatutXi = XI_NON_PLACE;
    return false;
  }
  if (libre) e->Libres.Retirer(numero);
  NouvelleVersion(e, numero);
  std::uint8_t* article = Adresse(e, numero);
  std::memcpy(article, e->Tampon, std::size_t(e->LongueurArticle));
  e->Pages[(numero - 1) / std::uint32_t(e->ArticlesParPage)].NombreUtilises += 1;
  // Every number below the lowest free one is in use.
  if (!NumerosDenses(e)) e->Index[0].Ordre.Inserer(numero - 1, numero);
  for (std::int32_t n = 1; n < e->NombreIndex; ++n) {
    if (e->Index[std::size_t(n)].EnAttente) continue;
    // A unique index holds no record of the new key (the check above): the
    // new number's place is where the check's search stopped, whatever the
    // number, and the search need not run twice.
    const std::int32_t trouvee = n < kIndexRetenus ? trouvees[n] : 0;
    std::int32_t p = trouvee > 0 ? trouvee : ChercherPosition(e, n, e->Tampon, numero, false);
    e->Index[std::size_t(n)].Ordre.Inserer(std::uint32_t(p - 1), numero, Source(e));
  }
  e->NombreArticles += 1;
  e->NumeroCourant = numero;
  e->ArticleCourant = article;
  e->IndexCourant = -1;
  e->PositionCourante = 0;
  assert(OrdresComplets(e));
  StatutXi = 1;
  return true;
}

bool XiModifier(TypeTableXi table) {
  TypeEnteteXi* e = Entete(table);
  Indexer(e);
  IndexerUniques(e);
  std::uint32_t courant = e->NumeroCourant;
  if (courant == 0 || !EnUsage(e, courant)) {
    StatutXi = XI_MODIFICATION_SANS_COURANT;
    return false;
  }
  Materialiser(e);
  IndexDoublonXi = IndexEnDoublon(e, courant);
  if (IndexDoublonXi != 0) {
    StatutXi = XI_DOUBLON_MODIFICATION;
    return false;
  }
  // Room first: should memory run out, the table stays as it was. The order
  // of numbers does not change.
  for (std::int32_t n = 1; n < e->NombreIndex; ++n)
    if (!e->Index[std::size_t(n)].EnAttente) e->Index[std::size_t(n)].Ordre.Preparer();
  NouvelleVersion(e, courant);
  std::uint8_t* article = Adresse(e, courant);
  for (std::int32_t n = 1; n < e->NombreIndex; ++n) {
    TypeIndexXi& index = e->Index[std::size_t(n)];
    if (index.EnAttente || ComparerCle(index, article, e->Tampon) == 0) continue;
    std::int32_t ancienne = ChercherPosition(e, n, article, courant, true);
    index.Ordre.Retirer(std::uint32_t(ancienne - 1), Source(e));
    std::int32_t nouvelle = ChercherPosition(e, n, e->Tampon, courant, false);
    // The record still holds its old key: the new one is in the buffer.
    index.Ordre.Inserer(std::uint32_t(nouvelle - 1), courant, [&](std::uint32_t numero) -> const std::uint8_t* {
      return numero == courant ? e->Tampon : Adresse(e, numero);
    });
  }
  std::memcpy(article, e->Tampon, std::size_t(e->LongueurArticle));
  e->IndexCourant = -1;
  assert(OrdresComplets(e));
  StatutXi = 0;
  return true;
}

bool XiSupprimer(TypeTableXi table) {
  TypeEnteteXi* e = Entete(table);
  Indexer(e);
  std::uint32_t numero = e->NumeroCourant;
  if (numero == 0 || !EnUsage(e, numero)) {
    StatutXi = XI_SUPPRESSION_SANS_COURANT;
    return false;
  }
  // A number below the highest is about to be free: the order of numbers is
  // kept from now on (memory running out, nothing has changed yet).
  if (numero < e->NombreArticles) GarderOrdreDesNumeros(e);
  Materialiser(e);
  NouvelleVersion(e, numero);
  LibererNumero(e, numero);
  std::uint8_t* article = Adresse(e, numero);
  std::memcpy(e->Tampon, article, std::size_t(e->LongueurArticle));
  for (std::int32_t n = NumerosDenses(e) ? 1 : 0; n < e->NombreIndex; ++n) {
    if (e->Index[std::size_t(n)].EnAttente) continue;
    std::int32_t p = ChercherPosition(e, n, article, numero, true);
    e->Index[std::size_t(n)].Ordre.Retirer(std::uint32_t(p - 1), Source(e));
  }
  e->NombreArticles -= 1;
  assert(OrdresComplets(e));
  std::memset(article, 0, std::size_t(e->LongueurArticle));
  e->Pages[(numero - 1) / std::uint32_t(e->ArticlesParPage)].NombreUtilises -= 1;
  RetirerPagesVides(e);
  e->NumeroCourant = 0;
  e->ArticleCourant = nullptr;
  e->EnPlace = false;
  std::memset(e->Tampon, 0, std::size_t(e->LongueurArticle));
  StatutXi = 0;
  return true;
}

// ---------------------------------------------------------------------------
// Position stack

void XiEmpilerPosition(TypeTableXi table) {
  if (!table) return;
  TypeEnteteXi* e = Entete(table);
  e->Pile.push_back(e->NumeroCourant);
}

bool XiDepilerPosition(TypeTableXi table) {
  if (!table) return false;
  TypeEnteteXi* e = Entete(table);
  if (e->Pile.empty()) return false;
  const std::uint32_t numero = e->Pile.back();
  e->Pile.pop_back();
  e->IndexCourant = -1;
  e->PositionCourante = 0;
  return Charger(e, numero);
}

// ---------------------------------------------------------------------------
// Walks

namespace {

template <class Action, class Filtre>
bool Parcourir(TypeTableXi table, std::int32_t index, Action&& action, Filtre&& filtre, bool avecFiltre, bool sauver) {
  if (!table) return false;
  if (sauver) XiEmpilerPosition(table);
  std::vector<std::uint32_t> liste;
  liste.reserve(XiNombreArticles(table));
  XiAccederAuPremier(table, index);
  while (StatutXi > 0) {
    if (!avecFiltre || filtre()) liste.push_back(XiNumeroCourant(table));
    XiAccederAuSuivant(table, index);
  }
  bool reponse = false;
  for (std::uint32_t numero : liste) {
    if (reponse) break;
    if (XiAccederArticle(table, numero) && (!avecFiltre || filtre())) reponse = action();
  }
  if (sauver) XiDepilerPosition(table);
  return reponse;
}

}  // namespace

bool XiParcourir(TypeTableXi table, std::int32_t index, RoutineActionXi action, void* argumentAction,
                 RoutineActionXi filtre, void* argumentFiltre, bool sauver) {
  return Parcourir(
      table, index, [&] { return action(argumentAction); }, [&] { return filtre(argumentFiltre); },
      filtre != nullptr, sauver);
}

bool XiParcourirAvecContexte(TypeTableXi table, std::int32_t index, void* argumentAction,
                             const MethodeActionXi& action, const MethodeActionXi& filtre, void* argumentFiltre,
                             bool sauver) {
  return Parcourir(
      table, index, [&] { return action(argumentAction); }, [&] { return filtre(argumentFiltre); },
      bool(filtre), sauver);
}

// ---------------------------------------------------------------------------
// Iterator

void XiInitialiserParcours(TypeParcoursXi& parcours, TypeTableXi table, std::int32_t index, const void* cle) {
  parcours = TypeParcoursXi{};
  parcours.Table = table;
  parcours.Index = index;
  TypeEnteteXi* e = Entete(table);
  Indexer(e, index);
  if (index < 0 || index >= e->NombreIndex) {
    parcours.Etat = 2;
    return;
  }
  std::int32_t position = ChercherPosition(e, index, static_cast<const std::uint8_t*>(cle), 0, false);
  parcours.Position = position;
  if (position >= 1 && std::uint32_t(position) <= e->NombreArticles)
    parcours.Numero = NumeroAuRang(e, index, std::uint32_t(position - 1));
}

bool XiParcoursAutrePas(TypeParcoursXi& p) {
  auto fin = [&] {
    p.Numero = 0;
    p.Etat = 2;
    p.Ordre = nullptr;
    return false;
  };
  if (!p.Table || p.Etat == 2) return fin();
  TypeEnteteXi* e = Entete(p.Table);
  Indexer(e, p.Index);
  const TIndexOrdonne& ordre = e->Index[std::size_t(p.Index)].Ordre;
  const bool implicite = OrdreImplicite(e, p.Index);
  if (p.Etat == 0) {
    if (!EnUsage(e, p.Numero)) return fin();
    p.Etat = 1;
    // An order kept nowhere has no block to step in: each step comes here.
    p.Ordre = implicite ? nullptr : &ordre;
    return true;
  }
  const std::int32_t N = std::int32_t(e->NombreArticles);
  if (N == 0) return fin();
  if (implicite && p.Position >= 1 && p.Position <= N && p.Numero == std::uint32_t(p.Position)) {
    if (p.Position == N) return fin();
    p.Position += 1;
    p.Numero += 1;
    return true;
  }
  if (!implicite && p.Position >= 1 && p.Position <= N) {
    // The record is where the walk left it: the next one follows, in the
    // next block when this one ends.
    std::uint32_t suite;
    const std::uint32_t* ici = ordre.Suite(std::uint32_t(p.Position - 1), suite);
    if (*ici == p.Numero) {
      if (p.Position == N) return fin();
      p.Numero = suite > 1 ? ici[1] : ordre[std::uint32_t(p.Position)];
      p.Position += 1;
      return true;
    }
  }
  std::int32_t suivante;
  if (!EnUsage(e, p.Numero)) {
    // The remembered record was deleted: the one that took its place comes next.
    suivante = p.Position;
  } else {
    std::int32_t nouvelle = ChercherPosition(e, p.Index, Adresse(e, p.Numero), p.Numero, true);
    if (nouvelle < p.Position) return fin();
    suivante = nouvelle + 1;
  }
  if (suivante < 1 || suivante > N) return fin();
  p.Position = suivante;
  p.Numero = NumeroAuRang(e, p.Index, std::uint32_t(suivante - 1));
  return true;
}

bool XiLireSuivant(TypeParcoursXi& parcours, void* destination) {
  if (!XiParcoursSuivant(parcours)) return false;
  return XiLireArticle(parcours.Table, parcours.Numero, destination);
}

namespace moteur_xi {

void MarquerTamponEnPlace([[maybe_unused]] TypeEnteteXi* e) {
#ifndef NDEBUG
  std::memset(e->Tampon, kOctetEnPlace, std::size_t(e->LongueurArticle));
#endif
}

bool AccesEnPlaceRefuse(TypeEnteteXi* e) {
  e->IndexCourant = -1;
  e->PositionCourante = 0;
  ViderCourant(e);
  return false;
}

}  // namespace moteur_xi
