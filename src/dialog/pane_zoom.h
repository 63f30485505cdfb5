// The pane's two ways of looking closer. Holding the left button on the pane shows the picture
// at the final render's own scale around the point (a window of the host's image as large as
// the pane, rendered at full size with the effect's full-size factor: what the final render
// gives there), and dragging pans it. Holding the right button shows the source instead of the
// effect, in the reduced view or the full-size one. Releasing goes back to the reduced view,
// which stays what the dialog otherwise shows.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui_handles.h"

namespace lumendrift {

struct FilterDialogOwner;

struct PaneZoom {
  bool fullSize = false;                  // the left button is held on the pane
  bool comparing = false;                 // the right button is held on the pane
  std::int32_t originX = 0, originY = 0;  // the window's top left in the host's image
  std::int32_t width = 0, height = 0;     // the window's size, at most the pane's
  std::int32_t grabX = 0, grabY = 0;      // the pointer and the origin when the button went down
  std::int32_t grabOriginX = 0, grabOriginY = 0;
  std::vector<std::uint8_t> source, mask, output;  // the window, pane-wide rows
  std::vector<std::uint8_t> display;               // the full-size view's display rows
  std::vector<std::uint8_t> sourceDisplay;         // the source's, while comparing
};

// The dialog's mouse messages that no element took: true when the pane's views used it.
bool paneZoomMouse(FilterDialogOwner& dialog, std::uint32_t message, WParam wParam, LParam lParam);

// True for a mouse message that starts or ends one of the views: left for the dialog when the
// preview render polls the mouse.
bool startsOrEndsPaneView(const FilterDialogOwner& dialog, std::uint32_t message, LParam lParam);

// The full-size view of the window at the zoom's origin, rendered now; empty views are left.
void renderFullSizeWindow(FilterDialogOwner& dialog);

}  // namespace lumendrift
