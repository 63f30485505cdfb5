/*
 * Answers whether the process runs under WOW64 from one shared flag, false until setWow64Process
 * changes it.
 */
#include "platform/portable/portable_system.h"
#include "platform/windows_bitness.h"

namespace lumendrift::platform {
namespace {

bool& wow64Answer() {
  static bool answer = false;
  return answer;
}

}  // namespace

bool isWow64Process() { return wow64Answer(); }

void portable::setWow64Process(bool wow64) { wow64Answer() = wow64; }

}  // namespace lumendrift::platform
