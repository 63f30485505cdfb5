// What the command line's filter steps tell the module while it renders: Ctrl-C as the abort
// test, and the render's polls turned into one steady bar on the terminal (the render's own
// progress figures start over in every pass).
#pragma once

#include <cstdint>

#include "plugin_host.h"
#include "progress_bar.h"

namespace lumendrift {

class TerminalRenderHost final : public PluginCallbacks {
 public:
  TerminalRenderHost(ProgressBar& bar, int32_t height);
  bool abortRequested() override;
  void reportProgress(int32_t done, int32_t total) override;

 private:
  ProgressBar& bar_;
  int32_t pollsPerPass_;
  int32_t polls_ = 0;
};

}  // namespace lumendrift
