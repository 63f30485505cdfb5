/*
 * Holds the module's single PluginState, built on first use.
 */
#include "host/plugin_state.h"

namespace lumendrift {

PluginState& pluginState() {
  static PluginState state;
  return state;
}

}  // namespace lumendrift
