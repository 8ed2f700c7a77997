#include "planning/placement/Diagnostics.h"

#include <cassert>

TDiagnostic::TDiagnostic(std::int32_t places)
    : enregistrements_(std::size_t(places < 0 ? 0 : places)), touchee_(enregistrements_.size(), 0) {}

void TDiagnostic::Vider() {
  for (std::uint32_t p : touchees_) {
    enregistrements_[p] = TEnregistrement{};
    touchee_[p] = 0;
  }
  touchees_.clear();
}

const TDiagnostic::TEnregistrement& TDiagnostic::Enr(std::uint32_t place) const {
  assert(place < enregistrements_.size());
  return enregistrements_[place];
}

void TDiagnostic::AjouterMasque(std::uint32_t place, TMasqueSemaines semaines, std::uint8_t cause) {
  if (cause == kCauseAucune || cause >= kNombreCausesDiagnostic) return;
  assert(place < enregistrements_.size());
  semaines &= kToutesSemaines;
  if (!semaines) return;
  if (!touchee_[place]) {
    touchee_[place] = 1;
    touchees_.push_back(place);
  }
  TEnregistrement& e = enregistrements_[place];
  if (cause == kCauseJourFerie) e.Feries |= semaines;
  if (CauseAutre(cause)) e.Autres |= semaines;
  e.Causes[cause] |= semaines;
}

std::uint32_t TDiagnostic::Causes(std::uint32_t place, const TypeDomaineHebdomadaire& semaines) const {
  const TEnregistrement& e = Enr(place);
  const TMasqueSemaines m = MasqueDe(semaines);
  std::uint32_t masque = 0;
  for (int c = 0; c < kNombreCausesDiagnostic; ++c)
    if (e.Causes[std::size_t(c)] & m) masque |= std::uint32_t(1) << c;
  return masque;
}

TDiagnostics::TDiagnostics(std::int32_t places) : cours_(places), ressources_(places), complete_(places) {}

void TDiagnostics::Reinitialiser() {
  cours_.Vider();
  ressources_.Vider();
  complete_.Vider();
}

void TDiagnostics::AjouterDiagnosticMasque(std::uint32_t place, TMasqueSemaines semaines, std::uint8_t cause,
                                           bool parRessource, std::int32_t, std::int32_t) {
  semaines &= kToutesSemaines;
  if (!semaines) return;
  (parRessource ? ressources_ : cours_).AjouterMasque(place, semaines, cause);
  complete_.AjouterMasque(place, semaines, cause);
}

TMasqueSemaines TDiagnostics::Filtrer(TMasqueSemaines m, std::uint8_t filtre) const {
  switch (filtre) {
    case kFiltreHorsCours: return m & ~MasqueDe(SemainesCours) & kToutesSemaines;
    case kFiltreDansCours: return m & MasqueDe(SemainesCours);
    case kFiltreDansPotentiel: return m & MasqueDe(SemainesPotentiel);
    default: return m;
  }
}

void TDiagnostics::SemainesFeries(std::uint32_t place, std::uint8_t filtre, TypeDomaineHebdomadaire& semaines) const {
  semaines = DomaineDe(Filtrer(cours_.MasqueFeries(place) | ressources_.MasqueFeries(place), filtre));
}

void TDiagnostics::SemainesAutres(std::uint32_t place, std::uint8_t filtre, TypeDomaineHebdomadaire& semaines) const {
  semaines = DomaineDe(Filtrer(cours_.MasqueAutres(place) | ressources_.MasqueAutres(place), filtre));
}
