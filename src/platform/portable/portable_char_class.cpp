// Letters of Windows-1252, the narrow character set of western systems, as the platform's
// classification sees them: ASCII letters and the accented and other letters above 0x7F.
#include <algorithm>
#include <iterator>

#include "platform/char_class.h"

namespace lumendrift::platform {
namespace {

// The letters between 0x80 and 0xBF; from 0xC0 on all but the multiplication and division signs.
constexpr unsigned char kLettersBelowC0[] = {0x83, 0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F, 0xAA, 0xB5, 0xBA};

}  // namespace

bool isCharAlpha(char c) {
  const auto code = static_cast<unsigned char>(c);
  if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')) return true;
  if (code >= 0xC0) return code != 0xD7 && code != 0xF7;
  return std::find(std::begin(kLettersBelowC0), std::end(kLettersBelowC0), code) != std::end(kLettersBelowC0);
}

}  // namespace lumendrift::platform
