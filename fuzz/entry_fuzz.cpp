// Random runs of filter requests through ENTRYPOINT: image sizes, modes and depths, plane
// counts, filter cases, selections, big-document coordinates, descriptors, the stored settings
// and missing procedures or buffers all vary, and so does what the host delivers after the
// start request, whatever was asked: the rectangle, the planes, column bytes, row strides of
// input and output, one buffer for both. Every buffer handed over really is as large as the
// record says it is (a host that lies about its own buffers is no fault of the plug-in), so a
// byte read or written past one is the plug-in's. Every request must answer with a result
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

// Mostly 8-bit RGB; now and then another mode or depth (CMYK, multichannel, Lab, 16-bit RGB,
// or any number at all).
void describeMode(FuzzedDataProvider& input, FilterRecord& record) {
  if (input.ConsumeIntegralInRange(0, 3) != 0) {
    record.imageMode = plugInModeRGBColor;
    record.depth = 8;
    return;
  }
  static constexpr int16_t kModes[] = {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, -1};
  static constexpr int32_t kDepths[] = {1, 8, 16, 32, 0, -8};
  record.imageMode = input.PickValueInArray(kModes);
  record.depth = input.PickValueInArray(kDepths);
}

// The low 16 bits of a coordinate, or the coordinate clamped to 16 bits, as hosts with big
// documents fill the old fields.
int16_t smallField(FuzzedDataProvider& input, int32_t value) {
  return input.ConsumeBool() ? static_cast<int16_t>(std::clamp(value, -32768, 32767))
                             : static_cast<int16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
}

host::Rect smallRect(FuzzedDataProvider& input, const host::VRect& r) {
  return {smallField(input, r.top), smallField(input, r.left), smallField(input, r.bottom), smallField(input, r.right)};
}

host::VRect wideRect(const host::Rect& r) { return {r.top, r.left, r.bottom, r.right}; }

void describeImage(FuzzedDataProvider& input, TestHost& host) {
  FilterRecord& record = host.record;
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
  describeMode(input, record);
  // The big-document coordinates, now and then: the same size as the old fields, or one of
  // its own while those say another. Every size stays small (the plug-in may well allocate
  // for any of them): a whole image of more than 32767 columns is the host tests' to render.
  record.bigDocumentData = nullptr;
  if (input.ConsumeIntegralInRange(0, 3) != 0) return;
  BigDocumentStruct& big = host.bigDocument;
  big = BigDocumentStruct{};
  big.imageSize32 = {record.imageSize.v, record.imageSize.h};
  if (input.ConsumeBool()) {
    big.imageSize32 = {input.ConsumeIntegralInRange<int32_t>(-3, kLargestSide),
                       input.ConsumeIntegralInRange<int32_t>(-3, kLargestSide)};
    record.imageSize = {side(), side()};
  }
  big.filterRect32 = {0, 0, big.imageSize32.v, big.imageSize32.h};
  big.wholeSize32 = big.imageSize32;
  big.PluginUsing32BitCoordinates = input.ConsumeBool() ? 0 : input.ConsumeIntegral<int32_t>();
  record.filterRect = smallRect(input, big.filterRect32);
  record.bigDocumentData = &big;
}

// A row's padding: often none, so that the last row ends where the buffer does.
int32_t padding(FuzzedDataProvider& input) { return input.ConsumeBool() ? 0 : input.ConsumeIntegralInRange(1, 9); }

// What the host delivers for the continue request, whatever was asked: mostly the rectangle
// asked for (through the 32-bit rectangles when the plug-in said it uses them), now and then
// another; the planes asked, or others; column bytes as the planes say, or others (0: left
// unset, the planes then say); strides of their own for input and output; one buffer for both;
// another mode or depth. Each buffer is exactly as large as the rectangle, the strides and the
// column bytes make it (so that the sanitizer sees a byte past the last row), or left out.
void handOver(FuzzedDataProvider& input, TestHost& host, HostBuffers& buffers) {
  FilterRecord& record = host.record;
  BigDocumentStruct* big = record.bigDocumentData;
  const bool coordinates32 = big != nullptr && big->PluginUsing32BitCoordinates != 0;
  host::VRect rect = coordinates32 ? big->inRect32 : wideRect(record.inRect);
  if (input.ConsumeIntegralInRange(0, 3) == 0) {
    const auto coordinate = [&input] { return input.ConsumeIntegralInRange<int32_t>(-3, kLargestSide + 3); };
    rect = {coordinate(), coordinate(), coordinate(), coordinate()};
  }
  if (input.ConsumeIntegralInRange(0, 3) == 0) {
    record.inLoPlane = input.ConsumeIntegralInRange<int16_t>(-1, 5);
    record.inHiPlane = input.ConsumeIntegralInRange<int16_t>(-1, 6);
  }
  if (input.ConsumeIntegralInRange(0, 3) == 0) {
    record.outLoPlane = input.ConsumeIntegralInRange<int16_t>(-1, 5);
    record.outHiPlane = input.ConsumeIntegralInRange<int16_t>(-1, 6);
  }
  if (input.ConsumeIntegralInRange(0, 7) == 0) describeMode(input, record);
  const int32_t planeBytes = input.ConsumeIntegralInRange(0, 3) == 0 ? input.ConsumeIntegralInRange(0, 4) : 1;
  record.inPlaneBytes = record.outPlaneBytes = planeBytes;

  const int64_t width = std::max<int64_t>(int64_t{rect.right} - rect.left, 0);
  const int64_t height = std::max<int64_t>(int64_t{rect.bottom} - rect.top, 0);
  // Bytes a pixel takes: the column bytes, or when those are unset, the planes'.
  const auto columnBytes = [&input, planeBytes](int16_t lo, int16_t hi) {
    const int32_t planes = std::max(hi - lo + 1, 0) * std::max(planeBytes, 1);
    return input.ConsumeIntegralInRange(0, 3) == 0 ? input.ConsumeIntegralInRange(0, 8) : planes;
  };
  const auto pixelBytes = [](int32_t column, int16_t lo, int16_t hi, int32_t planeBytes) {
    return column > 0 ? column : std::max(hi - lo + 1, 0) * std::max(planeBytes, 1);
  };
  record.inColumnBytes = columnBytes(record.inLoPlane, record.inHiPlane);
  record.outColumnBytes = columnBytes(record.outLoPlane, record.outHiPlane);
  const int64_t inRowBytes =
      width * pixelBytes(record.inColumnBytes, record.inLoPlane, record.inHiPlane, planeBytes) + padding(input);
  int64_t outRowBytes =
      width * pixelBytes(record.outColumnBytes, record.outLoPlane, record.outHiPlane, planeBytes) + padding(input);
  const int64_t maskRowBytes = width + padding(input);
  const bool oneBuffer = input.ConsumeIntegralInRange(0, 3) == 0;
  if (oneBuffer) {
    record.outLoPlane = record.inLoPlane;
    record.outHiPlane = record.inHiPlane;
    record.outColumnBytes = record.inColumnBytes;
    outRowBytes = inRowBytes;
  }

  buffers.in.assign(size_t(inRowBytes * height), 0);
  for (size_t n = 0; n < buffers.in.size(); ++n) buffers.in[n] = static_cast<uint8_t>(n * 29 + 3);
  buffers.out.assign(oneBuffer ? 0 : size_t(outRowBytes * height), 0);
  buffers.mask.assign(size_t(maskRowBytes * height), 0);
  for (size_t n = 0; n < buffers.mask.size(); ++n) buffers.mask[n] = static_cast<uint8_t>(n * 71);
  const uint8_t leftOut = input.ConsumeIntegralInRange(0, 7) == 0 ? input.ConsumeIntegral<uint8_t>() : 0;
  record.inData = leftOut & 1 ? nullptr : buffers.in.data();
  record.outData = leftOut & 2 ? nullptr : oneBuffer ? record.inData : buffers.out.data();
  record.maskData = leftOut & 4 ? nullptr : buffers.mask.data();
  record.inRowBytes = static_cast<int32_t>(inRowBytes);
  record.outRowBytes = static_cast<int32_t>(outRowBytes);
  record.maskRowBytes = static_cast<int32_t>(maskRowBytes);

  // The rectangle delivered, for input, output and mask alike, in the fields the plug-in
  // reads: the 32-bit ones when it said so (the old ones then hold what fits), else the old.
  record.inRect = record.outRect = record.maskRect = smallRect(input, rect);
  if (big != nullptr) big->inRect32 = big->outRect32 = big->maskRect32 = rect;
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
  describeImage(input, host);
  const FilterRecord whole = host.record;
  const ReadDescriptorProcs allReadProcs = host.readProcs;

  const int requests = input.ConsumeIntegralInRange(1, kMostRequests);
  for (int n = 0; n < requests && input.remaining_bytes() > 0; ++n) {
    static constexpr int16_t kSelectors[] = {
        filterSelectorParameters, filterSelectorPrepare, filterSelectorStart,    filterSelectorContinue,
        filterSelectorFinish,     filterSelectorStart,   filterSelectorContinue, 99};
    const int16_t selector = input.PickValueInArray(kSelectors);
    if (input.ConsumeIntegralInRange(0, 3) == 0) describeImage(input, host);
    leaveOutProcedures(input, host, whole, allReadProcs);
    scriptStep(input, host);
    if (selector == filterSelectorContinue) handOver(input, host, buffers);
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
