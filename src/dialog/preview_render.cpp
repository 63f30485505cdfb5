#include "dialog/preview_render.h"

#include <algorithm>

#include "dialog/filter_dialog_owner.h"
#include "dialog/j_preview.h"
#include "dialog/undo_history.h"
#include "effect/field_packing.h"
#include "effect/render_driver.h"
#include "effect/render_setup.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "presets/preset_blob.h"
#include "presets/settings_store.h"
#include "toolkit/element_registry.h"
#include "toolkit/progress_strip.h"
#include "toolkit/ui_context.h"

namespace lumendrift {

int32_t reenablePreview = 1;

namespace {

// The strip's step total: the rows the render sweeps (height times passes) over this.
constexpr int32_t kStripSteps = 15;

UiContext* dialogContext(const SettingsStore& store) { return store.dialog ? store.dialog->context : nullptr; }

ProgressStrip* progressStripOf(const SettingsStore& store) {
  return store.dialog ? store.dialog->progressStrip : nullptr;
}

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
  PreviewPoll(RenderState& state, ProgressStrip* strip, int32_t stepTotal)
      : state_(state), strip_(strip), stepTotal_(stepTotal) {}

  PollDecision atPollRow(int32_t, int32_t) override {
    if (strip_) strip_->advance(stepTotal_);
    return {pollInput(state_) == 1 ? PollDecision::restart : PollDecision::proceed};
  }
  // Never a stop, and a render that starts over renders everything out of date anew.
  bool rendersAhead() const override { return true; }

 private:
  RenderState& state_;
  ProgressStrip* strip_;
  int32_t stepTotal_;
};

void switchPreviewOn(UiContext* context) {
  if (!context || context->registry->count <= kPreviewSwitchIndex) return;
  JElement* previewSwitch = context->registry->elements[kPreviewSwitchIndex];
  previewSwitch->setValue(kPreviewSwitchOn);
  previewSwitch->redrawNow();
}

// The render's view of the pane: its reduced image, its destination, the host's mask.
void pointAtPane(RenderState& state, const SettingsStore& store, const JPreview& pane) {
  state.planes = pane.planes;
  state.source = pane.sourceImage;
  state.destination = pane.outputImage;
  state.mask = store.host && store.host->haveMask ? pane.maskImage : nullptr;
  state.width = pane.imageWidth;
  state.height = pane.imageHeight;
  state.rowBytes = pane.paneWidth * pane.planes;
  state.maskRowBytes = pane.paneWidth;
  state.scaleFactor = 1.0f;
}

}  // namespace

void syncFromDialog(RenderState& state) {
  SettingsStore* store = state.store;
  if (!store) return;
  const uint8_t* layout = layoutOf(*store);
  UiContext* context = dialogContext(*store);
  if (!context) {
    unpackFields(store->current, state.settings, layout);
    return;
  }
  const ElementRegistry& registry = *context->registry;
  const size_t length = static_cast<size_t>(std::clamp<int32_t>(store->length, 0, kHistoryEntryBytes));
  int bit = kFieldStreamStart;
  for (const FieldLayoutPair pair : FieldLayoutView(layout)) {
    if (pair.field >= kSettingsSlots) break;
    const int32_t value = pair.field < registry.count ? registry.elements[pair.field]->value()
                                                      : recordedValue(store->current, bit, pair.width);
    state.settings[pair.field] = value;
    bit = packField(store->current, bit, pair.width, value);
    // After every field, as the record has always been written: the last one leaves the
    // checksum matching the final bytes.
    storeChecksum(store->current, presetChecksum(store->current, length));
    store->current[kFormatVersionByte] = store->formatVersion;
  }
}

int32_t pollInput(RenderState& state) {
  if (!state.store) return 0;
  UiContext* context = dialogContext(*state.store);
  const JPreview* pane = previewPaneOf(*state.store);
  if (!context || !pane || pane->imageLoaded == 0) return 0;
  WindowHandle window = context->registry->window;
  if (const auto mouse = platform::takeMessage(window, kFirstMouseMessage, kLastMouseMessage)) {
    // A message for one of the dialog's real controls (the preset list) is not the
    // elements'; it is dropped like one that no element wanted.
    if (!platform::isChildWindow(window, mouse->window) &&
        context->dispatchMouse(window, mouse->message, mouse->wParam, mouse->lParam))
      return 1;
  }
  // The render covers what a pending notification asks for.
  platform::takeMessage(window, ELEMENT_NOTIFY, ELEMENT_NOTIFY);
  return 0;
}

int16_t render(RenderState& state) { return renderPreview(state, effectTables()); }

int16_t renderPreview(RenderState& state, EffectTables& tables) {
  SettingsStore* store = state.store;
  JPreview* pane = store ? previewPaneOf(*store) : nullptr;
  if (!pane) return kRenderDone;
  state.passCount = std::max(state.passCount, 1);
  // A pane that failed its set-up, or asked before the host's image reached it, has nothing
  // to render; the working buffers come from the continue request.
  if (pane->failed || !pane->holdsImage() || !state.buffers.complete()) {
    historySuppress = 0;
    return kRenderDone;
  }
  UiContext* context = dialogContext(*store);
  // A render that started over has already overwritten part of the pane's buffer: it renders
  // to the end even when the setting went back to the one last rendered, without recording
  // that setting a second time.
  bool abandoned = false, repeatsLast = false;
  for (;;) {
    ProgressStrip* strip = progressStripOf(*store);
    if (strip) strip->advance(-1);
    if (reenablePreview) {
      switchPreviewOn(context);
      reenablePreview = 0;
    }
    syncFromDialog(state);
    repeatsLast = unchangedSinceRender(state);
    if (repeatsLast && !abandoned) {
      historySuppress = 0;
      return kRenderDone;
    }
    pane->hintState = static_cast<int32_t>(platform::tickCount());
    pointAtPane(state, *store, *pane);
    setUpRender(state, tables);
    syncFromDialog(state);
    PreviewPoll poll(state, strip, pane->imageHeight * state.passCount / kStripSteps);
    if (sweepPasses(state, tables, kPreviewPollRows, poll).kind != PollDecision::restart) break;
    abandoned = true;
  }
  pane->displayReady = 0;
  if (progressStripOf(*store) && context)
    platform::setTimer(context->registry->window, kPreviewStripTimer, kPreviewStripMilliseconds);
  if (pane->imageLoaded == 1 && pane->renderRequest == 0) pane->redrawNow();
  if (repeatsLast) historySuppress = 1;
  recordRender(state);
  return kRenderDone;
}

}  // namespace lumendrift
