// Our opaque handles are the platform's own handles under another type: these are the only
// places where one becomes the other. Results the platform types loosely (HANDLE, HGDIOBJ) are
// given their precise type before they become ours.
#pragma once

#include "platform/registry.h"
#include "platform/ui_handles.h"
#include "platform/win32/windows_prelude.h"

namespace lumendrift::win32 {

inline HWND native(WindowHandle window) { return reinterpret_cast<HWND>(window); }
inline HDC native(SurfaceHandle surface) { return reinterpret_cast<HDC>(surface); }
inline HBITMAP native(BitmapHandle bitmap) { return reinterpret_cast<HBITMAP>(bitmap); }
inline HFONT native(FontHandle font) { return reinterpret_cast<HFONT>(font); }
inline HCURSOR native(CursorHandle cursor) { return reinterpret_cast<HCURSOR>(cursor); }
inline HINSTANCE native(InstanceHandle instance) { return reinterpret_cast<HINSTANCE>(instance); }
inline HKEY native(RegistryKey key) { return reinterpret_cast<HKEY>(key); }

inline WindowHandle ours(HWND window) { return reinterpret_cast<WindowHandle>(window); }
inline SurfaceHandle ours(HDC surface) { return reinterpret_cast<SurfaceHandle>(surface); }
inline BitmapHandle ours(HBITMAP bitmap) { return reinterpret_cast<BitmapHandle>(bitmap); }
inline FontHandle ours(HFONT font) { return reinterpret_cast<FontHandle>(font); }
inline CursorHandle ours(HCURSOR cursor) { return reinterpret_cast<CursorHandle>(cursor); }
inline RegistryKey ours(HKEY key) { return reinterpret_cast<RegistryKey>(key); }

}  // namespace lumendrift::win32
