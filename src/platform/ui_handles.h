// Opaque handles of the drawing seam (windows are platform/window_handle.h), and the small records shared by its
// operations. Each implementation completes the handle types in its own way (the Windows one
// casts its own handles to them, the portable one defines the objects behind them).
#pragma once

#include <cstdint>

#include "platform/window_handle.h"

namespace lumendrift {

struct SurfaceObject;
struct BitmapObject;
struct FontObject;
struct CursorObject;
struct InstanceObject;

using SurfaceHandle = SurfaceObject*;  // a drawing surface: a window's or a memory one
using BitmapHandle = BitmapObject*;    // a bitmap that can be selected into a memory surface
using FontHandle = FontObject*;
using CursorHandle = CursorObject*;
using InstanceHandle = InstanceObject*;  // the module whose resources are loaded

using WParam = std::uintptr_t;
using LParam = std::intptr_t;

// A colour as the platform spells it: 0x00BBGGRR.
using Colour = std::uint32_t;

// A rectangle, right and bottom exclusive.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  std::int32_t width() const { return right - left; }
  std::int32_t height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  std::int32_t cx = 0;
  std::int32_t cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Packs a client position the way mouse messages carry it in lParam.
inline LParam packPoint(std::int32_t x, std::int32_t y) {
  return static_cast<LParam>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF));
}

}  // namespace lumendrift
