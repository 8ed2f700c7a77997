/*
 * Records, for each place, the weeks banned by each cause, in one list for the course's own bans
 * and one for those of its resources. AjouterDiagnosticMasque fills the lists and notes what it
 * touched, which lets Reinitialiser clear just that. The TDiagnostic views read one list, or both
 * merged, and the week queries pass the merged view's answer through a filter.
 */
#include "planning/placement/Diagnostics.h"

#include <bit>
#include <cassert>

namespace {

// The causes whose weeks count among the other-cause weeks.
constexpr std::uint32_t kCausesAutres = [] {
  std::uint32_t m = 0;
  for (int c = 0; c < kNombreCausesDiagnostic; ++c)
    if (CauseAutre(std::uint8_t(c))) m |= std::uint32_t(1) << c;
  return m;
}();

}  // namespace

TMasqueSemaines TDiagnostic::MasqueCause(std::uint32_t place, std::uint8_t cause) const {
  assert(place < premier_.size() && cause < kNombreCausesDiagnostic);
  TMasqueSemaines m = premier_[place].Causes[cause];
  // Only a view built with a second list merges it in; the others have a null pointer here.
  if (second_) m |= (*second_)[place].Causes[cause];
  return m;
}

TMasqueSemaines TDiagnostic::MasqueAutres(std::uint32_t place) const {
  TMasqueSemaines m = 0;
  for (int c = 0; c < kNombreCausesDiagnostic; ++c)
    if ((kCausesAutres >> c) & 1) m |= MasqueCause(place, std::uint8_t(c));
  return m;
}

std::uint32_t TDiagnostic::Causes(std::uint32_t place, const TypeDomaineHebdomadaire& semaines) const {
  const TMasqueSemaines m = MasqueDe(semaines);
  std::uint32_t masque = 0;
  // Bit c of the answer is set when cause c bans at least one of the weeks asked for, not
  // necessarily all.
  for (int c = 0; c < kNombreCausesDiagnostic; ++c)
    if (MasqueCause(place, std::uint8_t(c)) & m) masque |= std::uint32_t(1) << c;
  return masque;
}

// A negative number of places gives empty lists instead of a huge size after the conversion.
TDiagnostics::TDiagnostics(std::int32_t places)
    : enregistrements_{std::vector<TDiagnostic::TEnregistrement>(std::size_t(places < 0 ? 0 : places)),
                       std::vector<TDiagnostic::TEnregistrement>(std::size_t(places < 0 ? 0 : places))},
      causesTouchees_(enregistrements_[0].size(), 0),
      cours_(enregistrements_[0], nullptr),
      ressources_(enregistrements_[1], nullptr),
      complete_(enregistrements_[0], &enregistrements_[1]) {}

void TDiagnostics::Reinitialiser() {
  for (std::uint32_t p : touchees_) {
    // Each round handles the lowest set bit and then clears it. Bit 52, for instance, is list 1
    // (52 >> 5) and cause 20 (52 & 31).
    for (std::uint64_t c = causesTouchees_[p]; c; c &= c - 1) {
      const int bit = std::countr_zero(c);
      enregistrements_[bit >> 5][p].Causes[std::size_t(bit & 31)] = 0;
    }
    causesTouchees_[p] = 0;
  }
  touchees_.clear();
}

static_assert(kNombreCausesDiagnostic <= 32, "a place keeps the causes of each list in 32 bits");

// One write per ban: the list it belongs to, at the cause's set.
void TDiagnostics::AjouterDiagnosticMasque(std::uint32_t place, TMasqueSemaines semaines, std::uint8_t cause,
                                           bool parRessource, std::int32_t, std::int32_t) {
  if (cause == kCauseAucune || cause >= kNombreCausesDiagnostic) return;
  semaines &= kToutesSemaines;
  if (!semaines) return;
  assert(place < causesTouchees_.size());
  const int liste = parRessource ? 1 : 0;
  std::uint64_t& causes = causesTouchees_[place];
  // Tested before the bit is set, so that a place is listed once however many bans it receives.
  if (!causes) touchees_.push_back(place);
  causes |= std::uint64_t(1) << (32 * liste + cause);
  enregistrements_[liste][place].Causes[cause] |= semaines;
}

TMasqueSemaines TDiagnostics::Filtrer(TMasqueSemaines m, std::uint8_t filtre) const {
  // An unknown filter value leaves the weeks as they are.
  switch (filtre) {
    case kFiltreHorsCours: return m & ~MasqueDe(SemainesCours) & kToutesSemaines;
    case kFiltreDansCours: return m & MasqueDe(SemainesCours);
    case kFiltreDansPotentiel: return m & MasqueDe(SemainesPotentiel);
    default: return m;
  }
}

void TDiagnostics::SemainesFeries(std::uint32_t place, std::uint8_t filtre, TypeDomaineHebdomadaire& semaines) const {
  semaines = DomaineDe(Filtrer(complete_.MasqueFeries(place), filtre));
}

void TDiagnostics::SemainesAutres(std::uint32_t place, std::uint8_t filtre, TypeDomaineHebdomadaire& semaines) const {
  semaines = DomaineDe(Filtrer(complete_.MasqueAutres(place), filtre));
}
