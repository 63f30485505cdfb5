// Ctrl-C and termination requests during a command: instead of dying with a half-written
// file, the command notices the request at its next check and cleans up.
#pragma once

namespace lumendrift {

// Catches SIGINT and SIGTERM while it lives. A second signal of the same kind ends the
// process at once, for a command that does not stop quickly enough.
class InterruptCatcher {
 public:
  InterruptCatcher();
  ~InterruptCatcher();
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;
};

// True once a caught signal arrived.
bool interruptRequested();

// The number of the signal that arrived, 0 before any.
int interruptSignal();

}  // namespace lumendrift
