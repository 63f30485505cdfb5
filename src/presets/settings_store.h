// The settings of one filter run: the current packed record, where settings live in the
// registry, and the links between the run's objects (host record, render state, the open
// dialog). Made by the entry at the start of every continue request; it owns and frees nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "host/abi/filter_record.h"

namespace lumendrift {

struct FilterDialogOwner;
struct RenderState;

inline constexpr char kSettingsKeyPath[] = "Software\\Kestborn\\Lumendrift";
inline constexpr char kLastUsedValue[] = "Last Used";
inline constexpr size_t kKeyPathCapacity = 128;
// Copies of the current record (undo history entries) take the whole buffer.
inline constexpr size_t kCurrentCapacity = 256;

// What the host's scripting parameters hand a run. The plug-in's side reads them through the
// host's descriptor procedures; the store sees only whether the dialog is wanted and the bytes.
struct ScriptedSetting {
  bool dialogWanted = false;        // the host replays the step and asks for the dialog
  const uint8_t* record = nullptr;  // the recorded setting (`length` bytes), none without one
};

class SettingsStore {
 public:
  // Loads the setting to start from: a valid scripted record (which also becomes "Last Used"),
  // else "Last Used", else the first value of the key, else the first built-in preset.
  // Registry errors are not reported.
  SettingsStore(FilterRecord* host, const char* keyPath, uint8_t productTag, uint8_t formatVersion,
                const uint8_t* fieldLayout, int32_t length, ScriptedSetting scripted = {});
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // At the end of a successful run (the host's input rectangle emptied): seals the record and
  // writes it as "Last Used". Returns the saved record, for the host's scripting parameters;
  // empty when nothing was saved (a cancelled or failed run, or no settings key).
  std::span<const uint8_t> saveLastUsed();

  const uint8_t* fieldLayout;
  uint8_t current[kCurrentCapacity] = {};
  RenderState* renderState = nullptr;
  FilterDialogOwner* dialog = nullptr;  // the open filter dialog (its context's owner), none without one
  FilterRecord* host;
  int32_t renderPlanes = 0;
  char keyPath[kKeyPathCapacity] = {};  // empty: nothing is saved
  uint8_t productTag;
  uint8_t formatVersion;
  float previewScale = 1.0f;
  int32_t dialogWanted = 0;
  int32_t noSelectionBack = 2;
  int32_t length;

 private:
  void loadStartSetting(const ScriptedSetting& scripted);
  bool savingOn() const { return keyPath[0] != '\0'; }
};

}  // namespace lumendrift
