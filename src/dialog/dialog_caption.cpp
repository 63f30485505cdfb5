#include "dialog/dialog_caption.h"

#include <array>
#include <cstdint>

namespace lumendrift {
namespace {

// A short key, repeated; each text is scrambled at compile time (consteval), so only the
// scrambled bytes reach the module.
constexpr std::array<std::uint8_t, 7> kScrambleKey = {0x5A, 0x13, 0xC4, 0x27, 0x91, 0x6E, 0x38};

template <std::size_t N>
struct ScrambledText {
  std::array<std::uint8_t, N - 1> bytes;
};

template <std::size_t N>
consteval ScrambledText<N> scramble(const char (&plain)[N]) {
  ScrambledText<N> text{};
  for (std::size_t i = 0; i + 1 < N; ++i)
    text.bytes[i] = static_cast<std::uint8_t>(plain[i]) ^ kScrambleKey[i % kScrambleKey.size()];
  return text;
}

constexpr auto kTitle = scramble("Kestborn Lumendrift ");
constexpr auto kClosing = scramble(" - glowing line work");

// Appends to the caption while there is room for the terminating zero.
class CaptionWriter {
 public:
  CaptionWriter(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {
    if (capacity_ > 0) buffer_[0] = '\0';
  }
  void put(char c) {
    if (length_ + 1 >= capacity_) return;
    buffer_[length_++] = c;
    buffer_[length_] = '\0';
  }
  void plain(const char* text) {
    for (; *text; ++text) put(*text);
  }
  template <std::size_t N>
  void unscrambled(const ScrambledText<N>& text) {
    for (std::size_t i = 0; i < text.bytes.size(); ++i)
      put(static_cast<char>(text.bytes[i] ^ kScrambleKey[i % kScrambleKey.size()]));
  }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

}  // namespace

void filterDialogCaption(char* caption, std::size_t capacity) {
  CaptionWriter writer(caption, capacity);
  writer.unscrambled(kTitle);
  writer.plain(kDialogVersionText);
  if (kCaptionHasSixtyFourBitMark) writer.plain(kSixtyFourBitMark);
  writer.unscrambled(kClosing);
}

}  // namespace lumendrift
