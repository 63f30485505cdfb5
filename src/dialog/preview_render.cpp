#include "dialog/preview_render.h"

#include <algorithm>
#include <vector>

#include "dialog/filter_dialog.h"
#include "dialog/filter_dialog_owner.h"
#include "dialog/j_preview.h"
#include "dialog/pane_zoom.h"
#include "dialog/slider_keys.h"
#include "dialog/undo_history.h"
#include "effect/field_packing.h"
#include "effect/render_driver.h"
#include "effect/render_setup.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "presets/preset_blob.h"
#include "presets/settings_store.h"
#include "toolkit/element_registry.h"
#include "toolkit/j_selector.h"
#include "toolkit/j_slider.h"
#include "toolkit/progress_strip.h"
#include "toolkit/ui_context.h"

namespace lumendrift {
namespace {

// The strip's step total: the rows the render sweeps (height times passes) over this.
constexpr int32_t kStripSteps = 15;

const uint8_t* layoutOf(const SettingsStore& store) { return store.fieldLayout ? store.fieldLayout : kFieldLayout; }

// A field's value as the record holds it, for a field whose control is missing.
int32_t recordedValue(const uint8_t* record, int bit, int width) {
  int32_t value = 0;
  for (int j = 0; j < width; ++j)
    if (recordBit(record, bit + j)) value |= int32_t{1} << j;
  return value;
}

// At every poll row of the sweep: the strip's next step, then the dialog's input.
class PreviewPoll final : public RenderPoll {
 public:
  PreviewPoll(FilterDialogOwner& dialog, ProgressStrip* strip, int32_t stepTotal)
      : dialog_(dialog), strip_(strip), stepTotal_(stepTotal) {}

  PollDecision atPollRow(int32_t, int32_t) override {
    if (strip_) strip_->advance(stepTotal_);
    const InputPoll input = pollInput(dialog_);
    // Apply or Cancel ends the dialog at once: the render is given up the way a restart gives
    // it up, which leaves the effect's tables as the serial sweep would.
    if (input == InputPoll::close) closing_ = true;
    return {input == InputPoll::proceed ? PollDecision::proceed : PollDecision::restart};
  }
  bool closing() const { return closing_; }
  // Never a stop, and a render that starts over renders everything out of date anew.
  bool rendersAhead() const override { return true; }

 private:
  FilterDialogOwner& dialog_;
  ProgressStrip* strip_;
  int32_t stepTotal_;
  bool closing_ = false;
};

void switchPreviewOn(FilterDialogOwner& dialog) {
  JSelector* previewSwitch = dialog.elements.selectors[preview];
  if (!previewSwitch) return;
  previewSwitch->setValue(kPreviewSwitchOn);
  previewSwitch->redrawNow();
}

// The render's view of the pane: its reduced image, its destination, the host's mask.
void pointAtPane(RenderState& state, const FilterRun& run, const JPreview& pane) {
  state.planes = pane.planes;
  state.source = pane.sourceImage;
  state.destination = pane.outputImage;
  state.mask = run.image.mask ? pane.maskImage : nullptr;
  state.width = pane.imageWidth;
  state.height = pane.imageHeight;
  state.rowBytes = pane.paneWidth * pane.planes;
  state.destinationRowBytes = state.rowBytes;
  state.maskRowBytes = pane.paneWidth;
  state.scaleFactor = 1.0f;
}

}  // namespace

void syncFromDialog(FilterDialogOwner& dialog) {
  SettingsStore& store = dialog.store;
  EffectSettings& settings = dialog.renderState.settings;
  const size_t length = static_cast<size_t>(std::clamp<int32_t>(store.length, 0, kHistoryEntryBytes));
  int bit = kFieldStreamStart;
  for (const FieldLayoutPair pair : FieldLayoutView(layoutOf(store))) {
    if (pair.field >= kSettingsSlots) break;
    JElement* control = pair.field < kFieldCount ? dialog.elements.fields[pair.field] : nullptr;
    const int32_t value = control ? control->value() : recordedValue(store.current, bit, pair.width);
    settings[pair.field] = value;
    bit = packField(store.current, bit, pair.width, value);
    // After every field, as the record has always been written: the last one leaves the
    // checksum matching the final bytes.
    storeChecksum(store.current, presetChecksum(store.current, length));
    store.current[kFormatVersionByte] = store.formatVersion;
  }
}

namespace {

// Mouse messages the elements never take: the real controls' (the preset list's), the extra
// buttons', which the dialog itself turns into undo and redo, and the pane's views'.
bool leftForTheDialog(const FilterDialogOwner& dialog, WindowHandle window, const platform::Message& mouse) {
  return platform::isChildWindow(window, mouse.window) || mouse.message == WM_XBUTTONDOWN ||
         mouse.message == WM_XBUTTONUP || startsOrEndsPaneView(dialog, mouse.message, mouse.lParam);
}

// True when a control no longer shows the setting the render is rendering.
bool controlsMoved(const FilterDialogOwner& dialog) {
  for (int field = 0; field < kFieldCount; ++field)
    if (JElement* control = dialog.elements.fields[field];
        control && control->value() != dialog.renderState.settings[field])
      return true;
  return false;
}

}  // namespace

InputPoll pollInput(FilterDialogOwner& dialog) {
  UiContext* context = dialog.context;
  const JPreview* pane = dialog.elements.pane;
  if (!context || !pane || pane->imageLoaded == 0) return InputPoll::proceed;
  WindowHandle window = context->registry->window;
  // One mouse message a poll, in the order they came: one the elements never take stays queued
  // (and with it those behind it) for the dialog once the render is over.
  if (const auto mouse = platform::peekMessage(window, kFirstMouseMessage, kLastMouseMessage);
      mouse && !leftForTheDialog(dialog, window, *mouse)) {
    platform::takeMessage(window, kFirstMouseMessage, kLastMouseMessage);
    if (!context->dispatchMouse(window, mouse->message, mouse->wParam, mouse->lParam) &&
        mouse->message == WM_MOUSEWHEEL)
      onMouseWheel(window, dialog, mouse->wParam, mouse->lParam);
  }
  // Keys likewise: one that only moves the focused slider is taken now, any other waits.
  if (const auto key = platform::peekMessage(window, WM_KEYDOWN, WM_KEYDOWN);
      key && movesFocusedSlider(dialog, key->wParam)) {
    platform::takeMessage(window, WM_KEYDOWN, WM_KEYDOWN);
    onDialogKey(window, dialog, key->wParam, key->lParam);
  }
  // A render (this one, or the one it starts over as) reads the controls as they are, which
  // covers every slider and switch change notified so far; every other command stays for the
  // dialog, in its order.
  bool closing = false;
  std::vector<platform::Message> kept;
  while (const auto notification = platform::takeMessage(window, ELEMENT_NOTIFY, ELEMENT_NOTIFY)) {
    if (notification->wParam == kSliderCommand) continue;
    if (notification->wParam == kApplyCommand || notification->wParam == kCancelCommand) closing = true;
    kept.push_back(*notification);
  }
  for (const platform::Message& m : kept) platform::postMessage(m.window, m.message, m.wParam, m.lParam);
  if (closing) return InputPoll::close;
  return controlsMoved(dialog) ? InputPoll::restart : InputPoll::proceed;
}

int16_t render(FilterDialogOwner& dialog) { return renderPreview(dialog, effectTables()); }

int16_t renderPreview(FilterDialogOwner& dialog, EffectTables& tables) {
  JPreview* pane = dialog.elements.pane;
  if (!pane) return kRenderDone;
  RenderState& state = dialog.renderState;
  UndoHistory& history = dialog.undoHistory;
  state.passCount = std::max(state.passCount, 1);
  // A pane that failed its set-up, or asked before the host's image reached it, has nothing
  // to render; the working buffers come from the continue request.
  if (pane->failed || !pane->holdsImage() || !state.buffers.complete()) {
    history.historySuppress = 0;
    return kRenderDone;
  }
  // A render that started over has already overwritten part of the pane's buffer: it renders
  // to the end even when the setting went back to the one last rendered, without recording
  // that setting a second time.
  bool abandoned = false, repeatsLast = false;
  for (;;) {
    ProgressStrip* strip = dialog.progressStrip;
    if (strip) strip->advance(-1);
    if (dialog.reenablePreview) {
      switchPreviewOn(dialog);
      dialog.reenablePreview = 0;
    }
    syncFromDialog(dialog);
    repeatsLast = unchangedSinceRender(dialog);
    if (repeatsLast && !abandoned) {
      history.historySuppress = 0;
      return kRenderDone;
    }
    pane->hintState = static_cast<int32_t>(platform::tickCount());
    pointAtPane(state, dialog.run, *pane);
    setUpRender(state, tables);
    PreviewPoll poll(dialog, strip, pane->imageHeight * state.passCount / kStripSteps);
    if (sweepPasses(state, tables, kPreviewPollRows, poll).kind != PollDecision::restart) break;
    // The dialog is about to close: nothing is shown or recorded of a render given up.
    if (poll.closing()) return kRenderDone;
    abandoned = true;
  }
  pane->displayReady = 0;
  if (dialog.progressStrip && dialog.context)
    platform::setTimer(dialog.context->registry->window, kPreviewStripTimer, kPreviewStripMilliseconds);
  if (pane->imageLoaded == 1 && pane->renderRequest == 0) pane->redrawNow();
  if (repeatsLast) history.historySuppress = 1;
  recordRender(dialog);
  return kRenderDone;
}

}  // namespace lumendrift
