// The command-line host's side of the plug-in: loads the Linux module and drives one filter
// step over an image in memory, as a host replays a recorded step without its dialog.
#pragma once

#include <cstdint>
#include <string>

#include "host/entry.h"

namespace lumendrift {

// The loaded module; unloaded with this object.
class PluginModule {
 public:
  // The module at `path`; `error()` says why when it could not be loaded.
  explicit PluginModule(const std::string& path);
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  PluginEntryProc entry() const { return entry_; }
  const std::string& error() const { return error_; }

 private:
  void* library_ = nullptr;
  PluginEntryProc entry_ = nullptr;
  std::string error_;
};

// Where the module is: $LUMENDRIFT_PLUGIN when set, else the plug-in library of the install
// layout beside this program's folder (bin/../lib/lumendrift/); empty when this program cannot
// tell where it is.
std::string pluginPath();

// The same for a program installed elsewhere: `fromProgram` is the library's path relative to
// the folder of the running program (the GIMP plug-in's, for one).
std::string pluginPath(const std::string& fromProgram);

// The picture of one step: interleaved 8-bit RGB (planes 3) or RGB with transparency (4).
struct PluginImage {
  const uint8_t* source = nullptr;
  uint8_t* destination = nullptr;
  const uint8_t* mask = nullptr;  // one byte per pixel, width bytes per row; null: no selection
  int32_t planes = 3;
  int32_t width = 0;
  int32_t height = 0;
};

// What the step tells its host while it renders.
class PluginCallbacks {
 public:
  virtual ~PluginCallbacks() = default;
  virtual bool abortRequested() = 0;
  virtual void reportProgress(int32_t done, int32_t total) = 0;
};

// The widest side the filter record's 16-bit fields describe; larger images go through its
// 32-bit coordinates (bigDocumentData).
inline constexpr int32_t kMaxHostSide = 32767;

// Prepare, start, continue and finish. `scripted`: the 64-byte record handed over as the
// step's scripting parameters; null: none, so the module starts from its stored setting.
// Returns the first failing request's result, 0 when the step ran through.
int16_t runPluginStep(PluginEntryProc entry, const PluginImage& image, const uint8_t* scripted,
                      PluginCallbacks& callbacks);

}  // namespace lumendrift
