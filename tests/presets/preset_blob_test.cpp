/*
 * Pins down the 64-byte preset record bit by bit: how its checksum is formed, where each settings
 * field lies, and which records are accepted. Most cases pack settings into a record, seal it with
 * a tag and version, and then read it back or alter it. Sealing has to come after a change to the
 * record, because the stored checksum covers the bytes that follow it.
 */
#include "presets/preset_blob.h"

#include <gtest/gtest.h>

#include "effect/field_packing.h"

namespace lumendrift {
namespace {

PresetBlob sealedRecord(const EffectSettings& settings) { return packPreset(settings); }

// The sum starts at byte 4, after the stored checksum itself, so lengths up to 4 give 0.
TEST(PresetChecksum, CheckValues) {
  PresetBlob zero;
  EXPECT_EQ(presetChecksum(zero.data(), 64), 0x8550AA00u);
  zero.bytes[4] = 21;
  zero.bytes[5] = 2;
  EXPECT_EQ(presetChecksum(zero.data(), 64), 0x6558AA0Fu);
  for (size_t length : {0u, 1u, 4u}) EXPECT_EQ(presetChecksum(zero.data(), length), 0u);
}

// Each step moves bit 30 into bit 31 and also copies it to bit 0, while the old bit 31 is lost. A
// rotation would bring bit 31 itself back to bit 0.
TEST(PresetChecksum, ShiftCopiesBitThirtyAndIsNoRotation) {
  // One byte 0x80 after a 0xFF: with a rotation the top bits would come back round.
  const uint8_t record[6] = {0, 0, 0, 0, 0xFF, 0x80};
  uint32_t c = 0;
  for (uint8_t b : {uint8_t{0xFF}, uint8_t{0x80}}) {
    for (int n = 0; n < 11; ++n) c = (c << 1) | ((c << 1) >> 31);
    c = (c ^ 0x55u) + b;
  }
  EXPECT_EQ(presetChecksum(record, 6), c);
  uint32_t rotated = 0;
  PresetBlob ones;
  ones.bytes.fill(0xFF);
  // Sixty bytes push set bits up to the top of the word, where the two kinds of shift give
  // different results.
  for (size_t i = 4; i < 64; ++i) {
    for (int n = 0; n < 11; ++n) rotated = (rotated << 1) | (rotated >> 31);
    rotated = (rotated ^ 0x55u) + 0xFF;
  }
  EXPECT_NE(presetChecksum(ones.data(), 64), rotated);
}

// Bit n lies in byte n / 8 under the mask 0x80 >> (n % 8): 48 and 55 are the two ends of byte 6,
// giving 0x81, and 56 begins byte 7.
TEST(FieldPacking, BitNumberingIsMostSignificantFirstWithinEachByte) {
  PresetBlob blob;
  setRecordBit(blob.data(), 48, true);
  setRecordBit(blob.data(), 55, true);
  setRecordBit(blob.data(), 56, true);
  EXPECT_EQ(blob.bytes[6], 0x81);
  EXPECT_EQ(blob.bytes[7], 0x80);
  // saturation 1 sets its least significant bit first, at bit 48.
  EffectSettings settings;
  settings[saturation] = 1;
  PresetBlob packed;
  packFields(settings, packed.data());
  EXPECT_EQ(packed.bytes[6], 0x80);
}

TEST(FieldPacking, FieldsSitAtTheirFixedPositions) {
  // The gaps are the field widths: 55 - 48 gives the first field 7 bits, 57 - 55 gives the second
  // 2.
  const int firstBits[kFieldCount] = {48, 55, 57, 61, 68, 75, 82, 86, 93, 100, 107, 115, 122, 129, 136, 143, 150};
  for (int f = 0; f < kFieldCount; ++f) EXPECT_EQ(fieldStreamPosition(f), firstBits[f]) << fieldName(f);
  EXPECT_EQ(fieldStreamPosition(17), -1);
}

TEST(FieldPacking, RoundTripAndTruncationToTheWidth) {
  EffectSettings settings;
  for (int f = 0; f < kFieldCount; ++f) settings[f] = fieldMaximum(f);
  EffectSettings back = unpackPreset(sealedRecord(settings));
  for (int f = 0; f < kFieldCount; ++f) EXPECT_EQ(back[f], fieldMaximum(f)) << fieldName(f);
  settings[radius1] = 130;  // 7 bits keep 2
  EXPECT_EQ(unpackPreset(sealedRecord(settings))[radius1], 2);
  // Packing touches only the field bits: tag, version and bits from 154 stay as they were.
  PresetBlob blob;
  // This sets bit 511, which is why the loop below stops before it.
  blob.bytes[63] = 0x01;
  packFields(settings, blob.data());
  EXPECT_EQ(blob.bytes[4], 0);
  EXPECT_EQ(blob.bytes[5], 0);
  EXPECT_EQ(blob.bytes[63], 0x01);
  for (int bit = 154; bit < 511; ++bit) EXPECT_FALSE(recordBit(blob.data(), bit)) << bit;
}

// Settings have more slots than the record has fields, and unpacking must not reset the extra
// ones.
TEST(FieldPacking, UnpackLeavesUnnamedSlotsAlone) {
  EffectSettings settings;
  settings[40] = 77;
  unpackFields(PresetBlob{}.data(), settings);
  EXPECT_EQ(settings[40], 77);
}

// Accepting a version-1 record clears colorizeMode but keeps its version byte; a record of version
// 7 passes unchanged, and another product's tag is refused even with a matching checksum.
TEST(AcceptPreset, TagVersionsAndUpgrade) {
  EffectSettings settings;
  settings[colorizeMode] = 15;
  settings[scale] = 99;

  PresetBlob v1 = sealedRecord(settings);
  sealPreset(v1.data(), kProductTag, 1);
  ASSERT_TRUE(presetIntact(v1.data()));
  ASSERT_TRUE(acceptPreset(kProductTag, v1.data()));
  EXPECT_EQ(v1.bytes[5], 1);
  EXPECT_TRUE(presetIntact(v1.data()));  // checksum recomputed to match
  EXPECT_EQ(unpackPreset(v1)[colorizeMode], 0);
  EXPECT_EQ(unpackPreset(v1)[scale], 99);

  PresetBlob v7 = sealedRecord(settings);
  sealPreset(v7.data(), kProductTag, 7);
  const PresetBlob before = v7;
  EXPECT_TRUE(acceptPreset(kProductTag, v7.data()));
  EXPECT_EQ(v7, before);

  PresetBlob foreign = sealedRecord(settings);
  sealPreset(foreign.data(), 22, 2);
  EXPECT_FALSE(presetIntact(foreign.data()));  // checksum matches, tag does not
  EXPECT_EQ(storedChecksum(foreign.data()), presetChecksum(foreign.data(), 64));
  EXPECT_FALSE(acceptPreset(kProductTag, foreign.data()));
}

TEST(SealPreset, MarkerBitCountsInTheChecksum) {
  PresetBlob blob = sealedRecord(EffectSettings{});
  const uint32_t unmarked = storedChecksum(blob.data());
  EXPECT_FALSE(presetMarked(blob.data()));
  setRecordBit(blob.data(), kMarkerBit, true);
  EXPECT_FALSE(presetIntact(blob.data()));
  sealPreset(blob.data());
  EXPECT_TRUE(presetMarked(blob.data()));
  EXPECT_NE(storedChecksum(blob.data()), unmarked);
  EXPECT_TRUE(presetIntact(blob.data()));
}

}  // namespace
}  // namespace lumendrift
