// Surfaces, bitmaps and text on GDI. Blank bitmaps are device-independent sections so that the
// toolkit's pixel loops can work on their memory instead of single-pixel calls.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/surface.h"

namespace lumendrift::platform {
namespace {

HDC dc(SurfaceHandle s) { return reinterpret_cast<HDC>(s); }
HBITMAP bmp(BitmapHandle b) { return reinterpret_cast<HBITMAP>(b); }
HWND wnd(WindowHandle w) { return reinterpret_cast<HWND>(w); }

}  // namespace

SurfaceHandle windowSurface(WindowHandle window) { return reinterpret_cast<SurfaceHandle>(GetDC(wnd(window))); }

void releaseWindowSurface(WindowHandle window, SurfaceHandle surface) {
  if (surface) ReleaseDC(wnd(window), dc(surface));
}

SurfaceHandle createMemorySurface(SurfaceHandle compatible) {
  return reinterpret_cast<SurfaceHandle>(CreateCompatibleDC(dc(compatible)));
}

void deleteSurface(SurfaceHandle surface) {
  if (surface) DeleteDC(dc(surface));
}

int deviceCaps(SurfaceHandle surface, int index) {
  if (surface) return GetDeviceCaps(dc(surface), index);
  HDC screen = GetDC(nullptr);
  const int value = GetDeviceCaps(screen, index);
  ReleaseDC(nullptr, screen);
  return value;
}

BitmapHandle loadBitmapResource(InstanceHandle instance, std::uint32_t number) {
  HANDLE image = LoadImageA(reinterpret_cast<HINSTANCE>(instance), MAKEINTRESOURCEA(number & 0xFFFF), IMAGE_BITMAP, 0, 0,
                            LR_CREATEDIBSECTION);
  return reinterpret_cast<BitmapHandle>(image);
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
  void* bits = nullptr;
  HDC reference = compatible ? dc(compatible) : GetDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!compatible) ReleaseDC(nullptr, reference);
  return reinterpret_cast<BitmapHandle>(bitmap);
}

void deleteBitmap(BitmapHandle bitmap) {
  if (bitmap) DeleteObject(bmp(bitmap));
}

bool bitmapSize(BitmapHandle bitmap, int& width, int& height) {
  BITMAP info{};
  if (!bitmap || GetObjectA(bmp(bitmap), sizeof info, &info) == 0) return false;
  width = info.bmWidth;
  height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  return true;
}

BitmapHandle selectBitmap(SurfaceHandle surface, BitmapHandle bitmap) {
  return reinterpret_cast<BitmapHandle>(SelectObject(dc(surface), bmp(bitmap)));
}

void writeBitmapRows(SurfaceHandle compatible, BitmapHandle bitmap, int width, int height, const std::uint8_t* rows,
                     std::ptrdiff_t stride) {
  if (!bitmap || !rows || width <= 0 || height <= 0) return;
  // The platform wants rows padded to four bytes.
  const std::size_t padded = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
  std::vector<std::uint8_t> packed(padded * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) std::memcpy(packed.data() + padded * y, rows + stride * y, static_cast<std::size_t>(width) * 3);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  HDC reference = compatible ? dc(compatible) : GetDC(nullptr);
  SetDIBits(reference, bmp(bitmap), 0, static_cast<UINT>(height), packed.data(), &info, DIB_RGB_COLORS);
  if (!compatible) ReleaseDC(nullptr, reference);
}

Colour pixel(SurfaceHandle surface, int x, int y) { return GetPixel(dc(surface), x, y); }

void setPixel(SurfaceHandle surface, int x, int y, Colour colour) { SetPixelV(dc(surface), x, y, colour); }

bool pixelView(SurfaceHandle surface, PixelView& view) {
  if (!surface || GetObjectType(reinterpret_cast<HGDIOBJ>(surface)) != OBJ_MEMDC) return false;
  HGDIOBJ bitmap = GetCurrentObject(dc(surface), OBJ_BITMAP);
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
    view.rows = base + stride * (view.height - 1);  // bottom-up rows
    view.stride = -stride;
  }
  return true;
}

void blockCopy(SurfaceHandle destination, int x, int y, int width, int height, SurfaceHandle source, int sx, int sy) {
  if (!destination || !source || width <= 0 || height <= 0) return;
  BitBlt(dc(destination), x, y, width, height, dc(source), sx, sy, SRCCOPY);
}

void drawRectangle(SurfaceHandle surface, const Rect& rect) { Rectangle(dc(surface), rect.left, rect.top, rect.right, rect.bottom); }

FontHandle createFont(int height, bool underline, const char* faceName) {
  LOGFONTA description{};
  description.lfHeight = height;
  description.lfUnderline = underline ? 1 : 0;
  if (faceName) lstrcpynA(description.lfFaceName, faceName, LF_FACESIZE);
  return reinterpret_cast<FontHandle>(CreateFontIndirectA(&description));
}

void deleteFont(FontHandle font) {
  if (font) DeleteObject(reinterpret_cast<HFONT>(font));
}

FontHandle selectFont(SurfaceHandle surface, FontHandle font) {
  if (!surface || !font) return nullptr;
  return reinterpret_cast<FontHandle>(SelectObject(dc(surface), reinterpret_cast<HFONT>(font)));
}

Colour setTextColour(SurfaceHandle surface, Colour colour) { return SetTextColor(dc(surface), colour); }

int setBackgroundMode(SurfaceHandle surface, int mode) { return SetBkMode(dc(surface), mode); }

void drawText(SurfaceHandle surface, int x, int y, const char* text, int length) {
  if (surface && text && length > 0) TextOutA(dc(surface), x, y, text, length);
}

Size measureText(SurfaceHandle surface, const char* text, int length) {
  SIZE size{};
  if (surface && text) GetTextExtentPoint32A(dc(surface), text, length, &size);
  return {size.cx, size.cy};
}

}  // namespace lumendrift::platform
