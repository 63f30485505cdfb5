#include "effect/render_workers.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <exception>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace lumendrift {
namespace {

// A worker that finished its part waits this long, spinning, for the next one before it
// sleeps: the gap between two blocks of rows is usually a few microseconds.
constexpr auto kSpinTime = std::chrono::microseconds(50);

void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

int32_t processorCount() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int32_t>(std::min<unsigned>(n, kMaxRenderThreads));
}

}  // namespace

int32_t renderThreadCount(int32_t requested) {
  if (requested <= 0) return processorCount();
  return std::min(requested, kMaxRenderThreads);
}

RenderWorkers::RenderWorkers(int32_t count)
    : capacity_(std::clamp(count, 1, kMaxRenderThreads)),
      finished_(new (std::nothrow) Finished[size_t(capacity_)]),
      shares_(new (std::nothrow) Share[size_t(capacity_)]) {
  if (!finished_ || !shares_) capacity_ = 1;  // no room to coordinate threads: render alone
  // More threads than processors: a spinning worker would only take time from a busy one.
  spin_ = capacity_ <= processorCount();
}

void RenderWorkers::startThreads(int32_t wanted) {
  // Between jobs only: a new thread starts at the current generation.
  const uint32_t seen = generation_.load(std::memory_order_relaxed);
  while (static_cast<int32_t>(threads_.size()) + 1 < wanted) {
    const int32_t worker = static_cast<int32_t>(threads_.size()) + 1;
    try {
      threads_.emplace_back([this, worker, seen] { workerLoop(worker, seen); });
    } catch (const std::exception&) {  // the system refused the thread, or its room
      capacity_ = worker;               // render with the threads we have
      return;
    }
  }
}

RenderWorkers::~RenderWorkers() {
  stopping_ = true;
  generation_.fetch_add(1, std::memory_order_release);
  wakeSleepers();
  for (std::thread& thread : threads_) thread.join();
}

void RenderWorkers::wakeSleepers() {
  // The counter changed before this fence; a sleeper counts itself before its fence and its
  // last look at the counter: either it sees the change or it is seen here.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_relaxed) == 0) return;
  // Taking the lock orders the counter's change before any sleeper's last look at it.
  { std::lock_guard<std::mutex> hold(sleepLock_); }
  wakeUp_.notify_all();
}

void RenderWorkers::awaitChange(const std::atomic<uint32_t>& value, uint32_t seen) {
  if (spin_) {
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    do {
      for (int i = 0; i < 64; ++i) {
        if (value.load(std::memory_order_acquire) != seen) return;
        cpuRelax();
      }
    } while (std::chrono::steady_clock::now() < until);
  }
  std::unique_lock<std::mutex> hold(sleepLock_);
  sleepers_.fetch_add(1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  wakeUp_.wait(hold, [&] { return value.load(std::memory_order_acquire) != seen; });
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
}

void RenderWorkers::takeParts(int32_t worker) {
  for (int32_t k = 0; k < active_; ++k) {
    Share& share = shares_[size_t((worker + k) % active_)];
    for (int32_t part = share.next.fetch_add(1, std::memory_order_relaxed); part < share.end;
         part = share.next.fetch_add(1, std::memory_order_relaxed))
      call_(context_, part, worker);
  }
}

void RenderWorkers::runParts(int32_t parts, Trampoline call, const void* context) {
  if (parts <= 1) {
    if (parts == 1) call(context, 0, 0);
    return;
  }
  startThreads(std::min(parts, capacity_));
  call_ = call;
  context_ = context;
  parts_ = parts;
  active_ = static_cast<int32_t>(threads_.size()) + 1;
  for (int32_t worker = 0; worker < active_; ++worker) {
    Share& share = shares_[size_t(worker)];
    share.next.store(static_cast<int32_t>(int64_t{parts} * worker / active_), std::memory_order_relaxed);
    share.end = static_cast<int32_t>(int64_t{parts} * (worker + 1) / active_);
  }
  if (active_ == 1) {
    for (int32_t part = 0; part < parts; ++part) call(context, part, 0);
    return;
  }
  // Every started worker reports every job finished, taking part or not, so that none still
  // reads the job's description when the next one is written.
  const uint32_t job = generation_.fetch_add(1, std::memory_order_release) + 1;
  wakeSleepers();
  takeParts(0);
  for (int32_t worker = 1; worker < active_; ++worker) {
    const std::atomic<uint32_t>& done = finished_[size_t(worker)].generation;
    for (uint32_t seen = done.load(std::memory_order_acquire); seen != job; seen = done.load(std::memory_order_acquire))
      awaitChange(done, seen);
  }
}

void RenderWorkers::workerLoop(int32_t worker, uint32_t seen) {
  for (;;) {
    awaitChange(generation_, seen);
    seen = generation_.load(std::memory_order_acquire);
    if (stopping_) return;
    takeParts(worker);
    std::atomic<uint32_t>& done = finished_[size_t(worker)].generation;
    done.store(seen, std::memory_order_release);
    wakeSleepers();
  }
}

}  // namespace lumendrift
