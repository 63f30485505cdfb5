// How the portable message boxes are answered. Every box is written to standard error as
// "caption: text"; a responder installed here (tests, the command-line host) sees each box
// and chooses the button. Without one, a box is answered with its most cautious button:
// OK for a plain box, otherwise No, Cancel or Abort.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/message_box.h"

namespace lumendrift {

struct MessageBoxRequest {
  WindowHandle owner;
  std::string text;
  std::string caption;  // empty when the caller gave none
  bool hasCaption;
  uint32_t style;
};

using MessageBoxResponder = std::function<int32_t(const MessageBoxRequest&)>;

// Installs `responder` (an empty one restores the default) and returns the one it replaces.
MessageBoxResponder setMessageBoxResponder(MessageBoxResponder responder);

// Whether boxes are also written to standard error (on by default).
void setMessageBoxEcho(bool echo);

}  // namespace lumendrift
