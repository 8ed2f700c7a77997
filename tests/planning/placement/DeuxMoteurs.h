/*
 * Feeds the same calls to the engine and to a simpler reference model, so that a test can run any
 * script and then ask whether the two still hold the same state. Building the pair hooks the
 * engine and its diagnostics into the local placement context and gives the reference its own
 * diagnostics. Week masks are the common input, converted on the way to the type each side takes.
 * After a script, one comparison walks the state of all places, while a search returns both
 * results together for a comparison of their own. The small helpers build masks, sorted place
 * tables and grid geometries for the cases.
 */
#pragma once
// The engine and the naive reference side by side: every operation goes to
// both, and the comparisons name the first place and week where they part.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "reference/ReferencePlacement.h"
#include "kernel/values/TableauIndices.h"
#include "planning/placement/Diagnostics.h"
#include "planning/placement/EvalRess.h"
#include "planning/placement/ValPlaces.h"

namespace essai_placement {

inline TypeDomaineHebdomadaire Dom(TMasqueSemaines m) { return DomaineDe(m); }
// Week w is bit w, so bit 0 stays clear: Sem({1, 3}) is 2 + 8 = 10. The 1 is cast to the mask type
// before the shift because weeks run to 52, beyond the width of a 32-bit int.
inline TMasqueSemaines Sem(std::initializer_list<int> semaines) {
  TMasqueSemaines m = 0;
  for (int w : semaines) m |= TMasqueSemaines(1) << w;
  return m;
}
// Both ends are included: Plage(2, 4) is 4 + 8 + 16 = 28. A first week after the last gives an
// empty mask.
inline TMasqueSemaines Plage(int premiere, int derniere) {
  TMasqueSemaines m = 0;
  for (int w = premiere; w <= derniere; ++w) m |= TMasqueSemaines(1) << w;
  return m;
}

// A sorted table of places, freed with the object.
struct TablePlaces {
  TypeTableInd table{};
  explicit TablePlaces(std::vector<std::uint32_t> places) {
    InitialiserTableInd(table);
    for (std::uint32_t p : places) InsererTableInd(p, table);
    // Moved only once the loop above has read it; this copy keeps the caller's order, whatever
    // order the table holds.
    valeurs = std::move(places);
  }
  ~TablePlaces() { LibererTableInd(table); }
  // The destructor releases the table, so exactly one object may own it.
  TablePlaces(const TablePlaces&) = delete;
  TablePlaces& operator=(const TablePlaces&) = delete;
  std::vector<std::uint32_t> valeurs;
};

struct DeuxMoteurs {
  DeuxMoteurs(int places, int mode, const TGeometriePlacement& g)
      : geometrie(g), moteur(std::uint32_t(places), std::uint32_t(mode)), ref(places, mode), diag(places),
        refDiag(places) {
    // The context and the reference keep the addresses of members of this object, so it must stay
    // where it was built and not be copied or moved.
    local->ValPlaces = &moteur;
    local->Diagnostics = &diag;
    ref.Diag = &refDiag;
  }
  // Both sides must switch together, or the diagnostics compared later would differ. Switching off
  // erases nothing: earlier records remain and are still compared.
  void Diagnostics(bool actifs) {
    local->DiagnosticsActifs = actifs;
    ref.DiagnosticsActifs = actifs;
  }
  void Reference(TMasqueSemaines m) {
    moteur.SemainesReference = Dom(m);
    ref.Reference = reference::SemainesDe(m);
  }
  void Initialiser(int v) {
    moteur.Initialiser(std::uint16_t(v));
    ref.Initialiser(v);
  }
  void Interdire(int p, TMasqueSemaines m, int cause, bool parRessource = false) {
    moteur.InterdireMasque(std::uint32_t(p), m, std::uint8_t(cause), parRessource, 0, 0);
    ref.InterdireSemaines(p, reference::SemainesDe(m), cause, parRessource);
  }
  // With the default cause 0 no diagnostic is recorded, whatever the switch says.
  void Ajouter(int p, TMasqueSemaines m, std::int32_t v, int cause = 0, bool parRessource = false) {
    moteur.AjouterValeurMasque(std::uint32_t(p), m, v, std::uint8_t(cause), parRessource, 0, 0);
    ref.AjouterValeur(p, reference::SemainesDe(m), v, cause, parRessource);
  }
  // The exhausted weeks, which both must agree on.
  TMasqueSemaines Retrancher(int p, TMasqueSemaines m, std::int32_t v) {
    // The engine's mask is the one returned; a disagreement fails the test without stopping it, so
    // the script goes on.
    const TMasqueSemaines e = moteur.RetrancherValeurMasque(std::uint32_t(p), m, v);
    const TMasqueSemaines r = reference::MasqueDe(ref.RetrancherValeur(p, reference::SemainesDe(m), v));
    EXPECT_EQ(e, r) << "exhausted weeks at place " << p;
    return e;
  }
  struct Recherche {
    TValPlaces::TResultatRecherche moteur;
    reference::ResultatRecherche ref;
  };
  Recherche Chercher(TMasqueSemaines w, int n, std::vector<std::uint32_t> courantes, int duree,
                     TMasqueSemaines preferees) {
    // The engine reads the places from this sorted table, the reference from the plain list, both
    // made from the same values.
    TablePlaces table(courantes);
    Recherche r;
    moteur.ChercherPlaces(Dom(w), n, table.table, duree, Dom(preferees), geometrie, r.moteur);
    r.ref = reference::ChercherPlaces(ref, reference::SemainesDe(w), n, courantes, duree,
                                      reference::SemainesDe(preferees), geometrie);
    return r;
  }

  // The first difference between the two, empty when none.
  std::string Ecart() const {
    // Places are taken in ascending order and the first mismatch returns at once. Each return uses
    // the comma operator to write the message and then yield its text.
    std::ostringstream o;
    for (int p = 0; p < ref.N; ++p) {
      const auto& e = ref.Entrees[std::size_t(p)];
      const auto up = std::uint32_t(p);
      if (moteur.MasqueInterdites(up) != reference::MasqueDe(e.Interdites))
        return (o << "forbidden weeks at place " << p, o.str());
      for (int w = 1; w <= 52; ++w) {
        // Counters are compared in mode 1 only and week values in mode 2 only. The arrays are
        // indexed by the week itself, from 1 to 52.
        if (ref.Mode == 1 && moteur.Compteur(up, w) != e.Compteurs[std::size_t(w)])
          return (o << "counter at place " << p << " week " << w << ": " << moteur.Compteur(up, w) << " vs "
                    << e.Compteurs[std::size_t(w)],
                  o.str());
        if (ref.Mode == 2 && moteur.ValeurSemaine(up, w) != e.Valeurs[std::size_t(w)])
          return (o << "value at place " << p << " week " << w << ": " << moteur.ValeurSemaine(up, w) << " vs "
                    << e.Valeurs[std::size_t(w)],
                  o.str());
      }
      if (ref.Mode == 2) {
        if (MasqueDe(moteur.SemainesChoisies(up)) != reference::MasqueDe(e.Choisies))
          return (o << "chosen weeks at place " << p, o.str());
        if (moteur.ValeurPlace(up) != e.Valeur)
          return (o << "value of place " << p << ": " << moteur.ValeurPlace(up) << " vs " << e.Valeur, o.str());
        if (moteur.Convient(up) != e.Convient) return (o << "fits flag at place " << p, o.str());
      }
      // The three arrays run in the same order, since one index picks the name, the engine's list
      // and the reference's list; a list added to one must be added to all.
      const char* noms[] = {"course", "resource", "full"};
      const TDiagnostic* listes[] = {&diag.ListeCours(), &diag.ListeRessources(), &diag.ListeComplete()};
      const std::vector<reference::Diagnostics::Enregistrement>* refs[] = {&refDiag.Cours, &refDiag.Ressources,
                                                                          &refDiag.Complete};
      for (int l = 0; l < 3; ++l) {
        const auto& re = (*refs[l])[std::size_t(p)];
        if (listes[l]->MasqueFeries(up) != reference::MasqueDe(re.Feries) ||
            listes[l]->MasqueAutres(up) != reference::MasqueDe(re.Autres))
          return (o << noms[l] << " diagnostics at place " << p, o.str());
        for (int c = 0; c < kNombreCausesDiagnostic; ++c)
          if (listes[l]->MasqueCause(up, std::uint8_t(c)) != reference::MasqueDe(re.Causes[std::size_t(c)]))
            return (o << noms[l] << " diagnostics of cause " << c << " at place " << p, o.str());
      }
    }
    return {};
  }
  // Unlike the state comparison, this gathers every difference into one message instead of
  // stopping at the first.
  static std::string EcartRecherche(const Recherche& r) {
    std::ostringstream o;
    if (r.moteur.MeilleurePlace != std::uint32_t(r.ref.MeilleurePlace))
      o << "best place " << r.moteur.MeilleurePlace << " vs " << r.ref.MeilleurePlace << "; ";
    if (MasqueDe(r.moteur.MeilleuresSemaines) != reference::MasqueDe(r.ref.MeilleuresSemaines)) o << "best weeks; ";
    if (r.moteur.MeilleureValeur != r.ref.MeilleureValeur)
      o << "best value " << r.moteur.MeilleureValeur << " vs " << r.ref.MeilleureValeur << "; ";
    if (r.moteur.SecondeValeur != r.ref.SecondeValeur)
      o << "second value " << r.moteur.SecondeValeur << " vs " << r.ref.SecondeValeur << "; ";
    if (r.moteur.NombrePlacesConvenables != r.ref.Convenables) o << "places that fit; ";
    // The engine's counts per day come from the shared placement context, not from the result, so
    // compare a search before running another one. All seven days are checked, even on a shorter
    // grid.
    for (std::size_t j = 0; j < 7; ++j)
      if (ContextePlacement().NombrePlacesParJour[j] != r.ref.ParJour[j]) o << "places of day " << j << "; ";
    return o.str();
  }

  // Declared first, so it is built before the engine and diagnostics and destroyed after them.
  TContextePlacementLocal local;
  TGeometriePlacement geometrie;
  TValPlaces moteur;
  reference::ValPlaces ref;
  TDiagnostics diag;
  reference::Diagnostics refDiag;
};

// A negative half-day place means the middle of the day, rounded down: Geometrie(5, 9) has 45
// places and the half-day at 4. An explicit 0 is kept.
inline TGeometriePlacement Geometrie(int jours, int ppj, int demiJournee = -1, bool regroupement = false) {
  TGeometriePlacement g;
  g.NombreJours = jours;
  g.PlacesParJour = ppj;
  g.PlacesGrille = jours * ppj;
  g.PlaceDemiJournee = demiJournee < 0 ? ppj / 2 : demiJournee;
  g.RegroupementAutourDP = regroupement;
  return g;
}

}  // namespace essai_placement
