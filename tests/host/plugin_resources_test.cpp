// The property list and the terminology, byte for byte, as the host reads them from the plug-in.
#include <gtest/gtest.h>

#include "expected_resources.h"
#include "plugin_under_test.h"

namespace lumendrift::testing {
namespace {

TEST(PluginResources, ThePropertyListIsByteForByteTheDescribedOne) {
  const std::vector<uint8_t> pipl = pluginResource("PIPL", 16000);
  EXPECT_EQ(pipl, expectedPropertyList(entryProperty(), LUMENDRIFT_PLUGIN_DOMAIN));
  EXPECT_EQ(pluginEntryName(), "ENTRYPOINT");
  // One entry property only: a 32-bit file must not name an entry for 64-bit hosts.
  EXPECT_EQ(propertyText(pipl, std::string_view(entryProperty()) == "8664" ? "wx86" : "8664"), "");
}

TEST(PluginResources, TheTerminologyIsByteForByteTheDescribedOne) {
  const std::vector<uint8_t> aete = pluginResource("AETE", 16000);
  EXPECT_EQ(aete, expectedTerminology());
  // Parameter keys 10 to 15 end in punctuation, stored reversed: "?0kk" is 'kk0?'.
  const std::string text(aete.begin(), aete.end());
  EXPECT_NE(text.find(":0kk"), std::string::npos);
  EXPECT_NE(text.find("?0kk"), std::string::npos);
}

}  // namespace
}  // namespace lumendrift::testing
