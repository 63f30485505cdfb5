/*
 * Encodes numbered strips on a pool of threads while the calling thread writes them in index
 * order. Workers claim indices from a shared counter but stay within a window ahead of the writer,
 * which bounds the encoded strips waiting in memory. One mutex and condition variable cover the
 * progress and the first error; a failure on either side wakes the waiting threads and ends the
 * run.
 */
#include "image_io/strip_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace lumendrift {
namespace {

// Encoded strips a thread may have waiting for the writer.
constexpr size_t kStripsAheadPerThread = 3;

class StripPipeline {
 public:
  StripPipeline(size_t count, size_t window, const std::function<ImageStatus(size_t)>& encode)
      : encode_(encode), encoded_(count, false), window_(window) {}

  // A worker: takes the next strip while it is within the window ahead of the writer.
  void work() {
    for (;;) {
      size_t index;
      {
        std::unique_lock lock(mutex_);
        // With 4 workers the window is 12: until strip 0 is written, strips 0 to 11 may be claimed
        // and strip 12 waits.
        changed_.wait(lock, [&] { return failed_ || next_ >= encoded_.size() || next_ < written_ + window_; });
        if (failed_ || next_ >= encoded_.size()) return;
        index = next_++;
      }
      // Runs without the lock, so that strips encode in parallel.
      ImageStatus status = run(index);
      std::lock_guard lock(mutex_);
      if (status) fail(std::move(*status));
      encoded_[index] = true;
      changed_.notify_all();
    }
  }

  // The writer: waits for each strip in turn; false when the work stopped on a failure.
  bool waitFor(size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || encoded_[index]; });
    // After a failure even a strip already encoded is not written.
    return !failed_;
  }

  void written(size_t index) {
    std::lock_guard lock(mutex_);
    written_ = index + 1;
    changed_.notify_all();
  }

  void stop(ImageError error) {
    std::lock_guard lock(mutex_);
    fail(std::move(error));
    changed_.notify_all();
  }

  // Takes no lock: call it only once the workers are joined.
  ImageStatus failure() const { return error_; }

 private:
  ImageStatus run(size_t index) {
    // An exception leaving a thread's function would terminate the program, so running out of
    // memory becomes an ordinary error.
    try {
      return encode_(index);
    } catch (const std::bad_alloc&) {
      return ImageError{"not enough memory to encode the image"};
    }
  }

  void fail(ImageError error) {
    // Later errors are dropped.
    if (!failed_) error_ = std::move(error);
    failed_ = true;
  }

  const std::function<ImageStatus(size_t)>& encode_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<bool> encoded_;
  size_t window_;
  size_t next_ = 0, written_ = 0;
  bool failed_ = false;
  ImageStatus error_;
};

}  // namespace

ImageStatus encodeAndWriteStrips(size_t count, int threads, const std::function<ImageStatus(size_t)>& encode,
                                 const std::function<ImageStatus(size_t)>& write) {
  if (count == 0) return std::nullopt;
  const size_t workers = std::clamp<size_t>(size_t(std::max(threads, 1)), 1, count);
  StripPipeline pipeline(count, workers * kStripsAheadPerThread, encode);
  // Declared after the pipeline, so its threads are joined before the pipeline is destroyed.
  std::vector<std::jthread> pool;
  pool.reserve(workers);
  try {
    for (size_t i = 0; i < workers; ++i) pool.emplace_back([&] { pipeline.work(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked still get through; none at all cannot.
    if (pool.empty()) return ImageError{"cannot start the threads that encode the image"};
  }
  for (size_t index = 0; index < count; ++index) {
    if (!pipeline.waitFor(index)) break;
    if (ImageStatus status = write(index)) {
      pipeline.stop(std::move(*status));
      break;
    }
    pipeline.written(index);
  }
  pool.clear();  // joins
  return pipeline.failure();
}

}  // namespace lumendrift
