// What the toolkit keeps for the whole process: its fonts, the link cursor and the colour of
// hint texts. Created on first use and never freed by the toolkit.
#pragma once

#include "platform/ui_handles.h"

namespace lumendrift {

struct ToolkitState {
  FontHandle plainFont = nullptr;  // every surface of the toolkit is set to it before drawing
  FontHandle linkFont = nullptr;   // the same, underlined
  CursorHandle linkCursor = nullptr;
  Colour hintColour = 0;  // black; the installer sets white
};

ToolkitState& toolkitState();

}  // namespace lumendrift
