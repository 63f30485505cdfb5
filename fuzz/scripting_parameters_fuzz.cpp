// Random descriptors through the host's descriptor procedures: items of any key, type and
// value (often all sixteen of ours in some order among others), some procedures missing, any
// record length. What is read must be each integer of our keys in its place (the last of a key
// given twice), a record only when none is missing, and the host's descriptor must stay as it
// was; what is written must read back the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "host/abi/host_constants.h"
#include "host/entry.h"
#include "host/scripting_parameters.h"
#include "test_host.h"

namespace {

using namespace lumendrift;
using lumendrift::testing::DescriptorItem;
using lumendrift::testing::TestHost;

constexpr size_t kLongestRecord = 80;

std::vector<DescriptorItem> fuzzedItems(FuzzedDataProvider& input) {
  std::vector<DescriptorItem> items;
  // Often every one of our keys, so that complete records are common.
  if (input.ConsumeBool())
    for (int n = 0; n < kScriptingIntegers; ++n) items.push_back({scriptingKey(n), typeInteger, 0});
  const size_t others = input.ConsumeIntegralInRange<size_t>(0, 24);
  for (size_t k = 0; k < others; ++k) {
    DescriptorItem item{};
    item.key =
        input.ConsumeBool() ? scriptingKey(input.ConsumeIntegralInRange(0, 40)) : input.ConsumeIntegral<uint32_t>();
    item.type = input.ConsumeIntegralInRange(0, 7) != 0 ? typeInteger : input.ConsumeIntegral<uint32_t>();
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(input.ConsumeIntegralInRange<size_t>(0, items.size())),
                 item);
  }
  for (size_t k = 0; k + 1 < items.size(); ++k)
    std::swap(items[k], items[input.ConsumeIntegralInRange<size_t>(k, items.size() - 1)]);
  for (DescriptorItem& item : items) item.value = input.ConsumeIntegral<int32_t>();
  return items;
}

// The bytes the plug-in should have read, empty when it should have found no record: by keys,
// the last integer of each key counting; without getKeyProc, none (the host's getIntegerProc
// reads the item of the last key handed out, and no key is).
std::optional<std::vector<uint8_t>> expectedRecord(const std::vector<DescriptorItem>& items, size_t length,
                                                   bool keysReadable, bool integersReadable) {
  std::vector<uint8_t> record(length);
  const size_t wanted = std::min<size_t>(kScriptingIntegers, length / 4);
  std::vector<bool> found(wanted);
  if (keysReadable && integersReadable)
    for (const DescriptorItem& item : items) {
      const uint32_t n = item.key - kScriptingKeyBase;
      if (item.type != typeInteger || item.key < kScriptingKeyBase || n >= wanted) continue;
      std::memcpy(&record[4 * n], &item.value, 4);  // little-endian targets
      found[n] = true;
    }
  if (std::find(found.begin(), found.end(), false) != found.end()) return std::nullopt;
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  TestHost host(&ENTRYPOINT, {});
  TestHost::current = &host;
  // The host's choices first, so that a long descriptor does not leave them at their least.
  const bool withDescriptor = input.ConsumeIntegralInRange(0, 7) != 0;
  host.descriptorParameters.playInfo = input.ConsumeIntegralInRange<int16_t>(-1, 3);
  const uint8_t missing = input.ConsumeIntegralInRange(0, 3) == 0 ? input.ConsumeIntegral<uint8_t>() : 0;
  const size_t length = input.ConsumeIntegralInRange<size_t>(0, kLongestRecord);
  const std::vector<DescriptorItem> items = fuzzedItems(input);
  if (withDescriptor) host.setDescriptorItems(items);
  const Handle handed = host.descriptorParameters.descriptor;

  if (missing & 1) host.readProcs.getKeyProc = nullptr;
  if (missing & 2) host.readProcs.getIntegerProc = nullptr;
  if (missing & 4) host.readProcs.openReadDescriptorProc = nullptr;
  if (missing & 8) host.writeProcs.putIntegerProc = nullptr;
  if (missing & 16) host.writeProcs.openWriteDescriptorProc = nullptr;
  if (missing & 32) host.record.handleProcs = nullptr;
  if (missing & 64) host.descriptorParameters.readDescriptorProcs = nullptr;
  if (missing & 128) host.record.descriptorParameters = nullptr;

  // One byte more than the length, so that even an empty record has an address.
  std::vector<uint8_t> buffer(length + 1, 0xA5);
  const ScriptedSetting setting = readScriptedSetting(host.record, buffer.data(), length);
  buffer.pop_back();
  const std::vector<uint8_t>& record = buffer;
  FUZZ_CHECK(host.badDisposals == 0);

  const bool readable = host.record.descriptorParameters != nullptr && (missing & (4 | 64)) == 0 && withDescriptor;
  FUZZ_CHECK(setting.descriptorHanded == (host.record.descriptorParameters != nullptr && withDescriptor));
  FUZZ_CHECK(setting.dialogWanted == (host.record.descriptorParameters != nullptr &&
                                      host.descriptorParameters.playInfo == plugInDialogDisplay));
  const std::optional<std::vector<uint8_t>> expected =
      readable ? expectedRecord(items, length, (missing & 1) == 0, (missing & 2) == 0) : std::nullopt;
  FUZZ_CHECK((setting.record != nullptr) == expected.has_value());
  FUZZ_CHECK(setting.record == nullptr || setting.record == buffer.data());
  FUZZ_CHECK(record == expected.value_or(std::vector<uint8_t>(length)));
  // Reading leaves the host's descriptor as it was, whatever came of it.
  FUZZ_CHECK(host.descriptorParameters.descriptor == handed);
  FUZZ_CHECK(!withDescriptor || (host.handleLive(handed) && host.descriptorItems() == items));

  // Writing the record back and reading what was written gives the same integers.
  const size_t written = input.ConsumeIntegralInRange<size_t>(0, length);
  writeScriptedRecord(host.record, {record.data(), written});
  FUZZ_CHECK(host.badDisposals == 0);
  const bool writable = host.record.descriptorParameters != nullptr && (missing & 16) == 0;
  if (writable) {
    const std::vector<DescriptorItem> stored = host.descriptorItems();
    FUZZ_CHECK(stored.size() == ((missing & 8) ? 0 : written / 4));
    for (size_t n = 0; n < stored.size(); ++n) {
      int32_t value = 0;
      std::memcpy(&value, &record[4 * n], 4);
      FUZZ_CHECK(stored[n].key == scriptingKey(static_cast<int>(n)) && stored[n].type == typeInteger &&
                 stored[n].value == value);
    }
    FUZZ_CHECK(host.descriptorParameters.recordInfo == plugInDialogOptional);
  }
  return 0;
}
