// The about box through the portable backend: it opens over its owner on the skin with the
// product's lines, and a click, Enter or Escape closes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "artwork/portable_artwork.h"
#include "dialog/about_box.h"
#include "platform/portable/portable_ui.h"
#include "platform/ui_constants.h"
#include "platform/window.h"

namespace lumendrift::test {
namespace {

namespace portable = platform::portable;

constexpr WParam kReturnKey = 0x0D;
constexpr WParam kEscapeKey = 0x1B;

InstanceHandle aboutModule() {
  static const InstanceHandle module = [] {
    portable::ModuleDescription description = pluginArtworkModule();
    description.fileName = "C:\\Plug-ins\\Lumendrift.8bf";
    description.dialogs[kAboutTemplateName] = aboutBoxTemplate();
    return portable::createModule(description);
  }();
  return module;
}

// What the box showed, and how many driver turns it took to close.
struct Seen {
  WindowHandle owner = nullptr;
  Rect client;
  Rect window;
  portable::Picture picture;
  int turns = 0;
};

// Runs the box; at the first idle turn it posts `closing` (and at later turns nothing more).
Seen runBox(WindowHandle owner, const std::vector<platform::Message>& closing, bool& shown) {
  Seen seen;
  portable::setDialogDriver([&](WindowHandle dialog) {
    if (++seen.turns > 1) return false;  // still open after the messages: the backend cancels it
    seen.owner = portable::windowOwner(dialog);
    seen.client = platform::clientRect(dialog);
    seen.window = platform::windowRect(dialog);
    seen.picture = portable::windowPicture(dialog);
    for (const platform::Message& m : closing) platform::postMessage(dialog, m.message, m.wParam, m.lParam);
    return true;
  });
  shown = showAboutBox(aboutModule(), owner);
  portable::setDialogDriver(nullptr);
  return seen;
}

TEST(AboutBox, OpensOverItsOwnerOnTheSkinWithTheProductsLines) {
  portable::setScreenSize(1280, 1024);
  WindowHandle host = portable::createTestWindow(640, 480);
  bool shown = false;
  const Seen seen = runBox(host, {{nullptr, WM_KEYDOWN, kEscapeKey, 0}}, shown);
  portable::destroyWindow(host);
  ASSERT_TRUE(shown);
  EXPECT_EQ(seen.owner, host);
  EXPECT_EQ(seen.client, (Rect{0, 0, kAboutWidth, kAboutHeight}));
  // Centred on the screen, frame included.
  EXPECT_NEAR(seen.window.left + seen.window.right, 1280, 1);
  EXPECT_NEAR(seen.window.top + seen.window.bottom, 1024, 1);

  portable::Picture skin;
  ASSERT_TRUE(pluginArtworkModule().bitmaps(117, skin));
  ASSERT_EQ(seen.picture.width, kAboutWidth);
  // Right of the texts the box shows the skin, tiled from the client's corner; the name's line
  // has text on it.
  for (int y : {4, 70, 140}) EXPECT_EQ(seen.picture.at(kAboutWidth - 6, y), skin.at(kAboutWidth - 6, y)) << y;
  int textPixels = 0;
  for (int y = 18; y < 46; ++y)
    for (int x = 20; x < 160; ++x) textPixels += seen.picture.at(x, y) != skin.at(x, y);
  EXPECT_GT(textPixels, 100);

  EXPECT_STREQ(aboutLine(0), "Lumendrift");
  const std::string version = aboutLine(1);
  EXPECT_NE(version.find("1.71"), std::string::npos);
  EXPECT_NE(version.find(sizeof(void*) == 8 ? "64-bit" : "32-bit"), std::string::npos);
  EXPECT_NE(std::string(aboutLine(2)).find("kestborn"), std::string::npos);
}

TEST(AboutBox, AClickEnterOrEscapeClosesIt) {
  struct Case {
    const char* name;
    std::vector<platform::Message> closing;
  };
  const LParam inside = packPoint(150, 100);
  const std::vector<Case> cases = {
      {"click", {{nullptr, WM_LBUTTONDOWN, MK_LBUTTON, inside}, {nullptr, WM_LBUTTONUP, 0, inside}}},
      {"right click", {{nullptr, WM_RBUTTONDOWN, MK_RBUTTON, inside}, {nullptr, WM_RBUTTONUP, 0, inside}}},
      {"Enter", {{nullptr, WM_KEYDOWN, kReturnKey, 0}}},
      {"Escape", {{nullptr, WM_KEYDOWN, kEscapeKey, 0}}},
  };
  for (const Case& c : cases) {
    bool shown = false;
    const Seen seen = runBox(nullptr, c.closing, shown);
    EXPECT_TRUE(shown) << c.name;
    EXPECT_EQ(seen.turns, 1) << c.name << ": the box stayed open";
    EXPECT_EQ(seen.owner, nullptr) << c.name;
  }
}

// A release whose press began outside the box (the host's menu item) leaves it open.
TEST(AboutBox, AReleaseWithoutAPressInsideLeavesItOpen) {
  bool shown = false;
  const Seen seen = runBox(nullptr, {{nullptr, WM_LBUTTONUP, 0, packPoint(150, 100)}}, shown);
  EXPECT_TRUE(shown);
  EXPECT_EQ(seen.turns, 2);
}

TEST(AboutBox, AModuleWithoutTheTemplateShowsNothing) {
  portable::ModuleDescription bare;
  bare.fileName = "bare.8bf";
  int turns = 0;
  portable::setDialogDriver([&turns](WindowHandle) { return ++turns, false; });
  EXPECT_FALSE(showAboutBox(portable::createModule(bare), nullptr));
  portable::setDialogDriver(nullptr);
  EXPECT_EQ(turns, 0);
}

}  // namespace
}  // namespace lumendrift::test
