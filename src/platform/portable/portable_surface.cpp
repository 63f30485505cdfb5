// Memory and window surfaces of the portable backend: plain pixel arrays that tests can read.
#include <algorithm>
#include <cstring>

#include "platform/portable/portable_display.h"
#include "platform/portable/portable_objects.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"

namespace lumendrift::platform {
namespace {

// Used by deviceCaps while no display is installed. With 1920, a centred dialog 600 pixels wide
// starts at (1920 - 600) / 2 = 660.
int gScreenWidth = 1920;
int gScreenHeight = 1080;

BitmapObject* newBitmap(int width, int height) {
  // The limit keeps the pixel storage to at most 16384 * 16384 * 4 bytes, which is 1 GiB. Zero
  // sizes pass and give an empty bitmap. The check comes before the counter, so a refused size is
  // not counted.
  if (width < 0 || height < 0 || width > 16384 || height > 16384) return nullptr;
  ++portable_detail::counters().bitmaps;
  return new BitmapObject(width, height);
}

}  // namespace

SurfaceHandle windowSurface(WindowHandle window) {
  if (!portable_detail::isLiveWindow(window)) return nullptr;
  auto* surface = new SurfaceObject;
  surface->window = window;
  // The surface borrows the window's own bitmap, so drawing changes the client pixels directly.
  // Each call makes a new surface that must be given back through releaseWindowSurface, or the
  // surface count stays raised.
  surface->bitmap = window->client.get();
  ++portable_detail::counters().surfaces;
  return surface;
}

void releaseWindowSurface(WindowHandle window, SurfaceHandle surface) {
  // What was drawn through it reaches the screen of a windowed display.
  if (portable::WindowDisplay* display = portable::windowDisplay(); display && surface && surface->window)
    display->clientDrawn(window);
  deleteSurface(surface);
}

// A new memory surface has no bitmap: until selectBitmap gives it one, setPixel does nothing and
// pixel reports failure. The argument is not used.
SurfaceHandle createMemorySurface(SurfaceHandle) {
  ++portable_detail::counters().surfaces;
  return new SurfaceObject;
}

// Frees the surface but not the bitmap selected into it, which deleteBitmap or the window has to
// free.
void deleteSurface(SurfaceHandle surface) {
  if (!surface) return;
  --portable_detail::counters().surfaces;
  delete surface;
}

int deviceCaps(SurfaceHandle, int index) {
  if (portable::WindowDisplay* display = portable::windowDisplay(); display && (index == HORZRES || index == VERTRES)) {
    // The size is asked of the display on each call, so values given to setScreenSize have no
    // effect while one is installed.
    const Size screen = display->screenSize();
    return index == HORZRES ? screen.cx : screen.cy;
  }
  if (index == HORZRES) return gScreenWidth;
  if (index == VERTRES) return gScreenHeight;
  return 0;
}

BitmapHandle loadBitmapResource(InstanceHandle instance, std::uint32_t number) {
  if (!instance || !instance->description.bitmaps) return nullptr;
  portable::Picture picture;
  if (!instance->description.bitmaps(number, picture)) return nullptr;
  // The loop below reads a pixel for each position, so a picture whose pixel count does not match
  // its size is refused before anything is allocated.
  if (picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height) return nullptr;
  BitmapObject* bitmap = newBitmap(picture.width, picture.height);
  if (!bitmap) return nullptr;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) bitmap->set(x, y, picture.at(x, y));
  return bitmap;
}

// The pixels start as zero bytes, so the bitmap is black. Null comes back for a size that
// newBitmap refuses.
BitmapHandle createBlankBitmap(SurfaceHandle, int width, int height) { return newBitmap(width, height); }

void deleteBitmap(BitmapHandle bitmap) {
  if (!bitmap) return;
  --portable_detail::counters().bitmaps;
  delete bitmap;
}

bool bitmapSize(BitmapHandle bitmap, int& width, int& height) {
  if (!bitmap) return false;
  width = bitmap->width;
  height = bitmap->height;
  return true;
}

BitmapHandle selectBitmap(SurfaceHandle surface, BitmapHandle bitmap) {
  // A window's surface stays tied to the window's bitmap, so selecting another into it is refused.
  // Null is also the answer for the first selection into a fresh memory surface.
  if (!surface || surface->window) return nullptr;
  BitmapHandle previous = surface->bitmap;
  surface->bitmap = bitmap;
  return previous;
}

// Source rows hold three bytes per pixel in blue, green, red order and are widened to the bitmap's
// four; the fourth byte is left alone. The size is clipped to the bitmap, so 300 columns into a
// bitmap 200 wide writes 200.
void writeBitmapRows(SurfaceHandle, BitmapHandle bitmap, int width, int height, const std::uint8_t* rows,
                     std::ptrdiff_t stride) {
  if (!bitmap || !rows) return;
  const int w = std::min(width, bitmap->width);
  const int h = std::min(height, bitmap->height);
  for (int y = 0; y < h; ++y) {
    // The stride is signed, so rows stored bottom-up work too: pass the address of the top row and
    // a negative stride.
    const std::uint8_t* row = rows + stride * y;
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = bitmap->at(x, y);
      p[0] = row[3 * x];
      p[1] = row[3 * x + 1];
      p[2] = row[3 * x + 2];
    }
  }
}

Colour pixel(SurfaceHandle surface, int x, int y) {
  // The failure value cannot be mistaken for a pixel, since a stored colour has at most 24 bits
  // and white reads as 0xFFFFFF.
  if (!surface || !surface->bitmap || !surface->bitmap->contains(x, y)) return 0xFFFFFFFFu;
  return surface->bitmap->get(x, y);
}

void setPixel(SurfaceHandle surface, int x, int y, Colour colour) {
  if (!surface || !surface->bitmap || !surface->bitmap->contains(x, y)) return;
  // Red is the low byte of a colour but the third byte in memory: 0x0000FF is stored as 0, 0, 255.
  surface->bitmap->set(x, y, colour & 0xFFFFFF);
}

bool pixelView(SurfaceHandle surface, PixelView& view) {
  // Window surfaces go through pixel and setPixel, as on the real platform.
  if (!surface || surface->window || !surface->bitmap || surface->bitmap->bytes.empty()) return false;
  // The view points into the bitmap's own storage, so it must not be used after the bitmap is
  // deleted, and writes through it get no bounds check.
  view.rows = surface->bitmap->bytes.data();
  view.stride = static_cast<std::ptrdiff_t>(surface->bitmap->width) * 4;
  view.width = surface->bitmap->width;
  view.height = surface->bitmap->height;
  view.bytesPerPixel = 4;
  return true;
}

void blockCopy(SurfaceHandle destination, int x, int y, int width, int height, SurfaceHandle source, int sx, int sy) {
  // Sizes of zero or less must stop here, because a negative one cast to size_t below would ask
  // for a huge block.
  if (!destination || !source || !destination->bitmap || !source->bitmap || width <= 0 || height <= 0) return;
  BitmapObject& to = *destination->bitmap;
  const BitmapObject& from = *source->bitmap;
  // The block is staged so that a copy within one bitmap reads the pixels as they were;
  // pixels outside the source come out black.
  std::vector<Colour> block(static_cast<std::size_t>(width) * height, 0);
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i)
      if (from.contains(sx + i, sy + j)) block[static_cast<std::size_t>(j) * width + i] = from.get(sx + i, sy + j);
  // Clipping is done per pixel: with x = -5 and a width of 20, block columns 5 to 19 land in
  // destination columns 0 to 14.
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i)
      if (to.contains(x + i, y + j)) to.set(x + i, y + j, block[static_cast<std::size_t>(j) * width + i]);
}

void drawRectangle(SurfaceHandle surface, const Rect& rect) {
  if (!surface || rect.right <= rect.left || rect.bottom <= rect.top) return;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      // Right and bottom are exclusive: a rectangle from 0 to 10 covers 0 to 9, with its black
      // edges at 0 and 9. The inside is filled white, and setPixel drops what falls outside the
      // bitmap.
      const bool edge = x == rect.left || y == rect.top || x == rect.right - 1 || y == rect.bottom - 1;
      setPixel(surface, x, y, edge ? 0x000000 : 0xFFFFFF);
    }
}

Colour setTextColour(SurfaceHandle surface, Colour colour) {
  if (!surface) return 0xFFFFFFFFu;
  const Colour previous = surface->textColour;
  // Masking to 24 bits keeps a stored colour from ever equalling the failure value returned for a
  // null surface.
  surface->textColour = colour & 0xFFFFFF;
  return previous;
}

int setBackgroundMode(SurfaceHandle surface, int mode) {
  if (!surface) return 0;
  const int previous = surface->backgroundMode;
  surface->backgroundMode = mode;
  return previous;
}

}  // namespace lumendrift::platform

namespace lumendrift::platform::portable {

InstanceHandle createModule(ModuleDescription description) {
  // Kept for the life of the process, like a loaded module.
  static std::vector<std::unique_ptr<InstanceObject>> modules;
  // Each module is its own heap object, so handles already given out stay valid when the vector
  // grows and moves its pointers.
  modules.push_back(std::make_unique<InstanceObject>());
  modules.back()->description = std::move(description);
  return modules.back().get();
}

// The picture is a copy, so later drawing does not change it; a surface without a bitmap gives an
// empty one.
Picture surfacePicture(SurfaceHandle surface) {
  Picture picture;
  if (!surface || !surface->bitmap) return picture;
  const BitmapObject& bitmap = *surface->bitmap;
  picture.width = bitmap.width;
  picture.height = bitmap.height;
  picture.pixels.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height);
  for (int y = 0; y < bitmap.height; ++y)
    for (int x = 0; x < bitmap.width; ++x)
      picture.pixels[static_cast<std::size_t>(y) * bitmap.width + x] = bitmap.get(x, y);
  return picture;
}

void setScreenSize(int width, int height) {
  platform::gScreenWidth = width;
  platform::gScreenHeight = height;
}

ObjectCounts objectCounts() {
  const auto& c = portable_detail::counters();
  // The values are matched by position, so their order must follow the fields of ObjectCounts.
  // Surfaces and bitmaps go down again on deletion, so comparing counts before and after shows
  // what was not released.
  return {c.surfaces, c.bitmaps, c.fonts, c.fontsCreated, c.cursorsLoaded};
}

}  // namespace lumendrift::platform::portable

namespace lumendrift::platform {

std::size_t moduleFileName(InstanceHandle instance, char* buffer, std::size_t capacity) {
  if (!buffer || capacity == 0) return 0;
  // Terminated before the instance is checked, so a null instance still leaves an empty string.
  buffer[0] = 0;
  if (!instance) return 0;
  const std::string& name = instance->description.fileName;
  // One byte is kept for the terminator: a 12-character name in a buffer of 8 is cut to 7
  // characters, and 7 is returned.
  const std::size_t length = std::min(name.size(), capacity - 1);
  std::memcpy(buffer, name.data(), length);
  buffer[length] = 0;
  return length;
}

}  // namespace lumendrift::platform
