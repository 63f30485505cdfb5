#include "dialog/slider_keys.h"

#include <iterator>
#include <optional>

#include "dialog/filter_dialog.h"
#include "dialog/filter_dialog_owner.h"
#include "platform/dialog_controls.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "toolkit/element_registry.h"
#include "toolkit/j_element.h"
#include "toolkit/j_slider.h"
#include "toolkit/ui_context.h"

namespace lumendrift {
namespace {

// Row by row down the face, the first line set's slider before the second's.
constexpr Field kTabOrder[] = {sharpness1, sharpness2, lineWidth1, lineWidth2, radius1, radius2,   diffusion1,
                               diffusion2, depth1,     depth2,     brightness, scale,   saturation};
constexpr int kTabStops = static_cast<int>(std::size(kTabOrder));
constexpr int kOnTheList = -1;
constexpr int kPageStep = 10;

unsigned highWord(WParam w) { return static_cast<unsigned>((w >> 16) & 0xFFFF); }
// The screen's coordinates are signed: a screen left of or above the main one has negative ones.
Point screenPoint(LParam p) {
  return {static_cast<std::int16_t>(p & 0xFFFF), static_cast<std::int16_t>((p >> 16) & 0xFFFF)};
}

ElementRegistry* registryOf(const FilterDialogOwner& owner) {
  return owner.context ? owner.context->registry : nullptr;
}

JSlider* focusedSlider(const FilterDialogOwner& owner) {
  const ElementRegistry* registry = registryOf(owner);
  if (!registry || !registry->keyFocus) return nullptr;
  for (Field field : kTabOrder)
    if (owner.elements.sliders[field] == registry->keyFocus) return owner.elements.sliders[field];
  return nullptr;
}

int tabStopOf(const FilterDialogOwner& owner, const JSlider* slider) {
  for (int stop = 0; stop < kTabStops; ++stop)
    if (slider && owner.elements.sliders[kTabOrder[stop]] == slider) return stop;
  return kOnTheList;
}

bool takesFocus(const JSlider* slider) { return slider && slider->visible && slider->active; }

// The face's focus moves to `slider` (none: to the preset list), both sliders drawn again, and
// the platform's focus follows: to the list, or to the control that leaves the keys to us.
void focusSlider(WindowHandle dialog, FilterDialogOwner& owner, JSlider* slider) {
  ElementRegistry* registry = registryOf(owner);
  if (!registry) return;
  JElement* before = registry->keyFocus;
  registry->keyFocus = slider;
  if (before && before != slider) before->redrawNow();
  if (slider && slider != before) slider->redrawNow();
  platform::focusDialogItem(dialog, slider ? kSliderFocusControl : kPresetListControl);
}

// The next slider that takes the focus, going `step` (1 or -1) from the focused one through the
// order and the list, which sits between the last stop and the first.
JSlider* nextTabStop(const FilterDialogOwner& owner, int step) {
  int stop = tabStopOf(owner, focusedSlider(owner));
  for (int tried = 0; tried < kTabStops; ++tried) {
    stop = stop == kOnTheList ? (step > 0 ? 0 : kTabStops - 1) : stop + step;
    if (stop < 0 || stop >= kTabStops) return nullptr;
    if (JSlider* slider = owner.elements.sliders[kTabOrder[stop]]; takesFocus(slider)) return slider;
  }
  return nullptr;
}

// Where a key puts the focused slider's knob (the slider keeps it on the track); none for a key
// that does not move it.
std::optional<int> knobTarget(const JSlider& slider, WParam key) {
  switch (key) {
    case VK_LEFT:
    case VK_DOWN:
      return slider.knobX - 1;
    case VK_RIGHT:
    case VK_UP:
      return slider.knobX + 1;
    case VK_PRIOR:
      return slider.knobX + kPageStep;
    case VK_NEXT:
      return slider.knobX - kPageStep;
    case VK_HOME:
      return 0;
    case VK_END:
      return slider.trackLength();
    default:
      return std::nullopt;
  }
}

bool onSlider(const JSlider* slider, int x, int y) {
  if (!takesFocus(slider)) return false;
  const Rect& r = slider->redrawRect;
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

JSlider* sliderAt(const FilterDialogOwner& owner, int x, int y) {
  for (Field field : kTabOrder)
    if (JSlider* slider = owner.elements.sliders[field]; onSlider(slider, x, y)) return slider;
  return nullptr;
}

}  // namespace

LParam onDialogKey(WindowHandle dialog, FilterDialogOwner& owner, WParam key, LParam keyMessage) {
  const platform::KeyModifiers with = platform::keyModifiers(keyMessage);
  if (with.control && (key == 'Z' || key == 'Y')) {
    const bool redo = key == 'Y' || with.shift;
    platform::sendMessage(dialog, ELEMENT_NOTIFY, redo ? kRedoCommand : kUndoCommand, 0);
    return 1;
  }
  if (key == VK_TAB) {
    focusSlider(dialog, owner, nextTabStop(owner, with.shift ? -1 : 1));
    return 1;
  }
  JSlider* slider = focusedSlider(owner);
  if (!slider) return 0;
  const std::optional<int> target = knobTarget(*slider, key);
  if (!target) return 0;
  slider->moveKnob(dialog, *target);
  return 1;
}

LParam onMouseWheel(WindowHandle dialog, FilterDialogOwner& owner, WParam wParam, LParam lParam) {
  const Point at = platform::screenToClient(dialog, screenPoint(lParam));
  JSlider* slider = sliderAt(owner, at.x, at.y);
  if (!slider) return 0;
  // Wheels of finer steps send parts of a notch; they add up to whole ones.
  owner.wheelTurn += static_cast<std::int16_t>(highWord(wParam));
  const int notches = owner.wheelTurn / WHEEL_DELTA;
  owner.wheelTurn -= notches * WHEEL_DELTA;
  if (notches != 0) slider->moveKnob(dialog, slider->knobX + notches);
  return 1;
}

void focusSliderAt(WindowHandle dialog, FilterDialogOwner& owner, int x, int y) {
  if (JSlider* slider = sliderAt(owner, x, y)) focusSlider(dialog, owner, slider);
}

bool movesFocusedSlider(const FilterDialogOwner& owner, WParam key) {
  const JSlider* slider = focusedSlider(owner);
  return slider && knobTarget(*slider, key).has_value();
}

void dropSliderFocus(FilterDialogOwner& owner) {
  ElementRegistry* registry = registryOf(owner);
  if (!registry || !registry->keyFocus) return;
  JElement* before = registry->keyFocus;
  registry->keyFocus = nullptr;
  before->redrawNow();
}

}  // namespace lumendrift
