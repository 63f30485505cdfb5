#include "dialog/preset_list.h"

#include <algorithm>
#include <cstring>

#include "dialog/filter_dialog_owner.h"
#include "dialog/j_preview.h"
#include "dialog/preset_name_lister.h"
#include "dialog/save_preset_path.h"
#include "dialog/undo_history.h"
#include "effect/render_driver.h"
#include "help/display_form.h"
#include "platform/dialog_controls.h"
#include "platform/module_resources.h"
#include "platform/registry_codes.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "presets/builtin_presets.h"
#include "presets/load_preset_entry.h"
#include "presets/preset_blob.h"
#include "presets/preset_value_access.h"
#include "presets/settings_store.h"
#include "toolkit/element_registry.h"
#include "toolkit/ui_context.h"

namespace lumendrift {
namespace {

char entryPrefix(const SettingsStore& store, uint8_t* record, uint32_t size) {
  // Any upgrade of a version-1 record applies to this copy only.
  if (!presetIntact(record, size, store.productTag) || !acceptPreset(store.productTag, record, size)) return '?';
  return presetMarked(record) ? '#' : '>';
}

void listRegistryEntries(FilterDialogOwner& dialog, WindowHandle window, int32_t control) {
  const SettingsStore& store = dialog.store;
  const auto size = static_cast<uint32_t>(store.length);
  for (int32_t n = 1; n <= kMaxRegistryEntries; ++n) {
    char text[kCurrentCapacity + 1] = {};
    uint8_t record[kCurrentCapacity] = {};
    if (presetValueAccess(store.keyPath, text + 1, record, n, size) != ERROR_SUCCESS) return;
    text[0] = entryPrefix(store, record, size);
    platform::addListEntry(window, control, text);
    ++dialog.presetCount;
  }
}

void listBuiltinEntries(FilterDialogOwner& dialog, WindowHandle window, int32_t control) {
  PresetNameListing listing{window, control, &dialog.presetCount};
  platform::enumerateResourceNames(presetModule(dialog), kBuiltinPresetType, listPresetName,
                                   reinterpret_cast<intptr_t>(&listing));
}

// The first fill opens on the last used setting: the search starts after entry 0 and comes
// round to it last.
int32_t lastUsedEntry(WindowHandle window, int32_t control) {
  const int32_t found = platform::findListEntry(window, control, 0, kLastUsedEntry);
  return found == CB_ERR ? 0 : found;
}

// The store's new record reaches the render state and the controls; the pane renders it at its
// next paint (before the pane holds the host's image its first paint renders anyway).
void showLoadedSetting(FilterDialogOwner& dialog) {
  syncFromBlob(dialog.renderState, dialog.store.current);
  setAllControls(dialog);
  JPreview* pane = dialog.elements.pane;
  if (pane == nullptr || pane->imageLoaded == 0) return;
  pane->renderRequest = 1;
  platform::postMessage(presetListWindow(dialog), WM_PAINT, 0, 0);
}

// The click on the hidden button that ends every fill and load (the toolkit paints over the
// list's change there); the button takes the focus with the click, which goes back to the list.
void clickHiddenButton(WindowHandle window, int32_t listControl) {
  platform::clickButton(window, listControl + 1);
  platform::focusDialogItem(window, listControl);
}

void moveListTo(FilterDialogOwner& dialog, int32_t index, bool loaded) {
  platform::selectListEntry(presetListWindow(dialog), dialog.presetListId, index);
  if (loaded) dialog.presetIndex = index;
}

// What the list shows from now on; none after an invalid stored value, which loaded nothing.
void rememberLoadedRecord(FilterDialogOwner& dialog, bool valid) {
  if (valid) std::memcpy(dialog.presetRecord, dialog.store.current, sizeof dialog.presetRecord);
  dialog.presetRecordKnown = valid;
}

// The setting's fields equal the record's: the header (checksum, tag, version) may differ.
bool settingEqualsPreset(const FilterDialogOwner& dialog) {
  const size_t length = static_cast<size_t>(std::clamp<int32_t>(dialog.store.length, 0, kHistoryEntryBytes));
  if (!dialog.presetRecordKnown || length <= kRecordHeaderBytes) return false;
  return std::memcmp(dialog.store.current + kRecordHeaderBytes, dialog.presetRecord + kRecordHeaderBytes,
                     length - kRecordHeaderBytes) == 0;
}

// An entry after the stored values: a built-in preset, or "SAVE USER PRESET".
void loadListedEntry(FilterDialogOwner& dialog, int32_t index) {
  char text[kDisplayTextCapacity];
  platform::listEntryText(presetListWindow(dialog), dialog.presetListId, index, text, sizeof text);
  switch (loadBuiltinPreset(dialog.store, presetModule(dialog), text)) {
    case BuiltinPresetLoad::missing:
      runSavePresetPath(dialog);
      break;
    case BuiltinPresetLoad::invalid:
      moveListTo(dialog, index, false);
      break;
    case BuiltinPresetLoad::loaded:
      moveListTo(dialog, index, true);
      rememberLoadedRecord(dialog, true);
      showLoadedSetting(dialog);
      break;
  }
}

}  // namespace

WindowHandle presetListWindow(const FilterDialogOwner& dialog) {
  return dialog.context != nullptr ? dialog.context->registry->window : nullptr;
}

InstanceHandle presetModule(const FilterDialogOwner& dialog) {
  return dialog.context != nullptr ? dialog.context->registry->instance : nullptr;
}

void fillPresetList(FilterDialogOwner& dialog, int32_t control) {
  dialog.presetCount = 0;
  const bool firstFill = control != dialog.presetListId;
  dialog.presetListId = control;
  const WindowHandle window = presetListWindow(dialog);
  platform::resetList(window, control);
  listRegistryEntries(dialog, window, control);
  listBuiltinEntries(dialog, window, control);
  platform::addListEntry(window, control, kSavePresetEntry);
  platform::selectListEntry(window, control, 0);
  clickHiddenButton(window, control);
  if (!firstFill) return;
  const int32_t entry = lastUsedEntry(window, control);
  platform::selectListEntry(window, control, entry);
  loadPresetListEntry(dialog, entry);
}

void loadPresetListEntry(FilterDialogOwner& dialog, int32_t index) {
  if (index == -1) {
    index = dialog.presetCount - dialog.run.noSelectionBack;
    if (index < 0) index = dialog.presetCount - 2;
  }
  if (index < 0) return;
  switch (loadPresetEntry(dialog.store, index, presetListWindow(dialog))) {
    case PresetEntryLoad::notStored:
      loadListedEntry(dialog, index);
      break;
    case PresetEntryLoad::loaded:
      showLoadedSetting(dialog);
      moveListTo(dialog, index, true);
      rememberLoadedRecord(dialog, true);
      break;
    case PresetEntryLoad::invalid:
      // The list moves to an invalid entry too; presetIndex follows it.
      moveListTo(dialog, index, true);
      rememberLoadedRecord(dialog, false);
      break;
  }
  clickHiddenButton(presetListWindow(dialog), dialog.presetListId);
}

void showPresetOfSetting(FilterDialogOwner& dialog) {
  if (dialog.presetListId == 0) return;
  platform::selectListEntry(presetListWindow(dialog), dialog.presetListId,
                            settingEqualsPreset(dialog) ? dialog.presetIndex : -1);
}

BuiltinPresetLoad loadBuiltinPreset(SettingsStore& store, InstanceHandle module, const char* listText) {
  char name[kDisplayTextCapacity] = {};
  std::strncpy(name, listText != nullptr ? listText : "", sizeof name - 1);
  const ResourceHandle resource = platform::findResource(module, resourceNameOf(name), kBuiltinPresetType);
  if (resource == nullptr) return BuiltinPresetLoad::missing;
  // A resource shorter than a record leaves the rest of it zero, which the checksum then sees.
  uint8_t record[kCurrentCapacity] = {};
  const auto length = static_cast<size_t>(std::clamp<int32_t>(store.length, 0, kCurrentCapacity));
  if (const uint8_t* bytes = platform::loadResource(module, resource))
    std::memcpy(record, bytes, std::min<size_t>(length, platform::resourceSize(module, resource)));
  if (!presetIntact(record, length, store.productTag)) return BuiltinPresetLoad::invalid;
  std::memcpy(store.current, record, kCurrentCapacity);
  return BuiltinPresetLoad::loaded;
}

}  // namespace lumendrift
