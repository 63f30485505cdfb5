#include "platform/folder_browser.h"
#include "platform/win32/native_handles.h"

// After windows.h: the shell's browser and the allocator that frees its item lists.
#include <objbase.h>
#include <shlobj.h>

namespace lumendrift::platform {

bool browseForFolder(WindowHandle owner, const char* title, char* path) {
  if (path == nullptr) return false;
  path[0] = 0;
  // The browser is a COM object; the dialog thread may not have joined an apartment yet.
  const HRESULT joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  BROWSEINFOA browse{};
  browse.hwndOwner = win32::native(owner);
  browse.pidlRoot = nullptr;
  browse.pszDisplayName = path;
  browse.lpszTitle = title;
  browse.ulFlags = BIF_RETURNONLYFSDIRS;
  browse.lpfn = nullptr;
  bool picked = false;
  if (LPITEMIDLIST item = SHBrowseForFolderA(&browse)) {
    picked = SHGetPathFromIDListA(item, path) != FALSE;
    CoTaskMemFree(item);
  }
  if (!picked) path[0] = 0;
  if (SUCCEEDED(joined)) CoUninitialize();
  return picked;
}

}  // namespace lumendrift::platform
