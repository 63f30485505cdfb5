#include "presets/preset_blob.h"

#include "effect/field_packing.h"

namespace lumendrift {
uint32_t presetChecksum(const uint8_t* record, size_t length) {
  if (length < 5) return 0;
  uint32_t c = 0;
  for (size_t i = 4; i < length; ++i) {
    // Eleven shifts in which bit 0 takes a copy of the former bit 30 and bit 31 is lost:
    // not a rotation, and stored records depend on the difference.
    for (int n = 0; n < 11; ++n) {
      c <<= 1;
      if (c & 0x80000000u) c |= 1u;
    }
    c ^= 0x55u;
    c += record[i];
  }
  return c;
}

uint32_t storedChecksum(const uint8_t* record) {
  return uint32_t{record[0]} | uint32_t{record[1]} << 8 | uint32_t{record[2]} << 16 | uint32_t{record[3]} << 24;
}

void storeChecksum(uint8_t* record, uint32_t checksum) {
  for (int i = 0; i < 4; ++i) record[i] = static_cast<uint8_t>(checksum >> (8 * i));
}

bool presetIntact(const uint8_t* record, size_t length, uint8_t tag) {
  return length >= 6 && storedChecksum(record) == presetChecksum(record, length) && record[kProductTagByte] == tag;
}

bool acceptPreset(uint8_t tag, uint8_t* record, size_t length) {
  if (record[kProductTagByte] != tag) return false;
  if (record[kFormatVersionByte] == 1) {
    // Version 1 had no colorizeMode: its bits are cleared, the version stays 1.
    packField(record, fieldStreamPosition(colorizeMode), fieldWidth(colorizeMode), 0);
    storeChecksum(record, presetChecksum(record, length));
  }
  return true;
}

void sealPreset(uint8_t* record, uint8_t tag, uint8_t version, size_t length) {
  record[kProductTagByte] = tag;
  record[kFormatVersionByte] = version;
  storeChecksum(record, presetChecksum(record, length));
}

bool presetMarked(const uint8_t* record) { return recordBit(record, kMarkerBit); }

PresetBlob packPreset(const EffectSettings& settings) {
  PresetBlob blob;
  packFields(settings, blob.data());
  sealPreset(blob.data());
  return blob;
}

EffectSettings unpackPreset(const PresetBlob& blob) {
  EffectSettings settings;
  unpackFields(blob.data(), settings);
  return settings;
}

}  // namespace lumendrift
