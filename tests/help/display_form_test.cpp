// The display form of resource names and its reverse for the built-in presets.
#include "help/display_form.h"

#include <gtest/gtest.h>

#include <string>

#include "presets/builtin_presets.h"

namespace lumendrift {
namespace {

std::string displayed(std::string name) {
  name.resize(kDisplayTextCapacity, '\0');
  return displayForm(name.data());
}

std::string resourceName(std::string text) {
  text.resize(kDisplayTextCapacity, '\0');
  return resourceNameOf(text.data());
}

struct Example {
  const char* name;
  const char* shown;
};

// The names the system shows, each stable under a second pass.
constexpr Example kShownNames[] = {
    {"LUMENDRIFT.CHM", "Lumendrift.chm"},
    {"LUMENDRIFT.8BF", "Lumendrift.8bf"},
    {"LUMENDRIFT(X64).8BF", "Lumendrift(X64).8bf"},
    {"CRAYON_SOFT", "Crayon Soft"},
    {"SKETCH_01", "Sketch 01"},
    {"GLOW100", "Glow100"},
    {"GLOW_50", "Glow 50"},
    {"NEON_LIGHT", "Neon Light"},
    {"UNSHARP_MASK", "Unsharp Mask"},
    {"O'NEIL_ROAD", "O'neil Road"},
};

TEST(DisplayForm, ShowsResourceNamesAsListAndFileNamesStably) {
  for (const Example& example : kShownNames) {
    SCOPED_TRACE(example.name);
    EXPECT_EQ(displayed(example.name), example.shown);
    EXPECT_EQ(displayed(example.shown), example.shown);
  }
}

TEST(DisplayForm, JoinsAtDoubleUnderscoresDropsColonsAndLeavesTheLastCharacter) {
  constexpr Example kRules[] = {
      {"BLUE__SKY", "BlueSky"},  // the second word starts with a capital
      {"TIME:OUT", "Timeout"},   // the character that moves up keeps its case
      {"A:B:C", "Abc"},
      {"LAST_", "Last_"},  // the last character is never examined
      {"TWO__", "Two"},    // a join at the very end leaves nothing to capitalise
      {"__X", "X"},
      {"1ST_2ND", "1St 2Nd"},  // after a digit comes a capital
      {"8TH_AVE", "8th Ave"},  // but not after an 8
      {"", ""},
      {"Q", "Q"},
  };
  for (const Example& example : kRules) EXPECT_EQ(displayed(example.name), example.shown) << example.name;
}

#if !defined(_WIN32)
// Letters are the narrow character set's (Windows-1252 here; under Wine its code page decides):
// an accented letter keeps the next character small, a sign above 0x7F does not.
TEST(DisplayForm, LettersAboveAsciiAreLetters) { EXPECT_EQ(displayed("\xC9TE_\xD7X"), "\xC9te \xD7X"); }
#endif

TEST(DisplayForm, ReversesToTheResourceNameOfEveryBuiltInPreset) {
  for (const BuiltinPreset& preset : builtinPresets()) {
    SCOPED_TRACE(preset.resourceName);
    EXPECT_EQ(displayed(std::string(preset.resourceName)), preset.displayName);
    EXPECT_EQ(resourceName(std::string(preset.displayName)), preset.resourceName);
  }
  // Only a blank at the very end stays a blank.
  EXPECT_EQ(resourceName("Save user preset "), "SAVE_USER_PRESET ");
  EXPECT_EQ(resourceName(" Lead"), "_LEAD");
}

TEST(DisplayForm, CutsTextsAtTheirCapacity) {
  const std::string longName(kDisplayTextCapacity + 20, 'A');
  std::string text = longName;
  EXPECT_EQ(std::string(displayForm(text.data())), "A" + std::string(kDisplayTextCapacity - 2, 'a'));
  text = longName;
  EXPECT_EQ(std::string(resourceNameOf(text.data())).size(), kDisplayTextCapacity - 1);
}

}  // namespace
}  // namespace lumendrift
