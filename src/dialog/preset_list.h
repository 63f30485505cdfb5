// The preset list of the filter dialog: the values of the settings key (prefixed ">" for a
// valid record, "#" for a valid marked one, "?" for an invalid one), then the built-in presets
// carried by the module as resources of type 2000 under their display names, then the entry
// that saves a user preset. Filling it, loading one of its entries into the settings store and
// showing the result in the dialog (the list's selection, the controls, the preview) all live
// here; the store itself only reads a stored value (presets/load_preset_entry.h).
#pragma once

#include <cstdint>

#include "platform/ui_handles.h"

namespace lumendrift {

struct FilterDialogOwner;
class SettingsStore;

inline constexpr int32_t kMaxRegistryEntries = 1000;
inline constexpr char kSavePresetEntry[] = "SAVE USER PRESET";
inline constexpr char kLastUsedEntry[] = ">Last Used";

// Refills the list `control` of the open dialog and counts its registry and built-in entries in
// the owner's presetCount. Ends by selecting entry 0 and clicking the hidden button control + 1.
// A new control number makes this the first fill: it becomes the owner's presetListId, and the
// entry ">Last Used" (else entry 0) is selected and loaded.
void fillPresetList(FilterDialogOwner& dialog, int32_t control);

// Loads entry `index` of the list (-1: the list has no selection, which loads the entry the
// run's noSelectionBack counts back from the end of the registry and built-in entries): a
// stored value, a built-in preset or the save entry. A loaded setting reaches the render state
// and the controls and is previewed; the list moves to the entry, and every load ends with a
// click on the hidden button. Nothing happens for an index before the list's start.
void loadPresetListEntry(FilterDialogOwner& dialog, int32_t index);

// After undo, redo, random settings or reset: the list shows the entry loaded last while the
// setting still equals its record, and no entry once it differs.
void showPresetOfSetting(FilterDialogOwner& dialog);

// The dialog window that holds the list, and the module whose resources are listed; none while
// the owner has no context.
WindowHandle presetListWindow(const FilterDialogOwner& dialog);
InstanceHandle presetModule(const FilterDialogOwner& dialog);

enum class BuiltinPresetLoad {
  missing,  // the module has no preset of that name: the list text is not a built-in preset's
  invalid,  // its record fails the checksum or the product tag; nothing changed
  loaded,   // now the store's current record
};

// Loads the built-in preset listed as `listText` (its display form) into the store.
BuiltinPresetLoad loadBuiltinPreset(SettingsStore& store, InstanceHandle module, const char* listText);

}  // namespace lumendrift
