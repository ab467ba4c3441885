#pragma once
// The state all windows share for the whole run, and the small operations on
// it that several commands call.

#include <cstdint>
#include <optional>
#include <string>

#include "files/databaselock.h"
#include "files/filesystem.h"
#include "records/personrecord.h"
#include "records/programfiles.h"

namespace raffolo {

struct AppState {
    std::string databasePath;
    std::string databaseFolder;      // up to and including the last separator
    std::string databaseFileName;    // after the last separator
    std::int32_t currentRecord = 0;  // 0: none
    std::int32_t recordCount = 0;    // as last taken by totalRecords()
    bool editMode = false;           // while a located record is being edited
    std::string exportFileName;
    PersonRecord currentPerson;
    // Held on databasePath while it is current (databaselock.h).
    DatabaseLock databaseLock;
    // Where every command of the run opens its files.
    FileSystem* files = &systemFiles();
};

// When databasePath is blank: the default database "people2.dat" in
// `workingFolder` (the folder it resolves against). Returns true when it
// applied it (the caller then takes its lock).
bool applyDefaultDatabase(AppState& state, const std::string& workingFolder);

// Takes the lock on databasePath as it becomes current, keeping the one held
// when it is already that file.
void lockCurrentDatabase(AppState& state);

// Refuses a change to the current database while another copy of the
// program owns it: a FileError naming the file in full. Refuses it too when
// the file at databasePath is no longer the one this copy locked (another
// program replaced or removed it): the lock is then taken afresh on the file
// found there, and the message says which copy now holds it.
void requireOwnership(AppState& state);

// Opens databasePath (creating it empty when missing) and sets recordCount.
void totalRecords(AppState& state);

// Splits databasePath at its last separator into databaseFolder and
// databaseFileName.
void splitDatabasePath(AppState& state);

// 1 when `path` holds at least one whole record, else 0. A missing file is
// created empty.
std::int32_t firstRecordOf(FileSystem& files, const std::string& path);

// True when record `n` lies wholly inside `path` (a missing file has none).
bool recordExists(FileSystem& files, const std::string& path, std::int64_t n);

// Record `n` of `path` when it lies wholly inside the file; nothing
// otherwise (a missing file has none).
std::optional<PersonRecord> personAt(FileSystem& files, const std::string& path, std::int64_t n);

}  // namespace raffolo
