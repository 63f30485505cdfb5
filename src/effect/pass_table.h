// The ten passes of a render as data: what each pass does, to which buffers, for which line
// set, and when the dirty flags let it work. Each pass visits every pixel in row order; the
// pass runner (pass_runner.h) reads this table and nothing else to know what a pass is.
//   pass 0      copy the source (and refill sourceCopy while line set 2 is out of date)
//   passes 1-4  line set 1: blur, detail step and guide map, trace and tone
//   passes 5-8  line set 2 on line set 1's result
//   pass 9      tone curve, saturation and selection mask
#pragma once

#include <array>
#include <cstdint>

#include "effect/effect_settings.h"

namespace lumendrift {

inline constexpr int32_t kPassCount = 10;

enum class PassWork : uint8_t {
  copySource,    // the source into the host's destination, and into the pass's destination while
                 // the cache it overlays is out of date
  blur,          // one half of the separable blur with the line set's kernel
  colourDetail,  // the detail step of the source against its blur in sourceCopy, with the
                 // saturation boost and, in line mode 0, the darkened guide map
  detail,        // the same sharpening of an image against its blur, without boost or darkening
  trace,         // the line trace over the guide map and detail image, and the tone step
  finalStage,    // tone curve, saturation, selection mask, into the destination
};

// The buffers a pass reads and writes. The host's image comes from the render state; the
// others are the working buffers, of which sourceCopy and detailScratch are byte views of
// lineResult2 and detailImage.
enum class PassBuffer : uint8_t {
  hostSource,
  hostDestination,
  sourceCopy,
  lineResult1,
  detailScratch,
  detailAndGuide,  // detailImage and guideMap, written and read together
  lineResult2,
};

// Whether a buffer holds 16-bit values (the others hold bytes).
constexpr bool holdsWords(PassBuffer buffer) {
  return buffer == PassBuffer::detailAndGuide || buffer == PassBuffer::lineResult2;
}

// Which side of a blur half is in the transposed layout (pixel (x, y) at x H + y): the
// horizontal half writes it, the vertical half reads it and writes the normal layout.
enum class Transposed : uint8_t { none, destination, source };

// Sets of line sets' dirty flags.
using DirtyFlags = uint8_t;
inline constexpr DirtyFlags kNoLineSets = 0;
inline constexpr DirtyFlags kLineSet1 = 1;
inline constexpr DirtyFlags kLineSet2 = 2;
inline constexpr DirtyFlags kBothLineSets = kLineSet1 | kLineSet2;
constexpr DirtyFlags dirtyFlagOf(int32_t lineSet) { return static_cast<DirtyFlags>(1 << lineSet); }

inline constexpr int8_t kNoLineSet = -1;

// A rough estimate, on a current processor, of a pass's nanoseconds per pixel, to size the
// parts it is split into: a share per pixel, one per tap of the blur kernel or sampling table
// in use, and for a trace pass with tracing off (line radius 0) a share of its own instead.
struct PassCost {
  double perPixel = 0;
  double perTap = 0;
  double perPixelUntraced = 0;
};

struct PassDescription {
  PassWork work;
  int8_t lineSet;  // the line set whose kernel, tracing parameters and fields the pass uses
  PassBuffer source;
  PassBuffer destination;
  Transposed transposed;
  // The line sets whose cached results the pass recomputes: it writes its destination only
  // while all of them are dirty (the copy still shows the source).
  DirtyFlags needsDirty;
  DirtyFlags clearsDirty;  // cleared by the pass's first pixel step
  // With the dialog open and the preview switched off, only such passes run, writing no cache.
  bool runsWithPreviewHeld;
  PassCost cost;
};

// Columns: work, line set, source, destination, transposed, needs dirty, clears dirty, runs with
// the preview held, cost.
inline constexpr std::array<PassDescription, kPassCount> kPasses = [] {
  using enum PassWork;
  using enum PassBuffer;
  using enum Transposed;
  return std::array<PassDescription, kPassCount>{{
      // 0: the copy. sourceCopy, the input of line set 1's blur, overlays line set 2's result:
      // it is refilled only while that is out of date.
      {copySource, kNoLineSet, hostSource, sourceCopy, none, kLineSet2, kNoLineSets, true, {3, 0, 0}},
      // 1, 2: line set 1's blur of the source, through lineResult1 as scratch.
      {blur, 0, sourceCopy, lineResult1, destination, kBothLineSets, kNoLineSets, false, {6, 0.2, 0}},
      {blur, 0, lineResult1, sourceCopy, source, kBothLineSets, kNoLineSets, false, {6, 0.2, 0}},
      // 3: line set 1's detail step and guide map.
      {colourDetail, 0, hostSource, detailAndGuide, none, kBothLineSets, kNoLineSets, false, {75, 0, 0}},
      // 4: line set 1's trace; the chord sums cost per tap and lane, the traced colour per ring.
      {trace, 0, detailAndGuide, lineResult1, none, kBothLineSets, kNoLineSets, false, {40, 0.35, 10}},
      // 5, 6: line set 2's blur of line set 1's result, through detailImage's bytes as scratch.
      // From pass 5 on, line set 1's result is complete.
      {blur, 1, lineResult1, detailScratch, destination, kLineSet2, kLineSet1, false, {6, 0.2, 0}},
      {blur, 1, detailScratch, sourceCopy, source, kLineSet2, kLineSet1, false, {6, 0.2, 0}},
      // 7, 8: line set 2's detail step and trace.
      {detail, 1, lineResult1, detailAndGuide, none, kLineSet2, kLineSet1, false, {12, 0, 0}},
      {trace, 1, detailAndGuide, lineResult2, none, kLineSet2, kLineSet1, false, {40, 0.35, 10}},
      // 9: the final stage, from line set 2's result, kept or new.
      {finalStage, kNoLineSet, lineResult2, hostDestination, none, kNoLineSets, kBothLineSets, false, {40, 0, 0}},
  }};
}();

// The fields the passes of each line set read.
struct LineSetFields {
  Field lineMode, sharpness, depth;
};
inline constexpr LineSetFields kLineSetFields[2] = {{lineMode1, sharpness1, depth1}, {lineMode2, sharpness2, depth2}};

// The table's own rules: blur halves and only they use the transposed layout, the passes of a
// line set name it, line set 1's cache is never recomputed while line set 2's is kept, and the
// data flows forward.
constexpr bool passTableIsConsistent() {
  for (const PassDescription& d : kPasses) {
    const bool blur = d.work == PassWork::blur;
    if (blur != (d.transposed != Transposed::none)) return false;
    const bool lineSetWork =
        blur || d.work == PassWork::colourDetail || d.work == PassWork::detail || d.work == PassWork::trace;
    if (lineSetWork != (d.lineSet == 0 || d.lineSet == 1)) return false;
    if ((d.needsDirty & kLineSet1) != 0 && (d.needsDirty & kLineSet2) == 0) return false;
  }
  // Every pass reads the host's image or what an earlier pass wrote.
  for (int32_t pass = 0; pass < kPassCount; ++pass) {
    bool written = kPasses[pass].source == PassBuffer::hostSource;
    for (int32_t earlier = 0; earlier < pass; ++earlier)
      written = written || kPasses[earlier].destination == kPasses[pass].source;
    if (!written) return false;
  }
  return true;
}
static_assert(passTableIsConsistent());

}  // namespace lumendrift
