/*
 * Answers each browser call from one shared queue of prepared folders, first in, first out. A call
 * with a usable buffer is counted and its title kept, even when the queue is empty and the answer
 * is false.
 */
#include <cstring>
#include <deque>

#include "platform/folder_browser.h"
#include "platform/portable/folder_browser_script.h"

namespace lumendrift::platform {
namespace {

struct BrowserScript {
  std::deque<std::optional<std::string>> answers;
  int calls = 0;
  std::string title;
};

BrowserScript& script() {
  static BrowserScript browser;
  return browser;
}

}  // namespace

bool browseForFolder(WindowHandle, const char* title, char* path) {
  if (path == nullptr) return false;
  path[0] = 0;
  BrowserScript& s = script();
  ++s.calls;
  s.title = title ? title : "";
  if (s.answers.empty()) return false;
  const std::optional<std::string> answer = s.answers.front();
  s.answers.pop_front();
  // The answer has already left the queue, so one of 400 characters or more is used up as well.
  if (!answer || answer->size() >= kFolderBrowserCapacity) return false;
  std::memcpy(path, answer->c_str(), answer->size() + 1);
  return true;
}

void portable::queueFolderBrowserAnswer(std::optional<std::string> folder) { script().answers.push_back(folder); }
int portable::folderBrowserCalls() { return script().calls; }
std::string portable::lastFolderBrowserTitle() { return script().title; }

}  // namespace lumendrift::platform
