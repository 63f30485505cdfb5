// The platform's dialog manager hands key presses to the control with the focus and turns Tab,
// the arrows, Enter and Escape into its own navigation before any procedure sees them. Our
// dialogs draw their own controls, so while a ScopedDialogKeyHook lives, a key press or a
// wheel turn meant for one of our dialogs (or for a control in it) is first offered to that
// dialog's procedure, as WM_KEYDOWN or WM_MOUSEWHEEL; when the procedure answers non-zero it
// has used it and nothing else sees it.
#pragma once

#include "platform/win32/windows_prelude.h"

namespace lumendrift::win32 {

class ScopedDialogKeyHook {
 public:
  // `dialogProcedure` is the procedure every one of our dialogs is created with; a dialog is
  // ours when its window has it.
  explicit ScopedDialogKeyHook(DLGPROC dialogProcedure);
  ~ScopedDialogKeyHook();
  ScopedDialogKeyHook(const ScopedDialogKeyHook&) = delete;
  ScopedDialogKeyHook& operator=(const ScopedDialogKeyHook&) = delete;
};

}  // namespace lumendrift::win32
