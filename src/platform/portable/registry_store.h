// Where the portable registry keeps its keys and values: one SQLite database per user.
//   $LUMENDRIFT_REGISTRY when set, else $XDG_CONFIG_HOME/kestborn/registry.sqlite3 (an absolute
//   XDG_CONFIG_HOME), else $HOME/.config/kestborn/registry.sqlite3 (an absolute HOME), else
//   ":memory:", a store that lives as long as the process (registryStoreState: temporary).
// The database opens at the first registry call, for reading: a missing file is made (with its
// folder) by the first write only, a read-only one is read, and one that is not the registry's
// database is refused whole (registryStoreState in platform/registry.h says which and why).
// useRegistryDatabase points it elsewhere, ":memory:" giving a private store (unit tests).
#pragma once

#include <string>

namespace lumendrift {

std::string defaultRegistryDatabasePath();

// Closes the current database and opens `path` (created when missing, with its folder). Keys
// opened before the switch become invalid handles. Returns false, with the file and the reason
// in `problem` when given, when the database cannot be opened or is not the registry's; every
// registry call then fails. A read-only file opens: it is read, and writes are refused.
bool useRegistryDatabase(const std::string& path, std::string* problem = nullptr);

// Closes the current database; the next registry call opens the user's store (the path above)
// as the first call of a process does, making nothing until a write.
void forgetRegistryDatabase();

}  // namespace lumendrift
