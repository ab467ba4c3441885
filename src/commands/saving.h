#pragma once
// Saving the main window's record: one record (Save Single) or many copies
// (Multi-Save), both from AppState::currentPerson.

#include <cstdint>
#include <functional>
#include <optional>

#include "commands/appstate.h"
#include "files/changeoutcome.h"
#include "files/fileerror.h"
#include "files/progress.h"

namespace raffolo {

enum class SaveKind {
    Added,  // appended as a new record
    Saved,  // written over the record being edited
};

// What became of a save. `written`: the records written; Multi-Save may
// stop partway (`cancelled`, or `stoppedBy` the write that failed).
struct SaveOutcome : ChangeOutcome {
    SaveKind kind = SaveKind::Added;
    std::int64_t written = 0;
    bool cancelled = false;
};

// Writes currentPerson: over record currentRecord in edit mode (which then
// ends), else as a new last record; in edit mode a record that is no longer
// in the file is appended instead. Flushes to disk; afterwards currentRecord
// and recordCount are the number of the file's last record. The write is
// the commit point: a failure up to it is thrown (FileError) and changes
// nothing; a failing flush after it is reported as unconfirmed.
SaveOutcome saveSingle(AppState& state);

// Copies that an answer of `value` asks for: the whole numbers from 1 up to it.
std::int64_t copiesFor(double value);

// True when `copies` more records would take the record count of the
// database past the largest signed 32-bit record number.
bool copiesExceedLimit(std::int64_t existing, std::int64_t copies);

// Appends `copies` copies of currentPerson. `progress` hears of each copy
// and stops the copying when it says so. A write that fails
// stops the copying; the copies written so far stay. Afterwards
// currentRecord and recordCount are the number of the last record in the
// file. Throws FileError only when the database cannot be opened.
SaveOutcome multiSave(AppState& state, std::int64_t copies, const Progress& progress = {});

}  // namespace raffolo
