#pragma once
// Checks the draws of a draw log (drawlog.h, drawjournal.h) from the files
// alone: the log's chain, each seed against its commitment, the draw run
// again from its seed over the database, and the history records it
// appended.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/filesystem.h"
#include "pick/drawstream.h"

namespace raffolo {

struct DrawCheck {
    std::int64_t draw = 0;
    std::string time;      // as logged, UTC
    std::string database;  // full path, as logged
    std::int64_t asked = 0;
    std::string outcome;   // as logged; empty when the draw never finished
    bool checked = false;  // false when only listed (checkDrawLog's `only`)
    bool passed = false;
    // The database differs from the one the draw was sealed with.
    bool databaseChanged = false;
    // Sealed in advance and not run yet: nothing to check but the seal.
    bool waiting = false;
    // For a draw sealed in advance, its seal's fingerprint (sealeddraw.h).
    std::string fingerprint;
    std::string verdict;   // plain words, one sentence or more
};

struct DrawLogCheck {
    std::vector<DrawCheck> draws;
    // Problems of the log itself, not of one draw (text that is no entry,
    // an entry that belongs to no draw).
    std::vector<std::string> problems;
    bool passed() const;
};

// Checks every draw of the log at `logPath`. `databaseFor`, when given,
// names the database file to check a draw against instead of the one it
// logged (a copy from before a change), by draw number; empty for the
// logged one. `only`: 0 checks every draw, a draw number only that one, and
// -1 none (the draws are listed, unchecked).
DrawLogCheck checkDrawLog(FileSystem& files, const std::string& logPath,
                          const std::function<std::string(std::int64_t)>& databaseFor = nullptr,
                          std::int64_t only = 0);

// A plain-text certificate of draw `draw` of the log: what it was drawn
// from, its seal, its seed and people, the check's verdict `verdict`, and
// how anyone can check it again. Lines without line ends.
std::vector<std::string> drawCertificate(FileSystem& files, const std::string& logPath,
                                         std::int64_t draw, const std::string& verdict);

// The record numbers a draw accepts, in order: `seed`'s stream over the
// `total` records at `records`, `count` asked for, surveying after
// `surveyAfter` rejected draws in a row; stops early after `most` accepted.
std::vector<std::int64_t> replayDraw(const DrawSeed& seed, const char* records, std::int64_t total,
                                     std::int64_t count, std::int64_t surveyAfter,
                                     std::int64_t most);

}  // namespace raffolo
