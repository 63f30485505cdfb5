// The trace pass of a line set (pass 4 or 8) over pixel ranges, for several workers at once:
// every pixel's chord sums, traced colour, contrast and tone step, stored in the line set's
// result. Pixels near the image's edges read clamped copies of the columns beyond the edge
// (edge strips), so that they too take the vector path with contiguous samples.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/line_set.h"
#include "effect/render_state.h"
#include "effect/render_workers.h"
#include "effect/tone_table.h"
#include "effect/trace_vector_loops.h"

namespace lumendrift {

// The traced colour and contrast a pixel leaves in its line set.
struct TracedPixel {
  int32_t red = 0, green = 0, blue = 0, contrast = 0;
};

class TracePass {
 public:
  // `result8` (line set 1) or `result16` (line set 2) receives the toned result, from `tone`
  // prepared for the line set's depth, mode and scale. Rows are prepared at most `maxRows` at a
  // time; `workers` is the number of workers that may trace at once.
  TracePass(const RenderState& state, const LineSet& lineSet, const ToneTable& tone, uint8_t* result8,
            uint16_t* result16, int32_t workers, int32_t maxRows);

  // Fills the edge strips for rows [firstRow, endRow): on the sweep's thread, before any
  // worker traces those rows.
  void prepareRows(int32_t firstRow, int32_t endRow);
  // The same for every row of the image at once, the rows shared by the workers; for a pass
  // whose strips hold every row (`maxRows` at least the height).
  void prepareAllRows(RenderWorkers& workers);

  // Traces the row-major pixels [first, end) on worker `worker`; `last` receives the state that
  // pixel end - 1 leaves in the line set. Workers may trace disjoint ranges at the same time.
  void tracePixels(int64_t first, int64_t end, int32_t worker, TracedPixel& last);

  // Whether blocks of `rows` rows are better split by columns than by row-major ranges (the
  // samples of wide images then stay in the cache).
  bool prefersColumns(int32_t rows) const;

  // Traces columns [x0, x1) of rows [firstRow, endRow), tile by tile; `last` receives the
  // state of the bottom right pixel.
  void traceColumns(int32_t firstRow, int32_t endRow, int32_t x0, int32_t x1, int32_t worker, TracedPixel& last);

 private:
  struct Strip {
    int32_t origin = 0;                  // image column of strip column 0
    int32_t width = 0;                   // strip columns
    int32_t lanesFrom = 0, lanesTo = 0;  // the image columns it serves
    int32_t validFrom = 0, validTo = 0;  // the columns whose every sample lies in the strip
    std::vector<uint16_t> guide;         // rows of `width` columns, row r at (r % ring) x width
    std::vector<uint16_t> detail;        // the same with three channels, and one spare element
  };
  struct Scratch {
    std::vector<int32_t> rowEntries;       // sample entries of the current row and region
    std::vector<int32_t> interiorEntries;  // those of rows no tap leaves vertically
    bool interiorReady = false;
    alignas(32) DirectionSums sums;
    LaneSummary summary;
  };
  // A stretch of lanes served by one memory layout.
  struct Region {
    const uint16_t* guide;
    const uint16_t* detail;
    const int32_t* entries;
    int32_t validFrom, validTo;
    bool wideReads;
    bool runReads;  // reads up to kColourRunReach elements from any sample stay in the buffer
  };

  void prepareLayout(int32_t workers, int32_t maxRows);
  void tracePiece(int32_t y, int32_t x0, int32_t x1, int32_t worker, TracedPixel& pixel);
  void traceRowPiece(int32_t y, int32_t x0, int32_t x1, Scratch& scratch, TracedPixel& last);
  void traceLanes(const Region& region, int32_t y, int32_t from, int32_t to, Scratch& scratch, TracedPixel& last);
  void store(int64_t pixel, const int32_t traced[3], int32_t contrast, TracedPixel& last);
  void centreEntries(int32_t y, std::vector<int32_t>& entries) const;
  void stripEntries(const Strip& strip, int32_t y, std::vector<int32_t>& entries) const;
  void fillStripRow(Strip& strip, int32_t row);
  void traceLiteral(int64_t pixel, TracedPixel& last);
  int32_t clampRow(int32_t row) const { return row < 0 ? 0 : row >= height_ ? height_ - 1 : row; }

  const uint16_t* guide_;
  const uint16_t* detail_;
  int32_t width_, height_;
  const LineSet& lineSet_;
  const ToneTable& tone_;
  uint8_t* result8_;
  uint16_t* result16_;
  bool tracing_;  // radius not 0
  bool literal_;  // the table does not match the image: the literal per-pixel path
  DirectionTaps taps_;
  const TraceVectorLoops& loops_;
  int32_t centreFrom_ = 0, centreTo_ = 0;  // columns read straight from the image
  std::vector<Strip> strips_;
  int32_t ringRows_ = 1;
  int32_t ringLow_ = 0, ringHigh_ = -1;  // image rows the strips hold
  std::vector<Scratch> scratch_;
};

}  // namespace lumendrift
