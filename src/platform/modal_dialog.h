// Modal dialogs from templates, and the procedure type they call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui_handles.h"

namespace lumendrift::platform {

// A dialog procedure: returns nonzero for a handled message, as the platform's dialog manager
// expects. For the initialisation message lParam carries the creation parameter.
using DialogProcedure = LParam (*)(WindowHandle dialog, std::uint32_t message, WParam wParam, LParam lParam);

// One control of an in-memory template; `windowClass` is one of the platform's predefined
// classes ("BUTTON", "COMBOBOX", ...). Positions and sizes in dialog units.
struct DialogControl {
  std::uint32_t style = 0;
  std::uint32_t extendedStyle = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::uint16_t id = 0;
  std::string windowClass;
  std::string text;
};

// An in-memory dialog template. Positions and sizes in dialog units; the font is used when the
// style has DS_SETFONT.
struct DialogTemplate {
  std::uint32_t style = 0;
  std::uint32_t extendedStyle = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::string title;
  std::uint16_t pointSize = 8;
  std::string faceName = "MS Sans Serif";
  std::vector<DialogControl> controls;
};

// Runs the dialog modally and returns the value given to endDialog, or -1 when the dialog could
// not be created.
LParam runModalDialog(InstanceHandle instance, const DialogTemplate& dialogTemplate, WindowHandle owner,
                      DialogProcedure procedure, LParam parameter);
// The same for a template of the module's resources, by name.
LParam runModalDialogResource(InstanceHandle instance, const char* templateName, WindowHandle owner,
                              DialogProcedure procedure, LParam parameter);
// Ends the modal dialog once its procedure returns.
void endDialog(WindowHandle dialog, LParam result);

}  // namespace lumendrift::platform
