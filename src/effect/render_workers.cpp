#include "effect/render_workers.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#if defined(__linux__)
#include <sched.h>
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
#if defined(__linux__)
  // The processors this process may run on: under taskset or in a container with a quota of
  // cores, more threads than those only take turns, and spinning ones take time from the rest.
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int n = CPU_COUNT(&allowed);
    if (n > 0) return std::min(n, kMaxRenderThreads);
  }
#endif
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int32_t>(std::min<unsigned>(n, kMaxRenderThreads));
}

}  // namespace

int32_t renderThreadCount(int32_t requested) {
  if (requested <= 0) return processorCount();
  return std::min(requested, kMaxRenderThreads);
}

RenderWorkers::RenderWorkers(int32_t count) : capacity_(std::clamp(count, 1, kMaxRenderThreads)) {
  for (Job& job : jobs_) {
    job.shares.reset(new (std::nothrow) Share[size_t(capacity_)]);
    job.blockShares.reset(new (std::nothrow) BlockShare[size_t(kBlocksInFlight) * size_t(capacity_)]);
    if (!job.shares || !job.blockShares) capacity_ = 1;  // no room to share parts: render alone
  }
  // More threads than processors: a spinning worker would only take time from a busy one.
  spin_ = capacity_ <= processorCount();
}

void RenderWorkers::startThreads(int32_t wanted, bool joinCurrentJob) {
  // A new thread waits for the job after the current one, or joins the current one as a late
  // worker would.
  const uint32_t seen = generation_.load(std::memory_order_relaxed) - (joinCurrentJob ? 1 : 0);
  while (static_cast<int32_t>(threads_.size()) + 1 < wanted) {
    const int32_t worker = static_cast<int32_t>(threads_.size()) + 1;
    try {
      threads_.emplace_back([this, worker, seen] { workerLoop(worker, seen); });
    } catch (const std::exception&) {  // the system refused the thread, or its room
      capacity_ = worker;              // render with the threads we have
      return;
    }
  }
}

RenderWorkers::~RenderWorkers() {
  stopping_.store(true, std::memory_order_relaxed);
  generation_.fetch_add(1, std::memory_order_seq_cst);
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

template <typename Condition>
void RenderWorkers::awaitCondition(const Condition& condition) {
  if (spin_) {
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    do {
      for (int i = 0; i < 64; ++i) {
        if (condition()) return;
        cpuRelax();
      }
    } while (std::chrono::steady_clock::now() < until);
  }
  std::unique_lock<std::mutex> hold(sleepLock_);
  sleepers_.fetch_add(1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  wakeUp_.wait(hold, condition);
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
}

int32_t RenderWorkers::takeParts(const Job& job, int32_t worker) {
  int32_t taken = 0;
  for (int32_t k = 0; k < job.sharers; ++k) {
    Share& share = job.shares[size_t((worker + k) % job.sharers)];
    for (int32_t part = share.next.fetch_add(1, std::memory_order_relaxed); part < share.end;
         part = share.next.fetch_add(1, std::memory_order_relaxed), ++taken)
      job.call(job.context, part, worker);
  }
  return taken;
}

void RenderWorkers::runParts(int32_t parts, Trampoline call, const void* context) {
  if (parts <= 1) {
    if (parts == 1) call(context, 0, 0);
    return;
  }
  startThreads(std::min(parts, capacity_));
  const int32_t sharers = static_cast<int32_t>(threads_.size()) + 1;
  if (sharers == 1) {
    for (int32_t part = 0; part < parts; ++part) call(context, part, 0);
    return;
  }
  Job& job = publish(parts, sharers, sharers, false, call, context);
  const int32_t taken = takeParts(job, 0);
  if (taken > 0) job.done.fetch_add(taken, std::memory_order_acq_rel);
  awaitCondition([&job, parts] { return job.done.load(std::memory_order_acquire) == parts; });
}

RenderWorkers::Job& RenderWorkers::publish(int32_t parts, int32_t sharers, int32_t takers, bool inBlocks,
                                           Trampoline call, const void* context) {
  const uint32_t generation = generation_.load(std::memory_order_relaxed) + 1;
  Job& job = jobs_[generation % 2];
  // The description two jobs back is rewritten only once no late worker still reads it.
  awaitCondition([&job] { return job.readers.load(std::memory_order_seq_cst) == 0; });
  job.call = call;
  job.context = context;
  job.parts = parts;
  job.sharers = sharers;
  job.takers = takers;
  job.inBlocks = inBlocks;
  job.released.store(0, std::memory_order_relaxed);
  job.drained.store(-1, std::memory_order_relaxed);
  job.closed.store(false, std::memory_order_relaxed);
  for (int32_t worker = 0; worker < sharers && !inBlocks; ++worker) {
    Share& share = job.shares[size_t(worker)];
    share.next.store(static_cast<int32_t>(int64_t{parts} * worker / sharers), std::memory_order_relaxed);
    share.end = static_cast<int32_t>(int64_t{parts} * (worker + 1) / sharers);
  }
  job.done.store(0, std::memory_order_relaxed);
  generation_.store(generation, std::memory_order_seq_cst);
  wakeSleepers();
  return job;
}

void RenderWorkers::startOrderedParts(int32_t parts, Trampoline call, const void* context) {
  orderedByCaller_ = 0;
  if (capacity_ == 1) {
    // Nobody to share with: the caller's runNext takes every part from an unpublished description.
    Job& job = jobs_[(generation_.load(std::memory_order_relaxed) + 1) % 2];
    job.call = call;
    job.context = context;
    job.parts = parts;
    job.sharers = 1;
    job.shares[0].next.store(0, std::memory_order_relaxed);
    job.shares[0].end = parts;
    job.done.store(0, std::memory_order_relaxed);
    ordered_ = &job;
    return;
  }
  // One share for all: every worker takes the next part in order. Threads still to be started
  // (at the first job of a render) join this job as they come, while the first ones work.
  ordered_ = &publish(parts, 1, capacity_, false, call, context);
  startThreads(capacity_, true);
}

void RenderWorkers::awaitTest(bool (*test)(const void*), const void* context) {
  awaitCondition([test, context] { return test(context); });
}

bool RenderWorkers::runNext() {
  Share& share = ordered_->shares[0];
  const int32_t part = share.next.fetch_add(1, std::memory_order_relaxed);
  if (part >= share.end) return false;
  ordered_->call(ordered_->context, part, 0);
  ++orderedByCaller_;
  return true;
}

void RenderWorkers::finish() {
  Job& job = *ordered_;
  Share& share = job.shares[0];
  // Every part below the counter's value has been handed out; none is after this.
  const int32_t handedOut = std::min(share.next.exchange(share.end, std::memory_order_acq_rel), share.end);
  if (orderedByCaller_ > 0) job.done.fetch_add(orderedByCaller_, std::memory_order_acq_rel);
  awaitCondition([&job, handedOut] { return job.done.load(std::memory_order_acquire) == handedOut; });
  ordered_ = nullptr;
}

bool RenderWorkers::startBlockParts(Trampoline call, const void* context) {
  startThreads(capacity_);
  const int32_t threads = static_cast<int32_t>(threads_.size());
  if (threads == 0) return false;
  blocks_ = &publish(0, threads, threads + 1, true, call, context);
  blocksReleased_ = 0;
  return true;
}

void RenderWorkers::releaseBlock(int32_t firstPart, int32_t endPart) {
  Job& job = *blocks_;
  BlockShare* set = job.blockShares.get() + size_t(blocksReleased_ % kBlocksInFlight) * size_t(job.sharers);
  const int64_t parts = endPart - firstPart;
  for (int32_t s = 0; s < job.sharers; ++s) {
    const auto from = static_cast<uint64_t>(firstPart + parts * s / job.sharers);
    const auto to = static_cast<uint64_t>(firstPart + parts * (s + 1) / job.sharers);
    set[s].range.store(from | to << 32, std::memory_order_release);
  }
  job.parts = endPart;  // the parts released so far
  job.released.store(++blocksReleased_, std::memory_order_seq_cst);
  wakeSleepers();
}

bool RenderWorkers::runReleasedPart() {
  Job& job = *blocks_;
  // Only the caller refills shares (in releaseBlock), so the sets of the blocks in flight stay
  // theirs here; the workers change only the ranges within them.
  for (int32_t block = std::max(0, blocksReleased_ - kBlocksInFlight); block < blocksReleased_; ++block) {
    BlockShare* set = job.blockShares.get() + size_t(block % kBlocksInFlight) * size_t(job.sharers);
    for (int32_t s = 0; s < job.sharers; ++s) {
      uint64_t range = set[s].range.load(std::memory_order_acquire);
      while (static_cast<uint32_t>(range) < static_cast<uint32_t>(range >> 32)) {
        const uint64_t taken = range - (uint64_t{1} << 32);
        if (!set[s].range.compare_exchange_weak(range, taken, std::memory_order_acq_rel, std::memory_order_acquire))
          continue;
        job.call(job.context, static_cast<int32_t>(taken >> 32), 0);
        job.done.fetch_add(1, std::memory_order_acq_rel);
        return true;
      }
    }
  }
  return false;
}

int32_t RenderWorkers::drainedBlock() const { return blocks_->drained.load(std::memory_order_acquire); }

void RenderWorkers::finishBlocks() {
  Job& job = *blocks_;
  job.closed.store(true, std::memory_order_seq_cst);
  wakeSleepers();
  const int32_t released = job.parts;
  awaitCondition([&job, released] { return job.done.load(std::memory_order_acquire) == released; });
  blocks_ = nullptr;
}

void RenderWorkers::takeBlockParts(Job& job, int32_t worker) {
  const int32_t sharers = job.sharers, own = (worker - 1) % sharers;
  auto takeAll = [&](BlockShare& share) {
    uint64_t range = share.range.load(std::memory_order_acquire);
    while (static_cast<uint32_t>(range) < static_cast<uint32_t>(range >> 32)) {
      if (!share.range.compare_exchange_weak(range, range + 1, std::memory_order_acq_rel, std::memory_order_acquire))
        continue;
      job.call(job.context, static_cast<int32_t>(static_cast<uint32_t>(range)), worker);
      // Counted once the call has returned: finishBlocks waits for it, so that no part is
      // still running when the caller's job goes away.
      job.done.fetch_add(1, std::memory_order_acq_rel);
      wakeSleepers();
      range = share.range.load(std::memory_order_acquire);
    }
  };
  for (int32_t block = 0;; ++block) {
    awaitCondition([&job, block] {
      return job.released.load(std::memory_order_acquire) > block || job.closed.load(std::memory_order_acquire);
    });
    if (job.released.load(std::memory_order_acquire) <= block) return;
    BlockShare* set = job.blockShares.get() + size_t(block % kBlocksInFlight) * size_t(sharers);
    takeAll(set[own]);
    // The first worker through its own share tells the caller to ready the next block.
    int32_t drained = job.drained.load(std::memory_order_relaxed);
    while (drained < block && !job.drained.compare_exchange_weak(drained, block, std::memory_order_acq_rel)) {
    }
    if (drained < block) wakeSleepers();
    for (int32_t k = 1; k < sharers; ++k) takeAll(set[(own + k) % sharers]);
  }
}

void RenderWorkers::workerLoop(int32_t worker, uint32_t seen) {
  for (;;) {
    awaitCondition([this, seen] { return generation_.load(std::memory_order_acquire) != seen; });
    seen = generation_.load(std::memory_order_acquire);
    if (stopping_.load(std::memory_order_relaxed)) return;
    Job& job = jobs_[seen % 2];
    job.readers.fetch_add(1, std::memory_order_seq_cst);
    // Still the newest job: its description stays as it is while this worker is counted. A
    // newer one may already be rewriting the other's, so a late worker only looks again.
    if (worker < job.takers && generation_.load(std::memory_order_seq_cst) == seen) {
      int32_t taken = 0;
      if (job.inBlocks)
        takeBlockParts(job, worker);
      else
        taken = takeParts(job, worker);
      if (taken > 0 && job.done.fetch_add(taken, std::memory_order_acq_rel) + taken == job.parts) wakeSleepers();
    }
    job.readers.fetch_sub(1, std::memory_order_release);
    wakeSleepers();
  }
}

}  // namespace lumendrift
