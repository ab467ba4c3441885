#pragma once
// Choosing the current database: an existing file (Database) or a new one
// (New). Either sets databasePath, splits it, takes its lock (read only when
// another copy holds it: databaseLock.inUse()), and sets currentRecord from
// the file's whole records (1 when it holds at least one, else 0).

#include <string>

#include "commands/appstate.h"

namespace raffolo {

// Database: makes `path` current, creating it empty when missing. Returns
// false when it can neither be opened nor created; then an empty `path`
// leaves databasePath empty (the default database comes back on the main
// window's next activation) and any other keeps the previous database
// current. currentRecord changes only on success.
bool openDatabaseSource(AppState& state, const std::string& path);

// New: makes `path` current, creating it empty when missing; an existing
// file keeps its records. A failure (an empty name included) is thrown as
// FileError and the previous database stays current.
void newDatabaseSource(AppState& state, const std::string& path);

}  // namespace raffolo
