/*
 * Sets a dialog up on a skin, then carries its paint passes and mouse messages to the elements in
 * the ElementRegistry, which also holds the window, skin and surfaces shared by the functions
 * here. setUpDialog has to run before the first paint, because it stores the window that
 * beginPaint and endPaint work on. currentSurface is set for the length of a paint pass or a mouse
 * dispatch. Fonts and the link cursor belong to the process-wide ToolkitState, so tearDown leaves
 * them alone.
 */
#include "toolkit/ui_context.h"

#include <cstdlib>
#include <new>

#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "toolkit/j_element.h"
#include "toolkit/skin_bitmap.h"
#include "toolkit/toolkit_state.h"

namespace lumendrift {
namespace {

constexpr int kPlainFontHeight = 13;
constexpr char kFontFace[] = "Name";
constexpr std::uint32_t kPaintDelayMilliseconds = 50;

void prepareSurface(SurfaceHandle surface) {
  if (toolkitState().plainFont) platform::selectFont(surface, toolkitState().plainFont);
  platform::setBackgroundMode(surface, TRANSPARENT);
}

}  // namespace

// The count is zeroed without deleting anything, so the registry must not still own elements when
// it is handed in.
UiContext::UiContext(ElementRegistry* target, InstanceHandle instance, OwnerSlots* owner) : registry(target) {
  registry->instance = instance;
  registry->count = 0;
  registry->owner = owner;
  if (owner) owner->context = this;
  registry->skin = nullptr;
  registry->currentSurface = nullptr;
  registry->backSurface = nullptr;
  backBitmap = nullptr;
}

FontHandle UiContext::createFont(int height, bool underline) {
  return platform::createFont(height, underline, kFontFace);
}

void UiContext::setUpDialog(WindowHandle window, std::uint32_t skinNumber, std::uint32_t cursorNumber,
                            const Rect* hintRect) {
  registry->window = window;
  ToolkitState& state = toolkitState();
  // Each of these three is made only while it is still null, so later dialogs reuse it, and their
  // cursorNumber has no effect once a cursor is loaded.
  if (!state.plainFont) state.plainFont = createFont(kPlainFontHeight, false);
  if (!state.linkFont) state.linkFont = createFont(kPlainFontHeight, true);
  if (!state.linkCursor) state.linkCursor = platform::loadCursorResource(registry->instance, cursorNumber);
  registry->hintRect = hintRect ? *hintRect : Rect{};
  createBackBuffer(window);
  auto* skin = new (std::nothrow) SkinBitmap;
  if (skin) {
    if (registry->currentSurface) {
      skin->load(registry->instance, registry->currentSurface, skinNumber);
    } else {
      // Outside a paint pass there is no current surface to load against, so the window's own is
      // borrowed for this one call.
      SurfaceHandle surface = platform::windowSurface(window);
      skin->load(registry->instance, surface, skinNumber);
      platform::releaseWindowSurface(window, surface);
    }
  }
  registry->skin = skin;
}

void UiContext::createBackBuffer(WindowHandle window) {
  // A second call replaces the buffer; the old one would otherwise be lost.
  if (registry->backSurface) platform::deleteSurface(registry->backSurface);
  if (backBitmap) platform::deleteBitmap(backBitmap);
  registry->backSurface = nullptr;
  backBitmap = nullptr;
  const Rect frame = platform::windowRect(window);
  // The frame's corner is in screen coordinates. With the client origin at (104, 130) and the
  // corner at (500, 400) this gives (396, 270), a size that includes the right and bottom borders.
  const Point corner = platform::screenToClient(window, {frame.right, frame.bottom});
  clientRect = {0, 0, corner.x, corner.y};
  SurfaceHandle screen = platform::windowSurface(window);
  backBitmap = platform::createBlankBitmap(screen, corner.x, corner.y);
  registry->backSurface = platform::createMemorySurface(screen);
  platform::releaseWindowSurface(window, screen);
  if (backBitmap) platform::selectBitmap(registry->backSurface, backBitmap);
  prepareSurface(registry->backSurface);
}

SurfaceHandle UiContext::beginPaint() {
  platform::sleepMilliseconds(kPaintDelayMilliseconds);
  platform::beginPaint(registry->window, paint);
  registry->currentSurface = platform::windowSurface(registry->window);
  prepareSurface(registry->currentSurface);
  if (registry->owner && registry->owner->timedElement) registry->owner->timedElement->hintState = 0;
  return registry->currentSurface;
}

void UiContext::paintAll() {
  // Kept locally: an element's paint may re-enter the toolkit (a render's input poll).
  SurfaceHandle surface = registry->currentSurface;
  if (registry->skin && registry->skin->surface) registry->skin->tile(surface, paint.invalid);
  // Registration order is also stacking order: a later element paints over an earlier one. Only
  // the skin is limited to the invalid rectangle; visible elements are called whatever part is
  // invalid.
  for (int i = 0; i < registry->count; ++i)
    if (registry->elements[i]->visible) registry->elements[i]->paint(surface);
}

void UiContext::endPaint() {
  platform::releaseWindowSurface(registry->window, registry->currentSurface);
  registry->currentSurface = nullptr;
  platform::endPaint(registry->window, paint);
}

bool UiContext::dispatchMouse(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
  if (message < kFirstMouseMessage || message > kLastMouseMessage || registry->count == 0) return false;
  // A dispatch from inside a paint pass (a render's input poll) gives the paint pass its
  // surface back afterwards.
  SurfaceHandle outer = registry->currentSurface;
  SurfaceHandle surface = platform::windowSurface(window);
  registry->currentSurface = surface;
  prepareSurface(surface);
  bool consumed = false;
  // The first element to return true ends the loop, so where two active elements overlap, the one
  // registered earlier is offered the message first.
  for (int i = 0; i < registry->count && !consumed; ++i) {
    JElement* element = registry->elements[i];
    if (element->active) consumed = element->onMouse(window, static_cast<std::uint16_t>(message), wParam, lParam);
  }
  platform::releaseWindowSurface(window, surface);
  registry->currentSurface = outer;
  return consumed;
}

void UiContext::tearDown() {
  if (registry->skin) {
    registry->skin->release();
    delete registry->skin;
    registry->skin = nullptr;
  }
  if (registry->backSurface) platform::deleteSurface(registry->backSurface);
  registry->backSurface = nullptr;
  if (backBitmap) platform::deleteBitmap(backBitmap);
  backBitmap = nullptr;
  // Element destructors run after the skin and back surface are gone and their pointers null, so
  // they must not draw with either.
  for (int i = 0; i < registry->count; ++i) {
    delete registry->elements[i];
    registry->elements[i] = nullptr;
  }
  registry->count = 0;
  // Both may point at an element just deleted.
  registry->hintShownBy = nullptr;
  registry->keyFocus = nullptr;
  if (registry->owner) registry->owner->context = nullptr;
}

// Mouse handlers can draw through this too, since dispatchMouse sets currentSurface; while it is
// null the text is dropped.
void UiContext::drawText(const char* text, int x, int y) {
  if (registry->currentSurface) SkinBitmap::drawString(registry->currentSurface, x, y, text);
}

}  // namespace lumendrift
