// What the module keeps between the host's requests; it lives as long as the module.
#pragma once

#include <cstdint>

#include "effect/render_state.h"
#include "effect/working_buffers.h"
#include "platform/ui_handles.h"

namespace lumendrift {

class UiContext;

struct PluginState {
  InstanceHandle moduleInstance = nullptr;  // kept by the load hook
  int32_t showDialog = 0;                   // 1 from a parameters request to the dialog it asks for
  int32_t planeCount = 3;                   // 3, or 4 with editable transparency; set at start
  int16_t resultCode = 0;                   // result of the request in progress
  int32_t runCounter = 0;                   // 0 .. 15, advanced by every continue request
  WorkingBufferSet buffers;                 // from a start request to the finish request
  int64_t bufferPixels = 0;                 // pixels the buffers were allocated for
  RenderState* renderState = nullptr;       // during a continue request
  UiContext* dialogContext = nullptr;       // while the filter dialog runs
};

PluginState& pluginState();

}  // namespace lumendrift
