// The entry under memory shortage: every allocation the plug-in makes in a start or a continue
// request is failed in turn; each such run must end with the host's out-of-memory code or with the very
// picture of a run without failures, leave the plug-in able to run again and leak nothing (the
// sanitizer build checks that at exit).
//
// The program replaces the global allocation functions, so that it can count the entry's
// allocations and fail the chosen one; outside an armed entry call they only pass through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "host/abi/host_constants.h"
#include "plugin_under_test.h"
#include "test_host.h"

// The replacements below pair malloc with free on purpose; once they are inlined into the
// callers, GCC takes that pairing for a new/free mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

// Counts allocations while armed and fails the one numbered `failAt` (from 1).
struct AllocationCountdown {
  bool armed = false;
  long failAt = 0;
  long made = 0;
  bool failed = false;
};
AllocationCountdown countdown;

bool allocationRefused() {
  if (!countdown.armed) return false;
  if (++countdown.made != countdown.failAt) return false;
  countdown.failed = true;
  return true;
}

void* allocate(std::size_t size) { return allocationRefused() ? nullptr : std::malloc(size ? size : 1); }

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  if (allocationRefused()) return nullptr;
  const std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
  void* p = nullptr;
  return posix_memalign(&p, align, size ? size : 1) == 0 ? p : nullptr;
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* p = allocateAligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  if (void* p = allocateAligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateAligned(size, alignment);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace lumendrift::testing {
namespace {

int16_t armedRequest;  // the selector whose allocations are counted

// The host's own allocations are not the plug-in's to handle (a host written in C never throws
// into it): its callbacks run with the countdown paused.
class HostCallback {
 public:
  HostCallback() : wasArmed_(countdown.armed) { countdown.armed = false; }
  ~HostCallback() { countdown.armed = wasArmed_; }
  HostCallback(const HostCallback&) = delete;
  HostCallback& operator=(const HostCallback&) = delete;

 private:
  bool wasArmed_;
};

template <int Id, typename Result, typename... Arguments>
struct PausedCallback {
  static inline Result(LUMENDRIFT_HOST_CALL* original)(Arguments...) = nullptr;
  static Result LUMENDRIFT_HOST_CALL call(Arguments... arguments) {
    const HostCallback paused;
    return original(arguments...);
  }
};

// By value: the host's records are packed, so their members cannot be bound to references.
template <int Id, typename Result, typename... Arguments>
auto paused(Result(LUMENDRIFT_HOST_CALL* proc)(Arguments...)) {
  PausedCallback<Id, Result, Arguments...>::original = proc;
  return &PausedCallback<Id, Result, Arguments...>::call;
}

void pauseDuringCallbacks(TestHost& host) {
  host.record.abortProc = paused<0>(host.record.abortProc);
  host.record.progressProc = paused<1>(host.record.progressProc);
  host.handleProcs.newProc = paused<2>(host.handleProcs.newProc);
  host.handleProcs.disposeProc = paused<3>(host.handleProcs.disposeProc);
  host.readProcs.openReadDescriptorProc = paused<4>(host.readProcs.openReadDescriptorProc);
  host.readProcs.closeReadDescriptorProc = paused<5>(host.readProcs.closeReadDescriptorProc);
  host.readProcs.getKeyProc = paused<6>(host.readProcs.getKeyProc);
  host.readProcs.getIntegerProc = paused<7>(host.readProcs.getIntegerProc);
  host.writeProcs.openWriteDescriptorProc = paused<8>(host.writeProcs.openWriteDescriptorProc);
  host.writeProcs.closeWriteDescriptorProc = paused<9>(host.writeProcs.closeWriteDescriptorProc);
  host.writeProcs.putIntegerProc = paused<10>(host.writeProcs.putIntegerProc);
}

// The entry with the countdown armed around the one request under test.
void LUMENDRIFT_HOST_CALL countedEntry(int16_t selector, void* parameterBlock, intptr_t* data, int16_t* result) {
  countdown.armed = selector == armedRequest;
  pluginEntry()(selector, parameterBlock, data, result);
  countdown.armed = false;
}

struct FailedRun {
  bool allocationFailed;
  TestHost::RunResults results;
  std::vector<uint8_t> output;
};

HostPicture picture() { return makePicture(40, 28, 4); }

// One filter run with the allocation numbered `failAt` of `request` failed (none when 0).
FailedRun runFailing(int16_t request, long failAt) {
  countdown = AllocationCountdown{false, failAt};
  armedRequest = request;
  TestHost host(&countedEntry, picture());
  pauseDuringCallbacks(host);
  const TestHost::RunResults results = host.runFilter();
  armedRequest = 0;
  return FailedRun{countdown.failed, results, host.output};
}

class EntryOutOfMemory : public ::testing::TestWithParam<int16_t> {
 protected:
  void SetUp() override { startWithEmptySettings(); }
};

// The working buffers and the render state are the entry's own: without them the run ends
// with memFullErr. Elsewhere the engine may make do with less (fewer threads, the per-pixel
// path instead of the strip layout, no saved "Last Used"); such a run must still give exactly
// the pixels of a run without any failure.
TEST_P(EntryOutOfMemory, EveryFailedAllocationEndsWithMemFullOrTheSamePicture) {
  const int16_t request = GetParam();
  const FailedRun clean = runFailing(request, 0);
  ASSERT_EQ(clean.results, (TestHost::RunResults{noErr, noErr, noErr, noErr}));
  ASSERT_GT(countdown.made, 0) << "the request allocates nothing";

  int memFullRuns = 0;
  long n = 1;
  for (;; ++n) {
    const std::string context = "allocation " + std::to_string(n);
    const FailedRun run = runFailing(request, n);
    if (!run.allocationFailed) break;  // the request made fewer than n allocations
    const OSErr result = request == filterSelectorStart ? run.results.start : run.results.proceed;
    if (request == filterSelectorStart) {
      EXPECT_EQ(result, memFullErr) << context;
    } else if (result == noErr) {
      EXPECT_EQ(run.output, clean.output) << context << ": the run made do with less but drew other pixels";
    } else {
      EXPECT_EQ(result, memFullErr) << context;
    }
    memFullRuns += result == memFullErr;
    EXPECT_EQ(run.results.finish, noErr) << context;
    // The plug-in keeps nothing of the failed run: the next one succeeds and draws the same.
    const FailedRun after = runFailing(request, 0);
    EXPECT_EQ(after.results, clean.results) << context;
    EXPECT_EQ(after.output, clean.output) << context;
  }
  EXPECT_GT(n, 1) << "no allocation was failed";
  EXPECT_GT(memFullRuns, 0);
}

INSTANTIATE_TEST_SUITE_P(Requests, EntryOutOfMemory, ::testing::Values(filterSelectorStart, filterSelectorContinue),
                         [](const ::testing::TestParamInfo<int16_t>& info) {
                           return info.param == filterSelectorStart ? "Start" : "Continue";
                         });

}  // namespace
}  // namespace lumendrift::testing
