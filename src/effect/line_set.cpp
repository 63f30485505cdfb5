/*
 * Turns a line radius into the table of ring samples that tracing reads. updateLineSet compares
 * the new radius, key and size with the stored ones before overwriting them, then derives reach
 * and steps and rebuilds the table, whose rings ringWeight weights.
 */
#include "effect/line_set.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumendrift {

int32_t ringWeight(double i, int32_t reach) {
  double t = i / (std::max(reach, 1) * 0.3);
  if (t < 0) t = 0;
  const double spread = 0.3 * std::numbers::pi;
  return static_cast<int32_t>(100 * std::exp(-(t * t) / 0.3) / (spread * spread));
}

void buildSamplingTable(SamplingTable& table, int32_t steps, int32_t reach, double diffusion, int32_t width) {
  table.count = 0;
  // Beyond 40 steps neighbouring rings are merged until their summed weight reaches the
  // threshold, which caps the tap count of long lines.
  const int32_t threshold = std::clamp((steps - 40) * 110 / 160, 0, 110);
  int32_t accumulated = 0;
  for (int32_t ring = 1; ring <= steps - 1; ++ring) {
    // The limit is a multiple of 16, so a group started below it fits whole.
    if (table.count >= kMaxTaps) continue;
    accumulated += ringWeight(ring, reach);
    // Merged rings are sampled only at the last one, with their summed weight; 120 steps give a
    // threshold of 80 * 110 / 160 = 55.
    if (accumulated < threshold) continue;
    for (int32_t j = 0; j < kDirections; ++j) {
      // Sixteen directions cover half a turn because taps are read on both sides; diffusion turns
      // outer rings further.
      const double theta = (ring * diffusion / steps + j + 0.5) * std::numbers::pi * 0.0625;
      auto limit = [steps](int32_t v) { return std::max(std::min(v, steps - 1), 1 - steps); };
      const int32_t dx = limit(static_cast<int32_t>(std::sin(theta) * ring));
      const int32_t dy = limit(static_cast<int32_t>(std::cos(theta) * ring));
      table.taps[table.count++] = {dy * width + dx, dx, dy, accumulated};
    }
    accumulated = 0;
  }
}

void updateLineSet(LineSet& lineSet, int32_t radius, double key, int32_t width, int32_t height) {
  // An unordered comparison (a NaN key) counts as a change.
  if (radius != lineSet.radius || width != lineSet.width || height != lineSet.height || !(key == lineSet.key))
    lineSet.dirty = 1;
  lineSet.radius = radius;
  lineSet.key = key;
  lineSet.width = width;
  lineSet.height = height;
  lineSet.reach = std::max(radius, 6);
  lineSet.steps = std::clamp(lineSet.reach / 3, kMinSteps, kMaxSteps);
  buildSamplingTable(lineSet.table, lineSet.steps, lineSet.reach, lineSet.diffusion, width);
}

}  // namespace lumendrift
