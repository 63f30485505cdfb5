#include "dialog/filter_dialog_commands.h"

#include "dialog/filter_dialog_owner.h"
#include "dialog/preset_list.h"
#include "dialog/preview_render.h"
#include "dialog/random_settings.h"
#include "dialog/undo_history.h"
#include "help/help_request.h"
#include "help/web_links.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "toolkit/j_element.h"
#include "toolkit/j_selector.h"
#include "toolkit/j_slider.h"

namespace lumendrift {
namespace {

// The sliders reset puts back to the middle, in this order; the depth sliders keep their values.
constexpr Field kResetSliders[] = {sharpness1, sharpness2, lineWidth1, lineWidth2, radius1,   radius2,
                                   diffusion1, diffusion2, brightness, scale,      saturation};
constexpr int kResetPosition = 50;
constexpr int kColorizeMiddleCell = 2;

// Both change the controls directly, without notifications, so that one paint and one render
// follow however many controls moved.
void resetAll(FilterDialogElements& elements) {
  for (Field field : kResetSliders)
    if (JSlider* slider = elements.sliders[field]) slider->setPosition(kResetPosition);
  if (JSelector* colorize = elements.selectors[colorizeMode]) colorize->setCell(kColorizeMiddleCell);
}

LParam previewRender(WindowHandle dialog, FilterDialogOwner& owner) {
  auto renderCall = owner.run.hooks.previewRender ? owner.run.hooks.previewRender : render;
  if (renderCall(owner) == 0) {
    owner.reenablePreview = 1;
    return 1;
  }
  owner.resultCode = kDialogRenderFailed;
  return closeFilterDialog(dialog, owner);
}

// After random settings or reset: the render packs the controls into the record, which the
// preset list then compares with the preset it shows.
LParam previewRenderShowingPreset(WindowHandle dialog, FilterDialogOwner& owner) {
  const LParam handled = previewRender(dialog, owner);
  if (owner.resultCode == 0) showPresetOfSetting(owner);
  return handled;
}

}  // namespace

LParam onElementCommand(WindowHandle dialog, FilterDialogOwner& owner, WParam command) {
  const FilterDialogHooks& hooks = owner.run.hooks;
  switch (command) {
    case kApplyCommand:
    case kCancelCommand:
      platform::sendMessage(dialog, WM_COMMAND, command, 0);
      return 1;
    case kUndoCommand:
      undo(owner);
      showPresetOfSetting(owner);
      return 1;
    case kRedoCommand:
      redo(owner);
      showPresetOfSetting(owner);
      return 1;
    case kHelpCommand:
      (hooks.openHelp ? hooks.openHelp : requestHelp)(owner.run.moduleInstance, dialog);
      return 1;
    case kLinkCommand:
      (hooks.openLink ? hooks.openLink : openProductPage)(dialog);
      return 1;
    case kRandomCommand:
      randomSettings(owner);
      platform::sendMessage(dialog, WM_PAINT, 0, 0);  // the moved controls are drawn before the render
      return previewRenderShowingPreset(dialog, owner);
    case kResetCommand:
      resetAll(owner.elements);
      platform::sendMessage(dialog, WM_PAINT, 0, 0);
      return previewRenderShowingPreset(dialog, owner);
    case kPreviewSwitchCommand: {
      // Switched off: the next render shows the source; any render after it switches back on.
      JSelector* previewSwitch = owner.elements.selectors[preview];
      if (previewSwitch && previewSwitch->cellIndex == 0) owner.reenablePreview = 0;
      return previewRender(dialog, owner);
    }
    default:
      return previewRender(dialog, owner);
  }
}

}  // namespace lumendrift
