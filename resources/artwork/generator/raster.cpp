/*
 * Draws anti-aliased shapes, glows and text onto a floating-point layer and turns the result into
 * packed pixels. Shapes are functions giving the signed distance in pixels from a point to an
 * edge, negative inside, and the layer evaluates them at pixel centres. Colour is stored
 * multiplied by alpha throughout, which lets layers be composited by simple sums. Painting order
 * matters, since each call blends over what is there; flattening onto a matte comes last. The
 * noise at the end supplies a repeating texture from hashed grid values.
 */
#include "raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

#ifndef LUMENDRIFT_FONT_DIR
#define LUMENDRIFT_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace lumendrift::artwork {
namespace {

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Takes a plain colour and stores it multiplied by alpha: red at 0.5 over an empty pixel becomes r
// 0.5, a 0.5.
void over(Rgba& dst, Rgb c, float a) {
  dst.r = c.r * a + dst.r * (1 - a);
  dst.g = c.g * a + dst.g * (1 - a);
  dst.b = c.b * a + dst.b * (1 - a);
  dst.a = a + dst.a * (1 - a);
}

// Red goes into the lowest byte and blue into the third, so pure red packs to 0x0000FF.
std::uint32_t pack(Rgb c) {
  auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(clamp01(v) * 255.0f)); };
  return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16);
}

// Unsigned arithmetic wraps by definition, so large products are well defined and the same input
// gives the same pattern on each run. Changing a constant redraws the marble.
std::uint32_t hash(int x, int y, unsigned seed) {
  std::uint32_t h =
      static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Adding cells after the first remainder handles negative indices: -1 with 4 cells becomes 3. This
// wrap makes the right edge of the noise reuse the values of the left.
float lattice(int x, int y, int cells, unsigned seed) {
  x = ((x % cells) + cells) % cells;
  y = ((y % cells) + cells) % cells;
  return (hash(x, y, seed) & 0xFFFF) / 65535.0f;
}

// The slope is zero at 0 and 1, so neighbouring noise cells join without a visible crease.
float smooth(float t) { return t * t * (3 - 2 * t); }

}  // namespace

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

Layer::Layer(int width, int height) : width_(width), height_(height), px_(static_cast<std::size_t>(width) * height) {}

void Layer::fill(const std::function<Rgb(float, float)>& colour) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const Rgb c = colour(x + 0.5f, y + 0.5f);
      at(x, y) = {c.r, c.g, c.b, 1};
    }
}

// Coverage fades over one pixel: 1 at d = -0.5, a half on the edge, 0 at d = 0.5. The function
// must therefore measure in pixels; a stretched distance makes the edge softer or harder.
void Layer::shape(const Distance& distance, const Shade& shade, float opacity) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float d = distance(px, py);
      const float coverage = clamp01(0.5f - d) * opacity;
      if (coverage > 0) over(at(x, y), shade(px, py, d), coverage);
    }
}

void Layer::shape(const Distance& distance, Rgb colour, float opacity) {
  shape(
      distance, [colour](float, float, float) { return colour; }, opacity);
}

void Layer::glow(const Distance& distance, Rgb colour, float radius, float strength) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      // Inside the shape the distance counts as 0, so the glow has full strength there and falls
      // to about 37 percent of it one radius outside.
      const float d = std::max(0.0f, distance(x + 0.5f, y + 0.5f));
      const float a = clamp01(strength * std::exp(-(d * d) / (radius * radius)));
      if (a <= 0.002f) continue;
      Rgba& p = at(x, y);
      // Light adds to the colour and makes the pixel that much more opaque.
      p.r = std::min(1.0f, p.r + colour.r * a);
      p.g = std::min(1.0f, p.g + colour.g * a);
      p.b = std::min(1.0f, p.b + colour.b * a);
      p.a = std::min(1.0f, p.a + a * (1 - p.a));
    }
}

// Both the added light and its cap are tied to the pixel's alpha, which is left unchanged, so
// empty pixels stay empty and half-covered ones do not turn brighter than white.
void Layer::light(const Distance& distance, const std::function<float(float, float)>& amount, Rgb colour) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float coverage = clamp01(0.5f - distance(px, py));
      if (coverage <= 0) continue;
      const float k = amount(px, py) * coverage;
      Rgba& p = at(x, y);
      p.r = std::min(p.a, p.r + colour.r * k * p.a);
      p.g = std::min(p.a, p.g + colour.g * k * p.a);
      p.b = std::min(p.a, p.b + colour.b * k * p.a);
    }
}

// If FreeType or the font cannot be opened, the layer is left as it was. Otherwise glyphs are
// gathered in an oversized mask, the ink is measured, and the mask is then painted with its ink
// centred on (cx, cy), the glow beneath the letters.
void Layer::text(const std::string& str, const std::string& file, float pixels, float cx, float cy, Rgb colour,
                 float glowRadius, Rgb glowColour, float glowStrength) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return;
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "artwork: cannot open font %s\n", file.c_str());
    FT_Done_FreeType(library);
    return;
  }
  // Sizes become whole pixels, so 9.5 is rendered as 10.
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(pixels)));
  // Lay the glyphs out on a mask first to centre the whole text.
  const int maskW = width_ * 2 + 64, maskH = height_ * 2 + 64;
  std::vector<float> mask(static_cast<std::size_t>(maskW) * maskH, 0);
  const int originX = 32, baseline = maskH / 2;
  int pen = originX;
  FT_UInt previous = 0;
  // Each byte is looked up as one character code, so multi-byte UTF-8 text would come out as
  // separate characters.
  for (unsigned char ch : str) {
    const FT_UInt index = FT_Get_Char_Index(face, ch);
    if (previous && FT_HAS_KERNING(face)) {
      FT_Vector kern;
      FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern);
      pen += static_cast<int>(kern.x >> 6);
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    for (unsigned r = 0; r < g->bitmap.rows; ++r)
      for (unsigned c = 0; c < g->bitmap.width; ++c) {
        const int mx = pen + g->bitmap_left + static_cast<int>(c);
        const int my = baseline - g->bitmap_top + static_cast<int>(r);
        if (mx >= 0 && my >= 0 && mx < maskW && my < maskH)
          mask[static_cast<std::size_t>(my) * maskW + mx] = std::max(
              mask[static_cast<std::size_t>(my) * maskW + mx], g->bitmap.buffer[r * g->bitmap.pitch + c] / 255.0f);
      }
    // Advances are in 1/64 pixel, and adding 32 rounds to the nearest: 419, or 6.55 pixels, moves
    // the pen by 7.
    pen += static_cast<int>((g->advance.x + 32) >> 6);
    previous = index;
  }
  int minX = maskW, maxX = -1, minY = maskH, maxY = -1;
  for (int y = 0; y < maskH; ++y)
    for (int x = 0; x < maskW; ++x)
      if (mask[static_cast<std::size_t>(y) * maskW + x] > 0.05f) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  // maxX stays -1 when nothing visible was rendered, as for blanks, and there is then no box to
  // centre.
  if (maxX >= 0) {
    // The + 1 takes in the last pixel's full width: ink in columns 32 to 71 has its centre at 52,
    // so cx = 30 gives dx = -22.
    const int dx = static_cast<int>(std::lround(cx - (minX + maxX + 1) / 2.0f));
    const int dy = static_cast<int>(std::lround(cy - (minY + maxY + 1) / 2.0f));
    if (glowStrength > 0) {
      // At two radii the glow is down to 2 percent, so the search stops there. A radius of 1.3
      // gives a reach of 3, or 49 mask samples per pixel.
      const int reach = static_cast<int>(std::ceil(glowRadius * 2));
      for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
          float best = 0;
          for (int j = -reach; j <= reach; ++j)
            for (int i = -reach; i <= reach; ++i) {
              const int mx = x - dx + i, my = y - dy + j;
              if (mx < 0 || my < 0 || mx >= maskW || my >= maskH) continue;
              const float m = mask[static_cast<std::size_t>(my) * maskW + mx];
              if (m > 0) best = std::max(best, m * std::exp(-(i * i + j * j) / (glowRadius * glowRadius)));
            }
          const float a = clamp01(best * glowStrength);
          if (a > 0) over(at(x, y), glowColour, a);
        }
    }
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const int mx = x - dx, my = y - dy;
        if (mx < 0 || my < 0 || mx >= maskW || my >= maskH) continue;
        const float m = mask[static_cast<std::size_t>(my) * maskW + mx];
        if (m > 0) over(at(x, y), colour, m);
      }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// The source colour is not multiplied by its alpha again, because it already contains it. Pixels
// outside the target are skipped.
void Layer::draw(const Layer& other, int x0, int y0) {
  for (int y = 0; y < other.height(); ++y)
    for (int x = 0; x < other.width(); ++x) {
      const int tx = x0 + x, ty = y0 + y;
      if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
      const Rgba& s = other.at(x, y);
      Rgba& d = at(tx, ty);
      d.r = s.r + d.r * (1 - s.a);
      d.g = s.g + d.g * (1 - s.a);
      d.b = s.b + d.b * (1 - s.a);
      d.a = s.a + d.a * (1 - s.a);
    }
}

Image Layer::flatten(Rgb matte) const {
  Image image{width_, height_, std::vector<std::uint32_t>(px_.size())};
  for (std::size_t i = 0; i < px_.size(); ++i) {
    const Rgba& p = px_[i];
    Rgb c{p.r + matte.r * (1 - p.a), p.g + matte.g * (1 - p.a), p.b + matte.b * (1 - p.a)};
    std::uint32_t v = pack(c);
    if (v == 0xFFFFFF) v = 0xFEFEFE;  // white is the transparent key wherever a picture is drawn keyed
    image.pixels[i] = v;
  }
  return image;
}

// flatten has already moved real white to 0xFEFEFE, so 0xFFFFFF marks just the pixels under the
// threshold. Edge pixels above it keep their blend with the matte, which should match the
// background they are shown on.
Image Layer::flattenKeyed(Rgb matte, float threshold) const {
  Image image = flatten(matte);
  for (std::size_t i = 0; i < px_.size(); ++i)
    if (px_[i].a < threshold) image.pixels[i] = 0xFFFFFF;
  return image;
}

float circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

// Measures against a box shrunk by the radius and then grows it back, which rounds the corners.
// The radius should not exceed either half extent. With centre 11, half size 11 and radius 3.5,
// the point (22, 11) gives 3.5 - 3.5 = 0.
float roundedBox(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
  const float qx = std::fabs(x - cx) - (halfW - radius);
  const float qy = std::fabs(y - cy) - (halfH - radius);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float segment(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  // Clamping t to the two end points gives round caps; a segment of zero length becomes a disc.
  const float t = len2 > 0 ? clamp01((px * dx + py * dy) / len2) : 0;
  return std::hypot(px - dx * t, py - dy * t) - halfWidth;
}

float ring(float x, float y, float cx, float cy, float r, float halfWidth) {
  return std::fabs(std::hypot(x - cx, y - cy) - r) - halfWidth;
}

// Expects x and y alternately and closes the outline itself, as j starts at the last point. The
// nearest edge gives the distance, and an odd number of edge crossings to the right of the point
// makes it negative.
float polygon(float x, float y, const std::vector<float>& p) {
  const std::size_t n = p.size() / 2;
  float d = 1e9f;
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const float ax = p[2 * j], ay = p[2 * j + 1], bx = p[2 * i], by = p[2 * i + 1];
    d = std::min(d, segment(x, y, ax, ay, bx, by, 0));
    // The first test is true only if ay and by differ, so the division cannot be by zero.
    if (((by > y) != (ay > y)) && (x < (ax - bx) * (y - by) / (ay - by) + bx)) inside = !inside;
  }
  return inside ? -d : d;
}

// The sign of y is flipped so that angles grow counterclockwise on screen. The arc runs that way
// from a0 to a1 and ends in round caps. A full turn would reduce to a span of 0; use ring for a
// closed circle.
float arc(float x, float y, float cx, float cy, float r, float halfWidth, float a0, float a1) {
  float a = std::atan2(-(y - cy), x - cx);
  const float twoPi = 6.2831853f;
  auto norm = [&](float v) {
    while (v < 0) v += twoPi;
    while (v >= twoPi) v -= twoPi;
    return v;
  };
  const float span = norm(a1 - a0);
  if (norm(a - a0) <= span) return ring(x, y, cx, cy, r, halfWidth);
  const float e0x = cx + r * std::cos(a0), e0y = cy - r * std::sin(a0);
  const float e1x = cx + r * std::cos(a1), e1y = cy - r * std::sin(a1);
  return std::min(std::hypot(x - e0x, y - e0y), std::hypot(x - e1x, y - e1y)) - halfWidth;
}

// Each octave doubles the cells and halves the weight: 3 cells over 300 pixels means cells of 100,
// 50, 25 and 12.5. Whole cells per period keep the tiling, and dividing by the summed weights
// keeps the result in 0..1.
float tileNoise(float x, float y, int period, int cells, int octaves, unsigned seed) {
  float total = 0, amplitude = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    const float cell = static_cast<float>(period) / cells;
    const float fx = x / cell, fy = y / cell;
    // floor, unlike a plain cast, rounds negative positions down, which keeps the fraction between
    // 0 and 1 there too.
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const float tx = smooth(fx - ix), ty = smooth(fy - iy);
    const float v00 = lattice(ix, iy, cells, seed + o), v10 = lattice(ix + 1, iy, cells, seed + o);
    const float v01 = lattice(ix, iy + 1, cells, seed + o), v11 = lattice(ix + 1, iy + 1, cells, seed + o);
    total += amplitude * ((v00 * (1 - tx) + v10 * tx) * (1 - ty) + (v01 * (1 - tx) + v11 * tx) * ty);
    norm += amplitude;
    amplitude *= 0.5f;
    cells *= 2;
  }
  return total / norm;
}

std::string fontFile(const char* name) { return std::string(LUMENDRIFT_FONT_DIR) + "/" + name; }

}  // namespace lumendrift::artwork
