// Pixel-by-pixel access to a surface for the toolkit's drawing loops: straight into memory
// where the platform allows it, through single-pixel calls otherwise. Same results either way.
#pragma once

#include "platform/surface.h"

namespace lumendrift {

class PixelTarget {
 public:
  explicit PixelTarget(SurfaceHandle surface) : surface_(surface) {
    direct_ = surface != nullptr && platform::pixelView(surface, view_);
  }

  // 0xFFFFFFFF outside the surface, as the platform answers.
  Colour get(int x, int y) const {
    if (!direct_) return platform::pixel(surface_, x, y);
    if (x < 0 || y < 0 || x >= view_.width || y >= view_.height) return 0xFFFFFFFFu;
    const std::uint8_t* p = view_.rows + view_.stride * y + x * view_.bytesPerPixel;
    return static_cast<Colour>(p[2]) | (static_cast<Colour>(p[1]) << 8) | (static_cast<Colour>(p[0]) << 16);
  }

  void set(int x, int y, Colour colour) {
    if (!direct_) {
      platform::setPixel(surface_, x, y, colour);
      return;
    }
    if (x < 0 || y < 0 || x >= view_.width || y >= view_.height) return;
    std::uint8_t* p = view_.rows + view_.stride * y + x * view_.bytesPerPixel;
    p[0] = static_cast<std::uint8_t>(colour >> 16);
    p[1] = static_cast<std::uint8_t>(colour >> 8);
    p[2] = static_cast<std::uint8_t>(colour);
  }

 private:
  SurfaceHandle surface_;
  platform::PixelView view_;
  bool direct_ = false;
};

}  // namespace lumendrift
