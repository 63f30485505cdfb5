/*
 * Carries out the host's continue request from delivery check to saved settings. The checked
 * image, the run's settings and a fresh render state are bundled into one run, which goes through
 * the optional dialog and then the final render. Both steps report through the plug-in state's
 * result code: the render starts only if the dialog step left it at noErr, and the final value
 * decides whether the rectangles are emptied and is passed on to the saving step.
 */
#include "host/continue_request.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "dialog/filter_dialog.h"
#include "effect/effect_settings.h"
#include "effect/pass_table.h"
#include "effect/render_driver.h"
#include "effect/render_setup.h"
#include "host/abi/host_constants.h"
#include "host/host_render_adapter.h"
#include "host/image_request.h"
#include "host/run_settings.h"
#include "platform/dialog_scaling.h"
#include "platform/message_box.h"
#include "presets/preset_blob.h"
#include "presets/settings_store.h"

namespace lumendrift {
namespace {

inline constexpr int32_t kNoSelectionBackInRun = 9;
inline constexpr char kDialogNotCreatedText[] = "E";

// The threads a final render may use: all processors, unless LUMENDRIFT_THREADS names a count
// (the command-line host's --threads reaches the module that way).
int32_t renderThreadsSetting() {
  const char* text = std::getenv("LUMENDRIFT_THREADS");
  if (text == nullptr) return 0;
  char* end = nullptr;
  const long count = std::strtol(text, &end, 10);
  // The whole text must be a number from 1 to 256: "8" gives 8, while "8x", an empty text, "0" and
  // "300" all give 0, the same as an unset variable.
  return end != text && *end == '\0' && count > 0 && count <= 256 ? static_cast<int32_t>(count) : 0;
}

std::unique_ptr<RenderState> newRenderState(const PluginState& state) {
  // The non-throwing new turns a lack of memory into a null pointer, which the caller reports as
  // memFullErr.
  std::unique_ptr<RenderState> renderState(new (std::nothrow) RenderState);
  if (!renderState) return nullptr;
  renderState->passCount = kPassCount;
  renderState->runCounter = state.runCounter;
  renderState->threads = renderThreadsSetting();
  renderState->buffers = state.buffers.views();
  return renderState;
}

WindowHandle hostWindow(const FilterRecord& record) {
  return record.platformData != nullptr ? windowFromHost(record.platformData->hwnd) : nullptr;
}

// The dialog's outcome, or noErr when no dialog was asked for.
int16_t runDialogIfWanted(FilterRun& run, PluginState& state) {
  if (!run.dialogWanted && state.showDialog != 1) return noErr;
  // Cleared before the dialog runs, so one request for it serves one run, whatever the outcome.
  state.showDialog = 0;
  if (!state.dialogs.filterDialog) return noErr;
  run.renderState.dialogOpen = true;
  int16_t outcome;
  {
    const platform::ScopedDialogScaling scaling;
    outcome = state.dialogs.filterDialog(run);
  }
  run.renderState.dialogOpen = false;
  if (outcome == kDialogNotCreated) {
    // The only word a user gets that the dialog did not come up; the run ends as cancelled.
    showMessageBox(run.hostWindow, kDialogNotCreatedText, nullptr, MB_OK);
    outcome = userCanceledErr;
  }
  return outcome;
}

void emptyRectangles(FilterRecord& record) {
  record.inRect = host::Rect{0, 0, 0, 0};
  record.outRect = host::Rect{0, 0, 0, 0};
  record.maskRect = host::Rect{0, 0, 0, 0};
}

}  // namespace

OSErr continueRequest(FilterRecord& record, PluginState& state) {
  // Cycles through 0 to 15, with 15 followed by 0. It advances before the delivery check, so a
  // refused request counts too.
  state.runCounter = (state.runCounter + 1) & 15;
  // Nothing is read, rendered or saved unless the host delivered what the start request asked.
  const DeliveredImage delivered = checkDelivery(record, state.request);
  if (delivered.result != noErr) return delivered.result;

  bool dialogWanted = false;
  bool scriptRefused = false;
  SettingsStore store = openRunSettings(record, kSettingsKeyPath, &dialogWanted, &scriptRefused);
  std::unique_ptr<RenderState> renderState = newRenderState(state);
  if (!renderState) return memFullErr;

  FilterRun run{.store = store,
                .renderState = *renderState,
                .image = delivered.image,
                .renderPlanes = delivered.image.planes,
                .previewScale = renderScaleFor(delivered.image.width, delivered.image.height),
                .dialogWanted = dialogWanted,
                .noSelectionBack = kNoSelectionBackInRun,
                .moduleInstance = state.moduleInstance,
                .hostWindow = hostWindow(record),
                .hooks = {}};

  state.resultCode = runDialogIfWanted(run, state);
  if (state.resultCode == noErr) {
    HostRenderAdapter host(record);
    state.resultCode = renderFinal(*renderState, store.current, run.image, run.previewScale, host);
  }
  renderState.reset();

  const bool succeeded = state.resultCode == noErr;
  // Empty rectangles tell the host that no further area is wanted. After a cancel or an error they
  // stay as they were.
  if (succeeded) emptyRectangles(record);
  saveRunSettings(store, record, succeeded, scriptRefused);
  return state.resultCode;
}

}  // namespace lumendrift
