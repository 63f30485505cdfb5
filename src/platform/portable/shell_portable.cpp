// The shell as a record: nothing is started, and a test reads back what would have been.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/portable/portable_files.h"
#include "platform/shell.h"

namespace lumendrift::platform {
namespace {

// Above kShellSucceededAbove (32), so callers read 42 as success.
constexpr std::intptr_t kOpened = 42;

std::vector<portable::ShellRequest>& requests() {
  static std::vector<portable::ShellRequest> made;
  return made;
}
// Zero means no scripted answer, so zero itself cannot be scripted; another value answers every
// shellOpen until setShellResult changes it.
std::intptr_t scriptedResult = 0;

bool isAddress(const std::string& file) { return file.find("://") != std::string::npos; }

// A folder does not count, nor does a path for which hostPath gives an empty string.
bool exists(const std::string& file) {
  const std::string host = portable::hostPath(file);
  struct stat status {};
  return !host.empty() && stat(host.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::intptr_t shellOpen(WindowHandle owner, const char* verb, const char* file, const char* parameters,
                        const char* directory, int show) {
  const std::string target = file ? file : "";
  // Recorded before the result is chosen, so failed opens are kept too; parameters and directory
  // leave only their presence.
  requests().push_back({owner, verb ? verb : "", target, parameters != nullptr, directory != nullptr, show});
  if (scriptedResult != 0) return scriptedResult;
  return isAddress(target) || exists(target) ? kOpened : kShellFileNotFound;
}

}  // namespace lumendrift::platform

namespace lumendrift::platform::portable {

std::vector<ShellRequest> takeShellRequests() {
  std::vector<ShellRequest> taken;
  // The swap empties the record, so each request is handed out once.
  taken.swap(requests());
  return taken;
}

void setShellResult(std::intptr_t result) { scriptedResult = result; }

}  // namespace lumendrift::platform::portable
