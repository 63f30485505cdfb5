// Random sequences of registry calls against the portable store (in a private database, each
// input in an empty key of its own) and against a small model of the platform's rules kept
// here: every status, size, name and byte must agree. Names come from a few letters in both
// cases and backslashes, so that case folding, nesting and bad paths meet often.
#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/portable/registry_store.h"
#include "platform/registry.h"

namespace {

using namespace lumendrift;

std::string folded(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

struct ModelValue {
  std::string name;  // as first written
  uint32_t type;
  std::vector<uint8_t> data;
};

struct ModelKey {
  std::string name;                                           // as created
  std::map<std::string, std::unique_ptr<ModelKey>> children;  // by upper-cased name
  std::vector<ModelValue> values;                             // in the order they were first written

  ModelValue* value(const std::string& name) {
    for (ModelValue& v : values)
      if (folded(v.name) == folded(name)) return &v;
    return nullptr;
  }
};

struct OpenKey {
  RegistryKey real = nullptr;
  ModelKey* model = nullptr;
  uint32_t access = 0;
};

// Splits "A\B\" into its names as the platform does; false for an empty name.
bool splitPath(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  size_t start = 0;
  while (start < path.size()) {
    const size_t slash = path.find('\\', start);
    const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (name.empty()) return false;
    names.push_back(name);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

class Session {
 public:
  // `root` is an empty key, open with every right, that the session closes at its end.
  Session(FuzzedDataProvider& input, RegistryKey root) : input_(input) { slots_[0] = {root, &root_, KEY_ALL_ACCESS}; }
  ~Session() {
    for (size_t n = 0; n < slots_.size(); ++n) closeSlot(n);
  }

  void step() {
    switch (input_.ConsumeIntegralInRange(0, 7)) {
      case 0:
        openOrCreate(true);
        break;
      case 1:
        openOrCreate(false);
        break;
      case 2:
        closeSlot(input_.ConsumeIntegralInRange<size_t>(1, slots_.size() - 1));
        break;
      case 3:
        setValue();
        break;
      case 4:
        queryValue();
        break;
      case 5:
        enumValue();
        break;
      case 6:
        enumKey();
        break;
      default:
        deleteValue();
        break;
    }
  }

 private:
  std::string name(size_t longest) {
    static constexpr char kLetters[] = {'a', 'A', 'b', 'B', '\\', 'c'};
    std::string text(input_.ConsumeIntegralInRange<size_t>(0, longest), 'a');
    for (char& c : text) c = input_.PickValueInArray(kLetters);
    return text;
  }
  OpenKey& pickSlot() { return slots_[input_.ConsumeIntegralInRange<size_t>(0, slots_.size() - 1)]; }
  uint32_t access() {
    static constexpr uint32_t kRights[] = {KEY_READ, KEY_WRITE, KEY_ALL_ACCESS, KEY_QUERY_VALUE, KEY_SET_VALUE};
    return input_.PickValueInArray(kRights);
  }
  int32_t expectKey(const OpenKey& key, uint32_t rights) const {
    if (key.real == nullptr) return ERROR_INVALID_HANDLE;
    return (key.access & rights) == rights ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  }

  void closeSlot(size_t n) {
    if (slots_[n].real == nullptr) return;
    FUZZ_CHECK(registryCloseKey(slots_[n].real) == ERROR_SUCCESS);
    slots_[n] = {};
  }

  void openOrCreate(bool create) {
    const OpenKey parent = pickSlot();
    const std::string path = name(9);
    const uint32_t rights = access();
    const size_t target = input_.ConsumeIntegralInRange<size_t>(1, slots_.size() - 1);

    RegistryKey opened = nullptr;
    const int32_t status = create ? registryCreateKey(parent.real, path.c_str(), rights, &opened)
                                  : registryOpenKey(parent.real, path.c_str(), rights, &opened);
    int32_t expected = ERROR_SUCCESS;
    ModelKey* key = parent.model;
    std::vector<std::string> names;
    if (parent.real == nullptr) {
      expected = ERROR_INVALID_HANDLE;
    } else if (!splitPath(path, names)) {
      expected = ERROR_BAD_PATHNAME;
    } else {
      size_t found = 0;
      for (; found < names.size(); ++found) {
        auto child = key->children.find(folded(names[found]));
        if (child == key->children.end()) break;
        key = child->second.get();
      }
      if (found < names.size()) {
        if (!create) {
          expected = ERROR_FILE_NOT_FOUND;
        } else if ((parent.access & KEY_CREATE_SUB_KEY) == 0) {
          expected = ERROR_ACCESS_DENIED;
        } else {
          for (; found < names.size(); ++found) {
            auto child = std::make_unique<ModelKey>();
            child->name = names[found];
            key = (key->children[folded(names[found])] = std::move(child)).get();
          }
        }
      }
    }
    FUZZ_CHECK(status == expected);
    FUZZ_CHECK((opened != nullptr) == (status == ERROR_SUCCESS));
    // The key it replaces may have been the parent: closed only now.
    if (status == ERROR_SUCCESS) {
      closeSlot(target);
      slots_[target] = {opened, key, rights};
    }
  }

  void setValue() {
    OpenKey& key = pickSlot();
    const std::string valueName = name(4);
    const auto type = input_.ConsumeIntegralInRange<uint32_t>(0, 11);
    const std::vector<uint8_t> data = input_.ConsumeBytes<uint8_t>(input_.ConsumeIntegralInRange(0, 70));
    const int32_t status =
        registrySetValue(key.real, valueName.c_str(), type, data.data(), static_cast<uint32_t>(data.size()));
    const int32_t expected = expectKey(key, KEY_SET_VALUE);
    FUZZ_CHECK(status == expected);
    if (status != ERROR_SUCCESS) return;
    if (ModelValue* value = key.model->value(valueName)) {
      value->type = type;
      value->data = data;
    } else {
      key.model->values.push_back({valueName, type, data});
    }
  }

  // The platform's buffer rules for a value's type and data, compared with the store's answer.
  void compareData(const ModelValue& value, uint32_t type, const std::vector<uint8_t>& buffer, bool withData,
                   bool withSize, uint32_t size, uint32_t given, int32_t status) {
    if (withData && !withSize) {
      FUZZ_CHECK(status == ERROR_INVALID_PARAMETER);
      return;
    }
    FUZZ_CHECK(type == value.type);
    if (!withSize) {
      FUZZ_CHECK(status == ERROR_SUCCESS);
      return;
    }
    FUZZ_CHECK(size == value.data.size());
    if (withData && given < value.data.size()) {
      FUZZ_CHECK(status == ERROR_MORE_DATA);
      return;
    }
    FUZZ_CHECK(status == ERROR_SUCCESS);
    if (withData) FUZZ_CHECK(std::equal(value.data.begin(), value.data.end(), buffer.begin()));
  }

  struct DataRequest {
    bool withData, withSize;
    uint32_t given;
    std::vector<uint8_t> buffer;
  };
  DataRequest dataRequest() {
    DataRequest request{input_.ConsumeBool(), input_.ConsumeBool(), input_.ConsumeIntegralInRange<uint32_t>(0, 80), {}};
    request.buffer.assign(request.given + 1, 0xEE);
    return request;
  }

  void queryValue() {
    OpenKey& key = pickSlot();
    const std::string valueName = name(4);
    DataRequest request = dataRequest();
    uint32_t type = 0xFFFF;
    uint32_t size = request.given;
    const int32_t status =
        registryQueryValue(key.real, valueName.c_str(), &type, request.withData ? request.buffer.data() : nullptr,
                           request.withSize ? &size : nullptr);
    if (const int32_t keyStatus = expectKey(key, KEY_QUERY_VALUE); keyStatus != ERROR_SUCCESS) {
      FUZZ_CHECK(status == keyStatus);
      return;
    }
    const ModelValue* value = key.model->value(valueName);
    if (value == nullptr) {
      FUZZ_CHECK(status == ERROR_FILE_NOT_FOUND);
      return;
    }
    compareData(*value, type, request.buffer, request.withData, request.withSize, size, request.given, status);
  }

  void enumValue() {
    OpenKey& key = pickSlot();
    const auto index = input_.ConsumeIntegralInRange<uint32_t>(0, 6);
    const auto nameGiven = input_.ConsumeIntegralInRange<uint32_t>(0, 6);
    std::vector<char> nameBuffer(nameGiven + 1, 'x');
    uint32_t nameSize = nameGiven;
    DataRequest request = dataRequest();
    uint32_t type = 0xFFFF;
    uint32_t size = request.given;
    const int32_t status =
        registryEnumValue(key.real, index, nameBuffer.data(), &nameSize, &type,
                          request.withData ? request.buffer.data() : nullptr, request.withSize ? &size : nullptr);
    if (const int32_t keyStatus = expectKey(key, KEY_QUERY_VALUE); keyStatus != ERROR_SUCCESS) {
      FUZZ_CHECK(status == keyStatus);
      return;
    }
    if (index >= key.model->values.size()) {
      FUZZ_CHECK(status == ERROR_NO_MORE_ITEMS);
      return;
    }
    const ModelValue& value = key.model->values[index];
    if (value.name.size() >= nameGiven) {
      FUZZ_CHECK(status == ERROR_MORE_DATA);
      return;
    }
    FUZZ_CHECK(nameSize == value.name.size() && std::string(nameBuffer.data()) == value.name);
    compareData(value, type, request.buffer, request.withData, request.withSize, size, request.given, status);
  }

  void enumKey() {
    OpenKey& key = pickSlot();
    const auto index = input_.ConsumeIntegralInRange<uint32_t>(0, 6);
    const auto nameGiven = input_.ConsumeIntegralInRange<uint32_t>(0, 8);
    std::vector<char> nameBuffer(nameGiven + 1, 'x');
    uint32_t nameSize = nameGiven;
    const int32_t status = registryEnumKey(key.real, index, nameBuffer.data(), &nameSize);
    if (const int32_t keyStatus = expectKey(key, KEY_ENUMERATE_SUB_KEYS); keyStatus != ERROR_SUCCESS) {
      FUZZ_CHECK(status == keyStatus);
      return;
    }
    if (index >= key.model->children.size()) {
      FUZZ_CHECK(status == ERROR_NO_MORE_ITEMS);
      return;
    }
    // Subkeys come by their upper-cased names, which is the model's map order.
    const ModelKey& child = *std::next(key.model->children.begin(), index)->second;
    if (child.name.size() >= nameGiven) {
      FUZZ_CHECK(status == ERROR_MORE_DATA);
      return;
    }
    FUZZ_CHECK(status == ERROR_SUCCESS && nameSize == child.name.size() &&
               std::string(nameBuffer.data()) == child.name);
  }

  void deleteValue() {
    OpenKey& key = pickSlot();
    const std::string valueName = name(4);
    const int32_t status = registryDeleteValue(key.real, valueName.c_str());
    if (const int32_t keyStatus = expectKey(key, KEY_SET_VALUE); keyStatus != ERROR_SUCCESS) {
      FUZZ_CHECK(status == keyStatus);
      return;
    }
    auto& values = key.model->values;
    const auto found = std::find_if(values.begin(), values.end(),
                                    [&](const ModelValue& v) { return folded(v.name) == folded(valueName); });
    FUZZ_CHECK(status == (found != values.end() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND));
    if (found != values.end()) values.erase(found);
  }

  FuzzedDataProvider& input_;
  ModelKey root_;
  std::array<OpenKey, 6> slots_{};
};

// A fresh database costs about a millisecond, many times what an input's calls cost. So each
// input works in a new key of its own under the current user, which no other input touches
// and which its calls cannot leave (names only lead down), and the database starts afresh
// every so many inputs to stay small.
RegistryKey freshRoot() {
  constexpr unsigned kInputsPerDatabase = 256;
  static unsigned inputs = 0;
  if (inputs++ % kInputsPerDatabase == 0) FUZZ_CHECK(useRegistryDatabase(":memory:"));
  RegistryKey root = nullptr;
  const std::string name = "input " + std::to_string(inputs);
  FUZZ_CHECK(registryCreateKey(registryRoot(RegistryRoot::currentUser), name.c_str(), KEY_ALL_ACCESS, &root) ==
             ERROR_SUCCESS);
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // SQLite's memory statistics ask the allocator for the size of every block, which under the
  // address sanitizer is a slow lookup; the store never reads them.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  Session session(input, freshRoot());
  for (int n = 0; n < 64 && input.remaining_bytes() > 0; ++n) session.step();
  return 0;
}
