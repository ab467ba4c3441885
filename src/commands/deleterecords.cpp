#include "commands/deleterecords.h"

#include <algorithm>
#include <limits>
#include <string>

#include "files/fileerror.h"
#include "files/fileview.h"
#include "records/recordfile.h"
#include "files/tempname.h"
#include "files/wholefilereplace.h"

namespace raffolo {

ChangeOutcome deleteRecord(AppState& state, ReplacedFile* replaced) {
    ChangeOutcome outcome;
    if (state.currentRecord < 1) return outcome;
    const std::string& path = state.databasePath;
    RecordFile database = openPeople(*state.files, path, File::Mode::Read);
    const std::int64_t whole = database.wholeRecords();
    const std::int64_t doomed = state.currentRecord;
    if (doomed > whole) return outcome;

    const std::uint64_t size = database.sizeInBytes();
    const std::uint64_t cutFrom = static_cast<std::uint64_t>(doomed - 1) * kPersonRecordSize;
    const std::uint64_t cutTo = cutFrom + kPersonRecordSize;
    // The buffer ends holding the last record copied, as if each had passed
    // through it; read before the replacement, so that nothing after it
    // needs the disk.
    const std::int64_t lastCopied = doomed == whole ? whole - 1 : whole;
    const PersonRecord last = lastCopied >= 1 ? readPerson(database, lastCopied) : PersonRecord();

    outcome.unconfirmed = replaceWholeFile(
        *state.files, path, tempPathBeside(path, kDeleteTempName),
        [&](File& temp) {
            copyBetween(database.file(), 0, cutFrom, temp, 0);
            copyBetween(database.file(), cutTo, size - cutTo, temp, cutFrom);
        },
        [&](File locked) { state.databaseLock.carryTo(std::move(locked)); });
    // The change is made. The rest follows from what was written, so no
    // failure can come between the new file and what the window shows.
    outcome.changed = true;
    if (lastCopied >= 1) state.currentPerson = last;
    state.recordCount = static_cast<std::int32_t>(
        std::min<std::int64_t>(roundedRecordCount(size - kPersonRecordSize, kPersonRecordSize),
                               std::numeric_limits<std::int32_t>::max()));
    if (state.recordCount == 0) state.currentRecord = 0;
    // `database` is a read-only handle on the old file; closing it says
    // nothing about the new one, so it closes quietly as it goes, or later.
    if (replaced) replaced->file = std::move(database.file());
    return outcome;
}

ChangeOutcome deleteAll(AppState& state) {
    // An empty file put in the old one's place in one step, as Delete does:
    // a failure leaves the old records or an empty database, never no file,
    // and another copy still reading the old file is not cut short.
    ChangeOutcome outcome;
    outcome.unconfirmed = replaceWholeFile(
        *state.files, state.databasePath, tempPathBeside(state.databasePath, kDeleteTempName),
        [](File&) {}, [&](File locked) { state.databaseLock.carryTo(std::move(locked)); });
    outcome.changed = true;
    state.recordCount = 0;
    state.currentRecord = 0;
    return outcome;
}

}  // namespace raffolo
