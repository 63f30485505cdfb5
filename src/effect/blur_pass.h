// A blur half over blocks of rows, split between workers. Every output pixel gets the sums of
// the literal per-pixel halves (a weighted sum of the taps that fall inside the line, divided by
// 1 plus those taps): here the taps are clipped to the image once per pixel instead of being
// tested one by one.
#pragma once

#include <cstdint>

#include "effect/blur_kernel.h"
#include "effect/blur_vector_loops.h"

namespace lumendrift {

class BlurPass {
 public:
  // The horizontal half reads `input` row by row and writes `output` transposed; the vertical
  // half reads that transposed layout and writes the normal one. W and H come from the kernel.
  BlurPass(const BlurKernel& kernel, const uint8_t* input, uint8_t* output, bool vertical);

  // Into how many parts a block of rows splits at most: the horizontal half splits the
  // columns (a worker's transposed writes then stay together), the vertical half the rows of
  // the output.
  int32_t pieces() const;

  // Renders part `part` of `parts` of the pixel steps of rows [firstRow, endRow).
  void run(int32_t firstRow, int32_t endRow, int32_t part, int32_t parts) const;

 private:
  // Blurs the centres [from, to) of one line of `count` pixels into out, 3 bytes each.
  void blurLine(const uint8_t* line, int32_t count, int32_t from, int32_t to, uint8_t* out) const;
  void paddedRun(const uint8_t* line, int32_t count, int32_t from, int32_t to, uint8_t* out) const;
  void clippedPixel(const uint8_t* line, int32_t count, int32_t centre, uint8_t* out) const;

  const BlurKernel& kernel_;
  const uint8_t* input_;
  uint8_t* output_;
  bool vertical_;
  bool copy_;        // a strength below the minimum copies
  bool vectorised_;  // the vector loops take the centres whose taps all lie in the line
  FoldedKernel folded_;
  const BlurVectorLoops& loops_;
  int32_t prefix_[kKernelTaps + 1];  // prefix_[i] = sum of taps[0 .. i - 1]
};

}  // namespace lumendrift
