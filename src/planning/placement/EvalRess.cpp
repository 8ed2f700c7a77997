/*
 * Gives each start place a value from the free places and courses of its day, held as rows shared
 * by the weeks that received the same markings. Preparer comes first, since it resets the rows to
 * empty days; markings then split the classes of weeks and update their rows, and ValeurPlace
 * reads the result. Courses have to be marked before unavailable ranges: a course overwrites E
 * with a plain distance, while a range subtracts from it.
 */
#include "planning/placement/EvalRess.h"

#include <algorithm>
#include <cassert>

TEvalOldRess::TEvalOldRess(const TGeometriePlacement& geometrie)
    : places_(std::max(geometrie.PlacesGrille, 0)), ppj_(std::max(geometrie.PlacesParJour, 1)),
      lignes_(std::size_t(std::max(geometrie.PlacesGrille, 0))) {
  // A cut that does not increase is dropped, so no segment is empty: 10 places a day with the half
  // day at 5 give 0, 5, 10, and at 0 give 0, 10.
  coupures_.push_back(0);
  auto couper = [&](std::int32_t c) {
    if (c > coupures_.back()) coupures_.push_back(c);
  };
  if (geometrie.ActivationDemiPension) {
    couper(geometrie.DebutDemiPension);
    couper(geometrie.FinDemiPension);
  } else {
    couper(geometrie.PlaceDemiJournee);
  }
  couper(geometrie.PlacesParJour);
}

void TEvalOldRess::Preparer(std::uint8_t genre) {
  genre_ = genre;
  memo_.Present = false;
  classes_.assign(1, kToutesSemaines);
  std::fill(std::begin(classeDeSemaine_), std::end(classeDeSemaine_), 0);
  lignes_.resize(std::size_t(places_));
  const std::int32_t jour0 = std::min(ppj_, places_);
  for (std::int32_t i = 0; i < jour0; ++i) lignes_[std::size_t(i)] = TLigne{};
  for (std::size_t k = 0; k + 1 < coupures_.size(); ++k) {
    const std::int32_t c = coupures_[k], c2 = coupures_[k + 1];
    for (std::int32_t i = c; i < c2 && i < jour0; ++i) {
      TLigne& l = lignes_[std::size_t(i)];
      // With cuts 0, 5 and 10, place 3 gets B = 3 and A = 1.
      l.B = std::uint8_t(i - c);
      l.A = std::uint8_t(c2 - c - 1 - (i - c));
    }
  }
  for (std::int32_t p = jour0; p < places_; ++p) lignes_[std::size_t(p)] = lignes_[std::size_t(p % ppj_)];
}

void TEvalOldRess::MarquerClasse(TLigne* lignes, std::int32_t b, std::int32_t e, bool cours, std::int32_t l1,
                                 std::int32_t l2, std::int32_t d0, std::int32_t d1) {
  // Backward through the day of b.
  bool sa = true, se = true, sx = cours;
  for (std::int32_t p = b - 1; p >= d0 && (sa || se || sx); --p) {
    TLigne& l = lignes[p];
    const auto distance = std::uint8_t(b - p - 1);
    if (sa) {
      // A zero A stops the update: the place already touches a segment end or an earlier mark,
      // which hides b from the places before it.
      if (l.A != 0)
        l.A = distance;
      else
        sa = false;
    }
    if (se && l.O) se = false;
    // A course at 5 gives place 1 an E of 3; a range 3 to 4 marked afterwards lowers it to 1.
    if (se) l.E = cours ? distance : std::uint8_t(std::max(0, l.E - l1));
    if (cours) {
      if (sx && l.X) sx = false;
      if (sx) l.X = true;
    }
  }
  for (std::int32_t p = b; p <= e; ++p) {
    TLigne& l = lignes[p];
    l.B = l.A = 0;
    if (cours) l.O = l.X = true;
  }
  // Forward through the day of e.
  bool sb = true, so = cours;
  se = true;
  for (std::int32_t p = e + 1; p <= d1 && (sb || se || so); ++p) {
    TLigne& l = lignes[p];
    const auto distance = std::uint8_t(p - e - 1);
    if (sb) {
      if (l.B != 0)
        l.B = distance;
      else
        sb = false;
    }
    if (se && l.X) se = false;
    if (se) l.E = cours ? distance : std::uint8_t(std::max(0, l.E - l2));
    if (cours) {
      if (so && l.O) so = false;
      if (so) l.O = true;
    }
  }
}

void TEvalOldRess::Marquer(TMasqueSemaines s, std::int32_t b, std::int32_t e, bool cours) {
  memo_.Present = false;
  s &= kToutesSemaines;
  if (!s || b < 0 || e < b || b >= places_) return;
  e = std::min(e, places_ - 1);
  const std::int32_t d0 = b - b % ppj_;
  const std::int32_t debutJourE = e - e % ppj_;
  const std::int32_t d1 = std::min(debutJourE + ppj_ - 1, places_ - 1);
  std::int32_t l1 = e - b + 1, l2 = e - b + 1;
  if (!cours) {
    // The range's places in its first day and in its last: with 10 places a day, 8 to 13 gives l1
    // = 2 and l2 = 4.
    l1 = std::min(e, d0 + ppj_ - 1) - b + 1;
    l2 = e - std::max(b, debutJourE) + 1;
  }
  // Every week of a class goes through this marking, or none does: the
  // classes it cuts are split, their rows copied.
  const std::size_t nombre = classes_.size();
  for (std::size_t k = 0; k < nombre; ++k) {
    const TMasqueSemaines dedans = classes_[k] & s, dehors = classes_[k] & ~s;
    if (!dedans || !dehors) continue;
    // Class k keeps the covered weeks; the others go to the end, past nombre, so this loop does
    // not meet them again.
    classes_[k] = dedans;
    classes_.push_back(dehors);
    const std::size_t nouvelle = classes_.size() - 1;
    PourChaqueSemaine(dehors, [&](int w) { classeDeSemaine_[w] = std::uint8_t(nouvelle); });
    lignes_.resize(classes_.size() * std::size_t(places_));
    std::copy_n(lignes_.begin() + std::ptrdiff_t(k * std::size_t(places_)), places_,
                lignes_.begin() + std::ptrdiff_t(nouvelle * std::size_t(places_)));
  }
  for (std::size_t k = 0; k < classes_.size(); ++k)
    if (classes_[k] & s) MarquerClasse(&lignes_[k * std::size_t(places_)], b, e, cours, l1, l2, d0, d1);
}

std::int16_t TEvalOldRess::ValeurPlace(std::int32_t p, int w, std::int32_t d, const PonderationsPlacement& pd) {
  assert(p >= 0 && p < places_ && d >= 1 && p + d - 1 < places_ && w >= 1 && w <= 52);
  const TLigne& l = Ligne(p, w);
  const bool o = l.O, x = l.X;
  const std::int32_t e = l.E, b = l.B, a = l.A;
  const TLigne& fin = Ligne(p + d - 1, w);
  const std::uint8_t bFin = fin.B, aFin = fin.A;
  if (memo_.Present && memo_.Place == p && memo_.Duree == d && memo_.O == o && memo_.X == x && memo_.E == e &&
      memo_.B == b && memo_.A == a && memo_.Genre == genre_ && memo_.BFin == bFin && memo_.AFin == aFin &&
      memo_.Ponderations == pd)
    return memo_.Valeur;
  const std::int32_t wk = genre_ == 0 ? pd[2] : pd[3];
  const std::int32_t f = (p % ppj_) % 2 == 1 && d % 2 == 0 ? pd[5] : 0;
  // Products are 32-bit.
  auto produit = [](std::int64_t a1, std::int64_t b1) { return std::int32_t(std::uint32_t(std::uint64_t(a1 * b1))); };
  std::int32_t v;
  if (o && x) {
    v = f - produit(d, wk);
  } else {
    // g is what stays free after the course, 2 for a = 3 and d = 2. When negative, the course runs
    // past its free stretch, and g and m are read at its last place instead.
    std::int32_t g = a - d + 1, m = 0;
    if (g < 0) {
      g = aFin;
      m = bFin + aFin + 1;
    }
    // h is the whole free stretch around the place. With b = 0, a = 4, d = 2 and no course that
    // day, the sum below is 0 + 9 - 25 - 0 - 100 = -116.
    const std::int32_t h = b + a + 1;
    if (o)
      v = f + produit(g * g - h * h - m * m, pd[1]) / 100 + produit(wk, e);
    else if (x)
      v = f + produit(b * b - h * h - m * m, pd[1]) / 100 + produit(e - d + 1, wk);
    else
      v = f + produit(b * b + g * g - h * h - m * m - 100, pd[1]) / 100;
  }
  // Clamped so that a large value cannot change sign in 16 bits.
  const std::int16_t r = v > 32767 ? std::int16_t(32766) : v < -32767 ? std::int16_t(-32766) : std::int16_t(v);
  memo_ = TMemo{true, p, d, o, x, std::uint8_t(e), std::uint8_t(b), std::uint8_t(a), genre_, bFin, aFin, pd, r};
  return r;
}
