#include "platform/gtk/gtk_display_probe.h"

#include <fcntl.h>
#include <gtk/gtk.h>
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

}  // namespace

bool probeDisplay(std::string& error) {
  if (variable("DISPLAY").empty() && variable("WAYLAND_DISPLAY").empty()) {
    error = "no display to show the dialog on: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  const pid_t child = fork();
  if (child < 0) {
    error = "cannot try the display " + displayName() + ": no process for it";
    return false;
  }
  if (child == 0) {
    // The toolkit's own complaints stay out of the caller's error stream: it prints one line.
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    std::signal(SIGALRM, SIG_DFL);
    alarm(kDisplayAnswerSeconds);
    _exit(gtk_init_check(nullptr, nullptr) ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) {
      error = "cannot try the display " + displayName();
      return false;
    }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
    error =
        "the display " + displayName() + " did not answer within " + std::to_string(kDisplayAnswerSeconds) + " seconds";
  else
    error = "cannot open the display " + displayName() + " (unreachable, or it refused the connection)";
  return false;
}

}  // namespace lumendrift::platform::gtk
