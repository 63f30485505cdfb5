// The installer's pictures: a skin with a framed sample of the filter's line work, a light
// panel for the controls and a dark band for the buttons; glowing buttons and build badges.
// Also the link cursor and the program icon.
#include <cmath>

#include "artwork_catalogue.h"

namespace lumendrift::artwork {
namespace {

using namespace palette;
constexpr float kPi = 3.14159265f;

// mix does not clamp its weight, so gradient positions are brought into 0..1 here first; otherwise
// a colour would run past its end stops.
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

constexpr int kSkinWidth = 600;
constexpr int kSkinHeight = 320;
constexpr int kBandTop = 291;
// bandButton blends its soft edges onto this colour, and the band's gradient in installerSkin ends
// on it, so a change here moves both together.
const Rgb kBand = rgb(0x11151F);
const Rgb kPanelMatte = rgb(0xE9E1D2);

// A sample of the effect: filaments of light drifting over a dark ground.
Rgb filamentSample(float x, float y, float w, float h) {
  const float u = x / w, v = y / h;
  Rgb c = mix(rgb(0x0C1222), rgb(0x05070E), clamp01(std::hypot(u - 0.45f, v - 0.4f) * 1.3f));
  // Phase is in radians, frequency in cycles across the width, amplitude and offset in fractions
  // of the height, and width in pixels.
  struct Strand {
    float phase, frequency, amplitude, offset, width;
    Rgb colour;
  };
  static const Strand strands[] = {
      {0.0f, 1.6f, 0.16f, 0.32f, 0.9f, rgb(0xFFB04A)}, {1.3f, 2.1f, 0.12f, 0.45f, 0.7f, rgb(0x4AD8FF)},
      {2.2f, 1.2f, 0.20f, 0.58f, 1.1f, rgb(0xE066FF)}, {3.1f, 2.7f, 0.08f, 0.70f, 0.6f, rgb(0xFFE6A0)},
      {4.0f, 1.9f, 0.14f, 0.26f, 0.5f, rgb(0x7AF0C8)}, {5.2f, 1.4f, 0.18f, 0.52f, 0.6f, rgb(0xFF7A50)},
      {0.7f, 3.3f, 0.05f, 0.38f, 0.4f, rgb(0xB0E8FF)}, {2.9f, 0.9f, 0.24f, 0.64f, 0.8f, rgb(0x5A8CFF)},
  };
  for (const Strand& s : strands)
    for (int k = 0; k < 3; ++k) {
      // The three copies of a strand lie 0.035 of the height apart, which is 7 pixels in the 200
      // pixel high sample. The k term in the sine keeps them from running parallel.
      const float shift = k * 0.035f;
      const float curve = s.offset + shift +
                          s.amplitude * std::sin(2 * kPi * s.frequency * u + s.phase + k * 0.4f) *
                              (0.6f + 0.4f * std::cos(3 * u + s.phase));
      // The distance is taken straight up or down, not at right angles to the curve, so steep
      // stretches come out thinner. Multiplying by h gives pixels, the unit of the strand's width.
      const float d = std::fabs(v - curve) * h;
      const float core = std::exp(-(d * d) / (s.width * s.width));
      const float halo = 0.35f * std::exp(-(d * d) / (9 * s.width * s.width));
      const float fade = 0.55f + 0.45f * std::sin(5 * u + s.phase * 2 + k);
      const float a = (core + halo) * fade * (k == 0 ? 1.0f : 0.5f);
      c = {c.r + s.colour.r * a, c.g + s.colour.g * a, c.b + s.colour.b * a};
    }
  // Strands add light, so crossings can sum past 1. Capping once at the end keeps the result
  // independent of the order of the strands.
  return {std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f)};
}

// The fill makes the whole layer opaque, so the matte given to flatten contributes no colour. What
// follows is painted back to front: frame, gold lip, sample, panel, panel outline.
Image installerSkin() {
  Layer l(kSkinWidth, kSkinHeight);
  l.fill([](float x, float y) {
    // Colours are sampled at pixel centres: row 290 arrives as 290.5 and gets marble, row 291
    // arrives as 291.5 and gets the band.
    if (y >= kBandTop) {
      // The band: deep navy with a thin line of light along its top edge.
      const float edge = std::exp(-((y - kBandTop - 0.5f) * (y - kBandTop - 0.5f)) / 1.2f);
      // The sweep is 0.5 at both ends and 1 at x = 300, so the line of light is brightest in the
      // middle.
      const float sweep = 0.5f + 0.5f * std::sin(x / kSkinWidth * kPi);
      Rgb c = mix(rgb(0x1A2032), kBand, clamp01((y - kBandTop) / 20.0f));
      return mix(c, rgb(0xFFB85A), edge * sweep * 0.9f);
    }
    return marble(x, y, 300);
  });
  // The framed sample at the top left.
  const float fx0 = 16, fy0 = 16, fx1 = 256, fy1 = 216;
  auto frame = [=](float x, float y) {
    return roundedBox(x, y, (fx0 + fx1) / 2, (fy0 + fy1) / 2, (fx1 - fx0) / 2 + 4, (fy1 - fy0) / 2 + 4, 4);
  };
  // The frame reaches 4 pixels beyond the sample, from 12 to 260 across and 12 to 220 down. Its
  // glow goes first so that the frame covers the part falling inside it.
  l.glow(frame, rgb(0x8A6A40), 3.0f, 0.25f);
  l.shape(frame, [](float, float y, float) { return mix(rgb(0x6A5238), rgb(0x3A2A1A), clamp01((y - 12) / 210.0f)); });
  l.shape(
      [=](float x, float y) {
        return roundedBox(x, y, (fx0 + fx1) / 2, (fy0 + fy1) / 2, (fx1 - fx0) / 2 + 1.5f, (fy1 - fy0) / 2 + 1.5f, 2);
      },
      rgb(0xD8B078));
  l.shape(
      [=](float x, float y) {
        return roundedBox(x, y, (fx0 + fx1) / 2, (fy0 + fy1) / 2, (fx1 - fx0) / 2, (fy1 - fy0) / 2, 1);
      },
      [=](float x, float y, float) { return filamentSample(x - fx0, y - fy0, fx1 - fx0, fy1 - fy0); });
  // A quiet panel behind the controls on the right.
  auto panel = [](float x, float y) { return roundedBox(x, y, 432, 120, 160, 104, 10); };
  l.shape(panel, rgb(0xFBF7EE), 0.35f);
  // Taking the absolute distance minus 0.5 turns the filled panel into its outline, about one
  // pixel wide and centred on the panel's edge.
  l.shape([](float x, float y) { return std::fabs(roundedBox(x, y, 432, 120, 160, 104, 10)) - 0.5f; }, rgb(0xBFAE8E),
          0.6f);
  return l.flatten(kPanelMatte);
}

// The corner radius equals the half height, which makes the ends semicircles. The pill stops one
// pixel short of each side; a width of 60 gives 1 to 59, leaving a little room for the glow.
Image bandButton(int width, const char* word, Rgb accent) {
  Layer l(width, 19);
  const float cx = width / 2.0f, cy = 9.5f, hw = width / 2.0f - 1.0f, hh = 8.5f;
  auto pill = [=](float x, float y) { return roundedBox(x, y, cx, cy, hw, hh, hh); };
  l.glow(pill, scale(accent, 0.7f), 1.0f, 0.6f);
  l.shape(pill, scale(accent, 0.85f));
  l.shape([=](float x, float y) { return roundedBox(x, y, cx, cy, hw - 1.0f, hh - 1.0f, hh - 1.0f); },
          [=](float, float y, float) { return mix(rgb(0x2A3450), rgb(0x0C101C), clamp01(y / 19.0f)); });
  l.text(word, fontFile("DejaVuSans-Bold.ttf"), 9.5f, cx, cy, mix(accent, rgb(0xFFFFFF), 0.55f), 1.3f, accent, 0.55f);
  return l.flattenKeyed(kBand);
}

// The edge is blended onto the light panel colour, so a badge shown on the dark band would carry a
// pale fringe.
Image buildBadge(const char* digits, Rgb accent) {
  Layer l(20, 19);
  auto badge = [](float x, float y) { return roundedBox(x, y, 10, 9.5f, 9.5f, 9.0f, 4.0f); };
  l.shape(badge, rgb(0x2A2620));
  l.shape([](float x, float y) { return roundedBox(x, y, 10, 9.5f, 8.5f, 8.0f, 3.4f); },
          [](float, float y, float) { return mix(rgb(0x26324E), rgb(0x0A0E1A), clamp01(y / 19.0f)); });
  l.text(digits, fontFile("DejaVuSans-Bold.ttf"), 10, 10, 9.5f, mix(accent, rgb(0xFFFFFF), 0.5f), 1.2f, accent, 0.6f);
  return l.flattenKeyed(kPanelMatte);
}

const Rgb kQuiet = rgb(0x9AA6C0);

}  // namespace

namespace detail {
// Each entry holds a function, so listing a picture does not draw it. The sizes are written out
// again beside the function: 58 by 19 for CANCEL must agree with bandButton(58, ...) and its fixed
// height of 19.
const std::vector<PictureEntry>& installerPictures() {
  static const std::vector<PictureEntry> list = {
      {ArtworkModule::installer, 222, 600, 320, "a framed sample, a light panel and a dark band along the bottom",
       installerSkin},
      {ArtworkModule::installer, 203, 58, 19, "the word CANCEL", [] { return bandButton(58, "CANCEL", kQuiet); }},
      {ArtworkModule::installer, 219, 60, 19, "the word INSTALL",
       [] { return bandButton(60, "INSTALL", palette::amber); }},
      {ArtworkModule::installer, 220, 60, 19, "the word FINISH",
       [] { return bandButton(60, "FINISH", palette::amber); }},
      {ArtworkModule::installer, 224, 20, 19, "a badge reading 32", [] { return buildBadge("32", palette::cyan); }},
      {ArtworkModule::installer, 225, 20, 19, "a badge reading 64", [] { return buildBadge("64", palette::amber); }},
      {ArtworkModule::installer, 128, 52, 13, "check-box cells: unchecked, unchecked pressed, checked, checked pressed",
       checkBoxStrip},
  };
  return list;
}
}  // namespace detail

namespace {

// A layer stores colour already multiplied by alpha, so it is divided out again here. Half-covered
// red, stored as r 0.5 and a 0.5, becomes 0x80FF0000. Red sits above blue in this word, the
// reverse of the order flatten produces.
AlphaImage toAlpha(const Layer& l) {
  AlphaImage image{l.width(), l.height(), std::vector<std::uint32_t>(static_cast<std::size_t>(l.width()) * l.height())};
  for (int y = 0; y < l.height(); ++y)
    for (int x = 0; x < l.width(); ++x) {
      const Rgba& p = l.at(x, y);
      auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(clamp01(v) * 255.0f)); };
      const float a = p.a;
      const float k = a > 0 ? 1.0f / a : 0.0f;  // straight colour for the file
      image.pixels[static_cast<std::size_t>(y) * l.width() + x] =
          (byte(a) << 24) | (byte(p.r * k) << 16) | (byte(p.g * k) << 8) | byte(p.b * k);
    }
  return image;
}

}  // namespace

// The fingertip lies at x 9.5, y 1.4 before the outline. The hot spot is passed separately to
// writeCursorFile, so moving the finger calls for a matching hot spot there.
AlphaImage linkCursor() {
  // A pointing hand: the index finger up, three folded fingers and the thumb.
  Layer l(32, 32);
  auto hand = [](float x, float y) {
    float d = segment(x, y, 9.5f, 4.0f, 9.5f, 15.0f, 2.6f);
    d = unite(d, roundedBox(x, y, 14.0f, 20.5f, 7.0f, 6.5f, 3.0f));
    d = unite(d, segment(x, y, 13.5f, 13.5f, 13.5f, 16.0f, 2.3f));
    d = unite(d, segment(x, y, 17.5f, 14.5f, 17.5f, 16.5f, 2.3f));
    d = unite(d, segment(x, y, 21.0f, 15.5f, 21.0f, 18.0f, 2.1f));
    d = unite(d, segment(x, y, 4.0f, 16.0f, 8.0f, 21.0f, 2.2f));
    return d;
  };
  // Subtracting 1 grows the hand by a pixel on each side. Drawn first, it remains visible as a
  // dark outline that keeps the pale hand readable on light backgrounds.
  l.shape([&](float x, float y) { return hand(x, y) - 1.0f; }, rgb(0x101010));
  l.shape(hand, [](float, float y, float) { return mix(rgb(0xFFFFFF), rgb(0xFFE2B0), clamp01(y / 28.0f)); });
  l.shape([](float x, float y) { return segment(x, y, 9.5f, 5.0f, 9.5f, 12.0f, 0.6f); }, rgb(0xFFB04A), 0.8f);
  return toAlpha(l);
}

AlphaImage programIcon(int size) {
  Layer l(size, size);
  const float c = size / 2.0f, r = size / 2.0f - 0.5f;
  auto disc = [=](float x, float y) { return circle(x, y, c, c, r); };
  l.shape(disc, [=](float x, float y, float) {
    const float u = x / size, v = y / size;
    Rgb base = mix(rgb(0x1C2640), rgb(0x05080F), clamp01(std::hypot(u - 0.4f, v - 0.35f) * 1.4f));
    const float strands[3][3] = {{0.36f, 0.10f, 1.0f}, {0.52f, 0.12f, 2.2f}, {0.66f, 0.08f, 4.1f}};
    const Rgb colours[3] = {palette::amber, palette::cyan, rgb(0xE066FF)};
    for (int i = 0; i < 3; ++i) {
      const float curve = strands[i][0] + strands[i][1] * std::sin(2 * kPi * 1.2f * u + strands[i][2]);
      // This equals the distance in units of 1/32 of the icon, so strands keep their relative
      // thickness: an offset of 0.1 gives 3.2 at size 16 and at size 256 alike.
      const float d = std::fabs(v - curve) * size / (size / 32.0f);
      const float a = std::exp(-d * d / 1.6f) + 0.3f * std::exp(-d * d / 12.0f);
      base = {base.r + colours[i].r * a, base.g + colours[i].g * a, base.b + colours[i].b * a};
    }
    return Rgb{std::min(base.r, 1.0f), std::min(base.g, 1.0f), std::min(base.b, 1.0f)};
  });
  // The rim's width is in real pixels, unlike the strands, so it stays about 1.2 pixels wide at
  // each size and looks finer on large icons.
  l.shape([=](float x, float y) { return ring(x, y, c, c, r - 0.5f, 0.6f); }, rgb(0xD8B078), 0.9f);
  return toAlpha(l);
}

}  // namespace lumendrift::artwork
