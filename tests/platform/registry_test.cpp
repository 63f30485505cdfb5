// The registry seam's rules, checked against the portable store natively and against the
// platform's registry (Wine's) in the Windows builds: the same expectations hold for both.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "registry_test_support.h"

namespace lumendrift {
namespace {

// Each test starts and ends with a fresh registry and works through key_, opened with full access
// to the test key.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::useFreshRegistry();
    ASSERT_EQ(registryCreateKey(registryRoot(RegistryRoot::currentUser), kTestKey, KEY_ALL_ACCESS, &key_),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    // TearDown also runs when SetUp failed to create the key, and then there is nothing to close.
    if (key_ != nullptr) registryCloseKey(key_);
    testing::useFreshRegistry();
  }

  // The size is that of the string without its terminator, so a test that wants the zero stored
  // must include it in the data.
  void set(const char* name, const std::string& data, uint32_t type = REG_BINARY) {
    ASSERT_EQ(registrySetValue(key_, name, type, reinterpret_cast<const uint8_t*>(data.data()),
                               static_cast<uint32_t>(data.size())),
              ERROR_SUCCESS);
  }

  // Only ERROR_NO_MORE_ITEMS is a proper end. Any other failure is reported and also ends the
  // loop, which would otherwise go on with the next index for ever.
  std::vector<std::string> valueNames() {
    std::vector<std::string> names;
    for (uint32_t i = 0;; ++i) {
      char name[256];
      uint32_t size = sizeof name;
      const int32_t status = registryEnumValue(key_, i, name, &size, nullptr, nullptr, nullptr);
      if (status == ERROR_NO_MORE_ITEMS) break;
      EXPECT_EQ(status, ERROR_SUCCESS);
      if (status != ERROR_SUCCESS) break;
      names.emplace_back(name, size);
    }
    return names;
  }

  static constexpr const char* kTestKey = testing::kRegistryTestKey;
  RegistryKey key_ = nullptr;
};

TEST_F(RegistryTest, ValuesAreReadBackWithTheirTypeAndSizeUnderTheBufferRules) {
  set("Last Used", std::string("\x01\x02\x03\x04\x05", 5));
  set("PluginsDir", std::string("C:\\Plug-ins\\", 13), REG_SZ);

  uint32_t type = 0;
  uint32_t size = 0;
  // Without a data buffer the call succeeds and reports the size, which is how a caller learns how
  // much to allocate.
  ASSERT_EQ(registryQueryValue(key_, "Last Used", &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 5u);

  uint8_t small[4] = {9, 9, 9, 9};
  size = sizeof small;
  EXPECT_EQ(registryQueryValue(key_, "Last Used", nullptr, small, &size), ERROR_MORE_DATA);
  // Even when the 4-byte buffer is too small, the size comes back as the 5 bytes needed.
  EXPECT_EQ(size, 5u);

  uint8_t exact[5] = {};
  size = sizeof exact;
  ASSERT_EQ(registryQueryValue(key_, "Last Used", nullptr, exact, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::memcmp(exact, "\x01\x02\x03\x04\x05", 5), 0);

  char text[64] = {};
  size = sizeof text;
  ASSERT_EQ(registryQueryValue(key_, "PluginsDir", &type, reinterpret_cast<uint8_t*>(text), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // Twelve characters and the stored terminating zero make 13.
  EXPECT_EQ(size, 13u);
  EXPECT_STREQ(text, "C:\\Plug-ins\\");

  EXPECT_EQ(registryQueryValue(key_, "Missing", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegistryKey missing = nullptr;
  EXPECT_EQ(registryOpenKey(key_, "No\\Such\\Key", KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
}

// Which stable order is the platform's own (creation order on Windows, by name under Wine);
// both keep a value that is written again in its place.
TEST_F(RegistryTest, EnumerationKeepsAnOverwrittenValueInItsPlace) {
  set("Gamma", "3");
  set("Alpha", "1");
  set("Beta", "2");
  // The order is recorded and not spelled out, because it differs between the platforms; only its
  // stability is tested.
  const std::vector<std::string> order = valueNames();
  ASSERT_EQ(order.size(), 3u);
  set("Gamma", "a longer value than before");
  set("Alpha", "");
  EXPECT_EQ(valueNames(), order);

  ASSERT_EQ(registryDeleteValue(key_, "Beta"), ERROR_SUCCESS);
  std::vector<std::string> withoutBeta = order;
  std::erase(withoutBeta, "Beta");
  EXPECT_EQ(valueNames(), withoutBeta);

  char name[16];
  uint32_t nameSize = sizeof name;
  uint8_t data[64];
  uint32_t dataSize = sizeof data;
  uint32_t type = 0;
  // With "Beta" gone, "Gamma" is at 0 in creation order and at 1 by name, so its index is looked
  // up.
  const auto gamma = static_cast<uint32_t>(withoutBeta[0] == "Gamma" ? 0 : 1);
  ASSERT_EQ(registryEnumValue(key_, gamma, name, &nameSize, &type, data, &dataSize), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), dataSize), "a longer value than before");
  // The call above replaced the capacity with the length of "Gamma", 5, so it has to be restored.
  nameSize = sizeof name;
  EXPECT_EQ(registryEnumValue(key_, 2, name, &nameSize, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

// The value's name has 16 characters and needs 17 bytes with its zero; its data fills 64 bytes
// exactly. The cases fall one byte short on either side of the pair that fits.
TEST_F(RegistryTest, EnumerationRefusesNamesAndDataLargerThanTheBuffers) {
  set("Sixteen chars ab", std::string(64, 'x'));
  char name[32];
  uint8_t data[64];
  struct Case {
    uint32_t nameSize, dataSize;
    int32_t status;
  } cases[] = {
      {16, 64, ERROR_MORE_DATA},  // no room for the terminating zero
      {17, 64, ERROR_SUCCESS},
      {17, 63, ERROR_MORE_DATA},
  };
  for (const Case& c : cases) {
    // The call writes to both sizes, so it gets copies and the case stays intact for the failure
    // message.
    uint32_t nameSize = c.nameSize;
    uint32_t dataSize = c.dataSize;
    EXPECT_EQ(registryEnumValue(key_, 0, name, &nameSize, nullptr, data, &dataSize), c.status)
        << c.nameSize << " " << c.dataSize;
    if (c.status == ERROR_SUCCESS) {
      // The length that comes back leaves out the zero, although the capacity passed in had to
      // include it.
      EXPECT_EQ(nameSize, 16u);
      EXPECT_STREQ(name, "Sixteen chars ab");
    }
  }
}

TEST_F(RegistryTest, NamesIgnoreCase) {
  set("Last Used", "first");
  set("LAST USED", "second");
  // The second write finds the existing value: its data is replaced, while the name keeps its
  // first spelling.
  EXPECT_EQ(valueNames(), (std::vector<std::string>{"Last Used"}));
  uint8_t data[16] = {};
  uint32_t size = sizeof data;
  ASSERT_EQ(registryQueryValue(key_, "last used", nullptr, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "second");

  std::string upper = kTestKey;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  RegistryKey again = nullptr;
  // Key paths ignore case too, so the upper-cased path must lead to the same key and its value.
  ASSERT_EQ(registryOpenKey(registryRoot(RegistryRoot::currentUser), upper.c_str(), KEY_READ, &again), ERROR_SUCCESS);
  size = sizeof data;
  EXPECT_EQ(registryQueryValue(again, "Last Used", nullptr, data, &size), ERROR_SUCCESS);
  registryCloseKey(again);
}

// The order ignores case: by plain character code "Gamma_2" would come before "beta". "gamma"
// precedes "Gamma_2" because it is the shorter name with the same beginning.
TEST_F(RegistryTest, SubkeysEnumerateByName) {
  for (const char* name : {"beta", "Alpha", "Gamma_2", "gamma"}) {
    RegistryKey child = nullptr;
    ASSERT_EQ(registryCreateKey(key_, name, KEY_ALL_ACCESS, &child), ERROR_SUCCESS);
    registryCloseKey(child);
  }
  std::vector<std::string> names;
  for (uint32_t i = 0;; ++i) {
    char name[64];
    uint32_t size = sizeof name;
    const int32_t status = registryEnumKey(key_, i, name, &size);
    if (status != ERROR_SUCCESS) {
      EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
      break;
    }
    names.emplace_back(name, size);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma", "Gamma_2"}));
}

TEST_F(RegistryTest, AKeyOpenedForReadingCannotBeWritten) {
  set("Kept", "value");
  RegistryKey reading = nullptr;
  ASSERT_EQ(registryOpenKey(registryRoot(RegistryRoot::currentUser), kTestKey, KEY_READ, &reading), ERROR_SUCCESS);
  const uint8_t byte = 1;
  // The access asked for at opening binds the handle, even though key_ has full access to the same
  // key at this moment.
  EXPECT_EQ(registrySetValue(reading, "New", REG_BINARY, &byte, 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(registryDeleteValue(reading, "Kept"), ERROR_ACCESS_DENIED);
  registryCloseKey(reading);
  EXPECT_EQ(valueNames(), (std::vector<std::string>{"Kept"}));
  // With write access the same call gets as far as looking for the value, so a missing one is
  // reported as not found and not as denied.
  EXPECT_EQ(registryDeleteValue(key_, "Missing"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, TheDefaultValueHasTheEmptyName) {
  set(nullptr, "default");
  uint32_t size = 0;
  // The value was set with a null name and is found under the empty one, so both mean the same
  // value; its 7 bytes are "default" without a zero.
  EXPECT_EQ(registryQueryValue(key_, "", nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 7u);
}

}  // namespace
}  // namespace lumendrift
