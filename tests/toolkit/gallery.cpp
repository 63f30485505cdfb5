// The toolkit gallery: every element kind on the system's own artwork, laid out as the filter
// dialog lays them out, with the remaining kinds (vertical, range and pad sliders, a grid
// selector, the save-preset buttons) in the preview pane's place; and the installer's face.
// Writes both as PNG files to look at, and checks a digest of each picture's pixels against
// the one recorded in gallery_digests.h, so that a change in how anything paints shows here:
//   toolkit_gallery <filter dialog PNG> <installer PNG>
// After a deliberate change of the artwork or of painting, look at both pictures and record
// the digests the program prints.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "artwork/portable_artwork.h"
#include "gallery_digests.h"
#include "platform/portable/portable_ui.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "toolkit/j_ancor.h"
#include "toolkit/j_button.h"
#include "toolkit/j_selector.h"
#include "toolkit/j_slider.h"
#include "toolkit/progress_strip.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/ui_context.h"

namespace {

using namespace lumendrift;
namespace portable = platform::portable;

constexpr std::uint32_t kGridStripNumber = 300;  // made here from the line mode cells

// Wraps the module's own artwork: all numbers but kGridStripNumber pass straight through. The
// strip is composed on request, and the call fails if one of its three source pictures is missing.
bool galleryBitmaps(const portable::BitmapProvider& artwork, std::uint32_t number, portable::Picture& picture) {
  if (number != kGridStripNumber) return artwork(number, picture);
  // Eight 26 x 26 cells: the four line mode cells and four of the colorize cells, on the skin.
  portable::Picture stars, modes, skin;
  if (!artwork(250, stars) || !artwork(251, modes) || !artwork(117, skin)) return false;
  // The skin's top left corner becomes the background, so the cells' margins show skin rather than
  // blank pixels. The skin must therefore be at least 104 by 52.
  picture = {104, 52, std::vector<Colour>(104 * 52)};
  for (int y = 0; y < 52; ++y)
    for (int x = 0; x < 104; ++x) picture.pixels[y * 104 + x] = skin.at(x, y);
  for (int k = 0; k < 8; ++k) {
    // Four cells to a row: k = 5 lands at (26, 26), the second cell of the lower row.
    const int cx = 26 * (k % 4), cy = 26 * (k / 4);
    const portable::Picture& from = k < 4 ? stars : modes;
    const int size = k < 4 ? 22 : 15;
    static const int colorizeCells[4] = {0, 1, 2, 4};
    // Source cells lie side by side in their strips. For k = 6 the table gives colorize cell 2,
    // read from x = 30; cell 3 is left out.
    const int sx = k < 4 ? 22 * k : 15 * colorizeCells[k - 4];
    // Centres each cell in its 26-pixel square, with a margin of 2 for the 22-pixel cells and 5
    // for the 15-pixel ones.
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        picture.pixels[(cy + (26 - size) / 2 + y) * 104 + cx + (26 - size) / 2 + x] = from.at(sx + x, y);
  }
  return true;
}

// Repaints the whole window in one go; the null rectangle stands for all of it, and the elements
// are drawn between beginPaint and endPaint.
void paint(UiContext& context, WindowHandle window) {
  platform::invalidateRect(window, nullptr, false);
  context.beginPaint();
  context.paintAll();
  context.endPaint();
}

// FNV-1a over the pixels' colours, row by row.
std::uint64_t pixelDigest(const portable::Picture& picture) {
  // Each colour is fed in as four bytes, lowest first, by shifting, so the digest does not depend
  // on the machine's byte order. The picture's width and height do not enter it, only the sequence
  // of pixels.
  std::uint64_t h = 1469598103934665603ull;
  for (Colour c : picture.pixels)
    for (int shift = 0; shift < 32; shift += 8) h = (h ^ ((c >> shift) & 0xFF)) * 1099511628211ull;
  return h;
}

// What one painted picture gave: whether its file was written, and its pixels' digest.
struct Painted {
  // Stays false unless the PNG was written, which main tests before it looks at the digests.
  bool saved = false;
  std::uint64_t digest = 0;
};

// The digest comes from the pixels in memory, not from the file, so it is valid even when saving
// fails.
Painted keep(const portable::Picture& picture, const std::string& path) {
  return {portable::savePng(picture, path), pixelDigest(picture)};
}

// Builds the dialog on a test window, paints it, sends it a few mouse messages and keeps the
// picture. What is created, its order and the messages all shape the pixels, so changing them may
// call for a new digest.
Painted filterDialog(const std::string& path) {
  portable::ModuleDescription description = pluginArtworkModule();
  // The original provider is copied out before `bitmaps` is replaced, and the wrapper captures
  // that copy; reaching it through the description would make the wrapper call itself.
  const portable::BitmapProvider artwork = description.bitmaps;
  description.bitmaps = [artwork](std::uint32_t n, portable::Picture& p) { return galleryBitmaps(artwork, n, p); };
  description.fileName = "C:\\Hosts\\Plug-ins\\Kestborn\\Lumendrift.8bf";
  InstanceHandle module = portable::createModule(description);
  WindowHandle window = portable::createTestWindow(905, 643);
  // Declared before the context, which holds a pointer to it, so that it is destroyed after the
  // context.
  ElementRegistry registry;
  UiContext context(&registry, module, nullptr);
  // The elements are built while the registry holds this surface; it is given back before the
  // first paint.
  registry.currentSurface = platform::windowSurface(window);
  const Rect hintLine{55, 626, 505, 640};
  context.setUpDialog(window, 117, 120, &hintLine);

  // The filter dialog's own elements, where it puts them.
  const std::uint32_t left = packOffset(-28, 7), right = packOffset(109, 7);
  const std::uint32_t above = packOffset(90, 20), aboveLeft = packOffset(10, 20);
  struct SliderRow {
    Rect track;
    std::uint32_t style, valueOffset, captionOffset;
    const char* caption;
    int position;
  };
  // The Saturation row must stay first: the mouse move near the end of this function aims at its
  // knob, using its track's x and y as literals.
  const SliderRow sliders[] = {
      {{645, 481, 745, 481}, 5, left, aboveLeft, "Saturation", 62},
      {{645, 81, 745, 81}, 4, left, above, "Sharpness", 35},
      {{645, 111, 745, 111}, 4, left, above, "Line Width", 48},
      {{645, 141, 745, 141}, 4, left, above, "Radius", 20},
      {{765, 81, 865, 81}, 4, right, aboveLeft, "", 70},
      {{765, 111, 865, 111}, 4, right, aboveLeft, "", 55},
      {{765, 141, 865, 141}, 4, right, aboveLeft, "", 88},
      {{645, 451, 745, 451}, 5, left, aboveLeft, "Brightness", 44},
      {{785, 466, 885, 466}, 5, left, aboveLeft, "Scale", 50},
      {{645, 171, 745, 171}, 5, left, above, "Diffusion", 50},
      {{765, 171, 865, 171}, 5, right, aboveLeft, "", 71},
      {{645, 201, 745, 201}, 0x44, left, above, "Depth", 25},
      {{765, 201, 865, 201}, 0x44, right, aboveLeft, "", 60},
  };
  JSlider* first = nullptr;
  for (const SliderRow& row : sliders) {
    // The later paint reaches these elements through the registry passed here; no other list of
    // them is kept.
    auto* s = new JSlider(&registry, 121, row.track, row.style, row.valueOffset, row.caption, row.captionOffset,
                          "Sharpness/Intensity");
    // The position is in pixels along the track, so 62 on the first row puts the knob at x = 707.
    s->knobX = row.position;
    if (!first) first = s;
  }
  new JSelector(&registry, {808, 564, 10, 10}, 128, 0x80158000, "Preview", 0, -3, "Preview", 2300, 0, nullptr);
  (new JSelector(&registry, {683, 51, 22, 22}, 250, 0x801A8000, "", 0, -3, "Line Creation Mode", 2000, 0, nullptr))
      ->cellIndex = 2;
  new JSelector(&registry, {803, 51, 22, 22}, 250, 0x801A8000, "", 0, -3, "Line Creation Mode", 2000, 0, nullptr);
  (new JSelector(&registry, {655, 55, 22, 22}, 251, 0x801A8000, "", 0, -5, "Colorize Mode", 2000, 0, nullptr))
      ->cellIndex = 2;
  struct ButtonRow {
    Rect rect;
    std::uint32_t picture;
    const char* hint;
    std::uintptr_t command;
  };
  // The press sent later at (712, 568) is meant for the button at (703, 559), 9 pixels in from its
  // corner; moving that row means moving the press too.
  const ButtonRow buttons[] = {
      {{753, 558, 753, 558}, 248, "Reset All Settings", 212},
      {{624, 561, 624, 561}, 200, "Undo Last Operation", 191},
      {{652, 561, 652, 561}, 201, "Redo Last Operation", 192},
      {{848, 4, 848, 4}, 215, "Help/Tutorial", 215},
      {{703, 559, 703, 559}, 211, "Random Settings Generator", 196},
      {{847, 594, 877, 624}, 235, "Cancel the filter", 2},
      {{799, 594, 829, 624}, 202, "Apply the filter", 1},
  };
  for (const ButtonRow& row : buttons)
    (new JButton(&registry, row.hint))->setUpButton(row.rect, row.picture, row.picture, row.command);
  new JAncor(&registry, "Visit Kestborn Plugins Home Page", 697, 8, "www.kestborn.example", 1029);

  // The other kinds, in the preview pane's place.
  new JSlider(&registry, 121, {60, 80, 60, 280}, SLIDER_GROOVE | SLIDER_CENTRED, packOffset(14, -92), "Vertical",
              packOffset(-20, 24), "Vertical");
  auto* range = new JSlider(&registry, 121, {140, 120, 340, 120}, SLIDER_TWO_KNOBS, packOffset(-2, 16), "Range",
                            packOffset(0, 40), "Range");
  // Two positions travel in one value, 60 above bit 9 and 150 in the low nine bits, which makes
  // 30870. The low one can be 511 at most.
  range->setValue((60 << 9) | 150);
  auto* freeValue = new JSlider(&registry, 121, {140, 200, 340, 200}, 0, packOffset(-6, 16), "Riding value",
                                packOffset(0, 40), "Free");
  freeValue->knobX = 120;
  auto* pad = new JSlider(&registry, 121, {420, 120, 420, 120}, SLIDER_PAD | SLIDER_GROOVE, packOffset(0, 0), "Pad",
                          packOffset(-40, 72), "Pad");
  // A pad has a position on both axes, so knobY is set as well.
  pad->knobX = 32;
  pad->knobY = 18;
  // Asks for the strip that galleryBitmaps composes, the one picture here that the module's
  // artwork does not supply.
  auto* grid = new JSelector(&registry, {140, 300, 0, 0}, kGridStripNumber, 0x80008000, "", 0, 7, "Grid", 2400,
                             SELECTOR_GRID, nullptr);
  // Counted as the strip is filled, index 5 is the second cell of the lower row.
  grid->cellIndex = 5;
  (new JSelector(&registry, {220, 300, 10, 10}, 128, 0x80148000, "Keyed check box", 0, -3, "Keyed", 2000,
                 SELECTOR_KEYED, nullptr))
      ->cellIndex = 2;
  struct SaveRow {
    int x;
    std::uint32_t picture;
  };
  // The picture number serves as the command too, so the buttons need no further column.
  for (const SaveRow& row : {SaveRow{140, 237}, SaveRow{200, 204}, SaveRow{280, 203}, SaveRow{350, 205}})
    (new JButton(&registry, ""))->setUpButton({row.x, 380, row.x, 380}, row.picture, row.picture, row.picture);
  // A local object, unlike the elements above. Declared after the registry and the context, it is
  // destroyed before them, and it lives through the paint and the tear-down.
  ProgressStrip strip(&registry, {5, 8, 545, 8}, 130);

  platform::releaseWindowSurface(window, registry.currentSurface);
  // Cleared along with the release, so that the registry does not keep a handle to a surface
  // already given back.
  registry.currentSurface = nullptr;
  paint(context, window);
  // Some life: a render halfway, a hint on the status line, a pressed button, a visited link.
  for (int i = 0; i < 24; ++i) strip.advance(45);
  // Resting the mouse on the first slider's knob, at (707, 481), brings up its hint.
  context.dispatchMouse(window, WM_MOUSEMOVE, 0, packPoint(645 + first->knobX, 481));
  // No button-up message follows, so the picture is taken with the button still held down.
  context.dispatchMouse(window, WM_LBUTTONDOWN, MK_LBUTTON, packPoint(712, 568));
  // The picture has to be taken while the window exists, hence before the tear-down and
  // destroyWindow.
  const Painted painted = keep(portable::windowPicture(window), path);
  context.tearDown();
  portable::destroyWindow(window);
  return painted;
}

// Follows the same steps as filterDialog with the installer's artwork, but also changes the shared
// toolkit state, which it puts back before returning.
Painted installerDialog(const std::string& path) {
  portable::ModuleDescription description = installerArtworkModule();
  description.fileName = "C:\\Setup\\lumendrift-setup.exe";
  InstanceHandle module = portable::createModule(description);
  WindowHandle window = portable::createTestWindow(600, 320);
  ElementRegistry registry;
  UiContext context(&registry, module, nullptr);
  registry.currentSurface = platform::windowSurface(window);
  const Rect first{0, 0, 100, 20};
  context.setUpDialog(window, 222, 120, &first);
  // This colour lives in state shared by the whole toolkit rather than in this context, so it is
  // set back to 0 at the end.
  toolkitState().hintColour = 0xFFFFFF;
  registry.hintRect = {20, 301, 455, 321};
  (new JButton(&registry, ""))->setUpButton({537, 299, 537, 299}, 203, 203, 2);
  (new JButton(&registry, ""))->setUpButton({475, 299, 475, 299}, 219, 219, 219);
  auto* finish = new JButton(&registry, "");
  finish->setUpButton({535, 299, 535, 299}, 220, 220, 2);
  // Takes nearly the same place as the first button above, (535, 299) against (537, 299), so it is
  // created hidden and inactive and only one of the two shows.
  finish->visible = finish->active = 0;
  (new JButton(&registry, "Install 32-bit version"))->setUpButton({410, 96, 410, 96}, 224, 224, 0);
  (new JButton(&registry, "Install 64-bit version"))->setUpButton({440, 96, 440, 96}, 225, 225, 0);
  new JAncor(&registry, "Visit Lumendrift Homepage", 354, 20, "www.kestborn.example", 1029);
  auto* product = new JSelector(&registry, {290, 100, 310, 112}, 128, 0x80148000, "Lumendrift plug-in", 0, -3,
                                "Select to install Lumendrift filter", 2000, SELECTOR_KEYED, "Lumendrift");
  product->cellIndex = 2;
  platform::releaseWindowSurface(window, registry.currentSurface);
  registry.currentSurface = nullptr;
  platform::invalidateRect(window, nullptr, false);
  // Painted here rather than through paint(), because the folder line has to be drawn on the same
  // surface before endPaint.
  SurfaceHandle surface = context.beginPaint();
  context.paintAll();
  // Set after the elements are painted and directly before the text that uses it, so the line
  // comes out black.
  platform::setTextColour(surface, 0);
  context.drawText("Select folder where setup will install files:", 20, 234);
  context.endPaint();
  // The point lies inside the product selector's rectangle, 290 to 310 by 100 to 112, so its hint
  // is part of the picture.
  context.dispatchMouse(window, WM_MOUSEMOVE, 0, packPoint(295, 105));
  const Painted painted = keep(portable::windowPicture(window), path);
  context.tearDown();
  portable::destroyWindow(window);
  toolkitState().hintColour = 0;
  return painted;
}

// On a mismatch both digests are printed in full, with the file to look at; the first is the one
// to record if the change was meant.
bool matches(const char* what, const Painted& painted, std::uint64_t expected, const char* path) {
  if (painted.digest == expected) return true;
  std::fprintf(stderr,
               "toolkit_gallery: the %s paints differently: digest 0x%016" PRIX64 ", expected 0x%016" PRIX64
               "; look at %s\n",
               what, painted.digest, expected, path);
  return false;
}

}  // namespace

// Exits with 0 when both digests match, 1 when a picture could not be written or differs, and 2
// for a wrong argument count.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: toolkit_gallery <filter dialog PNG> <installer PNG>\n");
    return 2;
  }
  // Both pictures are made before either is judged, so a difference in the first still leaves the
  // second to look at.
  const Painted filter = filterDialog(argv[1]);
  const Painted installer = installerDialog(argv[2]);
  // Tested before the digests, because the mismatch message sends the reader to these files.
  if (!filter.saved || !installer.saved) {
    std::fprintf(stderr, "toolkit_gallery: the pictures could not be written\n");
    return 1;
  }
  std::printf("toolkit_gallery: wrote %s and %s\n", argv[1], argv[2]);
  // The single & evaluates both calls, so a mismatch in the filter dialog does not hide one in the
  // installer.
  const bool same = matches("filter dialog", filter, kFilterDialogGalleryDigest, argv[1]) &
                    matches("installer", installer, kInstallerGalleryDigest, argv[2]);
  return same ? 0 : 1;
}
