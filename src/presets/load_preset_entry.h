// Loading one entry of the preset list into the settings store. The registry entries (the
// values of the settings key, in enumeration order) are handled here; what the open filter
// dialog adds (list selection, controls, preview, the built-in presets and the save entry)
// comes through PresetEntryDialogSide, which the dialog installs.
#pragma once

#include <cstdint>

#include "platform/window_handle.h"

namespace lumendrift {

class SettingsStore;

inline constexpr char kInvalidPresetText[] = "Not Valid Preset         ";
inline constexpr char kErrorCaption[] = "Error";

// The number of registry and built-in entries of the last fill of the preset list.
extern int32_t presetCount;

struct PresetEntryDialogSide {
  // Owner of the message box about an invalid entry.
  WindowHandle (*dialogWindow)(const SettingsStore& store) = nullptr;
  // After a registry entry was read (valid or not), or for an entry that is no registry
  // value (`registryEntry` false): everything the dialog does with the entry, ending with
  // the click on the list's hidden button.
  void (*finishEntry)(SettingsStore& store, int32_t index, bool registryEntry, bool valid) = nullptr;
};

// Installed by the filter dialog; none until then.
void setPresetEntryDialogSide(const PresetEntryDialogSide* side);

// Loads entry `index` (-1: the list has no selection). Returns 0 when nothing could be done
// (no such registry value and no dialog), else 1.
int32_t loadPresetEntry(SettingsStore& store, int32_t index);

}  // namespace lumendrift
