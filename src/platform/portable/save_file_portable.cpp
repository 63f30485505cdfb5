#include <utility>

#include "platform/portable/portable_display.h"
#include "platform/portable/save_file_script.h"
#include "platform/save_file_dialog.h"

namespace lumendrift {
namespace {

SaveFileResponder& responder() {
  static SaveFileResponder instance;
  return instance;
}

// Both separators count: the scripts of the tests name Linux paths and Windows ones.
std::size_t fileOffsetOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? 0 : separator + 1;
}

}  // namespace

SaveFileResponder setSaveFileResponder(SaveFileResponder newResponder) {
  return std::exchange(responder(), std::move(newResponder));
}

namespace platform {

std::optional<SaveFileChoice> chooseSaveFile(const SaveFileRequest& request) {
  portable::WindowDisplay* display = portable::windowDisplay();
  if (!display && !responder()) return std::nullopt;
  // On a real screen the desktop's file chooser asks.
  std::optional<std::string> answer = display ? display->chooseSaveFile(request) : responder()(request);
  if (!answer || answer->empty()) return std::nullopt;
  SaveFileChoice choice{*answer, fileOffsetOf(*answer), {}};
  if (!request.defaultExtension.empty() && choice.path.find('.', choice.fileOffset) == std::string::npos)
    choice.path += "." + request.defaultExtension;
  // The platform's buffer holds no more than its capacity.
  if (choice.path.size() >= kSaveFileNameCapacity) return std::nullopt;
  choice.fileTitle = choice.path.substr(choice.fileOffset);
  return choice;
}

}  // namespace platform
}  // namespace lumendrift
