#include "dialog/pane_zoom.h"

#include <algorithm>
#include <cstring>

#include "dialog/filter_dialog_owner.h"
#include "dialog/j_preview.h"
#include "dialog/preview_render.h"
#include "effect/effect_tables.h"
#include "effect/render_driver.h"
#include "platform/ui_constants.h"
#include "presets/settings_store.h"
#include "toolkit/j_element.h"

namespace lumendrift {
namespace {

// The full-size render runs to its end: nothing of the host's abort test or progress applies.
class UninterruptedRender final : public FinalRenderHost {
 public:
  bool abortRequested() override { return false; }
  void reportProgress(int32_t, int32_t) override {}
};

bool insidePane(const JPreview& pane, int x, int y) {
  return x >= pane.paneRect.left && x < pane.paneRect.right && y >= pane.paneRect.top && y < pane.paneRect.bottom;
}

// The pane can show something only once it holds the host's image.
JPreview* readyPane(const FilterDialogOwner& dialog) {
  JPreview* pane = dialog.elements.pane;
  return pane && !pane->failed && pane->imageLoaded ? pane : nullptr;
}

void showOnPane(JPreview& pane, const uint8_t* display) {
  pane.overlay = display;
  pane.redrawNow();
}

// Pane-wide rows of the host's image window, `bytes` bytes a pixel.
void copyWindow(const uint8_t* image, int32_t rowBytes, int32_t bytes, const PaneZoom& zoom, int32_t paneWidth,
                int32_t paneHeight, std::vector<uint8_t>& to) {
  // As large as the pane's own buffers, which the display conversion walks whole.
  to.assign(static_cast<size_t>(paneWidth) * static_cast<size_t>(paneHeight) * static_cast<size_t>(bytes), 0);
  for (int32_t y = 0; y < zoom.height; ++y)
    std::memcpy(to.data() + static_cast<size_t>(y) * paneWidth * bytes,
                image + static_cast<int64_t>(zoom.originY + y) * rowBytes + int64_t{zoom.originX} * bytes,
                static_cast<size_t>(zoom.width) * bytes);
}

void placeWindow(PaneZoom& zoom, const HostImage& image, int32_t x, int32_t y) {
  zoom.originX = std::clamp(x, 0, image.width - zoom.width);
  zoom.originY = std::clamp(y, 0, image.height - zoom.height);
}

// The source of what the pane shows now, for comparing: the window's, or the reduced image.
void showSource(FilterDialogOwner& dialog, JPreview& pane) {
  PaneZoom& zoom = dialog.paneZoom;
  zoom.sourceDisplay.assign(static_cast<size_t>(pane.paneWidth) * static_cast<size_t>(pane.paneHeight) * 3, 0);
  if (zoom.fullSize) {
    displayRows(zoom.source.data(), pane.planes, zoom.width, zoom.height, pane.paneWidth, pane.paneHeight,
                pane.backgroundColour, zoom.sourceDisplay.data());
  } else {
    displayRows(pane.sourceImage, pane.planes, pane.imageWidth, pane.imageHeight, pane.paneWidth, pane.paneHeight,
                pane.backgroundColour, zoom.sourceDisplay.data());
  }
  showOnPane(pane, zoom.sourceDisplay.data());
}

void startFullSize(FilterDialogOwner& dialog, const JPreview& pane, int x, int y) {
  PaneZoom& zoom = dialog.paneZoom;
  const HostImage& image = dialog.run.image;
  const float scale = dialog.run.previewScale >= 1.0f ? dialog.run.previewScale : 1.0f;
  zoom.width = std::min(pane.paneWidth, image.width);
  zoom.height = std::min(pane.paneHeight, image.height);
  // The point under the pointer, in the host's image, comes to the middle of the window.
  const auto atX = static_cast<int32_t>(static_cast<float>(x - pane.paneRect.left) * scale);
  const auto atY = static_cast<int32_t>(static_cast<float>(y - pane.paneRect.top) * scale);
  placeWindow(zoom, image, atX - zoom.width / 2, atY - zoom.height / 2);
  zoom.fullSize = true;
  zoom.grabX = x;
  zoom.grabY = y;
  zoom.grabOriginX = zoom.originX;
  zoom.grabOriginY = zoom.originY;
  renderFullSizeWindow(dialog);
}

void pan(FilterDialogOwner& dialog, int x, int y) {
  PaneZoom& zoom = dialog.paneZoom;
  const int32_t oldX = zoom.originX, oldY = zoom.originY;
  // The picture follows the pointer.
  placeWindow(zoom, dialog.run.image, zoom.grabOriginX - (x - zoom.grabX), zoom.grabOriginY - (y - zoom.grabY));
  if (zoom.originX != oldX || zoom.originY != oldY) renderFullSizeWindow(dialog);
}

void endViews(FilterDialogOwner& dialog, JPreview& pane) {
  dialog.paneZoom.fullSize = false;
  dialog.paneZoom.comparing = false;
  showOnPane(pane, nullptr);
}

}  // namespace

void renderFullSizeWindow(FilterDialogOwner& dialog) {
  JPreview* pane = readyPane(dialog);
  PaneZoom& zoom = dialog.paneZoom;
  const HostImage& image = dialog.run.image;
  if (!pane || zoom.width <= 0 || zoom.height <= 0 || !image.source) return;
  const int32_t planes = pane->planes;
  copyWindow(image.source, image.rowBytes, planes, zoom, pane->paneWidth, pane->paneHeight, zoom.source);
  if (image.mask) copyWindow(image.mask, image.maskRowBytes, 1, zoom, pane->paneWidth, pane->paneHeight, zoom.mask);
  zoom.output.assign(zoom.source.size(), 0);

  // The setting the controls show, rendered as the final render renders the host's image.
  syncFromDialog(dialog);
  HostImage window;
  window.source = zoom.source.data();
  window.destination = zoom.output.data();
  window.mask = image.mask ? zoom.mask.data() : nullptr;
  window.planes = planes;
  window.width = zoom.width;
  window.height = zoom.height;
  window.rowBytes = pane->paneWidth * planes;
  window.maskRowBytes = pane->paneWidth;
  window.destinationRowBytes = window.rowBytes;
  // The line sets' results in the working buffers belong to whichever image was rendered last:
  // neither this window nor the reduced view after it may take the other's.
  EffectTables& tables = effectTables();
  for (LineSet& lineSet : tables.lineSets) lineSet.dirty = 1;
  UninterruptedRender host;
  renderFinal(dialog.renderState, dialog.store.current, window, dialog.run.previewScale, host, tables);
  for (LineSet& lineSet : tables.lineSets) lineSet.dirty = 1;

  zoom.display.assign(static_cast<size_t>(pane->paneWidth) * static_cast<size_t>(pane->paneHeight) * 3, 0);
  displayRows(zoom.output.data(), planes, zoom.width, zoom.height, pane->paneWidth, pane->paneHeight,
              pane->backgroundColour, zoom.display.data());
  if (!zoom.comparing) showOnPane(*pane, zoom.display.data());
}

bool startsOrEndsPaneView(const FilterDialogOwner& dialog, std::uint32_t message, LParam lParam) {
  const JPreview* pane = readyPane(dialog);
  if (!pane) return false;
  const bool button =
      message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_RBUTTONDOWN || message == WM_RBUTTONUP;
  return button &&
         (insidePane(*pane, mouseX(lParam), mouseY(lParam)) || dialog.paneZoom.fullSize || dialog.paneZoom.comparing);
}

bool paneZoomMouse(FilterDialogOwner& dialog, std::uint32_t message, WParam wParam, LParam lParam) {
  JPreview* pane = readyPane(dialog);
  if (!pane) return false;
  PaneZoom& zoom = dialog.paneZoom;
  // Signed: a drag goes on past the window's left and top edges.
  const int x = static_cast<int16_t>(lParam & 0xFFFF), y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
  switch (message) {
    case WM_LBUTTONDOWN:
      if (!insidePane(*pane, x, y)) return false;
      startFullSize(dialog, *pane, x, y);
      return true;
    case WM_MOUSEMOVE:
      if (!zoom.fullSize) return false;
      // A button let go outside the window ends the view at the next move.
      if ((wParam & MK_LBUTTON) == 0) {
        endViews(dialog, *pane);
        return true;
      }
      pan(dialog, x, y);
      return true;
    case WM_LBUTTONUP:
      if (!zoom.fullSize) return false;
      endViews(dialog, *pane);
      return true;
    case WM_RBUTTONDOWN:
      if (!insidePane(*pane, x, y)) return false;
      zoom.comparing = true;
      showSource(dialog, *pane);
      return true;
    case WM_RBUTTONUP:
      if (!zoom.comparing) return false;
      zoom.comparing = false;
      showOnPane(*pane, zoom.fullSize ? zoom.display.data() : nullptr);
      return true;
    default:
      return false;
  }
}

}  // namespace lumendrift
