/*
 * Fills the installer's element table with its picture buttons, badges, link and product check
 * box, and sums the check boxes' state. Creation clears the table first and then places each
 * element by its slot; the lower buttons are measured from the skin's right and bottom edges, the
 * badges from the drawn width of the product label. The sum later reads the same table, so both
 * halves depend on the slot ranges and on empty slots being null.
 */
#include "installer/installer_elements.h"

#include <algorithm>
#include <cstring>

#include "installer/installer_settings.h"
#include "platform/surface.h"
#include "toolkit/element_registry.h"
#include "toolkit/j_ancor.h"
#include "toolkit/j_button.h"
#include "toolkit/j_selector.h"
#include "toolkit/toolkit_state.h"

namespace lumendrift {
namespace {

constexpr std::uint32_t kCancelPicture = 203;
constexpr std::uint32_t kInstallPicture = 219;
constexpr std::uint32_t kFinishPicture = 220;
constexpr std::uint32_t kIndicator32Picture = 224;
constexpr std::uint32_t kIndicator64Picture = 225;
constexpr std::uint32_t kCheckBoxStrip = 128;
constexpr Point kIndicator32Place{410, 96};
constexpr int kIndicatorStep = 30;  // the 64-bit badge right of the 32-bit one
constexpr int kIndicatorGap = 6;    // between the product's label and the first badge
constexpr Point kLinkPlace{354, 20};
constexpr Rect kProductFrame{290, 100, 310, 112};  // x, y, width, height
constexpr std::uint32_t kLabelRightOfCell = 0x80148000;
constexpr int kLabelDx = 20;
constexpr char kProductLabel[] = "Lumendrift plug-in";
constexpr std::int32_t kCheckedPicture = 2;

// The badges stand right of the product's label: at their usual place where the label ends
// before it, further right where the system's font draws the label wider.
Point indicator32Place(SurfaceHandle surface) {
  // With no surface there is nothing to measure on, so the usual place stands.
  if (surface == nullptr) return kIndicator32Place;
  // The earlier font is selected again after measuring, so the surface keeps the font it came
  // with.
  FontHandle previous = platform::selectFont(surface, toolkitState().plainFont);
  const Size label = platform::measureText(surface, kProductLabel, static_cast<int>(std::strlen(kProductLabel)));
  platform::selectFont(surface, previous);
  // The label's end plus the gap is 290 + 20 + width + 6, which passes 410 once the label is wider
  // than 94: a width of 100 puts the badge at 416.
  return {std::max(kIndicator32Place.x, kProductFrame.left + kLabelDx + label.cx + kIndicatorGap), kIndicator32Place.y};
}

JButton* pictureButton(ElementRegistry& registry, const char* hint, Point at, std::uint32_t picture,
                       std::uintptr_t command) {
  auto* button = new JButton(&registry, hint);
  button->setUpButton({at.x, at.y, at.x, at.y}, picture, picture, command);
  return button;
}

}  // namespace

void createInstallerElements(InstallerState& state, ElementRegistry& registry, int skinWidth, int skinHeight) {
  JElement** slot = state.elements;
  // Slots without an element must be null, since checkedProductSum skips a slot only by that test.
  for (int i = 0; i < kElementSlots; ++i) slot[i] = nullptr;
  slot[kCancelSlot] =
      pictureButton(registry, nullptr, {skinWidth - 63, skinHeight - 21}, kCancelPicture, kCloseCommand);
  slot[kInstallSlot] =
      pictureButton(registry, nullptr, {skinWidth - 125, skinHeight - 21}, kInstallPicture, kInstallCommand);
  // Nearly the same place as the cancel button (65 against 63 from the right edge) and the same
  // command; it starts hidden, so the two do not overlap at first.
  slot[kFinishSlot] =
      pictureButton(registry, nullptr, {skinWidth - 65, skinHeight - 21}, kFinishPicture, kCloseCommand);
  slot[kFinishSlot]->setShown(false);
  const Point place32 = indicator32Place(registry.currentSurface);
  slot[kIndicator32Slot] = pictureButton(registry, "Install 32-bit version", place32, kIndicator32Picture, 0);
  slot[kIndicator32Slot]->setShown(false);
  slot[kIndicator64Slot] = pictureButton(registry, "Install 64-bit version", {place32.x + kIndicatorStep, place32.y},
                                         kIndicator64Picture, 0);
  slot[kIndicator64Slot]->setShown(false);
  slot[kLinkSlot] =
      new JAncor(&registry, "Visit Lumendrift Homepage", kLinkPlace.x, kLinkPlace.y, kMakerAddress, kLinkCommand);
  auto* product = new JSelector(&registry, kProductFrame, kCheckBoxStrip, kLabelRightOfCell, kProductLabel, 0, -3,
                                "Select to install Lumendrift filter", kProductCommand, SELECTOR_KEYED, "Lumendrift");
  // The product starts checked. Its cell index is 2, so checkedProductSum then gives 2, not 1:
  // compare the sum with zero and do not read it as a number of products.
  product->cellIndex = kCheckedPicture;
  slot[kFirstProductSlot] = product;
}

int checkedProductSum(const InstallerState& state) {
  int sum = 0;
  // The cast is unchecked, so slots 7 to 18 may hold nothing but a JSelector or null.
  for (int i = kFirstProductSlot; i <= kLastProductSlot; ++i)
    if (auto* product = static_cast<JSelector*>(state.elements[i])) sum += product->cellIndex;
  return sum;
}

}  // namespace lumendrift
