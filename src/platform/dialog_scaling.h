// Dialogs drawn in fixed pixels on screens of high pixel density. A host that declares itself
// aware of the screen's density gets windows measured in real pixels, so a dialog laid out in
// pixels comes out small on such a screen; while a ScopedDialogScaling lives, windows that the
// calling thread creates are measured in the platform's standard pixels and the system
// enlarges them. Where the platform has no such setting, nothing changes.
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
};

}  // namespace lumendrift::platform
