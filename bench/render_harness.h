// What the benchmark programs share: a picture to render, and timed renders of it by the
// engine (final and preview renders, single passes) and by the literal reference renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/effect_tables.h"
#include "effect/render_state.h"
#include "effect/working_buffers.h"
#include "presets/preset_blob.h"

namespace lumendrift::bench {

struct Picture {
  int32_t width = 0, height = 0, planes = 3;
  std::vector<uint8_t> pixels;  // interleaved, width * planes bytes per row
};

// A PNG, JPEG or TIFF file as three or four planes; exits with a message when it cannot.
Picture readPicture(const std::string& path);

// A deterministic picture with light and dark shapes, stripes and grain, when no file is given.
Picture syntheticPicture(int32_t width, int32_t height);

// Seconds on a monotonic clock.
double now();

// The processors this process may run on (what `taskset` leaves it), at least 1. The engine's
// thread count 0, one per processor, counts every processor of the machine instead, so a run
// pinned to a few cores passes this count explicitly.
int32_t processorsAvailable();

// Those processors as a list in taskset's form ("13,14", "0-14").
std::string availableProcessorList();

// One picture with its own working buffers, tables and render state, rendered again and again.
// Every render starts from fresh tables, so that every pass does its work.
class RenderBench {
 public:
  explicit RenderBench(Picture picture);

  const Picture& picture() const { return picture_; }

  // The final render (polls every 32 rows) with render factor `scaleFactor`; seconds.
  double finalRender(const PresetBlob& record, float scaleFactor, int32_t threads);

  // The preview render: the sweep with the dialog open, polls every 16 rows, render factor 1.
  // `again`: as after a slider moved, with the tables of the render before (the tabulated tone
  // steps kept) but both line sets out of date. `ahead`: the workers render on past each poll
  // row while the poll decides, as the dialog's preview lets them.
  double previewRender(const PresetBlob& record, int32_t threads, bool again = false, bool ahead = false);

  // The reference's pixel steps on every `rowStep`-th row of every pass (all rows when 1),
  // with the image's geometry and tables, scaled up by rowStep: an estimate of its whole
  // render that keeps the share of rows near the borders.
  double referenceRender(const PresetBlob& record, float scaleFactor, bool preview, int32_t rowStep);

  // Readies the state for `pass` after a complete render, then renders that pass alone.
  void prepareForPass(const PresetBlob& record, float scaleFactor);
  double singlePass(int32_t pass, int32_t threads);

  // The set-up alone, kernels included.
  double setUp(const PresetBlob& record, float scaleFactor);

 private:
  void point(const PresetBlob& record, float scaleFactor, bool preview, bool freshTables = true);

  Picture picture_;
  std::vector<uint8_t> output_;
  WorkingBufferSet buffers_;
  std::unique_ptr<EffectTables> tables_;
  std::unique_ptr<RenderState> state_;
};

// The record of a built-in preset by display name; exits when there is none.
PresetBlob presetRecord(const std::string& name);

double median(std::vector<double> values);

// Takes "--picture=FILE" out of the arguments (before the benchmark library reads them) and
// returns FILE, or "" without one.
std::string takePictureArgument(int& argc, char** argv);

}  // namespace lumendrift::bench
