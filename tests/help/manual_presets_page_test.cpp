// The manual's presets page as this build wrote it: every built-in preset of the table has its
// picture and one row of values, in the table's order, and each row gives the numbers the
// dialog's controls show for the preset (Diffusion, Brightness, Saturation and Scale count from
// their middle, Depth from its first quarter, the other sliders from their left end). The two
// pictures of the dialogs are there too, at the dialogs' sizes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "effect/effect_settings.h"
#include "presets/builtin_presets.h"

#ifndef LUMENDRIFT_MANUAL_DIR
#error "LUMENDRIFT_MANUAL_DIR names the folder of the built manual"
#endif

namespace lumendrift {
namespace {

namespace fs = std::filesystem;

const fs::path kManual = LUMENDRIFT_MANUAL_DIR;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The cells of the value table's row of the preset, as the page writes them; empty when the page
// has no such row.
std::vector<std::string> rowOf(const std::string& page, std::string_view name) {
  const std::string start = "<tr><td class=\"name\">" + std::string(name) + "</td>";
  const std::size_t at = page.find(start);
  if (at == std::string::npos) return {};
  const std::string row = page.substr(at, page.find("</tr>", at) - at);
  // Each cell is <td ...>text</td>, its text without markup.
  std::vector<std::string> cells;
  for (std::size_t open = row.find("<td"); open != std::string::npos; open = row.find("<td", open + 1)) {
    const std::size_t textStart = row.find('>', open);
    const std::size_t textEnd = row.find("</td>", textStart);
    if (textStart == std::string::npos || textEnd == std::string::npos) break;
    cells.push_back(row.substr(textStart + 1, textEnd - textStart - 1));
  }
  return cells;
}

// A number as the page writes it.
std::string shown(int value) { return value < 0 ? "&minus;" + std::to_string(-value) : std::to_string(value); }

// What the dialog shows for a field's stored value.
std::string shownField(int field, int value) {
  switch (field) {
    case saturation:
    case brightness:
    case scale:
    case diffusion1:
    case diffusion2:
      return shown(value - 50);
    case depth1:
    case depth2:
      return shown(value - 25);
    case lineMode1:
    case lineMode2:
      return value == 0 ? "light" : "dark";
    case colorizeMode:
      return value == 0 ? "grey" : value == 2 ? "half" : "full";
    default:
      return shown(value);
  }
}

// The page's columns after the name, by field.
const int kColumns[] = {colorizeMode, lineMode1,  sharpness1, lineWidth1, radius1, diffusion1, depth1,     lineMode2,
                        sharpness2,   lineWidth2, radius2,    diffusion2, depth2,  brightness, saturation, scale};

bool previewAlwaysOn() {
  for (const BuiltinPreset& preset : builtinPresets())
    if (preset.values[preview] != 2) return false;
  return true;
}

TEST(ManualPresetsPage, EveryBuiltinPresetHasItsPictureAndItsRowInTheTablesOrder) {
  const std::string page = fileText(kManual / "presets.html");
  ASSERT_FALSE(page.empty()) << kManual / "presets.html";
  // The Preview switch has a column only when some preset leaves it off.
  const bool alwaysOn = previewAlwaysOn();
  std::size_t lastRow = 0, lastPicture = 0;
  for (const BuiltinPreset& preset : builtinPresets()) {
    SCOPED_TRACE(std::string(preset.displayName));
    const std::string picture = "pictures/presets/" + lowerCase(preset.resourceName) + ".png";
    const std::size_t pictureAt = page.find("<img src=\"" + picture + "\" alt=\"" + std::string(preset.displayName));
    ASSERT_NE(pictureAt, std::string::npos) << picture;
    EXPECT_GT(pictureAt, lastPicture);
    lastPicture = pictureAt;
    EXPECT_TRUE(fs::is_regular_file(kManual / picture)) << kManual / picture;

    const std::vector<std::string> cells = rowOf(page, preset.displayName);
    ASSERT_EQ(cells.size(), 1 + std::size(kColumns) + (alwaysOn ? 0 : 1)) << "no row, or not one cell per control";
    const std::size_t rowAt = page.find("<td class=\"name\">" + std::string(preset.displayName) + "</td>");
    EXPECT_GT(rowAt, lastRow);
    lastRow = rowAt;
    for (std::size_t i = 0; i < std::size(kColumns); ++i)
      EXPECT_EQ(cells[i + 1], shownField(kColumns[i], preset.values[kColumns[i]])) << fieldName(kColumns[i]);
    if (!alwaysOn) {
      EXPECT_EQ(cells.back(), preset.values[preview] == 0 ? "off" : "on");
    }
  }
  EXPECT_EQ(page.find("Every built-in preset switches the <b>Preview</b> on.") != std::string::npos, alwaysOn);
}

TEST(ManualPresetsPage, TheTableHasOneRowPerBuiltinPresetAndNoOther) {
  const std::string page = fileText(kManual / "presets.html");
  std::size_t rows = 0;
  for (std::size_t at = page.find("<td class=\"name\">"); at != std::string::npos;
       at = page.find("<td class=\"name\">", at + 1))
    ++rows;
  EXPECT_EQ(rows, builtinPresets().size());
  EXPECT_EQ(page.find("<!-- built-in presets:"), std::string::npos) << "a marker line was left on the page";
}

// Width and height from a PNG file's header.
bool pngSize(const fs::path& path, std::uint32_t& width, std::uint32_t& height) {
  const std::string bytes = fileText(path);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) return false;
  auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  width = word(16);
  height = word(20);
  return true;
}

TEST(ManualPresetsPage, TheDialogsArePicturedAtTheirSizes) {
  std::uint32_t width = 0, height = 0;
  ASSERT_TRUE(pngSize(kManual / "pictures/filter_dialog.png", width, height));
  EXPECT_EQ(width, 905u);
  EXPECT_EQ(height, 643u);
  ASSERT_TRUE(pngSize(kManual / "pictures/save_dialog.png", width, height));
  EXPECT_EQ(width, 216u);
  EXPECT_EQ(height, 79u);
  for (std::string_view name : {"sample", "presets/neon_light"}) {
    ASSERT_TRUE(pngSize(kManual / ("pictures/" + std::string(name) + ".png"), width, height)) << name;
    EXPECT_EQ(width, 600u) << name;
    EXPECT_EQ(height, 400u) << name;
  }
}

}  // namespace
}  // namespace lumendrift
