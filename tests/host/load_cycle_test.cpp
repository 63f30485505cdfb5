// A host that frees the plug-in file after each use loads it again and again: a load and a free
// with no request between them must leave nothing behind, neither handles nor TLS slots nor heap
// memory, beyond a few warm-up cycles (the system's own first-use allocations).
//
// What a cycle leaves is measured by the process as a whole: its handles (each handle value
// probed, since Wine's GetProcessHandleCount answers 0), its free TLS slots (all taken, counted
// and freed again) and the bytes in use in all of its heaps. Memory is allowed a small margin:
// the runtime linked into the module keeps the block of each of its static locks, which it never
// destroys (two of 24 bytes in the 64-bit module, three of 20 in the 32-bit one, each cycle).
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/win32/windows_prelude.h"

namespace {

// Wine maps the Unix root to drive Z:.
std::string windowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

struct Footprint {
  int64_t handles = 0;
  int64_t freeTlsSlots = 0;
  int64_t heapBytes = 0;
};

// Handle values are given out again before new ones are made, so every handle of a process as
// small as this one has a value below this.
constexpr uintptr_t kHandleValues = uintptr_t{1} << 14;

int64_t handleCount() {
  int64_t count = 0;
  DWORD flags = 0;
  for (uintptr_t value = 4; value < kHandleValues; value += 4)
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  return count;
}

int64_t freeTlsSlots() {
  static std::array<DWORD, 4096> taken;  // more than the system has
  size_t count = 0;
  while (count < taken.size() && (taken[count] = TlsAlloc()) != TLS_OUT_OF_INDEXES) ++count;
  for (size_t i = 0; i < count; ++i) TlsFree(taken[i]);
  return static_cast<int64_t>(count);
}

int64_t heapBytesInUse() {
  std::array<HANDLE, 256> heaps{};
  const DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  int64_t bytes = 0;
  for (DWORD i = 0; i < count && i < heaps.size(); ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[i], &entry))
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) bytes += static_cast<int64_t>(entry.cbData);
    HeapUnlock(heaps[i]);
  }
  return bytes;
}

Footprint footprint() { return {handleCount(), freeTlsSlots(), heapBytesInUse()}; }

// A host has the system's DLLs loaded all along; the module's imports are loaded here first, so
// that a cycle measures the module and not a system DLL loaded and freed with it (Wine's common
// dialog library leaves a mutex each time it is).
void loadImportsOf(const std::string& file) {
  HMODULE image = LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr) << file;
  // An image resource's handle is its base with the low bits set.
  const auto* base = reinterpret_cast<const BYTE*>(reinterpret_cast<uintptr_t>(image) & ~uintptr_t{3});
  const auto* nt =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  ASSERT_NE(imports.VirtualAddress, 0u);
  int loaded = 0;
  for (const auto* dll = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       dll->Name != 0; ++dll, ++loaded)
    ASSERT_NE(LoadLibraryA(reinterpret_cast<const char*>(base + dll->Name)), nullptr);
  EXPECT_GT(loaded, 0);
  FreeLibrary(image);
}

TEST(PluginLoadCycles, LeaveNoHandlesSlotsOrMemoryBehind) {
  const std::string file = windowsPath(LUMENDRIFT_PLUGIN_FILE);
  ASSERT_NO_FATAL_FAILURE(loadImportsOf(file));

  constexpr int kWarmUp = 3;
  constexpr int kMeasured = 10;
  constexpr int64_t kHeapMargin = 1024;  // over all measured cycles
  std::array<Footprint, kWarmUp + kMeasured + 1> after{};
  after[0] = footprint();
  for (int cycle = 1; cycle < static_cast<int>(after.size()); ++cycle) {
    HMODULE module = LoadLibraryA(file.c_str());
    ASSERT_NE(module, nullptr) << file << ", cycle " << cycle << ", error " << GetLastError();
    const FARPROC entry = GetProcAddress(module, "ENTRYPOINT");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(FreeLibrary(module));
    // The module is really gone, not kept loaded by something of its own.
    HMODULE still = nullptr;
    ASSERT_FALSE(
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(entry), &still))
        << "cycle " << cycle;
    after[cycle] = footprint();
  }

  for (int cycle = 1; cycle < static_cast<int>(after.size()); ++cycle)
    std::printf("cycle %2d: handles %+lld, free TLS slots %+lld, heap bytes %+lld\n", cycle,
                static_cast<long long>(after[cycle].handles - after[cycle - 1].handles),
                static_cast<long long>(after[cycle].freeTlsSlots - after[cycle - 1].freeTlsSlots),
                static_cast<long long>(after[cycle].heapBytes - after[cycle - 1].heapBytes));
  const Footprint& warm = after[kWarmUp];
  const Footprint& last = after.back();
  EXPECT_EQ(last.handles, warm.handles) << "handles left by " << kMeasured << " cycles";
  EXPECT_EQ(last.freeTlsSlots, warm.freeTlsSlots) << "TLS slots left by " << kMeasured << " cycles";
  EXPECT_LE(last.heapBytes - warm.heapBytes, kHeapMargin) << "heap bytes left by " << kMeasured << " cycles";
}

}  // namespace
