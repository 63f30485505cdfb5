// One line set's tracing parameters: its line radius, change key, dirty flag and sampling table.
#pragma once

#include <cstdint>

namespace lumendrift {

inline constexpr int kMaxTaps = 3200;
inline constexpr int kDirections = 16;
inline constexpr int kMaxSteps = 199;
inline constexpr int kMinSteps = 3;

// One sample of a chord: the pixel at +-(dx, dy) from the traced pixel, with the linear
// offset dy * W + dx used for interior pixels.
struct SamplingTap {
  int32_t offset;
  int32_t dx;
  int32_t dy;
  int32_t weight;
};

// Taps in groups of 16, one group per emitted ring, so the direction of tap k is k % 16.
struct SamplingTable {
  SamplingTap taps[kMaxTaps];
  int32_t count = 0;
};

struct LineSet {
  int32_t red = 0, green = 0, blue = 0;  // traced colour of the current pixel, 0 .. 4080
  int32_t contrast = 0;                  // contrast of the current pixel, 0 .. 255
  int32_t radius = -1;                   // line radius in pixels of the current render
  double key = -1.0;                     // change key of the current render
  int32_t width = -1, height = -1;       // image size of the current render
  int32_t dirty = 1;                     // 1 while the cached result is out of date
  double diffusion = 0.0;                // (diffusion field - 50) / 5
  SamplingTable table;
  int32_t reach = 0;  // max(radius, 6)
  int32_t steps = 0;  // N: reach / 3, limited to 3 .. 199
};

// Weight of ring distance i for reach R: falls from 112 at the centre to about 4 at 0.3 R.
int32_t ringWeight(double i, int32_t reach);

// Fills the table for N steps, reach R, diffusion delta and row stride W.
void buildSamplingTable(SamplingTable& table, int32_t steps, int32_t reach, double diffusion, int32_t width);

// Marks the line set dirty when radius, size or key changed, stores them and rebuilds the table.
void updateLineSet(LineSet& lineSet, int32_t radius, double key, int32_t width, int32_t height);

}  // namespace lumendrift
