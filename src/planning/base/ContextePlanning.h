#pragma once
// The process-wide state of the planning layer, in one object: the process
// has one, made when the planning modules start and freed when they end;
// tests build their own.
#include <cstdint>

#include "planning/base/ExecuteursCommandes.h"

class TContextePlanning {
 public:
  // The table modules register their executors here when they start.
  TExecuteursCommandes Commandes;
  // The server profile this server runs, 0 when none; set when a profile is chosen.
  std::int32_t NumeroProfilServeurCourant = 0;
};

// The process's context, between the start and the end of the planning modules.
TContextePlanning& ContextePlanning();
bool ContextePlanningExiste();

// The process's dispatcher.
bool ExecuterCommandeModification(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                  const std::uint8_t* parametre);
std::int32_t NumeroProfilServeurCourant();
void DefinirNumeroProfilServeurCourant(std::int32_t numero);

// Module start-up and exit.
void CreerContextePlanning();
void LibererContextePlanning();
