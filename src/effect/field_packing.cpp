/*
 * Moves settings into and out of a record's bit stream by walking the layout with a running bit
 * position, so a field's place is the sum of the widths before it.
 */
#include "effect/field_packing.h"

namespace lumendrift {

void unpackFields(const uint8_t* record, EffectSettings& settings, const uint8_t* layout) {
  int bit = kFieldStreamStart;
  for (auto [field, width] : FieldLayoutView{layout}) {
    uint32_t value = 0;
    for (int j = 0; j < width; ++j, ++bit)
      if (recordBit(record, bit)) value |= uint32_t{1} << j;
    settings[field] = static_cast<int32_t>(value);
  }
}

// The value's bit 0 lands first: 5 in width 4 at bit 48 sets masks 0x80 and 0x20 of byte 6.
int packField(uint8_t* record, int bit, int width, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int j = 0; j < width; ++j, ++bit) setRecordBit(record, bit, ((bits >> j) & 1u) != 0);
  return bit;
}

int fieldStreamPosition(int field, const uint8_t* layout) {
  int bit = kFieldStreamStart;
  for (auto pair : FieldLayoutView{layout}) {
    if (pair.field == field) return bit;
    bit += pair.width;
  }
  return -1;
}

void packFields(const EffectSettings& settings, uint8_t* record, const uint8_t* layout) {
  int bit = kFieldStreamStart;
  for (auto [field, width] : FieldLayoutView{layout}) bit = packField(record, bit, width, settings[field]);
}

}  // namespace lumendrift
