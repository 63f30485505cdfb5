// A bitmap resource selected into its own memory surface, ready to be drawn from, and the
// drawing primitives the elements use. Bitmaps are shared per resource number through a
// process-wide cache of 50 reference-counted slots.
#pragma once

#include <cstdint>

#include "platform/ui_handles.h"

namespace lumendrift {

inline constexpr Colour kKeyColour = 0xFFFFFF;  // white pixels are left out by keyed drawing
inline constexpr int kBitmapCacheSlots = 50;

struct SkinBitmap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  SurfaceHandle surface = nullptr;
  BitmapHandle bitmap = nullptr;

  // Fills the object for resource `number` of `instance`. A number with no such resource
  // makes a blank bitmap of width (number AND 0x3FF) and height ((number >> 16) AND 0x3FF).
  // Returns 1 when new platform objects were made, 0 when a cached bitmap is shared.
  int load(InstanceHandle instance, SurfaceHandle compatible, std::uint32_t number);
  // Gives back one reference; the last one deletes the shared surface and bitmap. The object
  // is left empty.
  void release();

  // Covers the rectangle with copies of the bitmap anchored at the destination's origin.
  void tile(SurfaceHandle destination, const Rect& rect) const;
  // Draws the bitmap at (x + dx, y + dy) leaving white pixels out, columns from the middle out.
  void drawKeyed(SurfaceHandle destination, int x, int y, int dx, int dy) const;
  void drawKeyedDirect(SurfaceHandle destination, int x, int y) const;
  // Copies the block at (sx, sy) into the rectangle, pixel by pixel; straight or with rows and
  // columns exchanged.
  void copyRect(SurfaceHandle destination, const Rect& rect, int sx, int sy) const;
  void copyRectTransposed(SurfaceHandle destination, const Rect& rect, int sx, int sy) const;
  // Source columns first..end-1 (all rows) to destination columns from x, rows from y.
  void copyColumns(SurfaceHandle destination, int first, int x, int end, int y) const;
  void copyColumnsKeyed(SurfaceHandle destination, int first, int x, int end, int y) const;
  // Destination (x + k, y + j) receives source (first + j, k).
  void copyColumnsTransposed(SurfaceHandle destination, int first, int x, int end, int y) const;

  static void drawString(SurfaceHandle surface, int x, int y, const char* text);
  static void copyArea(SurfaceHandle destination, SurfaceHandle source, const Rect& rect);

 private:
  bool uncached_ = false;  // loaded while every cache slot was taken
};

struct BitmapCacheSlot {
  std::uint32_t number = 0;
  std::int32_t references = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  SurfaceHandle surface = nullptr;
  BitmapHandle bitmap = nullptr;
};

// The cache as it stands, kBitmapCacheSlots slots.
const BitmapCacheSlot* bitmapCache();

}  // namespace lumendrift
