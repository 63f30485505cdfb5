// The save-preset dialog's procedure. Its face is the filter dialog's skin, borrowed for the
// dialog's life, with four picture buttons; the name field is the platform's own control.
#include "dialog/save_preset_dialog.h"

#include <cstring>

#include "dialog/preset_list.h"
#include "platform/dialog_controls.h"
#include "platform/registry_codes.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "presets/preset_blob.h"
#include "presets/preset_value_access.h"
#include "presets/settings_store.h"
#include "toolkit/element_registry.h"
#include "toolkit/j_button.h"
#include "toolkit/skin_bitmap.h"
#include "toolkit/ui_context.h"

namespace lumendrift {
namespace {

constexpr std::uint32_t kEnterCommand = 1;
constexpr std::uint32_t kEscapeCommand = 2;
constexpr int kPromptRight = 30;  // from the name field's left
constexpr int kPromptAbove = 20;  // above the name field's top

struct ButtonPlace {
  std::uintptr_t picture;
  int dx, dy;  // from the previous button's left and top; the first from the name field's
};
constexpr Point kExportButton{4, 4};
constexpr ButtonPlace kRowOfButtons[] = {
    {kDeletePresetCommand, -45, 28},
    {kCancelSaveCommand, 80, 0},
    {kSavePresetCommand, 70, 0},
};

// The name field's rectangle in the dialog's client coordinates.
Rect nameFieldRect(WindowHandle dialog) {
  const Rect screen = platform::windowRect(platform::dialogItem(dialog, kPresetNameControl));
  const Point topLeft = platform::screenToClient(dialog, {screen.left, screen.top});
  const Point bottomRight = platform::screenToClient(dialog, {screen.right, screen.bottom});
  return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// A button of one picture, pressed by moving it; the picture gives its size.
void addButton(ElementRegistry& registry, Point at, std::uintptr_t picture) {
  auto* button = new JButton(&registry, "");
  const auto number = static_cast<std::uint32_t>(picture);
  button->setUpButton({at.x, at.y, at.x, at.y}, number, number, picture);
}

void createButtons(WindowHandle dialog, ElementRegistry& registry) {
  addButton(registry, kExportButton, kExportPresetsCommand);
  const Rect field = nameFieldRect(dialog);
  Point at{field.left, field.top};
  for (const ButtonPlace& place : kRowOfButtons) {
    at = {at.x + place.dx, at.y + place.dy};
    addButton(registry, at, place.picture);
  }
}

// The user presets by name, without their list prefixes.
void listUserPresets(WindowHandle dialog, const SavePresetState& state) {
  for (std::int32_t n = 1; n <= kMaxRegistryEntries; ++n) {
    char name[kCurrentCapacity] = {};
    std::uint8_t record[kCurrentCapacity] = {};
    if (presetValueAccess(state.exportKey, name, record, n, kPresetLength) != ERROR_SUCCESS) return;
    platform::addListEntry(dialog, kPresetNameControl, name);
  }
}

LParam initialise(WindowHandle dialog, SavePresetState& state) {
  platform::setCursor(platform::arrowCursor());
  ElementRegistry& registry = *state.context->registry;
  registry.window = dialog;
  registry.skin = state.filterRegistry != nullptr ? state.filterRegistry->skin : nullptr;
  state.context->createBackBuffer(dialog);
  // The buttons load their pictures compatible with the dialog's own surface.
  SurfaceHandle surface = platform::windowSurface(dialog);
  registry.currentSurface = surface;
  listUserPresets(dialog, state);
  createButtons(dialog, registry);
  // The entry's name as it is stored, trailing blanks and all, so that Delete finds it.
  char proposed[kFieldTextCapacity];
  std::memcpy(proposed, state.fieldText, sizeof proposed);
  proposed[kFieldTextCapacity - 1] = '\0';
  removeListPrefix(proposed);
  platform::setItemText(dialog, kPresetNameControl, proposed);
  platform::releaseWindowSurface(dialog, surface);
  registry.currentSurface = nullptr;
  return 0;
}

void paint(WindowHandle dialog, UiContext& context) {
  SurfaceHandle surface = context.beginPaint();
  context.paintAll();
  const Rect field = nameFieldRect(dialog);
  SkinBitmap::drawString(surface, field.left + kPromptRight, field.top - kPromptAbove, kPresetNamePrompt);
  context.endPaint();
}

LParam onElementCommand(WindowHandle dialog, SavePresetState& state, WParam command) {
  platform::itemText(dialog, kPresetNameControl, state.presetName, kPresetNameLimit + 1);
  platform::itemText(dialog, kPresetNameControl, state.fieldText, kFieldTextCapacity);
  state.saveFlags = 0;
  switch (command) {
    case kCancelSaveCommand:
      state.presetName[0] = '\0';
      break;
    case kDeletePresetCommand:
      state.saveFlags = kDeletePresetFlag;
      break;
    case kExportPresetsCommand:
      // Nothing is saved or deleted after an export.
      state.presetName[0] = '\0';
      if (!exportPresets(dialog)) return 0;
      break;
    default:
      break;
  }
  // The skin goes back to the filter dialog before the context's tear-down could free it.
  state.context->registry->skin = nullptr;
  platform::endDialog(dialog, 0);
  return 1;
}

}  // namespace

SavePresetState& savePresetState() {
  static SavePresetState state;
  return state;
}

void removeListPrefix(char* text) {
  if (text[0] == '>' || text[0] == '#' || text[0] == '?') std::memmove(text, text + 1, std::strlen(text));
}

void trimPresetName(char* name) {
  removeListPrefix(name);
  std::size_t length = std::strlen(name);
  while (length > 0 && name[length - 1] == ' ') name[--length] = '\0';
}

LParam savePresetDialogProcedure(WindowHandle dialog, std::uint32_t message, WParam wParam, LParam lParam) {
  SavePresetState& state = savePresetState();
  if (state.context == nullptr) return 0;
  if (state.context->dispatchMouse(dialog, message, wParam, lParam)) return 0;
  switch (message) {
    case WM_PAINT:
      paint(dialog, *state.context);
      return 0;
    case WM_INITDIALOG:
      return initialise(dialog, state);
    case WM_COMMAND:
      if ((wParam & 0xFFFF) == kEnterCommand) platform::sendMessage(dialog, ELEMENT_NOTIFY, kSavePresetCommand, 0);
      if ((wParam & 0xFFFF) == kEscapeCommand) platform::sendMessage(dialog, ELEMENT_NOTIFY, kCancelSaveCommand, 0);
      return 0;
    case ELEMENT_NOTIFY:
      return onElementCommand(dialog, state, wParam);
    default:
      return 0;
  }
}

}  // namespace lumendrift
