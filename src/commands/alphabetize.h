#pragma once
// Alphabetize: the database sorted by trimmed LastName, compared byte by
// byte (case-sensitive, a shorter beginning first), equal names keeping their
// order, records moved whole and unchanged.

#include <cstdint>
#include <string_view>

#include "commands/appstate.h"
#include "files/changeoutcome.h"
#include "files/wholefilereplace.h"

namespace raffolo {

// Removes a leftover "tempdb.dat" in DatabaseFolder, recounts, and (when
// CurrentRecord > 0) writes the sorted records to "tempdb.dat" and renames it
// over the database in one flushed step; then DatabasePath := DatabaseFolder
// + DatabaseFileName. Only the keys and record numbers are held in memory.
// No change is reported when there are no records. A failure before the
// rename leaves the database as it was, removes the temporary file and is
// thrown as FileError; after it, the sort is done and only its flush to the
// disk can fail. The replaced file is closed, or handed to `replaced` when
// given.
ChangeOutcome alphabetize(AppState& state, ReplacedFile* replaced = nullptr);

// The sort key of a record: its LastName trimmed of spaces.
std::string_view sortKey(const char* record);

}  // namespace raffolo
