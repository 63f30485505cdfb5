// Where the portable registry keeps its keys and values: one SQLite database per user.
//   $LUMENDRIFT_REGISTRY when set, else $XDG_CONFIG_HOME/kestborn/registry.sqlite3, else
//   ~/.config/kestborn/registry.sqlite3.
// The database opens at the first registry call; useRegistryDatabase points it elsewhere,
// ":memory:" giving a private store that lives as long as the process (unit tests).
#pragma once

#include <string>

namespace lumendrift {

std::string defaultRegistryDatabasePath();

// Closes the current database and opens `path` (created when missing, with its folder). Keys
// opened before the switch become invalid handles. Returns false, with the reason in
// `problem` when given, when the database cannot be opened; every registry call then fails.
bool useRegistryDatabase(const std::string& path, std::string* problem = nullptr);

}  // namespace lumendrift
