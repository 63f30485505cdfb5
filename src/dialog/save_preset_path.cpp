#include "dialog/save_preset_path.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "dialog/filter_dialog_owner.h"
#include "dialog/preset_list.h"
#include "dialog/save_preset_dialog.h"
#include "effect/field_packing.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/registry_codes.h"
#include "presets/load_preset_entry.h"
#include "presets/preset_blob.h"
#include "presets/preset_name.h"
#include "presets/preset_value_access.h"
#include "presets/settings_store.h"
#include "toolkit/element_registry.h"
#include "toolkit/ui_context.h"

namespace lumendrift {
namespace {

constexpr char kMarkCharacter = '`';
static_assert(sizeof SavePresetState::exportKey == kKeyPathCapacity, "the export key is a copy of the store's");

// The value the typed text means (as typed, or as the list shows it; see presetToDelete) is
// removed, never a value of another name; the list is then refilled, which loads nothing, and
// its first entry loaded.
void deletePreset(FilterDialogOwner& owner, const char* typed) {
  const WindowHandle filterDialog = presetListWindow(owner);
  const auto size = static_cast<std::uint32_t>(owner.store.length);
  std::optional<std::string> name = presetToDelete(owner.store.keyPath, typed, size);
  if (!name ||
      presetValueAccess(owner.store.keyPath, name->data(), nullptr, kPresetValueDelete, size) != ERROR_SUCCESS) {
    showMessageBox(filterDialog, kUnknownPresetText, kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  fillPresetList(owner, owner.presetListId);
  loadPresetListEntry(owner, 0);
}

// The current setting under the chosen name; the list then shows the new entry, selected. The
// setting itself is not loaded again. A name no preset can have (a control character; in the
// portable store also a character Windows-1252 has not) is refused with a message, and nothing
// changes.
void savePreset(FilterDialogOwner& owner, const char* chosen) {
  char name[kPresetNameCapacity] = {};
  std::strncpy(name, chosen, sizeof name - 1);
  // The field is read to a number of bytes: a UTF-8 name may end in half a character.
  if (kStoredNameText == StoredNameText::utf8) name[withoutCutCharacter(name)] = '\0';
  // The mark is looked for before the blanks go, so "name` " is a name and no mark.
  const std::size_t length = std::strlen(name);
  const bool marked = length > 0 && name[length - 1] == kMarkCharacter;
  if (marked) name[length - 1] = '\0';
  trimPresetName(name);
  const WindowHandle filterDialog = presetListWindow(owner);
  if (const std::optional<std::string> problem = presetNameProblem(name)) {
    const std::string text = "The name " + *problem + ".";
    showMessageBox(filterDialog, text.c_str(), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  SettingsStore& store = owner.store;
  setRecordBit(store.current, kMarkerBit, marked);
  sealPreset(store.current, kProductTag, kFormatVersion, static_cast<std::size_t>(store.length));
  // A name of blanks alone would become the key's unnamed default value, which no list shows
  // under a name of its own.
  if (name[0] == '\0') return;
  writePresetValue(store.keyPath, name, store.current, static_cast<std::uint32_t>(store.length));
  const std::string entryText = std::string(marked ? "#" : ">") + name;
  fillPresetList(owner, owner.presetListId);
  owner.presetIndex = platform::findListEntry(filterDialog, owner.presetListId, 0, entryText.c_str());
  platform::selectListEntry(filterDialog, owner.presetListId, owner.presetIndex);
}

}  // namespace

void runSavePresetPath(FilterDialogOwner& owner) {
  SavePresetState& state = savePresetState();
  const WindowHandle filterDialog = presetListWindow(owner);
  // The list shows the entry last loaded again instead of "SAVE USER PRESET".
  platform::selectListEntry(filterDialog, owner.presetListId, owner.presetIndex);
  platform::listEntryText(filterDialog, owner.presetListId, platform::listSelection(filterDialog, owner.presetListId),
                          state.fieldText, kFieldTextCapacity);
  std::strncpy(state.presetName, state.fieldText, kPresetNameCapacity - 1);
  state.presetName[kPresetNameCapacity - 1] = '\0';
  static ElementRegistry saveRegistry;
  auto* context = new (std::nothrow) UiContext(&saveRegistry, presetModule(owner), nullptr);
  if (context == nullptr) return;
  state.context = context;
  state.filterRegistry = owner.context != nullptr ? owner.context->registry : nullptr;
  std::memcpy(state.exportKey, owner.store.keyPath, sizeof state.exportKey);
  state.exportKey[sizeof state.exportKey - 1] = '\0';
  state.exportLength = owner.store.length;
  const LParam ended = platform::runModalDialogResource(presetModule(owner), kSavePresetTemplate, filterDialog,
                                                        savePresetDialogProcedure, 0);
  // However the dialog ended, its tear-down must not free the filter dialog's skin.
  saveRegistry.skin = nullptr;
  if (ended == 0 && state.presetName[0] != '\0') {
    if (state.saveFlags & kDeletePresetFlag) {
      char typed[kFieldTextCapacity];
      std::memcpy(typed, state.fieldText, sizeof typed);
      typed[kFieldTextCapacity - 1] = '\0';
      deletePreset(owner, typed);
    } else {
      char name[kPresetNameCapacity];
      std::memcpy(name, state.presetName, sizeof name);
      savePreset(owner, name);
    }
  }
  context->tearDown();
  delete context;
  state.context = nullptr;
  state.filterRegistry = nullptr;
}

}  // namespace lumendrift
