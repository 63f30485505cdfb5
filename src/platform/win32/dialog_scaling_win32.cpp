// The thread's density setting (a "DPI awareness context") exists from Windows 10 on; the call
// is looked up at run time so that the module still loads on older systems, where dialogs are
// scaled by the system anyway unless the host says otherwise.
#include "platform/dialog_scaling.h"

#include "platform/win32/window_scale.h"
#include "platform/win32/windows_prelude.h"

namespace lumendrift::platform {
namespace {

// The platform's predefined contexts are small negative handle values. "System aware" measures
// windows in real pixels at the density of the main screen, so the dialogs draw themselves
// enlarged. Without a whole factor to enlarge by, or where that is refused: "unaware,
// GDI-scaled" (Windows 10 1809) lets the system enlarge the window and draw its text and lines
// sharply; plain "unaware" enlarges the finished picture.
using DpiContext = void*;
const DpiContext kSystemAware = reinterpret_cast<DpiContext>(static_cast<INT_PTR>(-2));
const DpiContext kUnawareGdiScaled = reinterpret_cast<DpiContext>(static_cast<INT_PTR>(-5));
const DpiContext kUnaware = reinterpret_cast<DpiContext>(static_cast<INT_PTR>(-1));

constexpr int kStandardDensity = 96;  // pixels per inch of a screen at 100 %
// The dialogs are laid out for a screen of at least this many of their own pixels (the filter
// dialog warns on a smaller one); a factor that leaves less of the work area is lowered, which
// also keeps the largest dialog whole on the screen.
constexpr int kSmallestLogicalWidth = 1000;
constexpr int kSmallestLogicalHeight = 740;

using SetThreadContextProc = DpiContext(WINAPI*)(DpiContext context);

SetThreadContextProc setThreadContext() {
  static const SetThreadContextProc proc = [] {
    HMODULE user = GetModuleHandleA("user32.dll");
    FARPROC found = user ? GetProcAddress(user, "SetThreadDpiAwarenessContext") : nullptr;
    return reinterpret_cast<SetThreadContextProc>(reinterpret_cast<void*>(found));
  }();
  return proc;
}

// The whole factor nearest the main screen's density over the standard one (a half rounds up);
// 1 when nothing is known.
int densityFactor() {
  HDC screen = GetDC(nullptr);
  const int density = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  const int factor = (density + kStandardDensity / 2) / kStandardDensity;
  return factor > 1 ? factor : 1;
}

// The density's factor, lowered while the work area would hold less than the dialogs need.
int fittingFactor(int factor) {
  RECT work{};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return 1;
  while (factor > 1 && ((work.right - work.left) / factor < kSmallestLogicalWidth ||
                        (work.bottom - work.top) / factor < kSmallestLogicalHeight))
    --factor;
  return factor;
}

}  // namespace

ScopedDialogScaling::ScopedDialogScaling() {
  SetThreadContextProc set = setThreadContext();
  if (!set) return;
  previousFactor_ = win32::threadScale();
  // The call answers the previous context, or none when it refuses the one asked for. The
  // screen's real density is known only to a thread aware of it.
  previous_ = set(kSystemAware);
  if (previous_) {
    const int factor = densityFactor();
    // Dialogs enlarged to a size that does not fit the screen are no use: on a screen too small
    // for the factor they are drawn pixel for pixel (and they fit, as on a screen of 100 %).
    if (factor > 1) {
      win32::setThreadScale(fittingFactor(factor));
      return;
    }
    // Below 150 % there is no whole enlargement to make: the system enlarges the dialogs, as on
    // systems without the setting (at the standard density that leaves them exactly as they are).
    if (!set(kUnawareGdiScaled)) set(kUnaware);
    return;
  }
  previous_ = set(kUnawareGdiScaled);
  if (!previous_) previous_ = set(kUnaware);
}

ScopedDialogScaling::~ScopedDialogScaling() {
  if (!previous_) return;
  win32::setThreadScale(previousFactor_);
  setThreadContext()(previous_);
}

}  // namespace lumendrift::platform
