// Character classes of the platform's narrow character set, for text rules that the platform's
// own classification decides (which characters are letters).
#pragma once

namespace lumendrift::platform {

// True for a letter of the narrow character set (on Windows its ANSI code page; elsewhere the
// western one, Windows-1252).
bool isCharAlpha(char c);

}  // namespace lumendrift::platform
