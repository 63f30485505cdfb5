// Dialogs drawn in fixed pixels on screens of high pixel density. A window measured in the
// system's standard pixels is enlarged by the system as a finished picture, which comes out
// soft; while a ScopedDialogScaling lives, the dialogs that the calling thread creates are
// measured in real pixels and drawn a whole number of times their size (pictures pixel by pixel,
// text at the larger size), while their procedures keep working in their own pixels. Where the
// platform has no such setting, nothing changes.
#pragma once

namespace lumendrift::platform {

class ScopedDialogScaling {
 public:
  ScopedDialogScaling();
  ~ScopedDialogScaling();
  ScopedDialogScaling(const ScopedDialogScaling&) = delete;
  ScopedDialogScaling& operator=(const ScopedDialogScaling&) = delete;

  // True when the thread's setting was changed (and is given back at the end of the scope).
  bool active() const { return previous_ != nullptr; }

 private:
  void* previous_ = nullptr;  // the thread's setting before, as the platform hands it out
  // The factor of the thread's dialogs before (0: none of ours); the portable backend has none.
  [[maybe_unused]] int previousFactor_ = 0;
};

}  // namespace lumendrift::platform
