// Drawing surfaces, bitmaps, fonts and text: what the toolkit and the dialogs draw with.
// Surfaces come from windows (drawn straight on the window) or are memory surfaces that a
// bitmap is selected into. Colours are 0x00BBGGRR values throughout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ui_handles.h"

namespace lumendrift::platform {

// --- surfaces -----------------------------------------------------------------------------
// A surface of the window's client area, unclipped; give it back with releaseWindowSurface.
SurfaceHandle windowSurface(WindowHandle window);
void releaseWindowSurface(WindowHandle window, SurfaceHandle surface);

// A memory surface compatible with `compatible` (or with the screen when none); it shows
// nothing until a bitmap is selected into it. Deleted with deleteSurface.
SurfaceHandle createMemorySurface(SurfaceHandle compatible);
void deleteSurface(SurfaceHandle surface);

// Device capabilities such as HORZRES and VERTRES (the screen's size in pixels).
int deviceCaps(SurfaceHandle surface, int index);

// --- bitmaps ------------------------------------------------------------------------------
// The bitmap resource `number` of the module, or none when the module has no such bitmap.
BitmapHandle loadBitmapResource(InstanceHandle instance, std::uint32_t number);
// A true-colour bitmap of the given size whose pixels are undefined; none on failure.
BitmapHandle createBlankBitmap(SurfaceHandle compatible, int width, int height);
void deleteBitmap(BitmapHandle bitmap);
// Size of the bitmap as its own description gives it; false for none.
bool bitmapSize(BitmapHandle bitmap, int& width, int& height);
// Selects the bitmap into a memory surface and returns the one it replaces.
BitmapHandle selectBitmap(SurfaceHandle surface, BitmapHandle bitmap);
// Writes `height` rows of 24-bit pixels (blue, green, red bytes; rows top-down, `stride`
// bytes apart) into the top rows of the bitmap.
void writeBitmapRows(SurfaceHandle compatible, BitmapHandle bitmap, int width, int height, const std::uint8_t* rows,
                     std::ptrdiff_t stride);

// --- pixels -------------------------------------------------------------------------------
// 0xFFFFFFFF (the platform's invalid colour) outside the surface.
Colour pixel(SurfaceHandle surface, int x, int y);
void setPixel(SurfaceHandle surface, int x, int y, Colour colour);

// Direct access to a memory surface's pixels where the platform has them in memory, for the
// pixel-by-pixel loops of the toolkit. Bytes are blue, green, red (and one unused byte when
// bytesPerPixel is 4); `rows` points at row 0 and `stride` may be negative.
struct PixelView {
  std::uint8_t* rows = nullptr;
  std::ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
  int bytesPerPixel = 0;
};
// False when the surface's pixels cannot be reached directly (window surfaces); then use
// pixel and setPixel. Valid until the next drawing call on the surface other than through it.
bool pixelView(SurfaceHandle surface, PixelView& view);

// A block copy of width x height pixels from (sx, sy) of `source` to (x, y) of `destination`.
void blockCopy(SurfaceHandle destination, int x, int y, int width, int height, SurfaceHandle source, int sx, int sy);

// A rectangle outlined with the surface's current pen and filled with its current brush
// (one-pixel black outline and white fill unless changed).
void drawRectangle(SurfaceHandle surface, const Rect& rect);

// --- text ---------------------------------------------------------------------------------
// A font of the given cell height (the platform's positive height) with or without underline,
// for the named face; the platform's font mapper chooses the face actually used.
FontHandle createFont(int height, bool underline, const char* faceName);
void deleteFont(FontHandle font);
// Selects the font into the surface and returns the one it replaces.
FontHandle selectFont(SurfaceHandle surface, FontHandle font);
// Returns the previous text colour.
Colour setTextColour(SurfaceHandle surface, Colour colour);
// TRANSPARENT or OPAQUE; returns the previous mode.
int setBackgroundMode(SurfaceHandle surface, int mode);
// Draws `length` characters of `text` with the top-left corner of the text cell at (x, y).
void drawText(SurfaceHandle surface, int x, int y, const char* text, int length);
// Width and height of the text in the surface's current font.
Size measureText(SurfaceHandle surface, const char* text, int length);

}  // namespace lumendrift::platform
