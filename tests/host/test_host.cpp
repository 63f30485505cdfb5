#include "test_host.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "apps/host_support/descriptor_procs.h"
#include "host/abi/host_constants.h"

namespace lumendrift::testing {
namespace {

int32_t continuesSent = 0;

// A descriptor's handle holds the shared procedures' items; a test that lays one out by hand
// writes this host's items, which must be the same three fields in the same places.
static_assert(sizeof(DescriptorItem) == sizeof(host_support::DescriptorItem));
static_assert(offsetof(DescriptorItem, type) == offsetof(host_support::DescriptorItem, type));
static_assert(offsetof(DescriptorItem, value) == offsetof(host_support::DescriptorItem, value));

std::vector<host_support::DescriptorItem> hostItems(const std::vector<DescriptorItem>& items) {
  std::vector<host_support::DescriptorItem> converted;
  for (const DescriptorItem& item : items) converted.push_back({item.key, item.type, item.value});
  return converted;
}

std::vector<DescriptorItem> testItems(const std::vector<host_support::DescriptorItem>& items) {
  std::vector<DescriptorItem> converted;
  for (const host_support::DescriptorItem& item : items) converted.push_back({item.key, item.type, item.value});
  return converted;
}

Boolean LUMENDRIFT_HOST_CALL testAbort() {
  TestHost& host = *TestHost::current;
  ++host.abortCalls;
  return host.abortCalls == host.abortAtCall;
}

void LUMENDRIFT_HOST_CALL reportProgress(int32_t done, int32_t total) {
  TestHost::current->progress.emplace_back(done, total);
}

Handle LUMENDRIFT_HOST_CALL newHandleProc(int32_t size) { return TestHost::current->newHandle(size); }
void LUMENDRIFT_HOST_CALL disposeHandleProc(Handle handle) { TestHost::current->disposeHandle(handle); }

// The open procedures count what the plug-in opened; the rest are the shared procedures.
PIReadDescriptor LUMENDRIFT_HOST_CALL openReader(PIDescriptorHandle descriptor, const DescriptorKeyID* /*keys*/) {
  ++TestHost::current->readersOpened;
  return host_support::openDescriptorReader(descriptor);
}

PIWriteDescriptor LUMENDRIFT_HOST_CALL openWriter() {
  ++TestHost::current->writersOpened;
  return host_support::openDescriptorWriter(&newHandleProc);
}

}  // namespace

TestHost* TestHost::current = nullptr;

int32_t continueRequestsSent() { return continuesSent; }

TestHost::TestHost(PluginEntryProc entry, HostPicture image) : picture(std::move(image)), entry_(entry) {
  platform.hwnd = 0;
  handleProcs.handleProcsVersion = kHandleProcsVersion;
  handleProcs.numHandleProcs = kHandleProcsCount;
  handleProcs.newProc = &newHandleProc;
  handleProcs.disposeProc = &disposeHandleProc;

  readProcs.readDescriptorProcsVersion = 0;
  writeProcs.writeDescriptorProcsVersion = 0;
  host_support::fillDescriptorProcs(readProcs, &openReader, writeProcs, &openWriter);

  descriptorParameters.descriptorParametersVersion = 0;
  descriptorParameters.playInfo = plugInDialogDontDisplay;
  descriptorParameters.recordInfo = plugInDialogOptional;
  descriptorParameters.readDescriptorProcs = &readProcs;
  descriptorParameters.writeDescriptorProcs = &writeProcs;

  aboutRecord.platformData = &platform;

  record.abortProc = &testAbort;
  record.progressProc = &reportProgress;
  record.imageSize = {static_cast<int16_t>(picture.height), static_cast<int16_t>(picture.width)};
  record.planes = static_cast<int16_t>(picture.planes);
  record.filterRect = {0, 0, static_cast<int16_t>(picture.height), static_cast<int16_t>(picture.width)};
  record.haveMask = picture.mask.empty() ? 0 : 1;
  record.filterCase = picture.mask.empty() ? filterCaseFlatImageNoSelection : filterCaseFlatImageWithSelection;
  record.platformData = &platform;
  record.handleProcs = &handleProcs;
  record.descriptorParameters = &descriptorParameters;
  record.hostSig = 0x4C4D4454;  // 'LMDT'
}

TestHost::~TestHost() {
  for (Handle handle : live_) {
    delete[] * handle;
    delete handle;
  }
}

Handle TestHost::newHandle(int32_t size) {
  Handle handle = new char*(new char[static_cast<size_t>(std::max(size, 1))]());
  live_.insert(handle);
  return handle;
}

void TestHost::disposeHandle(Handle handle) {
  // A plug-in that disposes of a handle twice, or of one that is not ours: counted, not freed.
  if (live_.erase(handle) == 0) {
    ++badDisposals;
    return;
  }
  delete[] * handle;
  delete handle;
}

void TestHost::handOverImage() {
  record.inData = record.outData = record.maskData = nullptr;
  const host::Rect whole{0, 0, record.imageSize.v, record.imageSize.h};
  auto isWhole = [&whole](const host::Rect& r) {
    return r.top == whole.top && r.left == whole.left && r.bottom == whole.bottom && r.right == whole.right;
  };
  if (!isWhole(record.inRect) || !isWhole(record.outRect) || record.inLoPlane != 0) return;
  deliveredPlanes_ = record.inHiPlane - record.inLoPlane + 1;
  if (deliveredPlanes_ < 1) return;
  // The planes asked for, the picture's own where it has them, opaque transparency beyond.
  delivered_ = picture;
  delivered_.planes = deliveredPlanes_;
  delivered_.pixels.assign(size_t(picture.width) * picture.height * deliveredPlanes_, 255);
  for (size_t pixel = 0; pixel < size_t(picture.width) * picture.height; ++pixel)
    for (int32_t c = 0; c < std::min(deliveredPlanes_, picture.planes); ++c)
      delivered_.pixels[pixel * deliveredPlanes_ + c] = picture.pixels[pixel * picture.planes + c];
  output.assign(delivered_.pixels.size(), kUntouched);
  record.inData = delivered_.pixels.data();
  record.outData = output.data();
  record.inRowBytes = record.outRowBytes = delivered_.rowBytes();
  if (record.haveMask) {
    record.maskData = picture.mask.data();
    record.maskRowBytes = picture.width;
  }
}

int16_t TestHost::send(int16_t selector) {
  current = this;
  if (selector == filterSelectorContinue) lastRunCounter_ = ++continuesSent & 15;
  int16_t result = 12345;
  entry_(selector, selector == filterSelectorAbout ? static_cast<void*>(&aboutRecord) : &record, nullptr, &result);
  if (selector == filterSelectorStart && result == noErr) handOverImage();
  return result;
}

int16_t TestHost::about() { return send(filterSelectorAbout); }

TestHost::RunResults TestHost::runFilter(bool withParameters) {
  if (withParameters) send(filterSelectorParameters);
  RunResults results{};
  results.prepare = send(filterSelectorPrepare);
  results.start = send(filterSelectorStart);
  results.proceed = results.start == noErr ? send(filterSelectorContinue) : results.start;
  results.finish = send(filterSelectorFinish);
  return results;
}

void TestHost::setScriptedIntegers(const std::vector<int32_t>& integers) {
  current = this;
  std::vector<DescriptorItem> items;
  for (size_t n = 0; n < integers.size(); ++n)
    items.push_back({0x6B6B3030u + static_cast<uint32_t>(n), typeInteger, integers[n]});
  setDescriptorItems(items);
}

void TestHost::setDescriptorItems(const std::vector<DescriptorItem>& items) {
  current = this;
  if (descriptorParameters.descriptor != nullptr) disposeHandle(descriptorParameters.descriptor);
  descriptorParameters.descriptor = host_support::descriptorWithItems(hostItems(items), &newHandleProc);
}

void TestHost::setScriptedRecord(const uint8_t* bytes) {
  std::vector<int32_t> integers(16);
  for (int n = 0; n < 16; ++n) std::memcpy(&integers[n], bytes + 4 * n, 4);  // little-endian targets
  setScriptedIntegers(integers);
}

std::vector<DescriptorItem> TestHost::descriptorItems() const {
  return testItems(host_support::descriptorItems(descriptorParameters.descriptor));
}

std::vector<uint8_t> recordFromItems(const std::vector<DescriptorItem>& items) {
  std::vector<uint8_t> bytes(items.size() * 4);
  for (size_t n = 0; n < items.size(); ++n) std::memcpy(&bytes[4 * n], &items[n].value, 4);
  return bytes;
}

}  // namespace lumendrift::testing
