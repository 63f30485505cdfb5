// The settings as a bit stream inside a packed record: fields follow FieldLayout from bit 48,
// each value least significant bit first, into record bits numbered most significant first
// within each byte (bit p lives in byte p / 8 under the mask 0x80 >> (p % 8)).
#pragma once

#include <cstdint>

#include "effect/effect_settings.h"

namespace lumendrift {

inline constexpr int kFieldStreamStart = 48;

inline bool recordBit(const uint8_t* record, int bit) { return (record[bit / 8] & (0x80u >> (bit % 8))) != 0; }

inline void setRecordBit(uint8_t* record, int bit, bool on) {
  const uint8_t mask = static_cast<uint8_t>(0x80u >> (bit % 8));
  record[bit / 8] = static_cast<uint8_t>(on ? record[bit / 8] | mask : record[bit / 8] & ~mask);
}

// Sets every field the layout names from the record (slots it does not name stay as they are).
void unpackFields(const uint8_t* record, EffectSettings& settings, const uint8_t* layout = kFieldLayout);

// Writes one field's low `width` bits at `bit`; returns the position after it.
int packField(uint8_t* record, int bit, int width, int32_t value);

// First stream bit of a field as the layout places it; -1 when the layout does not name it.
int fieldStreamPosition(int field, const uint8_t* layout = kFieldLayout);

// Writes every field the layout names into the record, leaving all other bits alone.
void packFields(const EffectSettings& settings, uint8_t* record, const uint8_t* layout = kFieldLayout);

}  // namespace lumendrift
