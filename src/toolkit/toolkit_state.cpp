/*
 * Keeps one toolkit state in a function-local static that callers share by reference.
 */
#include "toolkit/toolkit_state.h"

namespace lumendrift {

ToolkitState& toolkitState() {
  static ToolkitState state;
  return state;
}

}  // namespace lumendrift
