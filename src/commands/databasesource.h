#pragma once
// Choosing the current database: an existing file (Database) or a new one
// (New). Either sets databasePath, splits it, takes its lock (read only when
// another copy holds it: databaseLock.inUse()), and sets currentRecord from
// the file's whole records (1 when it holds at least one, else 0).

#include <optional>
#include <string>

#include "commands/appstate.h"
#include "files/fileerror.h"

namespace raffolo {

// Database: makes `path` current, creating it empty when missing. Returns
// false when it can neither be opened nor created, or is one of the
// program's own files (records/programfiles.h), with the
// reason in `failure` when given; then an empty `path` leaves databasePath
// empty (the default database comes back on the main window's next
// activation) and any other keeps the previous database current.
// currentRecord changes only on success.
bool openDatabaseSource(AppState& state, const std::string& path,
                        std::optional<FileError>* failure = nullptr);

// New: makes `path` current, creating it empty when missing; an existing
// file keeps its records. A failure (an empty name included, or one of the
// program's own files) is thrown as FileError and the previous database
// stays current.
void newDatabaseSource(AppState& state, const std::string& path);

}  // namespace raffolo
