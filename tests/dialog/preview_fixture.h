// The preview side of the filter dialog on the portable backend: a host image in a filter
// record, the run's settings store and render state, and a dialog window whose registry holds
// the filter dialog's elements (kept by field in the dialog's owner record) with its preview
// pane, and the progress strip. A small message loop stands in for the dialog's
// procedure: paint passes, mouse input, and a preview render for every element notification.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dialog/filter_dialog_owner.h"
#include "dialog/j_preview.h"
#include "effect/render_state.h"
#include "effect/working_buffers.h"
#include "host/abi/filter_record.h"
#include "platform/portable/portable_ui.h"
#include "presets/preset_blob.h"
#include "presets/settings_store.h"
#include "toolkit/element_registry.h"
#include "toolkit/j_selector.h"
#include "toolkit/j_slider.h"
#include "toolkit/progress_strip.h"
#include "toolkit/ui_context.h"

namespace lumendrift::test {

namespace portable = platform::portable;

// A host image: interleaved pixels with smooth gradients, a bright disc, stripes and noise,
// and optionally a selection mask.
struct HostPicture {
  int32_t width = 0, height = 0, planes = 3;
  bool mask = false;
  float previewScale = 0;  // 0: as the continue request computes it
};

inline constexpr Rect kPaneRect{5, 21, 605, 621};
inline constexpr Rect kMeterRect{5, 625, 43, 640};

class PreviewDialog : public ::testing::Test {
 protected:
  void TearDown() override;

  // Makes the host record, store, state and dialog for the picture, the controls at the
  // setting `record`; the pane has not painted yet.
  void open(const HostPicture& picture, const PresetBlob& record);
  // The first paint pass: the pane reduces the host's image and renders it.
  void openAndShow(const HostPicture& picture, const PresetBlob& record);

  // Handles every queued message as the filter dialog would, until the queue is empty.
  void pump();
  void paintPass();
  // Drags the slider of `field` by dx pixels (button down on its knob, one move, button up),
  // through the toolkit's mouse dispatch; the notifications stay queued.
  void dragSlider(int field, int dx);
  // The mouse messages of such a drag, posted to the queue instead.
  void queueSliderDrag(int field, int dx);

  JSlider* slider(int field) const { return owner->elements.sliders[field]; }
  JSelector* selector(int field) const { return owner->elements.selectors[field]; }
  // The value of every field's control.
  EffectSettings controls() const;
  // The pane's bitmap as shown in the window: pane pixel (x, y).
  Colour shown(int x, int y) const { return portable::windowPixel(window, kPaneRect.left + x, kPaneRect.top + y); }
  std::vector<WParam> notifications();

  // A preview render whose result stays in the pane's buffer as rendered (not converted for
  // display): as when the pane's own paint renders.
  void renderUnshown();
  // That buffer's image rows, planes bytes per pixel.
  std::vector<uint8_t> paneOutput() const;
  // The reference renderer's render of the pane's reduced image (and mask) with the store's
  // current record, at factor 1 with the dialog open, on fresh tables.
  std::vector<uint8_t> referenceOutput() const;
  // The reference renderer's render of tight rows of the picture's planes (and a mask) with the
  // store's current record at `scale`, with the dialog open, on fresh tables.
  std::vector<uint8_t> referenceRender(const std::vector<uint8_t>& source, const std::vector<uint8_t>& mask,
                                       int32_t width, int32_t height, float scale) const;

  HostPicture picture;
  std::vector<uint8_t> input, output, maskBytes;
  FilterRecord host{};
  std::unique_ptr<SettingsStore> store;
  std::unique_ptr<RenderState> state;
  WorkingBufferSet buffers;
  std::unique_ptr<FilterRun> run;
  std::unique_ptr<FilterDialogOwner> owner;
  ElementRegistry registry;
  std::unique_ptr<UiContext> context;
  WindowHandle window = nullptr;
  JPreview* pane = nullptr;
  std::unique_ptr<ProgressStrip> strip;
};

// The sealed record of a built-in preset, by display name.
PresetBlob presetRecord(const char* name);

}  // namespace lumendrift::test
