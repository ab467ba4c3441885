#pragma once
// A prize draw: a list of prizes, each a name and a number of winners, drawn
// in list order, and a number of ranked reserves. It is one draw of the
// usual algorithm (randompick.h) for winners plus reserves: the first people
// accepted take the prizes in list order, the rest are the reserves in rank
// order. Only winners are stamped and get a history record; a reserve is
// stamped when called to replace an absent winner. With the reserves used
// up, the replacement is the next person the same draw accepts, its stream
// continued (over the roster the draw was drawn from), so that no
// replacement is ever a choice. It may be sealed in advance like any draw,
// its prize list part of the seal.
//
// In the log (drawlog.h, drawjournal.h), a prize draw's begin entry (and its
// sealed entry) adds after `asked`, which is winners plus reserves:
//     prize <winners> <name>          one line per prize, in the order drawn
//     reserves <count>
// Its end entry lists the winners as `pick` lines as any pick's does (they
// are what was stamped and written to the history), then
//     reserve <record> <result line>  one per reserve drawn, in rank order
//     award <prize number> <record>   one per winner, in `pick` order
// An absent winner's replacement is two entries of the draw:
//   absent    before anything is written: time, prize <number>,
//             absent <record> <result line>, reason <text>,
//             replacement <record> <result line>,
//             from reserve <rank> | from stream <position accepted, from 1>,
//             pick-date, history-from, stamp <record> <28 hex digits>
//   replaced  after: outcome (`replaced` or `failed`), history-records,
//             history-digest
// A failed replacement takes back what it wrote and calls nobody: the next
// replacement of the draw is the same person. docs/draw-algorithm.md
// describes the entries for outside checkers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/fileerror.h"
#include "files/filesystem.h"
#include "pick/prizelist.h"

namespace raffolo {

// A person as the draw logged them, with the names read back from the
// database when it still holds them at that record (for the masked notice).
struct DrawnPerson {
    std::int64_t record = 0;
    std::string line;  // the result line, file code page
    // Empty when the database no longer holds the same person there.
    std::string firstName;
    std::string lastName;
    std::string city;
};

struct PrizeAbsence {
    std::int64_t prize = 0;  // from 1, in list order
    DrawnPerson absent;
    std::string reason;  // file code page
    std::string time;    // UTC, as logged
    DrawnPerson replacement;
    std::int64_t fromReserve = 0;  // its rank, from 1; 0 when from the stream
    bool failed = false;  // the replacement was not written; nobody was called
};

// A prize draw as its log has it now.
struct PrizeDraw {
    std::int64_t draw = 0;
    std::string time;      // UTC, of the begin entry
    std::string pickDate;  // mm-dd-yyyy
    PrizeList list;
    bool finished = false;  // its end entry is in the log
    std::string outcome;    // as the end entry says
    // Per prize, the people drawn for it, in order.
    std::vector<std::vector<DrawnPerson>> winners;
    std::vector<DrawnPerson> reserves;  // in rank order
    std::vector<PrizeAbsence> absences;  // in the order marked
    std::string sealFingerprint;  // of its sealed entry; empty when not sealed
    std::string fingerprint;      // of the log after the draw's last entry
};

// Draw `draw` of the log at `logPath` when it is a prize draw; the names of
// each person are read from the database at `databasePath` when it holds
// them still. Failures are FileErrors.
std::optional<PrizeDraw> readPrizeDraw(FileSystem& files, const std::string& logPath,
                                       std::int64_t draw, const std::string& databasePath);

// Who would replace an absent winner of `prizeDraw` now: the first reserve
// not called yet, or none when the stream must be continued (only
// replaceAbsentWinner() does that).
std::optional<DrawnPerson> nextReserve(const PrizeDraw& prizeDraw);

struct AbsenceRequest {
    std::string logPath;
    std::string databasePath;
    std::string historyPath;
    std::int64_t draw = 0;
    std::int64_t prize = 0;         // from 1
    std::int64_t absentRecord = 0;  // the winner (or replacement) who is absent
    std::string reason;             // file code page; one line, not empty
    std::string pickDate;           // DateText of today: the replacement's stamp
    bool flushToDisk = true;
    FileSystem* files = &systemFiles();
};

// Marks a winner of a finished prize draw absent and calls the replacement:
// logs the absence, stamps the replacement and appends their history
// record, and logs that it did. Refusals (not a winner of that prize now,
// already marked, the draw not finished, no reason, nobody left to call)
// and failures are FileErrors; nothing is left half written.
PrizeAbsence replaceAbsentWinner(const AbsenceRequest& request);

}  // namespace raffolo
