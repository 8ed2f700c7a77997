#pragma once
// The naive reference of the placement engine: every step written as the
// engine's rules state it, week by week over plain arrays, with no mask, no
// memo and no shortcut. Tests and benchmarks compare the engine with it.
#include <array>
#include <cstdint>
#include <vector>

#include "planning/placement/ContextePlacement.h"

namespace reference {

// Weeks 1 to 52 as 53 flags (index 0 unused).
using Semaines = std::array<bool, 53>;
Semaines SemainesDe(std::uint64_t masque);
std::uint64_t MasqueDe(const Semaines& s);
int Compter(const Semaines& s);

struct Diagnostics {
  explicit Diagnostics(int places);
  struct Enregistrement {
    Semaines Feries{};
    Semaines Autres{};
    std::array<Semaines, 24> Causes{};
  };
  // Course list, resource list, full list.
  std::vector<Enregistrement> Cours, Ressources, Complete;
  void Ajouter(int place, const Semaines& semaines, int cause, bool parRessource);
  void Reinitialiser();
};

struct ValPlaces {
  ValPlaces(int places, int mode);
  int Mode;
  int N;
  struct Entree {
    Semaines Interdites{};
    Semaines Choisies{};
    std::int32_t Valeur = 0;
    std::array<std::int16_t, 53> Valeurs{};
    std::array<int, 53> Compteurs{};
    bool Convient = false;
  };
  std::vector<Entree> Entrees;
  Semaines Reference{};
  // Recording target while diagnostics are on; null: none.
  Diagnostics* Diag = nullptr;
  bool DiagnosticsActifs = false;

  void Initialiser(int valeur);
  void DupliquerPremierePlace();
  Semaines SemainesInterdites(int place) const;
  void InterdireSemaines(int place, const Semaines& semaines, int cause, bool parRessource);
  void AjouterValeur(int place, const Semaines& semaines, std::int32_t v, int cause, bool parRessource);
  Semaines RetrancherValeur(int place, const Semaines& semaines, std::int32_t v);
  void Cumuler(const ValPlaces& autre);
};

// The evaluator of a resource's day.
struct EvalRess {
  explicit EvalRess(const TGeometriePlacement& g);
  TGeometriePlacement G;
  std::vector<int> Coupures;
  int Genre = 0;
  struct Ligne {
    std::array<bool, 53> O{}, X{};
    std::array<int, 53> E{}, B{}, A{};
  };
  std::vector<Ligne> Lignes;
  void Preparer(int genre);
  void Marquer(const Semaines& s, int b, int e, bool cours);
  std::int16_t ValeurPlace(int p, int w, int d, const PonderationsPlacement& pd) const;
};

void EvaluerRessource(ValPlaces& vp, const EvalRess& ev, const Semaines& s, int duree,
                      const PonderationsPlacement& pd);

struct ResultatChoix {
  Semaines Choisies{};
  std::int32_t Valeur = 0;
  int Preferees = 0;
};
ResultatChoix ChoisirSemainesPlace(const std::array<std::int16_t, 53>& valeurs, const Semaines& disponibles,
                                   const Semaines& preferees, int necessaires);

struct ResultatRecherche {
  int MeilleurePlace = 0;
  Semaines MeilleuresSemaines{};
  std::int32_t MeilleureValeur = 0;
  std::int32_t SecondeValeur = 0;
  int Convenables = 0;
  std::array<int, 7> ParJour{};
};
ResultatRecherche ChercherPlaces(ValPlaces& vp, const Semaines& w, int necessaires,
                                 const std::vector<std::uint32_t>& placesCourantes, int duree,
                                 const Semaines& preferees, const TGeometriePlacement& g);

}  // namespace reference
