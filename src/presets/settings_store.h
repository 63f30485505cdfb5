// The settings of one filter run: the current packed record, where settings live in the
// registry, and the links between the run's objects (the toolkit calls it the owner record).
// Made by the entry at the start of every continue request; it owns and frees nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/filter_record.h"

namespace lumendrift {

struct RenderState;
class JPreview;
class ProgressStrip;
class UiContext;

inline constexpr char kSettingsKeyPath[] = "Software\\Kestborn\\Lumendrift";
inline constexpr char kLastUsedValue[] = "Last Used";
inline constexpr size_t kKeyPathCapacity = 128;
// Copies of the current record (undo history entries) take the whole buffer.
inline constexpr size_t kCurrentCapacity = 256;

class SettingsStore {
 public:
  // Loads the setting to start from: a valid record among the host's scripting parameters
  // (which also becomes "Last Used"), else "Last Used", else the first value of the key,
  // else the first built-in preset. Registry errors are not reported.
  SettingsStore(FilterRecord* host, const char* keyPath, uint8_t productTag, uint8_t formatVersion,
                const uint8_t* fieldLayout, int32_t length);
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // At the end of a successful run (the host's input rectangle emptied): seals the record,
  // writes it as "Last Used" and hands it to the host as the step's scripting parameters.
  void saveLastUsed();

  const uint8_t* fieldLayout;
  uint8_t current[kCurrentCapacity] = {};
  RenderState* renderState = nullptr;
  JPreview* timedElement = nullptr;
  ProgressStrip* progressStrip = nullptr;
  UiContext* context = nullptr;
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
  void loadStartSetting();
  bool savingOn() const { return keyPath[0] != '\0'; }
};

}  // namespace lumendrift
