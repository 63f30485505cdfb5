#include "dialog/filter_dialog_commands.h"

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

FilterDialogHooks installedHooks;

// The sliders reset puts back to the middle, in this order; the depth sliders keep their values.
constexpr Field kResetSliders[] = {sharpness1, sharpness2, lineWidth1, lineWidth2, radius1,   radius2,
                                   diffusion1, diffusion2, brightness, scale,      saturation};
constexpr int kResetPosition = 50;
constexpr int kColorizeMiddleCell = 2;

// Both change the controls directly, without notifications, so that one paint and one render
// follow however many controls moved.
void resetAll(FilterDialogElements& elements) {
  for (Field field : kResetSliders)
    if (JSlider* slider = elements.sliders[field]) slider->knobX = kResetPosition;
  if (JSelector* colorize = elements.selectors[colorizeMode]) colorize->cellIndex = kColorizeMiddleCell;
}

LParam previewRender(WindowHandle dialog, FilterDialogSession& session) {
  auto renderCall = installedHooks.previewRender ? installedHooks.previewRender : render;
  if (renderCall(*session.renderState) == 0) {
    reenablePreview = 1;
    return 1;
  }
  session.resultCode = kDialogRenderFailed;
  return closeFilterDialog(dialog, session);
}

}  // namespace

FilterDialogHooks setFilterDialogHooks(const FilterDialogHooks& hooks) {
  const FilterDialogHooks previous = installedHooks;
  installedHooks = hooks;
  return previous;
}

LParam onElementCommand(WindowHandle dialog, FilterDialogSession& session, WParam command) {
  switch (command) {
    case kApplyCommand:
    case kCancelCommand:
      platform::sendMessage(dialog, WM_COMMAND, command, 0);
      return 1;
    case kUndoCommand:
      undo(*session.renderState);
      return 1;
    case kRedoCommand:
      redo(*session.renderState);
      return 1;
    case kHelpCommand:
      (installedHooks.openHelp ? installedHooks.openHelp : requestHelp)(session.module, dialog);
      return 1;
    case kLinkCommand:
      (installedHooks.openLink ? installedHooks.openLink : openProductPage)(dialog);
      return 1;
    case kRandomCommand:
      randomSettings(*session.renderState);
      platform::sendMessage(dialog, WM_PAINT, 0, 0);  // the moved controls are drawn before the render
      return previewRender(dialog, session);
    case kResetCommand:
      resetAll(session.elements);
      platform::sendMessage(dialog, WM_PAINT, 0, 0);
      return previewRender(dialog, session);
    case kPreviewSwitchCommand: {
      // Switched off: the next render shows the source; any render after it switches back on.
      JSelector* previewSwitch = session.elements.selectors[preview];
      if (previewSwitch && previewSwitch->cellIndex == 0) reenablePreview = 0;
      return previewRender(dialog, session);
    }
    default:
      return previewRender(dialog, session);
  }
}

}  // namespace lumendrift
