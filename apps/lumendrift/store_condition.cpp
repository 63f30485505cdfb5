/*
 * Turns the state reported by registryStoreState into messages and exit codes for commands that
 * use the settings store. The state is asked for afresh on each call, so nothing is cached here.
 * The refusals return an empty optional when the command may go on; otherwise the message has
 * already gone to failWith and the optional holds the code it returned.
 */
#include "store_condition.h"

#include "exit_status.h"
#include "platform/registry.h"

namespace lumendrift {
namespace {

constexpr char kNoHome[] =
    "there is no settings store to keep presets in: neither XDG_CONFIG_HOME nor HOME names a folder "
    "(or set LUMENDRIFT_REGISTRY to the file to use)";

// An empty problem adds nothing, while "disk full" becomes " (disk full)", so callers can append
// the result without a test.
std::string withReason(const std::string& problem) { return problem.empty() ? "" : " (" + problem + ")"; }

}  // namespace

std::string storeName() {
  const RegistryStoreState state = registryStoreState();
  return state.file.empty() ? std::string("the settings store") : "the settings store '" + state.file + "'";
}

std::optional<int> refuseUnreadableStore() {
  const RegistryStoreState state = registryStoreState();
  if (state.access != RegistryStoreAccess::unusable) return std::nullopt;
  return failWith(kExitFailure, storeName() + " cannot be used: " + state.problem +
                                    "; move it away, or name another file with LUMENDRIFT_REGISTRY");
}

std::optional<int> refuseUnwritableStore(const std::string& nothing) {
  // An unusable store is ruled out first, which leaves only the temporary and read-only cases to
  // refuse below.
  if (std::optional<int> refused = refuseUnreadableStore()) return refused;
  const RegistryStoreState state = registryStoreState();
  // The inner parentheses make a std::string first, since + cannot join two character arrays.
  if (state.access == RegistryStoreAccess::temporary) return failWith(kExitFailure, kNoHome + ("; " + nothing));
  if (state.access == RegistryStoreAccess::readOnly)
    return failWith(kExitFailure, storeName() + " is read-only" + withReason(state.problem) + "; " + nothing);
  return std::nullopt;
}

int storeWriteFailed(const std::string& nothing) {
  const RegistryStoreState state = registryStoreState();
  return failWith(kExitFailure, "cannot write to " + storeName() + withReason(state.problem) + "; " + nothing);
}

void warnWhenTheRunIsNotKept() {
  const RegistryStoreState state = registryStoreState();
  if (state.access == RegistryStoreAccess::temporary)
    warn(
        "there is no settings store (neither XDG_CONFIG_HOME nor HOME names a folder): this run's setting is not "
        "kept as the last used one");
  else if (state.access == RegistryStoreAccess::readOnly)
    warn(storeName() + " is read-only" + withReason(state.problem) +
         ": this run's setting is not kept as the last used one");
}

}  // namespace lumendrift
