// The about box: the product's name, version and build, and the maker's page, drawn on the
// dialog skin. It belongs to the host's window, and a click, Enter or Escape closes it.
#pragma once

#include "platform/modal_dialog.h"
#include "platform/ui_handles.h"

namespace lumendrift {

inline constexpr char kAboutTemplateName[] = "ABOUT";
// The client area, in pixels like the filter dialog's.
inline constexpr int kAboutWidth = 300;
inline constexpr int kAboutHeight = 150;

// Runs the box of `module` modally; false when the platform could not create it.
bool showAboutBox(InstanceHandle module, WindowHandle owner);

// The template "ABOUT" for modules of the portable backend; the Windows module carries the
// same in its resource script (resources/plugin/about_box.rc).
platform::DialogTemplate aboutBoxTemplate();

// The lines the box shows, top to bottom.
inline constexpr int kAboutLineCount = 4;
const char* aboutLine(int index);

}  // namespace lumendrift
