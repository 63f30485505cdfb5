#include "help/help_request.h"

#include <cstdio>
#include <cstring>
#include <span>

#include "help/display_form.h"
#include "platform/file_system.h"
#include "platform/module_instance.h"
#include "platform/module_resources.h"
#include "platform/shell.h"

namespace lumendrift {
namespace {

using Bytes = std::span<const std::uint8_t>;

char rememberedName[kDisplayTextCapacity];

// A folder that had to be created is not entered; placeIn still reaches it, since it builds the
// path from the folder's name.
bool enterOrCreate(const char* folder) {
  return platform::setCurrentDirectory(folder) || platform::createDirectory(folder);
}

// folder + "\" + the display form of `name`; false when it does not fit.
bool helpFilePath(const char* folder, const char* name, char* path) {
  // displayForm works in place, so the caller's name is copied first.
  char shown[kDisplayTextCapacity];
  std::snprintf(shown, sizeof shown, "%s", name);
  displayForm(shown);
  const int length = std::snprintf(path, kHelpPathCapacity, "%s\\%s", folder, shown);
  // snprintf reports the length the whole path needs, so 400 or more means it was cut.
  return length > 0 && static_cast<std::size_t>(length) < kHelpPathCapacity;
}

// Compares the whole file, not only its size: an older help file can have the same size.
bool holdsBytes(const char* path, Bytes bytes) {
  std::FILE* file = platform::openFile(path, "rb");
  if (!file) return false;
  bool same = true;
  std::uint8_t chunk[4096];
  std::size_t offset = 0;
  while (same) {
    const std::size_t read = std::fread(chunk, 1, sizeof chunk, file);
    if (read == 0) break;
    // The length test comes first and keeps memcmp inside the resource when the file is the longer
    // one.
    same = offset + read <= bytes.size() && std::memcmp(chunk, bytes.data() + offset, read) == 0;
    offset += read;
  }
  std::fclose(file);
  // A shorter file matches chunk by chunk and is caught only by the final offset.
  return same && offset == bytes.size();
}

bool writeBytes(const char* path, Bytes bytes) {
  std::FILE* file = platform::openFile(path, "wb+");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing comes first so that a short write still closes the file; a failed final flush counts
  // as a failed write.
  return std::fclose(file) == 0 && written;
}

// The help file in `folder`: true when it holds the resource's bytes, written now or before.
bool placeIn(const char* folder, const char* name, Bytes bytes) {
  char path[kHelpPathCapacity];
  if (!helpFilePath(folder, name, path)) return false;
  return holdsBytes(path, bytes) || writeBytes(path, bytes);
}

bool shellOpened(WindowHandle dialog, const char* path) {
  return platform::shellOpen(dialog, "open", path, nullptr, nullptr, platform::kShowMaximised) >
         platform::kShellSucceededAbove;
}

}  // namespace

// Points at the static buffer itself, so a later extraction changes the text behind the pointer.
const char* rememberedHelpName() { return rememberedName; }

bool sharedHelpFolder(char* buffer) {
  char windows[kHelpPathCapacity];
  if (platform::windowsDirectory(windows, sizeof windows) < 3) return false;
  std::snprintf(buffer, kHelpPathCapacity, "%.3s%s", windows, kSharedHelpFolderBelowRoot);
  return true;
}

bool moduleFolder(InstanceHandle module, char* buffer) {
  if (platform::moduleFileName(module, buffer, kHelpPathCapacity) == 0) return false;
  char* slash = std::strrchr(buffer, '\\');
  if (!slash) return false;
  *slash = '\0';
  return true;
}

bool extractHelpFile(InstanceHandle module, std::uint32_t type, const char* name, std::intptr_t) {
  ResourceHandle resource = platform::findResource(module, name, type);
  if (!resource) return false;
  std::snprintf(rememberedName, sizeof rememberedName, "%s", name);
  const std::uint32_t size = platform::resourceSize(module, resource);
  const std::uint8_t* data = platform::loadResource(module, resource);
  if (size == 0 || !data) return false;
  const Bytes bytes(data, size);
  char folder[kHelpPathCapacity];
  // Any of the three steps failing leads on to the shared folder.
  if (moduleFolder(module, folder) && platform::setCurrentDirectory(folder) && placeIn(folder, name, bytes))
    return true;
  return sharedHelpFolder(folder) && enterOrCreate(folder) && placeIn(folder, name, bytes);
}

void requestHelp(InstanceHandle module, WindowHandle dialog) {
  if (!platform::enumerateResourceNames(module, kHelpResourceType, extractHelpFile, 0)) {
    // A module without the help file (the Linux library) opens the manual installed with it.
    char manual[kHelpPathCapacity];
    if (platform::installedManual(module, manual, sizeof manual) != 0) shellOpened(dialog, manual);
    return;
  }
  const Bytes bytes = platform::resourceBytes(module, rememberedName, kHelpResourceType);
  char folder[kHelpPathCapacity];
  char path[kHelpPathCapacity];
  // A file someone else put into the shared folder is never opened: only the resource's own bytes.
  if (sharedHelpFolder(folder) && enterOrCreate(folder) && helpFilePath(folder, rememberedName, path) &&
      holdsBytes(path, bytes) && shellOpened(dialog, path))
    return;
  if (moduleFolder(module, folder) && platform::setCurrentDirectory(folder) &&
      helpFilePath(folder, rememberedName, path))
    shellOpened(dialog, path);  // a failure here is the end of the request
}

}  // namespace lumendrift
