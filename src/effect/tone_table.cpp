#include "effect/tone_table.h"

#include <atomic>
#include <cstring>
#include <new>

#include "effect/tone_step.h"

namespace lumendrift {
namespace {

constexpr int32_t kRow = kMaxTraced + 1;
constexpr size_t kEntries = size_t{kRow} * (kMaxContrast + 1);
constexpr uint16_t kUnset = 0xFFFF;  // above every stored value (at most 4080)

}  // namespace

bool ToneTable::prepare(int32_t depth, int32_t lineMode, double scale) {
  const int32_t mode = lineMode != 0 ? 1 : 0;
  if (entries_ && valid_ && depth == depth_ && mode == lineMode_ && scale == scale_) return true;
  if (!entries_) entries_.reset(new (std::nothrow) uint16_t[kEntries]);
  valid_ = entries_ != nullptr;
  depth_ = depth;
  lineMode_ = mode;
  scale_ = scale;
  // Every byte of kUnset is 0xFF, so one memset: a sanitizer build checks it as one range
  // instead of entry by entry.
  static_assert(kUnset == 0xFFFF);
  if (valid_) std::memset(entries_.get(), 0xFF, kEntries * sizeof(uint16_t));
  return valid_;
}

int32_t ToneTable::compute(int32_t traced, int32_t contrast) const {
  if (lineMode_ == 0) return static_cast<int32_t>(toneStep(traced, contrast, depth_, 0) * scale_);
  return static_cast<int32_t>(toneStep(traced, contrast, depth_, 1) * scale_);
}

int32_t ToneTable::lookup(int32_t traced, int32_t contrast) const {
  if (!valid_ || traced < 0 || traced > kMaxTraced || contrast < 0 || contrast > kMaxContrast)
    return compute(traced, contrast);
  // Threads that meet an empty entry at the same time store the same value.
  std::atomic_ref<uint16_t> entry(entries_[size_t(contrast) * kRow + traced]);
  const uint16_t stored = entry.load(std::memory_order_relaxed);
  if (stored != kUnset) return stored;
  const int32_t value = compute(traced, contrast);
  entry.store(static_cast<uint16_t>(value), std::memory_order_relaxed);
  return value;
}

}  // namespace lumendrift
