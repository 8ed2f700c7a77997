#pragma once
// The state a base's reading and its lock share across the process: which
// base the routines work on, whether its last reading went through, and the
// grouped-broadcast level that the lock raises. One object, which tests
// build afresh; the main thread alone reads and changes it.
#include <cstdint>

struct TGlobalesBase {
  // The number of the base the base routines work on.
  std::int32_t NumeroBaseCourante = 0;
  // The last reading of the base failed or was interrupted: readers stop,
  // and the parameters are not written back over a half-read base.
  bool LectureBaseInterrompue = false;
  // Why the reading stopped: 1 to 3 choose a message, 6 none (the reader
  // showed its own), anything else the generic one.
  std::uint8_t MotifInterruptionLecture = 0;
  // A base is being read; the first lock does not read the parameters then.
  bool ChargementBaseEnCours = false;
  // Changes are queued rather than sent while it is not 0. Points at the
  // level the broadcast reads; by default the one below.
  std::uint8_t* ModeDiffusionGroupee = &modeDiffusionGroupee_;

  TGlobalesBase() = default;
  TGlobalesBase(const TGlobalesBase&) = delete;
  TGlobalesBase& operator=(const TGlobalesBase&) = delete;
  // Back to the state at start, the level pointing at its own again.
  void Reinitialiser();

 private:
  std::uint8_t modeDiffusionGroupee_ = 0;
};

// The process's state.
TGlobalesBase& GlobalesBase();
// A fresh state, for a test that leaves none behind.
void ReinitialiserGlobalesBase();
