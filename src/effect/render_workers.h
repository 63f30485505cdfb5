// The threads of one render call: started when the call begins and joined before it returns,
// so that no thread outlives a render (a host may unload the module at any moment).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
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

  // Calls job(part, worker) for part 0 .. parts - 1 and returns when every part is done. Each
  // worker takes the parts of its own share of the range in order, so that its memory stays
  // together from one job to the next, and then helps the others with what is left of theirs.
  // A worker that the system holds up delays only a part it has taken: the job is done when
  // its parts are. `worker` (below count()) tells which worker runs the part, for its
  // scratch. The job must not throw.
  template <typename Job>
  void run(int32_t parts, const Job& job) {
    runParts(parts, trampoline<Job>(), &job);
  }

  // An ordered job: every worker takes parts 0 .. parts - 1 in increasing order from one
  // counter, so that the early parts are done first, while the calling thread keeps control:
  // it runs parts itself with runNext and waits with await for whatever its parts report
  // (through wake). finish hands out no further part and returns once every part handed out
  // is done; it ends the job, which must come before any other, and `job` lives until then.
  template <typename Job>
  void startOrdered(int32_t parts, const Job& job) {
    startOrderedParts(parts, trampoline<Job>(), &job);
  }
  // The next part of the ordered job on the calling thread (worker 0); false when none is left.
  bool runNext();
  void finish();
  // Spins a little, then sleeps until condition() holds; a part whose completion the caller
  // may await calls wake.
  template <typename Condition>
  void await(const Condition& condition) {
    awaitTest([](const void* c) { return (*static_cast<const Condition*>(c))(); }, &condition);
  }
  void wake() { wakeSleepers(); }

  // A job in blocks: the calling thread releases the parts of one block after another with
  // releaseBlock (in order, each block's parts numbered on from the last one's) while count()
  // - 1 threads, workers 1 .. count() - 1, take them; the caller, worker 0, takes single parts
  // with runReleasedPart between its releases (so that it is free soon when a block is to be
  // released, and no more threads run than processors). Each worker takes the parts of its
  // own share of a block, then helps with the others. The caller must not release a block
  // before every part of the block kBlocksInFlight before it is done, so that the shares of
  // kBlocksInFlight blocks are in use at a time: a worker that the system holds up in one
  // block then holds up the others only that many blocks later. False when no thread could be
  // started: the job did not begin.
  // finishBlocks ends the job once every part released has returned.
  static constexpr int32_t kBlocksInFlight = 4;
  template <typename Job>
  bool startBlocks(const Job& job) {
    return startBlockParts(trampoline<Job>(), &job);
  }
  void releaseBlock(int32_t firstPart, int32_t endPart);
  // One part of the released blocks on the calling thread, the oldest block's first, from the
  // end of a share (its worker goes on from the start); false when every released part is taken.
  bool runReleasedPart();
  // Runs released parts until condition() holds, or sleeps once none is left (only the caller
  // releases more).
  template <typename Condition>
  void helpUntil(const Condition& condition) {
    while (!condition())
      if (!runReleasedPart()) return await(condition);
  }
  // The last block in which some worker has taken every part of its own share (-1: none yet):
  // the block's end is near, the time to ready the next one.
  int32_t drainedBlock() const;
  void finishBlocks();

 private:
  using Trampoline = void (*)(const void*, int32_t, int32_t) noexcept;

  template <typename Job>
  static Trampoline trampoline() {
    static_assert(std::is_nothrow_invocable_v<const Job&, int32_t, int32_t>, "render jobs must be noexcept");
    return [](const void* context, int32_t part, int32_t worker) noexcept {
      (*static_cast<const Job*>(context))(part, worker);
    };
  }

  // The parts of one worker's share not yet taken, on a cache line of its own.
  struct alignas(64) Share {
    std::atomic<int32_t> next{0};
    int32_t end = 0;
  };
  // The same for a job in blocks: next and end in one word (next | end << 32), so that a worker
  // still looking at a share that is being refilled for a later block takes either nothing or
  // one of the later block's parts, never a part twice.
  struct alignas(64) BlockShare {
    std::atomic<uint64_t> range{0};
  };
  // A job's description. Two take turns, by the parity of the generation: a worker that wakes
  // late may still read the one before, which is rewritten only once no worker reads it.
  struct Job {
    Trampoline call = nullptr;
    const void* context = nullptr;
    int32_t parts = 0;
    int32_t sharers = 1;  // the workers its parts were shared among
    int32_t takers = 1;   // the workers that take part: those numbered below this
    bool inBlocks = false;
    std::unique_ptr<Share[]> shares;
    std::unique_ptr<BlockShare[]> blockShares;    // kBlocksInFlight sets of sharers shares, by block
    alignas(64) std::atomic<int32_t> readers{0};  // workers looking at this description
    alignas(64) std::atomic<int32_t> done{0};     // parts finished
    // A job in blocks: blocks released, the last drained one, and whether it has ended.
    alignas(64) std::atomic<int32_t> released{0};
    std::atomic<int32_t> drained{-1};
    std::atomic<bool> closed{false};
  };

  void runParts(int32_t parts, Trampoline call, const void* context);
  Job& publish(int32_t parts, int32_t sharers, int32_t takers, bool inBlocks, Trampoline call, const void* context);
  bool startBlockParts(Trampoline call, const void* context);
  void takeBlockParts(Job& job, int32_t worker);
  void startOrderedParts(int32_t parts, Trampoline call, const void* context);
  void awaitTest(bool (*test)(const void*), const void* context);
  void startThreads(int32_t wanted, bool joinCurrentJob = false);
  void workerLoop(int32_t worker, uint32_t seen);
  int32_t takeParts(const Job& job, int32_t worker);
  template <typename Condition>
  void awaitCondition(const Condition& condition);
  void wakeSleepers();

  int32_t capacity_ = 1;
  std::vector<std::thread> threads_;
  Job jobs_[2];
  bool spin_ = true;
  // Where a worker or the caller sleeps once spinning is over. One condition for every counter:
  // a wake-up makes every sleeper look at its own counter again. (Atomic waits are not used:
  // where the runtime emulates them with shared waiter slots, notify_one can wake the wrong
  // waiter and the render stalls.)
  std::mutex sleepLock_;
  std::condition_variable wakeUp_;
  alignas(64) std::atomic<int32_t> sleepers_{0};  // so that a wake-up costs nothing when none sleeps
  alignas(64) std::atomic<uint32_t> generation_{0};
  std::atomic<bool> stopping_{false};
  Job* ordered_ = nullptr;  // the ordered job between its start and finish
  Job* blocks_ = nullptr;   // the job in blocks between its start and finish
  int32_t blocksReleased_ = 0;
  int32_t orderedByCaller_ = 0;
};

}  // namespace lumendrift
