// The threads of one render call: started when the call begins and joined before it returns,
// so that no thread outlives a render (a host may unload the module at any moment).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

namespace lumendrift {

// The worker count for a requested thread count: 0 or less means one per processor; the
// result is at least 1 and at most kMaxRenderThreads.
inline constexpr int32_t kMaxRenderThreads = 256;
int32_t renderThreadCount(int32_t requested);

class RenderWorkers {
 public:
  // Up to count - 1 threads, started when a job first needs them; the calling thread is
  // worker 0. If the system refuses a thread, the render goes on with those it has.
  explicit RenderWorkers(int32_t count);
  ~RenderWorkers();
  RenderWorkers(const RenderWorkers&) = delete;
  RenderWorkers& operator=(const RenderWorkers&) = delete;

  int32_t count() const { return capacity_; }

  // Calls job(part, worker) for part 0 .. parts - 1 and returns when every part is done. The
  // workers take the parts in order as they become free (a worker delayed by the system holds
  // up only its own part); `worker` (below count()) tells which worker runs the part, for its
  // scratch. The job must not throw.
  template <typename Job>
  void run(int32_t parts, const Job& job) {
    static_assert(std::is_nothrow_invocable_v<const Job&, int32_t, int32_t>, "render jobs must be noexcept");
    runParts(
        parts,
        [](const void* context, int32_t part, int32_t worker) noexcept {
          (*static_cast<const Job*>(context))(part, worker);
        },
        &job);
  }

 private:
  using Trampoline = void (*)(const void*, int32_t, int32_t) noexcept;
  void runParts(int32_t parts, Trampoline call, const void* context);
  void startThreads(int32_t wanted);
  void workerLoop(int32_t worker, uint32_t seen);
  void awaitChange(const std::atomic<uint32_t>& value, uint32_t seen) const;
  void takeParts(int32_t worker);

  // What a worker last finished, on a cache line of its own.
  struct alignas(64) Finished {
    std::atomic<uint32_t> generation{0};
  };

  int32_t capacity_ = 1;
  std::vector<std::thread> threads_;
  std::unique_ptr<Finished[]> finished_;  // by worker; [0], the caller, unused
  bool spin_ = true;
  // A job is published by bumping the generation. Worker w takes part w, then parts from
  // `nextPart_`, and marks the generation finished. The counters have cache lines of their
  // own: every worker touches them, while the job's description only gets read.
  Trampoline call_ = nullptr;
  const void* context_ = nullptr;
  int32_t parts_ = 0;
  int32_t active_ = 1;  // workers started, the caller included
  bool stopping_ = false;
  alignas(64) std::atomic<uint32_t> generation_{0};
  alignas(64) std::atomic<int32_t> nextPart_{0};
  char padding_[64 - sizeof(std::atomic<int32_t>)];
};

}  // namespace lumendrift
