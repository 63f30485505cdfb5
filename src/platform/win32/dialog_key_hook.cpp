#include "platform/win32/dialog_key_hook.h"

#include "platform/modal_dialog.h"
#include "platform/win32/native_handles.h"
#include "platform/win32/window_scale.h"

namespace lumendrift::win32 {
namespace {

// One hook for the thread however deeply our dialogs nest (a dialog opened from a dialog).
HHOOK installedHook = nullptr;
int hookUsers = 0;
DLGPROC ourDialogProcedure = nullptr;

bool offeredFirst(const MSG& message) { return message.message == WM_KEYDOWN || message.message == WM_MOUSEWHEEL; }

// The modal loop calls the hook with each message before the dialog manager looks at it.
LRESULT CALLBACK filterDialogInput(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* message = reinterpret_cast<const MSG*>(lParam);
  if (code == MSGF_DIALOGBOX && message && offeredFirst(*message)) {
    HWND dialog = GetAncestor(message->hwnd, GA_ROOT);
    if (dialog && GetWindowLongPtrA(dialog, DWLP_DLGPROC) == reinterpret_cast<LONG_PTR>(ourDialogProcedure)) {
      auto procedure = reinterpret_cast<platform::DialogProcedure>(GetWindowLongPtrA(dialog, DWLP_USER));
      // As the dialog's procedure gets its messages: the wheel's position in the dialog's units.
      const LPARAM lParamSeen = logicalMouse(dialog, message->message, message->lParam);
      if (procedure && procedure(ours(dialog), message->message, message->wParam, lParamSeen)) return TRUE;
    }
  }
  return CallNextHookEx(installedHook, code, wParam, lParam);
}

}  // namespace

ScopedDialogKeyHook::ScopedDialogKeyHook(DLGPROC dialogProcedure) {
  ourDialogProcedure = dialogProcedure;
  if (hookUsers++ == 0)
    installedHook = SetWindowsHookExA(WH_MSGFILTER, filterDialogInput, nullptr, GetCurrentThreadId());
}

ScopedDialogKeyHook::~ScopedDialogKeyHook() {
  if (--hookUsers != 0) return;
  if (installedHook) UnhookWindowsHookEx(installedHook);
  installedHook = nullptr;
}

}  // namespace lumendrift::win32
