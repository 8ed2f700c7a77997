#pragma once
// The place values of the course being evaluated: for every start place of
// the weekly grid, the weeks in which the course may not start there and a
// value per week; the place search reads them back to choose the best
// place and weeks and to count where the course fits.
//
// Two modes: 1 keeps a counter per week (the counting constraints), 2 a
// signed 16-bit value per week with the search's results. Week sets are
// 64-bit masks inside (bit w for week w); the 7-byte images are taken and
// given only at the interface.
//
// Invariants:
//   1. once a week is forbidden at a place only Initialiser allows it again,
//      and value operations skip forbidden weeks;
//   2. a week value stays within -32767..32767 (the saturating addition);
//   3. every place handed in is below the number of places (asserted);
//   4. a mode-1 counter holds any value up to 65535, so that a maximum as
//      large as the grid counts down without wrapping.
#include <array>
#include <cstdint>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "kernel/values/TableauIndices.h"
#include "planning/placement/ContextePlacement.h"
#include "planning/placement/SemainesMasque.h"

class TEvalRess;

class TValPlaces {
 public:
  TValPlaces(std::uint32_t places, std::uint32_t mode);

  std::uint32_t Mode() const { return mode_; }
  std::uint32_t NombrePlaces() const { return n_; }

  // The course's weeks: forbidden weeks are reported only inside them.
  TypeDomaineHebdomadaire SemainesReference{};

  // 0 clears everything; another value v puts v in every counter (mode 1)
  // or every week value (mode 2, the search's results kept), and empties
  // every forbidden set.
  void Initialiser(std::uint16_t valeur);
  void DupliquerPremierePlace();
  TypeDomaineHebdomadaire SemainesInterdites(std::uint32_t place) const {
    return DomaineDe(MasqueInterdites(place) & MasqueDe(SemainesReference));
  }
  void InterdireSemaines(std::uint32_t place, const TypeDomaineHebdomadaire& semaines, std::uint8_t cause,
                         bool parRessource, std::int32_t ressource, std::int32_t relation) {
    InterdireMasque(place, MasqueDe(semaines), cause, parRessource, ressource, relation);
  }
  void AjouterValeur(std::uint32_t place, const TypeDomaineHebdomadaire& semaines, std::int32_t valeur,
                     std::uint8_t cause, bool parRessource, std::int32_t ressource, std::int32_t relation) {
    AjouterValeurMasque(place, MasqueDe(semaines), valeur, cause, parRessource, ressource, relation);
  }
  void RetrancherValeur(std::uint32_t place, const TypeDomaineHebdomadaire& semaines, std::int32_t valeur,
                        TypeDomaineHebdomadaire& epuisees) {
    epuisees = DomaineDe(RetrancherValeurMasque(place, MasqueDe(semaines), valeur));
  }
  // This instance's forbidden weeks joined by the other's, place by place.
  void Cumuler(const TValPlaces& autre);
  void EvaluerRessource(TEvalRess& evaluateur, const TypeDomaineHebdomadaire& semaines, std::int32_t duree,
                        const PonderationsPlacement& ponderations);

  // The place search (mode 2). Every out argument is set here.
  struct TResultatRecherche {
    std::uint32_t MeilleurePlace = 0;
    TypeDomaineHebdomadaire MeilleuresSemaines{};
    std::int32_t MeilleureValeur = 0;
    std::int32_t SecondeValeur = 0;
    std::int32_t NombrePlacesConvenables = 0;
  };
  void ChercherPlaces(const TypeDomaineHebdomadaire& semaines, std::int32_t semainesNecessaires,
                      const TypeTableInd& placesCourantes, std::int32_t duree,
                      const TypeDomaineHebdomadaire& semainesPreferees, const TGeometriePlacement& geometrie,
                      TResultatRecherche& resultat);

  // --- the mask forms the engine works with
  TMasqueSemaines MasqueInterdites(std::uint32_t place) const { return interdites_[Verifiee(place)]; }
  void InterdireMasque(std::uint32_t place, TMasqueSemaines semaines, std::uint8_t cause, bool parRessource,
                       std::int32_t ressource, std::int32_t relation);
  // The same weeks forbidden at every place of [premiere, derniere].
  void InterdirePlages(std::uint32_t premiere, std::uint32_t derniere, TMasqueSemaines semaines, std::uint8_t cause,
                       bool parRessource, std::int32_t ressource, std::int32_t relation);
  void AjouterValeurMasque(std::uint32_t place, TMasqueSemaines semaines, std::int32_t valeur, std::uint8_t cause,
                           bool parRessource, std::int32_t ressource, std::int32_t relation);
  // The weeks exhausted, which are now forbidden.
  TMasqueSemaines RetrancherValeurMasque(std::uint32_t place, TMasqueSemaines semaines, std::int32_t valeur);

  // --- readers of the entries
  std::int16_t ValeurSemaine(std::uint32_t place, int semaine) const {
    return valeurs_[std::size_t(Verifiee(place)) * 52 + std::size_t(semaine - 1)];
  }
  std::uint16_t Compteur(std::uint32_t place, int semaine) const {
    return compteurs_[std::size_t(Verifiee(place)) * 52 + std::size_t(semaine - 1)];
  }
  TypeDomaineHebdomadaire SemainesChoisies(std::uint32_t place) const { return DomaineDe(choisies_[Verifiee(place)]); }
  std::int32_t ValeurPlace(std::uint32_t place) const { return valeurPlace_[Verifiee(place)]; }
  bool Convient(std::uint32_t place) const { return convient_[Verifiee(place)] != 0; }

 private:
  std::uint32_t Verifiee(std::uint32_t place) const;
  void Enregistrer(std::uint32_t place, TMasqueSemaines semaines, std::uint8_t cause, bool parRessource,
                   std::int32_t ressource, std::int32_t relation) const;

  std::uint32_t mode_;
  std::uint32_t n_;
  std::vector<TMasqueSemaines> interdites_;
  // Mode 1.
  std::vector<std::uint16_t> compteurs_;
  // Mode 2.
  std::vector<TMasqueSemaines> choisies_;
  std::vector<std::int32_t> valeurPlace_;
  std::vector<std::int16_t> valeurs_;
  std::vector<std::uint8_t> convient_;
};

// The week choice of one place offering more weeks than needed: the
// preferred weeks first (only among them when they are more than needed),
// then the best values by groups of equal value; a group that would
// overshoot is split holes first, then next to chosen weeks, then in order.
void ChoisirSemainesPlace(const std::int16_t* valeurs, TMasqueSemaines disponibles, TMasqueSemaines preferees,
                          std::int32_t necessaires, TMasqueSemaines& choisies, std::int32_t& valeur,
                          std::int32_t& nombrePreferees);
