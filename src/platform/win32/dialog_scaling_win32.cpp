// The thread's density setting (a "DPI awareness context") exists from Windows 10 on; the call
// is looked up at run time so that the module still loads on older systems, where dialogs are
// scaled by the system anyway unless the host says otherwise.
#include "platform/dialog_scaling.h"

#include "platform/win32/windows_prelude.h"

namespace lumendrift::platform {
namespace {

// The platform's predefined contexts are small negative handle values. "Unaware, GDI-scaled"
// (Windows 10 1809) lets the system enlarge the window and draw its text and lines sharply;
// plain "unaware" enlarges the finished picture and is what older versions of Windows 10 offer.
using DpiContext = void*;
const DpiContext kUnawareGdiScaled = reinterpret_cast<DpiContext>(static_cast<INT_PTR>(-5));
const DpiContext kUnaware = reinterpret_cast<DpiContext>(static_cast<INT_PTR>(-1));

using SetThreadContextProc = DpiContext(WINAPI*)(DpiContext context);

SetThreadContextProc setThreadContext() {
  static const SetThreadContextProc proc = [] {
    HMODULE user = GetModuleHandleA("user32.dll");
    FARPROC found = user ? GetProcAddress(user, "SetThreadDpiAwarenessContext") : nullptr;
    return reinterpret_cast<SetThreadContextProc>(reinterpret_cast<void*>(found));
  }();
  return proc;
}

}  // namespace

ScopedDialogScaling::ScopedDialogScaling() {
  SetThreadContextProc set = setThreadContext();
  if (!set) return;
  // The call answers the previous context, or none when it refuses the one asked for.
  previous_ = set(kUnawareGdiScaled);
  if (!previous_) previous_ = set(kUnaware);
}

ScopedDialogScaling::~ScopedDialogScaling() {
  if (previous_) setThreadContext()(previous_);
}

}  // namespace lumendrift::platform
