#include "commands/appstate.h"

#include <limits>

#include "files/fileerror.h"
#include "text/fixedtext.h"
#include "records/recordfile.h"

namespace raffolo {

namespace {
std::int32_t clampToInt32(std::int64_t value) {
    return value > std::numeric_limits<std::int32_t>::max()
               ? std::numeric_limits<std::int32_t>::max()
               : static_cast<std::int32_t>(value);
}
}  // namespace

bool applyDefaultDatabase(AppState& state, const std::string& workingFolder) {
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

void requireOwnership(const AppState& state) {
    if (!state.databaseLock.inUse()) return;
    throw FileError("change", state.files->absolutePath(state.databasePath),
                    std::string(File::kInUseReason) +
                        ", so this copy can only read it. To change it here, close the other "
                        "copy and choose the database again.");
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
    const bool hasRecord = file.wholeRecords() >= 1;
    file.close();
    return hasRecord ? 1 : 0;
}

bool recordExists(FileSystem& files, const std::string& path, std::int64_t n) {
    if (n < 1 || !files.fileExists(path)) return false;
    RecordFile file = openPeople(files, path, File::Mode::Read);
    return n <= file.wholeRecords();
}

std::optional<PersonRecord> personAt(FileSystem& files, const std::string& path, std::int64_t n) {
    if (n < 1 || !files.fileExists(path)) return std::nullopt;
    RecordFile file = openPeople(files, path, File::Mode::Read);
    if (n > file.wholeRecords()) return std::nullopt;
    return readPerson(file, n);
}

}  // namespace raffolo
