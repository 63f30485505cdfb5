// Resources of a custom type through the seam: the test program's own resources under Wine
// (module_resources_test.rc), the same resources described for a portable module natively.
#include "platform/module_resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#if defined(_WIN32)
#include "platform/win32/windows_prelude.h"
#else
#include "platform/portable/portable_ui.h"
#endif

namespace lumendrift {
namespace {

constexpr std::uint32_t kTestType = 2000;
constexpr std::uint32_t kOtherType = 2001;
// No resource in the table has this type, so it stands for a type the module does not contain.
constexpr std::uint32_t kMissingType = 2002;

struct TestResource {
  const char* name;
  std::uint32_t type;
  const char* bytes;
};

// As module_resources_test.rc lists them: not in order.
const TestResource kResources[] = {
    {"GLOW_50", kTestType, "fifty"},      {"SKETCH_01", kTestType, "sketch"}, {"GLOW100", kTestType, "hundred"},
    {"CRAYON_SOFT", kTestType, "crayon"}, {"OTHER", kOtherType, "other"},
};

InstanceHandle testModule() {
#if defined(_WIN32)
  return reinterpret_cast<InstanceHandle>(GetModuleHandleA(nullptr));
#else
  // The module is built once, on the first call, so that later calls return the same handle;
  // collect compares against it.
  static const InstanceHandle module = [] {
    platform::portable::ModuleDescription description;
    for (const TestResource& r : kResources)
      description.resources[r.type][r.name].assign(r.bytes, r.bytes + std::strlen(r.bytes));
    return platform::portable::createModule(description);
  }();
  return module;
#endif
}

// The default limit is far above the number of resources, so a plain Visit sees every name.
struct Visit {
  std::vector<std::string> names;
  std::size_t stopAfter = 1000;
};

// The enumeration hands the parameter through untouched, and it carries the address of the
// caller's Visit. Returning false stops the enumeration: with stopAfter 2 that happens right after
// the second name is stored.
bool collect(InstanceHandle module, std::uint32_t type, const char* name, std::intptr_t parameter) {
  auto& visit = *reinterpret_cast<Visit*>(parameter);
  EXPECT_EQ(module, testModule());
  EXPECT_EQ(type, kTestType);
  visit.names.emplace_back(name);
  return visit.names.size() < visit.stopAfter;
}

std::string text(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ModuleResources, NamesComeInDirectoryOrderSortedByCharacterCode) {
  Visit all;
  EXPECT_TRUE(
      platform::enumerateResourceNames(testModule(), kTestType, collect, reinterpret_cast<std::intptr_t>(&all)));
  // "1" (0x31) sorts before "_" (0x5F).
  EXPECT_EQ(all.names, (std::vector<std::string>{"CRAYON_SOFT", "GLOW100", "GLOW_50", "SKETCH_01"}));

  // Stopping early makes the enumeration itself return false, although the names seen so far are
  // kept.
  Visit stopped{{}, 2};
  EXPECT_FALSE(
      platform::enumerateResourceNames(testModule(), kTestType, collect, reinterpret_cast<std::intptr_t>(&stopped)));
  EXPECT_EQ(stopped.names, (std::vector<std::string>{"CRAYON_SOFT", "GLOW100"}));

  // A type without resources also returns false, so false alone does not tell a stop from an
  // absence.
  Visit none;
  EXPECT_FALSE(
      platform::enumerateResourceNames(testModule(), kMissingType, collect, reinterpret_cast<std::intptr_t>(&none)));
  EXPECT_TRUE(none.names.empty());
}

TEST(ModuleResources, FoundByNameWithoutRegardToCaseSizedAndLoaded) {
  for (const TestResource& r : kResources) {
    SCOPED_TRACE(r.name);
    ResourceHandle found = platform::findResource(testModule(), r.name, r.type);
    ASSERT_NE(found, nullptr);
    // The size counts the data bytes alone: "fifty" is 5, with no closing zero.
    EXPECT_EQ(platform::resourceSize(testModule(), found), std::strlen(r.bytes));
    const std::uint8_t* bytes = platform::loadResource(testModule(), found);
    ASSERT_NE(bytes, nullptr);
    // The length is given explicitly because the portable module stores the bytes without a
    // terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), std::strlen(r.bytes)), r.bytes);
  }
  EXPECT_EQ(text(platform::resourceBytes(testModule(), "glow_50", kTestType)), "fifty");
  EXPECT_EQ(text(platform::resourceBytes(testModule(), "Crayon_Soft", kTestType)), "crayon");
}

// The misses are a name that is only the beginning of another, names that exist under a different
// type, and a type that is absent. Name and type must both match.
TEST(ModuleResources, MissingResourcesAreNone) {
  const struct {
    const char* name;
    std::uint32_t type;
  } missing[] = {{"GLOW_5", kTestType}, {"OTHER", kTestType}, {"GLOW_50", kOtherType}, {"GLOW_50", kMissingType}};
  for (const auto& m : missing) {
    EXPECT_EQ(platform::findResource(testModule(), m.name, m.type), nullptr) << m.name << " " << m.type;
    EXPECT_TRUE(platform::resourceBytes(testModule(), m.name, m.type).empty());
  }
  // A null handle, as findResource returns for a missing name, is accepted and gives size 0 and no
  // data.
  EXPECT_EQ(platform::resourceSize(testModule(), nullptr), 0u);
  EXPECT_EQ(platform::loadResource(testModule(), nullptr), nullptr);
}

}  // namespace
}  // namespace lumendrift
