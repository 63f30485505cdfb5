// The state of the renders of one filter run: what the passes read — the settings, the image
// they work on, the pass position, the working buffers. Owned by the continue request; the
// filter dialog renders through it but keeps its own state (undo history and the rest) itself.
#pragma once

#include <cstdint>

#include "effect/effect_settings.h"
#include "effect/pass_table.h"
#include "effect/working_buffers.h"

namespace lumendrift {

struct RenderState {
  EffectSettings settings;
  const uint8_t* source = nullptr;  // first byte of the source pixels
  uint8_t* destination = nullptr;   // first byte of the destination pixels
  const uint8_t* mask = nullptr;    // selection mask, 255 = fully selected; none when null
  int32_t planes = 3;               // bytes per pixel, 3 or 4
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;             // row stride of the source
  int32_t destinationRowBytes = 0;  // row stride of the destination
  int32_t maskRowBytes = 0;         // row stride of the mask
  int32_t passCount = kPassCount;
  int32_t row = 0;
  int32_t column = 0;
  float scaleFactor = 1.0f;
  int32_t pass = 0;

  // What the host entry hands every render of the run.
  int32_t runCounter = 0;   // 0 .. 15, enters the change keys
  bool dialogOpen = false;  // the filter dialog's context exists
  WorkingBuffers buffers;
  int32_t threads = 0;  // threads that share a render's passes; 0 = one per processor
};

}  // namespace lumendrift
