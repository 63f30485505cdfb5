// How "lumendrift presets" shows a stored value's name, and reading that text back, so that
// every listed name can be typed again to show, apply or delete it. The text is the preset
// list's prefix (">", "#" or "?") and the name; a name whose end would not show (trailing
// blanks) or that holds control characters is listed in double quotes, with \" \\ \t \n \r and
// \xNN inside.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumendrift {

std::string listedText(char prefix, std::string_view name);

// The text inside a quoted listing ("\">Mine \""), or none when `typed` is no such text.
std::optional<std::string> unquotedListing(std::string_view typed);

// The columns the text takes on a terminal: one a character (UTF-8).
size_t displayWidth(std::string_view text);

}  // namespace lumendrift
