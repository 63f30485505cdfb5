// What a window shows on the real platform, for the tests that run dialogs under Wine on a
// virtual display: the client area read back from the screen, and kept as a 24-bit BMP file.
#pragma once

#include "platform/win32/windows_prelude.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ui_handles.h"

namespace lumendrift::testing {

struct Screenshot {
  int width = 0, height = 0;
  std::vector<std::uint32_t> bgrx;  // top-down rows

  // The pixel as the platform's colours are spelt (0x00BBGGRR).
  Colour at(int x, int y) const {
    const std::uint32_t p = bgrx[static_cast<std::size_t>(y) * width + x];
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
  }
};

// The rectangle of `source` at (x, y), width by height.
inline Screenshot captureArea(HDC source, int x, int y, int width, int height) {
  Screenshot shot;
  shot.width = width;
  shot.height = height;
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), shot.width, -shot.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, shot.width, shot.height, source, x, y, SRCCOPY);
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  shot.bgrx.assign(pixels, pixels + static_cast<std::size_t>(shot.width) * shot.height);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return shot;
}

inline Screenshot screenshotOf(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  HDC screen = GetDC(window);
  Screenshot shot = captureArea(screen, 0, 0, client.right, client.bottom);
  ReleaseDC(window, screen);
  return shot;
}

// The same read from the screen at the window's place: also for a window of another process.
inline Screenshot screenshotFromScreen(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  Screenshot shot = captureArea(screen, origin.x, origin.y, client.right, client.bottom);
  ReleaseDC(nullptr, screen);
  return shot;
}

// False when the file could not be written.
inline bool saveBitmapFile(const Screenshot& shot, const char* path) {
  const int stride = (shot.width * 3 + 3) & ~3;
  const DWORD imageBytes = static_cast<DWORD>(stride * shot.height);
  BITMAPFILEHEADER file{0x4D42, 54 + imageBytes, 0, 0, 54};
  BITMAPINFOHEADER header{
      sizeof(BITMAPINFOHEADER), shot.width, shot.height, 1, 24, BI_RGB, imageBytes, 2835, 2835, 0, 0};
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  std::fwrite(&file, sizeof file, 1, out);
  std::fwrite(&header, sizeof header, 1, out);
  std::vector<unsigned char> row(static_cast<std::size_t>(stride), 0);
  for (int y = shot.height - 1; y >= 0; --y) {
    for (int x = 0; x < shot.width; ++x)
      std::memcpy(&row[3 * x], &shot.bgrx[static_cast<std::size_t>(y) * shot.width + x], 3);
    std::fwrite(row.data(), 1, row.size(), out);
  }
  return std::fclose(out) == 0;
}

}  // namespace lumendrift::testing
