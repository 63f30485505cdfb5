/*
 * Fills the dialog's preset list and loads the built-in presets that live in the module's
 * resources. A fill adds the registry entries, then the built-in names, then the save entry, and
 * counts the first two kinds in presetCount, which loadPresetEntry relies on when nothing is
 * selected. Registry entries and resources pass the same integrity check, but a list entry that
 * fails is still shown, marked '?', while a resource that fails leaves the store untouched.
 */
#include "presets/preset_library.h"

#include <algorithm>
#include <cstring>

#include "dialog/filter_dialog_owner.h"
#include "effect/render_driver.h"
#include "help/display_form.h"
#include "help/preset_name_lister.h"
#include "platform/dialog_controls.h"
#include "platform/module_resources.h"
#include "platform/registry_codes.h"
#include "presets/load_preset_entry.h"
#include "presets/preset_blob.h"
#include "presets/preset_value_access.h"
#include "presets/settings_store.h"
#include "toolkit/ui_context.h"

namespace lumendrift {
namespace {

SavePresetPath savePresetPath = nullptr;

char entryPrefix(const SettingsStore& store, uint8_t* record, uint32_t size) {
  // Any upgrade of a version-1 record applies to this copy only.
  if (!presetIntact(record, size, store.productTag) || !acceptPreset(store.productTag, record, size)) return '?';
  return presetMarked(record) ? '#' : '>';
}

void listRegistryEntries(const SettingsStore& store, WindowHandle dialog, int32_t control) {
  const auto size = static_cast<uint32_t>(store.length);
  // Values are numbered from 1 and the first failed read ends the listing. List entry 0 is thus
  // value 1, the offset loadPresetEntry adds back.
  for (int32_t n = 1; n <= kMaxRegistryEntries; ++n) {
    // One byte more than the name needs: the prefix goes to text[0] and the name is read in behind
    // it.
    char text[kCurrentCapacity + 1] = {};
    uint8_t record[kCurrentCapacity] = {};
    if (presetValueAccess(store.keyPath, text + 1, record, n, size) != ERROR_SUCCESS) return;
    text[0] = entryPrefix(store, record, size);
    platform::addListEntry(dialog, control, text);
    ++presetCount;
  }
}

void listBuiltinEntries(InstanceHandle module, WindowHandle dialog, int32_t control) {
  PresetNameListing listing{dialog, control, &presetCount};
  platform::enumerateResourceNames(module, kBuiltinPresetType, listPresetName, reinterpret_cast<intptr_t>(&listing));
}

// The first fill opens on the last used setting: the search starts after entry 0 and comes
// round to it last.
int32_t lastUsedEntry(WindowHandle dialog, int32_t control) {
  const int32_t found = platform::findListEntry(dialog, control, 0, kLastUsedEntry);
  return found == CB_ERR ? 0 : found;
}

}  // namespace

WindowHandle presetListWindow(const FilterDialogOwner& owner) {
  return owner.context != nullptr ? owner.context->registry->window : nullptr;
}

InstanceHandle presetModule(const FilterDialogOwner& owner) {
  return owner.context != nullptr ? owner.context->registry->instance : nullptr;
}

void fillPresetList(FilterDialogOwner& owner, int32_t control) {
  presetCount = 0;
  // Compared before presetListId is overwritten, or no fill would count as the first. A refill
  // stops with entry 0 selected and does not call loadPresetEntry here.
  const bool firstFill = control != owner.presetListId;
  owner.presetListId = control;
  const WindowHandle dialog = presetListWindow(owner);
  platform::resetList(dialog, control);
  listRegistryEntries(owner.store, dialog, control);
  listBuiltinEntries(presetModule(owner), dialog, control);
  platform::addListEntry(dialog, control, kSavePresetEntry);
  platform::selectListEntry(dialog, control, 0);
  platform::clickButton(dialog, control + 1);
  if (!firstFill) return;
  const int32_t entry = lastUsedEntry(dialog, control);
  platform::selectListEntry(dialog, control, entry);
  loadPresetEntry(owner.store, entry);
}

BuiltinPresetLoad loadBuiltinPreset(SettingsStore& store, InstanceHandle module, const char* listText) {
  char name[kDisplayTextCapacity] = {};
  // The copy stops one byte short of the buffer, so the zero already there ends even a cut-off
  // name.
  std::strncpy(name, listText != nullptr ? listText : "", sizeof name - 1);
  const ResourceHandle resource = platform::findResource(module, resourceNameOf(name), kBuiltinPresetType);
  if (resource == nullptr) return BuiltinPresetLoad::missing;
  // A resource shorter than a record leaves the rest of it zero, which the checksum then sees.
  uint8_t record[kCurrentCapacity] = {};
  // The clamp keeps the store's length within the record buffer, and the copy below also stops at
  // the resource's size: with a length of 64 and a 40-byte resource, 40 bytes are copied and the
  // other 24 stay zero.
  const auto length = static_cast<size_t>(std::clamp<int32_t>(store.length, 0, kCurrentCapacity));
  if (const uint8_t* bytes = platform::loadResource(module, resource))
    std::memcpy(record, bytes, std::min<size_t>(length, platform::resourceSize(module, resource)));
  if (!presetIntact(record, length, store.productTag)) return BuiltinPresetLoad::invalid;
  std::memcpy(store.current, record, kCurrentCapacity);
  if (store.renderState != nullptr) syncFromBlob(*store.renderState, store.current);
  return BuiltinPresetLoad::loaded;
}

void setSavePresetPath(SavePresetPath path) { savePresetPath = path; }

void runSavePresetPath(FilterDialogOwner& owner) {
  // Until a path is installed, the request does nothing.
  if (savePresetPath != nullptr) savePresetPath(owner);
}

}  // namespace lumendrift
