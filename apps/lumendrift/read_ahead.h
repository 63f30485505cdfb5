// The pictures of a batch read one job ahead: while one file is written, the next one is read
// on a thread of its own, so that its render can start as soon as the write is done. Reading
// waits for the render before it, whose working buffers are the bulk of the memory a job takes.
#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "apply_jobs.h"
#include "step_pictures.h"

namespace lumendrift {

// One job's pictures, or why they could not be read.
struct JobPictures {
  std::optional<std::string> failure;
  StepPictures pictures;
};

class ReadAhead {
 public:
  using Reader = std::function<JobPictures(const ApplyJob&)>;

  // `read` may run on another thread, one job at a time; it must report nothing itself.
  ReadAhead(const std::vector<ApplyJob>& jobs, Reader read) : jobs_(jobs), read_(std::move(read)) {}
  ~ReadAhead();  // waits for a read that is still going on
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The pictures of job `index`: read ahead, or read now.
  JobPictures take(size_t index);

  // Starts reading the first job after `index` that has no problem; without a thread to spare,
  // it is read when taken.
  void startAfter(size_t index);

 private:
  const std::vector<ApplyJob>& jobs_;
  Reader read_;
  std::future<JobPictures> ahead_;
  size_t aheadIndex_ = 0;
};

}  // namespace lumendrift
