// Draws the bundled sample picture: balloons over a city by a river at dusk. Light and
// dark structure at every scale (lit windows, bright edges, gradients, clouds, ripples, grain)
// gives both line sets of the effect something to trace. Deterministic: the same program
// always draws the same pixels.
//
//   make_sample OUT.png [WIDTH HEIGHT]      default 1200 x 800

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image_io/atomic_output.h"
#include "image_io/png_file.h"

namespace {

// Channels run on a 0 to 255 scale but are not limited to it: glows may push them above and grain
// below, and toImage clamps them at the end.
struct Colour {
  double r = 0, g = 0, b = 0;
};

Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Colour operator*(Colour a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Colour mix(Colour a, Colour b, double t) { return a * (1 - t) + b * t; }

// A small linear congruential generator: the same sequence on every machine.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  // The state wraps modulo 2^32, and the lowest 8 bits are dropped because in such a generator
  // they repeat after very short cycles. The result has 24 bits.
  uint32_t next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  // Dividing a 24-bit value by 2^24 is exact in a double and gives 0 up to just under 1, so a
  // stripe or window test against 1 cannot be met.
  double uniform() { return next() / double(1u << 24); }
  double between(double low, double high) { return low + (high - low) * uniform(); }

 private:
  uint32_t state_;
};

// The picture in floating point, starting black. at() does no bounds check, so callers clip their
// loops first; get() clamps to the nearest edge pixel, which lets the river sample outside the
// picture.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height) {}
  int width() const { return width_; }
  int height() const { return height_; }
  Colour& at(int x, int y) { return pixels_[size_t(y) * width_ + x]; }
  Colour get(int x, int y) const {
    return pixels_[size_t(std::clamp(y, 0, height_ - 1)) * width_ + std::clamp(x, 0, width_ - 1)];
  }

  // Paints every pixel the rectangle touches at full strength, without soft edges: x from 10.4 to
  // 11.2 fills columns 10 and 11. Parts outside the canvas are clipped, and a rectangle wholly
  // outside paints nothing.
  void fillRect(double x0, double y0, double x1, double y1, Colour colour) {
    for (int y = std::max(0, int(y0)); y < std::min(height_, int(std::ceil(y1))); ++y)
      for (int x = std::max(0, int(x0)); x < std::min(width_, int(std::ceil(x1))); ++x) at(x, y) = colour;
  }

  // Adds light that falls off with distance: a lamp, a star, the moon's halo.
  void addGlow(double cx, double cy, double radius, Colour colour, double reach = 4) {
    // The falloff is a Gaussian, so the square is cut off at `reach` radii, where little is left:
    // about 0.0001 of the colour at 3 radii. A larger reach costs time, a smaller one shows a
    // square border.
    const int r = int(radius * reach) + 1;
    for (int y = std::max(0, int(cy) - r); y < std::min(height_, int(cy) + r + 1); ++y)
      for (int x = std::max(0, int(cx) - r); x < std::min(width_, int(cx) + r + 1); ++x) {
        const double d2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (radius * radius);
        at(x, y) = at(x, y) + colour * std::exp(-d2);
      }
  }

 private:
  int width_, height_;
  std::vector<Colour> pixels_;
};

void drawSky(Canvas& canvas, double horizon) {
  const Colour zenith{22, 44, 110}, middle{96, 92, 168}, low{236, 128, 120}, glow{255, 196, 110};
  for (int y = 0; y < canvas.height(); ++y) {
    // With the horizon at 560, row 420 gives t = 0.75, which lies (0.75 - 0.5) / 0.32 = 0.78 of
    // the way from middle to low. Rows below the horizon stay at t = 1 and are painted over later.
    const double t = std::min(1.0, y / horizon);
    Colour c = t < 0.5    ? mix(zenith, middle, t / 0.5)
               : t < 0.82 ? mix(middle, low, (t - 0.5) / 0.32)
                          : mix(low, glow, (t - 0.82) / 0.18);
    for (int x = 0; x < canvas.width(); ++x) canvas.at(x, y) = c;
  }
}

// The low sun, in front of the clouds, and the warm light around it.
void drawSun(Canvas& canvas, double cx, double cy, double radius) {
  // The halo is added before the disc, so the disc covers its centre and keeps its own flat
  // colour.
  canvas.addGlow(cx, cy, radius * 3, Colour{90, 50, 10}, 3);
  for (int y = std::max(0, int(cy - radius)); y <= std::min(canvas.height() - 1, int(cy + radius)); ++y)
    for (int x = std::max(0, int(cx - radius)); x <= std::min(canvas.width() - 1, int(cx + radius)); ++x) {
      // Coverage falls from 1 to 0 over the outermost pixel: with radius 52, a pixel 51.4 from the
      // centre is covered 0.6.
      const double edge = std::clamp(radius - std::hypot(x - cx, y - cy), 0.0, 1.0);
      canvas.at(x, y) = mix(canvas.at(x, y), Colour{255, 236, 170}, edge);
    }
}

// Soft clouds from overlapping puffs, lit from below by the sun.
void drawClouds(Canvas& canvas, double horizon, Random& random) {
  for (int cloud = 0; cloud < 6; ++cloud) {
    // Each random value is drawn in its own declarator, which fixes the order of the draws; as
    // arguments of one call their order would be up to the compiler.
    const double cx = random.between(0, canvas.width()), cy = random.between(horizon * 0.12, horizon * 0.55);
    const double size = random.between(22, 46) * canvas.height() / 800.0;
    for (int puff = 0; puff < 14; ++puff) {
      const double px = cx + random.between(-4, 4) * size, py = cy + random.between(-0.6, 0.5) * size;
      const double r = size * random.between(0.6, 1.2);
      for (int y = std::max(0, int(py - r)); y <= std::min(canvas.height() - 1, int(py + r)); ++y)
        for (int x = std::max(0, int(px - r)); x <= std::min(canvas.width() - 1, int(px + r)); ++x) {
          const double d = std::hypot(x - px, y - py) / r;
          if (d >= 1) continue;
          // 0 at the top of the puff and 1 at its bottom. Squaring it below keeps the warm tone
          // low down: halfway, only a quarter of it is mixed in.
          const double lit = std::clamp((y - (py - r)) / (2 * r), 0.0, 1.0);
          const Colour tone = mix(Colour{120, 100, 160}, Colour{255, 170, 140}, lit * lit);
          // Opacity holds at 0.85 out to two thirds of the radius, then fades to nothing at the
          // rim; at d = 0.9 it is 0.3 * 0.85 = 0.255.
          canvas.at(x, y) = mix(canvas.at(x, y), tone, std::min(1.0, (1 - d) * 3) * 0.85);
        }
    }
  }
}

// A hot-air balloon: a striped envelope shaded like a sphere, ropes and a basket.
void drawBalloon(Canvas& canvas, double cx, double cy, double radius, Colour a, Colour b) {
  for (int y = std::max(0, int(cy - radius)); y <= std::min(canvas.height() - 1, int(cy + radius * 1.35)); ++y)
    for (int x = std::max(0, int(cx - radius)); x <= std::min(canvas.width() - 1, int(cx + radius)); ++x) {
      // Position in units of the radius, so the outline is the same at any size; v is negative
      // above the centre.
      const double u = (x - cx) / radius, v = (y - cy) / radius;
      // Round on top, narrowing towards the mouth below.
      const double halfWidth =
          v < 0 ? std::sqrt(std::max(0.0, 1 - v * v)) : std::max(0.0, 1 - v * v * 0.55) * (1 - v * 0.25);
      // This test also protects the division below: where the half width is 0, as at the very top,
      // every u is skipped.
      if (std::abs(u) >= halfWidth || v > 1.3) continue;
      const double across = u / halfWidth;  // -1 .. 1 around the envelope
      // The arcsine turns the position across into an angle around the envelope, so the eight
      // stripes look narrower towards the sides. For across = 0.5 it gives (0.167 + 0.5) * 8 =
      // 5.33, stripe 5; odd stripes take colour a, even ones b.
      const int stripe = int(std::floor((std::asin(std::clamp(across, -1.0, 1.0)) / 3.14159 + 0.5) * 8));
      // Brightest at the upper left and darkest at the lower right, but not below 0.45, so the
      // shaded side keeps its stripes.
      const double light = 0.45 + 0.55 * std::clamp(0.6 - 0.5 * across - 0.3 * v, 0.0, 1.0);
      const double edge = std::clamp((halfWidth - std::abs(u)) * radius, 0.0, 1.0);
      canvas.at(x, y) = mix(canvas.at(x, y), (stripe % 2 ? a : b) * light, edge);
    }
  const double mouth = cy + radius * 1.3, basketTop = mouth + radius * 0.35;
  for (double side : {-1.0, 1.0})
    for (double t = 0; t <= 1; t += 0.02) {
      // The ropes start 0.28 radii from the centre line at the mouth and close in to 0.14 at the
      // basket. They are drawn as small squares; for a radius of 62 each step moves down about
      // 0.43 pixels, so they join into a line.
      const double x = cx + side * radius * (0.28 - 0.14 * t), y = mouth + (basketTop - mouth) * t;
      canvas.fillRect(x, y, x + 1, y + 1, Colour{40, 30, 30});
    }
  canvas.fillRect(cx - radius * 0.16, basketTop, cx + radius * 0.16, basketTop + radius * 0.22, Colour{70, 44, 26});
}

void drawMountains(Canvas& canvas, double horizon) {
  for (int x = 0; x < canvas.width(); ++x) {
    const double u = double(x) / canvas.width();
    const double ridge =
        horizon - 70 - 45 * std::sin(u * 7.1 + 0.4) - 25 * std::sin(u * 17.3 + 1.9) - 10 * std::sin(u * 41.0 + 0.3);
    for (int y = std::max(0, int(ridge)); y < int(horizon); ++y) {
      // The loop runs only where the ridge is above the horizon, so the divisor is positive. The
      // tone lightens downwards from the ridge.
      const double haze = (y - ridge) / (horizon - ridge);
      canvas.at(x, y) = mix(Colour{38, 30, 70}, Colour{90, 50, 90}, haze * 0.7);
    }
  }
}

void drawBuilding(Canvas& canvas, double x0, double x1, double top, double base, Random& random) {
  const double shade = random.between(10, 28);
  canvas.fillRect(x0, top, x1, base, Colour{shade, shade * 0.9, shade * 1.4});
  canvas.fillRect(x0, top, x0 + 2, base, Colour{shade * 2.2, shade * 1.6, shade * 2.6});  // lit edge
  const double cellW = random.between(7, 11), cellH = random.between(10, 15);
  // Drawn once per building, so all its windows share one tint: warm in about seven of ten
  // buildings, bluish in the rest.
  const double warmth = random.uniform();
  for (double y = top + 8; y + cellH * 0.6 < base - 6; y += cellH)
    for (double x = x0 + 5; x + cellW * 0.55 < x1 - 4; x += cellW) {
      // About 38 in 100 windows are lit. A dark one uses up one random number and a lit one two,
      // so a change to the window grid alters everything drawn at random afterwards.
      if (random.uniform() > 0.38) continue;
      const double level = random.between(0.55, 1.0);
      const Colour light = warmth < 0.7 ? Colour{255, 206, 120} : Colour{170, 220, 255};
      canvas.fillRect(x, y, x + cellW * 0.55, y + cellH * 0.6, light * level);
    }
  if (random.uniform() < 0.3) {  // an antenna with its red light
    const double ax = (x0 + x1) / 2, height = random.between(20, 50);
    canvas.fillRect(ax - 1, top - height, ax + 1, top, Colour{shade, shade, shade * 1.3});
    canvas.addGlow(ax, top - height, 2.2, Colour{255, 40, 40}, 4);
  }
  if (random.uniform() < 0.18) {  // a neon sign across the front
    // The inner maximum keeps the upper limit above the lower one even for a building less than 61
    // pixels tall.
    const double sy = random.between(top + 20, std::max(top + 21, base - 40));
    const Colour neon = random.uniform() < 0.5 ? Colour{255, 60, 200} : Colour{60, 240, 255};
    canvas.fillRect(x0 + 6, sy, x1 - 6, sy + 5, neon);
    // The glows are closer together than their reach and add up: along the middle of the sign
    // about 1.48 * 0.12 = 0.18 of the neon colour, an even haze rather than separate spots.
    for (double x = x0 + 6; x < x1 - 6; x += 6) canvas.addGlow(x, sy + 2.5, 5, neon * 0.12, 3);
  }
}

void drawCity(Canvas& canvas, double base, Random& random) {
  // Two rows of buildings: a low, hazy one behind a taller, darker one.
  for (int row = 0; row < 2; ++row) {
    // Starting left of the picture lets its edge cut through the first building. Each step moves
    // at least 30 pixels on, so the row ends past the right edge.
    double x = -random.between(0, 40);
    while (x < canvas.width()) {
      const double width = random.between(30, 95);
      const double height = row == 0 ? random.between(60, 170) : random.between(90, 330);
      drawBuilding(canvas, x, x + width, base - height - (row == 0 ? 30 : 0), base, random);
      x += width + random.between(0, row == 0 ? 6 : 14);
    }
  }
}

void drawEmbankment(Canvas& canvas, double base) {
  canvas.fillRect(0, base, canvas.width(), base + 10, Colour{22, 20, 30});
  canvas.fillRect(0, base, canvas.width(), base + 2, Colour{140, 110, 90});
  // drawRiver repeats this start of 20 and spacing of 64 for its light columns; change both
  // together or the reflections leave their lamps.
  for (double x = 20; x < canvas.width(); x += 64) {  // street lamps
    canvas.fillRect(x - 1, base - 26, x + 1, base, Colour{30, 30, 36});
    canvas.addGlow(x, base - 27, 3, Colour{255, 220, 150}, 4);
    canvas.addGlow(x, base - 27, 12, Colour{70, 50, 25}, 3);
  }
}

// The river mirrors everything above the embankment, broken up by ripples and glints.
void drawRiver(Canvas& canvas, double surface, Random& random) {
  // Reads come from this copy while the canvas is overwritten, so a reflection cannot pick up
  // water or glints already painted.
  const Canvas above = canvas;
  for (int y = int(surface); y < canvas.height(); ++y) {
    const double depth = (y - surface) / (canvas.height() - surface);
    for (int x = 0; x < canvas.width(); ++x) {
      const double wave = std::sin(y * 0.45 + std::sin(x * 0.011) * 2.5) * (1.5 + depth * 7);
      // Mirrors the row about the surface: with the surface at 570, row 600 reads around row 538.
      // The ripple term grows with depth, so the reflection is steadiest at the bank.
      const int sourceY = int(2 * surface - y - 2 + std::sin(x * 0.05 + y * 0.3) * depth * 3);
      const Colour mirrored = above.get(int(x + wave), sourceY);
      canvas.at(x, y) = mix(mirrored * 0.62, Colour{8, 12, 30}, 0.25 + depth * 0.35);
    }
  }
  const int glints = canvas.width() / 3;
  for (int i = 0; i < glints; ++i) {
    const double x = random.between(0, canvas.width()), y = random.between(surface + 4, canvas.height());
    const double length = random.between(4, 22);
    // A glint takes half the brightness of what is mirrored at its place plus a fixed grey, so
    // glints below bright windows shine more.
    const Colour light = above.get(int(x), int(2 * surface - y)) * 0.5 + Colour{40, 40, 50};
    canvas.fillRect(x, y, x + length, y + 1, light);
  }
  // The lamps on the embankment draw broken columns of light across the water.
  for (double lamp = 20; lamp < canvas.width(); lamp += 64)
    for (double y = surface + 3; y < canvas.height(); y += random.between(3, 7)) {
      // 1 at the bank and near 0 at the bottom edge. Going down, the bars widen from 0.4 to 1.4
      // times their random half width and dim from 0.8 to 0.25 of the lamp colour.
      const double fade = 1 - (y - surface) / (canvas.height() - surface);
      const double sway = std::sin(y * 0.45) * 3;
      const double half = random.between(1, 4) * (1.4 - fade);
      canvas.fillRect(lamp + sway - half, y, lamp + sway + half, y + 2, Colour{255, 210, 140} * (0.25 + 0.55 * fade));
    }
}

void addGrainAndVignette(Canvas& canvas, Random& random) {
  const double cx = canvas.width() / 2.0, cy = canvas.height() / 2.0, reach = std::hypot(cx, cy);
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      // The corners keep 65 % of their light; halfway out the loss is only 0.35 * 0.18, about 6 %.
      const double vignette = 1 - 0.35 * std::pow(std::hypot(x - cx, y - cy) / reach, 2.5);
      // The sum of two uniform values favours small grain, within 7 levels either way. One value
      // serves all three channels, so the grain is grey, and it is added after the vignette so
      // that the corners do not weaken it.
      const double grain = (random.uniform() + random.uniform() - 1) * 7;
      Colour& c = canvas.at(x, y);
      c = c * vignette + Colour{grain, grain, grain};
    }
}

lumendrift::Image toImage(const Canvas& canvas) {
  lumendrift::Image image;
  image.width = canvas.width();
  image.height = canvas.height();
  image.channels = 3;
  image.pixels.resize(image.rowBytes() * size_t(image.height));
  // Clamping comes before the narrowing cast, which would otherwise wrap: 300 becomes 255 rather
  // than 44.
  auto byte = [](double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      const Colour c = canvas.get(x, y);
      uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 3];
      p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b);
    }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: make_sample OUT.png [WIDTH HEIGHT]\n");
    return 2;
  }
  // atoi gives 0 for text that is not a number, and the size check below then rejects it.
  const int width = argc == 4 ? std::atoi(argv[2]) : 1200;
  const int height = argc == 4 ? std::atoi(argv[3]) : 800;
  if (width < 64 || height < 64 || width > 20000 || height > 20000) {
    std::fprintf(stderr, "make_sample: sizes from 64 to 20000 pixels\n");
    return 2;
  }
  // Every proportion follows the height, so other sizes draw the same scene.
  const double k = height / 800.0;
  // One generator runs through all the random steps in turn, so adding, removing or moving a draw
  // in one step changes every later one.
  Random random(20240611);
  Canvas canvas(width, height);
  const double horizon = 560 * k;
  // The steps paint over each other from back to front, so their order decides what hides what.
  // The river has to follow everything it mirrors, and the grain comes last so that it is not
  // reflected.
  drawSky(canvas, horizon);
  drawClouds(canvas, horizon, random);
  drawSun(canvas, width * 0.6, horizon - 330 * k, 52 * k);
  drawMountains(canvas, horizon);
  drawCity(canvas, horizon, random);
  drawEmbankment(canvas, horizon);
  drawBalloon(canvas, width * 0.2, 170 * k, 62 * k, Colour{230, 40, 40}, Colour{250, 210, 60});
  drawBalloon(canvas, width * 0.44, 95 * k, 40 * k, Colour{40, 170, 230}, Colour{245, 245, 240});
  drawBalloon(canvas, width * 0.84, 120 * k, 50 * k, Colour{150, 235, 90}, Colour{200, 110, 240});
  // The embankment is 10 rows tall, so the water starts right below it.
  drawRiver(canvas, horizon + 10, random);
  addGrainAndVignette(canvas, random);

  const lumendrift::Image image = toImage(canvas);
  const std::string out = argv[1];
  // A status that is set means failure and carries the message; the callback hands on the PNG
  // writer's own status.
  const lumendrift::ImageStatus status =
      lumendrift::writeFileAtomically(out, [&](int fd) { return lumendrift::writePng(fd, image, out); });
  if (status) {
    std::fprintf(stderr, "make_sample: %s\n", status->message.c_str());
    return 1;
  }
  return 0;
}
