#include "effect/tone_table.h"

#include <atomic>
#include <cstring>
#include <new>

#include "effect/tone_step.h"

namespace lumendrift {
namespace {

constexpr size_t kEntries = size_t{kMaxTraced + 1} * (kMaxContrast + 1);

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

int32_t ToneTable::computeAndStore(int32_t traced, int32_t contrast, std::atomic_ref<uint16_t> entry) const {
  const int32_t value = compute(traced, contrast);
  entry.store(static_cast<uint16_t>(value), std::memory_order_relaxed);
  return value;
}

}  // namespace lumendrift
