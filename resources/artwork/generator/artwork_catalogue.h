// Every picture of the two deliverables, by module and resource number, with its size and the
// painter that makes it. The resource files of the Windows builds and the portable backend's
// resource table both come from here.
#pragma once

#include <cstdint>
#include <vector>

#include "raster.h"

namespace lumendrift::artwork {

enum class ArtworkModule { plugin, installer };

struct PictureEntry {
  ArtworkModule module;
  std::uint32_t number;
  int width;
  int height;
  const char* shows;
  Image (*paint)();
};

const std::vector<PictureEntry>& catalogue();
// The picture `number` of the module; false when the module has none.
bool paintPicture(ArtworkModule module, std::uint32_t number, Image& image);

// Pictures with transparency, 0xAARRGGBB per pixel, top-down: the link cursor (hot spot at
// kCursorHotX, kCursorHotY) and the installer's icon at a given size.
struct AlphaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
inline constexpr std::uint32_t kLinkCursorNumber = 120;
inline constexpr int kCursorHotX = 9;
inline constexpr int kCursorHotY = 2;
AlphaImage linkCursor();
AlphaImage programIcon(int size);

// Painters shared by both modules' pictures.
namespace palette {
inline const Rgb ivory = rgb(0xEEE7D9);
inline const Rgb parchment = rgb(0xE4DAC6);
inline const Rgb navy = rgb(0x121829);
inline const Rgb deepNavy = rgb(0x0A0E19);
inline const Rgb amber = rgb(0xFFA33A);
inline const Rgb gold = rgb(0xFFD58A);
inline const Rgb cyan = rgb(0x48D8FF);
inline const Rgb teal = rgb(0x157A96);
inline const Rgb ink = rgb(0x1A1410);
inline const Rgb nearWhite = rgb(0xFFF8EC);
}  // namespace palette

// The pale marble ground of the dialogs: repeats every `period` pixels.
Rgb marble(float x, float y, int period);
// The check box strip, shared by the filter dialog and the installer.
Image checkBoxStrip();
// An orange pill with a word on it (the save-preset buttons).
Image wordButton(int width, int height, const char* word, Rgb top, Rgb bottom, Rgb border, Rgb textColour, Rgb matte,
                 float fontPixels);

}  // namespace lumendrift::artwork
