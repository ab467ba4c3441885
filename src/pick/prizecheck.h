#pragma once
// The rules a prize draw's log keeps (prizedraw.h), checked from its entries
// and the people its draw accepts: its prize list against what it asked
// for, the winners, reserves and awards of its end entry, and each absent
// winner's replacement the next in line. The draw itself and the history
// are checked by drawcheck.h.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pick/drawlog.h"
#include "pick/prizedraw.h"

namespace raffolo {

// "1st", "2nd", "3rd", "4th", ...: how a verdict counts.
std::string ordinal(std::int64_t n);

// A person as a log line names them: record and result line as logged.
struct LoggedPerson {
    std::int64_t record = 0;
    std::string line;
};

// The prize list a draw's first entry (begin or sealed) states.
struct LoggedPrizes {
    bool prizeDraw = false;  // it has prize or reserves lines
    PrizeList list;
    std::vector<std::string> lines;  // those lines as they stand, in order
    std::string problem;  // why they cannot be read or cannot hold; else empty
};
LoggedPrizes loggedPrizes(const DrawLogEntry& entry);

// The reserve lines of an end entry, in rank order; false when one is damaged.
bool readReserves(const DrawLogEntry& end, std::vector<LoggedPerson>& reserves);

// Why the end entry's winners, reserves and award lines do not follow from
// the prize list: the winners the first people drawn, reserves only after
// every prize is drawn, each winner's award the prize of its place. Empty
// when they do.
std::string awardsProblem(const DrawLogEntry& end, const PrizeList& list,
                          const std::vector<LoggedPerson>& winners,
                          const std::vector<LoggedPerson>& reserves);

// One absence: its absent entry, and the replaced entry after it (null when
// the replacement never finished).
struct AbsenceEntries {
    const DrawLogEntry* absent = nullptr;
    const DrawLogEntry* replaced = nullptr;
};

// A replacement that was called: the person, the date of their stamp, and
// the entry naming the history record it appended.
struct CalledReplacement {
    LoggedPerson person;
    std::string pickDate;
    const DrawLogEntry* replaced = nullptr;
};

struct Replacements {
    std::vector<CalledReplacement> called;  // in order
    std::int64_t fromReserves = 0;
    std::int64_t fromStream = 0;
    std::string problem;  // the first replacement not as it must be; else empty
};

// Walks the absences in order: each names a current holder of its prize,
// not marked before, and its replacement is the next in line: the first
// reserve not called yet, then the people `accepted` holds after the first
// `asked` (the draw's stream continued). An absence without its replaced
// entry called nobody when another follows it, and fails when it is the
// last (the replacement never finished). `lineOf(n)`: record n's result line
// as a log writes it. `logPath` names the log in problems.
Replacements replacementsOf(const std::vector<AbsenceEntries>& absences, const PrizeList& list,
                            const std::vector<LoggedPerson>& winners,
                            const std::vector<LoggedPerson>& reserves,
                            const std::vector<std::int64_t>& accepted, std::int64_t asked,
                            const std::function<std::string(std::int64_t)>& lineOf,
                            const std::string& logPath);

}  // namespace raffolo
