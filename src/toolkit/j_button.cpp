/*
 * Draws a button from pictures and turns a press and release into one command. The constructor
 * places the caption; setUpButton then loads the faces and fixes the area. A visible face is
 * composed on the registry's back surface and copied over in one go, except with directDraw.
 * onMouse keeps pressState: a press inside sets 1, moving out clears it, and a release posts the
 * command if it still finds 1.
 */
#include "toolkit/j_button.h"

#include <new>

#include "platform/ui_constants.h"
#include "toolkit/element_registry.h"
#include "toolkit/skin_bitmap.h"

namespace lumendrift {
namespace {

SkinBitmap* loadFace(ElementRegistry* registry, std::uint32_t number) {
  if (number == 0 || !registry) return nullptr;
  auto* face = new (std::nothrow) SkinBitmap;
  if (face) face->load(registry->instance, registry->currentSurface, number);
  return face;
}

// Takes the pointer by reference and nulls it, so setUpButton can run again without releasing a
// face twice.
void freeFace(SkinBitmap*& face) {
  if (!face) return;
  face->release();
  delete face;
  face = nullptr;
}

}  // namespace

JButton::JButton(ElementRegistry* owner, const char* hintText, const char* captionText, const Rect* captionOffset,
                 const Rect* rect)
    : JElement(owner, hintText) {
  if (captionOffset && rect) {
    // The offset's right and bottom are a width and a height: {5, 3, 40, 12} in a button at (100,
    // 50) gives (105, 53) to (145, 65).
    captionRect = {rect->left + captionOffset->left, rect->top + captionOffset->top,
                   rect->left + captionOffset->left + captionOffset->right,
                   rect->top + captionOffset->top + captionOffset->bottom};
    copyText(caption, sizeof caption, captionText);
  }
  directDraw = 0;
}

JButton::~JButton() {
  freeFace(downFace);
  freeFace(upFace);
}

void JButton::setUpButton(const Rect& rect, std::uint32_t upPicture, std::uint32_t downPicture,
                          std::uintptr_t commandNumber) {
  buttonRect = rect;
  freeFace(upFace);
  freeFace(downFace);
  upFace = loadFace(registry, upPicture);
  downFace = loadFace(registry, downPicture);
  faceX = rect.left;
  faceY = rect.top;
  // A loaded picture's own size replaces that of the rectangle passed in; only the corner is kept.
  if (upFace) {
    buttonRect.right = faceX + upFace->width;
    buttonRect.bottom = faceY + upFace->height;
  }
  // One pixel more in width and height makes room for the shifted picture: a 60 by 20 face at (10,
  // 10) then covers up to (71, 31), so both states are restored and copied whole.
  if (upPicture == downPicture) {
    buttonRect.right += 1;
    buttonRect.bottom += 1;
    pressOffset = 1;
  } else {
    pressOffset = 0;
  }
  pressState = 0;
  command = commandNumber;
}

void JButton::drawCaption(SurfaceHandle surface) {
  if (caption[0] == 0) return;
  restoreBackground(registry->backSurface, captionRect);
  SkinBitmap::drawString(registry->backSurface, captionRect.left, captionRect.top, caption);
  SkinBitmap::copyArea(surface, registry->backSurface, captionRect);
}

void JButton::paint(SurfaceHandle surface) {
  if (visible) {
    if (upFace) {
      restoreBackground(registry->backSurface, buttonRect);
      if (directDraw) {
        upFace->drawKeyedDirect(surface, faceX, faceY);
      } else {
        upFace->drawKeyed(registry->backSurface, faceX, faceY, 0, 0);
        SkinBitmap::copyArea(surface, registry->backSurface, buttonRect);
      }
    }
  } else {
    restoreBackground(surface, buttonRect);
  }
  drawCaption(surface);
}

void JButton::setPressed(bool pressed) {
  // Without both pictures nothing changes on screen, yet onMouse still counts the press and posts
  // the command.
  if (!upFace || !downFace) return;
  restoreBackground(registry->backSurface, buttonRect);
  if (pressed)
    downFace->drawKeyed(registry->backSurface, faceX, faceY, pressOffset, pressOffset);
  else
    upFace->drawKeyed(registry->backSurface, faceX, faceY, 0, 0);
  SkinBitmap::copyArea(registry->currentSurface, registry->backSurface, buttonRect);
  drawCaption(registry->currentSurface);
}

bool JButton::onMouse(WindowHandle window, std::uint16_t message, WParam, LParam lParam) {
  const int x = mouseX(lParam);
  const int y = mouseY(lParam);
  // The bounding edges belong to the outside.
  const bool inside = faceX < x && x < faceX + buttonRect.width() && faceY < y && y < faceY + buttonRect.height();
  switch (message) {
    case WM_MOUSEMOVE:
      if (inside) {
        showHint(1);
      } else {
        if (pressState == 1) {
          setPressed(false);
          pressState = 0;
        }
        showHint(0);
      }
      return false;
    case WM_LBUTTONDOWN:
      if (inside) {
        setPressed(true);
        pressState = 1;
      }
      return false;
    case WM_LBUTTONUP:
      // The position is not tested here: a move outside has already reset the state to 0. State 3
      // keeps a second release from firing again.
      if (pressState == 1) {
        setPressed(false);
        notify(window, command);
        pressState = 3;
        return true;
      }
      pressState = 0;
      return false;
    default:
      return false;
  }
}

}  // namespace lumendrift
