#include "plugin_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <set>
#include <system_error>
#include <vector>

#include "apps/host_support/descriptor_procs.h"
#include "host/abi/filter_record.h"
#include "host/abi/host_constants.h"
#include "host/scripting_keys.h"

namespace lumendrift {
namespace {

// The step being run: the procedures have no context argument, and one step runs at a time.
struct StepContext {
  // Borrowed from the caller for the length of the step.
  PluginCallbacks* callbacks = nullptr;
  // Handles made and not yet disposed of; what remains at the end is freed by runPluginStep.
  std::set<Handle> live;
};
StepContext* step = nullptr;

// A handle is a pointer to a pointer, hence two allocations; if the second fails, the first is
// given back. A size of 0 or less still gets one byte, so *handle is never null, and the block
// starts zeroed.
Handle LUMENDRIFT_HOST_CALL newHandle(int32_t size) {
  auto* data = new (std::nothrow) char[static_cast<size_t>(std::max(size, 1))]();
  auto* handle = data ? new (std::nothrow) char*(data) : nullptr;
  if (handle == nullptr) {
    delete[] data;
    return nullptr;
  }
  step->live.insert(handle);
  return handle;
}

// The block goes first, since the handle holds the only pointer to it.
void freeHandle(Handle handle) {
  delete[] * handle;
  delete handle;
}

void LUMENDRIFT_HOST_CALL disposeHandle(Handle handle) {
  // Only our own handles, and each once.
  if (step->live.erase(handle) != 0) freeHandle(handle);
}

// The descriptor procedures are the shared ones; a closed writer's descriptor is a handle of the step's.
PIReadDescriptor LUMENDRIFT_HOST_CALL openReader(PIDescriptorHandle descriptor, const DescriptorKeyID*) {
  return host_support::openDescriptorReader(descriptor);
}

PIWriteDescriptor LUMENDRIFT_HOST_CALL openWriter() { return host_support::openDescriptorWriter(&newHandle); }

Boolean LUMENDRIFT_HOST_CALL testAbort() { return step->callbacks->abortRequested() ? 1 : 0; }

void LUMENDRIFT_HOST_CALL reportProgress(int32_t done, int32_t total) { step->callbacks->reportProgress(done, total); }

// The record's integers as a replayed step carries them: integer n is bytes 4n .. 4n + 3,
// least significant first.
std::vector<host_support::DescriptorItem> scriptedItems(const uint8_t* record) {
  std::vector<host_support::DescriptorItem> items;
  for (int n = 0; n < kScriptingIntegers; ++n) {
    const uint8_t* b = record + 4 * n;
    const uint32_t value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    items.push_back({scriptingKey(n), typeInteger, static_cast<int32_t>(value)});
  }
  return items;
}

// The image in the record's 16-bit fields: as much of it as they hold. A larger image reaches
// the module through the 32-bit fields of bigDocumentData.
host::Rect wholeRect(const PluginImage& image) {
  const auto side = [](int32_t v) { return static_cast<int16_t>(std::min(v, kMaxHostSide)); };
  return {0, 0, side(image.height), side(image.width)};
}

bool isWhole(const host::Rect& r, const host::Rect& whole) {
  return r.top == whole.top && r.left == whole.left && r.bottom == whole.bottom && r.right == whole.right;
}

bool isWhole(const host::VRect& r, const PluginImage& image) {
  return r.top == 0 && r.left == 0 && r.bottom == image.height && r.right == image.width;
}

int16_t filterCaseOf(const PluginImage& image) {
  const bool selection = image.mask != nullptr;
  // Four planes count as colour with transparency, any other number as a flat image.
  if (image.planes == 4)
    return selection ? filterCaseEditableTransparencyWithSelection : filterCaseEditableTransparencyNoSelection;
  return selection ? filterCaseFlatImageWithSelection : filterCaseFlatImageNoSelection;
}

// The host's procedures and records, all living as long as one step.
struct HostRecords {
  // The records point at one another within this object, so it must stay where it was built: the
  // pointers in a copy would still lead to the original.
  FilterRecord record{};
  BigDocumentStruct bigDocument{};
  PlatformData platform{};
  HandleProcs handleProcs{};
  ReadDescriptorProcs readProcs{};
  WriteDescriptorProcs writeProcs{};
  PIDescriptorParameters descriptorParameters{};

  explicit HostRecords(const PluginImage& image) {
    handleProcs.handleProcsVersion = kHandleProcsVersion;
    handleProcs.numHandleProcs = kHandleProcsCount;
    handleProcs.newProc = &newHandle;
    handleProcs.disposeProc = &disposeHandle;

    host_support::fillDescriptorProcs(readProcs, &openReader, writeProcs, &openWriter);

    // A replayed step: no dialog, and the module may hand its setting back for the record.
    descriptorParameters.playInfo = plugInDialogDontDisplay;
    descriptorParameters.recordInfo = plugInDialogOptional;
    descriptorParameters.readDescriptorProcs = &readProcs;
    descriptorParameters.writeDescriptorProcs = &writeProcs;

    const host::Rect whole = wholeRect(image);
    bigDocument.imageSize32 = {image.height, image.width};
    bigDocument.filterRect32 = {0, 0, image.height, image.width};
    bigDocument.wholeSize32 = {image.height, image.width};

    record.abortProc = &testAbort;
    record.progressProc = &reportProgress;
    record.imageSize = {whole.bottom, whole.right};
    record.wholeSize = record.imageSize;
    record.planes = static_cast<int16_t>(image.planes);
    record.filterRect = whole;
    record.haveMask = image.mask != nullptr ? 1 : 0;
    record.filterCase = filterCaseOf(image);
    record.platformData = &platform;
    record.handleProcs = &handleProcs;
    record.descriptorParameters = &descriptorParameters;
    record.bigDocumentData = &bigDocument;
    record.imageMode = plugInModeRGBColor;
    record.depth = 8;
    record.hostSig = 0x4C4D4443;  // 'LMDC'
  }

  // After the start request: the image where the module asked for all of it, as it is. A module
  // that took up the 32-bit coordinates asks in those; one that did not gets no image larger
  // than the 16-bit fields describe.
  bool handOver(const PluginImage& image) {
    const bool wide = bigDocument.PluginUsing32BitCoordinates != 0;
    const bool whole = wide ? isWhole(bigDocument.inRect32, image) && isWhole(bigDocument.outRect32, image)
                            : image.width <= kMaxHostSide && image.height <= kMaxHostSide &&
                                  isWhole(record.inRect, wholeRect(image)) && isWhole(record.outRect, wholeRect(image));
    if (!whole || record.inLoPlane != 0 || record.inHiPlane + 1 != image.planes || record.outLoPlane != 0 ||
        record.outHiPlane + 1 != image.planes)
      return false;
    record.inData = const_cast<uint8_t*>(image.source);
    record.outData = image.destination;
    record.inRowBytes = record.outRowBytes = image.width * image.planes;
    if (image.mask != nullptr) {
      record.maskData = const_cast<uint8_t*>(image.mask);
      record.maskRowBytes = image.width;
    }
    return true;
  }
};

int16_t send(PluginEntryProc entry, int16_t selector, FilterRecord& record) {
  // Starts as success, so a module that leaves the result alone counts as having succeeded.
  int16_t result = noErr;
  entry(selector, &record, nullptr, &result);
  return result;
}

}  // namespace

// Failures are not thrown but described in error_. A library without the entry point stays loaded
// until the destructor.
PluginModule::PluginModule(const std::string& path) {
  if (path.empty()) {
    error_ = "cannot tell where this program is (/proc/self/exe); set LUMENDRIFT_PLUGIN to the plug-in library";
    return;
  }
  // RTLD_NOW resolves every function at once, so a missing symbol fails here rather than in the
  // middle of a render; RTLD_LOCAL keeps the library's symbols from serving later loads.
  library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) {
    const char* why = dlerror();
    error_ = why ? why : "cannot load " + path;
    return;
  }
  entry_ = reinterpret_cast<PluginEntryProc>(dlsym(library_, "ENTRYPOINT"));
  if (entry_ == nullptr) error_ = "'" + path + "' has no ENTRYPOINT";
}

// The entry point leads into the library and must not be called after this.
PluginModule::~PluginModule() {
  if (library_ != nullptr) dlclose(library_);
}

std::string pluginPath() { return pluginPath(LUMENDRIFT_PLUGIN_FROM_PROGRAM); }

std::string pluginPath(const std::string& fromProgram) {
  if (const char* path = std::getenv("LUMENDRIFT_PLUGIN"); path != nullptr && *path != '\0') return path;
  // The program's own file, links resolved: a link to the program elsewhere still finds the library.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return (program.parent_path() / fromProgram).lexically_normal().string();
}

int16_t runPluginStep(PluginEntryProc entry, const PluginImage& image, const uint8_t* scripted,
                      PluginCallbacks& callbacks) {
  StepContext context{&callbacks, {}};
  step = &context;
  int16_t result = noErr;
  {
    HostRecords host(image);
    if (scripted != nullptr) {
      host.descriptorParameters.descriptor = host_support::descriptorWithItems(scriptedItems(scripted), &newHandle);
      if (host.descriptorParameters.descriptor == nullptr) result = memFullErr;
    }
    if (result == noErr) result = send(entry, filterSelectorPrepare, host.record);
    if (result == noErr) {
      result = send(entry, filterSelectorStart, host.record);
      // A module gets no finish request after a failed start.
      if (result == noErr) {
        result = host.handOver(image) ? send(entry, filterSelectorContinue, host.record) : kTooFewPlanes;
        const int16_t finished = send(entry, filterSelectorFinish, host.record);
        if (result == noErr) result = finished;
      }
    }
  }
  for (Handle handle : context.live) freeHandle(handle);
  step = nullptr;
  return result;
}

}  // namespace lumendrift
