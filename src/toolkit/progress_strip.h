// A row of cells filled one by one while a render works. A drawing object, not an element.
#pragma once

#include <cstdint>

#include "platform/ui_handles.h"

namespace lumendrift {

struct ElementRegistry;
struct SkinBitmap;

class ProgressStrip {
 public:
  // The strip is as many cells wide as fit into the rectangle and one cell high. Deleting the
  // strip releases its cell picture.
  ProgressStrip(ElementRegistry* registry, const Rect& rect, std::uint32_t cellPicture);
  ~ProgressStrip();
  ProgressStrip(const ProgressStrip&) = delete;
  ProgressStrip& operator=(const ProgressStrip&) = delete;

  // n >= 0: one step of n (at least cellCount) steps, drawing the cell the step reaches;
  // n == -1: clears the strip.
  void advance(std::int32_t n);

  ElementRegistry* registry;
  Rect stripRect;
  SkinBitmap* cell = nullptr;
  std::int32_t step = 0;
  std::int32_t cellCount = 0;
  std::int32_t lastCell = -1;
};

}  // namespace lumendrift
