/*
 * Supplies what the controls share: bounded text copying, registration, the hint line and
 * immediate redraws. The registry holds the common state, such as the surfaces, the skin, the hint
 * rectangle and the element whose hint is showing. setShown changes the flags and calls redrawNow,
 * which calls the control's own paint; showHint bypasses paint and draws the hint line itself.
 */
#include "toolkit/j_element.h"

#include <cstring>

#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "toolkit/element_registry.h"
#include "toolkit/skin_bitmap.h"
#include "toolkit/toolkit_state.h"

namespace lumendrift {
namespace {

constexpr std::size_t kHintPartLimit = 199;

}  // namespace

// A capacity of 4 turns "hello" into "hel" plus the terminator; a capacity of 0 leaves the
// destination untouched.
void copyText(char* destination, std::size_t capacity, const char* source) {
  if (capacity == 0) return;
  std::size_t n = 0;
  if (source)
    while (n + 1 < capacity && source[n]) {
      destination[n] = source[n];
      ++n;
    }
  destination[n] = 0;
}

JElement::JElement(ElementRegistry* owner, const char* hintText) : registry(owner) {
  // The derived constructor has not run yet, so add must not make virtual calls on the element:
  // they would not reach the control's overrides.
  registered_ = registry != nullptr && registry->add(this);
  copyText(hint, sizeof hint, hintText);
}

JElement::~JElement() {
  // Clears these registry pointers, which would otherwise dangle; showHint writes through
  // hintShownBy.
  if (registry && registry->hintShownBy == this) registry->hintShownBy = nullptr;
  if (registry && registry->keyFocus == this) registry->keyFocus = nullptr;
}

std::int32_t JElement::valueBits() { return 0; }
std::int32_t JElement::value() { return 0; }
std::int32_t JElement::range() { return 0; }
std::int32_t JElement::style() { return 0; }
void JElement::setValue(std::int32_t) {}

void JElement::notify(WindowHandle window, std::uintptr_t wParam) {
  if (wParam != 0) platform::postMessage(window, ELEMENT_NOTIFY, wParam, 0);
}

void JElement::restoreBackground(SurfaceHandle surface, const Rect& rect) const {
  if (registry && registry->skin && registry->skin->surface) registry->skin->tile(surface, rect);
}

void JElement::showHint(int part) {
  if (hint[0] == 0 || !registry) return;
  // The hint line is shared: an element remembers what it showed there, but another element
  // may have written over it since (the pointer went straight from one element to the other).
  const bool onTheLine = registry->hintShownBy == this;
  if (part == hintState && (onTheLine || part == 0)) return;
  if (part == 0 && !onTheLine) {
    hintState = 0;  // leaving: another element's hint stays
    return;
  }
  if (JElement* previous = registry->hintShownBy; previous && previous != this) previous->hintState = 0;
  registry->hintShownBy = part != 0 ? this : nullptr;
  const Rect& line = registry->hintRect;
  restoreBackground(registry->backSurface, line);
  platform::setTextColour(registry->backSurface, toolkitState().hintColour);
  if (part == 1 || part == 2) {
    // The first '@' splits the hint: "Volume@Left knob" gives the 6 characters "Volume" for part 1
    // and "Left knob" for part 2. Without one, part 1 is the whole text and part 2 is empty.
    const char* separator = std::strchr(hint, '@');
    const char* text = hint;
    std::size_t length = std::strlen(hint);
    if (part == 1 && separator) length = static_cast<std::size_t>(separator - hint);
    if (part == 2) {
      text = separator ? separator + 1 : "";
      length = std::strlen(text);
    }
    if (length > kHintPartLimit) length = kHintPartLimit;
    platform::drawText(registry->backSurface, line.left, line.top, text, static_cast<int>(length));
  }
  SkinBitmap::copyArea(registry->currentSurface, registry->backSurface, line);
  hintState = part;
}

void JElement::redrawNow() {
  if (erased || !registry) return;
  if (registry->currentSurface) {
    paint(registry->currentSurface);
  } else {
    SurfaceHandle surface = platform::windowSurface(registry->window);
    if (surface) {
      // A surface fetched from the window may not carry the toolkit's font or transparent text
      // background, so both are set before paint.
      platform::selectFont(surface, toolkitState().plainFont);
      platform::setBackgroundMode(surface, TRANSPARENT);
      paint(surface);
      platform::releaseWindowSurface(registry->window, surface);
    }
  }
  // A hidden element restores its background once and is then left alone.
  if (!visible) erased = 1;
}

void JElement::setShown(bool on) {
  if (on) {
    visible = 1;
    active = 1;
    // Cleared so that redrawNow paints again; a repeated hide finds it set and does nothing.
    erased = 0;
  } else {
    visible = 0;
    active = 0;
  }
  redrawNow();
}

}  // namespace lumendrift
