// The factor the dialogs of a display test under Wine are drawn at: 1, or what the test's run
// names in LUMENDRIFT_TEST_DIALOG_SCALE (2 on its screen of 200 %). The screenshots of such a
// run carry the percentage in their names.
#pragma once

#include <cstdlib>
#include <string>

namespace lumendrift::testing {

inline int dialogScale() {
  static const int scale = [] {
    const char* named = std::getenv("LUMENDRIFT_TEST_DIALOG_SCALE");
    const int n = named ? std::atoi(named) : 1;
    return n > 1 ? n : 1;
  }();
  return scale;
}

// "save-preset-dialog-wine.bmp" for "save-preset-dialog-wine", at 200 % "save-preset-dialog-wine-200.bmp".
inline std::string screenshotName(const std::string& stem) {
  return dialogScale() > 1 ? stem + "-" + std::to_string(100 * dialogScale()) + ".bmp" : stem + ".bmp";
}

}  // namespace lumendrift::testing
