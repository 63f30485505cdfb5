// Text of the portable backend, rasterised with FreeType from one TrueType face. Font heights
// follow the platform's meaning of a positive height: the whole character cell, ascent plus
// descent, so layouts measured in cell heights come out the same.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/portable/portable_objects.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"

#ifndef LUMENDRIFT_PORTABLE_FONT
#define LUMENDRIFT_PORTABLE_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace lumendrift {

struct FontObject {
  int height = 0;
  bool underline = false;
  FT_Face face = nullptr;
  int ascent = 0;
  int descent = 0;
  int underlineOffset = 1;  // below the baseline
};

namespace {

FT_Library library() {
  // One library for the process; fonts are never freed either, as on the real platform.
  static FT_Library instance = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return instance;
}

// The font a surface has before any is selected: the same face, 16 pixels.
FontObject* defaultFont() {
  static FontObject* font = [] {
    auto* made = reinterpret_cast<FontObject*>(platform::createFont(16, false, "System"));
    // The platform's stock font is not one the program made.
    --portable_detail::counters().fonts;
    --portable_detail::counters().fontsCreated;
    return made;
  }();
  return font;
}

FontObject* fontOf(SurfaceHandle surface) { return surface->font ? surface->font : defaultFont(); }

// Blends the glyph coverage into the pixel in the text colour.
void blend(BitmapObject& bitmap, int x, int y, Colour colour, int coverage) {
  if (!bitmap.contains(x, y) || coverage <= 0) return;
  if (coverage >= 255) {
    bitmap.set(x, y, colour);
    return;
  }
  std::uint8_t* p = bitmap.at(x, y);
  const int target[3] = {static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                         static_cast<int>(colour & 0xFF)};
  for (int c = 0; c < 3; ++c)
    p[c] = static_cast<std::uint8_t>((p[c] * (255 - coverage) + target[c] * coverage + 127) / 255);
}

int advanceOf(FT_Face face, unsigned char ch) {
  if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return 0;
  return static_cast<int>((face->glyph->advance.x + 32) >> 6);
}

}  // namespace

namespace platform {

FontHandle createFont(int height, bool underline, const char*) {
  auto* font = new FontObject;
  font->height = height < 0 ? -height : height;
  if (font->height == 0) font->height = 16;
  font->underline = underline;
  ++portable_detail::counters().fonts;
  ++portable_detail::counters().fontsCreated;
  FT_Library lib = library();
  if (lib && FT_New_Face(lib, LUMENDRIFT_PORTABLE_FONT, 0, &font->face) == 0) {
    FT_Face face = font->face;
    // Scale so that ascent plus descent fills the cell height.
    const double cellUnits = static_cast<double>(face->ascender - face->descender);
    const double emPixels = font->height * face->units_per_EM / cellUnits;
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels * 64)), 72, 72);
    font->ascent = static_cast<int>(std::lround(face->ascender * emPixels / face->units_per_EM));
    font->descent = font->height - font->ascent;
    font->underlineOffset =
        std::max(1, static_cast<int>(std::lround(-face->underline_position * emPixels / face->units_per_EM)));
  } else {
    font->face = nullptr;
    font->ascent = font->height * 4 / 5;
    font->descent = font->height - font->ascent;
  }
  return reinterpret_cast<FontHandle>(font);
}

void deleteFont(FontHandle handle) {
  if (!handle) return;
  auto* font = reinterpret_cast<FontObject*>(handle);
  if (font->face) FT_Done_Face(font->face);
  --portable_detail::counters().fonts;
  delete font;
}

FontHandle selectFont(SurfaceHandle surface, FontHandle font) {
  if (!surface) return nullptr;
  FontHandle previous = reinterpret_cast<FontHandle>(surface->font);
  if (font) surface->font = reinterpret_cast<FontObject*>(font);
  return previous;
}

Size measureText(SurfaceHandle surface, const char* text, int length) {
  if (!surface || !text) return {};
  FontObject* font = fontOf(surface);
  Size size{0, font->height};
  if (!font->face) return size;
  for (int i = 0; i < length && text[i]; ++i) size.cx += advanceOf(font->face, static_cast<unsigned char>(text[i]));
  return size;
}

void drawText(SurfaceHandle surface, int x, int y, const char* text, int length) {
  if (!surface || !surface->bitmap || !text || length <= 0) return;
  FontObject* font = fontOf(surface);
  BitmapObject& bitmap = *surface->bitmap;
  const Size extent = measureText(surface, text, length);
  if (surface->backgroundMode == OPAQUE)
    for (int j = 0; j < extent.cy; ++j)
      for (int i = 0; i < extent.cx; ++i)
        if (bitmap.contains(x + i, y + j)) bitmap.set(x + i, y + j, surface->backgroundColour);
  if (!font->face) return;
  const int baseline = y + font->ascent;
  int penX = x;
  for (int i = 0; i < length && text[i]; ++i) {
    if (FT_Load_Char(font->face, static_cast<unsigned char>(text[i]), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
      continue;
    const FT_GlyphSlot glyph = font->face->glyph;
    const FT_Bitmap& b = glyph->bitmap;
    for (unsigned row = 0; row < b.rows; ++row)
      for (unsigned col = 0; col < b.width; ++col)
        blend(bitmap, penX + glyph->bitmap_left + static_cast<int>(col),
              baseline - glyph->bitmap_top + static_cast<int>(row), surface->textColour, b.buffer[row * b.pitch + col]);
    penX += static_cast<int>((glyph->advance.x + 32) >> 6);
  }
  if (font->underline)
    for (int i = 0; i < extent.cx; ++i)
      blend(bitmap, x + i, baseline + font->underlineOffset, surface->textColour, 255);
}

}  // namespace platform
}  // namespace lumendrift
