#pragma once
// Why a course cannot start at a place: every week that an evaluation with
// diagnostics on forbids is recorded with its cause, so that the course
// commands can tell the holiday weeks from the weeks lost to other causes
// and ask which causes forbid a place in given weeks.
//
// Three lists of one record per place: what the course's own constraints
// recorded, what its resources' constraints recorded, and both together.
// A ban is written once, into the first or the second list; the full list,
// the holiday weeks and the other-cause weeks are derived when read, since
// an evaluation writes far more than any command reads.
// Invariants:
//   1. a record's holiday weeks are the union of what cause 15 recorded
//      there, its other-cause weeks the union of causes 1 to 6, 8, 14 and
//      18 to 23, its set of cause c the union of what c recorded;
//   2. the full list is the union of the two others, place by place.
#include <array>
#include <cstdint>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "planning/placement/SemainesMasque.h"

inline constexpr int kNombreCausesDiagnostic = 24;

// The causes.
inline constexpr std::uint8_t kCauseAucune = 0;
inline constexpr std::uint8_t kCauseOccupation = 1;
inline constexpr std::uint8_t kCauseOccupationImpose = 2;
inline constexpr std::uint8_t kCauseOccupationTjsPose = 3;
inline constexpr std::uint8_t kCauseOccupationProtege = 4;
inline constexpr std::uint8_t kCauseSallesPrises = 5;
inline constexpr std::uint8_t kCauseEspacement = 6;
inline constexpr std::uint8_t kCausePlageCours = 7;
inline constexpr std::uint8_t kCausePlageRessource = 8;
inline constexpr std::uint8_t kCausePlageCoursIndesirable = 9;
inline constexpr std::uint8_t kCausePlageRessourceIndesirable = 10;
inline constexpr std::uint8_t kCauseMatieresLiees = 11;
inline constexpr std::uint8_t kCauseMatiereJour = 12;
inline constexpr std::uint8_t kCauseMatiereSemaine = 13;
inline constexpr std::uint8_t kCauseDemiPension = 14;
inline constexpr std::uint8_t kCauseJourFerie = 15;
inline constexpr std::uint8_t kCauseRessourceJour = 16;
inline constexpr std::uint8_t kCauseRessourceSemaine = 17;
inline constexpr std::uint8_t kCauseFinDeJour = 18;
inline constexpr std::uint8_t kCauseSitePause = 19;
inline constexpr std::uint8_t kCauseSiteTrajet = 20;
inline constexpr std::uint8_t kCauseSiteChangements = 21;
inline constexpr std::uint8_t kCauseSiteTrajetInterdit = 22;
inline constexpr std::uint8_t kCauseSitesSimultanes = 23;

// Whether a cause's weeks count among the other-cause weeks.
constexpr bool CauseAutre(std::uint8_t cause) {
  return (cause >= 1 && cause <= 6) || cause == 8 || cause == 14 || (cause >= 18 && cause <= 23);
}

// The records of one list, or of two read together (the full list): a ban
// is written once, into the course's or the resources' records, and the
// holiday weeks, the other-cause weeks and the full list are derived from
// the causes when read.
class TDiagnostic {
 public:
  struct TEnregistrement {
    std::array<TMasqueSemaines, kNombreCausesDiagnostic> Causes{};
  };
  TDiagnostic(const std::vector<TEnregistrement>& premier, const std::vector<TEnregistrement>* second)
      : premier_(premier), second_(second) {}
  TDiagnostic(const TDiagnostic&) = delete;
  TDiagnostic& operator=(const TDiagnostic&) = delete;
  std::int32_t NombrePlaces() const { return std::int32_t(premier_.size()); }
  TypeDomaineHebdomadaire SemainesFeries(std::uint32_t place) const { return DomaineDe(MasqueFeries(place)); }
  TypeDomaineHebdomadaire SemainesAutres(std::uint32_t place) const { return DomaineDe(MasqueAutres(place)); }
  TMasqueSemaines MasqueFeries(std::uint32_t place) const { return MasqueCause(place, kCauseJourFerie); }
  TMasqueSemaines MasqueAutres(std::uint32_t place) const;
  TMasqueSemaines MasqueCause(std::uint32_t place, std::uint8_t cause) const;
  // Bit c set for each cause whose set at the place meets the weeks.
  std::uint32_t Causes(std::uint32_t place, const TypeDomaineHebdomadaire& semaines) const;

 private:
  const std::vector<TEnregistrement>& premier_;
  const std::vector<TEnregistrement>* second_;
};

// The filters of the week readers.
inline constexpr std::uint8_t kFiltreHorsCours = 1;
inline constexpr std::uint8_t kFiltreDansCours = 2;
inline constexpr std::uint8_t kFiltreDansPotentiel = 3;

class TDiagnostics {
 public:
  explicit TDiagnostics(std::int32_t places);
  std::int32_t NombrePlaces() const { return cours_.NombrePlaces(); }
  void Reinitialiser();
  // Empty weeks record nothing; the source resource and relation are not kept.
  void AjouterDiagnostic(std::uint32_t place, const TypeDomaineHebdomadaire& semaines, std::uint8_t cause,
                         bool parRessource, std::int32_t ressource, std::int32_t relation) {
    AjouterDiagnosticMasque(place, MasqueDe(semaines), cause, parRessource, ressource, relation);
  }
  void AjouterDiagnosticMasque(std::uint32_t place, TMasqueSemaines semaines, std::uint8_t cause, bool parRessource,
                               std::int32_t ressource, std::int32_t relation);
  void SemainesFeries(std::uint32_t place, std::uint8_t filtre, TypeDomaineHebdomadaire& semaines) const;
  void SemainesAutres(std::uint32_t place, std::uint8_t filtre, TypeDomaineHebdomadaire& semaines) const;
  std::uint32_t CausesPlace(std::uint32_t place, const TypeDomaineHebdomadaire& semaines) const {
    return complete_.Causes(place, semaines);
  }
  const TDiagnostic& ListeCours() const { return cours_; }
  const TDiagnostic& ListeRessources() const { return ressources_; }
  const TDiagnostic& ListeComplete() const { return complete_; }

  // The evaluated course's weeks, set at the start of each recording evaluation.
  TypeDomaineHebdomadaire SemainesCours{};
  TypeDomaineHebdomadaire SemainesPotentiel{};

 private:
  TMasqueSemaines Filtrer(TMasqueSemaines m, std::uint8_t filtre) const;
  // [0] the course's own records, [1] its resources'.
  std::vector<TDiagnostic::TEnregistrement> enregistrements_[2];
  // The places recorded since the last Reinitialiser and, per place, the
  // causes recorded there (bit c for the course's cause c, bit 32 + c for
  // its resources'), which alone it clears: a record is 24 sets wide and a
  // place holds a few, so that clearing whole records would cost an
  // evaluation as much as its recording.
  std::vector<std::uint32_t> touchees_;
  std::vector<std::uint64_t> causesTouchees_;
  TDiagnostic cours_;
  TDiagnostic ressources_;
  TDiagnostic complete_;
};
