#include "planning/placement/EvalRess.h"

#include <algorithm>
#include <cassert>

TEvalOldRess::TEvalOldRess(const TGeometriePlacement& geometrie)
    : places_(geometrie.PlacesGrille), ppj_(std::max(geometrie.PlacesParJour, 1)),
      lignes_(std::size_t(std::max(geometrie.PlacesGrille, 0))) {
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
  const std::int32_t jour0 = std::min(ppj_, places_);
  for (std::size_t k = 0; k + 1 < coupures_.size(); ++k) {
    const std::int32_t c = coupures_[k], c2 = coupures_[k + 1];
    for (std::int32_t i = c; i < c2 && i < jour0; ++i) {
      TLigne& l = lignes_[std::size_t(i)];
      l.O = l.X = 0;
      std::fill(std::begin(l.E), std::end(l.E), 0);
      std::fill(std::begin(l.B), std::end(l.B), std::uint8_t(i - c));
      std::fill(std::begin(l.A), std::end(l.A), std::uint8_t(c2 - c - 1 - (i - c)));
    }
  }
  for (std::int32_t p = jour0; p < places_; ++p) lignes_[std::size_t(p)] = lignes_[std::size_t(p % ppj_)];
}

void TEvalOldRess::Marquer(TMasqueSemaines s, std::int32_t b, std::int32_t e, bool cours) {
  memo_.Present = false;
  s &= kToutesSemaines;
  if (!s || b < 0 || e < b || b >= places_) return;
  // Every week of a class goes through this marking, or none does.
  for (std::size_t k = 0, n = classes_.size(); k < n; ++k) {
    const TMasqueSemaines dedans = classes_[k] & s, dehors = classes_[k] & ~s;
    if (dedans && dehors) {
      classes_[k] = dedans;
      classes_.push_back(dehors);
    }
  }
  e = std::min(e, places_ - 1);
  const std::int32_t d0 = b - b % ppj_;
  const std::int32_t debutJourE = e - e % ppj_;
  const std::int32_t d1 = std::min(debutJourE + ppj_ - 1, places_ - 1);
  std::int32_t l1 = e - b + 1, l2 = e - b + 1;
  if (!cours) {
    l1 = std::min(e, d0 + ppj_ - 1) - b + 1;
    l2 = e - std::max(b, debutJourE) + 1;
  }
  // Backward through the day of b.
  {
    TMasqueSemaines sa = s, se = s, sx = cours ? s : 0;
    for (std::int32_t p = b - 1; p >= d0 && (sa | se | sx); --p) {
      TLigne& l = lignes_[std::size_t(p)];
      const auto distance = std::uint8_t(b - p - 1);
      PourChaqueSemaine(sa, [&](int w) {
        if (l.A[w] != 0)
          l.A[w] = distance;
        else
          sa &= ~(TMasqueSemaines(1) << w);
      });
      se &= ~l.O;
      PourChaqueSemaine(se, [&](int w) {
        l.E[w] = cours ? distance : std::uint8_t(std::max(0, l.E[w] - l1));
      });
      if (cours) {
        sx &= ~l.X;
        l.X |= sx;
      }
    }
  }
  for (std::int32_t p = b; p <= e; ++p) {
    TLigne& l = lignes_[std::size_t(p)];
    PourChaqueSemaine(s, [&](int w) { l.B[w] = l.A[w] = 0; });
    if (cours) {
      l.O |= s;
      l.X |= s;
    }
  }
  // Forward through the day of e.
  {
    TMasqueSemaines sb = s, se = s, so = cours ? s : 0;
    for (std::int32_t p = e + 1; p <= d1 && (sb | se | so); ++p) {
      TLigne& l = lignes_[std::size_t(p)];
      const auto distance = std::uint8_t(p - e - 1);
      PourChaqueSemaine(sb, [&](int w) {
        if (l.B[w] != 0)
          l.B[w] = distance;
        else
          sb &= ~(TMasqueSemaines(1) << w);
      });
      se &= ~l.X;
      PourChaqueSemaine(se, [&](int w) {
        l.E[w] = cours ? distance : std::uint8_t(std::max(0, l.E[w] - l2));
      });
      if (cours) {
        so &= ~l.O;
        l.O |= so;
      }
    }
  }
}

std::int16_t TEvalOldRess::ValeurPlace(std::int32_t p, int w, std::int32_t d, const PonderationsPlacement& pd) {
  assert(p >= 0 && p < places_ && d >= 1 && p + d - 1 < places_);
  const TLigne& l = lignes_[std::size_t(p)];
  const bool o = (l.O >> w) & 1, x = (l.X >> w) & 1;
  const std::int32_t e = l.E[w], b = l.B[w], a = l.A[w];
  const TLigne& fin = lignes_[std::size_t(p + d - 1)];
  const std::uint8_t bFin = fin.B[w], aFin = fin.A[w];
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
    std::int32_t g = a - d + 1, m = 0;
    if (g < 0) {
      g = aFin;
      m = bFin + aFin + 1;
    }
    const std::int32_t h = b + a + 1;
    if (o)
      v = f + produit(g * g - h * h - m * m, pd[1]) / 100 + produit(wk, e);
    else if (x)
      v = f + produit(b * b - h * h - m * m, pd[1]) / 100 + produit(e - d + 1, wk);
    else
      v = f + produit(b * b + g * g - h * h - m * m - 100, pd[1]) / 100;
  }
  const std::int16_t r = v > 32767 ? std::int16_t(32766) : v < -32767 ? std::int16_t(-32766) : std::int16_t(v);
  memo_ = TMemo{true, p, d, o, x, std::uint8_t(e), std::uint8_t(b), std::uint8_t(a), genre_, bFin, aFin, pd, r};
  return r;
}
