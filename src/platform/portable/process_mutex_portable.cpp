// Mutex names live in this process only: a test plays the second copy by creating the same
// name again while the first handle is held.
#include <map>
#include <string>

#include "platform/process_mutex.h"

struct lumendrift::MutexObject {
  std::string name;
};

namespace lumendrift::platform {
namespace {

std::map<std::string, int>& holders() {
  static std::map<std::string, int> byName;
  return byName;
}

}  // namespace

MutexHandle createOwnedMutex(const char* name, bool& alreadyExisted) {
  const std::string key = name ? name : "";
  alreadyExisted = holders()[key]++ > 0;
  return new MutexObject{key};
}

void releaseMutex(MutexHandle mutex) {
  if (mutex == nullptr) return;
  if (--holders()[mutex->name] <= 0) holders().erase(mutex->name);
  delete mutex;
}

}  // namespace lumendrift::platform
