// The state of the renders of one filter run: the settings, the image the passes work on,
// the pass position and the undo history.
#pragma once

#include <cstdint>

#include "effect/effect_settings.h"
#include "effect/pass_table.h"
#include "effect/working_buffers.h"

namespace lumendrift {

class SettingsStore;

inline constexpr int kHistoryEntries = 200;
inline constexpr int kHistoryEntryBytes = 256;

struct RenderState {
  EffectSettings settings;
  int32_t historyPos = 0;
  int32_t historyTop = 0;
  const uint8_t* source = nullptr;  // first byte of the source pixels
  uint8_t* destination = nullptr;   // first byte of the destination pixels
  const uint8_t* mask = nullptr;    // selection mask, 255 = fully selected; none when null
  int32_t planes = 3;               // bytes per pixel, 3 or 4
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;      // row stride of source and destination
  int32_t maskRowBytes = 0;  // row stride of the mask
  SettingsStore* store = nullptr;
  int32_t passCount = kPassCount;
  uint8_t history[kHistoryEntries][kHistoryEntryBytes] = {};
  uint8_t lastRendered[kHistoryEntryBytes] = {};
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
