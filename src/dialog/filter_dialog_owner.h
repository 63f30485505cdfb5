// The record that owns the filter dialog's toolkit context: the toolkit's three links, and
// what the dialog keeps on the plug-in's side of them — the run's settings store, the preset
// list's control number and the list entry last loaded. It lives as long as the dialog, and
// the store links back to it meanwhile, so that the presets code knows a dialog is open.
#pragma once

#include <cstdint>

#include "presets/settings_store.h"
#include "toolkit/owner_slots.h"

namespace lumendrift {

struct FilterDialogOwner : OwnerSlots {
  explicit FilterDialogOwner(SettingsStore& settings) : store(settings) { store.dialog = this; }
  ~FilterDialogOwner() { store.dialog = nullptr; }
  FilterDialogOwner(const FilterDialogOwner&) = delete;
  FilterDialogOwner& operator=(const FilterDialogOwner&) = delete;

  SettingsStore& store;
  int32_t presetListId = 0;  // control number of the preset list, set by its first fill
  int32_t presetIndex = 0;   // the list entry loaded last
};

}  // namespace lumendrift
