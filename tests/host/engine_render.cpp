/*
 * Runs renderFinal directly on a test picture, with tables, state and working buffers made afresh
 * on each call rather than kept between renders. The buffers must be allocated before their views
 * go into the state.
 */
#include "engine_render.h"

#include <gtest/gtest.h>

#include <memory>

#include "effect/effect_tables.h"
#include "effect/render_driver.h"
#include "effect/render_state.h"
#include "effect/working_buffers.h"
#include "test_host.h"

namespace lumendrift::testing {
namespace {

// Never asks to stop, so the expected image is not cut short by an abort.
class QuietHost final : public FinalRenderHost {
 public:
  bool abortRequested() override { return false; }
  void reportProgress(int32_t, int32_t) override {}
};

}  // namespace

std::vector<uint8_t> engineRender(const HostPicture& picture, const uint8_t* record, int32_t runCounter,
                                  float scaleFactor) {
  auto tables = std::make_unique<EffectTables>();
  auto state = std::make_unique<RenderState>();
  WorkingBufferSet buffers;
  // ADD_FAILURE is used because the ASSERT macros cannot return from a function with a result; the
  // caller gets an empty vector.
  if (!buffers.allocate(picture.width, picture.height)) {
    ADD_FAILURE() << "no working buffers for the engine's render of " << picture.width << " x " << picture.height;
    return {};
  }
  state->buffers = buffers.views();
  state->runCounter = runCounter;
  // Bytes the render leaves alone keep this fill, so they can be compared with a host output that
  // started the same way.
  std::vector<uint8_t> output(picture.pixels.size(), kUntouched);
  const HostImage image{picture.pixels.data(), output.data(), picture.mask.empty() ? nullptr : picture.mask.data(),
                        picture.planes,        picture.width, picture.height,
                        picture.rowBytes(),    picture.width};
  QuietHost host;
  const int32_t result = renderFinal(*state, record, image, scaleFactor, host, *tables);
  // The failure is recorded without stopping, so the output is still returned as far as it was
  // written.
  if (result != 0) ADD_FAILURE() << "the engine's render returned " << result;
  return output;
}

}  // namespace lumendrift::testing
