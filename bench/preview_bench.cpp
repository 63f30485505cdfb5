// Google Benchmark program for the preview the filter dialog shows: the latency of a preview
// render of every built-in preset with one thread and with every processor, and the time from
// the mouse move that drags a slider to the pane redrawn with the new setting. The dialog runs
// on the portable backend with its real elements; the pane's picture is a 1200 x 1200 one
// (reduced to 600 x 600 as a host's image is) unless a file is given.
//
//   preview_bench [--picture=FILE] [benchmark flags]

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "dialog/filter_dialog.h"
#include "dialog/filter_dialog_owner.h"
#include "dialog/j_preview.h"
#include "dialog/preview_render.h"
#include "dialog/undo_history.h"
#include "effect/effect_tables.h"
#include "effect/field_packing.h"
#include "effect/pass_table.h"
#include "effect/render_setup.h"
#include "effect/render_workers.h"
#include "host/abi/filter_record.h"
#include "platform/portable/portable_ui.h"
#include "platform/portable/registry_store.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "presets/builtin_presets.h"
#include "presets/settings_store.h"
#include "render_harness.h"
#include "toolkit/j_slider.h"
#include "toolkit/ui_context.h"

namespace lumendrift::bench {
namespace {

namespace portable = platform::portable;

std::string picturePath;

// The filter dialog's preview side around one host picture: the run's store and render state,
// the dialog's elements with its pane, and the dialog's handling of a slider's notification.
class PreviewRig {
 public:
  explicit PreviewRig(Picture picture) : picture_(std::move(picture)) {
    if (!useRegistryDatabase(":memory:")) std::exit(1);
    output_.assign(picture_.pixels.size(), 0);
    host_.imageSize = {static_cast<int16_t>(picture_.height), static_cast<int16_t>(picture_.width)};
    host_.planes = static_cast<int16_t>(picture_.planes);
    host_.inData = picture_.pixels.data();
    host_.inRowBytes = picture_.width * picture_.planes;
    host_.outData = output_.data();
    host_.outRowBytes = host_.inRowBytes;
    store_ = std::make_unique<SettingsStore>("", kProductTag, kFormatVersion, kFieldLayout, 64);
    state_ = std::make_unique<RenderState>();
    state_->passCount = kPassCount;
    state_->runCounter = 1;
    state_->dialogOpen = true;
    if (!buffers_.allocate(picture_.width, picture_.height)) std::exit(1);
    state_->buffers = buffers_.views();

    run_ = std::make_unique<FilterRun>(FilterRun{.store = *store_,
                                                 .renderState = *state_,
                                                 .image = {.source = picture_.pixels.data(),
                                                           .destination = output_.data(),
                                                           .mask = nullptr,
                                                           .planes = picture_.planes,
                                                           .width = picture_.width,
                                                           .height = picture_.height,
                                                           .rowBytes = host_.inRowBytes,
                                                           .maskRowBytes = 0,
                                                           .destinationRowBytes = host_.outRowBytes},
                                                 .renderPlanes = picture_.planes,
                                                 .previewScale = renderScaleFor(picture_.width, picture_.height),
                                                 .dialogWanted = false,
                                                 .noSelectionBack = 2,
                                                 .moduleInstance = nullptr,
                                                 .hostWindow = nullptr,
                                                 .hooks = {}});
    owner_ = std::make_unique<FilterDialogOwner>(*run_);
    window_ = portable::createTestWindow(905, 643);
    context_ = std::make_unique<UiContext>(&registry_, portable::createModule({}), owner_.get());
    const Rect hintLine{55, 626, 505, 640};
    context_->setUpDialog(window_, 117, 120, &hintLine);
    registry_.currentSurface = platform::windowSurface(window_);
    owner_->elements = createFilterDialogElements(registry_);
    platform::releaseWindowSurface(window_, registry_.currentSurface);
    registry_.currentSurface = nullptr;
    pane_ = owner_->elements.pane;
    // The first paint: the host's image reduced into the pane, and its first render.
    platform::invalidateRect(window_, nullptr, false);
    context_->beginPaint();
    context_->paintAll();
    context_->endPaint();
    portable::clearQueue();
  }

  ~PreviewRig() {
    context_->tearDown();
    portable::destroyWindow(window_);
  }

  // The controls at the preset's setting; every render from then on uses `threads`.
  void load(const PresetBlob& record, int32_t threads) {
    std::memcpy(store_->current, record.data(), kPresetLength);
    unpackFields(store_->current, state_->settings);
    setAllControls(*owner_);
    state_->threads = threads;
    render(*owner_);
  }

  // A control moved by one step and the dialog's render of it, with the pane redrawn: both
  // line sets out of date when the field enters both change keys. Seconds.
  double moveAndRender(int field) {
    JSlider& slider = *owner_->elements.sliders[field];
    slider.setPosition(slider.knobX + (slider.knobX < 50 ? 1 : -1));
    const double start = now();
    render(*owner_);
    return now() - start;
  }

  // A drag of the slider by one pixel through the toolkit's mouse dispatch, then the dialog's
  // handling of its notification: the render and the pane redrawn. Seconds from the move.
  double dragAndRender(int field) {
    JSlider& slider = *owner_->elements.sliders[field];
    const int x = slider.trackRect.left + slider.knobX, y = slider.trackRect.top;
    const int to = x + (slider.knobX < 50 ? 1 : -1);
    context_->dispatchMouse(window_, WM_LBUTTONDOWN, MK_LBUTTON, packPoint(x, y));
    const double start = now();
    context_->dispatchMouse(window_, WM_MOUSEMOVE, MK_LBUTTON, packPoint(to, y));
    while (auto m = platform::takeMessage(window_, ELEMENT_NOTIFY, ELEMENT_NOTIFY))
      if (render(*owner_) == 0) owner_->reenablePreview = 1;
    const double seconds = now() - start;
    context_->dispatchMouse(window_, WM_LBUTTONUP, 0, packPoint(to, y));
    portable::clearQueue();
    return seconds;
  }

 private:
  Picture picture_;
  std::vector<uint8_t> output_;
  FilterRecord host_{};
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<RenderState> state_;
  WorkingBufferSet buffers_;
  std::unique_ptr<FilterRun> run_;
  std::unique_ptr<FilterDialogOwner> owner_;
  ElementRegistry registry_;
  std::unique_ptr<UiContext> context_;
  WindowHandle window_ = nullptr;
  JPreview* pane_ = nullptr;
};

PreviewRig& rig() {
  static PreviewRig instance(picturePath.empty() ? syntheticPicture(1200, 1200) : readPicture(picturePath));
  return instance;
}

int32_t threadsArg(int64_t arg) { return arg == 0 ? renderThreadCount(0) : static_cast<int32_t>(arg); }

void previewLatency(benchmark::State& state) {
  const BuiltinPreset& preset = builtinPresets()[size_t(state.range(0))];
  rig().load(builtinPresetBlob(preset), threadsArg(state.range(1)));
  for (auto _ : state) state.SetIterationTime(rig().moveAndRender(sharpness1));
  state.SetLabel(std::string(preset.displayName));
}

constexpr Field kDraggedSliders[] = {sharpness1, radius2, brightness};

void sliderToPane(benchmark::State& state) {
  const Field field = kDraggedSliders[state.range(0)];
  rig().load(presetRecord("Neon Light"), threadsArg(state.range(1)));
  for (auto _ : state) state.SetIterationTime(rig().dragAndRender(field));
  state.SetLabel(std::string("Neon Light, ") + std::string(fieldName(field)));
}

// Thread count 0 stands for every processor.
void presetsAndThreads(benchmark::internal::Benchmark* b) {
  for (int64_t preset = 0; preset < int64_t(builtinPresets().size()); ++preset)
    for (int64_t threads : {1, 0}) b->Args({preset, threads});
}

void slidersAndThreads(benchmark::internal::Benchmark* b) {
  for (int64_t slider = 0; slider < int64_t(std::size(kDraggedSliders)); ++slider)
    for (int64_t threads : {1, 0}) b->Args({slider, threads});
}

BENCHMARK(previewLatency)
    ->Apply(presetsAndThreads)
    ->ArgNames({"preset", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sliderToPane)
    ->Apply(slidersAndThreads)
    ->ArgNames({"slider", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumendrift::bench

int main(int argc, char** argv) {
  lumendrift::bench::picturePath = lumendrift::bench::takePictureArgument(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
