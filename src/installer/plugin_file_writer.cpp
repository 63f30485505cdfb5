/*
 * Takes payload resources one by one from an enumeration and writes each as a file, noting the
 * outcome in the InstallJob passed as the parameter. Each file goes through a partial file that is
 * closed before it replaces the target.
 */
#include "installer/plugin_file_writer.h"

#include <cstdio>

#include "help/display_form.h"
#include "platform/file_replace.h"
#include "platform/file_system.h"
#include "platform/module_resources.h"
#include "toolkit/j_element.h"

namespace lumendrift {
namespace {

bool writeAll(std::FILE* file, std::span<const std::uint8_t> bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
  // The close comes first in the condition so that it happens even after a failed write; its own
  // failure counts too, as buffered data may fail late.
  return std::fclose(file) == 0 && written && flushed;
}

}  // namespace

bool writeFileWhole(const std::string& target, std::span<const std::uint8_t> bytes) {
  const std::string partial = target + kPartialSuffix;
  std::FILE* file = platform::openFile(partial.c_str(), "wb");
  if (file == nullptr) return false;
  if (writeAll(file, bytes) && platform::replaceFile(partial.c_str(), target.c_str())) return true;
  platform::removeFile(partial.c_str());
  return false;
}

bool writePluginResource(InstanceHandle module, std::uint32_t type, const char* name, std::intptr_t parameter) {
  auto& job = *reinterpret_cast<InstallJob*>(parameter);
  // Counted before any check, so failed and excluded names are included.
  ++job.handed;
  char fileName[kDisplayTextCapacity];
  copyText(fileName, sizeof fileName, name);
  displayForm(fileName);
  const std::span<const std::uint8_t> bytes = platform::resourceBytes(module, name, type);
  if (bytes.empty()) {
    job.failed.emplace_back(fileName);
    return false;
  }
  // An excluded file appears in neither list, and the enumeration goes on.
  if (job.exclusions != nullptr && job.exclusions->excludes(fileName)) return true;
  if (writeFileWhole(std::string(job.folder) + fileName, bytes)) {
    job.written.emplace_back(fileName);
  } else {
    job.failed.emplace_back(fileName);
  }
  return true;
}

}  // namespace lumendrift
