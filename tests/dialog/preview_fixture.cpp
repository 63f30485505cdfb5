/*
 * Builds a complete filter dialog in memory and drives it without a host or a running message
 * loop. Opening makes a synthetic picture, then a chain of store, render state, run, owner,
 * context and elements, each resting on the ones before it, and teardown releases them roughly in
 * reverse. Input reaches the controls either straight through the mouse dispatch or through the
 * queue that the pump empties, and the renders it triggers read the controls and fill the pane's
 * buffers. For comparison, a reference render of the same store record runs on state and tables of
 * its own.
 */
#include "preview_fixture.h"

#include <algorithm>
#include <cstring>

#include "dialog/filter_dialog.h"
#include "dialog/preview_render.h"
#include "dialog/undo_history.h"
#include "effect/effect_tables.h"
#include "effect/field_packing.h"
#include "effect/pass_table.h"
#include "effect/render_setup.h"
#include "platform/portable/registry_store.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "presets/builtin_presets.h"
#include "reference_renderer.h"

namespace lumendrift::test {
namespace {

// The dialog setup receives this rectangle by address; at namespace scope it outlives every
// context made from it.
constexpr Rect kHintLine{55, 626, 505, 640};
constexpr Rect kStripRect{5, 8, 545, 8};

InstanceHandle pictureLessModule() {
  // The static is initialised on the first call only, so every dialog in the process shares one
  // module handle.
  static InstanceHandle module = [] {
    portable::ModuleDescription description;
    description.fileName = "C:\\Hosts\\Plug-ins\\Kestborn\\Lumendrift.8bf";
    return portable::createModule(description);
  }();
  return module;
}

// One byte of the synthetic picture. It depends on the position and on how many samples came
// before, because each call steps `noise`; the same size and visiting order therefore give the
// same picture.
uint8_t sample(int32_t x, int32_t y, int32_t plane, uint32_t& noise) {
  noise = noise * 1664525u + 1013904223u;
  // Jitter runs from -12 to 12. The shift skips the low bits, which have short periods in a
  // generator of this kind.
  const int32_t jitter = static_cast<int32_t>((noise >> 8) % 25) - 12;
  const int32_t dx = x % 97 - 40, dy = y % 89 - 44;
  const bool disc = dx * dx + dy * dy < 600;
  const bool stripe = ((x + 2 * y) / 7) % 5 == 0;
  int32_t v = plane == 0 ? x * 3 : plane == 1 ? y * 2 : plane == 2 ? 90 + (x * y) % 70 : 60 + (x + y) % 190;
  // Disc and stripes leave a fourth plane alone. Where both apply, the disc's 240, 210 and 180
  // drop to 80, 70 and 60.
  if (disc && plane < 3) v = 240 - plane * 30;
  if (stripe && plane < 3) v /= 3;
  // The ramps wrap before the jitter is added: in plane 0, x = 85 gives 255 and x = 86 gives 258 %
  // 256 = 2. The clamp then keeps jitter from wrapping a value near 0 or 255.
  return static_cast<uint8_t>(std::clamp(v % 256 + jitter, 0, 255));
}

// Lets the reference render run to its end, since a stopped one would leave part of the output at
// zero.
class NoAbort final : public FinalRenderHost {
 public:
  bool abortRequested() override { return false; }
  void reportProgress(int32_t, int32_t) override {}
};

// Rows of a pane buffer (paneWidth pixels apart), cut to the image.
std::vector<uint8_t> imageRows(const uint8_t* buffer, const JPreview& pane, int32_t bytesPerPixel) {
  const size_t row = size_t(pane.imageWidth) * bytesPerPixel;
  std::vector<uint8_t> rows(row * size_t(pane.imageHeight));
  for (int32_t y = 0; y < pane.imageHeight; ++y)
    std::copy_n(buffer + size_t(y) * pane.paneWidth * bytesPerPixel, row, rows.begin() + row * y);
  return rows;
}

}  // namespace

// The lookup's result is dereferenced unchecked, so the name must be that of a built-in preset.
PresetBlob presetRecord(const char* name) { return builtinPresetBlob(*findBuiltinPreset(name)); }

void PreviewDialog::open(const HostPicture& p, const PresetBlob& record) {
  ASSERT_TRUE(useRegistryDatabase(":memory:"));
  portable::clearQueue();
  // A fresh module's process-wide state: nothing rendered, nothing recorded.
  effectTables() = EffectTables();

  picture = p;
  const size_t rowBytes = size_t(p.width) * size_t(p.planes);
  input.assign(rowBytes * size_t(p.height), 0);
  output.assign(input.size(), 0x5A);
  // The seed is fixed on every call, so reopening with the same size and planes reproduces the
  // same bytes.
  uint32_t noise = 3;
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x)
      for (int32_t c = 0; c < p.planes; ++c)
        input[size_t(y) * rowBytes + size_t(x) * p.planes + c] = sample(x, y, c, noise);
  if (p.mask) {
    maskBytes.assign(size_t(p.width) * size_t(p.height), 0);
    for (int32_t y = 0; y < p.height; ++y)
      for (int32_t x = 0; x < p.width; ++x)
        maskBytes[size_t(y) * p.width + x] = static_cast<uint8_t>((x * 5 + y * 3) & 0xFF);
  }
  host = FilterRecord{};
  host.imageSize = {static_cast<int16_t>(p.height), static_cast<int16_t>(p.width)};
  host.planes = static_cast<int16_t>(p.planes);
  host.inData = input.data();
  host.inRowBytes = static_cast<int32_t>(rowBytes);
  host.outData = output.data();
  host.outRowBytes = static_cast<int32_t>(rowBytes);
  host.haveMask = p.mask;
  host.maskData = p.mask ? maskBytes.data() : nullptr;
  host.maskRowBytes = p.width;

  store = std::make_unique<SettingsStore>("", kProductTag, kFormatVersion, kFieldLayout, 64);
  // The record must be in place before unpackFields reads it into the render state below.
  std::memcpy(store->current, record.data(), kPresetLength);

  state = std::make_unique<RenderState>();
  state->passCount = kPassCount;
  state->runCounter = 1;
  state->dialogOpen = true;
  // A preview never renders more than the pane holds.
  ASSERT_TRUE(buffers.allocate(kPaneRect.width(), kPaneRect.height()));
  state->buffers = buffers.views();
  unpackFields(store->current, state->settings);

  // The run works on this fixture's store and state, not on its own, which is how tests see a
  // render's settings in `state` and `store`. Both must outlive it.
  run = std::make_unique<FilterRun>(
      FilterRun{.store = *store,
                .renderState = *state,
                .image = HostImage{.source = input.data(),
                                   .destination = output.data(),
                                   .mask = p.mask ? maskBytes.data() : nullptr,
                                   .planes = p.planes,
                                   .width = p.width,
                                   .height = p.height,
                                   .rowBytes = static_cast<int32_t>(rowBytes),
                                   .maskRowBytes = p.width,
                                   .destinationRowBytes = static_cast<int32_t>(rowBytes)},
                .renderPlanes = p.planes,
                .previewScale = p.previewScale > 0 ? p.previewScale : renderScaleFor(p.width, p.height),
                .dialogWanted = false,
                .noSelectionBack = 2,
                .moduleInstance = pictureLessModule(),
                .hostWindow = nullptr,
                .hooks = {}});
  owner = std::make_unique<FilterDialogOwner>(*run);
  window = portable::createTestWindow(905, 643, {40, 30});
  context = std::make_unique<UiContext>(&registry, pictureLessModule(), owner.get());
  context->setUpDialog(window, 117, 120, &kHintLine);
  // The elements and the strip are created while the registry holds the window's surface; it is
  // released and cleared once both exist.
  registry.currentSurface = platform::windowSurface(window);
  owner->elements = createFilterDialogElements(registry);
  pane = owner->elements.pane;
  ASSERT_NE(pane, nullptr);
  strip = std::make_unique<ProgressStrip>(&registry, kStripRect, 130);
  owner->progressStrip = strip.get();
  platform::releaseWindowSurface(window, registry.currentSurface);
  registry.currentSurface = nullptr;
  // Comes last because it needs the elements stored in the owner; it puts them at the settings of
  // the record.
  setAllControls(*owner);
}

void PreviewDialog::openAndShow(const HostPicture& p, const PresetBlob& record) {
  open(p, record);
  paintPass();
  pump();
}

// Some tests call this themselves at the end of a loop pass and the framework calls it again, so
// each step must accept members already released. The owner drops its strip pointer before the
// strip goes, and the context goes before the window and the owner it was given.
void PreviewDialog::TearDown() {
  if (owner) owner->progressStrip = nullptr;
  strip.reset();
  if (context) context->tearDown();
  context.reset();
  if (window) portable::destroyWindow(window);
  window = nullptr;
  owner.reset();
  run.reset();
  state.reset();
  store.reset();
  portable::clearQueue();
}

void PreviewDialog::paintPass() {
  // A null rectangle marks the whole window, so the pass repaints everything and not just what
  // changed.
  platform::invalidateRect(window, nullptr, false);
  context->beginPaint();
  context->paintAll();
  context->endPaint();
}

void PreviewDialog::pump() {
  // The bound turns messages that keep producing messages into a failure. The empty queue must be
  // seen within 10000 takes, so at most 9999 messages can be handled.
  for (int handled = 0; handled < 10000; ++handled) {
    const auto m = platform::takeMessage(window, 0, 0xFFFFFFFFu);
    if (!m) return;
    if (m->message == WM_PAINT) {
      paintPass();
    } else if (m->message == ELEMENT_NOTIFY) {
      // Any notification renders, whatever its command. A result of 0 sets the flag that makes the
      // next render switch the preview back on.
      if (render(*owner) == 0) owner->reenablePreview = 1;
    } else if (m->message == WM_TIMER) {
      strip->advance(-1);
      // A window timer repeats until it is killed; this one is to act once per render.
      platform::killTimer(window, kPreviewStripTimer);
    } else {
      context->dispatchMouse(window, m->message, m->wParam, m->lParam);
    }
  }
  FAIL() << "the dialog's queue never ran empty";
}

void PreviewDialog::dragSlider(int field, int dx) {
  const JSlider& s = *slider(field);
  // The start point is taken before the first message, because the knob moves during the drag.
  // With the knob at 40 and dx = 10, the press lands at track offset 40 and the release at 50.
  const int x = s.trackRect.left + s.knobX, y = s.trackRect.top;
  context->dispatchMouse(window, WM_LBUTTONDOWN, MK_LBUTTON, packPoint(x, y));
  context->dispatchMouse(window, WM_MOUSEMOVE, MK_LBUTTON, packPoint(x + dx, y));
  context->dispatchMouse(window, WM_LBUTTONUP, 0, packPoint(x + dx, y));
}

void PreviewDialog::queueSliderDrag(int field, int dx) {
  const JSlider& s = *slider(field);
  // The point is fixed now, not when the messages are taken, so the knob must not move in between
  // or the press misses it.
  const int x = s.trackRect.left + s.knobX, y = s.trackRect.top;
  platform::postMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, packPoint(x, y));
  platform::postMessage(window, WM_MOUSEMOVE, MK_LBUTTON, packPoint(x + dx, y));
  platform::postMessage(window, WM_LBUTTONUP, 0, packPoint(x + dx, y));
}

EffectSettings PreviewDialog::controls() const {
  EffectSettings settings;
  // Every field needs its control here; a null entry is not skipped.
  for (int field = 0; field < kFieldCount; ++field) settings[field] = owner->elements.fields[field]->value();
  return settings;
}

// Takes only element notifications, in queue order, and leaves other messages waiting. They are
// removed, so a second call returns nothing new.
std::vector<WParam> PreviewDialog::notifications() {
  std::vector<WParam> commands;
  while (auto m = platform::takeMessage(window, ELEMENT_NOTIFY, ELEMENT_NOTIFY)) commands.push_back(m->wParam);
  return commands;
}

}  // namespace lumendrift::test

namespace lumendrift::test {

void PreviewDialog::renderUnshown() {
  // The request is set only around this render, so later renders convert for display again.
  pane->renderRequest = 1;
  render(*owner);
  pane->renderRequest = 0;
}

std::vector<uint8_t> PreviewDialog::paneOutput() const { return imageRows(pane->outputImage, *pane, picture.planes); }

std::vector<uint8_t> PreviewDialog::referenceOutput() const {
  std::vector<uint8_t> source = imageRows(pane->sourceImage, *pane, picture.planes);
  // The mask has one byte per pixel whatever the picture's planes; an empty vector tells
  // referenceRender there is none.
  std::vector<uint8_t> mask = picture.mask ? imageRows(pane->maskImage, *pane, 1) : std::vector<uint8_t>{};
  return referenceRender(source, mask, pane->imageWidth, pane->imageHeight, 1.0f);
}

std::vector<uint8_t> PreviewDialog::referenceRender(const std::vector<uint8_t>& source,
                                                    const std::vector<uint8_t>& mask, int32_t width, int32_t height,
                                                    float scale) const {
  std::vector<uint8_t> out(source.size(), 0);
  auto tables = std::make_unique<EffectTables>();
  auto reference = std::make_unique<RenderState>();
  WorkingBufferSet referenceBuffers;
  // At least one pixel each way, so an empty image still gets buffers. EXPECT is used because
  // ASSERT cannot return from a function with a result.
  EXPECT_TRUE(referenceBuffers.allocate(std::max(width, 1), std::max(height, 1)));
  reference->buffers = referenceBuffers.views();
  // Both renders must start from the same counter for their outputs to be comparable.
  reference->runCounter = state->runCounter;
  reference->dialogOpen = true;
  reference->passCount = kPassCount;
  const HostImage image{source.data(),          out.data(), mask.empty() ? nullptr : mask.data(),
                        picture.planes,         width,      height,
                        width * picture.planes, width};
  NoAbort host;
  reference::renderFinal(*reference, store->current, image, scale, host, *tables);
  return out;
}

}  // namespace lumendrift::test
