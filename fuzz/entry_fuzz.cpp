// Random runs of filter requests through ENTRYPOINT: image sizes, plane counts, filter cases,
// selections, strides, descriptors, the stored settings and missing procedures or buffers all
// vary, but every buffer handed over really is as large as the record says (a host that lies
// about its own buffers is no fault of the plug-in). Every request must answer with a result
// code.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "host/abi/host_constants.h"
#include "host/entry.h"
#include "host/scripting_keys.h"
#include "platform/portable/message_box_script.h"
#include "platform/portable/registry_store.h"
#include "platform/registry.h"
#include "presets/preset_blob.h"
#include "presets/settings_store.h"
#include "test_host.h"

namespace {

using namespace lumendrift;
using lumendrift::testing::DescriptorItem;
using lumendrift::testing::TestHost;

constexpr int16_t kLargestSide = 40;
constexpr int kMostRequests = 8;

// The host's pixels for the continue request; they live until the next request's.
struct HostBuffers {
  std::vector<uint8_t> in, out, mask;
};

void describeImage(FuzzedDataProvider& input, FilterRecord& record) {
  // Sides the fuzzer's buffers really have, and now and then none or a negative one.
  const auto side = [&input] {
    return input.ConsumeIntegralInRange(0, 15) == 0 ? input.ConsumeIntegralInRange<int16_t>(-3, 0)
                                                    : input.ConsumeIntegralInRange<int16_t>(1, kLargestSide);
  };
  record.imageSize = {side(), side()};
  record.filterRect = {0, 0, record.imageSize.v, record.imageSize.h};
  record.planes = input.ConsumeIntegralInRange<int16_t>(-1, 6);
  record.filterCase = input.ConsumeIntegralInRange<int16_t>(-1, 8);
  record.haveMask = input.ConsumeBool() ? 1 : 0;
  record.isFloating = input.ConsumeBool() ? 1 : 0;
}

// A row's padding: often none, so that the last row ends where the buffer does.
int32_t padding(FuzzedDataProvider& input) { return input.ConsumeBool() ? 0 : input.ConsumeIntegralInRange(1, 9); }

// Buffers for the whole image as the record now describes it, with the planes the last start
// request asked for, exactly as large as their strides say (so that the sanitizer sees a byte
// read past the last row), or some left out. The output has the input's stride, as the
// plug-in relies on.
void handOver(FuzzedDataProvider& input, FilterRecord& record, HostBuffers& buffers) {
  const int32_t width = record.imageSize.h > 0 ? record.imageSize.h : 0;
  const int32_t height = record.imageSize.v > 0 ? record.imageSize.v : 0;
  const int32_t planes = std::clamp(record.inHiPlane - record.inLoPlane + 1, 1, 4);
  const int32_t rowBytes = width * planes + padding(input);
  const int32_t maskRowBytes = width + padding(input);
  buffers.in.assign(size_t(rowBytes) * height, 0);
  for (size_t n = 0; n < buffers.in.size(); ++n) buffers.in[n] = static_cast<uint8_t>(n * 29 + 3);
  buffers.out.assign(buffers.in.size(), 0);
  buffers.mask.assign(size_t(maskRowBytes) * height, 0);
  for (size_t n = 0; n < buffers.mask.size(); ++n) buffers.mask[n] = static_cast<uint8_t>(n * 71);
  const uint8_t leftOut = input.ConsumeIntegralInRange(0, 7) == 0 ? input.ConsumeIntegral<uint8_t>() : 0;
  record.inData = leftOut & 1 ? nullptr : buffers.in.data();
  record.outData = leftOut & 2 ? nullptr : buffers.out.data();
  record.maskData = leftOut & 4 ? nullptr : buffers.mask.data();
  record.inRowBytes = record.outRowBytes = rowBytes;
  record.maskRowBytes = maskRowBytes;
}

void leaveOutProcedures(FuzzedDataProvider& input, TestHost& host, const FilterRecord& whole,
                        const ReadDescriptorProcs& allReadProcs) {
  const uint8_t missing = input.ConsumeIntegralInRange(0, 7) == 0 ? input.ConsumeIntegral<uint8_t>() : 0;
  host.record.abortProc = missing & 1 ? nullptr : whole.abortProc;
  host.record.progressProc = missing & 2 ? nullptr : whole.progressProc;
  host.record.handleProcs = missing & 4 ? nullptr : &host.handleProcs;
  host.record.descriptorParameters = missing & 8 ? nullptr : &host.descriptorParameters;
  host.record.platformData = missing & 16 ? nullptr : &host.platform;
  host.readProcs = allReadProcs;
  if (missing & 32) host.readProcs.getIntegerProc = nullptr;
}

// Any 64 bytes, now and then sealed with the version they claim, so that the settings get past
// the checksum.
PresetBlob fuzzedRecord(FuzzedDataProvider& input) {
  PresetBlob record;
  const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(kPresetLength);
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
  if (input.ConsumeBool()) sealPreset(record.data(), kProductTag, record.bytes[kFormatVersionByte]);
  return record;
}

// What the settings key holds when a run starts: "Last Used" and one user preset, each missing,
// a record or any bytes of any length and type, written in either order (the key's first value
// is what a run falls back to when "Last Used" is not valid). Nothing else is ever written
// there, so every input starts from what it says itself.
void storeSettings(FuzzedDataProvider& input) {
  RegistryKey key = nullptr;
  FUZZ_CHECK(registryCreateKey(registryRoot(RegistryRoot::currentUser), kSettingsKeyPath, KEY_ALL_ACCESS, &key) ==
             ERROR_SUCCESS);
  const RegistryKeyCloser closer(key);
  static constexpr const char* kNames[] = {kLastUsedValue, "Fuzzed Preset"};
  for (const char* name : kNames) registryDeleteValue(key, name);
  const bool presetFirst = input.ConsumeBool();
  for (int n = 0; n < 2; ++n) {
    const char* name = kNames[presetFirst ? 1 - n : n];
    switch (input.ConsumeIntegralInRange(0, 3)) {
      case 0:
        break;
      case 1: {
        const PresetBlob record = fuzzedRecord(input);
        FUZZ_CHECK(registrySetValue(key, name, REG_BINARY, record.data(), kPresetLength) == ERROR_SUCCESS);
        break;
      }
      default: {
        const auto type = input.ConsumeIntegralInRange<uint32_t>(0, 4);
        const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange(0, 80));
        FUZZ_CHECK(registrySetValue(key, name, type, bytes.data(), uint32_t(bytes.size())) == ERROR_SUCCESS);
      }
    }
  }
}

// Scripting parameters of any integers, or of a record of any settings.
void scriptStep(FuzzedDataProvider& input, TestHost& host) {
  if (!input.ConsumeBool()) return;
  std::vector<DescriptorItem> items(input.ConsumeIntegralInRange<size_t>(0, 20));
  const PresetBlob record = fuzzedRecord(input);
  for (size_t n = 0; n < items.size(); ++n) {
    int32_t value = 0;
    if (n < kPresetLength / 4)
      std::memcpy(&value, &record.bytes[4 * n], 4);  // little-endian targets
    else
      value = input.ConsumeIntegral<int32_t>();
    items[n] = {scriptingKey(static_cast<int>(n)), typeInteger, value};
  }
  host.setDescriptorItems(items);
  host.descriptorParameters.playInfo = input.ConsumeIntegralInRange<int16_t>(0, 2);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // One render thread keeps an execution short; the settings go to a private store; a record
  // found damaged is reported without a word on the fuzzer's output.
  setenv("LUMENDRIFT_THREADS", "1", 1);
  useRegistryDatabase(":memory:");
  setMessageBoxEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  TestHost host(&ENTRYPOINT, {});
  TestHost::current = &host;
  HostBuffers buffers;
  storeSettings(input);
  host.abortAtCall = input.ConsumeIntegralInRange(0, 40);
  describeImage(input, host.record);
  const FilterRecord whole = host.record;
  const ReadDescriptorProcs allReadProcs = host.readProcs;

  const int requests = input.ConsumeIntegralInRange(1, kMostRequests);
  for (int n = 0; n < requests && input.remaining_bytes() > 0; ++n) {
    static constexpr int16_t kSelectors[] = {
        filterSelectorParameters, filterSelectorPrepare, filterSelectorStart,    filterSelectorContinue,
        filterSelectorFinish,     filterSelectorStart,   filterSelectorContinue, 99};
    const int16_t selector = input.PickValueInArray(kSelectors);
    if (input.ConsumeIntegralInRange(0, 3) == 0) describeImage(input, host.record);
    leaveOutProcedures(input, host, whole, allReadProcs);
    scriptStep(input, host);
    if (selector == filterSelectorContinue) handOver(input, host.record, buffers);
    int16_t result = 12345;
    ENTRYPOINT(selector, input.ConsumeIntegralInRange(0, 31) == 0 ? nullptr : &host.record, nullptr, &result);
    FUZZ_CHECK(result != 12345);
    FUZZ_CHECK(host.badDisposals == 0);
  }
  // The plug-in keeps its working buffers between requests; a run always ends with a finish.
  int16_t result = 0;
  ENTRYPOINT(filterSelectorFinish, &host.record, nullptr, &result);
  return 0;
}
