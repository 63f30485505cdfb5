/*
 * Answers lookups between a field's number, name and bit width: names come from an array indexed
 * by field number, widths from a walk of the layout table.
 */
#include "effect/effect_settings.h"

#include "effect/ascii_text.h"

#include <algorithm>

namespace lumendrift {
namespace {

constexpr std::string_view kFieldNames[kFieldCount] = {
    "saturation", "preview",    "lineMode1",  "sharpness1", "lineWidth1",  "radius1",
    "lineMode2",  "sharpness2", "lineWidth2", "radius2",    "brightness",  "scale",
    "diffusion1", "diffusion2", "depth1",     "depth2",     "colorizeMode"};

}  // namespace

std::string_view fieldName(int field) {
  return field >= 0 && field < kFieldCount ? kFieldNames[field] : std::string_view{};
}

int fieldWidth(int field) {
  for (auto pair : FieldLayoutView{})
    if (pair.field == field) return pair.width;
  return 0;
}

// A width of 7 gives 127; a field the layout does not name has width 0 and therefore maximum 0.
int32_t fieldMaximum(int field) { return (int32_t{1} << fieldWidth(field)) - 1; }

std::optional<int> fieldByName(std::string_view name) {
  for (int field = 0; field < kFieldCount; ++field)
    if (equalsIgnoringCase(name, kFieldNames[field])) return field;
  return std::nullopt;
}

}  // namespace lumendrift
