// Our own small host for the plug-in: a filter record over a generated picture, real handle
// procedures (handles are true double pointers the host owns), descriptor procedures that
// read and write integer descriptors, an abort test and a progress bar that record what they
// were asked. It drives whatever entry it is given: the entry linked into the test, the Linux
// shared library or the .8bf loaded under Wine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "host/abi/about_record.h"
#include "host/abi/filter_record.h"
#include "host/entry.h"
#include "host_picture.h"

namespace lumendrift::testing {

inline constexpr uint8_t kUntouched = 0xCD;   // what the host's output buffer holds before a render
inline constexpr uint8_t kRowPadding = 0x5A;  // the padding after each input and mask row

// Host memory for one image buffer whose last byte lies flush against a page the process may
// neither read nor write, so that a read or a write past its end faults at once.
class GuardedBytes {
 public:
  GuardedBytes() = default;
  ~GuardedBytes() { release(); }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  // `size` bytes, each `fill`; replaces what was held before.
  std::span<uint8_t> allocate(size_t size, uint8_t fill);
  void release();

 private:
  void* mapping_ = nullptr;
  size_t mapped_ = 0;
};

// The floating-point rounding of the calling thread, both units of an x86 processor: the x87
// control word and the SSE control register (rounding bits only).
struct Rounding {
  int environment;  // fegetround()
  uint16_t x87;
  uint32_t sse;
  bool operator==(const Rounding&) const = default;
};
Rounding currentRounding();

struct DescriptorItem {
  uint32_t key;
  uint32_t type;
  int32_t value;
  bool operator==(const DescriptorItem&) const = default;
};

// Continue requests sent to the plug-in since it was loaded, by every host of the process:
// the plug-in's run counter at a continue request is this count AND 15.
int32_t continueRequestsSent();

class TestHost {
 public:
  TestHost(PluginEntryProc entry, HostPicture picture);
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  // One request. After a start request that succeeded, the host hands the image over as
  // `delivery` says (handOver).
  int16_t send(int16_t selector);
  int16_t about();

  // How the host hands its image over. The default is the ideal host: exactly the rectangle
  // and planes asked for, each buffer of its own, rows without padding, one byte a sample.
  // Real hosts differ in each of these.
  struct Delivery {
    bool guarded = false;                            // every buffer ends flush against a no-access page
    bool oneBuffer = false;                          // input and output are one buffer (inData == outData)
    int16_t hiPlane = -1;                            // planes 0 .. hiPlane are delivered; -1: those asked
    int32_t columnBytes = 0;                         // bytes from a pixel to the next; 0: planes x planeBytes
    int32_t planeBytes = 1;                          // bytes a sample: 2 for a 16-bit image
    int32_t inRowPadding = 0;                        // bytes after each input row (kRowPadding)
    int32_t outRowPadding = 0;                       // bytes after each output row (kUntouched)
    int32_t maskRowPadding = 0;                      // bytes after each mask row (kRowPadding)
    std::optional<host::VRect> rect = std::nullopt;  // the part of the image delivered; none: what was asked
  };

  // Hands the image over for what the record asks now (the 32-bit rectangles when the plug-in
  // said it uses them), as `delivery` says: one rectangle for input, output and mask, planes
  // from 0. Nothing (no buffers) when the ask is empty, outside the picture, not from plane 0,
  // or different for input and output. The output starts as kUntouched bytes, or as the input
  // when it is the same buffer.
  void handOver();

  // What the plug-in asked for at the last start request that succeeded.
  struct Ask {
    host::VRect in, out, mask;
    int16_t inLoPlane, inHiPlane, outLoPlane, outHiPlane;
    bool coordinates32;  // through the big document's rectangles
  };
  const Ask& lastAsk() const { return ask_; }

  // The buffers of the last handover (empty when there were none); with oneBuffer the input
  // and the output are the same bytes. And their bytes as they were handed over.
  std::span<uint8_t> inputBuffer() const { return in_; }
  std::span<uint8_t> outputBuffer() const { return out_; }
  std::span<uint8_t> maskBuffer() const { return mask_; }
  const std::vector<uint8_t>& handedInput() const { return handedIn_; }
  const std::vector<uint8_t>& handedOutput() const { return handedOut_; }
  const std::vector<uint8_t>& handedMask() const { return handedMask_; }
  // Their layout as the host made it (whatever the record says now).
  struct Layout {
    int32_t columnBytes, inRowBytes, outRowBytes, maskRowBytes;
  };
  const Layout& handedLayout() const { return layout_; }

  // Big documents: the 32-bit size and rectangles in bigDocument; the 16-bit fields clamped
  // to 32767 or cut to their low 16 bits (an older host's arithmetic), as the host says.
  enum class SmallFields { clamped, truncated };
  void offerBigDocument(SmallFields small);

  struct RunResults {
    int16_t prepare, start, proceed, finish;
    bool operator==(const RunResults&) const = default;
  };
  // prepare, start, continue, finish (with a parameters request first when asked).
  RunResults runFilter(bool withParameters = false);

  // A descriptor holding these integers under the scripting keys 'kk00', 'kk01', ...
  void setScriptedIntegers(const std::vector<int32_t>& integers);
  // The sixteen integers of a 64-byte record.
  void setScriptedRecord(const uint8_t* record);
  // A descriptor holding these items, whatever their keys and types.
  void setDescriptorItems(const std::vector<DescriptorItem>& items);
  std::vector<DescriptorItem> descriptorItems() const;

  bool handleLive(Handle handle) const { return live_.count(handle) != 0; }
  size_t liveHandles() const { return live_.size(); }

  // The run counter the plug-in used at the last continue request.
  int32_t lastRunCounter() const { return lastRunCounter_; }
  // Planes of the buffers handed over at the last start request.
  int32_t deliveredPlanes() const { return deliveredPlanes_; }
  // The pixels handed over (the delivered rectangle and planes, rows without padding).
  const HostPicture& delivered() const { return delivered_; }

  alignas(8) FilterRecord record{};  // first, and aligned as hosts allocate it
  AboutRecord aboutRecord{};
  PlatformData platform{};
  HandleProcs handleProcs{};
  ReadDescriptorProcs readProcs{};
  WriteDescriptorProcs writeProcs{};
  PIDescriptorParameters descriptorParameters{};
  BigDocumentStruct bigDocument{};  // offered through record.bigDocumentData by offerBigDocument

  HostPicture picture;
  // The destination the plug-in wrote when the host keeps its buffers on the heap (its rows
  // with their padding, or the input too with oneBuffer); outputBuffer() in either case.
  std::vector<uint8_t> output;

  int abortAtCall = 0;  // the abort test answers true at this call (from 1); never when 0
  int abortCalls = 0;
  std::vector<std::pair<int32_t, int32_t>> progress;
  int readersOpened = 0;
  int writersOpened = 0;
  int badDisposals = 0;  // disposals of handles the host did not own (or no longer)

  Delivery delivery;  // how the image is handed over

  // The host thread's rounding mode (FE_TONEAREST, FE_TOWARDZERO, ...) while the plug-in runs
  // a request: set before each call, restored after. roundingChanged counts the calls after
  // which the thread's rounding (either unit) was not the host's any more.
  std::optional<int> roundingMode;
  int roundingChanged = 0;

  // The procedures' way back to the host that is running a request.
  static TestHost* current;
  Handle newHandle(int32_t size);
  void disposeHandle(Handle handle);

 private:
  void releaseBuffers();
  void callEntry(int16_t selector, int16_t* result);

  PluginEntryProc entry_;
  std::set<Handle> live_;
  int32_t lastRunCounter_ = -1;
  int32_t deliveredPlanes_ = 0;
  HostPicture delivered_;
  Ask ask_{};
  Layout layout_{};
  SmallFields smallFields_ = SmallFields::clamped;
  std::vector<uint8_t> inputHeap_, maskHeap_;
  GuardedBytes inputGuarded_, outputGuarded_, maskGuarded_;
  std::span<uint8_t> in_, out_, mask_;
  std::vector<uint8_t> handedIn_, handedOut_, handedMask_;
};

// The 64-byte record back from the integers of a descriptor, in the order they stand.
std::vector<uint8_t> recordFromItems(const std::vector<DescriptorItem>& items);

}  // namespace lumendrift::testing
