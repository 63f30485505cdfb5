#include "image_io/atomic_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace lumendrift {
namespace {

// A bare name such as "out.png" has no parent path, so the current folder stands in.
std::string folderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// Reads errno, so it must be called before another system call can change it.
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// A hidden name beside the target, so that a folder listing shows no half-written image.
std::string temporaryTemplate(const std::string& path) {
  constexpr size_t kNameRoom = 200;  // leaves room for the prefix and suffix within NAME_MAX
  const std::string name = std::filesystem::path(path).filename().string().substr(0, kNameRoom);
  return folderOf(path) + "/." + name + ".XXXXXX";
}

// An existing regular file keeps its mode. Otherwise the mode is 0666 less the umask, so 022 gives
// 0644. The umask can only be read by setting it, hence the second call that puts it back.
mode_t permissionsFor(const std::string& path) {
  struct stat existing;
  if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) return existing.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Makes the rename itself durable; a failure here loses nothing already written.
void syncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

ImageStatus checkOutputFolder(const std::string& path) {
  const std::string folder = folderOf(path);
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) return fileError(path, systemError("cannot write into '" + folder + "'"));
  if (!S_ISDIR(info.st_mode)) return fileError(path, "'" + folder + "' is not a folder");
  if (access(folder.c_str(), W_OK) != 0) return fileError(path, systemError("cannot write into '" + folder + "'"));
  // A rename cannot put a file over a folder, so this is caught before the work is done.
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return fileError(path, "is a folder");
  return std::nullopt;
}

void startWritingToDisk(int fd) {
  // A hint: where the system does not take it, the flush at the end does it all.
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

ImageStatus writeFileAtomically(const std::string& path, const std::function<ImageStatus(int fd)>& writeContent) {
  std::string temporary = temporaryTemplate(path);
  // mkostemp fills in the X's in place, so `temporary` then holds the real name that the rename
  // and unlink need.
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return fileError(path, systemError("cannot create a file in '" + folderOf(path) + "'"));

  ImageStatus status = writeContent(fd);
  // mkostemp creates the file readable and writable by its owner alone, so the final mode has to
  // be set.
  if (!status && fchmod(fd, permissionsFor(path)) != 0) status = fileError(path, systemError("cannot set permissions"));
  // The data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete content.
  if (!status && fsync(fd) != 0) status = fileError(path, systemError("cannot write"));
  // Closes the descriptor on failure too, but its own error counts only when nothing failed
  // earlier.
  if (close(fd) != 0 && !status) status = fileError(path, systemError("cannot write"));
  if (!status && std::rename(temporary.c_str(), path.c_str()) != 0)
    status = fileError(path, systemError("cannot replace the file"));
  if (status) {
    unlink(temporary.c_str());
    return status;
  }
  syncFolder(folderOf(path));
  return std::nullopt;
}

}  // namespace lumendrift
