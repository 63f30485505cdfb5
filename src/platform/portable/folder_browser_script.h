// The portable folder browser answers from a script: each call takes the next answer.
#pragma once

#include <optional>
#include <string>

namespace lumendrift::platform::portable {

// Queues the next answer of the browser: a folder path, or none for a cancelled browser. With
// the queue empty the browser is cancelled.
void queueFolderBrowserAnswer(std::optional<std::string> folder);
// How often the browser was shown, and the title it was shown with last.
int folderBrowserCalls();
std::string lastFolderBrowserTitle();

}  // namespace lumendrift::platform::portable
