// The values of the plug-in's settings key, read and written as a test sees them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumendrift::testing {

std::optional<std::vector<uint8_t>> readSetting(const char* name);
void writeSetting(const char* name, const std::vector<uint8_t>& data);
// The names of the key's values in enumeration order.
std::vector<std::string> settingNames();
// Deletes every value of the key.
void clearSettings();

}  // namespace lumendrift::testing
