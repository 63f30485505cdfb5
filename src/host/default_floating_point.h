// The floating-point environment of the module's work. A host may call with its own rounding
// mode or precision set (some set rounding toward zero, or the x87 unit to single precision);
// the render's set-up tables and tone steps were written for the default environment, so the
// entry runs every request in it and gives the host its own back afterwards. Threads the
// render starts inherit or begin with the default.
#pragma once

#include <cfenv>

namespace lumendrift {

class ScopedDefaultFloatingPoint {
 public:
  ScopedDefaultFloatingPoint() {
    saved_ = std::fegetenv(&host_) == 0;
    std::fesetenv(FE_DFL_ENV);
  }
  ~ScopedDefaultFloatingPoint() {
    if (saved_) std::fesetenv(&host_);
  }
  ScopedDefaultFloatingPoint(const ScopedDefaultFloatingPoint&) = delete;
  ScopedDefaultFloatingPoint& operator=(const ScopedDefaultFloatingPoint&) = delete;

 private:
  std::fenv_t host_{};
  bool saved_ = false;
};

}  // namespace lumendrift
