// The names of user presets: what a name may hold, how the settings store keeps it and how a
// registry script carries it. The Windows registry's narrow calls take names in the system's
// ANSI code page; the portable store keeps them in UTF-8. A registry script (REGEDIT4) is read
// by the Windows registry editor in the ANSI code page, Windows-1252 on Western systems: an
// export from the portable store writes its names in Windows-1252, and an import turns them
// back into UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumendrift {

enum class StoredNameText {
  ansi,  // the bytes of the system's ANSI code page, passed on as they are
  utf8,  // UTF-8 text; a registry script carries it in Windows-1252
};

#ifdef _WIN32
inline constexpr StoredNameText kStoredNameText = StoredNameText::ansi;
#else
inline constexpr StoredNameText kStoredNameText = StoredNameText::utf8;
#endif

// The preset list stops at a stored name of this many bytes or more; a name must be shorter.
inline constexpr size_t kMaxPresetNameLength = 63;

bool isValidUtf8(std::string_view text);

// UTF-8 text in Windows-1252; none when it is not UTF-8 or holds a character Windows-1252 has not.
std::optional<std::string> windows1252FromUtf8(std::string_view utf8);

// Windows-1252 text in UTF-8; none when it holds one of the five bytes Windows-1252 leaves
// without a character (0x81, 0x8D, 0x8F, 0x90, 0x9D).
std::optional<std::string> utf8FromWindows1252(std::string_view text);

// Why `name` cannot be stored as a preset's name, as a phrase after "the name ..." ("holds a
// tab, and preset names hold no control characters"), or none when it can: a control
// character (below 0x20, or 0x7F) anywhere; with UTF-8 names also text that is not UTF-8, a
// character Windows-1252 has not, and kMaxPresetNameLength + 1 bytes or more. The empty name is
// the caller's to refuse.
std::optional<std::string> presetNameProblem(std::string_view name, StoredNameText text = kStoredNameText);

// The length of `text` without a UTF-8 character cut short at its end (a name read into a
// buffer of a fixed number of bytes).
size_t withoutCutCharacter(std::string_view text);

// The name for a message: a control character is written as \t, \n, \r or \xNN.
std::string visiblePresetName(std::string_view name);

}  // namespace lumendrift
