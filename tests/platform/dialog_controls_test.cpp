// The drop-down list and the push button of a dialog through the seam: natively on the portable
// backend's controls, under Wine on the platform's own. Each case runs inside the dialog's
// initialisation, where the dialog's controls exist and nothing is shown yet.
#include "platform/dialog_controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/modal_dialog.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#if !defined(_WIN32)
#include "platform/portable/portable_ui.h"
#endif

namespace lumendrift {
namespace {

using platform::dialogItem;

constexpr int32_t kList = 1033;
constexpr int32_t kButton = 1034;
// No control in the template has this id, so it drives the cases in which a lookup by id must
// fail.
constexpr int32_t kNoControl = 999;

// Neither control style asks for sorting or starts with entries, so a list begins empty and keeps
// the order in which a test fills it.
platform::DialogTemplate listDialog() {
  platform::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
  t.cx = 200, t.cy = 120;
  platform::DialogControl hidden;  // not visible, as in the filter dialog
  hidden.style = WS_CHILD | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON;
  hidden.cx = 6, hidden.cy = 6;
  hidden.id = kButton;
  hidden.windowClass = "BUTTON";
  platform::DialogControl list;
  list.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  list.x = 20, list.y = 20, list.cx = 100, list.cy = 80;
  list.id = kList;
  list.windowClass = "COMBOBOX";
  t.controls = {hidden, list};
  return t;
}

// The message parameters are kept raw, so that a test can compare them with commandWParam and the
// control's handle.
struct Command {
  WParam wParam;
  LParam lParam;
  int32_t selection;  // of the list when the command arrived
};

// The dialog under test: the body runs in its initialisation, then it ends, unless a driver
// (portable backend) is to go on with it.
struct DialogRun {
  std::function<void(WindowHandle)> body;
  // When false, the body returns into the running modal loop, and something else must call
  // endDialog or inDialog does not return.
  bool endAfterBody = true;
  std::vector<Command> commands;
};
// The dialog procedure reaches its test through this pointer. It is set only while inDialog runs
// its dialog, so one dialog at a time can be under test.
DialogRun* run = nullptr;

LParam procedure(WindowHandle dialog, std::uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    run->body(dialog);
    if (run->endAfterBody) platform::endDialog(dialog, 0);
    return 0;
  }
  if (message == WM_COMMAND) {
    // The selection is read here, at arrival, because a later step could change it before the test
    // looks at the record.
    run->commands.push_back({wParam, lParam, platform::listSelection(dialog, kList)});
    return 1;
  }
  return 0;
}

// The run lives on this stack frame, and the procedure uses it until runModalDialog returns. Both
// ways of ending the dialog pass 0 to endDialog, so another result means that it did not run as
// planned.
std::vector<Command> inDialog(std::function<void(WindowHandle)> body, bool endAfterBody = true) {
  DialogRun current{std::move(body), endAfterBody, {}};
  run = &current;
  const LParam result = platform::runModalDialog(nullptr, listDialog(), nullptr, procedure, 0);
  run = nullptr;
  EXPECT_EQ(result, 0) << "the dialog could not be created";
  return current.commands;
}

// The buffer starts full of 'x', so the text ends where the call wrote its zero, and the returned
// length must agree with that place. With capacity 4, "Crayon Soft" gives "Cra" and length 3.
std::string entryText(WindowHandle dialog, int32_t index, std::size_t capacity = 400) {
  std::vector<char> buffer(capacity, 'x');
  const std::size_t length = platform::listEntryText(dialog, kList, index, buffer.data(), capacity);
  EXPECT_EQ(length, std::string(buffer.data()).size());
  return buffer.data();
}

// A button's or list's WM_COMMAND carries the control's handle in lParam; this gives the handle
// the same type for comparison.
LParam handleOf(WindowHandle window) { return reinterpret_cast<LParam>(window); }

TEST(DialogControls, TheListKeepsItsEntriesInOrderAndSelectsWithoutNotifying) {
  const auto commands = inDialog([](WindowHandle dialog) {
    EXPECT_EQ(platform::listEntryCount(dialog, kList), 0);
    EXPECT_EQ(platform::listSelection(dialog, kList), CB_ERR);
    const char* texts[] = {">Last Used", "#Alpha", "Crayon Soft"};
    // The returned index equals i only if entries are appended. By character code '#' (0x23) comes
    // before '>' (0x3E), so a sorting list would put the second text first.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(platform::addListEntry(dialog, kList, texts[i]), i);
    EXPECT_EQ(platform::listEntryCount(dialog, kList), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(entryText(dialog, i), texts[i]);

    EXPECT_EQ(platform::selectListEntry(dialog, kList, 2), 2);
    EXPECT_EQ(platform::listSelection(dialog, kList), 2);
    // -1 clears the selection; so does an index past the end, except under Wine, which keeps it.
    EXPECT_EQ(platform::selectListEntry(dialog, kList, 3), CB_ERR);
    // A valid selection is made first, so that the -1 below has something to clear whatever the
    // index past the end left behind.
    platform::selectListEntry(dialog, kList, 1);
    // CB_ERR here is the new state, nothing selected, and not a failure; the next line confirms
    // it.
    EXPECT_EQ(platform::selectListEntry(dialog, kList, -1), CB_ERR);
    EXPECT_EQ(platform::listSelection(dialog, kList), CB_ERR);

    EXPECT_EQ(entryText(dialog, 2, 4), "Cra");  // cut to the buffer
    EXPECT_EQ(entryText(dialog, 3), "");        // no such entry
    EXPECT_EQ(entryText(dialog, -1), "");

    // An entry is selected before the reset, to show that the selection goes together with the
    // entries.
    platform::selectListEntry(dialog, kList, 0);
    platform::resetList(dialog, kList);
    EXPECT_EQ(platform::listEntryCount(dialog, kList), 0);
    EXPECT_EQ(platform::listSelection(dialog, kList), CB_ERR);
  });
  // Only a user's choice is to send CBN_SELCHANGE; selecting or resetting from code must leave the
  // record empty.
  EXPECT_TRUE(commands.empty()) << "the dialog was notified";
}

// The search begins one past the given entry and looks at that entry last. After 0 it meets ">last
// used" at 2 before it comes round to 0, while "Glow 50" after 1 goes right round and finds 1
// itself.
TEST(DialogControls, AnExactSearchStartsAfterTheGivenEntryComesRoundAndIgnoresCase) {
  inDialog([](WindowHandle dialog) {
    for (const char* text : {">Last Used", "Glow 50", ">last used", "Glow"})
      platform::addListEntry(dialog, kList, text);
    struct Search {
      int32_t after;
      const char* text;
      int32_t found;
    };
    // An index of -1 starts at entry 0. "Glow 5" is only the beginning of an entry and so does not
    // match, and an empty text finds nothing.
    const Search searches[] = {
        {0, ">Last Used", 2}, {2, ">LAST USED", 0}, {-1, ">Last Used", 0}, {0, "Glow", 3},
        {1, "Glow 50", 1},    {3, "Glow 50", 1},    {0, "Glow 5", CB_ERR}, {0, "", CB_ERR},
    };
    for (const Search& s : searches)
      EXPECT_EQ(platform::findListEntry(dialog, kList, s.after, s.text), s.found) << s.after << " " << s.text;
  });
}

TEST(DialogControls, AClickedButtonTellsItsDialogBeforeTheClickReturns) {
  inDialog([](WindowHandle dialog) {
    // A failed ASSERT leaves only this lambda; the procedure then still ends the dialog.
    ASSERT_NE(dialogItem(dialog, kButton), nullptr);
    const std::size_t before = run->commands.size();
    platform::clickButton(dialog, kButton);
    // The count is taken without returning to the message loop, so the command must have been
    // delivered inside clickButton and not queued.
    ASSERT_EQ(run->commands.size(), before + 1);
    EXPECT_EQ(run->commands.back().wParam, commandWParam(kButton, BN_CLICKED));
    EXPECT_EQ(run->commands.back().lParam, handleOf(dialogItem(dialog, kButton)));
  });
}

TEST(DialogControls, MissingControlsAnswerNothing) {
  const auto commands = inDialog([](WindowHandle dialog) {
    EXPECT_EQ(dialogItem(dialog, kNoControl), nullptr);
    // A message to a missing control answers 0, which as a selection would mean the first entry.
    // The list functions therefore have to report CB_ERR themselves, as the checks below demand.
    EXPECT_EQ(platform::sendDlgItemMessage(dialog, kNoControl, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(platform::addListEntry(dialog, kNoControl, "lost"), CB_ERR);
    EXPECT_EQ(platform::listEntryCount(dialog, kNoControl), 0);
    EXPECT_EQ(platform::listSelection(dialog, kNoControl), CB_ERR);
    EXPECT_EQ(platform::findListEntry(dialog, kNoControl, -1, "lost"), CB_ERR);
    // The buffer starts non-empty, so the empty string afterwards proves that the call wrote a
    // terminating zero even without a control.
    char text[8] = "x";
    EXPECT_EQ(platform::listEntryText(dialog, kNoControl, 0, text, sizeof text), 0u);
    EXPECT_STREQ(text, "");
    platform::clickButton(dialog, kNoControl);
  });
  EXPECT_TRUE(commands.empty());
}

TEST(DialogControls, ControlsKeepTheirPlaceWhenTheDialogMoves) {
  inDialog([](WindowHandle dialog) {
    WindowHandle list = dialogItem(dialog, kList);
    // Subtracting the two client origins in screen coordinates cancels the dialog's own position
    // and leaves the list's place within it.
    auto offset = [&] {
      const Point a = platform::clientToScreen(list, {0, 0});
      const Point b = platform::clientToScreen(dialog, {0, 0});
      return Point{a.x - b.x, a.y - b.y};
    };
    const Point before = offset();
    const Rect frame = platform::windowRect(dialog);
    platform::moveWindow(dialog, frame.left + 37, frame.top + 21, frame.width(), frame.height(), false);
    EXPECT_EQ(offset(), before);
  });
}

#if !defined(_WIN32)
// The portable backend's controls as a test drives them: a choice in the list and mouse clicks
// on the button arrive through the queue.
TEST(PortableDialogControls, AChoiceAndAMouseClickReachTheDialogThroughTheQueue) {
  // The handle is taken while the dialog exists, because the checks after its end still need it.
  WindowHandle list = nullptr;
  int step = 0;
  // The first call makes the choices and posts the mouse messages, the second ends the dialog. The
  // checks rely on the posted messages having been handled in between.
  platform::portable::setDialogDriver([&](WindowHandle dialog) {
    WindowHandle button = dialogItem(dialog, kButton);
    switch (step++) {
      case 0:
        EXPECT_FALSE(platform::portable::chooseListEntry(dialog, kList, 2));    // no such entry
        EXPECT_FALSE(platform::portable::chooseListEntry(dialog, kButton, 0));  // not a list
        EXPECT_TRUE(platform::portable::chooseListEntry(dialog, kList, 1));
        platform::postMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, packPoint(1, 1));
        platform::postMessage(button, WM_LBUTTONUP, 0, packPoint(1, 1));
        // Released outside: no click.
        platform::postMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, packPoint(1, 1));
        // The button is only 6 dialog units wide, so x = 300 is well past its right edge.
        platform::postMessage(button, WM_LBUTTONUP, 0, packPoint(300, 1));
        return true;
      default:
        platform::endDialog(dialog, 0);
        return true;
    }
  });
  const auto commands = inDialog(
      [&](WindowHandle dialog) {
        list = dialogItem(dialog, kList);
        platform::addListEntry(dialog, kList, "first");
        platform::addListEntry(dialog, kList, "second");
      },
      false);
  // The driver holds references to this test's locals, so it has to be removed before they go out
  // of scope.
  platform::portable::setDialogDriver(nullptr);

  // One command comes from the valid choice and one from the first click; the two refused choices
  // and the release outside add none.
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].wParam, commandWParam(kList, CBN_SELCHANGE));
  EXPECT_EQ(commands[0].lParam, handleOf(list));
  // The list already has its new selection when the dialog hears of the change.
  EXPECT_EQ(commands[0].selection, 1);
  EXPECT_EQ(commands[1].wParam, commandWParam(kButton, BN_CLICKED));
  // The controls went with their dialog.
  EXPECT_EQ(platform::portable::windowPixel(list, 0, 0), 0xFFFFFFFFu);
}
#endif

}  // namespace
}  // namespace lumendrift
