/*
 * Keeps the placement state behind a swappable pointer. ContextePlacement() answers the static
 * default object until a TContextePlacementLocal puts its own in force. The evaluation guard sets
 * and clears its flag through that same accessor, and DuContexte copies grid and parameter values
 * out of the planning context.
 */
#include "planning/placement/ContextePlacement.h"

#include <cassert>

#include "planning/base/ContextePlanning.h"

namespace {
TContextePlacement g_processus;
TContextePlacement* g_courant = &g_processus;
}  // namespace

TContextePlacement& ContextePlacement() { return *g_courant; }

TContextePlacementLocal::TContextePlacementLocal()
    : precedent_(g_courant), propre_(std::make_unique<TContextePlacement>()) {
  g_courant = propre_.get();
}

// Locals must be destroyed in reverse order of creation, or g_courant is left pointing at a freed
// context.
TContextePlacementLocal::~TContextePlacementLocal() { g_courant = precedent_; }

TEvaluationEnCours::TEvaluationEnCours() {
  assert(!ContextePlacement().EvaluationEnCours && "an evaluation started inside another");
  ContextePlacement().EvaluationEnCours = true;
}

TEvaluationEnCours::~TEvaluationEnCours() { ContextePlacement().EvaluationEnCours = false; }

TGeometriePlacement TGeometriePlacement::DuContexte() {
  const TContextePlanning& c = ContextePlanning();
  TGeometriePlacement g;
  g.PlacesGrille = c.Grille.PlacesGrille;
  g.PlacesParJour = c.Grille.PlacesParJour;
  g.NombreJours = c.Grille.NombreJours;
  g.PlaceDemiJournee = c.Parametres.PlaceDemiJournee;
  g.RegroupementAutourDP = c.Parametres.RegroupementAutourDP;
  g.ActivationDemiPension = c.Parametres.DemiPension.Activation;
  g.DebutDemiPension = std::int32_t(c.Parametres.DemiPension.Debut);
  g.FinDemiPension = std::int32_t(c.Parametres.DemiPension.Fin);
  return g;
}
