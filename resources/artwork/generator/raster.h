// A small painting kit for the system's artwork: float RGBA layers, shapes given as signed
// distance functions (anti-aliased by their distance), soft glows, tileable noise and text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumendrift::artwork {

struct Rgb {
  float r = 0, g = 0, b = 0;
};

inline Rgb rgb(int hex) { return {((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f}; }
Rgb mix(Rgb a, Rgb b, float t);
Rgb scale(Rgb a, float k);

// Premultiplied colour with coverage.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

// A picture as the resources store it: 0x00BBGGRR per pixel, top-down rows.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

using Distance = std::function<float(float x, float y)>;
using Shade = std::function<Rgb(float x, float y, float d)>;

class Layer {
 public:
  Layer(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  Rgba& at(int x, int y) { return px_[static_cast<std::size_t>(y) * width_ + x]; }
  const Rgba& at(int x, int y) const { return px_[static_cast<std::size_t>(y) * width_ + x]; }

  void fill(const std::function<Rgb(float x, float y)>& colour);
  // Paints the inside of the shape (distance < 0) over what is there, `opacity` at most.
  void shape(const Distance& distance, const Shade& shade, float opacity = 1.0f);
  void shape(const Distance& distance, Rgb colour, float opacity = 1.0f);
  // A soft light around the shape's outline, added on top (distance measured outwards).
  void glow(const Distance& distance, Rgb colour, float radius, float strength);
  // Lightens inside the shape additively, by a shading function of the position.
  void light(const Distance& distance, const std::function<float(float x, float y)>& amount, Rgb colour);
  // Text in the given face file and pixel size, centred on (cx, cy) (cap-height centred).
  void text(const std::string& text, const std::string& fontFile, float pixels, float cx, float cy, Rgb colour,
            float glowRadius = 0, Rgb glowColour = {}, float glowStrength = 0);
  // Draws another layer over this one at (x, y).
  void draw(const Layer& other, int x, int y);

  // Opaque picture over the matte colour (for pictures drawn whole).
  Image flatten(Rgb matte) const;
  // Keyed picture: nearly transparent pixels become white, the transparent key; edge pixels are
  // blended with the matte of the ground they will be drawn on; no opaque pixel is pure white.
  Image flattenKeyed(Rgb matte, float threshold = 0.35f) const;

 private:
  int width_;
  int height_;
  std::vector<Rgba> px_;
};

// Signed distances, negative inside.
float circle(float x, float y, float cx, float cy, float r);
float roundedBox(float x, float y, float cx, float cy, float halfW, float halfH, float radius);
float segment(float x, float y, float ax, float ay, float bx, float by, float halfWidth);
float ring(float x, float y, float cx, float cy, float r, float halfWidth);
float polygon(float x, float y, const std::vector<float>& points);
// A ring sector from angle a0 to a1 (radians, counter-clockwise, screen y downwards).
float arc(float x, float y, float cx, float cy, float r, float halfWidth, float a0, float a1);
inline float unite(float a, float b) { return a < b ? a : b; }
inline float subtract(float a, float b) { return a > -b ? a : -b; }

// Value noise that repeats every `period` pixels in both directions (fractal sum of octaves).
float tileNoise(float x, float y, int period, int cells, int octaves, unsigned seed);

// A font file next to the others of the system's font package.
std::string fontFile(const char* name);

}  // namespace lumendrift::artwork
