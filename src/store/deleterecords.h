#pragma once
// Delete one record and All Delete of the current database.

#include "store/appstate.h"
#include "store/wholefilereplace.h"

namespace raffolo {

// Removes record CurrentRecord and closes the gap, rewriting the database
// whole through "temp2.dat" beside it (old or new content at every instant).
// Does nothing and returns false when CurrentRecord is 0. Afterwards
// RecordCount is fresh, CurrentRecord keeps its number (0 when the database
// is left empty) and CurrentPerson holds the last record copied. A
// CurrentRecord beyond the file is a FileError and changes nothing. The
// replaced file is closed, or handed to `replaced` when given.
bool deleteRecord(AppState& state, ReplacedFile* replaced = nullptr);

// Removes the database file and creates it again empty: RecordCount 0,
// CurrentRecord 0.
void deleteAll(AppState& state);

}  // namespace raffolo
