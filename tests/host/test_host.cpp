/*
 * Plays the host's side of the plug-in interface for the tests. The constructor fills the records
 * a plug-in expects, and send passes one selector to the entry. After a successful start, send
 * notes what the plug-in asked for and handOver lays out pixel and mask buffers in the shape the
 * test chose. Callbacks carry no context, so they find their host through the static current
 * pointer, which send and the descriptor setters set before anything can call back. Handles are
 * tracked from creation to disposal, so leaks and wrong disposals can be counted.
 */
#include "test_host.h"

#include <algorithm>
#include <cfenv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apps/host_support/descriptor_procs.h"
#include "host/abi/host_constants.h"

#if defined(_WIN32)
#include "platform/win32/windows_prelude.h"
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace lumendrift::testing {
namespace {

// Counts for the whole process and not per host, so the number goes on rising when a test creates
// a second TestHost.
int32_t continuesSent = 0;

// A descriptor's handle holds the shared procedures' items; a test that lays one out by hand
// writes this host's items, which must be the same three fields in the same places.
static_assert(sizeof(DescriptorItem) == sizeof(host_support::DescriptorItem));
// Equal size alone would not notice two fields that had changed places, so the offsets are
// compared as well.
static_assert(offsetof(DescriptorItem, type) == offsetof(host_support::DescriptorItem, type));
static_assert(offsetof(DescriptorItem, value) == offsetof(host_support::DescriptorItem, value));

// The two item types are distinct to the compiler even with the same layout, so they are converted
// field by field and no pointer cast is needed.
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

// Answers true on one call only. With abortAtCall at 3, calls 1 and 2 get false, the third gets
// true and the fourth gets false again, so a plug-in has to remember the abort it was told of.
Boolean LUMENDRIFT_HOST_CALL testAbort() {
  TestHost& host = *TestHost::current;
  ++host.abortCalls;
  return host.abortCalls == host.abortAtCall;
}

void LUMENDRIFT_HOST_CALL reportProgress(int32_t done, int32_t total) {
  TestHost::current->progress.emplace_back(done, total);
}

// Plain functions for the procedure table; they need TestHost::current to be set before the
// plug-in or a descriptor procedure allocates.
Handle LUMENDRIFT_HOST_CALL newHandleProc(int32_t size) { return TestHost::current->newHandle(size); }
void LUMENDRIFT_HOST_CALL disposeHandleProc(Handle handle) { TestHost::current->disposeHandle(handle); }

// The open procedures count what the plug-in opened; the rest are the shared procedures.
PIReadDescriptor LUMENDRIFT_HOST_CALL openReader(PIDescriptorHandle descriptor, const DescriptorKeyID* /*keys*/) {
  ++TestHost::current->readersOpened;
  return host_support::openDescriptorReader(descriptor);
}

// The writer gets this host's own allocator, so a descriptor the plug-in finishes shows up among
// the live handles and can be disposed of like any other.
PIWriteDescriptor LUMENDRIFT_HOST_CALL openWriter() {
  ++TestHost::current->writersOpened;
  return host_support::openDescriptorWriter(&newHandleProc);
}

size_t pageSize() {
#if defined(_WIN32)
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// Ends the test program, since without the guard page an overrun would go unnoticed and the test
// would prove nothing.
[[noreturn]] void hostMemoryFailed(size_t size) {
  std::fprintf(stderr, "the test host cannot map %zu bytes with a guard page\n", size);
  std::abort();
}

host::VRect widened(const host::Rect& r) { return {r.top, r.left, r.bottom, r.right}; }

bool sameRect(const host::VRect& a, const host::VRect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Two ways a host may fill a 16-bit field with a value too large for it. For 40000, clamped gives
// 32767, while the other keeps the low 16 bits and gives -25536.
int16_t smallField(int32_t value, TestHost::SmallFields small) {
  return small == TestHost::SmallFields::clamped ? static_cast<int16_t>(std::clamp(value, -32768, 32767))
                                                 : static_cast<int16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
}

host::Rect narrowed(const host::VRect& r, TestHost::SmallFields small) {
  return {smallField(r.top, small), smallField(r.left, small), smallField(r.bottom, small), smallField(r.right, small)};
}

}  // namespace

// Places the block so that its last byte lies directly before an inaccessible page; reading or
// writing one byte past the end faults at once. An earlier block of this object is released first,
// so spans into it become invalid.
std::span<uint8_t> GuardedBytes::allocate(size_t size, uint8_t fill) {
  release();
  const size_t page = pageSize();
  // Rounds up to whole pages. With 4096-byte pages, 5000 bytes take 8192, and the block then
  // starts at offset 3192.
  const size_t dataBytes = (size + page - 1) / page * page;
  mapped_ = dataBytes + page;
#if defined(_WIN32)
  mapping_ = VirtualAlloc(nullptr, mapped_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  DWORD previous = 0;
  if (mapping_ == nullptr ||
      !VirtualProtect(static_cast<uint8_t*>(mapping_) + dataBytes, page, PAGE_NOACCESS, &previous))
    hostMemoryFailed(size);
#else
  mapping_ = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping_ == MAP_FAILED) {
    // A failed mmap returns MAP_FAILED and not null, while release takes null as the sign that
    // nothing is mapped.
    mapping_ = nullptr;
    hostMemoryFailed(size);
  }
  if (mprotect(static_cast<uint8_t*>(mapping_) + dataBytes, page, PROT_NONE) != 0) hostMemoryFailed(size);
#endif
  // Aligned to the end and not the start, so the slack from rounding lies in front of the block.
  // Stray accesses just before the start can therefore go unnoticed. The address has no particular
  // alignment.
  uint8_t* data = static_cast<uint8_t*>(mapping_) + dataBytes - size;
  std::memset(data, fill, size);
  return {data, size};
}

// May be called repeatedly; with nothing mapped it does nothing.
void GuardedBytes::release() {
  if (mapping_ == nullptr) return;
#if defined(_WIN32)
  // MEM_RELEASE requires a size of zero and frees the whole reservation, guard page included.
  VirtualFree(mapping_, 0, MEM_RELEASE);
#else
  munmap(mapping_, mapped_);
#endif
  mapping_ = nullptr;
  mapped_ = 0;
}

// Reads the rounding mode from the C library and, on x86, from the x87 and SSE control registers
// too. The two units keep separate modes, so a change to just one of them can be told apart.
Rounding currentRounding() {
  Rounding rounding{std::fegetround(), 0, 0};
#if defined(__i386__) || defined(__x86_64__)
  uint16_t control = 0;
  uint32_t sse = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  asm volatile("stmxcsr %0" : "=m"(sse));
  // Bits 10 and 11 of the x87 control word hold its rounding mode; in the SSE register it is bits
  // 13 and 14. The masks drop the exception flags and other settings.
  rounding.x87 = control & 0x0C00u;
  rounding.sse = sse & 0x6000u;
#endif
  return rounding;
}

TestHost* TestHost::current = nullptr;

int32_t continueRequestsSent() { return continuesSent; }

// The records point at members of this same object, so it has to stay at its address while a
// plug-in uses it. A picture is offered as 8-bit RGB unless the test changes the record.
TestHost::TestHost(PluginEntryProc entry, HostPicture image) : picture(std::move(image)), entry_(entry) {
  platform.hwnd = 0;
  handleProcs.handleProcsVersion = kHandleProcsVersion;
  handleProcs.numHandleProcs = kHandleProcsCount;
  handleProcs.newProc = &newHandleProc;
  handleProcs.disposeProc = &disposeHandleProc;

  readProcs.readDescriptorProcsVersion = 0;
  writeProcs.writeDescriptorProcsVersion = 0;
  // The shared descriptor procedures are used except for the two that open a reader or writer,
  // which are replaced by the counting ones above.
  host_support::fillDescriptorProcs(readProcs, &openReader, writeProcs, &openWriter);

  descriptorParameters.descriptorParametersVersion = 0;
  descriptorParameters.playInfo = plugInDialogDontDisplay;
  descriptorParameters.recordInfo = plugInDialogOptional;
  descriptorParameters.readDescriptorProcs = &readProcs;
  descriptorParameters.writeDescriptorProcs = &writeProcs;

  aboutRecord.platformData = &platform;

  record.abortProc = &testAbort;
  record.progressProc = &reportProgress;
  // These fields are 16 bits wide; a test with a larger picture calls offerBigDocument, which
  // fills them again by a chosen rule.
  record.imageSize = {static_cast<int16_t>(picture.height), static_cast<int16_t>(picture.width)};
  record.planes = static_cast<int16_t>(picture.planes);
  record.filterRect = {0, 0, static_cast<int16_t>(picture.height), static_cast<int16_t>(picture.width)};
  // An empty mask means no selection, and haveMask and filterCase must agree on that.
  record.haveMask = picture.mask.empty() ? 0 : 1;
  record.filterCase = picture.mask.empty() ? filterCaseFlatImageNoSelection : filterCaseFlatImageWithSelection;
  record.platformData = &platform;
  record.handleProcs = &handleProcs;
  record.descriptorParameters = &descriptorParameters;
  record.hostSig = 0x4C4D4454;  // 'LMDT'
  record.imageMode = plugInModeRGBColor;
  record.depth = 8;
}

// Frees what is still live, such as the descriptor left for the host at the end of a run.
TestHost::~TestHost() {
  for (Handle handle : live_) {
    delete[] * handle;
    delete handle;
  }
}

Handle TestHost::newHandle(int32_t size) {
  // A handle is a pointer to a pointer, so two allocations are made. The bytes are zeroed, and a
  // size of zero or less still gets one byte.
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

// Clears the record's pointers and the spans before the guarded mappings go away, so none of them
// is left pointing at unmapped memory. The heap vectors keep their bytes.
void TestHost::releaseBuffers() {
  record.inData = record.outData = record.maskData = nullptr;
  in_ = out_ = mask_ = {};
  handedIn_.clear();
  handedOut_.clear();
  handedMask_.clear();
  inputGuarded_.release();
  outputGuarded_.release();
  maskGuarded_.release();
}

// Answers the plug-in's request after start. It builds the input from the picture, places the
// buffers, keeps copies of them and then fills in the record. A request it cannot serve returns
// early, and since the old buffers are released first, the plug-in then finds null data pointers.
void TestHost::handOver() {
  releaseBuffers();
  BigDocumentStruct* big = record.bigDocumentData;
  // Offering the big document is not enough: its 32-bit rectangles count only once the plug-in has
  // set this flag.
  const bool coordinates32 = big != nullptr && big->PluginUsing32BitCoordinates != 0;
  const host::VRect askedIn = coordinates32 ? big->inRect32 : widened(record.inRect);
  const host::VRect askedOut = coordinates32 ? big->outRect32 : widened(record.outRect);
  // Without a rectangle forced by the test, input and output must cover the same area, as one
  // rectangle is used for both.
  if (!delivery.rect && !sameRect(askedIn, askedOut)) return;
  if (record.inLoPlane != 0 || record.outLoPlane != 0) return;
  const host::VRect r = delivery.rect.value_or(askedIn);
  // The rectangle must be non-empty and lie inside the picture, or the copying below would read
  // outside its pixels.
  if (r.top < 0 || r.left < 0 || r.bottom > picture.height || r.right > picture.width || r.bottom <= r.top ||
      r.right <= r.left)
    return;
  // The plane numbers are inclusive and start at zero, so a high plane of 2 means three planes. A
  // non-negative delivery.hiPlane overrides what the plug-in asked for.
  const int32_t planes = (delivery.hiPlane >= 0 ? delivery.hiPlane : record.inHiPlane) + 1;
  if (planes < 1) return;
  deliveredPlanes_ = planes;
  const int32_t width = r.right - r.left, height = r.bottom - r.top;
  const int32_t planeBytes = std::max(delivery.planeBytes, 1);
  // By default the samples of a pixel lie close together: three planes of two bytes make a column
  // of 6. A test can set a wider column to leave extra bytes between pixels.
  const int32_t columnBytes = delivery.columnBytes > 0 ? delivery.columnBytes : planes * planeBytes;
  const int32_t inRowBytes = width * columnBytes + delivery.inRowPadding;
  // With one buffer both sides share the same memory, so the output has to use the input's row
  // length and outRowPadding is ignored.
  const int32_t outRowBytes = delivery.oneBuffer ? inRowBytes : width * columnBytes + delivery.outRowPadding;

  // A sample of the host's picture: its own planes, opaque transparency beyond (16-bit
  // samples as v * 257, both bytes v).
  auto sample = [this](int32_t x, int32_t y, int32_t plane) -> uint8_t {
    return plane < picture.planes ? picture.pixels[(size_t(y) * picture.width + x) * picture.planes + plane] : 255;
  };
  const bool withMask = record.haveMask && !picture.mask.empty();
  // The same area as the plug-in receives, but packed with one byte per sample, whatever column
  // and row padding the buffers have.
  delivered_ = HostPicture{width, height, planes, std::vector<uint8_t>(size_t(width) * height * planes), {}};
  if (withMask) delivered_.mask.resize(size_t(width) * height);
  std::vector<uint8_t> input(size_t(inRowBytes) * height, kRowPadding);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      for (int32_t c = 0; c < planes; ++c)
        delivered_.pixels[(size_t(y) * width + x) * planes + c] = sample(r.left + x, r.top + y, c);
      // Dividing by planeBytes gives both bytes of a 16-bit sample the same value: bytes 2 and 3
      // belong to plane 1. Bytes of a wider column run on into higher planes, which read 255
      // beyond the picture's own.
      for (int32_t b = 0; b < columnBytes; ++b)
        input[size_t(y) * inRowBytes + size_t(x) * columnBytes + b] = sample(r.left + x, r.top + y, b / planeBytes);
      if (withMask)
        delivered_.mask[size_t(y) * width + x] = picture.mask[size_t(r.top + y) * picture.width + r.left + x];
    }
  }

  // Takes the buffer from the heap or from a guarded block, as the test chose. The span stays
  // valid only until the vector is refilled or the block released.
  auto place = [this](std::vector<uint8_t>& heap, GuardedBytes& guarded, size_t size, uint8_t fill) {
    if (delivery.guarded) {
      heap.clear();
      return guarded.allocate(size, fill);
    }
    heap.assign(size, fill);
    return std::span<uint8_t>(heap);
  };
  // In this layout the plug-in's writes replace the very input it is still reading. The buffer
  // lives in output, and the input heap is emptied so that no second copy is mistaken for it.
  if (delivery.oneBuffer) {
    inputHeap_.clear();
    out_ = in_ = place(output, outputGuarded_, input.size(), 0);
    std::copy(input.begin(), input.end(), in_.begin());
  } else {
    in_ = place(inputHeap_, inputGuarded_, input.size(), 0);
    std::copy(input.begin(), input.end(), in_.begin());
    // Filled with a known value and not with the picture, so bytes the plug-in never wrote can be
    // recognised.
    out_ = place(output, outputGuarded_, size_t(outRowBytes) * height, kUntouched);
  }
  if (withMask) {
    const int32_t maskRowBytes = width + delivery.maskRowPadding;
    mask_ = place(maskHeap_, maskGuarded_, size_t(maskRowBytes) * height, kRowPadding);
    for (int32_t y = 0; y < height; ++y)
      std::copy_n(&delivered_.mask[size_t(y) * width], width, &mask_[size_t(y) * maskRowBytes]);
    record.maskData = mask_.data();
    record.maskRowBytes = maskRowBytes;
  }
  // Copied before the plug-in sees the buffers, so a later comparison can show which bytes it
  // changed, padding included.
  handedIn_.assign(in_.begin(), in_.end());
  handedOut_.assign(out_.begin(), out_.end());
  handedMask_.assign(mask_.begin(), mask_.end());
  layout_ = {columnBytes, inRowBytes, outRowBytes, withMask ? width + delivery.maskRowPadding : 0};

  const host::Rect small = narrowed(r, smallFields_);
  record.inRect = record.outRect = small;
  if (withMask) record.maskRect = small;
  if (big != nullptr) {
    // The 32-bit rectangles are filled even when the plug-in did not switch to them; the 16-bit
    // ones above may be clamped or cut off.
    big->inRect32 = big->outRect32 = r;
    if (withMask) big->maskRect32 = r;
  }
  record.inLoPlane = record.outLoPlane = 0;
  record.inHiPlane = record.outHiPlane = static_cast<int16_t>(planes - 1);
  record.inColumnBytes = record.outColumnBytes = columnBytes;
  record.inPlaneBytes = record.outPlaneBytes = planeBytes;
  record.inData = in_.data();
  record.outData = out_.data();
  record.inRowBytes = inRowBytes;
  record.outRowBytes = outRowBytes;
}

// To be called before start, so the plug-in can find the structure. Replacing it also clears an
// earlier 32-bit flag, and the 16-bit sizes are rewritten by the chosen rule.
void TestHost::offerBigDocument(SmallFields small) {
  smallFields_ = small;
  bigDocument = BigDocumentStruct{};
  bigDocument.imageSize32 = {picture.height, picture.width};
  bigDocument.filterRect32 = {0, 0, picture.height, picture.width};
  bigDocument.wholeSize32 = bigDocument.imageSize32;
  record.bigDocumentData = &bigDocument;
  record.imageSize = {smallField(picture.height, small), smallField(picture.width, small)};
  record.filterRect = narrowed(bigDocument.filterRect32, small);
}

void TestHost::callEntry(int16_t selector, int16_t* result) {
  // The about selector comes with a record of its own type; the other selectors share the filter
  // record.
  void* block = selector == filterSelectorAbout ? static_cast<void*>(&aboutRecord) : &record;
  if (!roundingMode) {
    entry_(selector, block, nullptr, result);
    return;
  }
  const int previous = std::fegetround();
  std::fesetround(*roundingMode);
  // Read back after setting the mode, so the comparison is with what the registers really hold.
  // The test's own mode returns afterwards, whatever the plug-in did.
  const Rounding hosts = currentRounding();
  entry_(selector, block, nullptr, result);
  if (!(currentRounding() == hosts)) ++roundingChanged;
  std::fesetround(previous);
}

int16_t TestHost::send(int16_t selector) {
  current = this;
  // Keeps the low four bits of the process-wide count: the 15th continue gives 15, the 16th gives
  // 0 and the 17th gives 1.
  if (selector == filterSelectorContinue) lastRunCounter_ = ++continuesSent & 15;
  // Starts as something other than noErr, so an entry that never writes its result is not taken
  // for a success.
  int16_t result = 12345;
  callEntry(selector, &result);
  if (selector == filterSelectorStart && result == noErr) {
    const BigDocumentStruct* big = record.bigDocumentData;
    // The request is copied before handOver runs, because that overwrites the same rectangles and
    // plane numbers with what is delivered.
    ask_.coordinates32 = big != nullptr && big->PluginUsing32BitCoordinates != 0;
    ask_.in = ask_.coordinates32 ? big->inRect32 : widened(record.inRect);
    ask_.out = ask_.coordinates32 ? big->outRect32 : widened(record.outRect);
    ask_.mask = ask_.coordinates32 ? big->maskRect32 : widened(record.maskRect);
    ask_.inLoPlane = record.inLoPlane;
    ask_.inHiPlane = record.inHiPlane;
    ask_.outLoPlane = record.outLoPlane;
    ask_.outHiPlane = record.outHiPlane;
    handOver();
  }
  return result;
}

int16_t TestHost::about() { return send(filterSelectorAbout); }

TestHost::RunResults TestHost::runFilter(bool withParameters) {
  if (withParameters) send(filterSelectorParameters);
  RunResults results{};
  results.prepare = send(filterSelectorPrepare);
  results.start = send(filterSelectorStart);
  // Continue is sent only after a successful start; otherwise the start error is reported in its
  // place. Finish follows in both cases.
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

// Replaces the descriptor the plug-in will read. The old one goes first, through the same tracking
// as the plug-in's own disposals, and current must be set because the new one is allocated through
// the callback.
void TestHost::setDescriptorItems(const std::vector<DescriptorItem>& items) {
  current = this;
  if (descriptorParameters.descriptor != nullptr) disposeHandle(descriptorParameters.descriptor);
  descriptorParameters.descriptor = host_support::descriptorWithItems(hostItems(items), &newHandleProc);
}

// Expects 64 readable bytes and does not check them, so a damaged record can be scripted just like
// a valid one.
void TestHost::setScriptedRecord(const uint8_t* bytes) {
  std::vector<int32_t> integers(16);
  for (int n = 0; n < 16; ++n) std::memcpy(&integers[n], bytes + 4 * n, 4);  // little-endian targets
  setScriptedIntegers(integers);
}

std::vector<DescriptorItem> TestHost::descriptorItems() const {
  return testItems(host_support::descriptorItems(descriptorParameters.descriptor));
}

// Joins the values in the order of the items and ignores keys and types, so a comparison with a
// record also checks that the plug-in wrote them in order. Sixteen items give 64 bytes.
std::vector<uint8_t> recordFromItems(const std::vector<DescriptorItem>& items) {
  std::vector<uint8_t> bytes(items.size() * 4);
  for (size_t n = 0; n < items.size(); ++n) std::memcpy(&bytes[4 * n], &items[n].value, 4);
  return bytes;
}

}  // namespace lumendrift::testing
