#include "commands/databasesource.h"

#include "files/fileerror.h"
#include "records/programfiles.h"

namespace raffolo {

namespace {

struct SourceParts {
    std::string path, folder, fileName;
};

SourceParts partsOf(const AppState& state) {
    return {state.databasePath, state.databaseFolder, state.databaseFileName};
}

void restore(AppState& state, const SourceParts& parts) {
    state.databasePath = parts.path;
    state.databaseFolder = parts.folder;
    state.databaseFileName = parts.fileName;
}

// Sets the path, splits it, and takes currentRecord from the file; on a
// failure the previous parts come back and the error is thrown on.
void makeCurrent(AppState& state, const std::string& path) {
    if (!path.empty()) refuseProgramFile(*state.files, path, ProgramFileUse::Database);
    const SourceParts previous = partsOf(state);
    state.databasePath = path;
    splitDatabasePath(state);
    // The new lock is taken before the old one goes, and kept only once the
    // file has been read: a failure leaves the previous database owned.
    const bool held = state.databaseLock.holds(path);
    DatabaseLock lock = held ? DatabaseLock() : DatabaseLock::take(*state.files, path);
    try {
        state.currentRecord = firstRecordOf(*state.files, path);
    } catch (...) {
        restore(state, previous);
        throw;
    }
    if (!held) state.databaseLock = std::move(lock);
}

}  // namespace

bool openDatabaseSource(AppState& state, const std::string& path,
                        std::optional<FileError>* failure) {
    try {
        makeCurrent(state, path);
        return true;
    } catch (const FileError& error) {
        if (failure) *failure = error;
        if (path.empty()) {
            state.databasePath.clear();
            splitDatabasePath(state);
        }
        return false;
    }
}

void newDatabaseSource(AppState& state, const std::string& path) {
    makeCurrent(state, path);
}

}  // namespace raffolo
