/*
 * Turns a preset's prefix and name into the text of a listing and back. listedText quotes and
 * escapes only the names that needsQuotes picks; unquotedListing undoes exactly that quoted form
 * and refuses everything else, so a caller can treat such input as a plain name.
 */
#include "listed_name.h"

#include <cstdio>

namespace lumendrift {
namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool needsQuotes(std::string_view name) {
  if (!name.empty() && name.back() == ' ') return true;
  for (const char c : name)
    if (isControl(static_cast<unsigned char>(c))) return true;
  return false;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string listedText(char prefix, std::string_view name) {
  std::string text(1, prefix);
  // Quotes and backslashes alone do not call for quoting: the name a"b is listed as >a"b,
  // unescaped.
  if (!needsQuotes(name)) return text.append(name);
  text = "\"" + text;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (c == '\t' || c == '\n' || c == '\r') {
      text += c == '\t' ? "\\t" : c == '\n' ? "\\n" : "\\r";
    } else if (isControl(byte)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text += escape;
    } else {
      text += c;
    }
  }
  return text + "\"";
}

std::optional<std::string> unquotedListing(std::string_view typed) {
  if (typed.size() < 3 || typed.front() != '"' || typed.back() != '"') return std::nullopt;
  std::string text;
  for (size_t i = 1; i + 1 < typed.size(); ++i) {
    if (typed[i] != '\\') {
      if (typed[i] == '"') return std::nullopt;
      text += typed[i];
      continue;
    }
    // A backslash right before the closing quote would escape that quote and leave the text open.
    if (i + 2 >= typed.size()) return std::nullopt;
    const char escaped = typed[++i];
    if (escaped == '"' || escaped == '\\') {
      text += escaped;
    } else if (escaped == 't' || escaped == 'n' || escaped == 'r') {
      // `i` now stands on the x; both digits must come before the closing quote, so \x1F gives 1 *
      // 16 + 15 = 31.
      text += escaped == 't' ? '\t' : escaped == 'n' ? '\n' : '\r';
    } else if (escaped == 'x' && i + 3 < typed.size() && hexDigit(typed[i + 1]) >= 0 && hexDigit(typed[i + 2]) >= 0) {
      text += static_cast<char>(hexDigit(typed[i + 1]) * 16 + hexDigit(typed[i + 2]));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  // Quoted text without a list prefix is not a listing.
  const char prefix = text.empty() ? '\0' : text.front();
  if (prefix != '>' && prefix != '#' && prefix != '?') return std::nullopt;
  return text;
}

size_t displayWidth(std::string_view text) {
  size_t width = 0;
  // Skips UTF-8 continuation bytes (10xxxxxx), so a two-byte é counts once.
  for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

}  // namespace lumendrift
