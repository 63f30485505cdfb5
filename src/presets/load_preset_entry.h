// Loading one stored entry of the preset list (the values of the settings key, in enumeration
// order) into the settings store. What the open filter dialog makes of the outcome (the list's
// selection, the controls, the preview, the built-in presets after the stored ones) is the
// dialog's preset list (dialog/preset_list.h).
#pragma once

#include <cstdint>

#include "platform/window_handle.h"

namespace lumendrift {

class SettingsStore;

inline constexpr char kInvalidPresetText[] = "Not Valid Preset         ";
inline constexpr char kErrorCaption[] = "Error";

enum class PresetEntryLoad {
  notStored,  // no registry value of that index (or a negative index): nothing changed
  loaded,     // a valid record, now the store's current one
  invalid,    // a value that fails its checks: the user was told, nothing changed
};

// Loads registry value `index` (0 is the first) into the store's current record. The message
// box about an invalid value is owned by `messageOwner`.
PresetEntryLoad loadPresetEntry(SettingsStore& store, int32_t index, WindowHandle messageOwner = nullptr);

}  // namespace lumendrift
