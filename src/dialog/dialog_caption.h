// The filter dialog's window caption: the product's title, the version, the 64-bit mark in
// the 64-bit build, and a closing phrase. The title and the closing phrase are kept in the
// module only scrambled, so that the plain words cannot be lifted from the file.
#pragma once

#include <cstddef>

namespace lumendrift {

inline constexpr std::size_t kDialogCaptionCapacity = 60;
inline constexpr char kDialogVersionText[] = "1.71";
inline constexpr char kSixtyFourBitMark[] = " (64-bit)";

// Whether this build carries the 64-bit mark in the caption.
inline constexpr bool kCaptionHasSixtyFourBitMark = sizeof(void*) == 8;

// The caption as the dialog shows it, cut to the buffer (always zero-terminated).
void filterDialogCaption(char* caption, std::size_t capacity);

}  // namespace lumendrift
