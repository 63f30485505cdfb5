// The preview pane: the reduction of the host's image, the display of a render (background,
// checkerboard, frame), the performance meter and the pane's mouse messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dialog/j_preview.h"
#include "dialog/preview_render.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "preview_fixture.h"
#include "support/pixel_comparison.h"

namespace lumendrift::test {
namespace {

constexpr Colour kBackground = 0xCBD9E3;  // blue 0xCB, green 0xD9, red 0xE3 as 0x00BBGGRR
// Same byte order as kBackground: red 0xFF, green 0xF4, blue 0xE3.
constexpr Colour kFrameLight = 0xE3F4FF;

// Red goes to the low byte and blue to the third, so displayOf(0xE3, 0xD9, 0xCB) gives 0xCBD9E3,
// which is kBackground.
Colour displayOf(uint8_t red, uint8_t green, uint8_t blue) {
  return Colour{red} | Colour{green} << 8 | Colour{blue} << 16;
}

class PreviewPane : public PreviewDialog {
 protected:
  // Opens with the "Preview" switch off, so that every render shows the reduced image as it is.
  void openHeld(const HostPicture& p) {
    open(p, presetRecord("Lines"));
    // The owner's flag and the selector's cell are both cleared before paintPass(), so that the
    // paint already finds the switch off.
    owner->reenablePreview = 0;
    selector(1)->cellIndex = 0;
    paintPass();
    pump();
  }
};

TEST_F(PreviewPane, ReducesTheHostsImageByThePreviewScaleAndShowsTheBackgroundAround) {
  struct Case {
    HostPicture picture;
    float scale;
    int32_t width, height;
  };
  // The expected sizes are the host's sizes divided by the scale and cut to whole pixels: 3000 / 5
  // = 600 and 1500 / 5 = 300. In the last case the height sets the scale, 700 / 600, and 150 /
  // 1.1667 = 128.57 becomes 128. A picture that already fits keeps scale 1 and is not enlarged.
  for (const Case& c : {Case{{3000, 1500, 3, false, 0}, 5.0f, 600, 300}, Case{{400, 300, 3, false, 0}, 1.0f, 400, 300},
                        Case{{150, 700, 3, true, 0}, 700 / 600.0f, 128, 600}}) {
    SCOPED_TRACE(::testing::Message() << c.picture.width << " x " << c.picture.height);
    openHeld(c.picture);
    EXPECT_EQ(run->previewScale, c.scale);
    ASSERT_EQ(pane->imageWidth, c.width);
    ASSERT_EQ(pane->imageHeight, c.height);
    EXPECT_EQ(pane->imageLoaded, 1);
    EXPECT_EQ(pane->displayReady, 1);
    // Inside the frame: the image at the top left, the background below and to the right.
    int wrong = 0;
    // Starting at 2 and stopping before 598 leaves out the two frame lines on each side. The step
    // of 3 samples 199 positions in each direction.
    for (int y = 2; y < 598; y += 3)
      for (int x = 2; x < 598; x += 3) {
        // Rows of sourceImage are 600 pixels of 3 bytes apart whatever the width of the reduced
        // image, so the stride is not c.width.
        const uint8_t* p = pane->sourceImage + (size_t(y) * 600 + x) * 3;
        const bool inside = x < c.width && y < c.height;
        wrong += shown(x, y) != (inside ? displayOf(p[0], p[1], p[2]) : kBackground);
      }
    EXPECT_EQ(wrong, 0);
    if (c.scale == 1.0f) {
      // Unreduced: the host's rows as they are.
      for (int y = 0; y < c.height; ++y)
        ASSERT_TRUE(std::equal(input.begin() + y * c.width * 3, input.begin() + (y + 1) * c.width * 3,
                               pane->sourceImage + y * 600 * 3))
            << "row " << y;
    }
    // Closes this case's dialog before the next openHeld(). The test framework calls TearDown()
    // once more after the body, so it has to tolerate a second call.
    TearDown();
  }
}

TEST_F(PreviewPane, FramesThePictureWithALightAndADarkLine) {
  openHeld({64, 40, 3, false, 0});
  struct Point2 {
    int x, y;
    Colour colour;
  };
  // The picture is only 64 x 40, so the probes at 300 lie beyond it and meet the frame against the
  // background. Column 2 is background again, which limits the frame to two pixels. At (1, 0) the
  // dark top line crosses the light column, and dark must win.
  for (const Point2& p :
       {Point2{0, 300, 0}, Point2{1, 300, kFrameLight}, Point2{599, 300, 0}, Point2{598, 300, kFrameLight},
        Point2{300, 0, 0}, Point2{300, 1, kFrameLight}, Point2{300, 599, 0}, Point2{300, 598, kFrameLight},
        Point2{2, 300, kBackground}, Point2{1, 0, 0}})
    EXPECT_EQ(shown(p.x, p.y), p.colour) << p.x << ", " << p.y;
}

TEST_F(PreviewPane, FourPlanesBlendOverACheckerboardOfFourByFourChecks) {
  const HostPicture picture{40, 24, 4, false, 0};
  // open() is used instead of openHeld() because the alpha bytes have to be changed before the
  // first paintPass(), which openHeld() runs itself.
  open(picture, presetRecord("Lines"));
  // Transparent, except one half-covered and one opaque pixel.
  for (size_t i = 3; i < input.size(); i += 4) input[i] = 0;
  // Row 10, column 9 of a picture 40 pixels wide with 4 bytes a pixel. Only the alpha byte is set
  // below; the colour bytes stay as the fixture filled them and enter the expected blend.
  uint8_t* half = &input[(10 * 40 + 9) * 4];
  uint8_t* opaque = &input[(3 * 40 + 30) * 4];
  half[3] = 128;
  opaque[3] = 255;
  owner->reenablePreview = 0;
  selector(1)->cellIndex = 0;
  paintPass();
  pump();
  int wrong = 0;
  for (int y = 2; y < 24; ++y)
    for (int x = 2; x < 40; ++x) {
      if ((x == 9 && y == 10) || (x == 30 && y == 3)) continue;
      // Bit 2 of x and of y flips after four pixels, and the exclusive or alternates the checks:
      // (2, 2) gives 192, (4, 2) gives 255 and (4, 4) gives 192 again.
      const uint8_t c = ((x ^ y) & 4) == 0 ? 192 : 255;
      wrong += shown(x, y) != displayOf(c, c, c);
    }
  EXPECT_EQ(wrong, 0);
  // Integer blend, truncated: a value of 200 with alpha 128 over 192 is (200 * 128 + 192 * 127) /
  // 255 = 49984 / 255, hence 196. Rounding at another place could differ by one and fail the exact
  // comparison.
  auto blend = [](int v, int a, int ground) { return static_cast<uint8_t>((v * a + ground * (255 - a)) / 255); };
  // 9 ^ 10 is 3, which has bit 2 clear, so the half-covered pixel lies on a 192 check.
  const int ground = ((9 ^ 10) & 4) == 0 ? 192 : 255;
  EXPECT_EQ(shown(9, 10),
            displayOf(blend(half[0], 128, ground), blend(half[1], 128, ground), blend(half[2], 128, ground)));
  EXPECT_EQ(shown(30, 3), displayOf(opaque[0], opaque[1], opaque[2]));
  // Column 45 is right of the 40-pixel picture: the checkerboard ends with the image.
  EXPECT_EQ(shown(45, 10), kBackground);
}

TEST_F(PreviewPane, TheMeterShowsTheRenderTimeInFourDigitsAndWrapsAt16384) {
  openAndShow({48, 32, 3, false, 0}, presetRecord("Lines"));
  EXPECT_STREQ(pane->hint, "0000 ") << "a render on the test clock takes no time";
  EXPECT_EQ(pane->hintState, 0);
  // Moves the clock on by more than the longest elapsed time below, 16621, so that the start ticks
  // computed from it do not come out as 0, which stands for no start tick.
  portable::advanceClock(100000);
  struct Case {
    uint32_t elapsed;
    const char* text;
  };
  // The time is shown modulo 16384: 16621 becomes 237. Four digits are the minimum, not a limit,
  // so 16383 keeps five. The case of 7 must stay last, because the check after the loop expects
  // its text to remain.
  for (const Case& c : {Case{237, "0237 "}, Case{16384 + 237, "0237 "}, Case{16383, "16383 "}, Case{16384, "0000 "},
                        Case{7, "0007 "}}) {
    // hintState holds the tick at which the render started. The redraw turns it into the elapsed
    // time and sets it back to 0, so it has to be set again for each case.
    pane->hintState = static_cast<int32_t>(platform::tickCount() - c.elapsed);
    pane->redrawNow();
    EXPECT_STREQ(pane->hint, c.text) << c.elapsed;
    EXPECT_EQ(pane->hintState, 0);
  }
  EXPECT_EQ(portable::windowPixel(window, kMeterRect.left, kMeterRect.top), 0u) << "the meter's box";
  // No start tick: the meter keeps its last text.
  pane->redrawNow();
  EXPECT_STREQ(pane->hint, "0007 ");
}

TEST_F(PreviewPane, ReportsMouseMessagesWithThePositionRelativeToThePane) {
  open({48, 32, 3, false, 0}, presetRecord("Lines"));
  EXPECT_EQ(pane->active, 0) << "the dialog's mouse dispatch passes the pane over";
  const LParam origin = 0;
  // Adds the coordinates instead of packing two separate words, so a negative x borrows from the
  // upper half: (-3, -18) gives 0xFFEDFFFD, whose high word alone reads as -19.
  auto relative = [](int x, int y) { return static_cast<LParam>(static_cast<int32_t>(y * 65536 + x)); };
  struct Case {
    std::uint32_t message;
    int x, y;
    std::uintptr_t command;
    bool posted, consumed;
    LParam position;
  };
  // Positions are relative to the pane's corner at (5, 21), so (105, 121) becomes (100, 100). Only
  // button messages inside the pane are consumed; moves, and a release outside, are posted but
  // passed on. A left press inside is consumed without a post, and command 0 posts nothing.
  for (const Case& c : {Case{WM_MOUSEMOVE, 2, 3, 2001, true, false, relative(-3, -18)},
                        Case{WM_LBUTTONUP, 700, 30, 2001, true, false, relative(695, 9)},
                        Case{WM_MOUSEMOVE, 105, 121, 2001, true, false, relative(100, 100)},
                        Case{WM_MOUSEMOVE, 105, 121, 0, false, false, origin},
                        Case{WM_LBUTTONUP, 5, 21, 2001, true, true, relative(0, 0)},
                        Case{WM_RBUTTONDOWN, 604, 620, 2001, true, true, relative(599, 599)},
                        Case{WM_LBUTTONDOWN, 300, 300, 2001, false, true, origin}}) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.message << std::dec << " at " << c.x << ", " << c.y);
    pane->command = c.command;
    // The right and bottom edges are exclusive: (604, 620) is the last pixel inside, at (599, 599)
    // relative to the pane.
    const bool inside = c.x >= 5 && c.x < 605 && c.y >= 21 && c.y < 621;
    EXPECT_EQ(pane->onMouse(window, static_cast<std::uint16_t>(c.message), 0, packPoint(c.x, c.y)), c.consumed);
    const auto m = platform::takeMessage(window, ELEMENT_NOTIFY, ELEMENT_NOTIFY);
    ASSERT_EQ(m.has_value(), c.posted);
    if (!m) continue;
    // Being outside outranks the kind of message. With command 2001 a left release inside posts
    // 2001, a right press 2002, a move 2003, and anything outside 2004.
    const std::uintptr_t offset = !inside ? 3 : c.message == WM_MOUSEMOVE ? 2 : c.message == WM_RBUTTONDOWN ? 1 : 0;
    EXPECT_EQ(m->wParam, c.command + offset);
    EXPECT_EQ(m->lParam, c.position);
  }
}

TEST_F(PreviewPane, SetUpCutsThePaneToMultiplesOfFourAndUnregistersOnDestruction) {
  open({48, 32, 3, false, 0}, presetRecord("Lines"));
  EXPECT_EQ(owner->timedElement, pane);
  EXPECT_EQ(pane->paneWidth, 600);
  EXPECT_EQ(pane->paneRect, kPaneRect);
  JPreview odd(nullptr);
  odd.registry = &registry;  // not registered, so that the test deletes it
  // 203 is cut to 200 and 119 to 116. The top left corner stays, so the right edge becomes 10 +
  // 200 = 210 and the bottom 20 + 116 = 136.
  odd.setUp({10, 20, 10 + 203, 20 + 119});
  EXPECT_EQ(odd.failed, 0);
  EXPECT_EQ(odd.paneWidth, 200);
  EXPECT_EQ(odd.paneHeight, 116);
  EXPECT_EQ(odd.paneRect, (Rect{10, 20, 210, 136}));
  EXPECT_EQ(owner->timedElement, &odd);
  // setUp() made the second pane the timed element. The first is put back so that the null check
  // after tearDown() tests the destructor of the pane that registered itself.
  owner->timedElement = pane;
  context->tearDown();
  EXPECT_EQ(owner->timedElement, nullptr) << "the pane's destructor";
}

TEST_F(PreviewPane, APaneWithoutTheRunsSettingsFailsAndPaintsNothing) {
  open({48, 32, 3, false, 0}, presetRecord("Lines"));
  ElementRegistry other;
  other.window = window;
  JPreview lonely(&other);
  lonely.setUp(kPaneRect);
  EXPECT_EQ(lonely.failed, 1);
  SurfaceHandle surface = platform::windowSurface(window);
  // A marker inside kPaneRect, in a colour the pane's background and frame do not use: it survives
  // only if paint() leaves this spot alone.
  platform::setPixel(surface, 100, 100, 0x010203);
  lonely.paint(surface);
  platform::releaseWindowSurface(window, surface);
  EXPECT_EQ(portable::windowPixel(window, 100, 100), 0x010203u);
}

// A box filter as the reduction is meant: each output pixel the mean of the source pixels
// under its square of `scale` x `scale`, a straddling pixel counted by its share; each pass
// truncated to a byte.
std::vector<uint8_t> boxFilter(const std::vector<uint8_t>& plane, int w, int h, double s, int outW, int outH) {
  // Length shared by the source pixel [pixel, pixel + 1) and the output's span [output * s,
  // (output + 1) * s), or 0 if they are apart. At s = 2.5, pixel 2 counts half for output 0 and
  // half for output 1.
  auto overlap = [s](int pixel, int output) {
    return std::max(0.0, std::min(pixel + 1.0, (output + 1) * s) - std::max(double(pixel), output * s));
  };
  // This is the row stride of the intermediate plane, so outW must not exceed it; otherwise the
  // second pass would read into the next row.
  const int reducedW = static_cast<int>(std::floor(w / s));
  std::vector<uint8_t> rows(size_t(reducedW) * h);
  for (int y = 0; y < h; ++y)
    for (int n = 0; n < reducedW; ++n) {
      double sum = 0;
      for (int k = static_cast<int>(n * s); k < w && k < (n + 1) * s; ++k)
        sum += plane[size_t(y) * w + k] * overlap(k, n);
      // The cut to a byte between the passes affects the result: at s = 2, row means of 10.5 and
      // 11.5 become 10 and 11, and their mean 10.5 becomes 10, where a single pass would give 11.
      rows[size_t(y) * reducedW + n] = static_cast<uint8_t>(static_cast<int>(sum / s));
    }
  std::vector<uint8_t> out(size_t(outW) * outH);
  for (int j = 0; j < outH; ++j)
    for (int i = 0; i < outW; ++i) {
      double sum = 0;
      for (int l = static_cast<int>(j * s); l < h && l < (j + 1) * s; ++l)
        sum += rows[size_t(l) * reducedW + i] * overlap(l, j);
      out[size_t(j) * outW + i] = static_cast<uint8_t>(static_cast<int>(sum / s));
    }
  return out;
}

TEST(ResamplePlane, EqualsABoxFilterInDoublePrecision) {
  struct Case {
    int w, h, planes, plane;
    float scale;
  };
  uint32_t noise = 99;
  for (const Case& c :
       {Case{30, 20, 3, 0, 1.0f}, Case{31, 23, 3, 1, 2.0f}, Case{100, 41, 4, 3, 2.5f}, Case{257, 3, 3, 2, 1.37f},
        Case{3000, 17, 1, 0, 5.0f}, Case{61, 61, 4, 2, 700 / 600.0f}, Case{13, 9, 3, 0, 6.5f}}) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " scale " << c.scale);
    // Five spare bytes a row make the stride differ from width times planes, so confusing the two
    // shows up.
    const int rowBytes = c.w * c.planes + 5;
    std::vector<uint8_t> source(size_t(rowBytes) * c.h), plane(size_t(c.w) * c.h);
    // A fixed seed makes the noise repeatable. The top byte is taken because the low bits of such
    // a generator repeat after short periods.
    for (uint8_t& v : source) v = static_cast<uint8_t>((noise = noise * 1664525u + 1013904223u) >> 24);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) plane[size_t(y) * c.w + x] = source[size_t(y) * rowBytes + x * c.planes + c.plane];
    const double s = c.scale;
    // The size is divided in float and truncated: 100 x 41 at 2.5 gives 40 x 16.
    const int outW = static_cast<int>(static_cast<float>(c.w) / c.scale);
    const int outH = static_cast<int>(static_cast<float>(c.h) / c.scale);
    std::vector<uint8_t> scratch(size_t(rowBytes) * c.h, 0xEE);
    // Three spare columns, a spare row and a second byte per pixel surround the output, so that
    // writes outside the wanted plane can be found below.
    const int destinationWidth = outW + 3, pixelStride = 2;
    std::vector<uint8_t> destination(size_t(destinationWidth) * (outH + 1) * pixelStride, 0x77);
    PlaneReduction reduction;
    reduction.sourceWidth = c.w;
    reduction.sourceHeight = c.h;
    reduction.scale = s;
    reduction.scratch = scratch.data();
    reduction.scratchRowBytes = rowBytes;
    reduction.destinationWidth = destinationWidth;
    reduction.columns = outW;
    reduction.rows = outH;
    resamplePlane(reduction, source.data(), c.planes, c.plane, rowBytes, destination.data(), pixelStride, 1);
    std::vector<uint8_t> got(size_t(outW) * outH);
    for (int j = 0; j < outH; ++j)
      for (int i = 0; i < outW; ++i)
        got[size_t(j) * outW + i] = destination[(size_t(j) * destinationWidth + i) * 2 + 1];
    EXPECT_TRUE(lumendrift::testing::samePixels(boxFilter(plane, c.w, c.h, s, outW, outH), got, {outW, 1}));
    // Only the destination's own plane and the reduced image's pixels are written.
    int touched = 0;
    for (size_t i = 0; i < destination.size(); ++i)
      touched += destination[i] != 0x77 && (i % 2 == 0 || (i / 2) % destinationWidth >= size_t(outW) ||
                                            (i / 2) / destinationWidth >= size_t(outH));
    EXPECT_EQ(touched, 0);
  }
}

}  // namespace
}  // namespace lumendrift::test
