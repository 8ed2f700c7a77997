#pragma once
// The state a base's reading and its lock share across the process: whether
// the base's last reading went through. The grouped-broadcast level that the
// lock raises is the request context's (ContexteRequete().ModeDiffusionGroupee),
// the one value the broadcast reads. One object, which tests build afresh;
// the main thread alone reads and changes it.
#include <cstdint>

struct TGlobalesBase {
  // The last reading of the base failed or was interrupted: readers stop,
  // and the parameters are not written back over a half-read base.
  bool LectureBaseInterrompue = false;
  // A base is being read; the first lock does not read the parameters then.
  bool ChargementBaseEnCours = false;
};

// The process's state.
TGlobalesBase& GlobalesBase();
// Back to the state at start, for a test that leaves none behind.
void ReinitialiserGlobalesBase();
