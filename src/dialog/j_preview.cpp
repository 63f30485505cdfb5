#include "dialog/j_preview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "dialog/filter_dialog_owner.h"
#include "dialog/preview_render.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "toolkit/element_registry.h"
#include "toolkit/pixel_target.h"

namespace lumendrift {
namespace {

constexpr Colour kFrameLight = 0xE3F4FF;
constexpr Colour kFrameDark = 0x000000;
constexpr int kDataTransferOffset = 20;
constexpr int kPlaneCount3 = 3;
constexpr int kPlaneCount4 = 4;

// The checkerboard behind transparent pixels: 4 x 4 checks of two greys.
constexpr int32_t checkerboard(int32_t row, int32_t column) { return ((row ^ column) & 4) == 0 ? 192 : 255; }

uint8_t blendOver(int32_t value, int32_t alpha, int32_t ground) {
  return static_cast<uint8_t>((value * alpha + ground * (255 - alpha)) / 255);
}

uint8_t* newImage(size_t bytes) { return new (std::nothrow) uint8_t[bytes](); }

// One line of the box filter: `count` samples `stride` bytes apart, each output the mean of
// `scale` samples, a sample on the edge between two outputs shared by its parts. Stops after
// `limit` outputs.
template <typename Emit>
void reduceLine(const uint8_t* samples, std::ptrdiff_t stride, int32_t count, double scale, int32_t limit,
                const Emit& emit) {
  int32_t n = 0;
  double sum = 0;
  for (int32_t k = 0; k < count && n < limit; ++k) {
    const double v = samples[stride * k];
    const double edge = (n + 1) * scale;
    const double part = std::min(edge - k, 1.0);
    sum += v * part;
    if (edge <= k + 1) {
      emit(n, static_cast<uint8_t>(static_cast<int32_t>(sum / scale)));
      ++n;
      sum = (1 - part) * v;
    }
  }
}

}  // namespace

void resamplePlane(const PlaneReduction& r, const uint8_t* source, int32_t sourcePixelStride, int32_t sourcePlane,
                   std::ptrdiff_t sourceRowStride, uint8_t* destination, int32_t destinationPixelStride,
                   int32_t destinationPlane) {
  if (!source || !destination || !r.scratch || !(r.scale >= 1)) return;
  const int32_t scratchColumns = static_cast<int32_t>(std::min<std::ptrdiff_t>(r.scratchRowBytes, r.sourceWidth));
  for (int32_t row = 0; row < r.sourceHeight; ++row) {
    uint8_t* scratch = r.scratch + r.scratchRowBytes * row;
    reduceLine(source + sourceRowStride * row + sourcePlane, sourcePixelStride, r.sourceWidth, r.scale, scratchColumns,
               [scratch](int32_t n, uint8_t v) { scratch[n] = v; });
  }
  // Columns beyond the reduced image would only read scratch bytes no row wrote; the display
  // shows the background there.
  const int32_t columns = std::min({r.columns, r.destinationWidth, scratchColumns});
  for (int32_t i = 0; i < columns; ++i) {
    uint8_t* out = destination + static_cast<std::ptrdiff_t>(i) * destinationPixelStride + destinationPlane;
    const std::ptrdiff_t outRow = static_cast<std::ptrdiff_t>(r.destinationWidth) * destinationPixelStride;
    reduceLine(r.scratch + i, r.scratchRowBytes, r.sourceHeight, r.scale, r.rows,
               [out, outRow](int32_t j, uint8_t v) { out[outRow * j] = v; });
  }
}

JPreview::JPreview(ElementRegistry* owner, const char* hintText) : JElement(owner, hintText) {
  command = kPreviewPaneCommand;
}

JPreview::~JPreview() {
  freeImages();
  if (FilterDialogOwner* d = dialog(); d && d->timedElement == this) d->timedElement = nullptr;
  if (FilterDialogOwner* d = dialog(); d && d->elements.pane == this) d->elements.pane = nullptr;
  if (paneSurface) platform::deleteSurface(paneSurface);
  if (bitmap) platform::deleteBitmap(bitmap);
}

void JPreview::freeImages() {
  delete[] sourceImage;
  delete[] outputImage;
  delete[] maskImage;
  sourceImage = outputImage = maskImage = nullptr;
}

FilterDialogOwner* JPreview::dialog() const {
  // The filter dialog's context is owned by its FilterDialogOwner; other dialogs have no owner.
  if (!registry || !registry->owner) return nullptr;
  return static_cast<FilterDialogOwner*>(registry->owner);
}

void JPreview::setUp(const Rect& pane) {
  failed = 0;
  paneRect = pane;
  paneWidth = (pane.right - pane.left) & 0xFFC;
  paneHeight = (pane.bottom - pane.top) & 0xFFC;
  paneRect.right = pane.left + paneWidth;
  paneRect.bottom = pane.top + paneHeight;

  WindowHandle window = registry ? registry->window : nullptr;
  SurfaceHandle screen = platform::windowSurface(window);
  bitmap = paneWidth > 0 && paneHeight > 0 ? platform::createBlankBitmap(screen, paneWidth, paneHeight) : nullptr;
  if (bitmap) {
    paneSurface = platform::createMemorySurface(screen);
    if (paneSurface) platform::selectBitmap(paneSurface, bitmap);
  }
  platform::releaseWindowSurface(window, screen);
  if (!bitmap || !paneSurface) {
    failed = 1;
    return;
  }

  FilterDialogOwner* d = dialog();
  if (!d) {
    failed = 1;
    return;
  }
  const HostImage& host = d->run.image;
  const bool masked = host.mask != nullptr;
  planes = d->run.renderPlanes;
  // Without the host's image or with a plane count the renders do not know there is nothing to show.
  if (!host.source || (planes != kPlaneCount3 && planes != kPlaneCount4)) {
    failed = 1;
    planes = kPlaneCount3;
  }
  const size_t pixels = static_cast<size_t>(paneWidth) * static_cast<size_t>(paneHeight);
  sourceImage = newImage(pixels * planes);
  outputImage = newImage(pixels * planes);
  if (masked) maskImage = newImage(pixels);
  if (!sourceImage || !outputImage || (masked && !maskImage)) failed = 1;

  d->timedElement = this;
  active = 0;
  displayReady = imageLoaded = renderRequest = 0;
  holdsImage_ = false;

  const float scale = !(d->run.previewScale >= 1.0f) ? 1.0f : d->run.previewScale;
  if (host.source) {
    // Single precision, as the scale itself; never more than the pane holds.
    imageWidth = std::clamp(static_cast<int32_t>(static_cast<float>(host.width) / scale), 0, paneWidth);
    imageHeight = std::clamp(static_cast<int32_t>(static_cast<float>(host.height) / scale), 0, paneHeight);
  }
  backgroundColour[0] = 0xE3;
  backgroundColour[1] = 0xD9;
  backgroundColour[2] = 0xCB;
  backgroundColour[3] = 0xFF;
}

void JPreview::resamplePlane(uint8_t* scratch, const uint8_t* source, int32_t sourcePixelStride, int32_t sourcePlane,
                             std::ptrdiff_t sourceRowStride, uint8_t* destination, int32_t destinationPixelStride,
                             int32_t destinationPlane) {
  FilterDialogOwner* d = dialog();
  if (!d || !scratch) return;
  const HostImage& host = d->run.image;
  PlaneReduction r;
  r.sourceWidth = host.width;
  r.sourceHeight = host.height;
  r.scale = !(d->run.previewScale >= 1.0f) ? 1.0 : static_cast<double>(d->run.previewScale);
  r.scratch = scratch;
  r.scratchRowBytes = scratchRowBytes();
  r.destinationWidth = paneWidth;
  r.columns = imageWidth;
  r.rows = imageHeight;
  lumendrift::resamplePlane(r, source, sourcePixelStride, sourcePlane, sourceRowStride, destination,
                            destinationPixelStride, destinationPlane);
}

void JPreview::loadImage(SurfaceHandle surface) {
  platform::drawText(surface, paneRect.left + kDataTransferOffset, paneRect.top + kDataTransferOffset,
                     kDataTransferText, static_cast<int>(std::strlen(kDataTransferText)));
  FilterDialogOwner* d = dialog();
  const HostImage& host = d->run.image;
  // The reduction's scratch is the pane's own, never one of the host's buffers: a host may hand
  // one buffer for input and output, and cancelling must leave its picture as it was.
  const std::unique_ptr<uint8_t[]> scratch(
      new (std::nothrow) uint8_t[static_cast<size_t>(std::max(host.height, 0)) * scratchRowBytes()]);
  // A host row shorter than its pixels would be read past its end: the pane then stays blank.
  if (host.source && host.rowBytes >= int64_t{host.width} * planes)
    for (int32_t plane = 0; plane < planes; ++plane)
      resamplePlane(scratch.get(), host.source, planes, plane, host.rowBytes, sourceImage, planes, plane);
  if (maskImage && host.mask && host.maskRowBytes >= host.width)
    resamplePlane(scratch.get(), host.mask, 1, 0, host.maskRowBytes, maskImage, 1, 0);
  holdsImage_ = true;
  render(*d);
  imageLoaded = 1;
}

void JPreview::paint(SurfaceHandle surface) {
  if (failed) return;
  if (!imageLoaded) loadImage(surface);
  if (renderRequest) {
    if (FilterDialogOwner* d = dialog()) render(*d);
  }
  renderRequest = 0;
  if (!displayReady) {
    convertForDisplay();
    displayReady = 1;
  }
  // The display pixels are three bytes each, rows one after the other: the 24-bit rows the
  // bitmap takes (paneWidth is a multiple of 4, so they need no padding).
  platform::writeBitmapRows(paneSurface, bitmap, paneWidth, paneHeight, overlay ? overlay : outputImage,
                            static_cast<std::ptrdiff_t>(paneWidth) * 3);
  drawFrame();
  platform::blockCopy(surface, paneRect.left, paneRect.top, paneWidth, paneHeight, paneSurface, 0, 0);
  drawMeter(surface);
}

void displayRows(const uint8_t* pixels, int32_t planes, int32_t imageWidth, int32_t imageHeight, int32_t paneWidth,
                 int32_t paneHeight, const uint8_t* backgroundColour, uint8_t* display) {
  // Pixel q (row-major, paneWidth to a row) moves from byte planes x q to byte 3q: in place
  // that never overtakes a pixel not yet read.
  uint8_t* out = display;
  const uint8_t* in = pixels;
  const uint8_t background[3] = {backgroundColour[2], backgroundColour[1], backgroundColour[0]};
  for (int32_t row = 0; row < paneHeight; ++row) {
    const int32_t inside = row < imageHeight ? imageWidth : 0;
    if (planes == kPlaneCount3) {
      for (int32_t column = 0; column < inside; ++column, in += 3, out += 3) {
        const uint8_t red = in[0], green = in[1], blue = in[2];
        out[0] = blue;
        out[1] = green;
        out[2] = red;
      }
    } else {
      for (int32_t column = 0; column < inside; ++column, in += 4, out += 3) {
        const int32_t red = in[0], green = in[1], blue = in[2], alpha = in[3];
        const int32_t ground = checkerboard(row, column);
        out[0] = blendOver(blue, alpha, ground);
        out[1] = blendOver(green, alpha, ground);
        out[2] = blendOver(red, alpha, ground);
      }
    }
    for (int32_t column = inside; column < paneWidth; ++column, in += planes, out += 3) std::memcpy(out, background, 3);
  }
}

void JPreview::convertForDisplay() {
  displayRows(outputImage, planes, imageWidth, imageHeight, paneWidth, paneHeight, backgroundColour, outputImage);
}

// Two lines around the pane's picture: light inside, dark outside, over its outermost two
// rows and columns; the sides are drawn in this order, so the later ones win at the corners.
void JPreview::drawFrame() {
  PixelTarget to(paneSurface);
  const int l = 2, t = 2, r = paneWidth - 2, b = paneHeight - 2;
  for (int y = t - 2; y <= b + 1; ++y) to.set(l - 1, y, kFrameLight), to.set(l - 2, y, kFrameDark);
  for (int x = l - 1; x <= r + 1; ++x) to.set(x, t - 1, kFrameLight), to.set(x, t - 2, kFrameDark);
  for (int y = t - 1; y <= b + 1; ++y) to.set(r, y, kFrameLight), to.set(r + 1, y, kFrameDark);
  for (int x = l - 1; x <= r; ++x) to.set(x, b, kFrameLight), to.set(x, b + 1, kFrameDark);
}

void JPreview::drawMeter(SurfaceHandle surface) {
  if (hintState == 0 || meterRect.right == 0) return;
  const uint32_t elapsed = (platform::tickCount() - static_cast<uint32_t>(hintState)) % kMeterWrap;
  // Four digits and a space ("%0.4i " in the traditional spelling; the zero flag adds nothing).
  std::snprintf(hint, sizeof hint, "%.4u ", static_cast<unsigned>(elapsed));
  platform::drawRectangle(surface, meterRect);
  platform::drawText(surface, meterRect.left + 2, meterRect.top + 1, hint, static_cast<int>(std::strlen(hint)));
  hintState = 0;
}

bool JPreview::onMouse(WindowHandle window, std::uint16_t message, WParam, LParam lParam) {
  const int x = mouseX(lParam), y = mouseY(lParam);
  const bool inside = x >= paneRect.left && x < paneRect.right && y >= paneRect.top && y < paneRect.bottom;
  // The position relative to the pane, as (y << 16) + x.
  const auto relative = static_cast<LParam>(static_cast<int32_t>(static_cast<uint32_t>(y - paneRect.top) * 65536u +
                                                                 static_cast<uint32_t>(x - paneRect.left)));
  auto post = [&](std::uintptr_t wParam) { platform::postMessage(window, ELEMENT_NOTIFY, wParam, relative); };
  if (!inside) {
    post(command + 3);
    return false;
  }
  switch (message) {
    case WM_MOUSEMOVE:
      if (command != 0) post(command + 2);
      return false;
    case WM_LBUTTONUP:
      post(command);
      return true;
    case WM_RBUTTONDOWN:
      post(command + 1);
      return true;
    default:
      return true;
  }
}

}  // namespace lumendrift
