#include "host/entry.h"

#include <new>

#include "host/abi/filter_record.h"
#include "host/abi/host_constants.h"
#include "host/about_request.h"
#include "host/continue_request.h"
#include "host/default_floating_point.h"
#include "host/plugin_state.h"
#include "host/start_request.h"

namespace lumendrift {
namespace {

OSErr dispatch(int16_t selector, void* parameterBlock, PluginState& state) {
  auto* record = static_cast<FilterRecord*>(parameterBlock);
  switch (selector) {
    case filterSelectorAbout:
      aboutRequest(static_cast<const AboutRecord*>(parameterBlock), state.moduleInstance, state.dialogs);
      return noErr;
    case filterSelectorParameters:
      state.showDialog = 1;
      return noErr;
    case filterSelectorStart:
      return record != nullptr ? startRequest(*record, state) : memFullErr;
    case filterSelectorContinue:
      return record != nullptr ? continueRequest(*record, state) : memFullErr;
    case filterSelectorFinish:
      state.buffers.release();
      state.request.made = false;
      return noErr;
    default:  // prepare, and whatever a newer host may send
      return noErr;
  }
}

}  // namespace
}  // namespace lumendrift

extern "C" void LUMENDRIFT_HOST_CALL ENTRYPOINT(int16_t selector, void* parameterBlock, intptr_t* /*data*/,
                                                int16_t* result) {
  using namespace lumendrift;
  PluginState& state = pluginState();
  state.resultCode = noErr;
  // The render's arithmetic is written for the default floating-point environment; the host's
  // own (a rounding mode, the x87 precision) is put back before it gets control again.
  const ScopedDefaultFloatingPoint floatingPoint;
  // The host is a C caller: nothing may be thrown past this point.
  try {
    state.resultCode = dispatch(selector, parameterBlock, state);
  } catch (...) {
    state.resultCode = memFullErr;
  }
  if (result != nullptr) *result = state.resultCode;
}
