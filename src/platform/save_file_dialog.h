// The platform's common dialog that asks the user for the name of a file to write. Windows shows
// its own dialog; the portable implementation answers as a script says
// (portable/save_file_script.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/window_handle.h"

namespace lumendrift::platform {

// Both buffers the dialog fills hold at most this many characters, terminating zero included.
inline constexpr std::size_t kSaveFileNameCapacity = 400;

struct SaveFileRequest {
  WindowHandle owner = nullptr;
  std::string typeName;          // the one entry of the file type list, e.g. "*.reg"
  std::string typePattern;       // the patterns it stands for, e.g. "*.reg;"
  std::string fileName;          // shown at first: a name or a whole path
  std::string initialFolder;     // empty: the platform's choice
  std::string defaultExtension;  // added to a name typed without one, without the dot
  std::string title;
  bool hideReadOnly = true;  // no read-only check box
};

struct SaveFileChoice {
  std::string path;        // the whole path the user chose
  std::size_t fileOffset;  // where the file's name begins in `path`, after the folder's separator
  std::string fileTitle;   // the file's name without its folder
};

// Shows the dialog; none when the user cancelled it (or it could not be shown).
std::optional<SaveFileChoice> chooseSaveFile(const SaveFileRequest& request);

}  // namespace lumendrift::platform
