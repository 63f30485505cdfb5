/*
 * Draws and drives a slider with one or two knobs on a line, or one knob moving on two axes. The
 * state is the knobs' pixel distance from the track's left and top edges; texts, packed values and
 * hit tests are all derived from it. The constructor settles the track, the axes, the digit counts
 * and the redraw area in that order. A press on a knob records where the drag began, later moves
 * go through drag, and this redraws and posts the command. paint composes everything on the
 * registry's back surface before copying the changed areas out.
 */
#include "toolkit/j_slider.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "toolkit/element_registry.h"
#include "toolkit/pixel_target.h"
#include "toolkit/skin_bitmap.h"

namespace lumendrift {
namespace {

constexpr Colour kGrooveDark = 0x060652;
constexpr Colour kGrooveGrey = 0xA0ABB3;
constexpr Colour kGrooveLight = 0xE3F4FF;

// Offsets travel as two 16-bit halves, x above y, each biased by 0x8000 so that negative ones fit:
// 0x80147FF6 gives 20 and -10.
int unpackX(std::uint32_t packed) { return static_cast<int>(packed >> 16) - 0x8000; }
int unpackY(std::uint32_t packed) { return static_cast<int>(packed & 0xFFFF) - 0x8000; }

int decimalLength(int value) {
  char text[16];
  return std::snprintf(text, sizeof text, "%d", value);
}

// Characters of a size; a size of exactly 100 counts as two, like the positions it shows.
int sizeDigits(int size) { return size == 100 ? 2 : decimalLength(size); }

// "%.2i" prints at least two digits with leading zeros (5 as 05, -5 as -05); the zero flag of
// the traditional "%0.2i" spelling adds nothing to a precision and is left out.
void formatValue(char* buffer, std::size_t capacity, int shown, int digits, bool twoDimensional) {
  // With three digits 7 becomes "007". With fewer it becomes " 07", beside "-07" for -7; two-axis
  // sliders leave the space out.
  if (digits == 3)
    std::snprintf(buffer, capacity, "%.3i", shown);
  else if (shown < 0 || twoDimensional)
    std::snprintf(buffer, capacity, "%.2i", shown);
  else
    std::snprintf(buffer, capacity, " %.2i", shown);  // keeps positive values aligned with negative ones
}

}  // namespace

// Draws a line three pixels thick, dark, grey and light, stepping along the longer axis so that it
// has no gaps. From (0, 0) to (10, 4), x = 5 gives 2 * 4 * 5 / 10 / 2 = 2 for y. The end point is
// left out, and a line whose end does not lie beyond its start on the stepping axis draws nothing;
// for equal points this also avoids a division by zero.
void drawGroove(SurfaceHandle surface, int x0, int y0, int x1, int y1) {
  PixelTarget to(surface);
  const int dx = x1 - x0;
  const int dy = y1 - y0;
  if (std::abs(dx) > std::abs(dy)) {
    for (int x = x0; x < x1; ++x) {
      const int y = y0 + (2 * dy * (x - x0)) / dx / 2;
      to.set(x, y - 1, kGrooveDark);
      to.set(x, y, kGrooveGrey);
      to.set(x, y + 1, kGrooveLight);
    }
  } else {
    for (int y = y0; y < y1; ++y) {
      const int x = x0 + (2 * dx * (y - y0)) / dy / 2;
      to.set(x - 1, y, kGrooveDark);
      to.set(x, y, kGrooveGrey);
      to.set(x + 1, y, kGrooveLight);
    }
  }
}

JSlider::JSlider(ElementRegistry* owner, std::uint32_t knobPicture, const Rect& track, std::uint32_t styleBits,
                 std::uint32_t packedValueOffset, const char* captionText, std::uint32_t packedCaptionOffset,
                 const char* hintText)
    : JElement(owner, hintText) {
  // The picture has to be loaded before computeRedrawRect below, which reads its size.
  knob = new (std::nothrow) SkinBitmap;
  if (knob && registry) knob->load(registry->instance, registry->currentSurface, knobPicture);
  styleFlags = styleBits;
  command = kSliderCommand;
  knobGap = 14;
  copyText(caption, sizeof caption, captionText);
  valueOffsetX = unpackX(packedValueOffset);
  valueOffsetY = unpackY(packedValueOffset);
  captionOffsetX = unpackX(packedCaptionOffset);
  captionOffsetY = unpackY(packedCaptionOffset);

  trackRect = track;
  // A side under 10 pixels collapses to zero, which is what selects the direction: a track of 100
  // by 4 becomes a horizontal line and axes becomes 1. Vertical lines get 2, areas 3. A pad is 50
  // by 50 whatever was passed in.
  if (trackWidth() < 10) trackRect.right = trackRect.left;
  if (trackHeight() < 10) trackRect.bottom = trackRect.top;
  if (has(SLIDER_PAD)) {
    trackRect.right = trackRect.left + 50;
    trackRect.bottom = trackRect.top + 50;
  }
  axes = (trackRect.right != trackRect.left ? 1 : 0) | (trackRect.bottom != trackRect.top ? 2 : 0);
  if (has(SLIDER_CENTRED) || has(SLIDER_QUARTER)) {
    // Half the track is the largest number a centred slider shows: a width of 200 needs three
    // digits, one of 150 needs two.
    digitsX = decimalLength(trackWidth() / 2);
    digitsY = decimalLength(trackHeight() / 2);
  } else {
    digitsX = sizeDigits(trackWidth());
    digitsY = sizeDigits(trackHeight());
  }
  computeRedrawRect();
  // A right edge of 0 tells paint that there is no value box to copy. The pad keeps the box
  // computeRedrawRect gave it; paintGroove fills in the others later.
  valueRect.right = has(SLIDER_PAD) ? valueRect.right : 0;
  value2Rect.right = 0;
  dragKnob = 0;
  resetPosition();
}

JSlider::~JSlider() {
  if (knob) {
    knob->release();
    delete knob;
  }
}

int JSlider::knobWidth() const { return knob ? knob->width : 0; }
int JSlider::knobHeight() const { return knob ? knob->height : 0; }

// Finds the area that paint restores and copies on each pass. Whatever moves with a knob must fit
// inside, or traces of it stay behind. Half a knob is added at both ends because the knob is
// centred on its position: for a track from 10 to 110 and a knob 13 wide, the area runs from 4 to
// 117.
void JSlider::computeRedrawRect() {
  const Rect& t = trackRect;
  const int w = knobWidth();
  const int h = knobHeight();
  if (has(SLIDER_PAD)) {
    redrawRect = {t.left, t.top - 55, t.right + 7, t.bottom + 7};
    valueRect = {t.left - 58, t.top - 40, t.right - 50, t.bottom + 5};
    return;
  }
  redrawRect.left = t.left - w / 2;
  redrawRect.right = t.right + w / 2 + 1;
  if (w <= 12 && axes == 3) redrawRect.left = t.left - 6, redrawRect.right = t.right + 7;
  redrawRect.top = t.top - h / 2;
  redrawRect.bottom = t.bottom + h / 2 + 1;
  if (h <= 12 && axes == 3) redrawRect.top = t.top - 6, redrawRect.bottom = t.bottom + 7;
  if (axes == 3) {
    // Room for the two numbers that follow the knob, at six pixels a digit: two digits for y add
    // 13 pixels on the left.
    redrawRect.left -= 1 + 6 * digitsY;
    redrawRect.right += 6 * digitsX - 3;
    redrawRect.top -= 11;
  } else if (!has(SLIDER_GROOVE) && (valueOffsetX != 0 || valueOffsetY != 0)) {
    // Room for the value text that rides with the knob.
    redrawRect.left = std::min(redrawRect.left, t.left + valueOffsetX + 1);
    redrawRect.top = std::min(redrawRect.top, t.top - valueOffsetY + 2);
    redrawRect.right = std::max(redrawRect.right, t.right + valueOffsetX + 18);
    redrawRect.bottom = std::max(redrawRect.bottom, t.bottom - valueOffsetY + 11);
  }
  if (axes == 1 && has(SLIDER_TWO_KNOBS) && !has(SLIDER_GROOVE)) redrawRect.left -= 22;
  knob2X = 0;
  knob2Y = 0;
}

void JSlider::resetPosition() {
  const int w = trackWidth();
  const int h = trackHeight();
  if (has(SLIDER_TWO_KNOBS)) {
    // The first knob starts at the far end and the second at zero, so the pair spans the whole
    // track.
    if (w != 0) knob2X = 0, knobX = w;
    if (h != 0) knob2Y = 0, knobY = h;
    return;
  }
  if (has(SLIDER_CENTRED)) {
    knobX = w / 2, knobY = h / 2;
  } else if (has(SLIDER_INVERTED)) {
    knobX = w, knobY = h;
  } else {
    knobX = 0, knobY = 0;
  }
  // Comes last and therefore overrides the centred and inverted starts: a width of 100 gives 25.
  if (has(SLIDER_QUARTER)) knobX = w / 4, knobY = h / 4;
}

std::int32_t JSlider::valueBits() { return axes == 3 ? 16 : 8; }

// Packs the positions into one integer. Two knobs take nine bits each, the second one on top: 20
// and 100 give 20 * 512 + 100 = 10340. A two-axis slider uses seven bits each, so x = 30 and y =
// 40 give 40 * 128 + 30 = 5150, and positions above 127 do not fit. setValue must use the same
// layout.
std::int32_t JSlider::value() {
  const bool two = has(SLIDER_TWO_KNOBS);
  if (axes == 1) return two ? (((knob2X << 9) & 0x3FFFF) | (knobX & 0x1FF)) : knobX;
  if (axes == 2) return two ? (((knob2Y << 9) & 0x3FFFF) | (knobY & 0x1FF)) : knobY;
  return ((knobY & 0x7F) << 7) | (knobX & 0x7F);
}

std::int32_t JSlider::range() {
  if (axes == 1) return trackWidth();
  if (axes == 2) return trackHeight();
  // Eight bits a side here, not the seven of value: a 50 by 50 pad gives 50 * 256 + 50 = 12850.
  return ((trackHeight() & 0xFF) << 8) | (trackWidth() & 0xFF);
}

std::int32_t JSlider::style() { return static_cast<std::int32_t>(styleFlags); }

// Unpacks what value packs, then limits every position to the track. It neither redraws nor
// notifies, and the distance between two knobs is left for paint to settle.
void JSlider::setValue(std::int32_t v) {
  const bool two = has(SLIDER_TWO_KNOBS);
  if (axes == 1) {
    knobX = two ? (v & 0x1FF) : v;
    if (two) knob2X = (v >> 9) & 0x1FF;
  } else if (axes == 2) {
    knobY = two ? (v & 0x1FF) : v;
    if (two) knob2Y = (v >> 9) & 0x1FF;
  } else {
    knobX = v & 0x7F;
    knobY = (v >> 7) & 0x7F;
  }
  knobX = std::clamp(knobX, 0, trackWidth());
  knobY = std::clamp(knobY, 0, trackHeight());
  knob2X = std::clamp(knob2X, 0, trackWidth());
  knob2Y = std::clamp(knob2Y, 0, trackHeight());
}

// Turns a position into the number shown. On a track of 100, position 30 reads -20 when centred,
// 20 when centred and inverted, and 70 when only inverted.
int JSlider::shownForX(int position) const {
  const int w = trackWidth();
  int shown = position;
  if (has(SLIDER_CENTRED))
    shown = position - w / 2;
  else if (has(SLIDER_QUARTER))
    shown = position - w / 4;
  if (has(SLIDER_INVERTED)) shown = (has(SLIDER_CENTRED) || has(SLIDER_QUARTER)) ? -shown : w - position;
  return shown;
}

int JSlider::shownForY(int position) const {
  const int h = trackHeight();
  int shown = has(SLIDER_CENTRED) ? position - h / 2 : position;
  if (has(SLIDER_INVERTED)) shown = has(SLIDER_CENTRED) ? -shown : h - position;
  return shown;
}

// The buffer is static and shared by all sliders, so the text holds only until the next call and
// has to be drawn at once. The call also stores the number in shownX.
const char* JSlider::valueTextX() {
  static char text[24];
  shownX = shownForX(knobX);
  formatValue(text, sizeof text, shownX, digitsX, axes == 3);
  return text;
}

const char* JSlider::valueTextY() {
  static char text[24];
  shownY = shownForY(knobY);
  formatValue(text, sizeof text, shownY, digitsY, axes == 3);
  return text;
}

// The value box counts six pixels a digit, which the sign or the leading space and wider faces
// overrun. The texts at both ends of the track are the widest (digits share one width in the
// faces the platform picks; the current text is measured too in case they do not), so the area
// stays the same while the knob moves and no old text is left beside a new one.
Rect JSlider::valueTextArea(SurfaceHandle surface, bool horizontal) const {
  Rect area = valueRect;
  const int size = horizontal ? trackWidth() : trackHeight();
  const int digits = horizontal ? digitsX : digitsY;
  for (int position : {0, size, horizontal ? knobX : knobY}) {
    char text[24];
    formatValue(text, sizeof text, horizontal ? shownForX(position) : shownForY(position), digits, axes == 3);
    // The size fits only if this surface has the font the text is then drawn with; paintGroove
    // measures and draws on the same back surface.
    const Size extent = platform::measureText(surface, text, static_cast<int>(std::strlen(text)));
    area.right = std::max(area.right, area.left + extent.cx + 1);  // one more for the last glyph's soft edge
  }
  return area;
}

// Tracks under 110 pixels print at least two digits, longer ones three: 5 becomes "05" or "005".
const char* JSlider::value2Text() {
  static char text[24];
  std::snprintf(text, sizeof text, trackWidth() < 110 ? "%.2i" : "%.3i", knob2X);
  return text;
}

void JSlider::setPosition(std::int32_t x) { knobX = std::clamp(x, 0, trackWidth()); }

// Unlike setPosition, this redraws and notifies, but only for a real change: at the end of a 100
// pixel track a request for 105 is limited to 100 and returns false.
bool JSlider::moveKnob(WindowHandle window, std::int32_t x) {
  const int to = std::clamp(x, 0, trackWidth());
  if (to == knobX) return false;
  knobX = to;
  redrawNow();
  notify(window, command);
  return true;
}

// The platform's focus rectangle: every other pixel of the redraw area's border, so that it
// shows on the skin's light and dark parts alike and leaves the knob and the value alone.
void JSlider::paintFocusMark(SurfaceHandle back) const {
  // The mark lies within redrawRect, whose right and bottom edges are exclusive, so the next
  // paint's background restore wipes it once the focus has gone.
  PixelTarget mark(back);
  const Rect& r = redrawRect;
  for (int x = r.left; x < r.right; x += 2) mark.set(x, r.top, kGrooveDark), mark.set(x, r.bottom - 1, kGrooveDark);
  for (int y = r.top; y < r.bottom; y += 2) mark.set(r.left, y, kGrooveDark), mark.set(r.right - 1, y, kGrooveDark);
}

// Runs first in paint, so the drawing code there can rely on positions within the track.
void JSlider::clampKnobs() {
  knobX = std::clamp(knobX, 0, trackWidth());
  knobY = std::clamp(knobY, 0, trackHeight());
  knob2X = std::max(knob2X, 0);
  knob2Y = std::max(knob2Y, 0);
  if (has(SLIDER_TWO_KNOBS)) {
    knob2X = std::min(knob2X, trackWidth());
    knob2Y = std::min(knob2Y, trackHeight());
  }
}

void JSlider::paintGroove() {
  SurfaceHandle back = registry->backSurface;
  const Rect& t = trackRect;
  const int w = trackWidth();
  const int h = trackHeight();
  const int g = has(SLIDER_GROOVE_FLUSH) ? 0 : 1;
  const bool plainHundred = !has(SLIDER_CENTRED) && !has(SLIDER_QUARTER);
  if (axes == 1) {
    if (!has(SLIDER_BARE)) drawGroove(back, t.left, t.top, t.right, t.top);
    valueRect = {t.left + valueOffsetX, t.top - valueOffsetY + 2, t.left + valueOffsetX + 6 * digitsX,
                 t.top - valueOffsetY + 11};
    // A size of 100 counts as two digits, yet position 100 prints three, so the box gets 18 pixels
    // instead of 12.
    if (w == 100 && plainHundred) valueRect.right = t.left + valueOffsetX + 18;
    valueRect.right += 3;
    PixelTarget mark(back);
    if (has(SLIDER_CENTRED))
      mark.set(t.left + w / 2, t.top - 2, kGrooveDark), mark.set(t.left + w / 2 + 1, t.top - 2, kGrooveDark);
    if (has(SLIDER_QUARTER))
      mark.set(t.left + w / 4, t.top - 2, kGrooveDark), mark.set(t.left + w / 4 + 1, t.top - 2, kGrooveDark);
    if (has(SLIDER_TWO_KNOBS)) {
      valueRect = {t.left + valueOffsetX, valueRect.top, t.left + valueOffsetX + 22, valueRect.bottom};
      value2Rect = {t.left - 25, valueRect.top, t.left - 5, valueRect.bottom};
    }
    // Needs the final valueRect, since the measured area starts from it and only grows to the
    // right. paint later copies valueTextRect, so the area restored and the area copied are the
    // same.
    valueTextRect = has(SLIDER_TWO_KNOBS) ? valueRect : valueTextArea(back, true);
    restoreBackground(back, valueTextRect);
    SkinBitmap::drawString(back, valueRect.left, t.top - valueOffsetY, valueTextX());
    if (has(SLIDER_TWO_KNOBS)) {
      restoreBackground(back, value2Rect);
      SkinBitmap::drawString(back, value2Rect.left, t.top - valueOffsetY, value2Text());
    }
  } else if (axes == 2) {
    drawGroove(back, t.left + g, t.top, t.left + g, t.bottom);
    valueRect = {t.left + valueOffsetX, t.top - valueOffsetY + 2, t.left + valueOffsetX + 6 * digitsY,
                 t.top - valueOffsetY + 11};
    if (h == 100 && plainHundred) valueRect.right = t.left + valueOffsetX + 18;
    PixelTarget mark(back);
    if (has(SLIDER_CENTRED))
      mark.set(t.left + g - 2, t.top + h / 2, kGrooveDark), mark.set(t.left + g - 2, t.top + h / 2 + 1, kGrooveDark);
    valueRect.right += 3;
    valueTextRect = valueTextArea(back, false);
    restoreBackground(back, valueTextRect);
    SkinBitmap::drawString(back, t.left + valueOffsetX, t.top - valueOffsetY, valueTextY());
  } else if (axes == 3) {
    // The two grooves cross at the knob and move with it. Their numbers need no boxes of their
    // own, as computeRedrawRect made room for them.
    drawGroove(back, t.left + knobX + g, t.top, t.left + knobX + g, t.bottom);
    drawGroove(back, t.left, t.top + knobY, t.right, t.top + knobY);
    SkinBitmap::drawString(back, t.left + knobX + g + 3, t.top + knobY - 18, valueTextX());
    SkinBitmap::drawString(back, t.left + knobX + g - 6 * digitsY - 9, t.top + knobY - 15, valueTextY());
  }
}

void JSlider::paintFreeValues() {
  SurfaceHandle back = registry->backSurface;
  const Rect& t = trackRect;
  if (axes == 1) {
    // The text rides with the knob: a track at 10, a knob at 40 and an offset of 5 put it at 55.
    // The second knob's text goes to its left instead, so the two keep apart.
    SkinBitmap::drawString(back, t.left + knobX + valueOffsetX, t.top - valueOffsetY, valueTextX());
    if (has(SLIDER_TWO_KNOBS))
      SkinBitmap::drawString(back, t.left + knob2X - valueOffsetX - 18, t.top - valueOffsetY, value2Text());
  } else if (axes == 2 && (valueOffsetX != 0 || valueOffsetY != 0)) {
    SkinBitmap::drawString(back, t.left + valueOffsetX, t.top + knobY - valueOffsetY, valueTextY());
    if (has(SLIDER_TWO_KNOBS)) {
      char text[24];
      std::snprintf(text, sizeof text, "%.3i", knob2Y);
      SkinBitmap::drawString(back, t.left + valueOffsetX, t.top + knob2Y - valueOffsetY, text);
    }
  }
}

void JSlider::paint(SurfaceHandle surface) {
  clampKnobs();
  const Rect& t = trackRect;
  if (!visible) {
    restoreBackground(surface, {t.left - 4, t.top - captionOffsetY + 1, t.right + 5, t.bottom + 6});
    return;
  }
  const int w = knobWidth();
  const int h = knobHeight();
  if (has(SLIDER_TWO_KNOBS)) {
    // The first knob pushes the second one aside.
    if (vertical()) {
      // Raising the first knob beforehand leaves room for the second one at zero or above. With a
      // gap of 14 and a knob 11 high they stay 26 apart: a first knob at 30 moves a second one
      // from 10 to 4. Horizontal knobs have no extra gap, so a width of 11 keeps them 12 apart.
      knobY = std::max(knobY, knobGap + h + 1);
      if (knobY < knob2Y + knobGap + h + 1) knob2Y = knobY - knobGap - (h + 1);
    } else {
      knobX = std::max(knobX, w + 1);
      if (knobX < knob2X + w + 1) knob2X = knobX - (w + 1);
    }
  }
  SurfaceHandle back = registry->backSurface;
  // A bare slider skips the background, the knobs, the focus mark and the copy of the redraw area,
  // so what reaches the surface is its value text and caption.
  if (!has(SLIDER_BARE)) restoreBackground(back, redrawRect);
  if (has(SLIDER_PAD)) {
    // The value box lies to the left of redrawRect and has to be restored separately.
    restoreBackground(back, valueRect);
    // Two lines leave a fixed corner up and to the left of the track, and two more end at the
    // knob. With the knob in the middle at (25, 25) the divided terms are zero and all four run
    // straight; away from it they tilt the lines a little.
    drawGroove(back, t.left - 25, t.top - 25, t.left + knobX - 50 - (knobX - 25) / 8, t.top + 19);
    drawGroove(back, t.left - 25, t.top - 25, t.left + 16, t.top + knobY - 50 - (knobY - 25) / 6);
    drawGroove(back, t.left + 25 + (knobX - 25) / 8, t.top + knobY - 44, t.left + knobX, t.top + knobY);
    drawGroove(back, t.left + knobX - 41, t.top + 25 + (knobY - 25) / 6, t.left + knobX, t.top + knobY);
    SkinBitmap::drawString(back, t.left + 18, t.top + knobY - 57, valueTextY());
    SkinBitmap::drawString(back, t.left + knobX - 58, t.top + 19, valueTextX());
  }
  if (has(SLIDER_GROOVE))
    paintGroove();
  else
    paintFreeValues();
  if (!has(SLIDER_BARE) && knob) {
    // Drawn after the grooves and texts so that the knob lies on top, and centred by the same
    // halves that onKnobAt tests.
    knob->drawKeyed(back, t.left + knobX - w / 2, t.top + knobY - h / 2, 0, 0);
    if (has(SLIDER_TWO_KNOBS)) {
      if (vertical())
        knob->drawKeyed(back, t.left + knobX - w / 2, t.top + knob2Y - h / 2, 0, 0);
      else
        knob->drawKeyed(back, t.left + knob2X - w / 2, t.top + knobY - h / 2, 0, 0);
    }
  }
  SkinBitmap::drawString(back, t.left + captionOffsetX, t.top - captionOffsetY, caption);
  if (!has(SLIDER_BARE) && registry->keyFocus == this) paintFocusMark(back);
  if (!has(SLIDER_BARE)) SkinBitmap::copyArea(surface, back, redrawRect);
  if (!has(SLIDER_NO_VALUE_COPY)) {
    // Grooved sliders copy their value text's whole area; the pad copies its value box.
    const bool grooveText = has(SLIDER_GROOVE) && !has(SLIDER_PAD) && (axes == 1 || axes == 2);
    if (valueRect.right != 0) SkinBitmap::copyArea(surface, back, grooveText ? valueTextRect : valueRect);
    if (value2Rect.right != 0) SkinBitmap::copyArea(surface, back, value2Rect);
  }
  // The caption lies outside the redraw area.
  SkinBitmap::drawString(surface, t.left + captionOffsetX, t.top - captionOffsetY, caption);
}

// Both edges count: a knob 11 wide centred on 50 is hit from 45 to 55. Without a picture only the
// centre pixel is left.
bool JSlider::onKnobAt(int cx, int cy, int x, int y) const {
  const int w = knobWidth();
  const int h = knobHeight();
  return cx - w / 2 <= x && x <= cx + w / 2 && cy - h / 2 <= y && y <= cy + h / 2;
}

int JSlider::hintPartAt(int x, int y) const {
  const Rect& t = trackRect;
  if (onKnobAt(t.left + knobX, t.top + knobY, x, y)) return 1;
  if (onKnobAt(t.left + knob2X, t.top + knobY, x, y) || onKnobAt(t.left + knobX, t.top + knob2Y, x, y)) return 2;
  return 0;
}

bool JSlider::drag(WindowHandle window, int x, int y) {
  const int w = knobWidth();
  const int h = knobHeight();
  // The position is worked out from where the drag began, not from the last move, so passing the
  // track's end and coming back adds no drift. A knob that started at 40 with the mouse at 200
  // stands at 55 when the mouse is at 215.
  int newX = std::clamp(dragStartX + (x - dragMouseX), 0, trackWidth());
  int newY = std::clamp(dragStartY + (y - dragMouseY), 0, trackHeight());
  if (dragKnob == 2) {
    if (vertical()) {
      // Stops the second knob early enough for the first to fit behind it: on a track of 100, with
      // a gap of 14 and a height of 11, at 74. The first is then pushed to 100.
      newY = std::min(newY, trackHeight() - knobGap - (h + 1));
      if (newY == knob2Y) return false;
      knob2Y = newY;
      knobY = std::max(knobY, newY + knobGap + h + 1);
    } else {
      newX = std::min(newX, trackWidth() - (w + 1));
      if (newX == knob2X) return false;
      knob2X = newX;
      knobX = std::max(knobX, newX + w + 1);
    }
  } else {
    if (newX == knobX && newY == knobY) return false;
    knobX = newX;
    knobY = newY;
  }
  // paint moves the second knob aside where needed, so the redraw comes before the command is
  // posted.
  redrawNow();
  showHint(hintPartAt(x, y));
  notify(window, command);
  return true;
}

bool JSlider::onMouse(WindowHandle window, std::uint16_t message, WParam wParam, LParam lParam) {
  const int x = mouseX(lParam);
  const int y = mouseY(lParam);
  const Rect& t = trackRect;
  const bool two = has(SLIDER_TWO_KNOBS);
  const bool onFirst = onKnobAt(t.left + knobX, t.top + knobY, x, y);
  const bool onSecond =
      vertical() ? onKnobAt(t.left + knobX, t.top + knob2Y, x, y) : onKnobAt(t.left + knob2X, t.top + knobY, x, y);
  switch (message) {
    case WM_LBUTTONDOWN:
      if (onFirst) {
        dragKnob = 1;
        dragStartX = knobX;
        dragStartY = knobY;
      } else if (two && onSecond) {
        dragKnob = 2;
        // The second knob has its own position only along the track; across it, both share the
        // first knob's.
        dragStartX = vertical() ? knobX : knob2X;
        dragStartY = vertical() ? knob2Y : knobY;
      } else {
        return false;
      }
      dragMouseX = x;
      dragMouseY = y;
      return false;
    case WM_LBUTTONUP:
      dragKnob = 0;
      return false;
    case WM_MOUSEMOVE:
      if (dragKnob != 0) {
        // Only the left button alone keeps a drag going; Shift, Ctrl or another button end it.
        if (wParam == MK_LBUTTON) {
          // A move that changes no position falls through, so the hint is still updated.
          if (drag(window, x, y)) return true;
        } else {
          dragKnob = 0;
        }
      }
      showHint(hintPartAt(x, y));
      return false;
    case WM_LBUTTONDBLCLK:
      // Windows sends a double-click in place of the second button-down, so no drag starts from
      // it. The knobs go back to where resetPosition puts them, and the command is posted even if
      // they were already there.
      if (has(SLIDER_NO_RESET)) return false;
      if (onFirst || (two && onSecond)) {
        resetPosition();
        redrawNow();
        notify(window, command);
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace lumendrift
