/*
 * Fills a row of cells as a render counts its steps, and wipes it by tiling the skin over it.
 * advance() turns the step number into a cell index and draws when that index changes, first on
 * the registry's back surface, then copying to the window. The registry's currentSurface is used
 * if a paint pass has set it; otherwise one is borrowed for the call.
 */
#include "toolkit/progress_strip.h"

#include <algorithm>
#include <new>

#include "platform/surface.h"
#include "toolkit/element_registry.h"
#include "toolkit/skin_bitmap.h"

namespace lumendrift {

ProgressStrip::ProgressStrip(ElementRegistry* owner, const Rect& rect, std::uint32_t cellPicture)
    : registry(owner), stripRect(rect) {
  cell = new (std::nothrow) SkinBitmap;
  if (cell) cell->load(registry->instance, registry->currentSurface, cellPicture);
  step = 0;
  lastCell = -1;
  const int cellWidth = cell ? cell->width : 0;
  // A missing cell picture has no width: the strip then has no cells.
  cellCount = cellWidth > 0 ? (stripRect.right - stripRect.left) / cellWidth : 0;
  stripRect.bottom = stripRect.top + (cell ? cell->height : 0);
}

ProgressStrip::~ProgressStrip() {
  if (cell) {
    cell->release();
    delete cell;
  }
}

void ProgressStrip::advance(std::int32_t n) {
  const bool borrowed = registry->currentSurface == nullptr;
  if (borrowed) registry->currentSurface = platform::windowSurface(registry->window);
  SurfaceHandle surface = registry->currentSurface;
  if (n == -1) {
    if (registry->skin && registry->skin->surface) registry->skin->tile(surface, stripRect);
    step = 0;
    lastCell = -1;
  } else if (n >= 0) {
    const std::int32_t total = std::max(n, cellCount);
    if (total > 0 && cell) {
      // With 10 cells and n = 40, steps 0 to 3 give cell 0 and step 4 gives cell 1. The product is
      // 64-bit so that large step counts cannot overflow it.
      const std::int32_t shown = static_cast<std::int32_t>(static_cast<std::int64_t>(cellCount) * step / total);
      if (shown != lastCell) {
        lastCell = shown;
        const int x = stripRect.left + shown * cell->width;
        cell->drawKeyed(registry->backSurface, x, stripRect.top, 0, 0);
        SkinBitmap::copyArea(surface, registry->backSurface, {x, stripRect.top, x + cell->width - 1, stripRect.bottom});
      }
      // Stopping at total - 1 keeps shown below cellCount while n stays the same: at most 10 * 39
      // / 40 = 9.
      step = std::min(step + 1, total - 1);
    }
  }
  if (borrowed) {
    platform::releaseWindowSurface(registry->window, surface);
    registry->currentSurface = nullptr;
  }
}

}  // namespace lumendrift
