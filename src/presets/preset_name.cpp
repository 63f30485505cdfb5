/*
 * Checks preset names, converts them between UTF-8 and Windows-1252, and makes them readable for
 * messages. Validation, conversion to Windows-1252 and the name check walk the text with
 * nextCharacter, which decodes one character and moves the caller's index past it, and they stop
 * at the first fault. The way back goes byte by byte through the kHighControls table and
 * appendUtf8. Nothing is kept between calls.
 */
#include "presets/preset_name.h"

#include <array>
#include <cstdio>

namespace lumendrift {
namespace {

// The characters of Windows-1252's bytes 0x80 to 0x9F; 0 where the code page has none. Bytes
// 0xA0 to 0xFF are the characters of the same numbers.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The next character of UTF-8 text, advancing `at`; none for a malformed sequence (overlong
// forms, surrogates and values past U+10FFFF included).
std::optional<char32_t> nextCharacter(std::string_view text, size_t& at) {
  // The cast keeps bytes from 0x80 up positive where char is signed. On entry "at" must be below
  // the text's size.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  size_t length = 0;
  char32_t value = 0, least = 0;
  if (first < 0x80) {
    ++at;
    return first;
  }
  if ((first & 0xE0) == 0xC0) {
    length = 2, value = first & 0x1F, least = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3, value = first & 0x0F, least = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4, value = first & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // The "least" test catches overlong forms: C0 80 decodes to 0, below 0x80. On failure "at" has
  // not moved.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  at += length;
  return value;
}

// U+0080 to U+009F are not in the table and give none. The table's zeros cannot match, since 0
// returns on the first line.
std::optional<unsigned char> windows1252Byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == c) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

// Three bytes are enough here: the characters passed in end at U+2122, the highest in the table.
void appendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string controlName(unsigned char c) {
  if (c == '\n' || c == '\r') return "a line break";
  if (c == '\t') return "a tab";
  char text[40];
  std::snprintf(text, sizeof text, "the control character 0x%02X", c);
  return text;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();)
    if (!nextCharacter(text, at)) return false;
  return true;
}

std::optional<std::string> windows1252FromUtf8(std::string_view utf8) {
  std::string text;
  for (size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> c = nextCharacter(utf8, at);
    if (!c) return std::nullopt;
    const std::optional<unsigned char> byte = windows1252Byte(*c);
    if (!byte) return std::nullopt;
    text += static_cast<char>(*byte);
  }
  return text;
}

std::optional<std::string> utf8FromWindows1252(std::string_view text) {
  std::string utf8;
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    const char32_t character = c >= 0x80 && c < 0xA0 ? kHighControls[c - 0x80] : c;
    // A 0 from the table marks a byte without a character; a NUL byte in the text gives 0 too and
    // is refused alike.
    if (character == 0) return std::nullopt;
    appendUtf8(utf8, character);
  }
  return utf8;
}

// The bytes of multi-byte UTF-8 characters are all 0x80 or above, so the control check can go byte
// by byte before any decoding.
std::optional<std::string> presetNameProblem(std::string_view name, StoredNameText text) {
  for (const char c : name)
    if (isControl(static_cast<unsigned char>(c)))
      return "holds " + controlName(static_cast<unsigned char>(c)) +
             ", and preset names hold no line breaks, tabs or other control characters";
  if (text == StoredNameText::ansi) return std::nullopt;
  for (size_t at = 0; at < name.size();) {
    const size_t start = at;
    const std::optional<char32_t> c = nextCharacter(name, at);
    if (!c) return std::string("is not UTF-8 text");
    if (!windows1252Byte(*c))
      return "holds '" + std::string(name.substr(start, at - start)) +
             "', a character Windows-1252 has not (exported registry scripts carry names in Windows-1252)";
  }
  // Counted in bytes, not characters: 32 letters of two bytes each make 64 and are refused.
  if (name.size() > kMaxPresetNameLength)
    return "is longer than " + std::to_string(kMaxPresetNameLength) + " bytes (" + std::to_string(name.size()) +
           " in UTF-8), the most the preset list reads";
  return std::nullopt;
}

// For "ab" followed by E2 82, the step back passes 82, finds E2 at index 2 and needs 2 + 3 = 5
// bytes where there are 4, so the result is 2. With AC there as well, the whole length, 5, is
// returned.
size_t withoutCutCharacter(std::string_view text) {
  // The last character's first byte, at most three bytes back.
  size_t start = text.size();
  while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
  if (start == 0) return text.size();
  size_t at = start - 1;
  const unsigned char first = static_cast<unsigned char>(text[at]);
  const size_t length = first < 0x80 ? 1 : (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : 4;
  return first >= 0xC0 && at + length > text.size() ? at : text.size();
}

// Backslashes already in the name are not doubled, so the result is for reading and cannot be
// turned back with certainty.
std::string visiblePresetName(std::string_view name) {
  std::string visible;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (!isControl(byte)) {
      visible += c;
    } else if (c == '\t' || c == '\n' || c == '\r') {
      visible += c == '\t' ? "\\t" : c == '\n' ? "\\n" : "\\r";
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      visible += escape;
    }
  }
  return visible;
}

}  // namespace lumendrift
