/*
 * Appends a line for each existing candidate to the log, opening and closing the file every time.
 */
#include "installer/discovery_log.h"

#include <cstdio>

#include "platform/file_system.h"

namespace lumendrift {

void logCandidate(const Discovery& discovery, const char* source, const char* folder) {
  // Opening for reading fails on a missing file, whereas "a" would create it, so this probe must
  // come first.
  std::FILE* probe = platform::openFile(kDiscoveryLogPath, "r");
  if (probe == nullptr) return;
  std::fclose(probe);
  std::FILE* log = platform::openFile(kDiscoveryLogPath, "a");
  if (log == nullptr) return;
  if (discovery.folders.isEmpty()) std::fprintf(log, "\n\n%s\n", discovery.wow64Windows ? "Wow64" : "x(86)");
  std::fprintf(log, "%s%s  %s\n", discovery.view64 ? "x64 " : "x32 ", source, folder);
  std::fclose(log);
}

}  // namespace lumendrift
