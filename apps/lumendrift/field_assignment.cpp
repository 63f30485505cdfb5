/*
 * Parses one FIELD=VALUE text and stores the number in the settings, checking it against the
 * maximum of the field named. The settings are written only after all checks have passed.
 */
#include "field_assignment.h"

#include <charconv>

namespace lumendrift {

std::string fieldNameList() {
  std::string names;
  for (int field = 0; field < kFieldCount; ++field) {
    if (field > 0) names += ", ";
    names += fieldName(field);
  }
  return names;
}

std::optional<std::string> applyFieldAssignment(std::string_view assignment, EffectSettings& settings) {
  // Splits at the first '='; any later one belongs to the value and fails the number test.
  const size_t equals = assignment.find('=');
  if (equals == std::string_view::npos)
    return "--set '" + std::string(assignment) + "': expected FIELD=VALUE, for example radius1=80";
  const std::string_view name = assignment.substr(0, equals);
  const std::string_view text = assignment.substr(equals + 1);
  const std::optional<int> field = fieldByName(name);
  if (!field) return "unknown field '" + std::string(name) + "' (fields: " + fieldNameList() + ")";

  const int32_t maximum = fieldMaximum(*field);
  const std::string range = "0 to " + std::to_string(maximum);
  const std::string fieldText = "field " + std::string(fieldName(*field)) + ": ";
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "80x" ends early and is refused
  // here. A number too big for 64 bits is still consumed to its end, so it passes this test and
  // gets the range message below, as does "-1".
  if (text.empty() || end != text.data() + text.size() || error == std::errc::invalid_argument)
    return fieldText + "'" + std::string(text) + "' is not a whole number (allowed: " + range + ")";
  if (error == std::errc::result_out_of_range || value < 0 || value > maximum)
    return fieldText + std::string(text) + " is out of range (allowed: " + range + ")";
  settings[*field] = static_cast<int32_t>(value);
  return std::nullopt;
}

}  // namespace lumendrift
