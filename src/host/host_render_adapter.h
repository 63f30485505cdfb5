// The final render's view of the host: its abort test and its progress bar.
#pragma once

#include "effect/render_driver.h"
#include "host/abi/filter_record.h"

namespace lumendrift {

class HostRenderAdapter final : public FinalRenderHost {
 public:
  explicit HostRenderAdapter(const FilterRecord& record) : record_(record) {}
  bool abortRequested() override;
  void reportProgress(int32_t done, int32_t total) override;

 private:
  const FilterRecord& record_;
};

}  // namespace lumendrift
