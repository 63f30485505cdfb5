// Our own small host for the plug-in: a filter record over a generated picture, real handle
// procedures (handles are true double pointers the host owns), descriptor procedures that
// read and write integer descriptors, an abort test and a progress bar that record what they
// were asked. It drives whatever entry it is given: the entry linked into the test, the Linux
// shared library or the .8bf loaded under Wine.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "host/abi/about_record.h"
#include "host/abi/filter_record.h"
#include "host/entry.h"
#include "host_picture.h"

namespace lumendrift::testing {

inline constexpr uint8_t kUntouched = 0xCD;  // what the host's output buffer holds before a render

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

  // One request. After a start request that asked for the whole image, the host hands the
  // image over as hosts do: in, out (kUntouched) and mask buffers with the requested planes.
  int16_t send(int16_t selector);
  int16_t about();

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
  // Bytes per pixel of the buffers handed over at the last start request.
  int32_t deliveredPlanes() const { return deliveredPlanes_; }
  // The pixels the plug-in saw at the last continue request (with the delivered planes).
  const HostPicture& delivered() const { return delivered_; }

  FilterRecord record{};
  AboutRecord aboutRecord{};
  PlatformData platform{};
  HandleProcs handleProcs{};
  ReadDescriptorProcs readProcs{};
  WriteDescriptorProcs writeProcs{};
  PIDescriptorParameters descriptorParameters{};

  HostPicture picture;
  std::vector<uint8_t> output;  // the destination the plug-in wrote

  int abortAtCall = 0;  // the abort test answers true at this call (from 1); never when 0
  int abortCalls = 0;
  std::vector<std::pair<int32_t, int32_t>> progress;
  int readersOpened = 0;
  int writersOpened = 0;
  int badDisposals = 0;  // disposals of handles the host did not own (or no longer)

  // The procedures' way back to the host that is running a request.
  static TestHost* current;
  Handle newHandle(int32_t size);
  void disposeHandle(Handle handle);

 private:
  void handOverImage();

  PluginEntryProc entry_;
  std::set<Handle> live_;
  int32_t lastRunCounter_ = -1;
  int32_t deliveredPlanes_ = 0;
  HostPicture delivered_;
};

// The 64-byte record back from the integers of a descriptor, in the order they stand.
std::vector<uint8_t> recordFromItems(const std::vector<DescriptorItem>& items);

}  // namespace lumendrift::testing
