/*
 * Holds the built-in presets as a constant table and serves them by position, by name or as packed
 * records. A row's numbers stand in field order, so packing copies them straight into the slots of
 * an EffectSettings and leaves layout, tag and checksum to packPreset. The span, the found pointer
 * and the default reference all point into the table, so callers own nothing and the addresses
 * stay valid while the program runs.
 */
#include "presets/builtin_presets.h"

#include "effect/ascii_text.h"

#include <algorithm>

namespace lumendrift {
namespace {

// Fields: saturation, preview, lineMode1, sharpness1, lineWidth1, radius1, lineMode2,
// sharpness2, lineWidth2, radius2, brightness, scale, diffusion1, diffusion2, depth1, depth2,
// colorizeMode.
constexpr BuiltinPreset kPresets[] = {
    {"CRAYON_SOFT", "Crayon Soft", {70, 2, 0, 25, 25, 90, 2, 75, 100, 65, 70, 75, 15, 50, 25, 25, 2}},
    {"CRAYON_WIDE", "Crayon Wide", {75, 2, 2, 100, 60, 100, 0, 100, 25, 100, 0, 100, 50, 70, 25, 25, 2}},
    {"GLOW100", "Glow100", {75, 2, 0, 10, 20, 85, 0, 20, 100, 100, 50, 100, 50, 55, 25, 25, 0}},
    {"GLOW_50", "Glow 50", {70, 2, 0, 45, 10, 40, 0, 50, 90, 75, 70, 75, 80, 50, 25, 25, 2}},
    {"IMPRESSION_1", "Impression 1", {40, 2, 2, 8, 90, 45, 0, 25, 30, 65, 25, 75, 45, 20, 55, 45, 4}},
    {"IMPRESSION_2", "Impression 2", {35, 2, 2, 50, 40, 80, 0, 50, 80, 90, 60, 85, 0, 100, 25, 75, 4}},
    {"LINES", "Lines", {100, 2, 2, 100, 65, 50, 2, 20, 75, 50, 50, 75, 50, 30, 55, 55, 0}},
    {"NEON_LIGHT", "Neon Light", {100, 2, 0, 90, 35, 80, 0, 10, 90, 90, 100, 90, 40, 45, 50, 50, 2}},
    {"ROUNDED", "Rounded", {80, 2, 2, 50, 75, 60, 2, 90, 20, 90, 50, 85, 65, 75, 25, 25, 2}},
    {"SHAGGY", "Shaggy", {65, 2, 0, 50, 10, 75, 0, 75, 20, 100, 50, 100, 70, 62, 25, 25, 2}},
    {"SKETCH_01", "Sketch 01", {50, 2, 2, 100, 25, 40, 2, 60, 50, 90, 25, 50, 50, 54, 25, 25, 2}},
    {"SKETCH_02", "Sketch 02", {0, 2, 0, 80, 40, 80, 2, 80, 20, 85, 50, 90, 90, 60, 25, 25, 0}},
    {"SKETCH_03", "Sketch 03", {50, 2, 2, 80, 20, 25, 0, 100, 50, 75, 0, 65, 100, 20, 25, 25, 4}},
    {"SKETCH_04", "Sketch 04", {0, 2, 0, 100, 70, 80, 2, 40, 35, 5, 0, 100, 100, 50, 25, 25, 4}},
    {"SKETCH_05", "Sketch 05", {50, 2, 0, 100, 17, 94, 2, 100, 4, 66, 50, 75, 29, 50, 100, 65, 4}},
    {"SLOW_MOTION", "Slow Motion", {75, 2, 0, 10, 10, 100, 0, 75, 90, 100, 85, 100, 45, 20, 25, 25, 0}},
    {"UNSHARP_MASK", "Unsharp Mask", {50, 2, 0, 5, 20, 0, 2, 5, 50, 0, 50, 50, 50, 50, 0, 0, 0}},
};

}  // namespace

// Table order is visible to callers. The rows follow the character codes of the resource names, so
// GLOW100 stands before GLOW_50: '1' is 49 and '_' is 95.
std::span<const BuiltinPreset> builtinPresets() { return kPresets; }

PresetBlob builtinPresetBlob(const BuiltinPreset& preset) {
  EffectSettings settings;
  std::copy(std::begin(preset.values), std::end(preset.values), settings.slots);
  return packPreset(settings);
}

const BuiltinPreset* findBuiltinPreset(std::string_view name) {
  // Both spellings of a row are tried before the next row. "glow_50" differs from the display name
  // "Glow 50" at the underscore and matches the resource name instead; null means no row fits.
  for (const BuiltinPreset& preset : kPresets)
    if (equalsIgnoringCase(name, preset.displayName) || equalsIgnoringCase(name, preset.resourceName)) return &preset;
  return nullptr;
}

const BuiltinPreset& defaultPreset() { return kPresets[0]; }

}  // namespace lumendrift
