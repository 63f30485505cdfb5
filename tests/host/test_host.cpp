/*
 * Plays the host's side of the filter interface inside the test process. The constructor fills the
 * records with pointers to plain procedures, which carry no context and so reach their host
 * through TestHost::current; sending a request or setting scripted parameters sets it. Requests go
 * to the entry through send, and a successful start is followed by the hand-over of the pixel
 * buffers that continue then works on. Descriptors are handles holding a count and items, which
 * readers copy and writers build on closing.
 */
#include "test_host.h"

#include <algorithm>
#include <cstring>

#include "host/abi/host_constants.h"

namespace lumendrift::testing {
namespace {

int32_t continuesSent = 0;

// A descriptor's data: its items one after the other.
std::vector<DescriptorItem> itemsOf(Handle handle) {
  std::vector<DescriptorItem> items;
  if (handle == nullptr || *handle == nullptr) return items;
  uint32_t count = 0;
  std::memcpy(&count, *handle, sizeof count);
  items.resize(count);
  if (count != 0) std::memcpy(items.data(), *handle + sizeof count, count * sizeof(DescriptorItem));
  return items;
}

Handle handleWithItems(const std::vector<DescriptorItem>& items) {
  const auto count = static_cast<uint32_t>(items.size());
  Handle handle = TestHost::current->newHandle(static_cast<int32_t>(sizeof count + count * sizeof(DescriptorItem)));
  std::memcpy(*handle, &count, sizeof count);
  if (count != 0) std::memcpy(*handle + sizeof count, items.data(), count * sizeof(DescriptorItem));
  return handle;
}

// Holds a copy of the items, so the descriptor may be disposed of while it is still being read.
struct Reader {
  std::vector<DescriptorItem> items;
  size_t next = 0;
  const DescriptorItem* atKey = nullptr;  // the item of the last key handed out
};

struct Writer {
  std::vector<DescriptorItem> items;
};

// The count goes up before the comparison, so abortAtCall 0 never matches, and 3 aborts at the
// third call only, not at the fourth.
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

PIReadDescriptor LUMENDRIFT_HOST_CALL openReader(PIDescriptorHandle descriptor, const DescriptorKeyID* /*keys*/) {
  ++TestHost::current->readersOpened;
  return reinterpret_cast<PIReadDescriptor>(new Reader{itemsOf(descriptor)});
}

OSErr LUMENDRIFT_HOST_CALL closeReader(PIReadDescriptor token) {
  delete reinterpret_cast<Reader*>(token);
  return noErr;
}

Boolean LUMENDRIFT_HOST_CALL nextKey(PIReadDescriptor token, DescriptorKeyID* key, DescriptorTypeID* type,
                                     int32_t* flags) {
  auto& reader = *reinterpret_cast<Reader*>(token);
  // Past the last item this clears atKey, so a later readInteger fails instead of giving the last
  // value again.
  reader.atKey = reader.next < reader.items.size() ? &reader.items[reader.next++] : nullptr;
  if (reader.atKey == nullptr) return 0;
  *key = reader.atKey->key;
  *type = reader.atKey->type;
  *flags = 0;
  return 1;
}

OSErr LUMENDRIFT_HOST_CALL readInteger(PIReadDescriptor token, int32_t* value) {
  auto& reader = *reinterpret_cast<Reader*>(token);
  constexpr OSErr errMissingParameter = -1715;
  // Before the first key, after the last and for an item of another type there is no integer to
  // give. Reading does not move the position; only nextKey does.
  if (reader.atKey == nullptr || reader.atKey->type != typeInteger) return errMissingParameter;
  *value = reader.atKey->value;
  return noErr;
}

PIWriteDescriptor LUMENDRIFT_HOST_CALL openWriter() {
  ++TestHost::current->writersOpened;
  return reinterpret_cast<PIWriteDescriptor>(new Writer);
}

OSErr LUMENDRIFT_HOST_CALL putInteger(PIWriteDescriptor token, DescriptorKeyID key, int32_t value) {
  reinterpret_cast<Writer*>(token)->items.push_back({key, typeInteger, value});
  return noErr;
}

// The new handle belongs to the current host. A descriptor already in the parameters is not
// touched here; disposing of it is up to the caller.
OSErr LUMENDRIFT_HOST_CALL closeWriter(PIWriteDescriptor token, PIDescriptorHandle* descriptor) {
  auto* writer = reinterpret_cast<Writer*>(token);
  *descriptor = handleWithItems(writer->items);
  delete writer;
  return noErr;
}

}  // namespace

TestHost* TestHost::current = nullptr;

int32_t continueRequestsSent() { return continuesSent; }

// The argument is moved from first, so the body reads the member picture. The records keep
// pointers to members of this object, which is why the host cannot be copied.
TestHost::TestHost(PluginEntryProc entry, HostPicture image) : picture(std::move(image)), entry_(entry) {
  platform.hwnd = 0;
  handleProcs.handleProcsVersion = kHandleProcsVersion;
  handleProcs.numHandleProcs = kHandleProcsCount;
  handleProcs.newProc = &newHandleProc;
  handleProcs.disposeProc = &disposeHandleProc;

  readProcs.readDescriptorProcsVersion = 0;
  readProcs.numReadDescriptorProcs = kReadDescriptorProcsCount;
  readProcs.openReadDescriptorProc = &openReader;
  readProcs.closeReadDescriptorProc = &closeReader;
  readProcs.getKeyProc = &nextKey;
  readProcs.getIntegerProc = &readInteger;

  writeProcs.writeDescriptorProcsVersion = 0;
  writeProcs.numWriteDescriptorProcs = kWriteDescriptorProcsCount;
  writeProcs.openWriteDescriptorProc = &openWriter;
  writeProcs.closeWriteDescriptorProc = &closeWriter;
  writeProcs.putIntegerProc = &putInteger;

  descriptorParameters.descriptorParametersVersion = 0;
  descriptorParameters.playInfo = plugInDialogDontDisplay;
  descriptorParameters.recordInfo = plugInDialogOptional;
  descriptorParameters.readDescriptorProcs = &readProcs;
  descriptorParameters.writeDescriptorProcs = &writeProcs;

  aboutRecord.platformData = &platform;

  record.abortProc = &testAbort;
  record.progressProc = &reportProgress;
  // Vertical before horizontal, and 16 bits each, so a test picture must not exceed 32767 pixels
  // either way.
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
  // Frees what the plug-in did not dispose of, a descriptor still in the parameters included.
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
  // Cleared first, so a start request that asked for less than the whole image leaves null
  // pointers and not the buffers of an earlier run.
  record.inData = record.outData = record.maskData = nullptr;
  const host::Rect whole{0, 0, record.imageSize.v, record.imageSize.h};
  auto isWhole = [&whole](const host::Rect& r) {
    return r.top == whole.top && r.left == whole.left && r.bottom == whole.bottom && r.right == whole.right;
  };
  if (!isWhole(record.inRect) || !isWhole(record.outRect) || record.inLoPlane != 0) return;
  // Both plane numbers are inclusive: 0 to 3 gives 4 planes.
  deliveredPlanes_ = record.inHiPlane - record.inLoPlane + 1;
  if (deliveredPlanes_ < 1) return;
  // The planes asked for, the picture's own where it has them, opaque transparency beyond.
  delivered_ = picture;
  delivered_.planes = deliveredPlanes_;
  // With 3 planes in the picture and 4 asked for, pixel 1 begins at byte 3 there and at byte 4
  // here, and byte 7 keeps its 255.
  delivered_.pixels.assign(size_t(picture.width) * picture.height * deliveredPlanes_, 255);
  for (size_t pixel = 0; pixel < size_t(picture.width) * picture.height; ++pixel)
    for (int32_t c = 0; c < std::min(deliveredPlanes_, picture.planes); ++c)
      delivered_.pixels[pixel * deliveredPlanes_ + c] = picture.pixels[pixel * picture.planes + c];
  output.assign(delivered_.pixels.size(), kUntouched);
  // The record only borrows the vectors' memory, so neither may be resized before the plug-in has
  // run.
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
  // Counted before the call, so the number is the one that holds during this request; the
  // sixteenth gives 0.
  if (selector == filterSelectorContinue) lastRunCounter_ = ++continuesSent & 15;
  // Differs from noErr, so an entry that writes no result is not taken for a success.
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
  // After a failed start no continue is sent and its code stands for both; finish is sent either
  // way.
  results.proceed = results.start == noErr ? send(filterSelectorContinue) : results.start;
  results.finish = send(filterSelectorFinish);
  return results;
}

void TestHost::setScriptedIntegers(const std::vector<int32_t>& integers) {
  current = this;
  std::vector<DescriptorItem> items;
  // The keys go up by character code: n = 9 gives 'kk09', n = 10 gives 'kk0:' and n = 15 gives
  // 'kk0?'.
  for (size_t n = 0; n < integers.size(); ++n)
    items.push_back({0x6B6B3030u + static_cast<uint32_t>(n), typeInteger, integers[n]});
  setDescriptorItems(items);
}

void TestHost::setDescriptorItems(const std::vector<DescriptorItem>& items) {
  current = this;
  // The old descriptor would otherwise stay in live_ and spoil the count of live handles.
  if (descriptorParameters.descriptor != nullptr) disposeHandle(descriptorParameters.descriptor);
  descriptorParameters.descriptor = handleWithItems(items);
}

void TestHost::setScriptedRecord(const uint8_t* bytes) {
  std::vector<int32_t> integers(16);
  for (int n = 0; n < 16; ++n) std::memcpy(&integers[n], bytes + 4 * n, 4);  // little-endian targets
  setScriptedIntegers(integers);
}

std::vector<DescriptorItem> TestHost::descriptorItems() const { return itemsOf(descriptorParameters.descriptor); }

// Keys and types are ignored, so only the order of the items decides: sixteen give 64 bytes, none
// an empty record.
std::vector<uint8_t> recordFromItems(const std::vector<DescriptorItem>& items) {
  std::vector<uint8_t> bytes(items.size() * 4);
  for (size_t n = 0; n < items.size(); ++n) std::memcpy(&bytes[4 * n], &items[n].value, 4);
  return bytes;
}

}  // namespace lumendrift::testing
