// Runs whole renders: points the state at the pixels, sets up, and sweeps the passes row by
// row, stopping at poll rows to let the caller report progress, abort or start over.
#pragma once

#include <cstdint>

#include "effect/effect_tables.h"
#include "effect/render_state.h"

namespace lumendrift {

inline constexpr int16_t kRenderDone = 0;
inline constexpr int16_t kRenderAborted = -128;  // the host's userCanceledErr

// Rows from one poll to the next: a preview render polls for input every 16 rows, a final
// render asks the host's abort test every 32. The poll comes before the last row of each run
// of rows (rows 15, 31, ... in a preview).
inline constexpr int32_t kPreviewPollRows = 16;
inline constexpr int32_t kFinalPollRows = 32;

constexpr bool isPollRow(int32_t row, int32_t pollRows) { return row % pollRows == pollRows - 1; }

// What the caller decides at a poll row, before the row is rendered.
struct PollDecision {
  enum Kind { proceed, stop, restart } kind = proceed;
  int16_t result = kRenderDone;  // returned by the sweep when kind is stop
};

// Called on the render's own thread at every poll row, before the row is rendered.
class RenderPoll {
 public:
  virtual ~RenderPoll() = default;
  virtual PollDecision atPollRow(int32_t pass, int32_t row) = 0;
  // True when the rows after a poll row may already be rendering while the poll decides: the
  // poll never stops the render, and a render that starts over renders every out-of-date
  // cache anew (so the extra rows are overwritten before anything reads them).
  virtual bool rendersAhead() const { return false; }
};

// Sweeps passes 0 .. passCount - 1 over the state's image, polling every `pollRows` rows
// (kPreviewPollRows or kFinalPollRows). Returns the result of a stop, or restart when the caller
// asked to start over (the state then holds the position it reached), or proceed when every
// pass completed. The rows between two poll rows are shared by state.threads threads (0: one
// per processor), started and joined within the call; the poll, the buffers, flags and line
// sets are left exactly as the one-pixel-at-a-time sweep leaves them. When the poll renders
// ahead and the image is small, the workers go on with the rows after a poll row while the
// calling thread polls; at a restart the tables are put back as the serial sweep leaves them.
PollDecision sweepPasses(RenderState& state, EffectTables& tables, int32_t pollRows, RenderPoll& poll);

// The final render's host: the abort test and the progress bar.
class FinalRenderHost {
 public:
  virtual ~FinalRenderHost() = default;
  virtual bool abortRequested() = 0;
  virtual void reportProgress(int32_t done, int32_t total) = 0;
};

// The host's image as the final render reads and writes it.
struct HostImage {
  const uint8_t* source = nullptr;
  uint8_t* destination = nullptr;  // may be the source itself: the passes read it before they write
  const uint8_t* mask = nullptr;   // none when null
  int32_t planes = 3;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;
  int32_t maskRowBytes = 0;
  int32_t destinationRowBytes = 0;  // 0: the source's
};

// Fills the settings from a packed 64-byte record, walking FieldLayout.
void syncFromBlob(RenderState& state, const uint8_t* record);

// Points the state at the host's buffers and takes the image's geometry.
void pointAtImage(RenderState& state, const HostImage& image);

// The final render over the host's buffers: unpacks `record`, renders with the render factor
// `scaleFactor`, polls the abort test every kFinalPollRows rows and reports progress. Returns
// 0, or -128 at once when the host asked to stop. The state's buffers, run counter, dialog flag
// and thread count come from the caller; the host is only ever called on the calling thread.
int16_t renderFinal(RenderState& state, const uint8_t* record, const HostImage& image, float scaleFactor,
                    FinalRenderHost& host, EffectTables& tables = effectTables());

// Progress of the final render at a poll row: the bar restarts within every pass from a base
// that grows to nearly half the height.
int32_t finalProgress(int32_t pass, int32_t passCount, int32_t row, int32_t height);

}  // namespace lumendrift
