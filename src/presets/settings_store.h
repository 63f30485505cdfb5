// The settings of one filter run: the current packed record and where settings live in the
// registry. Made by the entry at the start of every continue request; it holds settings only
// and links to nothing (the run's other records are the continue request's and the dialog's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumendrift {

inline constexpr char kSettingsKeyPath[] = "Software\\Kestborn\\Lumendrift";
inline constexpr char kLastUsedValue[] = "Last Used";
inline constexpr size_t kKeyPathCapacity = 128;
// Copies of the current record (undo history entries) take the whole buffer.
inline constexpr size_t kCurrentCapacity = 256;

class SettingsStore {
 public:
  // Loads the setting to start from: a valid `scriptedRecord` (`length` bytes, the step the
  // host replays; it also becomes "Last Used"), else "Last Used", else the first value of the
  // key, else the first built-in preset. Registry errors are not reported.
  SettingsStore(const char* keyPath, uint8_t productTag, uint8_t formatVersion, const uint8_t* fieldLayout,
                int32_t length, const uint8_t* scriptedRecord = nullptr);
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // At the end of a run that succeeded: seals the record and writes it as "Last Used".
  // Returns the saved record, for the host's scripting parameters; empty when nothing was
  // saved (a cancelled or failed run, or no settings key).
  std::span<const uint8_t> saveLastUsed(bool runSucceeded);

  const uint8_t* fieldLayout;
  uint8_t current[kCurrentCapacity] = {};
  char keyPath[kKeyPathCapacity] = {};  // empty: nothing is saved
  uint8_t productTag;
  uint8_t formatVersion;
  int32_t length;

 private:
  void loadStartSetting(const uint8_t* scriptedRecord);
  bool savingOn() const { return keyPath[0] != '\0'; }
};

}  // namespace lumendrift
