/*
 * Shares loaded bitmaps between objects by resource number and draws from them. load() looks the
 * number up in a process-wide table and otherwise makes a surface and a bitmap and enters them in
 * a free slot; release() counts the references down and deletes the pair with the last one. tile()
 * hands clipped blocks to the platform, while the keyed, column and transposed variants go through
 * PixelTarget pixel by pixel.
 */
#include "toolkit/skin_bitmap.h"

#include <cstring>

#include "platform/surface.h"
#include "toolkit/pixel_target.h"

namespace lumendrift {
namespace {

// A slot with zero references is free, whatever its other fields hold; both the lookup and the
// search for a free slot rely on this.
BitmapCacheSlot gCache[kBitmapCacheSlots];

// Modulo that stays within 0..n-1 for negative coordinates too.
int wrap(int value, int n) {
  // % takes the sign of the dividend: -3 % 8 is -3, which becomes 5.
  const int m = value % n;
  return m < 0 ? m + n : m;
}

// The largest multiple of n not above value: 13 with n = 8 gives 8, and -3 gives -8.
int floorTo(int value, int n) { return value - wrap(value, n); }

}  // namespace

const BitmapCacheSlot* bitmapCache() { return gCache; }

// Overwrites the handles without giving the earlier ones back, so a loaded object needs release()
// before it is loaded again.
int SkinBitmap::load(InstanceHandle instance, SurfaceHandle compatible, std::uint32_t number) {
  for (BitmapCacheSlot& slot : gCache)
    if (slot.references > 0 && slot.number == number) {
      width = slot.width;
      height = slot.height;
      surface = slot.surface;
      bitmap = slot.bitmap;
      uncached_ = false;
      ++slot.references;
      return 0;
    }
  // The low 16 bits name the resource, but the cache key is the whole number.
  bitmap = platform::loadBitmapResource(instance, number & 0xFFFF);
  surface = platform::createMemorySurface(compatible);
  if (bitmap) {
    int w = 0, h = 0;
    platform::bitmapSize(bitmap, w, h);
    width = w;
    height = h;
  } else {
    // No such resource: the number encodes the size of a scratch bitmap.
    width = static_cast<std::int32_t>(number & 0x3FF);
    // 0x00200040 gives a scratch bitmap 64 wide and 32 high; either side can be at most 1023.
    height = static_cast<std::int32_t>((number >> 16) & 0x3FF);
    bitmap = platform::createBlankBitmap(compatible, width, height);
  }
  if (bitmap) platform::selectBitmap(surface, bitmap);
  // Assumed until a free slot turns up. With the table full the object keeps sole ownership of its
  // pair, and release() deletes it directly.
  uncached_ = true;
  for (BitmapCacheSlot& slot : gCache)
    if (slot.references == 0) {
      slot = {number, 1, width, height, surface, bitmap};
      uncached_ = false;
      break;
    }
  return 1;
}

void SkinBitmap::release() {
  if (!surface && !bitmap) return;
  if (uncached_) {
    // Not shared with anyone: this object's platform objects go with it.
    platform::deleteSurface(surface);
    platform::deleteBitmap(bitmap);
  } else {
    // The object does not keep its number, so the slot is found by its surface, which belongs to
    // one slot.
    for (BitmapCacheSlot& slot : gCache)
      if (slot.references > 0 && slot.surface == surface) {
        if (--slot.references == 0) {
          // The surface goes before the bitmap, which is still selected into it.
          platform::deleteSurface(slot.surface);
          platform::deleteBitmap(slot.bitmap);
          slot = BitmapCacheSlot{};
        }
        break;
      }
  }
  // Cleared handles make a second release() return at once instead of taking away another object's
  // reference.
  surface = nullptr;
  bitmap = nullptr;
  uncached_ = false;
}

void SkinBitmap::tile(SurfaceHandle destination, const Rect& rect) const {
  // A zero size would divide by zero in wrap() and leave the loops without progress.
  if (!surface || width <= 0 || height <= 0) return;
  // Every pixel (x, y) shows bitmap pixel (x mod W, y mod H), block by block.
  for (int ty = floorTo(rect.top, height); ty < rect.bottom; ty += height)
    for (int tx = floorTo(rect.left, width); tx < rect.right; tx += width) {
      // Clips the block to the rectangle and shifts the source by the same amount: with width 64,
      // tx = 0 and rect.left = 10, 54 columns are copied starting at bitmap column 10.
      const int x0 = tx < rect.left ? rect.left : tx;
      const int y0 = ty < rect.top ? rect.top : ty;
      const int x1 = tx + width > rect.right ? rect.right : tx + width;
      const int y1 = ty + height > rect.bottom ? rect.bottom : ty + height;
      if (x1 > x0 && y1 > y0) platform::blockCopy(destination, x0, y0, x1 - x0, y1 - y0, surface, x0 - tx, y0 - ty);
    }
}

void SkinBitmap::drawKeyed(SurfaceHandle destination, int x, int y, int dx, int dy) const {
  PixelTarget to(destination);
  PixelTarget from(surface);
  for (int k = 0; k < width; ++k) {
    // Alternates right and left of the middle and reaches each column once: width 6 gives 3, 2, 4,
    // 1, 5, 0 and width 5 gives 2, 1, 3, 0, 4.
    const int column = (k % 2 == 0) ? width / 2 + k / 2 : width / 2 - k / 2 - 1;
    for (int j = 0; j < height; ++j) {
      if (!surface) {
        to.set(x + column + dx, y + j + dy, 0);
        continue;
      }
      const Colour c = from.get(column, j);
      if (c != kKeyColour) to.set(x + column + dx, y + j + dy, c);
    }
  }
}

void SkinBitmap::drawKeyedDirect(SurfaceHandle destination, int x, int y) const { drawKeyed(destination, x, y, 0, 0); }

void SkinBitmap::copyRect(SurfaceHandle destination, const Rect& rect, int sx, int sy) const {
  PixelTarget to(destination);
  PixelTarget from(surface);
  for (int i = 0; i < rect.right - rect.left; ++i)
    for (int j = 0; j < rect.bottom - rect.top; ++j)
      to.set(rect.left + i, rect.top + j, surface ? from.get(sx + i, sy + j) : 0);
}

void SkinBitmap::copyRectTransposed(SurfaceHandle destination, const Rect& rect, int sx, int sy) const {
  PixelTarget to(destination);
  PixelTarget from(surface);
  // The rectangle's width counts source columns, which become destination rows: a rectangle 30
  // wide and 10 high fills an area 10 wide and 30 high.
  for (int i = 0; i < rect.right - rect.left; ++i)
    for (int j = 0; j < rect.bottom - rect.top; ++j)
      to.set(rect.left + j, rect.top + i, surface ? from.get(sx + i, sy + j) : 0);
}

void SkinBitmap::copyColumns(SurfaceHandle destination, int first, int x, int end, int y) const {
  PixelTarget to(destination);
  PixelTarget from(surface);
  for (int column = first; column < end; ++column)
    for (int j = 0; j < height; ++j) to.set(x + column - first, y + j, surface ? from.get(column, j) : 0);
}

void SkinBitmap::copyColumnsKeyed(SurfaceHandle destination, int first, int x, int end, int y) const {
  PixelTarget to(destination);
  PixelTarget from(surface);
  for (int column = first; column < end; ++column)
    for (int j = 0; j < height; ++j) {
      // Without a surface the colour is 0, which differs from the key colour, so the area is
      // painted rather than skipped.
      const Colour c = surface ? from.get(column, j) : 0;
      if (c != kKeyColour) to.set(x + column - first, y + j, c);
    }
}

void SkinBitmap::copyColumnsTransposed(SurfaceHandle destination, int first, int x, int end, int y) const {
  PixelTarget to(destination);
  PixelTarget from(surface);
  // Reads height source columns starting at first, and end - first source rows, the reverse of
  // copyColumns().
  for (int k = 0; k < end - first; ++k)
    for (int j = 0; j < height; ++j) to.set(x + k, y + j, surface ? from.get(first + j, k) : 0);
}

void SkinBitmap::drawString(SurfaceHandle surface, int x, int y, const char* text) {
  if (text) platform::drawText(surface, x, y, text, static_cast<int>(std::strlen(text)));
}

void SkinBitmap::copyArea(SurfaceHandle destination, SurfaceHandle source, const Rect& rect) {
  // One rectangle serves both sides, so the source must be laid out in the destination's
  // coordinates, as the back buffer is.
  platform::blockCopy(destination, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source,
                      rect.left, rect.top);
}

}  // namespace lumendrift
