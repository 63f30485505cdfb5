/*
 * Checks that a portable message box takes its answer from an installed responder, or from its
 * button style when there is none.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/portable/message_box_script.h"

namespace lumendrift {
namespace {

TEST(MessageBox, GoesToStandardErrorWithItsCaptionAndIsAnsweredByTheScript) {
  std::vector<MessageBoxRequest> seen;
  const MessageBoxResponder previous = setMessageBoxResponder([&seen](const MessageBoxRequest& request) {
    seen.push_back(request);
    return IDYES;
  });
  ::testing::internal::CaptureStderr();
  // The style offers only OK, yet IDYES comes back: the responder's answer is passed on as it is.
  EXPECT_EQ(showMessageBox(nullptr, "Not Valid Preset         ", "Error", MB_OK | MB_ICONERROR), IDYES);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: Not Valid Preset         \n");
  // The responder refers to the local vector, so it must be replaced before the test returns.
  setMessageBoxResponder(previous);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].caption, "Error");
  EXPECT_EQ(seen[0].style, MB_OK | MB_ICONERROR);
}

// Cancel answers where the style has it, otherwise No or Abort; a lone OK answers itself.
TEST(MessageBox, WithoutAScriptTheMostCautiousButtonAnswers) {
  setMessageBoxEcho(false);
  struct Case {
    uint32_t style;
    int32_t answer;
  } cases[] = {{MB_OK, IDOK},
               {MB_OKCANCEL, IDCANCEL},
               {MB_YESNO | MB_ICONWARNING, IDNO},
               {MB_YESNOCANCEL, IDCANCEL},
               {MB_RETRYCANCEL, IDCANCEL},
               {MB_ABORTRETRYIGNORE, IDABORT}};
  for (const Case& c : cases) EXPECT_EQ(showMessageBox(nullptr, "E", nullptr, c.style), c.answer) << c.style;
  setMessageBoxEcho(true);
}

}  // namespace
}  // namespace lumendrift
