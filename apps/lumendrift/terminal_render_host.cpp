/*
 * Counts the renderer's polls to drive one bar across all passes.
 */
#include "terminal_render_host.h"

#include <algorithm>
#include <string>

#include "effect/pass_table.h"
#include "effect/render_driver.h"
#include "interrupt_signal.h"

namespace lumendrift {

TerminalRenderHost::TerminalRenderHost(ProgressBar& bar, int32_t height)
    : bar_(bar), pollsPerPass_(height / kFinalPollRows) {}

bool TerminalRenderHost::abortRequested() { return interruptRequested(); }

void TerminalRenderHost::reportProgress(int32_t, int32_t) {
  // A height below kFinalPollRows gives zero here, which must not become a divisor.
  if (pollsPerPass_ == 0) return;
  ++polls_;
  // With 10 polls per pass, poll 10 still shows pass 1 and poll 11 pass 2.
  const int32_t pass = std::min((polls_ - 1) / pollsPerPass_ + 1, kPassCount);
  bar_.update(
      double(polls_) / (double(pollsPerPass_) * kPassCount),
      "Rendering, pass " + std::string(pass < 10 ? " " : "") + std::to_string(pass) + "/" + std::to_string(kPassCount));
}

}  // namespace lumendrift
