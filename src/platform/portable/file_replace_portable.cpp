// On drive paths (portable_files.h). A read-only target file is not replaced, as on the
// platform; a write-protected folder already refuses the temporary file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/file_replace.h"
#include "platform/portable/portable_files.h"

namespace lumendrift::platform {
namespace {

bool isReadOnlyFile(const std::string& hostFile) {
  struct stat status {};
  return stat(hostFile.c_str(), &status) == 0 && (status.st_mode & S_IWUSR) == 0;
}

}  // namespace

bool replaceFile(const char* from, const char* to) {
  if (!from || !to) return false;
  const std::string source = portable::hostPath(from);
  const std::string target = portable::hostPath(to);
  if (source.empty() || target.empty() || isReadOnlyFile(target)) return false;
  return std::rename(source.c_str(), target.c_str()) == 0;
}

bool removeFile(const char* path) {
  if (!path) return false;
  const std::string file = portable::hostPath(path);
  return !file.empty() && unlink(file.c_str()) == 0;
}

}  // namespace lumendrift::platform
