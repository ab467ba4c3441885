#pragma once
// The warning before a change that would break a draw sealed for the
// database and still waiting: the user may go on past it.

#include <QString>
#include <cstdint>
#include <string>

class QWidget;

namespace raffolo {

class PersonRecord;

// Before `change` ("Adding a record") to the database at `databasePath`
// (the current one when empty) that alters what a draw depends on: when a
// draw sealed for it waits and it still matches that seal, says the change
// would break it and asks whether to go on. True to go on: also when no
// seal waits, or when the draw log cannot be read.
bool goOnPastWaitingSeals(QWidget* parent, const QString& change,
                          const std::string& databasePath = {});

// The same before record `n` of the current database is saved as `after`:
// asked only when that changes its Omit mark or its result line.
bool goOnPastWaitingSeals(QWidget* parent, std::int64_t n, const PersonRecord& after);

}  // namespace raffolo
