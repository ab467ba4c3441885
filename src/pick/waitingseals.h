#pragma once
// The draws sealed in advance that still wait for their public value, and
// whether the database each names still holds what it held when sealed:
// what the Draws window shows, and what a change to a database is weighed
// against before it is made.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/filesystem.h"
#include "pick/sealeddraw.h"
#include "records/personrecord.h"
#include "records/recordfile.h"

namespace raffolo {

// The draws of the log at `logPath` sealed and not run yet, in order; none
// when there is no log. Failures are FileErrors.
std::vector<SealedDraw> waitingSeals(FileSystem& files, const std::string& logPath);

// Whether the database a waiting seal names still matches it.
struct SealStanding {
    bool matches = false;
    // When it does not, why, in a few words ("12 records now, 11 sealed").
    std::string change;
};
SealStanding sealStanding(FileSystem& files, const SealedDraw& sealed);

// One database as the seals that name it find it now: read when first asked,
// its records counted once and hashed at most once, however many seals ask.
class SealedDatabase {
public:
    SealedDatabase(FileSystem& files, std::string path);
    SealStanding standing(const SealedDraw& sealed);

private:
    FileSystem& files_;
    std::string path_;  // full
    bool opened_ = false;
    std::optional<RecordFile> database_;  // none when not there
    std::int64_t records_ = 0;
    std::optional<std::string> digest_;  // hex, once hashed
};

// The waiting seals a change to a database could break, kept between
// changes: the log is read again only when its identity or length changed,
// and the database is hashed only when a waiting seal names it.
class WaitingSealWatch {
public:
    // The waiting seals of the log at `logPath` that name the database at
    // `databasePath` and that it still matches.
    std::vector<SealedDraw> matchingSeals(FileSystem& files, const std::string& logPath,
                                          const std::string& databasePath);

private:
    std::string logPath_;  // full
    FileIdentity identity_{};
    std::uint64_t size_ = 0;
    bool read_ = false;
    std::vector<SealedDraw> waiting_;
};

// True when `after` differs from `before` in what a draw depends on (its
// Omit byte or its result line): a seal of the database breaks.
bool changesDrawInputs(const PersonRecord& before, const PersonRecord& after);

}  // namespace raffolo
