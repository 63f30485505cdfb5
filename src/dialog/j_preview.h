// The preview pane of the filter dialog: a reduced copy of the host's image, the buffer the
// preview renders write into, and the bitmap through which the result is shown with a frame,
// plus the performance meter with the time of the last render.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/j_element.h"

namespace lumendrift {

struct FilterDialogOwner;

inline constexpr std::uintptr_t kPreviewPaneCommand = 2001;
inline constexpr char kDataTransferText[] = "DATA TRANSFER ... PLEASE WAIT";
// The meter shows milliseconds modulo this.
inline constexpr std::uint32_t kMeterWrap = 0x4000;

// What a reduction of one plane needs besides the plane itself. Every source row is first
// reduced into a row of `scratch` (one byte per reduced column), then every scratch column
// into the destination's rows.
struct PlaneReduction {
  std::int32_t sourceWidth = 0;
  std::int32_t sourceHeight = 0;
  double scale = 1;  // the reduction factor, at least 1
  std::uint8_t* scratch = nullptr;
  std::ptrdiff_t scratchRowBytes = 0;  // at least the reduced width
  std::int32_t destinationWidth = 0;   // pixels per destination row
  std::int32_t columns = 0;            // reduced columns written, at most destinationWidth
  std::int32_t rows = 0;               // reduced rows written
};

// The box filter that shrinks one plane by `scale` in double precision: a source pixel that
// straddles the edge of two output pixels counts in both by its share. Each of its two passes
// (along the rows into the scratch, then down its columns) truncates to a byte.
void resamplePlane(const PlaneReduction& reduction, const std::uint8_t* source, std::int32_t sourcePixelStride,
                   std::int32_t sourcePlane, std::ptrdiff_t sourceRowStride, std::uint8_t* destination,
                   std::int32_t destinationPixelStride, std::int32_t destinationPlane);

// Display rows of the pane's size (three bytes a pixel, blue first, paneWidth to a row) from
// pixels of `planes` bytes laid out the same way: the image at the top left, transparent
// pixels over a 4 x 4 checkerboard, the background colour (red, green, blue) around it.
// `display` may be `pixels` itself.
void displayRows(const std::uint8_t* pixels, std::int32_t planes, std::int32_t imageWidth, std::int32_t imageHeight,
                 std::int32_t paneWidth, std::int32_t paneHeight, const std::uint8_t* backgroundColour,
                 std::uint8_t* display);

class JPreview : public JElement {
 public:
  explicit JPreview(ElementRegistry* registry, const char* hintText = nullptr);
  ~JPreview() override;

  // Sizes the pane to `pane` cut down to multiples of 4, makes its bitmap and buffers for the
  // run's planes and registers it as the dialog's timed element. On failure `failed` is set
  // and the pane never paints or renders.
  void setUp(const Rect& pane);

  bool onMouse(WindowHandle window, std::uint16_t message, WParam wParam, LParam lParam) override;
  // The first paint reduces the host's image into the pane and renders it; later ones render
  // when asked to (renderRequest), show the last render and the meter.
  void paint(SurfaceHandle surface) override;

  // One plane of the host's image (or the mask) reduced into a pane buffer, through `scratch`
  // (scratchRowBytes() to a row, a row for each of the host's).
  void resamplePlane(std::uint8_t* scratch, const std::uint8_t* source, std::int32_t sourcePixelStride,
                     std::int32_t sourcePlane, std::ptrdiff_t sourceRowStride, std::uint8_t* destination,
                     std::int32_t destinationPixelStride, std::int32_t destinationPlane);

  // True once the host's image has been reduced into sourceImage (set just before the first
  // render, which runs before imageLoaded is set).
  bool holdsImage() const { return holdsImage_; }
  // The filter dialog whose context the pane belongs to; none in another dialog.
  FilterDialogOwner* dialog() const;

  std::int32_t paneWidth = 0, paneHeight = 0;
  std::int32_t displayReady = 0;
  std::int32_t imageLoaded = 0;
  std::int32_t renderRequest = 0;
  std::uint8_t* sourceImage = nullptr;  // planes x paneWidth x paneHeight, row stride paneWidth x planes
  std::uint8_t* maskImage = nullptr;    // paneWidth x paneHeight, only when the host has a mask
  std::uint8_t* outputImage = nullptr;  // the renders' destination, converted in place for display
  std::int32_t imageHeight = 0, imageWidth = 0;
  std::uint8_t backgroundColour[4] = {0xE3, 0xD9, 0xCB, 0xFF};  // red, green, blue of the area outside the image
  Rect paneRect;
  Rect meterRect;  // set by the dialog
  BitmapHandle bitmap = nullptr;
  SurfaceHandle paneSurface = nullptr;
  std::int32_t failed = 0;
  std::int32_t planes = 3;
  // Display rows shown instead of the last render while set (the full-size view, the source
  // to compare with); owned by whoever sets them.
  const std::uint8_t* overlay = nullptr;

 private:
  void loadImage(SurfaceHandle surface);
  void convertForDisplay();
  void drawFrame();
  void drawMeter(SurfaceHandle surface);
  void freeImages();

  // A row of the scratch holds a source row's reduced columns: at most the pane's width, and one
  // to spare for a reduction whose last column the rounding of the scale completes.
  std::ptrdiff_t scratchRowBytes() const { return paneWidth + 1; }

  bool holdsImage_ = false;
};

}  // namespace lumendrift
