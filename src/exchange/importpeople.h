#pragma once
// Import: appends the people of an exchange file to the end of a database.
// A first pass counts the groups of N values and refuses a file that does not
// hold a whole number of them, so nothing is written unless the file reads
// whole; the second pass appends one blank record per group, filled from the
// columns (FixedText, no trimming), with DateEntered, TimesPicked 0, Omit "N".
// Records are written in batches; a failure cuts the database back to its
// last whole person and the outcome says how many were appended before it.
// The database itself and the program's own files (records/programfiles.h)
// are refused as the file to import.
// The progress's `advance` returning false stops the second pass: the people
// appended so far stay, and the outcome says how many (`cancelled`).

#include <cstdint>
#include <optional>
#include <string>

#include "exchange/exchangefields.h"
#include "exchange/valuereader.h"
#include "files/changeoutcome.h"
#include "files/progress.h"
#include "files/fileerror.h"
#include "files/filesystem.h"
#include "records/personrecord.h"

namespace raffolo {

struct ImportRequest {
    std::string exchangePath;  // as typed
    std::string databasePath;  // created empty when missing
    ExchangeTicks ticks{};     // at least one ticked
    std::string dateEntered;   // SystemDateText
    FileSystem* files = &systemFiles();
    bool firstLineNames = false;  // the first line holds column names: skipped
};

// `stoppedBy` is the failure that ended the import.
struct ImportOutcome : ChangeOutcome {
    std::int64_t count = 0;     // people the first pass found
    // People written to the database and found in the file at its path at
    // the end (another program may have replaced, removed or cut it short).
    std::int64_t appended = 0;
    bool secondPass = false;    // the failure came after the first pass
    bool cancelled = false;     // stopped by the caller after `appended` people
    PersonRecord lastAppended;  // the last person written, if any
    // People stored otherwise than the file gives them: a letter the code
    // page lacks became the nearest it holds (or "?"), or a value longer
    // than its field was cut.
    std::int64_t changedToFit = 0;
    std::int64_t firstChangedToFitLine = 0;  // the line of the first one's first value
    PersonRecord firstChangedToFit;

    bool succeeded() const { return !stoppedBy.has_value(); }
};

inline constexpr std::int64_t kImportBatchRecords = 2048;

ImportOutcome importPeople(const ImportRequest& request, const Progress& progress = {});

// Counts the groups of `n` values in the file, after its first line when
// `firstLineNames`; a FileError when the file cannot be read or its values
// are not a multiple of `n`, naming the first line where they go wrong: in a
// file whose first line holds whole people, the first line that does not;
// otherwise the line where the last, incomplete person begins. `encoding`,
// when given, receives how the values are to be read (valuereader.h).
std::int64_t countGroups(FileSystem& files, const std::string& exchangePath, int n,
                         ExchangeEncoding* encoding = nullptr, bool firstLineNames = false);

}  // namespace raffolo
