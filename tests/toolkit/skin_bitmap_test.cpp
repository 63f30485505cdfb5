// The bitmap cache and the drawing primitives, read back pixel by pixel.
#include <gtest/gtest.h>

#include "toolkit/skin_bitmap.h"
#include "toolkit_fixture.h"

namespace lumendrift::test {
namespace {

// The two members remember only the latest surface and bitmap, so a test may call canvas() once; a
// second call would overwrite handles that TearDown still has to delete.
class SkinBitmapTest : public ToolkitTest {
 protected:
  // A memory surface of the given size, filled with one colour.
  SurfaceHandle canvas(int w, int h, Colour fill) {
    surface_ = platform::createMemorySurface(nullptr);
    bitmap_ = platform::createBlankBitmap(nullptr, w, h);
    platform::selectBitmap(surface_, bitmap_);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) platform::setPixel(surface_, x, y, fill);
    return surface_;
  }
  void TearDown() override {
    // The bitmap is still selected into the surface here, so the surface has to go first.
    platform::deleteSurface(surface_);
    platform::deleteBitmap(bitmap_);
    ToolkitTest::TearDown();
  }
  // A slot counts only while it has references, so a number left behind in an unused slot is not
  // mistaken for a cached picture. Null means that the number is not in the cache.
  const BitmapCacheSlot* slotOf(std::uint32_t number) {
    for (int i = 0; i < kBitmapCacheSlots; ++i)
      if (bitmapCache()[i].references > 0 && bitmapCache()[i].number == number) return &bitmapCache()[i];
    return nullptr;
  }
  SurfaceHandle surface_ = nullptr;
  BitmapHandle bitmap_ = nullptr;
};

TEST_F(SkinBitmapTest, SameNumberSharesOneSlotUntilTheLastRelease) {
  SkinBitmap first, second;
  // A return of 1 means the picture was loaded anew, 0 that an existing slot was shared.
  EXPECT_EQ(first.load(testModule(), nullptr, kBlock), 1);
  EXPECT_EQ(second.load(testModule(), nullptr, kBlock), 0);
  EXPECT_EQ(first.surface, second.surface);
  ASSERT_NE(slotOf(kBlock), nullptr);
  EXPECT_EQ(slotOf(kBlock)->references, 2);
  // Counted while both objects hold the one shared bitmap. The count must drop by exactly one, and
  // only after the second release.
  const int bitmapsBefore = portable::objectCounts().bitmaps;
  first.release();
  ASSERT_NE(slotOf(kBlock), nullptr);
  EXPECT_EQ(slotOf(kBlock)->references, 1);
  // Reading through the second object shows that the first release left the bitmap alive. The
  // expected colour is 0x102030 + 0x20 + 0x1000 = 0x103050.
  EXPECT_EQ(platform::pixel(second.surface, 2, 1), blockColour(2, 1));
  second.release();
  EXPECT_EQ(slotOf(kBlock), nullptr);
  EXPECT_EQ(portable::objectCounts().bitmaps, bitmapsBefore - 1);
}

TEST_F(SkinBitmapTest, MissingResourceGivesTheBlankSizeItsNumberEncodes) {
  struct Case {
    std::uint32_t number;
    int width, height;
  };
  // The low word gives the width and the high word the height, so 0x00050007 is 7 wide and 5 high.
  // High bits are dropped: 0xFC00 as height and 0xF800 as width both come out as 0. The test
  // module has no picture under these numbers, which is what leads to the blank.
  for (const Case& c :
       {Case{0x00050007u, 7, 5}, Case{0x03FF0001u, 1, 1023}, Case{0x000003FFu, 1023, 0}, Case{0xFC00F800u, 0, 0}}) {
    SCOPED_TRACE(c.number);
    SkinBitmap blank;
    blank.load(testModule(), nullptr, c.number);
    EXPECT_EQ(blank.width, c.width);
    EXPECT_EQ(blank.height, c.height);
    blank.release();
  }
}

TEST_F(SkinBitmapTest, FullCacheStillLoadsAndFreesWhatItCouldNotShare) {
  // Each number is different, so none of these loads can share a slot: i = 2 gives 0x00030001, a
  // blank 1 wide and 3 high. Together with the skin they ask for one slot more than there is,
  // which leaves the cache full.
  std::vector<SkinBitmap> held(kBitmapCacheSlots + 1);
  // The context's skin already holds one slot.
  for (int i = 0; i < kBitmapCacheSlots; ++i)
    held[i].load(testModule(), nullptr, 0x00010001u + static_cast<std::uint32_t>(i) * 0x10000u);
  const int bitmapsBefore = portable::objectCounts().bitmaps;
  SkinBitmap extra;
  // With no slot free the load still returns 1, but the bitmap belongs to this object alone, so
  // its release must free it at once and bring the count back.
  EXPECT_EQ(extra.load(testModule(), nullptr, kBlock), 1);
  EXPECT_EQ(slotOf(kBlock), nullptr);
  EXPECT_EQ(platform::pixel(extra.surface, 1, 0), blockColour(1, 0));
  extra.release();
  EXPECT_EQ(portable::objectCounts().bitmaps, bitmapsBefore);
  for (auto& b : held) b.release();
}

TEST_F(SkinBitmapTest, TileIsAnchoredAtTheDestinationOrigin) {
  SurfaceHandle target = canvas(40, 30, 0x123456);
  const Rect rect{13, 5, 29, 22};  // left and top not multiples of the skin's 8
  // The pattern's phase comes from the target's (0, 0), not from the rectangle's corner. Pixel
  // (13, 5) must show skin pixel (5, 5), 0x405058; a pattern starting at the corner would put skin
  // pixel (0, 0), 0x400008, there.
  registry.skin->tile(target, rect);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
      ASSERT_EQ(platform::pixel(target, x, y), inside ? skinColour(x, y) : 0x123456u) << x << "," << y;
    }
}

TEST_F(SkinBitmapTest, TileOverAnEmptyRectangleDrawsNothing) {
  SurfaceHandle target = canvas(20, 20, 0x123456);
  // First a rectangle without width, then one without height, so each dimension is tested alone.
  registry.skin->tile(target, {5, 5, 5, 15});
  registry.skin->tile(target, {5, 5, 15, 5});
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(platform::pixel(target, x, y), 0x123456u);
}

TEST_F(SkinBitmapTest, KeyedDrawingLeavesWhiteOut) {
  SurfaceHandle target = canvas(12, 12, 0x123456);
  SkinBitmap white, knob;
  white.load(testModule(), nullptr, kAllWhite);
  knob.load(testModule(), nullptr, kKnob);
  white.drawKeyed(target, 2, 2, 1, 1);
  EXPECT_EQ(platform::pixel(target, 3, 3), 0x123456u);
  knob.drawKeyed(target, 2, 3, 1, 1);                   // lands at (3, 4)
  EXPECT_EQ(platform::pixel(target, 3, 4), 0x123456u);  // white corner
  // With the picture at (3, 4), target (4, 4) is knob pixel (1, 0), beside the corner, and (7, 8)
  // is knob pixel (4, 4), the opposite white corner.
  EXPECT_EQ(platform::pixel(target, 4, 4), kKnobColour);
  EXPECT_EQ(platform::pixel(target, 5, 6), kKnobColour);
  EXPECT_EQ(platform::pixel(target, 7, 8), 0x123456u);
  knob.drawKeyedDirect(target, 0, 0);
  EXPECT_EQ(platform::pixel(target, 1, 0), kKnobColour);
  white.release();
  knob.release();
}

TEST_F(SkinBitmapTest, TransposedCopyTurnsAThreeByTwoBlockIntoTwoByThree) {
  SurfaceHandle target = canvas(8, 8, 0x123456);
  SkinBitmap block;
  block.load(testModule(), nullptr, kBlock);
  // The rectangle is given in the block's own shape, 3 by 2, but the area written is 2 by 3 from
  // the same corner. Target (2, 3) receives block pixel (2, 1).
  block.copyRectTransposed(target, {1, 1, 4, 3}, 0, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool written = x >= 1 && x < 3 && y >= 1 && y < 4;
      ASSERT_EQ(platform::pixel(target, x, y), written ? blockColour(y - 1, x - 1) : 0x123456u) << x << "," << y;
    }
  block.copyRect(target, {4, 4, 7, 6}, 0, 0);
  EXPECT_EQ(platform::pixel(target, 6, 5), blockColour(2, 1));
  block.release();
}

TEST_F(SkinBitmapTest, DrawingWithoutASurfacePaintsBlack) {
  SurfaceHandle target = canvas(6, 6, 0x123456);
  SkinBitmap empty;
  // drawKeyed takes no size from its arguments, so the object must carry one for the black area to
  // have an extent.
  empty.width = 2;
  empty.height = 2;
  empty.drawKeyed(target, 1, 1, 0, 0);
  empty.copyRect(target, {4, 4, 5, 5}, 0, 0);
  EXPECT_EQ(platform::pixel(target, 2, 2), 0u);
  EXPECT_EQ(platform::pixel(target, 4, 4), 0u);
  // Unlike the two calls above, tiling without a surface leaves the target alone. Pixel (0, 0)
  // lies outside both black areas, so it would show any change.
  empty.tile(target, {0, 0, 6, 6});
  EXPECT_EQ(platform::pixel(target, 0, 0), 0x123456u);
}

TEST_F(SkinBitmapTest, ColumnOperationsCopyKeyAndTranspose) {
  SurfaceHandle target = canvas(30, 30, 0x123456);
  SkinBitmap strip;
  strip.load(testModule(), nullptr, kStrip);
  // The arguments are first source column, target x, end source column, target y. Columns 10 to 19
  // are cell 1, whose colour is 0x404040.
  strip.copyColumns(target, 10, 0, 20, 0);
  EXPECT_EQ(platform::pixel(target, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(platform::pixel(target, 9, 9), stripColour(1));
  strip.copyColumnsKeyed(target, 20, 0, 30, 15);
  EXPECT_EQ(platform::pixel(target, 0, 15), 0x123456u);
  EXPECT_EQ(platform::pixel(target, 1, 15), stripColour(2));
  // Here 35 - 30 = 5 is the width of the area written, so k runs from 0 to 4 and (20, 0) keeps the
  // fill. Pixel (19, 9) has k = 4 and j = 9 and reads strip pixel (39, 4), in cell 3.
  strip.copyColumnsTransposed(target, 30, 15, 35, 0);  // (15 + k, j) <- (30 + j, k)
  EXPECT_EQ(platform::pixel(target, 15, 0), 0xFFFFFFu);
  EXPECT_EQ(platform::pixel(target, 19, 9), stripColour(3));
  EXPECT_EQ(platform::pixel(target, 20, 0), 0x123456u);
  strip.release();
}

}  // namespace
}  // namespace lumendrift::test
