#pragma once
// Checks the draws of a draw log (drawlog.h, drawjournal.h) from the files
// alone: the log's chain and the values that follow from other values, each
// seed against its commitment, the draw run again from its seed over the
// database (or, once the database has changed, over the roster kept with
// the draw, pick/roster.h), and the history records it appended; for a
// prize draw (prizedraw.h) also its winners, reserves and awards, and each
// absent winner's replacement the next in line (prizecheck.h). It reads the
// files it is given, never the paths the log names.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/filesystem.h"
#include "pick/drawreplay.h"
#include "pick/drawstream.h"

namespace raffolo {

// The files a check reads. A folder's check reads its draw log and its
// history, and for each draw the database of the folder with the file name
// the draw logged; a draw the database no longer matches, the roster of its
// digest beside the log.
struct DrawCheckFiles {
    std::string log;
    std::string history;
    std::string folder;    // where each draw's database is looked for by name
    std::string database;  // when not empty: every draw's database
};

// The files of the folder `folder`: draws.log, history.dat and the
// databases in it.
DrawCheckFiles drawCheckFilesIn(const std::string& folder);

// The database a check of `files` reads for a draw that logged the path
// `logged`.
std::string databaseToCheck(const DrawCheckFiles& files, const std::string& logged);

struct DrawCheck {
    std::int64_t draw = 0;
    std::string time;      // as logged, UTC
    std::string database;  // full path, as logged: information only
    std::string databaseRead;  // the file the check read (or looked for)
    std::int64_t asked = 0;
    std::string outcome;   // as logged; empty when the draw never finished
    bool checked = false;  // false when only listed (checkDrawLog's `only`)
    bool passed = false;
    // The database differs from the one the draw was sealed with.
    bool databaseChanged = false;
    // The database to read is not there.
    bool databaseMissing = false;
    // The roster kept with the draw, when the draw was checked against it
    // (the database no longer matching it, or missing); else empty.
    std::string roster;
    // A file it needs is missing or cannot be read: neither passed nor failed.
    bool uncheckable = false;
    // Sealed in advance and not run yet: nothing to check but the seal.
    bool waiting = false;
    // For a draw sealed in advance, its seal's fingerprint (sealeddraw.h).
    std::string fingerprint;
    // The log's fingerprint after the draw's last entry, in the same form.
    std::string lastFingerprint;
    std::string verdict;   // plain words, one sentence or more
};

struct DrawLogCheck {
    std::vector<DrawCheck> draws;
    // Problems of the log itself, not of one draw (text that is no entry,
    // an entry that belongs to no draw).
    std::vector<std::string> problems;
    // The files the check read, each once, in the order it read them.
    std::vector<std::string> filesRead;
    // Each entry of the log, in order: what a fingerprint is looked up in.
    struct Entry {
        std::int64_t draw = 0;
        std::string kind;
        std::int64_t line = 0;
        std::string chain;
    };
    std::vector<Entry> entries;
    bool passed() const;
};

// A fingerprint as typed ("cd56 63ff dd0c d111", spaces anywhere, either
// case): its 16 hex digits in lowercase; none when it is not one.
std::optional<std::string> readFingerprint(std::string_view typed);

// Where the fingerprint `digits` (readFingerprint()) stands in a checked
// log: the first entry whose chain starts with it, and what follows it.
struct FingerprintPlace {
    bool found = false;
    DrawLogCheck::Entry entry;
    std::int64_t entriesAfter = 0;  // entries of the log after it
    std::int64_t drawsAfter = 0;    // draws begun after it
};
FingerprintPlace findFingerprint(const DrawLogCheck& check, std::string_view digits);

// Checks every draw of the log `checked.log`. `databaseFor`, when given,
// names the database file to check a draw against instead of the folder's
// (a copy from before a change), by draw number; empty for the folder's.
// `only`: 0 checks every draw, a draw number only that one (and the log as a
// whole), and -1 none (the draws are listed, unchecked).
DrawLogCheck checkDrawLog(FileSystem& files, const DrawCheckFiles& checked,
                          const std::function<std::string(std::int64_t)>& databaseFor = nullptr,
                          std::int64_t only = 0);
// The same for the folder holding the log at `logPath`.
DrawLogCheck checkDrawLog(FileSystem& files, const std::string& logPath,
                          const std::function<std::string(std::int64_t)>& databaseFor = nullptr,
                          std::int64_t only = 0);

}  // namespace raffolo
