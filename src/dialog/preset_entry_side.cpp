/*
 * Completes the loading of a preset list entry in the open dialog. The installed callbacks give
 * the loader the dialog's window and a finishing step, which takes the outcome of a registry entry
 * as given but loads a built-in one itself, by its list text. Both dereference store.dialog, so
 * they need an open dialog.
 */
#include "dialog/preset_entry_side.h"

#include "dialog/filter_dialog_owner.h"
#include "dialog/j_preview.h"
#include "dialog/undo_history.h"
#include "help/display_form.h"
#include "platform/dialog_controls.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "presets/load_preset_entry.h"
#include "presets/preset_library.h"
#include "presets/settings_store.h"

namespace lumendrift {
namespace {

WindowHandle dialogWindow(const SettingsStore& store) { return presetListWindow(*store.dialog); }

// The settings of the loaded record are already in the render state.
void showLoadedSetting(FilterDialogOwner& owner) {
  if (owner.store.renderState != nullptr) setAllControls(*owner.store.renderState);
  // Before the pane holds the host's image its first paint renders anyway.
  JPreview* pane = previewPaneOf(owner.store);
  if (pane == nullptr || pane->imageLoaded == 0) return;
  // Once the image is loaded, the pane's paint renders only while this flag is set, and then
  // clears it.
  pane->renderRequest = 1;
  platform::postMessage(presetListWindow(owner), WM_PAINT, 0, 0);
}

// With loaded false only the visible selection moves; presetIndex keeps naming the entry loaded
// before.
void moveListTo(FilterDialogOwner& owner, int32_t index, bool loaded) {
  platform::selectListEntry(presetListWindow(owner), owner.presetListId, index);
  if (loaded) owner.presetIndex = index;
}

void finishBuiltinEntry(FilterDialogOwner& owner, int32_t index) {
  char text[kDisplayTextCapacity];
  platform::listEntryText(presetListWindow(owner), owner.presetListId, index, text, sizeof text);
  switch (loadBuiltinPreset(owner.store, presetModule(owner), text)) {
    case BuiltinPresetLoad::missing:  // "SAVE USER PRESET"
      runSavePresetPath(owner);
      break;
    case BuiltinPresetLoad::invalid:
      moveListTo(owner, index, false);
      break;
    case BuiltinPresetLoad::loaded:
      moveListTo(owner, index, true);
      showLoadedSetting(owner);
      break;
  }
}

void finishEntry(SettingsStore& store, int32_t index, bool registryEntry, bool valid) {
  FilterDialogOwner& owner = *store.dialog;
  if (registryEntry) {
    if (valid) showLoadedSetting(owner);
    // The list moves to an invalid entry too; presetIndex follows it.
    moveListTo(owner, index, true);
  } else {
    finishBuiltinEntry(owner, index);
  }
  // The hidden button's control number is the list's plus one, 1033 + 1 = 1034, so presetListId
  // must already be set. The click comes last, when selection and presetIndex are settled.
  platform::clickButton(presetListWindow(owner), owner.presetListId + 1);
}

constexpr PresetEntryDialogSide kDialogSide{dialogWindow, finishEntry};

}  // namespace

void installPresetEntryDialogSide() { setPresetEntryDialogSide(&kDialogSide); }

}  // namespace lumendrift
