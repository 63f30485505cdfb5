// Drive paths on folders of this machine. Only absolute drive paths are served: the code above
// the seam always names whole paths, and relative ones would depend on the process's folder.
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "platform/file_system.h"
#include "platform/portable/portable_files.h"

namespace lumendrift::platform {
namespace {

struct FileSystemState {
  // Keyed by the upper-case letter, since mapDrive and driveOf both fold it. hostPath appends the
  // rest of a path from its first backslash on, so a folder here needs no final slash.
  std::map<char, std::string> drives;
  std::string windowsDirectory = "C:\\WINDOWS";
  std::string currentDirectory;
  std::set<std::string> writeProtected;  // upper case, without a final backslash
};

FileSystemState& state() {
  static FileSystemState fileSystem;
  return fileSystem;
}

// Gives 0 for anything but an absolute drive path: "c:\x" yields 'C', while "C:" and "C:x" yield
// 0, which hostPath turns into an empty string.
char driveOf(const std::string& path) {
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\') return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
}

// Upper case and without a trailing backslash, as folders compare on the platform.
std::string folderKey(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return path;
}

// The root keeps its backslash: "C:\a" gives "C:\", but "C:\a\b" gives "C:\a". A path without a
// backslash has no parent and gives an empty string.
std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 2 ? 3 : slash);
}

bool isFolder(const std::string& hostFolder) {
  struct stat status {};
  return !hostFolder.empty() && stat(hostFolder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The plus sign counts because "rb+" can write as well; plain "rb" does not match.
bool writes(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

}  // namespace

std::size_t windowsDirectory(char* buffer, std::size_t capacity) {
  if (!buffer || capacity == 0) return 0;
  const std::string& directory = state().windowsDirectory;
  // The terminator needs room too: the ten characters of "C:\WINDOWS" require a capacity of at
  // least 11.
  if (directory.size() >= capacity) {
    buffer[0] = 0;
    return 0;
  }
  std::memcpy(buffer, directory.c_str(), directory.size() + 1);
  return directory.size();
}

bool setCurrentDirectory(const char* path) {
  if (!path || !isFolder(portable::hostPath(path))) return false;
  // Only this record changes; the process's own working directory stays where it was.
  state().currentDirectory = path;
  return true;
}

bool createDirectory(const char* path) {
  if (!path) return false;
  const std::string folder = portable::hostPath(path);
  if (folder.empty() || !isFolder(portable::hostPath(parentOf(path)))) return false;
  return mkdir(folder.c_str(), 0777) == 0;
}

std::FILE* openFile(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  const std::string file = portable::hostPath(path);
  if (file.empty()) return nullptr;
  // Protection covers files directly in the marked folder, not those in folders below it, and
  // reading stays allowed. Both sides go through folderKey, so letter case makes no difference.
  if (writes(mode) && state().writeProtected.count(folderKey(parentOf(path))) != 0) return nullptr;
  return std::fopen(file.c_str(), mode);
}

}  // namespace lumendrift::platform

namespace lumendrift::platform::portable {

void mapDrive(char letter, const std::string& folder) {
  const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (folder.empty()) {
    state().drives.erase(drive);
  } else {
    state().drives[drive] = folder;
  }
}

// With C mapped to "/tmp/c", "C:\Help\a.hlp" becomes "/tmp/c/Help/a.hlp": copying starts at index
// 2, the backslash after the colon. An empty result means that the path cannot be served, and
// callers must check for it.
std::string hostPath(const std::string& path) {
  const char drive = driveOf(path);
  const auto mapped = state().drives.find(drive);
  if (drive == 0 || mapped == state().drives.end()) return {};
  std::string host = mapped->second;
  for (std::size_t i = 2; i < path.size(); ++i) host += path[i] == '\\' ? '/' : path[i];
  return host;
}

void setWindowsDirectory(const std::string& path) { state().windowsDirectory = path; }

std::string currentDirectory() { return state().currentDirectory; }

void setWriteProtected(const std::string& folder, bool isProtected) {
  if (isProtected) {
    state().writeProtected.insert(folderKey(folder));
  } else {
    state().writeProtected.erase(folderKey(folder));
  }
}

}  // namespace lumendrift::platform::portable
