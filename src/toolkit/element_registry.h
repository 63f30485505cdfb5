// The elements of one dialog in the order they were created, and the dialog's window, surfaces
// and skin. One record per dialog kind; other code addresses elements by registration index.
#pragma once

#include <cstdint>

#include "platform/ui_handles.h"
#include "toolkit/owner_slots.h"

namespace lumendrift {

class JElement;
struct SkinBitmap;

inline constexpr int kMaxElements = 150;

struct ElementRegistry {
  std::int32_t count = 0;
  InstanceHandle instance = nullptr;
  WindowHandle window = nullptr;
  SurfaceHandle currentSurface = nullptr;  // where elements draw right now, or none
  SurfaceHandle backSurface = nullptr;     // holds the back buffer
  SkinBitmap* skin = nullptr;              // owned unless borrowed
  JElement* elements[kMaxElements] = {};
  Rect hintRect;
  JElement* hintShownBy = nullptr;  // whose hint the hint line shows, none when it is empty
  JElement* keyFocus = nullptr;     // the element the keyboard works on, drawn with its focus mark; none
  OwnerSlots* owner = nullptr;

  // Stores the element at index `count`; false, and nothing stored, when the registry is full.
  bool add(JElement* element);
};

}  // namespace lumendrift
