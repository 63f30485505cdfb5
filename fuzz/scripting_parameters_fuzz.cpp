// Random descriptors through the host's descriptor procedures: items of any key, type and
// value, some procedures missing, any record length. What is read must be the host's integers
// in the order it delivers them, and what is written must read back the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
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
  std::vector<DescriptorItem> items(input.ConsumeIntegralInRange<size_t>(0, 40));
  for (DescriptorItem& item : items) {
    item.key =
        input.ConsumeBool() ? scriptingKey(input.ConsumeIntegralInRange(0, 40)) : input.ConsumeIntegral<uint32_t>();
    item.type = input.ConsumeIntegralInRange(0, 7) != 0 ? typeInteger : input.ConsumeIntegral<uint32_t>();
    item.value = input.ConsumeIntegral<int32_t>();
  }
  return items;
}

// The bytes the plug-in should have read: the integers up to the first item that is not one.
std::vector<uint8_t> expectedRecord(const std::vector<DescriptorItem>& items, size_t length, bool keysReadable) {
  std::vector<uint8_t> record(length);
  if (!keysReadable) return record;
  for (size_t n = 0; n < items.size() && n < kScriptingIntegers && 4 * (n + 1) <= length; ++n) {
    if (items[n].type != typeInteger) break;
    std::memcpy(&record[4 * n], &items[n].value, 4);  // little-endian targets
  }
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  TestHost host(&ENTRYPOINT, {});
  TestHost::current = &host;
  const std::vector<DescriptorItem> items = fuzzedItems(input);
  const bool withDescriptor = input.ConsumeIntegralInRange(0, 7) != 0;
  if (withDescriptor) host.setDescriptorItems(items);
  host.descriptorParameters.playInfo = input.ConsumeIntegralInRange<int16_t>(-1, 3);

  const uint8_t missing = input.ConsumeIntegralInRange(0, 3) == 0 ? input.ConsumeIntegral<uint8_t>() : 0;
  if (missing & 1) host.readProcs.getKeyProc = nullptr;
  if (missing & 2) host.readProcs.getIntegerProc = nullptr;
  if (missing & 4) host.readProcs.openReadDescriptorProc = nullptr;
  if (missing & 8) host.writeProcs.putIntegerProc = nullptr;
  if (missing & 16) host.writeProcs.openWriteDescriptorProc = nullptr;
  if (missing & 32) host.record.handleProcs = nullptr;
  if (missing & 64) host.descriptorParameters.readDescriptorProcs = nullptr;
  if (missing & 128) host.record.descriptorParameters = nullptr;

  const size_t length = input.ConsumeIntegralInRange<size_t>(0, kLongestRecord);
  // One byte more than the length, so that even an empty record has an address.
  std::vector<uint8_t> buffer(length + 1, 0xA5);
  const ScriptedSetting setting = readScriptedSetting(host.record, buffer.data(), length);
  buffer.pop_back();
  const std::vector<uint8_t>& record = buffer;
  FUZZ_CHECK(host.badDisposals == 0);

  const bool readable = host.record.descriptorParameters != nullptr && (missing & (4 | 64)) == 0 && withDescriptor;
  FUZZ_CHECK((setting.record != nullptr) == readable);
  FUZZ_CHECK(setting.dialogWanted == (host.record.descriptorParameters != nullptr &&
                                      host.descriptorParameters.playInfo == plugInDialogDisplay));
  if (readable) {
    const bool integersRead = (missing & 2) == 0;
    FUZZ_CHECK(record == expectedRecord(items, length, integersRead && (missing & 1) == 0));
    // A descriptor that was read is gone; the host's handle went back to it when it could.
    FUZZ_CHECK(host.descriptorParameters.descriptor == nullptr);
  } else {
    FUZZ_CHECK(record == std::vector<uint8_t>(length));
  }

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
