#pragma once
// Work that must not hold the loop (writing large files, waiting for a
// network peer) run on a worker thread while the caller waits for it: the
// call is synchronous for its caller, but the loop of the main thread keeps
// serving its clients, timers and windows meanwhile, re-entrantly. The
// worker posts its end to a window of the loop, which wakes the wait.
//
// Without a loop (tools, a thread of its own) the work runs in place.
#include <functional>

class TBoucleMessages;

// Runs the work on a worker thread and returns once it ended, the loop
// serving meanwhile (null takes the current loop; without one the work runs
// here). A quit asked meanwhile waits for the work's end. The work must touch
// nothing the loop's handlers may touch, and must create no temporary object
// of the system (the collector keeps them per thread). An exception of the
// work comes back to the caller.
void ExecuterHorsBoucle(const std::function<void()>& travail, TBoucleMessages* boucle = nullptr);
