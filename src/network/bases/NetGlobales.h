#pragma once
// The state a base's reading and its lock share across the process: whether
// the base's last reading went through. (The grouped-broadcast level that the
// lock raises is the request context's, which the tables and the broadcast
// read.) One object, which tests build afresh; the main thread alone reads
// and changes it.
#include <cstdint>

#include "kernel/values/Version.h"

class TNetBase;

struct TGlobalesBase {
  // The last reading of the base failed or was interrupted: readers stop,
  // and the parameters are not written back over a half-read base.
  bool LectureBaseInterrompue = false;
  // A base was read under ConfirmerConversionBase and is still held: set
  // for the reading and kept, past a reading that went through, until
  // AvecControleBase lets the base go. Meanwhile the parameters in memory
  // are the base's, so the first lock does not read them over from the file.
  bool ChargementBaseEnCours = false;
  // Why the last reading was interrupted, set by the reader that stopped it:
  // 1, 2 and 3 choose a message, 6 means the reader has shown its own.
  std::uint8_t MotifInterruptionLecture = 0;
  // The format version of the open base, which the table modules read to
  // choose their record layouts; the network base alone writes it.
  TypeVersion VersionBaseCourante{};
  // The base the base routines work on.
  std::int32_t NumeroBaseCourante = 0;
  // The application's network base of a number, made on first use; the
  // application (or a test) gives it.
  TNetBase* (*FournisseurNetBase)(std::int32_t numero) = nullptr;
};

// The network base of that number, or none without a provider.
TNetBase* ObtenirNetBase(std::int32_t numero);

// The process's state.
TGlobalesBase& GlobalesBase();
// Back to the state at start, for a test that leaves none behind.
void ReinitialiserGlobalesBase();
