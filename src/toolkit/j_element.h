// The base of every owner-drawn control: registration with its dialog, the flags that decide
// painting and mouse input, the hint shown on the status line, and the command it reports.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ui_handles.h"

namespace lumendrift {

struct ElementRegistry;

// Posted by elements to their dialog, wParam = the element's command number.
inline constexpr std::uint32_t ELEMENT_NOTIFY = 0x500;

inline constexpr std::size_t kHintCapacity = 212;
inline constexpr std::size_t kCaptionCapacity = 60;

class JElement {
 public:
  // Registers the element at the registry's next index. A full registry refuses it: the element
  // then works on its own, is neither painted nor offered input by the registry, and stays
  // the creator's to delete.
  JElement(ElementRegistry* registry, const char* hintText);
  JElement(const JElement&) = delete;
  JElement& operator=(const JElement&) = delete;

  // The eight slots, in this order.
  virtual bool onMouse(WindowHandle window, std::uint16_t message, WParam wParam, LParam lParam) = 0;
  virtual void paint(SurfaceHandle surface) = 0;
  virtual std::int32_t valueBits();
  virtual std::int32_t value();
  virtual std::int32_t range();
  virtual std::int32_t style();
  virtual void setValue(std::int32_t packed);
  virtual ~JElement();

  // Shows part 1 or 2 of the hint on the status line, or clears it with part 0.
  void showHint(int part);
  // Repaints the element at once, outside a paint pass.
  void redrawNow();
  // Shows (visible, active) or hides (neither) the element, then redraws it.
  void setShown(bool on);
  bool isRegistered() const { return registered_; }

  char hint[kHintCapacity] = {};
  std::int32_t active = 1;
  std::int32_t visible = 1;
  std::int32_t erased = 0;
  std::int32_t hintState = 0;
  std::uintptr_t command = 0;
  ElementRegistry* registry;

 protected:
  // Posts ELEMENT_NOTIFY with `wParam` to the window; nothing for 0.
  static void notify(WindowHandle window, std::uintptr_t wParam);
  // Tiles the registry's skin over the rectangle of the surface, when there is a skin to tile.
  void restoreBackground(SurfaceHandle surface, const Rect& rect) const;

 private:
  bool registered_ = false;
};

// Copies at most capacity - 1 characters and terminates; an absent text gives "".
void copyText(char* destination, std::size_t capacity, const char* source);

// The mouse position a mouse message carries, unsigned 16 bits each.
inline int mouseX(LParam lParam) { return static_cast<int>(static_cast<std::uint32_t>(lParam) & 0xFFFF); }
inline int mouseY(LParam lParam) { return static_cast<int>((static_cast<std::uint32_t>(lParam) >> 16) & 0xFFFF); }

}  // namespace lumendrift
