// The floating-point environment of the module's work. A host may call with its own rounding
// mode or precision set (some set rounding toward zero, or the x87 unit to single precision);
// the render's set-up tables and tone steps were written for the default environment, so the
// entry runs every request in it and gives the host its own back afterwards. Threads the
// render starts begin with the default.
#pragma once

#include <cfenv>
#include <cstdint>

namespace lumendrift {

class ScopedDefaultFloatingPoint {
 public:
  ScopedDefaultFloatingPoint() {
    saved_ = std::fegetenv(&host_) == 0;
#if defined(__i386__) || defined(__x86_64__)
    __asm__ volatile("fnstcw %0" : "=m"(hostX87Control_));
    __asm__ volatile("stmxcsr %0" : "=m"(hostSseControl_));
#endif
    setDefault();
  }
  ~ScopedDefaultFloatingPoint() {
    if (saved_) std::fesetenv(&host_);
      // Not every runtime's environment record holds both units' controls: they are put back
      // from what was read of them.
#if defined(__i386__) || defined(__x86_64__)
    __asm__ volatile("fldcw %0" : : "m"(hostX87Control_));
    __asm__ volatile("ldmxcsr %0" : : "m"(hostSseControl_));
#endif
  }
  ScopedDefaultFloatingPoint(const ScopedDefaultFloatingPoint&) = delete;
  ScopedDefaultFloatingPoint& operator=(const ScopedDefaultFloatingPoint&) = delete;

 private:
  // Both units of an x86 processor, set outright: the SSE unit does the render's double
  // arithmetic and the x87 unit a runtime's pow and exp, and FE_DFL_ENV does not reset the
  // SSE unit with every runtime. Round to nearest, every exception masked, x87 at full precision.
  static void setDefault() {
#if defined(__i386__) || defined(__x86_64__)
    const std::uint16_t x87Control = 0x037F;
    const std::uint32_t sseControl = 0x1F80;
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(x87Control));
    __asm__ volatile("ldmxcsr %0" : : "m"(sseControl));
#else
    std::fesetenv(FE_DFL_ENV);
#endif
  }

  std::fenv_t host_{};
  bool saved_ = false;
  std::uint16_t hostX87Control_ = 0;
  std::uint32_t hostSseControl_ = 0;
};

}  // namespace lumendrift
