/*
 * Notes the latest SIGINT or SIGTERM in one flag for the command to poll; the catcher's lifetime
 * bounds the handlers, and its destructor puts the earlier ones back.
 */
#include "interrupt_signal.h"

#include <csignal>

namespace lumendrift {
namespace {

volatile std::sig_atomic_t interrupted = 0;
struct sigaction previousInt, previousTerm;

void onSignal(int signal) { interrupted = signal; }

}  // namespace

InterruptCatcher::InterruptCatcher() {
  // Cleared before the handlers go in, so an early signal is not wiped.
  interrupted = 0;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // the second signal takes the default action
  sigaction(SIGINT, &action, &previousInt);
  sigaction(SIGTERM, &action, &previousTerm);
}

InterruptCatcher::~InterruptCatcher() {
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
}

bool interruptRequested() { return interrupted != 0; }

int interruptSignal() { return interrupted; }

}  // namespace lumendrift
