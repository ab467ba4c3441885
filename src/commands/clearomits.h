#pragma once
// Clear Omits: every record's Omit mark set to "N".

#include <cstdint>
#include <string>

#include "commands/appstate.h"
#include "files/changeoutcome.h"

namespace raffolo {

// Sets the Omit byte of every whole record of the database to "N", in place,
// changing no other byte, and flushes the file. Reports no change (and does
// nothing) when CurrentRecord is 0. CurrentPerson ends holding the last
// record. A write that fails puts every mark back and is thrown; once the
// last write is done the marks stay cleared, and a failing flush is
// reported as the change not confirmed on disk.
ChangeOutcome clearOmits(AppState& state);

// How many whole records of the database are marked "Y", left out of
// random picks: what Clear Omits would give back to the draw.
std::int64_t countOmitted(FileSystem& files, const std::string& databasePath);

}  // namespace raffolo
