#pragma once
// Delete one record and All Delete of the current database.

#include "commands/appstate.h"
#include "files/changeoutcome.h"
#include "files/wholefilereplace.h"

namespace raffolo {

// Removes record currentRecord and closes the gap: the other records are
// written to a new file "temp2.dat" beside the database, which is then
// renamed over it (wholefilereplace.h), so the database holds its old or its
// new content at every instant.
// Does nothing and reports no change when currentRecord names no record of
// the file (0, or past the end after the last record was deleted).
// Afterwards recordCount is fresh, currentRecord keeps its number (0 when
// the database is left empty) and currentPerson holds the last record
// copied. A failure before the rename is thrown and changes nothing. The
// replaced file is closed, or handed to `replaced` when given.
ChangeOutcome deleteRecord(AppState& state, ReplacedFile* replaced = nullptr);

// Replaces the database file with an empty one (wholefilereplace.h):
// recordCount 0, currentRecord 0. The rename is the commit point; only the
// folder's flush to the disk can fail after.
ChangeOutcome deleteAll(AppState& state);

}  // namespace raffolo
