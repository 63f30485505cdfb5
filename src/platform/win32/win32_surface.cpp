// Surfaces, bitmaps and text on GDI. Blank bitmaps are device-independent sections so that the
// toolkit's pixel loops can work on their memory instead of single-pixel calls.
#include <cstring>
#include <vector>

#include "platform/surface.h"
#include "platform/win32/native_handles.h"
#include "platform/win32/window_scale.h"

namespace lumendrift::platform {
namespace {

using win32::native;
using win32::ours;

}  // namespace

// The surface comes back mapped by the factor of the window's top-level ancestor, so callers draw
// in logical units. At factor 1 the mapping is left alone. Each surface taken here must go back
// through releaseWindowSurface with the same window.
SurfaceHandle windowSurface(WindowHandle window) {
  HDC surface = GetDC(native(window));
  win32::mapSurface(surface, win32::scaleOf(native(window)));
  return ours(surface);
}

void releaseWindowSurface(WindowHandle window, SurfaceHandle surface) {
  if (!surface) return;
  // The mapping goes before the release because a window class with its own device context keeps
  // its state from one GetDC to the next.
  win32::unmapSurface(native(surface));
  ReleaseDC(native(window), native(surface));
}

// A new memory surface has the default one-to-one mapping, even when `compatible` is scaled.
// Pictures are therefore composed in logical pixels and enlarged only when copied to the window.
// It holds a one-pixel monochrome bitmap until selectBitmap gives it another.
SurfaceHandle createMemorySurface(SurfaceHandle compatible) { return ours(CreateCompatibleDC(native(compatible))); }

void deleteSurface(SurfaceHandle surface) {
  if (surface) DeleteDC(native(surface));
}

int deviceCaps(SurfaceHandle surface, int index) {
  if (surface) {
    const int value = GetDeviceCaps(native(surface), index);
    // A scaled dialog is told of the screen in its own pixels.
    const bool screenSize = index == HORZRES || index == VERTRES;
    // At factor 2 a screen 1920 pixels wide is reported as 960. Other indices, such as colour
    // depth, pass through undivided.
    return screenSize ? value / win32::scaleOfSurface(native(surface)) : value;
  }
  HDC screen = GetDC(nullptr);
  const int value = GetDeviceCaps(screen, index);
  ReleaseDC(nullptr, screen);
  return value;
}

// Resource numbers are 16 bits wide, hence the mask. LR_CREATEDIBSECTION keeps the picture as a
// section, without which pixelView would refuse it. A failed load gives null.
BitmapHandle loadBitmapResource(InstanceHandle instance, std::uint32_t number) {
  HANDLE image =
      LoadImageA(native(instance), MAKEINTRESOURCEA(number & 0xFFFF), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  return ours(static_cast<HBITMAP>(image));
}

BitmapHandle createBlankBitmap(SurfaceHandle compatible, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // Rows bottom-up, like the bitmaps loaded from resources: the platform does not always report
  // a top-down section as such, and pixelView must know which way the rows go.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // The memory belongs to the bitmap and goes with it. The address is not kept, since pixelView
  // asks the bitmap for it again.
  void* bits = nullptr;
  HDC reference = compatible ? native(compatible) : GetDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!compatible) ReleaseDC(nullptr, reference);
  return ours(bitmap);
}

void deleteBitmap(BitmapHandle bitmap) {
  if (bitmap) DeleteObject(native(bitmap));
}

// On false, `width` and `height` keep whatever the caller had in them.
bool bitmapSize(BitmapHandle bitmap, int& width, int& height) {
  BITMAP info{};
  if (!bitmap || GetObjectA(native(bitmap), sizeof info, &info) == 0) return false;
  width = info.bmWidth;
  height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  return true;
}

// Returns the bitmap that was selected before. Put it back before deleting the new one, because
// GDI does not delete a bitmap that is still selected.
BitmapHandle selectBitmap(SurfaceHandle surface, BitmapHandle bitmap) {
  return ours(static_cast<HBITMAP>(SelectObject(native(surface), native(bitmap))));
}

// Rows are 24-bit pixels in blue, green, red order, the top row first. The bitmap must not be
// selected into a surface during the call, a condition of SetDIBits.
void writeBitmapRows(SurfaceHandle compatible, BitmapHandle bitmap, int width, int height, const std::uint8_t* rows,
                     std::ptrdiff_t stride) {
  if (!bitmap || !rows || width <= 0 || height <= 0) return;
  // The platform wants rows padded to four bytes.
  const std::size_t padded = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
  // Rows already laid out that way (the preview pane's) go over as they are.
  std::vector<std::uint8_t> packed;
  const std::uint8_t* bits = rows;
  // For a width of 5 the 15 bytes of pixels pad to 16. A stride of 15, or a negative one for rows
  // running upwards, takes the copying path, where each row is fetched from `rows + stride * y`.
  if (stride != static_cast<std::ptrdiff_t>(padded)) {
    packed.resize(padded * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
      std::memcpy(packed.data() + padded * y, rows + stride * y, static_cast<std::size_t>(width) * 3);
    bits = packed.data();
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // The negative height tells the platform that the first row is the top one.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  HDC reference = compatible ? native(compatible) : GetDC(nullptr);
  SetDIBits(reference, native(bitmap), 0, static_cast<UINT>(height), bits, &info, DIB_RGB_COLORS);
  if (!compatible) ReleaseDC(nullptr, reference);
}

// On a scaled surface this reads a single screen pixel of the block that stands for the logical
// one.
Colour pixel(SurfaceHandle surface, int x, int y) { return GetPixel(native(surface), x, y); }

void setPixel(SurfaceHandle surface, int x, int y, Colour colour) {
  HDC dc = native(surface);
  if (win32::scaleOfSurface(dc) == 1) {
    SetPixelV(dc, x, y, colour);
    return;
  }
  // A pixel sets one screen pixel whatever the mapping; a one-pixel block fills all N x N.
  HGDIOBJ brush = SelectObject(dc, GetStockObject(DC_BRUSH));
  const COLORREF previous = SetDCBrushColor(dc, colour);
  PatBlt(dc, x, y, 1, 1, PATCOPY);
  SetDCBrushColor(dc, previous);
  SelectObject(dc, brush);
}

// Gives direct access to the bitmap selected into a memory surface. GetObjectA fills a whole
// DIBSECTION only for sections, so other bitmaps fail the size test. On false the view is
// untouched. On true it stays valid only while the bitmap exists.
bool pixelView(SurfaceHandle surface, PixelView& view) {
  if (!surface || GetObjectType(native(surface)) != OBJ_MEMDC) return false;
  HGDIOBJ bitmap = GetCurrentObject(native(surface), OBJ_BITMAP);
  DIBSECTION section{};
  if (!bitmap || GetObjectA(bitmap, sizeof section, &section) != sizeof section || !section.dsBm.bmBits) return false;
  const int bits = section.dsBm.bmBitsPixel;
  if (bits != 24 && bits != 32) return false;
  GdiFlush();  // drawing calls still queued must reach the memory first
  auto* base = static_cast<std::uint8_t*>(section.dsBm.bmBits);
  const std::ptrdiff_t stride = section.dsBm.bmWidthBytes;
  view.width = section.dsBm.bmWidth;
  view.height = section.dsBm.bmHeight < 0 ? -section.dsBm.bmHeight : section.dsBm.bmHeight;
  view.bytesPerPixel = bits / 8;
  if (section.dsBmih.biHeight < 0) {
    view.rows = base;
    view.stride = stride;
  } else {
    // With 100 rows of 400 bytes, the top row starts at base + 39600 and each next row lies 400
    // bytes lower, so callers walk from top to bottom in either layout.
    view.rows = base + stride * (view.height - 1);  // bottom-up rows
    view.stride = -stride;
  }
  return true;
}

void blockCopy(SurfaceHandle destination, int x, int y, int width, int height, SurfaceHandle source, int sx, int sy) {
  if (!destination || !source || width <= 0 || height <= 0) return;
  // With a mapped destination the same logical size covers more pixels, so BitBlt stretches: 10 x
  // 10 from a memory surface fills 20 x 20 at factor 2, using the stretch mode set by mapSurface.
  BitBlt(native(destination), x, y, width, height, native(source), sx, sy, SRCCOPY);
}

namespace {

// The outline of a scaled surface as blocks of the pen's colour: the pen draws one screen pixel
// wide whatever the mapping.
void outlineInBlocks(HDC dc, const Rect& rect) {
  LOGPEN pen{};
  if (!GetObjectA(GetCurrentObject(dc, OBJ_PEN), sizeof pen, &pen) || pen.lopnStyle == PS_NULL) return;
  HGDIOBJ brush = SelectObject(dc, GetStockObject(DC_BRUSH));
  const COLORREF previous = SetDCBrushColor(dc, pen.lopnColor);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  PatBlt(dc, rect.left, rect.top, width, 1, PATCOPY);
  // Right and bottom are exclusive, as for Rectangle: with a bottom of 10 the last row is 9.
  PatBlt(dc, rect.left, rect.bottom - 1, width, 1, PATCOPY);
  PatBlt(dc, rect.left, rect.top, 1, height, PATCOPY);
  PatBlt(dc, rect.right - 1, rect.top, 1, height, PATCOPY);
  SetDCBrushColor(dc, previous);
  SelectObject(dc, brush);
}

}  // namespace

void drawRectangle(SurfaceHandle surface, const Rect& rect) {
  HDC dc = native(surface);
  // Under two units wide or high, the inset below would turn inside out, so Rectangle draws these
  // too.
  if (win32::scaleOfSurface(dc) == 1 || rect.right - rect.left < 2 || rect.bottom - rect.top < 2) {
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    return;
  }
  // The fill leaves a border one logical unit wide for the blocks: a rectangle from 0 to 10 is
  // filled from 1 to 9.
  const RECT inside{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  FillRect(dc, &inside, static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH)));
  outlineInBlocks(dc, rect);
}

FontHandle createFont(int height, bool underline, const char* faceName) {
  LOGFONTA description{};
  // The height is in logical units, so the font grows with the mapping of the surface it is
  // selected into.
  description.lfHeight = height;
  description.lfUnderline = underline ? 1 : 0;
  // Longer names are cut to LF_FACESIZE - 1 characters and still terminated.
  if (faceName) lstrcpynA(description.lfFaceName, faceName, LF_FACESIZE);
  return ours(CreateFontIndirectA(&description));
}

void deleteFont(FontHandle font) {
  if (font) DeleteObject(native(font));
}

// Returns the previous font, to be selected again before deleteFont. Null means that nothing was
// changed.
FontHandle selectFont(SurfaceHandle surface, FontHandle font) {
  if (!surface || !font) return nullptr;
  return ours(static_cast<HFONT>(SelectObject(native(surface), native(font))));
}

Colour setTextColour(SurfaceHandle surface, Colour colour) { return SetTextColor(native(surface), colour); }

int setBackgroundMode(SurfaceHandle surface, int mode) { return SetBkMode(native(surface), mode); }

void drawText(SurfaceHandle surface, int x, int y, const char* text, int length) {
  if (surface && text && length > 0) TextOutA(native(surface), x, y, text, length);
}

// The size is in the surface's logical units, matching the coordinates drawText takes. Without a
// surface or text it is zero.
Size measureText(SurfaceHandle surface, const char* text, int length) {
  SIZE size{};
  if (surface && text) GetTextExtentPoint32A(native(surface), text, length, &size);
  return {size.cx, size.cy};
}

}  // namespace lumendrift::platform
