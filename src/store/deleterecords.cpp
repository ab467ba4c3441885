#include "store/deleterecords.h"

#include <algorithm>
#include <string>

#include "store/fileerror.h"
#include "store/fileview.h"
#include "store/recordfile.h"
#include "store/tempname.h"
#include "store/wholefilereplace.h"

namespace raffolo {

bool deleteRecord(AppState& state) {
    if (state.currentRecord == 0) return false;
    const std::string& path = state.databasePath;
    RecordFile database = openPeople(path, File::Mode::Read);
    const std::int64_t whole = database.wholeRecords();
    const std::int64_t doomed = state.currentRecord;
    if (doomed < 1 || doomed > whole)
        throw FileError("delete a record from", path,
                        "There is no record " + std::to_string(doomed) + " in the file");

    const std::uint64_t size = database.sizeInBytes();
    const std::uint64_t cutFrom = static_cast<std::uint64_t>(doomed - 1) * kPersonRecordSize;
    const std::uint64_t cutTo = cutFrom + kPersonRecordSize;
    replaceWholeFile(
        path, tempPathBeside(path, kDeleteTempName),
        [&](File& temp) {
            copyBetween(database.file(), 0, cutFrom, temp, 0);
            copyBetween(database.file(), cutTo, size - cutTo, temp, cutFrom);
        },
        [&](File locked) { state.databaseLock.carryTo(std::move(locked)); });

    // The buffer ends holding the last record copied, as if each had passed
    // through it.
    const std::int64_t lastCopied = doomed == whole ? whole - 1 : whole;
    if (lastCopied >= 1) state.currentPerson = readPerson(database, lastCopied);
    database.close();

    totalRecords(state);
    if (state.recordCount == 0) state.currentRecord = 0;
    return true;
}

void deleteAll(AppState& state) {
    // Emptied in one step rather than removed and created again, so that a
    // failure leaves the old records or an empty database, never no file.
    File database = File::open(state.databasePath, File::Mode::Replace);
    database.sync();
    database.close();
    totalRecords(state);
    state.currentRecord = 0;
}

}  // namespace raffolo
