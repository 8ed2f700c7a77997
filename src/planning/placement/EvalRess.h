#pragma once
// The shape of a resource's day as a value per start place and week: where
// the resource's other courses and unavailable ranges lie, a start place
// gains for filling a hole between courses and for keeping long free
// stretches, and loses for opening a new day or leaving gaps.
//
// Per place and week the evaluator keeps: O, a course lies at the place or
// earlier that day; X, a course lies there or later; E, for a place outside
// the span of the day's courses, the available places between it and that
// span; B and A, the free places just before and just after it in its
// segment of the day (segments cut at the half day, or around the
// half-board break).
//
// Invariants:
//   1. after Preparer, every day's rows equal day 0's: no marks, B and A the
//      distances to the ends of the place's segment;
//   2. a marking never leaves the day of its first place backwards nor the
//      day of its last place forwards.
#include <cstdint>
#include <vector>

#include "planning/placement/ContextePlacement.h"
#include "planning/placement/SemainesMasque.h"

class TEvalRess {
 public:
  virtual ~TEvalRess() = default;
  virtual void Preparer(std::uint8_t genre) = 0;
  // An unavailable range of the resource, places premiere to derniere.
  virtual void EvaluerRessource(TMasqueSemaines semaines, std::int32_t premiere, std::int32_t derniere) = 0;
  // Another placed course of the resource.
  virtual void EvaluerCours(TMasqueSemaines semaines, std::int32_t place, std::int32_t duree) = 0;
  virtual std::int16_t ValeurPlace(std::int32_t place, int semaine, std::int32_t duree,
                                   const PonderationsPlacement& ponderations) = 0;
  // Weeks whose rows are alike at every place, so that one value serves a
  // whole class; empty: every week on its own.
  virtual const std::vector<TMasqueSemaines>& ClassesSemaines() const {
    static const std::vector<TMasqueSemaines> aucune;
    return aucune;
  }
};

class TEvalOldRess : public TEvalRess {
 public:
  explicit TEvalOldRess(const TGeometriePlacement& geometrie);
  void Preparer(std::uint8_t genre) override;
  void EvaluerRessource(TMasqueSemaines semaines, std::int32_t premiere, std::int32_t derniere) override {
    Marquer(semaines, premiere, derniere, false);
  }
  void EvaluerCours(TMasqueSemaines semaines, std::int32_t place, std::int32_t duree) override {
    Marquer(semaines, place, place + duree - 1, true);
  }
  std::int16_t ValeurPlace(std::int32_t place, int semaine, std::int32_t duree,
                           const PonderationsPlacement& ponderations) override;
  // The weeks that went through the same markings: their rows are alike.
  const std::vector<TMasqueSemaines>& ClassesSemaines() const override { return classes_; }

  const std::vector<std::int32_t>& Coupures() const { return coupures_; }
  // The row values of a place and week, for the tests.
  bool O(std::int32_t p, int w) const { return Ligne(p, w).O; }
  bool X(std::int32_t p, int w) const { return Ligne(p, w).X; }
  int E(std::int32_t p, int w) const { return Ligne(p, w).E; }
  int B(std::int32_t p, int w) const { return Ligne(p, w).B; }
  int A(std::int32_t p, int w) const { return Ligne(p, w).A; }

 private:
  // The rows are kept once per class of weeks that went through the same
  // markings: a marking splits the classes it cuts, then walks each class
  // it covers once.
  struct TLigne {
    bool O = false;
    bool X = false;
    std::uint8_t E = 0;
    std::uint8_t B = 0;
    std::uint8_t A = 0;
  };
  const TLigne& Ligne(std::int32_t p, int w) const {
    return lignes_[std::size_t(classeDeSemaine_[std::size_t(w)]) * std::size_t(places_) + std::size_t(p)];
  }
  void Marquer(TMasqueSemaines s, std::int32_t b, std::int32_t e, bool cours);
  void MarquerClasse(TLigne* lignes, std::int32_t b, std::int32_t e, bool cours, std::int32_t l1, std::int32_t l2,
                     std::int32_t d0, std::int32_t d1);

  std::int32_t places_;
  std::int32_t ppj_;
  std::uint8_t genre_ = 0;
  std::vector<std::int32_t> coupures_;
  // Class k's rows at [k x places, (k + 1) x places).
  std::vector<TLigne> lignes_;
  std::vector<TMasqueSemaines> classes_{kToutesSemaines};
  std::uint8_t classeDeSemaine_[53] = {};
  // The last value with its whole key: the row values of the place alone do
  // not decide it; the genre class, the weights and the row of the course's
  // last place do too.
  struct TMemo {
    bool Present = false;
    std::int32_t Place, Duree;
    bool O, X;
    std::uint8_t E, B, A, Genre, BFin, AFin;
    PonderationsPlacement Ponderations;
    std::int16_t Valeur;
  } memo_;
};
