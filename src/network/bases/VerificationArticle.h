#pragma once
// The check of one record of a network table, and its repair. A table runs
// its record verifiers on each of its records in turn; a verifier checks the
// table's current record and, when the check fails and the pass allows
// repairs, repairs it and checks it again, until the record passes or the
// verifier can do no more. A verifier of a rule derives from it and gives
// the check and the repair.
//
// A pass over one record:
//   1. checked: the first failure is reported under the verifier's class
//      name, later failures of the same record are not reported again;
//   2. repaired (with OV_AvecCorrection): each repair's own result is kept
//      beneath the report, and the record is checked again;
//   3. ended: the record passes, the repair says it can do no more
//      (CorrectionPossible false), the stop flag is set, a failure ends the
//      pass (OV_ArretSurErreur), or kCorrectionsMax repairs have left the
//      record failing, which is reported.
// Child verifiables run after the loop unless it ended the pass.
#include <cstdint>

#include "kernel/parameters/Verification.h"

// What a check and a repair of one record share, and what the table reads
// after each record.
class TOptionsVerificationArticle : public TOptionsVerification {
  VR_CLASSE(TOptionsVerificationArticle, TOptionsVerification)
  TOptionsVerificationArticle(TypeGenreVerification genre, bool temporaire, TypeOptionsVerification options)
      : TOptionsVerification(genre, options, temporaire) {}

  // Repairs made on the current record.
  std::int32_t NombreCorrections = 0;
  // False ends the check-repair loop.
  bool CorrectionPossible = true;
  // Read by the table after each record: false ends the walk of the table.
  bool ContinuerTable = true;
};

class TVerificationArticle : public TCustomVerifiable {
  VR_CLASSE_DECLARER(TVerificationArticle, TCustomVerifiable)
  // Active, no child, every option in both scopes.
  TVerificationArticle();
  ~TVerificationArticle() override;

  // A repair that never makes the record pass, nor says it can do no more,
  // would otherwise check and repair the same record for ever.
  static constexpr std::int32_t kCorrectionsMax = 16;

  // The pass over the table's current record. The caller's options must be
  // a TOptionsVerificationArticle (EInvalidCast otherwise, before anything
  // is checked); its stop flag and ContinuerTable take those of the pass.
  TErreur* Verifier(TOptionsVerification* options) override;
  // The report at the end of a pass that found errors: nothing here.
  void TraiterErreurs(TOptionsVerification*, TErreur*) override {}

 protected:
  // Checks the table's current record; nothing here.
  virtual TErreur* VerifierArticle(TOptionsVerificationArticle&) { return nullptr; }
  // Repairs the current record; here only says that it cannot.
  virtual TResultat* CorrigerArticle(TOptionsVerificationArticle& options);
};
