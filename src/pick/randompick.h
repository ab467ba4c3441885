#pragma once
// The random pick: draws distinct, non-omitted people from a people database
// uniformly, with replacement, until `count` are accepted. Each accepted
// person is appended to the history and written back with LastPicked and a
// raised TimesPicked, in batches of picks written together (a later draw of
// a person already picked sees them stamped); the run ends early, keeping
// what it picked, when nobody eligible is left.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/changeoutcome.h"
#include "files/fileerror.h"
#include "files/filesystem.h"
#include "files/progress.h"
#include "pick/drawrules.h"
#include "pick/drawstream.h"
#include "pick/prizelist.h"
#include "records/personrecord.h"

namespace raffolo {

struct PickRequest {
    std::string databasePath;
    std::string historyPath;
    std::int64_t count = 0;  // whole, 1 or more
    std::string pickDate;    // DateText of today
    DrawSeed seed{};         // newDrawSeed() in the program; fixed in tests
    // Rejected draws in a row before the eligible records are surveyed; 0
    // for missesBeforeSurvey(total).
    std::int64_t surveyAfterMisses = 0;
    // Flush both files to the disk at the end; tests running thousands of
    // picks in a throwaway folder turn it off.
    bool flushToDisk = true;
    // Accepted picks written to the files together; 0 for the usual batch.
    std::size_t picksPerBatch = 0;
    // Hears the number accepted so far after each draw; when it says to
    // stop, the pick keeps what it accepted.
    Progress progress = {};
    FileSystem* files = &systemFiles();
    // The draw log (drawjournal.h) the run is sealed in and journalled to;
    // empty for none.
    std::string logPath = {};
    // The program and its version, as the log records it.
    std::string program = "Raffolo";
    // A draw sealed in advance (sealeddraw.h) that this pick carries out:
    // its number in the log, and its public value as typed; 0 for an
    // ordinary pick. `count` must be the sealed count; the seed is the
    // sealed one, and `seed` is not used.
    std::int64_t sealedDraw = 0;
    std::string publicValue = {};
    // A prize draw (prizedraw.h): `count` must be its people(); empty for an
    // ordinary pick. Only the first winners() accepted are stamped.
    PrizeList prizes = {};
};

struct PickOutcome : ConfirmableOutcome {
    enum class Kind {
        Picked,   // all `count` people picked
        TooMany,  // more asked for than the database holds; nothing drawn
        RanOut,   // fewer eligible people than asked for; `picked` were kept
        Stopped,  // `progress` said to stop; `picked` were kept
    };
    Kind kind = Kind::Picked;
    std::int64_t picked = 0;
    std::int64_t total = 0;  // whole records of the database
    // Records looked at: one per draw, and every record of a survey pass.
    std::int64_t recordsExamined = 0;
    // The run's number in the draw log (0 when not logged).
    std::int64_t draw = 0;
    // `unconfirmed`: the picks are made but the log's closing entry could not
    // be written, so the log does not confirm them. The seed then stays in
    // `keptSeed`, from which the next start writes that entry.
    std::string keptSeed;
    // The log held text after its last whole entry, kept where it stands:
    // a sentence saying so; empty when it did not.
    std::string logKeptText;
    // Picks of an earlier run that was stopped while writing and were
    // completed before this one, a line each.
    std::vector<std::string> completedEarlier;
};

// Receives each accepted person's result line, in draw order, once that
// pick is on file (a batch at a time).
using PickSink = std::function<void(const std::string& resultLine)>;

// Runs one pick. `current` receives every record read and keeps the last.
// File failures are FileErrors; the batches written before one stay on
// file, and the batch being written is taken back whole. With a log, a
// failure to write its first entry ends the run before anything is drawn.
PickOutcome runPick(const PickRequest& request, PersonRecord& current, const PickSink& onAccepted);

// The number of rejected draws in a row after which `request` surveys a
// database of `total` records (the draw log records it).
std::int64_t surveyThreshold(const PickRequest& request, std::int64_t total);

}  // namespace raffolo
