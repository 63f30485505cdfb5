// The shell as a record: nothing is started, and a test reads back what would have been.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/module_instance.h"
#include "platform/portable/portable_display.h"
#include "platform/portable/portable_files.h"
#include "platform/shell.h"

namespace lumendrift::platform {
namespace {

constexpr std::intptr_t kOpened = 42;
constexpr std::intptr_t kShellNoProgram = 31;  // the platform's "no program for that kind of file"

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
  requests().push_back({owner, verb ? verb : "", target, parameters != nullptr, directory != nullptr, show});
  if (scriptedResult != 0) return scriptedResult;
  // On a real screen the desktop's default program opens it: a path of this machine as it is,
  // one on a mapped drive as the folder behind it.
  if (portable::WindowDisplay* display = portable::windowDisplay()) {
    const std::string local = isAddress(target) || target.starts_with("/") ? target : portable::hostPath(target);
    return !local.empty() && display->openWithDefault(local) ? kOpened : kShellNoProgram;
  }
  return isAddress(target) || exists(target) ? kOpened : kShellFileNotFound;
}

std::size_t installedManual(InstanceHandle module, char* path, std::size_t capacity) {
  if (path == nullptr || capacity == 0) return 0;
  path[0] = '\0';
  // The install layout: PREFIX/lib/lumendrift/ holds the library, PREFIX/share/doc/lumendrift/
  // the manual's pages.
  char file[1024];
  const std::string library(file, moduleFileName(module, file, sizeof file));
  const std::size_t slash = library.rfind('/');
  if (!library.starts_with("/") || slash == std::string::npos) return 0;
  const std::string manual = library.substr(0, slash) + "/../../share/doc/lumendrift/index.html";
  struct stat status {};
  if (stat(manual.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || manual.size() >= capacity) return 0;
  std::memcpy(path, manual.c_str(), manual.size() + 1);
  return manual.size();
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
