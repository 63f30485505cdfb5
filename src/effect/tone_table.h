// The tone step of one line set as its trace pass stores it, truncate(toneStep(traced,
// contrast) x scale), for every traced value 0 .. 4080 and contrast 0 .. 255. An entry is
// computed with the same double arithmetic the first time a render needs it, so that a render
// pays only for the pairs its pixels use, and kept while depth, mode and scale stay the same.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace lumendrift {

inline constexpr int32_t kMaxTraced = 4080;
inline constexpr int32_t kMaxContrast = 255;

class ToneTable {
 public:
  // Makes the table answer for this depth, line mode and scale (255 for line set 1's 8-bit
  // result, 255 x 16 for line set 2's), forgetting the entries of any other. Returns false
  // when the table's memory cannot be had; lookups then compute every value.
  bool prepare(int32_t depth, int32_t lineMode, double scale);

  // The stored value for a pixel. Safe to call from several threads at once. Inline: the trace
  // passes look up three values for every pixel.
  int32_t lookup(int32_t traced, int32_t contrast) const {
    if (!valid_ || traced < 0 || traced > kMaxTraced || contrast < 0 || contrast > kMaxContrast)
      return compute(traced, contrast);
    // Threads that meet an empty entry at the same time store the same value.
    std::atomic_ref<uint16_t> entry(entries_[size_t(contrast) * kRow + size_t(traced)]);
    const uint16_t stored = entry.load(std::memory_order_relaxed);
    return stored != kUnset ? stored : computeAndStore(traced, contrast, entry);
  }

 private:
  static constexpr int32_t kRow = kMaxTraced + 1;
  static constexpr uint16_t kUnset = 0xFFFF;  // above every stored value (at most 4080)

  int32_t compute(int32_t traced, int32_t contrast) const;
  int32_t computeAndStore(int32_t traced, int32_t contrast, std::atomic_ref<uint16_t> entry) const;

  std::unique_ptr<uint16_t[]> entries_;  // by contrast, then traced; kUnset until computed
  int32_t depth_ = 0;
  int32_t lineMode_ = 0;
  double scale_ = 0;
  bool valid_ = false;
};

}  // namespace lumendrift
