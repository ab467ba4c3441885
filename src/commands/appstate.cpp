/*
 * Implements the small shared operations on AppState: choosing the default database, taking and
 * rechecking its lock, counting records and splitting the path. requireOwnership is meant to run
 * before any change to the database; it throws when another copy holds the lock, or when the file
 * at databasePath is no longer the one locked, after first retaking the lock on whatever file is
 * there. The record queries open the file afresh on each call and count only whole records.
 */
#include "commands/appstate.h"

#include <limits>

#include "files/fileerror.h"
#include "text/fixedtext.h"
#include "records/recordfile.h"

namespace raffolo {

namespace {
// Record counts are 64-bit but AppState keeps 32-bit ones, so a count of 3,000,000,000 is kept as
// 2,147,483,647 rather than wrapping to a negative number.
std::int32_t clampToInt32(std::int64_t value) {
    return value > std::numeric_limits<std::int32_t>::max()
               ? std::numeric_limits<std::int32_t>::max()
               : static_cast<std::int32_t>(value);
}
}  // namespace

bool applyDefaultDatabase(AppState& state, const std::string& workingFolder) {
    // A path of only spaces counts as blank. Any other path is left untouched and false is
    // returned, so the caller takes no new lock.
    if (!trimmed(state.databasePath).empty()) return false;
    state.databasePath = kDefaultDatabaseName;
    state.databaseFolder = joinPath(workingFolder, "");
    state.databaseFileName = kDefaultDatabaseName;
    return true;
}

void lockCurrentDatabase(AppState& state) {
    if (state.databaseLock.holds(state.databasePath)) return;
    state.databaseLock = DatabaseLock::take(*state.files, state.databasePath);
}

void requireOwnership(AppState& state) {
    const std::string shown = state.files->absolutePath(state.databasePath);
    if (state.databaseLock.inUse())
        throw FileError("change", shown,
                        std::string(File::kInUseReason) +
                            ", so this copy can only read it. To change it here, close the other "
                            "copy and choose the database again.");
    const std::optional<FileIdentity> locked = state.databaseLock.identity();
    // The change may go ahead when the lock records no identity, or when the file found at
    // databasePath still has the identity that was locked.
    if (!locked || state.files->identityOf(state.databasePath) == locked) return;
    // Another program put a new file in its place (a copy moved over it, a
    // restore from a backup) or removed it. Another copy may lock the new
    // file meanwhile, so this copy must not write it unlocked; nor does it
    // write blindly into a file it has not shown.
    state.databaseLock = DatabaseLock::take(*state.files, state.databasePath);
    std::string reason =
        "It was replaced or removed by another program since this copy made it current, so "
        "nothing was changed";
    // The message only says which state the fresh lock ended in; in every case the throw below
    // refuses the change.
    switch (state.databaseLock.state()) {
        case DatabaseLock::State::Owned:
            reason +=
                ". This copy now works on the file found there: check that it holds the "
                "people you expect, then do the command again.";
            break;
        case DatabaseLock::State::InUse:
            reason +=
                ". The file found there is in use by another copy of Raffolo, so this "
                "copy can only read it.";
            break;
        case DatabaseLock::State::Unguarded:
            reason += ". Choose the database again.";
            break;
    }
    throw FileError("change", shown, reason);
}

void totalRecords(AppState& state) {
    // Counting needs no write access: a database on a read-only medium
    // still counts.
    RecordFile file = openPeople(*state.files, state.databasePath, File::Mode::ReadOrCreate);
    state.recordCount = clampToInt32(file.recordCount());
    file.close();
}

void splitDatabasePath(AppState& state) {
    const std::size_t name = fileNameStart(state.databasePath);
    state.databaseFolder = state.databasePath.substr(0, name);
    state.databaseFileName = state.databasePath.substr(name);
}

std::int32_t firstRecordOf(FileSystem& files, const std::string& path) {
    RecordFile file = openPeople(files, path, File::Mode::ReadOrCreate);
    // ReadOrCreate creates a missing file empty, which gives 0, as does a file shorter than one
    // record.
    const bool hasRecord = file.wholeRecords() >= 1;
    file.close();
    return hasRecord ? 1 : 0;
}

bool recordExists(FileSystem& files, const std::string& path, std::int64_t n) {
    // The existence check comes first, so a missing file gives false instead of being opened in
    // Read mode.
    if (n < 1 || !files.fileExists(path)) return false;
    RecordFile file = openPeople(files, path, File::Mode::Read);
    return n <= file.wholeRecords();
}

std::optional<PersonRecord> personAt(FileSystem& files, const std::string& path, std::int64_t n) {
    if (n < 1 || !files.fileExists(path)) return std::nullopt;
    RecordFile file = openPeople(files, path, File::Mode::Read);
    // A record number past the whole records gives nothing, even when a partial record lies there.
    if (n > file.wholeRecords()) return std::nullopt;
    return readPerson(file, n);
}

}  // namespace raffolo
