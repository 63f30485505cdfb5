// The preset list of the filter dialog: the values of the settings key (prefixed ">" for a
// valid record, "#" for a valid marked one, "?" for an invalid one), then the built-in presets
// carried by the module as resources of type 2000 under their display names, then the entry
// that saves a user preset. Loading an entry is loadPresetEntry (load_preset_entry.h); the
// built-in presets and the save entry are loaded through the pieces below.
#pragma once

#include <cstdint>

#include "platform/ui_handles.h"

namespace lumendrift {

struct FilterDialogOwner;
class SettingsStore;

inline constexpr uint32_t kBuiltinPresetType = 2000;
inline constexpr int32_t kMaxRegistryEntries = 1000;
inline constexpr char kSavePresetEntry[] = "SAVE USER PRESET";
inline constexpr char kLastUsedEntry[] = ">Last Used";

// Refills the list `control` of the open dialog and counts its registry and built-in entries in
// presetCount. Ends by selecting entry 0 and clicking the hidden button control + 1. A new
// control number makes this the first fill: it becomes the owner's presetListId, and the entry
// ">Last Used" (else entry 0) is selected and loaded.
void fillPresetList(FilterDialogOwner& owner, int32_t control);

// The dialog window that holds the list, and the module whose resources are listed; none while
// the owner has no context.
WindowHandle presetListWindow(const FilterDialogOwner& owner);
InstanceHandle presetModule(const FilterDialogOwner& owner);

enum class BuiltinPresetLoad {
  missing,  // the module has no preset of that name: the list text is not a built-in preset's
  invalid,  // its record fails the checksum or the product tag; nothing changed
  loaded,   // the store's current record, and the render state's settings when there is one
};

// Loads the built-in preset listed as `listText` (its display form) into the store.
BuiltinPresetLoad loadBuiltinPreset(SettingsStore& store, InstanceHandle module, const char* listText);

// The path of the entry "SAVE USER PRESET". Saving user presets comes later; until a path is
// installed the entry does nothing.
using SavePresetPath = void (*)(FilterDialogOwner& owner);
void setSavePresetPath(SavePresetPath path);
void runSavePresetPath(FilterDialogOwner& owner);

}  // namespace lumendrift
