/*
 * Answers a message box through the window display when there is one; otherwise it packs the
 * arguments into a request, echoes that to standard error and takes the button from the installed
 * responder, or from cautiousAnswer without one. Responder and echo flag share one function-local
 * static, which the two setters change.
 */
#include <cstdio>
#include <utility>

#include "platform/message_box.h"
#include "platform/portable/message_box_script.h"
#include "platform/portable/portable_display.h"

namespace lumendrift {
namespace {

struct MessageBoxSettings {
  MessageBoxResponder responder;
  bool echo = true;
};

MessageBoxSettings& settings() {
  static MessageBoxSettings instance;
  return instance;
}

}  // namespace

MessageBoxResponder setMessageBoxResponder(MessageBoxResponder responder) {
  return std::exchange(settings().responder, std::move(responder));
}

void setMessageBoxEcho(bool echo) { settings().echo = echo; }

int32_t showMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t style) {
  // On a real screen the desktop shows the box.
  if (platform::portable::WindowDisplay* display = platform::portable::windowDisplay())
    return display->messageBox(owner, text != nullptr ? text : "", caption != nullptr ? caption : "Error", style);
  // Null text or caption becomes an empty string here, so only hasCaption tells a missing caption
  // from an empty one.
  const MessageBoxRequest request{owner, text != nullptr ? text : "", caption != nullptr ? caption : "",
                                  caption != nullptr, style};
  if (settings().echo) std::fprintf(stderr, "%s: %s\n", request.hasCaption ? caption : "Error", request.text.c_str());
  return settings().responder ? settings().responder(request) : cautiousAnswer(style);
}

}  // namespace lumendrift
