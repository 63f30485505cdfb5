#include "host/plugin_state.h"

namespace lumendrift {

PluginState& pluginState() {
  static PluginState state;
  return state;
}

void resetPluginState() {
  PluginState& state = pluginState();
  const InstanceHandle module = state.moduleInstance;
  state.buffers.release();
  state = PluginState{};
  state.moduleInstance = module;
}

}  // namespace lumendrift
