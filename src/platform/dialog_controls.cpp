// The list and button operations, written once on the controls' messages; each backend routes
// the messages (sendDlgItemMessage) to its own controls.
#include "platform/dialog_controls.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace lumendrift::platform {
namespace {

// Narrowing to 32 bits keeps the error answer -1 as CB_ERR.
int32_t answer(LParam result) { return static_cast<int32_t>(result); }

LParam textParameter(const char* text) { return reinterpret_cast<LParam>(text); }

}  // namespace

void resetList(WindowHandle dialog, int32_t id) { sendDlgItemMessage(dialog, id, CB_RESETCONTENT, 0, 0); }

int32_t addListEntry(WindowHandle dialog, int32_t id, const char* text) {
  // A missing control would answer 0, which reads as a valid first index, so it is told apart
  // beforehand. The other index-returning functions here do the same.
  if (dialogItem(dialog, id) == nullptr) return CB_ERR;
  return answer(sendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, textParameter(text != nullptr ? text : "")));
}

int32_t insertListEntry(WindowHandle dialog, int32_t id, int32_t index, const char* text) {
  if (dialogItem(dialog, id) == nullptr) return CB_ERR;
  // An index of -1 becomes a WParam with all bits set, which the control takes as the end of the
  // list.
  return answer(sendDlgItemMessage(dialog, id, CB_INSERTSTRING, static_cast<WParam>(index),
                                   textParameter(text != nullptr ? text : "")));
}

int32_t deleteListEntry(WindowHandle dialog, int32_t id, int32_t index) {
  if (dialogItem(dialog, id) == nullptr) return CB_ERR;
  return answer(sendDlgItemMessage(dialog, id, CB_DELETESTRING, static_cast<WParam>(index), 0));
}

int32_t listEntryCount(WindowHandle dialog, int32_t id) {
  // A count has no need of an error value here: a missing list counts as empty, so loops over its
  // entries do not run.
  if (dialogItem(dialog, id) == nullptr) return 0;
  return answer(sendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0));
}

int32_t listSelection(WindowHandle dialog, int32_t id) {
  if (dialogItem(dialog, id) == nullptr) return CB_ERR;
  return answer(sendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0));
}

int32_t selectListEntry(WindowHandle dialog, int32_t id, int32_t index) {
  if (dialogItem(dialog, id) == nullptr) return CB_ERR;
  return answer(sendDlgItemMessage(dialog, id, CB_SETCURSEL, static_cast<WParam>(index), 0));
}

int32_t findListEntry(WindowHandle dialog, int32_t id, int32_t after, const char* text) {
  // A null text matches nothing, whereas the functions that add entries turn it into an empty
  // text.
  if (dialogItem(dialog, id) == nullptr || text == nullptr) return CB_ERR;
  return answer(sendDlgItemMessage(dialog, id, CB_FINDSTRINGEXACT, static_cast<WParam>(after), textParameter(text)));
}

std::size_t listEntryText(WindowHandle dialog, int32_t id, int32_t index, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  // Emptied before anything can fail, so every later return leaves a terminated text in the
  // buffer.
  buffer[0] = '\0';
  if (dialogItem(dialog, id) == nullptr) return 0;
  const int32_t length = answer(sendDlgItemMessage(dialog, id, CB_GETLBTEXTLEN, static_cast<WParam>(index), 0));
  // An error answer is negative and must be caught before the length is turned into an unsigned
  // size.
  if (length < 0) return 0;
  // The control writes the whole text, so a longer one goes through a buffer of its size.
  std::string whole(static_cast<std::size_t>(length) + 1, '\0');
  const int32_t copied =
      answer(sendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WParam>(index), textParameter(whole.data())));
  if (copied < 0) return 0;
  // With a capacity of 8, a text of 12 characters keeps its first 7 and the terminator takes the
  // eighth place.
  const std::size_t kept = std::min<std::size_t>(std::strlen(whole.c_str()), capacity - 1);
  std::memcpy(buffer, whole.data(), kept);
  buffer[kept] = '\0';
  return kept;
}

void setItemText(WindowHandle dialog, int32_t id, const char* text) {
  // No check for the control is needed, as no answer is passed back; a null text clears the
  // control's text.
  sendDlgItemMessage(dialog, id, WM_SETTEXT, 0, textParameter(text != nullptr ? text : ""));
}

std::size_t itemText(WindowHandle dialog, int32_t id, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  buffer[0] = '\0';
  if (dialogItem(dialog, id) == nullptr) return 0;
  // The capacity given to WM_GETTEXT includes the terminator, so the control itself cuts the text
  // to fit and no second buffer is needed, unlike in listEntryText.
  const int32_t copied =
      answer(sendDlgItemMessage(dialog, id, WM_GETTEXT, static_cast<WParam>(capacity), textParameter(buffer)));
  // A zero or negative answer counts as no text; a larger one is limited so that the terminator
  // below stays inside the buffer.
  const std::size_t kept = copied > 0 ? std::min<std::size_t>(static_cast<std::size_t>(copied), capacity - 1) : 0;
  buffer[kept] = '\0';
  return kept;
}

void clickButton(WindowHandle dialog, int32_t id) { sendDlgItemMessage(dialog, id, BM_CLICK, 0, 0); }

}  // namespace lumendrift::platform
