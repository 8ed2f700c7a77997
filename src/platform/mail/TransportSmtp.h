#pragma once
// An SMTP session whose steps run on a worker thread while the caller's
// loop goes on: each step is synchronous for its caller (it returns once the
// server answered), but the loop of the main thread keeps serving its
// clients, timers and windows while the worker waits for the network. The
// worker posts its end to a window of the loop, which wakes the wait.
//
// Without a current loop (tools, a thread of its own) a step runs in place.
#include <functional>

#include "platform/mail/SessionSmtp.h"

class TBoucleMessages;

namespace courriel {

// The loop helper of the same name (platform/loop/TravailHorsBoucle.h), under
// the name the mail layer has always called it by.
void ExecuterHorsBoucle(const std::function<void()>& travail, TBoucleMessages* boucle = nullptr);

class TTransportSmtp {
 public:
  // The loop stays owned by the caller; null takes the current loop.
  explicit TTransportSmtp(TBoucleMessages* boucle = nullptr);
  ~TTransportSmtp();
  TTransportSmtp(const TTransportSmtp&) = delete;
  TTransportSmtp& operator=(const TTransportSmtp&) = delete;

  // Runs the step on the session, off the loop's thread, and answers its
  // answer once it ended. The step must touch nothing but the session and
  // what the caller keeps alive until the call returns.
  bool Executer(const std::function<bool(TSessionSmtp&)>& etape);

  // Reads of the session between steps (no step runs then).
  const TSessionSmtp& Session() const { return session_; }

 private:
  TBoucleMessages* boucle_;
  TSessionSmtp session_;
};

}  // namespace courriel
