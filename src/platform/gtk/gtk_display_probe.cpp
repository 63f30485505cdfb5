/*
 * Tries the display in a forked child before GTK is initialised in this process. The child reports
 * one byte through one pipe, then blocks on a second until the parent closes it. The parent waits
 * a limited time for the byte, opens its own connection only on success, and finally releases and
 * reaps the child.
 */
#include "platform/gtk/gtk_display_probe.h"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace lumendrift::platform::gtk {
namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The display as the user would name it.
std::string displayName() {
  const std::string x = variable("DISPLAY"), wayland = variable("WAYLAND_DISPLAY");
  if (!wayland.empty() && !x.empty()) return "'" + wayland + "' (Wayland) or '" + x + "' (X)";
  return "'" + (wayland.empty() ? x : wayland) + "'";
}

void reap(pid_t child) {
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool openDisplay(std::string& error) {
  if (variable("DISPLAY").empty() && variable("WAYLAND_DISPLAY").empty()) {
    error = "no display to show the dialog on: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  // The hold pipe never carries data; its closing is the signal.
  int answer[2], hold[2];
  if (pipe(answer) != 0) {
    error = "cannot try the display " + displayName();
    return false;
  }
  if (pipe(hold) != 0) {
    close(answer[0]), close(answer[1]);
    error = "cannot try the display " + displayName();
    return false;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(answer[0]);
    // With its own copy of the write end open, the child would never see the pipe close.
    close(hold[1]);
    // The toolkit's own complaints stay out of the caller's error stream: it prints one line.
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    // An inherited handler or ignored signal would keep the alarm, 5 * 4 = 20 seconds, from ending
    // the child.
    std::signal(SIGALRM, SIG_DFL);
    alarm(kDisplayAnswerSeconds * 4);  // should the caller forget this process
    const char opened = gtk_init_check(nullptr, nullptr) ? 1 : 0;
    if (write(answer[1], &opened, 1) != 1) _exit(1);
    // The connection stays until the caller has its own (or is gone).
    char nothing;
    while (read(hold[0], &nothing, 1) < 0 && errno == EINTR) {
    }
    // Skips the exit handlers and buffered output copied from the parent.
    _exit(0);
  }
  // Once this copy is closed, a child that dies unanswered ends the wait at once with an end of
  // file.
  close(answer[1]);
  close(hold[0]);
  if (child < 0) {
    close(answer[0]), close(hold[1]);
    error = "cannot try the display " + displayName() + ": no process for it";
    return false;
  }
  pollfd waiting{answer[0], POLLIN, 0};
  int ready = 0;
  const auto patience = static_cast<int>(kDisplayAnswerSeconds * 1000);
  while ((ready = poll(&waiting, 1, patience)) < 0 && errno == EINTR) {
  }
  char opened = 0;
  const bool answered = ready == 1 && read(answer[0], &opened, 1) == 1;
  bool open = false;
  if (!answered) {
    // A child stuck in connecting would not notice the closed pipe, and reap would wait for it.
    kill(child, SIGKILL);
    error = ready == 0 ? "the display " + displayName() + " did not answer within " +
                             std::to_string(kDisplayAnswerSeconds) + " seconds"
                       : "cannot open the display " + displayName();
  } else if (opened == 0) {
    error = "cannot open the display " + displayName() + " (unreachable, or it refused the connection)";
  } else {
    open = gtk_init_check(nullptr, nullptr) != FALSE;
    if (!open) error = "cannot open the display " + displayName();
  }
  close(answer[0]);
  // Must come before reap, since the child exits only when this end closes.
  close(hold[1]);
  reap(child);
  return open;
}

}  // namespace lumendrift::platform::gtk
