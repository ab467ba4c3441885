#pragma once
// Clear Omits: every record's Omit mark set to "N".

#include "store/appstate.h"

namespace raffolo {

// Sets the Omit byte of every whole record of the database to "N", in place,
// changing no other byte, and flushes the file. Returns false (and does
// nothing) when CurrentRecord is 0. CurrentPerson ends holding the last
// record.
bool clearOmits(AppState& state);

}  // namespace raffolo
