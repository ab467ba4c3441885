/*
 * Both reads open the database afresh and count only whole records. browse moves one step from
 * currentRecord, kept within the first and last whole record, and stores the new number only after
 * the read succeeds. loadEditedRecord rereads currentRecord and returns false when that record
 * lies past the end.
 */
#include "commands/browse.h"

#include <algorithm>

#include "files/fileerror.h"
#include "records/recordfile.h"

namespace raffolo {

namespace {

std::int64_t stepTo(BrowseStep step, std::int64_t current, std::int64_t last) {
    switch (step) {
        case BrowseStep::First:
            return 1;
        case BrowseStep::Back:
            // Back from record 1 stays at 1. The clamp also pulls a currentRecord past a file
            // shortened meanwhile down to its last record: 9 in a five-record file gives 5.
            return std::clamp<std::int64_t>(current - 1, 1, last);
        case BrowseStep::Forward:
            return std::min(current + 1, last);
        case BrowseStep::Last:
            break;
    }
    return last;
}

}  // namespace

bool browse(AppState& state, BrowseStep step) {
    if (state.currentRecord == 0) return false;
    RecordFile file = openPeople(*state.files, state.databasePath, File::Mode::Read);
    // Only whole records are shown; a partial record at the end is not a person.
    const std::int64_t whole = file.wholeRecords();
    if (whole == 0) throw FileError("read", state.databasePath, "The database holds no records");
    const std::int64_t next = stepTo(step, state.currentRecord, whole);
    state.currentPerson = readPerson(file, next);
    file.close();
    state.currentRecord = static_cast<std::int32_t>(next);
    return true;
}

bool loadEditedRecord(AppState& state) {
    const std::int64_t n = state.currentRecord;
    if (n < 1 || !state.files->fileExists(state.databasePath)) return false;
    RecordFile file = openPeople(*state.files, state.databasePath, File::Mode::Read);
    if (n > file.wholeRecords()) return false;
    state.currentPerson = readPerson(file, n);
    file.close();
    return true;
}

}  // namespace raffolo
