/*
 * Checks the table of built-in presets and the 64-byte records packed from it. One record is
 * compared byte for byte; the others are unpacked again and compared with the table's values, so
 * packing and table are tested against each other. The cases share no state and can run in any
 * order.
 */
#include "presets/builtin_presets.h"

#include <gtest/gtest.h>

#include "effect/field_packing.h"

namespace lumendrift {
namespace {

TEST(BuiltinPresets, UnsharpMaskRecordBytes) {
  // The first four bytes are the checksum, low byte first: 02 14 C5 F3 reads as 0xF3C51402.
  const uint8_t expected[17] = {0x02, 0x14, 0xC5, 0xF3, 0x15, 0x02, 0x4C, 0x85, 0x02,
                                0x80, 0x12, 0x82, 0x60, 0x09, 0x89, 0x93, 0x26};
  const PresetBlob blob = builtinPresetBlob(*findBuiltinPreset("Unsharp Mask"));
  for (size_t i = 0; i < 64; ++i) EXPECT_EQ(blob.bytes[i], i < 17 ? expected[i] : 0) << "byte " << i;
  EXPECT_EQ(storedChecksum(blob.data()), 0xF3C51402u);
}

TEST(BuiltinPresets, AllSeventeenPassAcceptanceAndRoundTrip) {
  ASSERT_EQ(builtinPresets().size(), 17u);
  for (const BuiltinPreset& preset : builtinPresets()) {
    PresetBlob blob = builtinPresetBlob(preset);
    SCOPED_TRACE(preset.resourceName);
    EXPECT_TRUE(presetIntact(blob.data()));
    EXPECT_EQ(blob.bytes[4], kProductTag);
    EXPECT_EQ(blob.bytes[5], kFormatVersion);
    // The last field covers bits 150 to 153, so a built-in record must be zero from bit 154 on.
    for (int bit = 154; bit < 512; ++bit) ASSERT_FALSE(recordBit(blob.data(), bit)) << bit;
    const EffectSettings settings = unpackPreset(blob);
    for (int f = 0; f < kFieldCount; ++f) EXPECT_EQ(settings[f], preset.values[f]) << fieldName(f);
    EXPECT_TRUE(acceptPreset(kProductTag, blob.data()));
  }
}

TEST(BuiltinPresets, OrderedByResourceNameAndFoundByEitherName) {
  const auto presets = builtinPresets();
  // The strict comparison also rules out two presets with the same resource name.
  for (size_t i = 1; i < presets.size(); ++i) EXPECT_LT(presets[i - 1].resourceName, presets[i].resourceName);
  EXPECT_EQ(presets.front().displayName, "Crayon Soft");
  EXPECT_EQ(&defaultPreset(), &presets.front());
  EXPECT_EQ(findBuiltinPreset("neon light"), findBuiltinPreset("NEON_LIGHT"));
  EXPECT_EQ(findBuiltinPreset("GLOW100")->displayName, "Glow100");
  EXPECT_EQ(findBuiltinPreset("glow 50")->resourceName, "GLOW_50");
  // The start of a name, here of Neon Light, is no match.
  EXPECT_EQ(findBuiltinPreset("Neon"), nullptr);
  EXPECT_EQ(findBuiltinPreset(""), nullptr);
}

}  // namespace
}  // namespace lumendrift
