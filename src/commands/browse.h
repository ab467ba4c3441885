#pragma once
// Moving the current record through the database, and reloading the record
// being edited: the reads the main window's browsing and edit mode make.

#include <cstdint>

#include "commands/appstate.h"

namespace raffolo {

enum class BrowseStep { First, Back, Forward, Last };

// Moves currentRecord one step (never past either end, nor past the last
// whole record) and reads that record into currentPerson. Returns false,
// changing nothing, when there is no current record. A database that holds
// no whole record, or that cannot be read, is a FileError.
bool browse(AppState& state, BrowseStep step);

// Reads record currentRecord into currentPerson for editing. Returns false,
// changing nothing, when that record is not wholly in the database (a
// missing file has none).
bool loadEditedRecord(AppState& state);

}  // namespace raffolo
