// The 64-byte packed form of a setting, used wherever a setting is stored or exchanged:
//   bytes 0-3   checksum of bytes 4 .. 63, least significant byte first
//   byte 4      product tag, 21
//   byte 5      format version, 2 (1 for records of the older format, without colorizeMode)
//   bits 48..   the fields as a bit stream following FieldLayout
//   bit 511     marker: a user preset listed with "#" instead of ">"
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "effect/effect_settings.h"

namespace lumendrift {

inline constexpr size_t kPresetLength = 64;
inline constexpr uint8_t kProductTag = 21;
inline constexpr uint8_t kFormatVersion = 2;
inline constexpr int kMarkerBit = 511;
inline constexpr int kProductTagByte = 4;
inline constexpr int kFormatVersionByte = 5;

struct PresetBlob {
  std::array<uint8_t, kPresetLength> bytes{};

  uint8_t* data() { return bytes.data(); }
  const uint8_t* data() const { return bytes.data(); }
  bool operator==(const PresetBlob&) const = default;
};

// Checksum of bytes 4 .. length - 1; 0 when the record is shorter than 5 bytes.
uint32_t presetChecksum(const uint8_t* record, size_t length);

uint32_t storedChecksum(const uint8_t* record);
void storeChecksum(uint8_t* record, uint32_t checksum);

// True when the stored checksum matches bytes 4 .. length - 1 and the product tag is ours.
bool presetIntact(const uint8_t* record, size_t length = kPresetLength, uint8_t tag = kProductTag);

// False for another product's tag. Upgrades a version-1 record in place (colorizeMode cleared,
// checksum recomputed, version kept at 1) and accepts every other version unchanged. Callers
// test the checksum first.
bool acceptPreset(uint8_t tag, uint8_t* record, size_t length = kPresetLength);

// Sets the tag and version, then stores the checksum.
void sealPreset(uint8_t* record, uint8_t tag = kProductTag, uint8_t version = kFormatVersion,
                size_t length = kPresetLength);

bool presetMarked(const uint8_t* record);

// A sealed record of the given settings, marker bit clear.
PresetBlob packPreset(const EffectSettings& settings);
EffectSettings unpackPreset(const PresetBlob& blob);

}  // namespace lumendrift
