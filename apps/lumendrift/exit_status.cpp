/*
 * Prints prefixed lines on stderr; failWith hands its code back so that callers can report and
 * return in one statement.
 */
#include "exit_status.h"

#include <cstdio>

namespace lumendrift {

int failWith(int code, const std::string& message) {
  std::fprintf(stderr, "lumendrift: %s\n", message.c_str());
  return code;
}

void warn(const std::string& message) { std::fprintf(stderr, "lumendrift: warning: %s\n", message.c_str()); }

}  // namespace lumendrift
