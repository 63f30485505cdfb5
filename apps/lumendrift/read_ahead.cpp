/*
 * Keeps at most one read pending: startAfter launches it, and it does nothing more until take has
 * emptied the future.
 */
#include "read_ahead.h"

#include <system_error>
#include <utility>

namespace lumendrift {

ReadAhead::~ReadAhead() {
  if (ahead_.valid()) ahead_.wait();
}

JobPictures ReadAhead::take(size_t index) {
  if (ahead_.valid() && aheadIndex_ == index) return ahead_.get();
  if (ahead_.valid()) ahead_.wait();  // a job taken out of turn: the read ahead is not needed
  ahead_ = {};
  return read_(jobs_[index]);
}

void ReadAhead::startAfter(size_t index) {
  if (ahead_.valid()) return;
  // With job 0 being written and job 1 carrying a problem, next ends at 2.
  size_t next = index + 1;
  while (next < jobs_.size() && !jobs_[next].problem.empty()) ++next;
  if (next >= jobs_.size()) return;
  try {
    ahead_ = std::async(std::launch::async, read_, std::cref(jobs_[next]));
    aheadIndex_ = next;
  } catch (const std::system_error&) {
    ahead_ = {};
  }
}

}  // namespace lumendrift
