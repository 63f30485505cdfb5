// The plug-in's pictures: the filter dialog's skin and controls, and the save-preset buttons.
// A pale, softly veined ground carries controls that glow like the filter's filaments.
#include <cmath>

#include "artwork_catalogue.h"

namespace lumendrift::artwork {
namespace {

using namespace palette;
constexpr float kPi = 3.14159265f;

// Ground colour the keyed pictures are blended against at their edges.
const Rgb kSkinMatte = rgb(0xE9E1D2);

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// A glossy round button: rim, body with a light from the upper left, and a soft top sheen.
void orb(Layer& l, float cx, float cy, float r, Rgb light, Rgb body, Rgb dark) {
  // The layers go from back to front. The glow comes first because the rim disc then hides what
  // falls inside the button, leaving a soft fringe outside; callers need to leave a small margin
  // around r for it.
  l.glow([=](float x, float y) { return circle(x, y, cx, cy, r - 0.5f); }, scale(body, 0.6f), 1.2f, 0.45f);
  l.shape([=](float x, float y) { return circle(x, y, cx, cy, r); }, scale(dark, 0.55f));
  l.shape([=](float x, float y) { return circle(x, y, cx, cy, r - 1.2f); },
          [=](float x, float y, float) {
            // The highlight sits 0.53 r from the centre, so the far edge of a disc of radius r is
            // 1.53 r away. Dividing by 1.55 r lets t run from 0 at the highlight to nearly 1 at
            // the lower right.
            const float t = clamp01(std::hypot(x - (cx - r * 0.35f), y - (cy - r * 0.4f)) / (r * 1.55f));
            return t < 0.5f ? mix(light, body, t * 2) : mix(body, dark, (t - 0.5f) * 2);
          });
  // The sheen: a faint bright ellipse in the upper half.
  l.light([=](float x, float y) { return circle(x, (y - cy) * 1.7f + cy + r * 0.62f, cx, cy, r * 0.72f); },
          [=](float, float y) { return 0.45f * clamp01((cy - y) / r + 0.1f); }, rgb(0xFFFFFF));
  // A thin filament of light along the lower rim.
  l.shape([=](float x, float y) { return arc(x, y, cx, cy, r - 2.2f, 0.45f, -2.6f, -0.55f); },
          mix(light, rgb(0xFFFFFF), 0.5f), 0.55f);
}

// The side equals the period given to marble, so the picture can be repeated edge to edge without
// a seam. Changing one without the other breaks that.
Image skin() {
  Layer l(300, 300);
  l.fill([](float x, float y) { return marble(x, y, 300); });
  return l.flatten(kSkinMatte);
}

// The highlight is off centre by about 1.7 pixels, so the far rim lies 6.0 pixels from it. Divided
// by 5.6 that exceeds 1, which is why the clamp is needed.
Image knob() {
  Layer l(9, 9);
  l.shape([](float x, float y) { return circle(x, y, 4.5f, 4.5f, 4.3f); },
          [](float x, float y, float) {
            const float t = clamp01(std::hypot(x - 3.4f, y - 3.2f) / 5.6f);
            return t < 0.35f ? mix(rgb(0xFFF0C8), rgb(0xFFA02E), t / 0.35f)
                             : mix(rgb(0xFFA02E), rgb(0x9A3A00), (t - 0.35f) / 0.65f);
          });
  return l.flattenKeyed(kSkinMatte);
}

// The bar spans x 0 to 11, leaving the twelfth column free, so repeated cells show separate
// segments.
Image progressCell() {
  Layer l(12, 5);
  l.shape([](float x, float y) { return roundedBox(x, y, 5.5f, 2.5f, 5.5f, 2.5f, 1.6f); },
          [](float, float y, float) { return mix(rgb(0xFFE0A0), rgb(0xE8700A), clamp01(y / 5.0f)); });
  l.shape([](float x, float y) { return segment(x, y, 1.8f, 1.6f, 9.2f, 1.6f, 0.45f); }, rgb(0xFFF6DC), 0.7f);
  Image image = l.flattenKeyed(kSkinMatte);
  // Written after flattenKeyed because flatten turns ordinary white into 0xFEFEFE; setting the key
  // colour directly makes this column transparent whatever was drawn there. The index assumes rows
  // of 12 pixels, so it has to follow the layer's width.
  for (int y = 0; y < 5; ++y) image.pixels[y * 12 + 11] = 0xFFFFFF;  // the gap between cells
  return image;
}

// A curved arrow; `mirror` turns the undo arrow into the redo arrow.
Image curvedArrow(bool mirror) {
  Layer l(25, 17);
  // Reflects x about the middle of the 25 pixel layer: 0.5 becomes 24.5. Each shape that is not
  // symmetrical must pass its x through this, or it would stay put while the rest of the arrow
  // turns.
  auto fx = [mirror](float x) { return mirror ? 25.0f - x : x; };
  auto body = [=](float x, float y) {
    const float px = fx(x);
    // arc counts angles counterclockwise as seen on screen, so this runs from just below the right
    // side, over the top, to the left side at (7, 12.5). There the triangle takes over, with its
    // tip pointing down at (7.3, 16.6).
    const float bow = arc(px, y, 14.0f, 12.5f, 7.0f, 1.9f, -0.35f, kPi);
    const float head = polygon(px, y, {1.6f, 11.2f, 13.0f, 11.2f, 7.3f, 16.6f});
    return unite(bow, head);
  };
  l.glow(body, rgb(0x3FB8E0), 1.4f, 0.5f);
  l.shape(body, [=](float, float y, float) { return mix(rgb(0x2FA7D0), rgb(0x0E4A66), clamp01((y - 3) / 13.0f)); });
  // The highlight follows the same circle but is thinner and stops short of both ends, so it stays
  // inside the bow and does not run into the head.
  l.shape([=](float x, float y) { return arc(fx(x), y, 14.0f, 12.5f, 7.0f, 0.5f, -0.2f, kPi - 0.25f); }, rgb(0xBDF4FF),
          0.85f);
  return l.flattenKeyed(kSkinMatte);
}

// The button is centred at 18.5 with radius 17.5, which leaves one pixel on each side of the 37
// pixel layer for the orb's glow. The two strokes of the tick share the point (16, 24.5), and
// their round ends make the joint smooth.
Image applyButton() {
  Layer l(37, 37);
  orb(l, 18.5f, 18.5f, 17.5f, rgb(0xB8FFC8), rgb(0x2DB85C), rgb(0x0B4D22));
  auto tick = [](float x, float y) {
    return unite(segment(x, y, 10.5f, 19.0f, 16.0f, 24.5f, 2.4f), segment(x, y, 16.0f, 24.5f, 26.5f, 12.5f, 2.4f));
  };
  l.glow(tick, rgb(0xC8FFD8), 1.2f, 0.3f);
  l.shape(tick, nearWhite);
  return l.flattenKeyed(kSkinMatte);
}

// The layer is 38 wide but 37 high, so the centre is 19.0 across and 18.5 down; the cross is laid
// out symmetrically around that point.
Image cancelButton() {
  Layer l(38, 37);
  orb(l, 19.0f, 18.5f, 17.5f, rgb(0xFFC0B0), rgb(0xD8352A), rgb(0x5A0C08));
  auto cross = [](float x, float y) {
    return unite(segment(x, y, 12.5f, 12.0f, 25.5f, 25.0f, 2.4f), segment(x, y, 25.5f, 12.0f, 12.5f, 25.0f, 2.4f));
  };
  l.glow(cross, rgb(0xFFD0C8), 1.2f, 0.3f);
  l.shape(cross, nearWhite);
  return l.flattenKeyed(kSkinMatte);
}

// text centres the visible ink of the question mark, not its font box, so the sign needs no
// correction for the space a font leaves around it.
Image helpButton() {
  Layer l(24, 24);
  orb(l, 12.0f, 12.0f, 11.5f, rgb(0xBFE4FF), rgb(0x2E78D8), rgb(0x0A2A66));
  l.text("?", fontFile("DejaVuSans-Bold.ttf"), 17, 12.0f, 12.0f, nearWhite, 1.4f, rgb(0xBFE4FF), 0.5f);
  return l.flattenKeyed(kSkinMatte);
}

// The inner face is 1.1 pixels smaller than the cube on each side, which leaves the dark brown as
// an edge. The gradient runs diagonally: x + y of 4 gives 0 and x + y of 42 gives 1.
Image randomDie() {
  Layer l(25, 25);
  auto cube = [](float x, float y) { return roundedBox(x, y, 12.5f, 12.5f, 11.5f, 11.5f, 4.0f); };
  l.glow(cube, rgb(0xFFB050), 1.3f, 0.45f);
  l.shape(cube, rgb(0x6A2A00));
  l.shape([](float x, float y) { return roundedBox(x, y, 12.5f, 12.5f, 10.4f, 10.4f, 3.2f); },
          [](float x, float y, float) { return mix(rgb(0xFFD08A), rgb(0xE06A0A), clamp01((x + y - 4) / 38.0f)); });
  const float pips[5][2] = {{7, 7}, {18, 7}, {12.5f, 12.5f}, {7, 18}, {18, 18}};
  for (const auto& p : pips) {
    // The lambdas capture p by reference, which works because shape calls them before it returns
    // and keeps nothing. The small light spot is moved up and left so the pip looks lit from
    // there.
    l.shape([&](float x, float y) { return circle(x, y, p[0], p[1], 2.1f); }, rgb(0x3A1400));
    l.shape([&](float x, float y) { return circle(x, y, p[0] - 0.6f, p[1] - 0.6f, 0.7f); }, rgb(0xFFE6C0), 0.6f);
  }
  return l.flattenKeyed(kSkinMatte);
}

Image resetBadge() {
  Layer l(25, 25);
  // The glow starts from radius 11 while the dark disc reaches 12, so it has already fallen to
  // about a quarter where it emerges. This keeps the fringe faint, since half a pixel is left
  // before the layer's edge.
  l.glow([](float x, float y) { return circle(x, y, 12.5f, 12.5f, 11.0f); }, rgb(0xFFC070), 1.3f, 0.45f);
  l.shape([](float x, float y) { return circle(x, y, 12.5f, 12.5f, 12.0f); }, rgb(0x5A3A10));
  l.shape([](float x, float y) { return circle(x, y, 12.5f, 12.5f, 10.8f); },
          [](float x, float y, float) {
            return mix(rgb(0xFFF6DE), rgb(0xE8C88A), clamp01(std::hypot(x - 9, y - 8) / 16.0f));
          });
  l.shape([](float x, float y) { return ring(x, y, 12.5f, 12.5f, 9.3f, 0.5f); }, rgb(0xC89040), 0.8f);
  l.text("R", fontFile("DejaVuSans-Bold.ttf"), 15, 12.5f, 12.5f, rgb(0xC81E1E), 1.0f, rgb(0xFF9A80), 0.35f);
  return l.flattenKeyed(kSkinMatte);
}

// Returns x and y alternately in one flat list, the form polygon reads. The ten points are 36
// degrees apart and alternate between outer and inner radius. Starting at minus 90 degrees puts
// the first one on top, as y grows downwards: star(11, 11.5, 8.2, 3.4) begins at (11, 3.3).
std::vector<float> star(float cx, float cy, float outer, float inner) {
  std::vector<float> points;
  for (int i = 0; i < 10; ++i) {
    const float a = -kPi / 2 + i * kPi / 5;
    const float r = i % 2 == 0 ? outer : inner;
    points.push_back(cx + r * std::cos(a));
    points.push_back(cy + r * std::sin(a));
  }
  return points;
}

// One 22 x 22 cell of the line mode switch: the ground, the star, and the pressed look (a
// darker, inset ground and the star one pixel lower right).
void lineModeCell(Layer& l, int ox, bool lightStar, bool pressed) {
  const float shift = pressed ? 1.0f : 0.0f;
  const Rgb groundTop = lightStar ? rgb(0x22304C) : rgb(0xFAF3E6);
  const Rgb groundBottom = lightStar ? rgb(0x0A0F1C) : rgb(0xDCCFB6);
  // The cell is painted on a layer of its own and then copied, so the star's glow is cut off at
  // the cell's border and cannot spill into the neighbouring state.
  Layer cell(22, 22);
  cell.shape([](float x, float y) { return roundedBox(x, y, 11, 11, 11, 11, 3.5f); }, rgb(0x2A2218));
  cell.shape([](float x, float y) { return roundedBox(x, y, 11, 11, 10, 10, 2.8f); },
             [&](float, float y, float) {
               return scale(mix(groundTop, groundBottom, clamp01(y / 22.0f)), pressed ? 0.82f : 1.0f);
             });
  const auto points = star(11 + shift, 11.5f + shift, 8.2f, 3.4f);
  // Holds a reference to points, so the list must outlive the glow and shape calls below; building
  // it once also avoids computing the star again for each pixel.
  auto shape = [&points](float x, float y) { return polygon(x, y, points); };
  if (lightStar) {
    cell.glow(shape, rgb(0xFFB650), 2.2f, pressed ? 0.45f : 0.7f);
    cell.shape(shape, [&](float x, float y, float) {
      return mix(rgb(0xFFF6DA), rgb(0xFFB040), clamp01(std::hypot(x - 11, y - 11) / 8.0f));
    });
  } else {
    cell.shape(shape, [&](float x, float y, float) {
      return mix(rgb(0x3A4C78), rgb(0x0E1428), clamp01(std::hypot(x - 11, y - 11) / 8.0f));
    });
  }
  l.draw(cell, ox, 0);
}

// The cells follow in the order light star, light star pressed, dark star, dark star pressed, 22
// pixels apart. The fill gives the rounded corners the skin's colour, so the strip is opaque and
// needs no key.
Image lineModeStrip() {
  Layer l(88, 22);
  l.fill([](float, float) { return kSkinMatte; });
  lineModeCell(l, 0, true, false);
  lineModeCell(l, 22, true, true);
  lineModeCell(l, 44, false, false);
  lineModeCell(l, 66, false, true);
  return l.flatten(kSkinMatte);
}

// One 15 x 15 cell of the colorize switch: a swirl of filaments in grey, half in colour, or red.
void colorizeCell(Layer& l, int ox, int mode, bool pressed) {
  // Mode 0 leaves the pattern grey, 1 colours part of it and 2 colours it fully. Pressed cells are
  // darker and have a weaker ring.
  Layer cell(15, 15);
  cell.shape([](float x, float y) { return roundedBox(x, y, 7.5f, 7.5f, 7.5f, 7.5f, 2.5f); }, rgb(0x2A2218));
  cell.shape([](float x, float y) { return roundedBox(x, y, 7.5f, 7.5f, 6.5f, 6.5f, 2.0f); },
             [&](float x, float y, float) {
               // A slanted wave plus a term that grows with the distance from the centre bends the
               // stripes into a swirl. The result lies in 0..1, so it can serve as a mix weight
               // directly.
               const float v = 0.5f + 0.5f * std::sin((x * 0.9f + y * 0.5f) + std::hypot(x - 7.5f, y - 7.5f) * 1.3f);
               const Rgb grey = mix(rgb(0x3A3A3E), rgb(0xE4E4E8), v);
               const Rgb colour = mix(rgb(0x5A0A0A), rgb(0xFF6A40), v);
               Rgb c = grey;
               // The cell is 15 pixels square, so x + y < 15 picks the upper left triangle. The
               // pixel centre (7.5, 7.5) adds up to exactly 15 and stays grey.
               if (mode == 1) c = (x + y < 15.0f) ? mix(grey, colour, 0.75f) : grey;  // half in colour
               if (mode == 2) c = colour;
               return scale(c, pressed ? 0.75f : 1.0f);
             });
  cell.shape([](float x, float y) { return ring(x, y, 7.5f, 7.5f, 5.4f, 0.4f); }, rgb(0xFFF4E0),
             pressed ? 0.25f : 0.45f);
  l.draw(cell, ox, 0);
}

// Each mode takes 30 pixels, the normal cell followed by the pressed one, so mode 1 occupies 30 to
// 44 and 45 to 59.
Image colorizeStrip() {
  Layer l(90, 15);
  l.fill([](float, float) { return kSkinMatte; });
  for (int mode = 0; mode < 3; ++mode) {
    colorizeCell(l, 30 * mode, mode, false);
    colorizeCell(l, 30 * mode + 15, mode, true);
  }
  return l.flatten(kSkinMatte);
}

Image exportDiskette() {
  Layer l(37, 20);
  // The diskette, to the right.
  auto disk = [](float x, float y) { return roundedBox(x, y, 27.5f, 10.0f, 8.5f, 9.0f, 1.5f); };
  // Body, shutter, slot, label and label lines are painted in that order, each over the one
  // before. The body spans x 19 to 36.
  l.glow(disk, rgb(0x5AB8FF), 1.2f, 0.4f);
  l.shape(disk, [](float, float y, float) { return mix(rgb(0x2C4A86), rgb(0x101C3A), clamp01(y / 20.0f)); });
  l.shape([](float x, float y) { return roundedBox(x, y, 28.0f, 4.2f, 4.6f, 2.9f, 0.6f); }, rgb(0xC8D2DE));
  l.shape([](float x, float y) { return roundedBox(x, y, 29.3f, 4.2f, 1.0f, 2.0f, 0.3f); }, rgb(0x3A4A60));
  l.shape([](float x, float y) { return roundedBox(x, y, 27.5f, 13.5f, 6.0f, 4.2f, 0.8f); }, rgb(0xF6F0E2));
  l.shape([](float x, float y) { return segment(x, y, 23.0f, 12.5f, 32.0f, 12.5f, 0.35f); }, rgb(0x8A94A8));
  l.shape([](float x, float y) { return segment(x, y, 23.0f, 14.8f, 32.0f, 14.8f, 0.35f); }, rgb(0x8A94A8));
  // The arrow going into it.
  auto arrow = [](float x, float y) {
    return unite(segment(x, y, 2.0f, 10.0f, 13.0f, 10.0f, 1.8f),
                 polygon(x, y, {11.0f, 4.5f, 18.5f, 10.0f, 11.0f, 15.5f}));
  };
  // Drawn after the diskette so that the arrow's light also falls on its left edge. The tip ends
  // at 18.5, half a pixel before the body begins.
  l.glow(arrow, rgb(0xFFB050), 1.4f, 0.55f);
  l.shape(arrow, [](float x, float, float) { return mix(rgb(0xFFD890), rgb(0xE8700A), clamp01(x / 18.0f)); });
  return l.flattenKeyed(kSkinMatte);
}

// The three word buttons share one colour scheme and font size and differ in word and width. The
// widths here, 56, 58 and 47, are repeated in the catalogue entries below.
Image deleteButton() {
  return wordButton(56, 20, "Delete", rgb(0xFFB45A), rgb(0xD9650C), rgb(0x6A2C00), nearWhite, kSkinMatte, 11);
}
Image cancelWordButton() {
  return wordButton(58, 20, "Cancel", rgb(0xFFB45A), rgb(0xD9650C), rgb(0x6A2C00), nearWhite, kSkinMatte, 11);
}
Image saveButton() {
  return wordButton(47, 20, "Save", rgb(0xFFB45A), rgb(0xD9650C), rgb(0x6A2C00), nearWhite, kSkinMatte, 11);
}

}  // namespace

// The texture repeats after `period` pixels in both directions: the noise wraps at that distance,
// and the sines complete whole cycles over it. Callers can therefore lay copies side by side or,
// like the installer's skin, run x across two periods.
Rgb marble(float x, float y, int period) {
  // Veins: a sine of the warped position, thinned to fine lines; a second, finer family of
  // light filaments crosses them.
  const float warp = tileNoise(x, y, period, 3, 4, 11) * 6.0f;
  // One cycle per period. The factors 2, 1 and 3 used with it must stay whole numbers: moving x by
  // 300 adds 4 pi to the first sine and changes nothing, while a factor of 1.5 would leave a
  // visible seam.
  const float f = 2 * kPi / period;
  const float v = std::sin(f * 2 * x + f * 1 * y + warp);
  // The power is 1 where the sine crosses zero and drops fast beside it: at a sine of 0.1 it is
  // 0.35, at 0.3 about 0.03. The exponent of 26 below gives 0.06 at 0.1, hence the finer lines.
  const float veins = std::pow(1 - std::fabs(v), 10.0f);
  const float warp2 = tileNoise(x + 37, y + 91, period, 5, 3, 23) * 5.0f;
  const float w = std::sin(f * 1 * x - f * 3 * y + warp2);
  const float filaments = std::pow(1 - std::fabs(w), 26.0f);
  const float cloud = tileNoise(x, y, period, 6, 4, 5);
  Rgb c = mix(rgb(0xE2D8C4), rgb(0xF3EDE2), cloud);
  c = mix(c, rgb(0xC9B99C), veins * 0.55f);
  c = mix(c, rgb(0xFFF7E4), filaments * 0.8f);
  return c;
}

// The cells come in the order the catalogue describes: k = 2 and 3 are ticked, odd k is pressed.
// The strip is not filled first, so the rounded corners get their colour from the matte in
// flatten.
Image checkBoxStrip() {
  Layer l(52, 13);
  for (int k = 0; k < 4; ++k) {
    const bool ticked = k >= 2;
    const bool pressed = k % 2 == 1;
    Layer cell(13, 13);
    cell.shape([](float x, float y) { return roundedBox(x, y, 6.5f, 6.5f, 6.5f, 6.5f, 1.2f); }, rgb(0x2E2A30));
    cell.shape([](float x, float y) { return roundedBox(x, y, 6.5f, 6.5f, 5.5f, 5.5f, 0.8f); },
               [&](float, float y, float) {
                 // A pressed box is darker at the top and lighter at the bottom, the reverse of
                 // the normal one, which makes it look sunken.
                 const Rgb top = pressed ? rgb(0xBFB5A4) : rgb(0xFCF8F0);
                 const Rgb bottom = pressed ? rgb(0xE2D8C6) : rgb(0xDCD2C0);
                 return mix(top, bottom, clamp01(y / 13.0f));
               });
    if (ticked) {
      const float s = pressed ? 0.6f : 0.0f;
      auto tick = [s](float x, float y) {
        return unite(segment(x, y, 3.2f + s, 6.6f + s, 5.6f + s, 9.2f + s, 1.15f),
                     segment(x, y, 5.6f + s, 9.2f + s, 10.0f + s, 3.4f + s, 1.15f));
      };
      cell.glow(tick, rgb(0x40C8A0), 0.9f, 0.35f);
      cell.shape(tick, rgb(0x0E7A5A));
    }
    l.draw(cell, 13 * k, 0);
  }
  return l.flatten(rgb(0xE9E1D2));
}

Image wordButton(int width, int height, const char* word, Rgb top, Rgb bottom, Rgb border, Rgb textColour, Rgb matte,
                 float fontPixels) {
  Layer l(width, height);
  const float cx = width / 2.0f, cy = height / 2.0f;
  const float hw = width / 2.0f - 0.5f, hh = height / 2.0f - 0.5f;
  auto pill = [=](float x, float y) { return roundedBox(x, y, cx, cy, hw, hh, hh); };
  l.shape(pill, border);
  l.shape([=](float x, float y) { return roundedBox(x, y, cx, cy, hw - 1.1f, hh - 1.1f, hh - 1.1f); },
          [=](float, float y, float) { return mix(top, bottom, clamp01((y - 1) / (height - 2.0f))); });
  // light brightens what is already painted without changing its opacity, so the sheen cannot
  // widen the button. At a height of 20 it covers roughly y 2 to 10.5.
  l.light([=](float x, float y) { return roundedBox(x, y, cx, cy * 0.62f, hw - 3.0f, hh * 0.45f, hh * 0.45f); },
          [](float, float) { return 0.28f; }, rgb(0xFFFFFF));
  // The dark copy goes first as a shadow for the coloured word drawn over it. text rounds its
  // position to whole pixels, so small changes to these offsets show either nothing or a full
  // pixel's step.
  l.text(word, fontFile("DejaVuSans-Bold.ttf"), fontPixels, cx, cy + 0.5f, scale(border, 0.7f));
  l.text(word, fontFile("DejaVuSans-Bold.ttf"), fontPixels, cx - 0.6f, cy - 0.1f, textColour);
  return l.flattenKeyed(matte);
}

namespace detail {
// The list is built on the first call and lives until the program ends, so the reference stays
// valid. Sizes must agree with the layers the functions create.
const std::vector<PictureEntry>& pluginPictures() {
  static const std::vector<PictureEntry> list = {
      {ArtworkModule::plugin, 117, 300, 300, "a pale marbled texture with faint filaments of light", skin},
      {ArtworkModule::plugin, 121, 9, 9, "a small orange ball", knob},
      {ArtworkModule::plugin, 128, 52, 13, "check-box cells: empty, empty pressed, ticked, ticked pressed",
       checkBoxStrip},
      {ArtworkModule::plugin, 130, 12, 5, "an orange bar segment", progressCell},
      {ArtworkModule::plugin, 200, 25, 17, "an arrow curving to the left", [] { return curvedArrow(false); }},
      {ArtworkModule::plugin, 201, 25, 17, "an arrow curving to the right", [] { return curvedArrow(true); }},
      {ArtworkModule::plugin, 202, 37, 37, "a green round button with a white tick", applyButton},
      {ArtworkModule::plugin, 211, 25, 25, "an orange die showing five dots", randomDie},
      {ArtworkModule::plugin, 215, 24, 24, "a blue round button with a question mark", helpButton},
      {ArtworkModule::plugin, 235, 38, 37, "a red round button with a white cross", cancelButton},
      {ArtworkModule::plugin, 248, 25, 25, "a round badge with a red letter R", resetBadge},
      {ArtworkModule::plugin, 250, 88, 22, "light star on dark, pressed; dark star on light, pressed", lineModeStrip},
      {ArtworkModule::plugin, 251, 90, 15, "grey, half coloured and red patterns, each with its pressed form",
       colorizeStrip},
      {ArtworkModule::plugin, 237, 37, 20, "an arrow into a diskette", exportDiskette},
      {ArtworkModule::plugin, 204, 56, 20, "Delete on an orange rounded button", deleteButton},
      {ArtworkModule::plugin, 203, 58, 20, "Cancel on an orange rounded button", cancelWordButton},
      {ArtworkModule::plugin, 205, 47, 20, "Save on an orange rounded button", saveButton},
  };
  return list;
}
}  // namespace detail

}  // namespace lumendrift::artwork
