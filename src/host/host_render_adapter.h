// The final render's view of the host: its abort test, its progress bar and its image.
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

// The host's whole image at the continue request, rendered with `planes` bytes per pixel and
// the input stride for the destination as well.
HostImage hostImageOf(const FilterRecord& record, int32_t planes);

}  // namespace lumendrift
