// The platform's save-file dialog (comdlg32).
#include "platform/save_file_dialog.h"

#include "platform/win32/windows_prelude.h"

// The lean set of declarations leaves the common dialogs out.
#include <commdlg.h>

#include <cstring>
#include <vector>

#include "platform/win32/native_handles.h"

namespace lumendrift::platform {
namespace {

static_assert(OFN_HIDEREADONLY == 0x4, "the option that hides the read-only check box");

// Cuts text that is too long and always leaves a terminating zero. The buffer must not be empty,
// or size() - 1 would wrap round.
void copyInto(std::vector<char>& buffer, const std::string& text) {
  std::strncpy(buffer.data(), text.c_str(), buffer.size() - 1);
  buffer.back() = '\0';
}

// The type list is pairs of zero-terminated texts, ended by one more zero.
std::vector<char> typeList(const SaveFileRequest& request) {
  // The name "Text" with the pattern "*.txt" gives 4 + 1 + 5 + 1 + 1 = 12 bytes.
  std::vector<char> list(request.typeName.begin(), request.typeName.end());
  list.push_back('\0');
  list.insert(list.end(), request.typePattern.begin(), request.typePattern.end());
  list.push_back('\0');
  list.push_back('\0');
  return list;
}

}  // namespace

std::optional<SaveFileChoice> chooseSaveFile(const SaveFileRequest& request) {
  std::vector<char> fileName(kSaveFileNameCapacity, '\0');
  std::vector<char> fileTitle(kSaveFileNameCapacity, '\0');
  copyInto(fileName, request.fileName);
  // The dialog structure only points at this list and at the buffers above, so they must live
  // until the dialog has closed.
  const std::vector<char> types = typeList(request);
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = win32::native(request.owner);
  dialog.lpstrFilter = types.data();
  // Used both ways: the suggested name goes in, the full chosen path comes back.
  dialog.lpstrFile = fileName.data();
  dialog.nMaxFile = static_cast<DWORD>(fileName.size());
  dialog.lpstrFileTitle = fileTitle.data();
  dialog.nMaxFileTitle = static_cast<DWORD>(fileTitle.size());
  dialog.lpstrInitialDir = request.initialFolder.empty() ? nullptr : request.initialFolder.c_str();
  dialog.lpstrTitle = request.title.c_str();
  dialog.Flags = request.hideReadOnly ? OFN_HIDEREADONLY : 0;
  dialog.lpstrDefExt = request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
  // Zero stands for a cancelled dialog as well as for a failed one; the caller sees no difference.
  if (!GetSaveFileNameA(&dialog)) return std::nullopt;
  // The offset is where the bare file name starts within the path: for C:/tmp/a.txt it is 7.
  return SaveFileChoice{fileName.data(), dialog.nFileOffset, fileTitle.data()};
}

}  // namespace lumendrift::platform
