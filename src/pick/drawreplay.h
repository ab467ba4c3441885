#pragma once
// A draw run again from its stream's key over what it was drawn from: the
// database's records, or the roster kept with the draw (roster.h). It
// accepts the same record numbers in the same order as the pick
// (randompick.h), which no file is written by here.

#include <cstdint>
#include <string>
#include <vector>

#include "files/filesystem.h"
#include "pick/drawlog.h"
#include "pick/drawstream.h"
#include "pick/replayeddraw.h"
#include "pick/roster.h"

namespace raffolo {

// The records a draw is run again over.
class DrawnFrom {
public:
    virtual ~DrawnFrom() = default;
    // Record n, from 1: whether it is omitted, and its result line (file
    // code page).
    virtual bool omitted(std::int64_t n) const = 0;
    virtual std::string line(std::int64_t n) const = 0;
};

// The records of a database, one after the other at `records`.
class DatabaseRecords final : public DrawnFrom {
public:
    explicit DatabaseRecords(const char* records) : records_(records) {}
    bool omitted(std::int64_t n) const override;
    std::string line(std::int64_t n) const override;

private:
    const char* records_;
};

class RosterRecords final : public DrawnFrom {
public:
    explicit RosterRecords(const Roster& roster) : roster_(roster) {}
    bool omitted(std::int64_t n) const override { return roster_.omitted(n); }
    std::string line(std::int64_t n) const override { return std::string(roster_.line(n)); }

private:
    const Roster& roster_;
};

// The record numbers a draw accepts, in order: `seed`'s stream over the
// `total` records of `from`, `count` asked for, surveying after
// `surveyAfter` rejected draws in a row; stops early after `most` accepted.
std::vector<std::int64_t> replayOver(const DrawSeed& seed, const DrawnFrom& from,
                                     std::int64_t total, std::int64_t count,
                                     std::int64_t surveyAfter, std::int64_t most);
// The same over the `total` database records at `records`.
std::vector<std::int64_t> replayDraw(const DrawSeed& seed, const char* records, std::int64_t total,
                                     std::int64_t count, std::int64_t surveyAfter,
                                     std::int64_t most);

// The draw whose begin entry is `begin` run again from its run's seed
// `seed` (a sealed draw's stream keyed as its run had it), `count` asked
// for: over the database at `databasePath` while it holds what the draw
// was drawn from, else over the roster kept beside the log at `logPath`.
// A failure to open the database, or a damaged entry, is a FileError.
ReplayedDraw replayAsDrawn(FileSystem& files, const std::string& logPath,
                           const std::string& databasePath, const DrawLogEntry& begin,
                           const DrawSeed& seed, std::int64_t count);

}  // namespace raffolo
