#include "commands/databasesource.h"

#include <algorithm>
#include <cctype>

#include "files/fileerror.h"
#include "files/tempname.h"

namespace raffolo {

namespace {

// A name processTempPath() gives: "<name>.<digits>.tmp".
bool isProcessTempName(const std::string& name) {
    const std::string suffix = ".tmp";
    if (name.size() <= suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string stem = name.substr(0, name.size() - suffix.size());
    const std::size_t dot = stem.rfind('.');
    return dot != std::string::npos && dot + 1 < stem.size() &&
           std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(dot + 1), stem.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Refuses `path` as a database when it is one of the program's own files:
// the history and the reports of the working folder (by any name or link),
// whose next pick or report would change it; and a temporary file, in any
// folder, which a Delete, Alphabetize or export there removes or replaces.
void refuseProgramFile(FileSystem& files, const std::string& path) {
    const std::string name = fileNameOf(path);
    const std::string full = files.absolutePath(path);
    if (name == kDeleteTempName || name == kSortTempName || isProcessTempName(name))
        throw FileError("open", full,
                        "It is a name Raffolo gives its temporary files, which it removes or "
                        "replaces while it works, so it cannot serve as a database. Choose "
                        "another file");
    struct OwnFile {
        const char* name;
        const char* what;
    };
    static constexpr OwnFile kOwnFiles[] = {
        {kHistoryFileName, "It is the pick history, where every pick is added"},
        {kResultsReportName, "It is the report Print Results and Print write, each time anew"},
        {kListingReportName, "It is the report Print Listing writes, each time anew"},
    };
    for (const OwnFile& own : kOwnFiles) {
        const bool same =
            full == files.absolutePath(own.name) || files.sameFile(path, own.name) ||
            (name == own.name && files.sameFile(folderOf(full), files.workingDirectory()));
        if (same)
            throw FileError(
                "open", full,
                std::string(own.what) + ", so it cannot serve as a database. Choose another file");
    }
}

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
    if (!path.empty()) refuseProgramFile(*state.files, path);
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
