// One complete setting of the filter: seventeen integer parameters, addressed by field number.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lumendrift {

// Field numbers. Line set 1 works on the image, line set 2 on line set 1's result.
enum Field : int {
  saturation = 0,
  preview = 1,
  lineMode1 = 2,
  sharpness1 = 3,
  lineWidth1 = 4,
  radius1 = 5,
  lineMode2 = 6,
  sharpness2 = 7,
  lineWidth2 = 8,
  radius2 = 9,
  brightness = 10,
  scale = 11,
  diffusion1 = 12,
  diffusion2 = 13,
  depth1 = 14,
  depth2 = 15,
  colorizeMode = 16,
};

inline constexpr int kFieldCount = 17;
inline constexpr int kSettingsSlots = 150;

// 150 signed slots so that any field number the layout table may name fits; slots 17 and up stay 0.
// The engine accepts every value that fits a field's width and uses it unchanged.
struct EffectSettings {
  int32_t slots[kSettingsSlots] = {};

  int32_t& operator[](int field) { return slots[field]; }
  int32_t operator[](int field) const { return slots[field]; }
};

// (field number, bit width) pairs in field-number order, ended by 255. Every packing and
// unpacking walks this table; readers stop at the end byte or after 150 pairs.
inline constexpr uint8_t kFieldLayoutEnd = 255;
inline constexpr int kFieldLayoutMaxPairs = 150;
inline constexpr uint8_t kFieldLayout[] = {0,  7,  1,  2,  2,  4,  3,
                                           7,  4,  7,  5,  7,  6,  4,
                                           7,  7,  8,  7,  9,  7,  10,
                                           8,  11, 7,  12, 7,  13, 7,
                                           14, 7,  15, 7,  16, 4,  kFieldLayoutEnd};

struct FieldLayoutPair {
  int field;
  int width;
};

// The pairs of a layout table up to its end byte (or 150 pairs), as a view for range-for.
class FieldLayoutView {
 public:
  explicit constexpr FieldLayoutView(const uint8_t* table = kFieldLayout) : table_(table) {}

  class iterator {
   public:
    constexpr iterator(const uint8_t* at, int index) : at_(at), index_(index) { settle(); }
    constexpr FieldLayoutPair operator*() const { return {at_[0], at_[1]}; }
    constexpr iterator& operator++() {
      at_ += 2;
      ++index_;
      settle();
      return *this;
    }
    constexpr bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    constexpr void settle() {
      if (at_ != nullptr && (index_ >= kFieldLayoutMaxPairs || at_[0] == kFieldLayoutEnd)) at_ = nullptr;
    }
    const uint8_t* at_;
    int index_;
  };

  constexpr iterator begin() const { return {table_, 0}; }
  constexpr iterator end() const { return {nullptr, 0}; }

 private:
  const uint8_t* table_;
};

// Names as users and scripts know them ("radius1"), the bit width of each field and the
// largest value that width holds.
std::string_view fieldName(int field);
int fieldWidth(int field);
int32_t fieldMaximum(int field);
std::optional<int> fieldByName(std::string_view name);  // case-insensitive

}  // namespace lumendrift
