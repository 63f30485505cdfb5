// What the module keeps between the host's requests; it lives as long as the module.
#pragma once

#include <cstdint>

#include "dialog/filter_run.h"
#include "effect/working_buffers.h"
#include "host/image_request.h"
#include "platform/ui_handles.h"

namespace lumendrift {

// The dialogs the entry shows: the filter dialog of a continue request and the about box.
// They are the dialog layer's own functions; a test of the entry alone puts stand-ins here.
struct PluginDialogs {
  // 0 applied, -128 cancelled, -108 failed, -1 when the platform could not create the dialog.
  int16_t (*filterDialog)(FilterRun& run);
  // False when the platform could not create the box.
  bool (*aboutBox)(InstanceHandle module, WindowHandle owner);
};
// What the plug-in shows: runFilterDialog and showAboutBox.
PluginDialogs pluginDialogs();

struct PluginState {
  InstanceHandle moduleInstance = nullptr;  // kept by the load hook
  int32_t showDialog = 0;                   // 1 from a parameters request to the dialog it asks for
  int32_t planeCount = 3;                   // 3, or 4 with editable transparency; set at start
  int16_t resultCode = 0;                   // result of the request in progress
  int32_t runCounter = 0;                   // 0 .. 15, advanced by every continue request
  ImageRequest request;                     // what the last start request asked for
  WorkingBufferSet buffers;                 // from a start request to the finish request
  PluginDialogs dialogs = pluginDialogs();
};

PluginState& pluginState();

}  // namespace lumendrift
