#pragma once
// The planning's application as a test sees it: it counts the work sessions
// the planning asked to begin, so that a test tells a change that marks the
// base from one that does not.
#include "planning/base/ModuleTable.h"

struct TApplicationComptee : IApplicationPlanning {
  int sessions = 0;
  void DebuterSessionDeTravail() override { ++sessions; }
};
