/*
 * Supplies the module's one shared state and its dialogs.
 */
#include "host/plugin_state.h"

#include "dialog/about_box.h"
#include "dialog/filter_dialog.h"

namespace lumendrift {

PluginDialogs pluginDialogs() { return {runFilterDialog, showAboutBox}; }

PluginState& pluginState() {
  // Constructed on the first call, which the load hook makes.
  static PluginState state;
  return state;
}

}  // namespace lumendrift
