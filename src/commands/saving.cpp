#include "commands/saving.h"

#include <cmath>
#include <limits>

#include "files/changeoutcome.h"
#include "records/confirmappend.h"
#include "records/recordfile.h"

namespace raffolo {

namespace {
constexpr std::int64_t kMaxRecords = std::numeric_limits<std::int32_t>::max();

std::int32_t asRecordNumber(std::int64_t n) {
    return static_cast<std::int32_t>(std::min(n, kMaxRecords));
}
}  // namespace

SaveOutcome saveSingle(AppState& state) {
    RecordFile file = openPeople(*state.files, state.databasePath);
    std::int64_t n = file.recordCount();
    SaveKind kind;
    if (state.editMode && state.currentRecord >= 1 &&
        state.currentRecord <= file.wholeRecords()) {
        writePerson(file, state.currentRecord, state.currentPerson);
        kind = SaveKind::Saved;
    } else {
        n = file.nextRecord();
        if (n > kMaxRecords) throw FileError("write", state.databasePath, "The database is full");
        writePerson(file, n, state.currentPerson);
        kind = SaveKind::Added;
    }
    // The record is written; what follows finishes the save whatever the
    // flush says.
    SaveOutcome outcome;
    outcome.changed = true;
    outcome.kind = kind;
    outcome.written = 1;
    state.editMode = false;
    state.currentRecord = asRecordNumber(n);
    state.recordCount = state.currentRecord;
    outcome.unconfirmed = flushAfterCommit(file);
    return outcome;
}

std::int64_t copiesFor(double value) {
    if (!(value >= 1)) return 0;
    if (value > static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2))
        return std::numeric_limits<std::int64_t>::max() / 2;
    return static_cast<std::int64_t>(std::floor(value));
}

bool copiesExceedLimit(std::int64_t existing, std::int64_t copies) {
    return copies > kMaxRecords - existing;
}

SaveOutcome multiSave(AppState& state, std::int64_t copies, const Progress& progress) {
    SaveOutcome result;
    // The person is taken once: every copy is the person of the boxes as the
    // command began, whatever happens to the shared buffer meanwhile.
    const PersonRecord person = state.currentPerson;
    RecordFile file = openPeople(*state.files, state.databasePath);
    const std::int64_t first = file.nextRecord();
    std::int64_t n = first - 1;
    try {
        while (result.written < copies) {
            writePerson(file, n + 1, person);
            ++n;
            ++result.written;
            if (result.written < copies && !progress.reach(result.written)) {
                result.cancelled = true;
                break;
            }
        }
        file.sync();
    } catch (const FileError& error) {
        result.stoppedBy = error;
        // The copies already written stay; flush them so the count the
        // message gives is on the disk.
        try {
            file.sync();
        } catch (const FileError&) {
        }
    }
    // Another program may have replaced, removed or cut short the file
    // meanwhile: that says more than the write it stopped.
    if (std::optional<FileError> misplaced =
            confirmAppended(*state.files, file.file(), state.databasePath, first, result.written))
        result.stoppedBy = std::move(misplaced);
    if (!result.stoppedBy) {
        try {
            file.close();
        } catch (const FileError& error) {
            result.stoppedBy = error;
        }
    }
    result.changed = result.written > 0;
    state.currentRecord = asRecordNumber(n);
    state.recordCount = state.currentRecord;
    return result;
}

}  // namespace raffolo
