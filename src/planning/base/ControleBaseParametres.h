#pragma once
// The control file of a planning base, which carries the preference block
// as its parameters, and the work sessions of the server's base.
//
// The parameters are written outside a base's reading only by the save
// jobs, which lock the control file and set LireParametresAuVerrouillage for
// the time of their write; any other write is refused with an error, which
// the callers outside a save job ignore.
#include "network/bases/NetControleBase.h"
#include "network/bases/NetSessionDeTravail.h"

class TSupNetControleBaseAvecParametres : public TNetControleBase {
  VR_CLASSE_DECLARER(TSupNetControleBaseAvecParametres, TNetControleBase)
  using TNetControleBase::TNetControleBase;

  // Reads nothing while the base is being made (state 2); otherwise reads
  // the block into the planning context with the base in state 0.
  TErreur* LireParametres(IFormatter& lecteur, std::int32_t tailleMax) override;
  TErreur* EcrireParametres(IFormatter& ecrivain, std::int32_t tailleMax) override;
  // The file made of the block alone, saved atomically; the file stays open.
  // Nothing is written for a base of an older version before its first
  // whole save (its tables are still in their older forms on disk).
  TErreur* EnregistrerParametres() override;

  // The network base's maker of its control file.
  static TNetControleBase* Creer(TNetBase* base, const TClasseFormatter& classeFormatter);
};

inline constexpr const char* kErreurParametresNonVerrouilles =
    "Impossible d'\xE9" "crire les param\xE8" "tres d'une base non verrouill\xE9" "e";

class TSupSessionDeTravail : public TNetSessionDeTravail {
  VR_CLASSE_DECLARER(TSupSessionDeTravail, TNetSessionDeTravail)
  using TNetSessionDeTravail::TNetSessionDeTravail;
  bool PeutDebuter() override { return true; }
};

// While the base is being read, no work session begins.
class TSupSessionDeTravailServeur : public TSupSessionDeTravail {
  VR_CLASSE_DECLARER(TSupSessionDeTravailServeur, TSupSessionDeTravail)
  explicit TSupSessionDeTravailServeur(TNetBase* base) : TSupSessionDeTravail(base), base_(base) {}
  bool PeutDebuter() override;
  static TNetSessionDeTravail* Creer(TNetBase* base) { return new TSupSessionDeTravailServeur(base); }

 private:
  TNetBase* base_;
};
