/*
 * Takes one filter run from the settings to the finished image. It checks the host's image against
 * the buffers of the start request, opens a settings store and links it with a new render state,
 * then hands both to the dialog step if a dialog is wanted. state.resultCode carries the outcome
 * from step to step, and the final render runs only while it is still noErr. The render state
 * lives for this one request; the store outlives it and is saved last.
 */
#include "host/continue_request.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "effect/effect_settings.h"
#include "effect/pass_table.h"
#include "effect/render_driver.h"
#include "effect/render_setup.h"
#include "host/abi/host_constants.h"
#include "host/filter_dialog_step.h"
#include "host/host_render_adapter.h"
#include "host/run_settings.h"
#include "platform/dialog_scaling.h"
#include "platform/message_box.h"
#include "presets/preset_blob.h"
#include "presets/settings_store.h"

namespace lumendrift {
namespace {

inline constexpr int32_t kNoSelectionBackInRun = 9;
inline constexpr char kDialogNotCreatedText[] = "E";

// A null mask counts as missing only when the host says it has one.
bool imageMissing(const FilterRecord& record) {
  return record.inData == nullptr || record.outData == nullptr || (record.haveMask && record.maskData == nullptr);
}

// The buffers of the start request must cover the image the host hands over now.
bool buffersFit(const FilterRecord& record, const PluginState& state) {
  const int64_t width = record.imageSize.h;
  const int64_t height = record.imageSize.v;
  // Only the pixel count is compared, so buffers allocated for 400 x 300 (120000 pixels) also
  // accept 300 x 400. Once bufferPixels is back at 0, no image fits.
  return state.buffers.allocated() && width > 0 && height > 0 && width * height <= state.bufferPixels;
}

// The threads a final render may use: all processors, unless LUMENDRIFT_THREADS names a count
// (the command-line host's --threads reaches the module that way).
int32_t renderThreadsSetting() {
  const char* text = std::getenv("LUMENDRIFT_THREADS");
  if (text == nullptr) return 0;
  char* end = nullptr;
  const long count = std::strtol(text, &end, 10);
  // The whole text must be a number from 1 to 256: "8" gives 8, while "8x", "0" and "300" give 0,
  // the same as an unset variable.
  return end != text && *end == '\0' && count > 0 && count <= 256 ? static_cast<int32_t>(count) : 0;
}

// Links the store and the new render state by raw pointers in both directions, so the caller must
// keep the store in place and clear its pointer before the render state goes. Returns null when
// memory runs out.
std::unique_ptr<RenderState> newRenderState(SettingsStore& store, const PluginState& state) {
  std::unique_ptr<RenderState> renderState(new (std::nothrow) RenderState);
  if (!renderState) return nullptr;
  renderState->store = &store;
  store.renderState = renderState.get();
  renderState->historyPos = 0;
  renderState->historyTop = 0;
  // Writes store.length bytes, so lastRendered must be at least that long.
  std::memset(renderState->lastRendered, 0xFF, static_cast<size_t>(store.length));
  renderState->passCount = kPassCount;
  renderState->runCounter = state.runCounter;
  renderState->threads = renderThreadsSetting();
  renderState->buffers = state.buffers.views();
  return renderState;
}

WindowHandle hostWindow(const FilterRecord& record) {
  return record.platformData != nullptr ? windowFromHost(record.platformData->hwnd) : nullptr;
}

void runDialogIfWanted(FilterRecord& record, PluginState& state, SettingsStore& store, RenderState& renderState) {
  if (store.dialogWanted == 0 && state.showDialog != 1) return;
  // Cleared before the step runs, so one parameters request brings up the dialog for one run only.
  state.showDialog = 0;
  FilterDialogStep step = filterDialogStep();
  if (!step) return;
  FilterDialogRun run{store, renderState, state.moduleInstance, hostWindow(record), state.dialogContext};
  renderState.dialogOpen = true;
  int16_t outcome;
  {
    // The inner scope ends the scaling before the message box below can appear.
    const platform::ScopedDialogScaling scaling;
    outcome = step(run);
  }
  renderState.dialogOpen = false;
  if (outcome == kStepWithoutDialog) {
    // The only word a user gets that the dialog did not come up; the run ends as cancelled.
    showMessageBox(run.owner, kDialogNotCreatedText, nullptr, MB_OK);
    // kStepWithoutDialog is -1, the same number as kTooFewPlanes, so it must not reach the host as
    // a result.
    outcome = userCanceledErr;
  }
  state.resultCode = outcome;
}

}  // namespace

OSErr continueRequest(FilterRecord& record, PluginState& state) {
  // Wraps at 16: 15 + 1 = 16, and 16 & 15 = 0. A request turned down by the next check has
  // advanced it too.
  state.runCounter = (state.runCounter + 1) & 15;
  if (imageMissing(record) || !buffersFit(record, state)) return memFullErr;

  SettingsStore store = openRunSettings(record, kSettingsKeyPath);
  store.renderPlanes = state.planeCount;
  store.previewScale = renderScaleFor(record.imageSize.h, record.imageSize.v);
  store.noSelectionBack = kNoSelectionBackInRun;

  std::unique_ptr<RenderState> renderState = newRenderState(store, state);
  if (!renderState) return memFullErr;
  state.renderState = renderState.get();

  state.resultCode = noErr;
  runDialogIfWanted(record, state, store, *renderState);
  state.dialogContext = nullptr;

  if (state.resultCode == noErr) {
    HostRenderAdapter host(record);
    state.resultCode =
        renderFinal(*renderState, store.current, hostImageOf(record, store.renderPlanes), store.previewScale, host);
  }

  // Both raw pointers are cleared before the object they point to is freed; saveRunSettings still
  // uses the store afterwards.
  store.renderState = nullptr;
  state.renderState = nullptr;
  renderState.reset();

  // Empty rectangles tell the host that no further area is wanted, which ends its series of
  // continue requests.
  if (state.resultCode == noErr) {
    record.inRect = host::Rect{0, 0, 0, 0};
    record.outRect = host::Rect{0, 0, 0, 0};
    record.maskRect = host::Rect{0, 0, 0, 0};
  }
  saveRunSettings(store, record);
  return state.resultCode;
}

}  // namespace lumendrift
