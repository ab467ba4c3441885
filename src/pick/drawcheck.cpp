#include "pick/drawcheck.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <optional>
#include <unordered_set>

#include "crypto/crypto.h"
#include "files/fileerror.h"
#include "files/filepath.h"
#include "files/fileview.h"
#include "pick/drawjournal.h"
#include "pick/drawlog.h"
#include "pick/drawreplay.h"
#include "pick/randompick.h"
#include "pick/resultline.h"
#include "pick/roster.h"
#include "pick/sealeddraw.h"
#include "records/historyrecord.h"
#include "records/personrecord.h"
#include "records/programfiles.h"
#include "records/recordfile.h"
#include "text/numbers.h"

namespace raffolo {

namespace {

std::string ordinal(std::int64_t n) {
    const char* suffix = "th";
    if (n % 100 < 11 || n % 100 > 13) {
        if (n % 10 == 1) suffix = "st";
        if (n % 10 == 2) suffix = "nd";
        if (n % 10 == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

struct Pick {
    std::int64_t record = 0;
    std::string line;  // as logged
};

using Ranges = std::vector<std::pair<std::int64_t, std::int64_t>>;

// The entry kinds a pick and a seal write (drawjournal.h).
bool knownKind(std::string_view kind) {
    return kind == kSealedEntryKind || kind == "begin" || kind == "batch" || kind == "end" ||
           kind == "completed";
}

// One draw's entries, gathered from the log.
struct DrawEntries {
    const DrawLogEntry* sealed = nullptr;  // for a draw sealed in advance
    const DrawLogEntry* begin = nullptr;
    const DrawLogEntry* end = nullptr;
    const DrawLogEntry* secondBegin = nullptr;
    bool completed = false;
    std::vector<const DrawLogEntry*> all;
    // The first entry that does not follow from the entries before it, in
    // words ("its end entry at line 9 of ... is a second end entry ...").
    std::string misplaced;
};

// "first-last first-last ..." (or "none") into `ranges`; false when damaged.
bool readRanges(const std::string& text, Ranges& ranges) {
    if (text == "none") return true;
    if (text.empty()) return false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t stop = text.find(' ', at);
        if (stop == std::string::npos) stop = text.size();
        const std::string_view range(text.data() + at, stop - at);
        const std::size_t dash = range.find('-');
        if (dash == std::string_view::npos) return false;
        const std::int64_t first = wholeNumberOf(range.substr(0, dash));
        const std::int64_t last = wholeNumberOf(range.substr(dash + 1));
        if (first <= 0 || last < first) return false;
        ranges.emplace_back(first, last);
        at = stop + 1;
    }
    return true;
}

// The logged picks and history ranges of an end entry; false when damaged.
bool readEnd(const DrawLogEntry& end, std::vector<Pick>& picks, Ranges& ranges) {
    for (const std::string& text : end.lines) {
        if (text.rfind("pick ", 0) != 0) continue;
        const std::size_t space = text.find(' ', 5);
        if (space == std::string::npos) return false;
        Pick pick{wholeNumberOf(std::string_view(text).substr(5, space - 5)), text.substr(space + 1)};
        if (pick.record <= 0) return false;
        picks.push_back(std::move(pick));
    }
    return readRanges(end.value("history-records"), ranges) &&
           wholeNumberOf(end.value("picked")) == static_cast<std::int64_t>(picks.size());
}

// The history records a batch entry says it writes; none when damaged.
std::optional<std::pair<std::int64_t, std::int64_t>> batchRange(const DrawLogEntry& batch) {
    const std::int64_t from = wholeNumberOf(batch.value("history-from"));
    const std::int64_t people = wholeNumberOf(batch.value("people"));
    if (from <= 0 || people <= 0 || from > std::numeric_limits<std::int64_t>::max() - people)
        return std::nullopt;
    return std::make_pair(from, from + people - 1);
}

// Gathers the entries of each draw, in the log's order, and notes in each
// draw the first entry that could not have been written where it stands:
// numbers of new draws follow one another, draws-begun follows from the
// entry before, a draw has one begin entry after its seal (if sealed), then
// batches, at most one end, and nothing after it; only known kinds.
std::map<std::int64_t, DrawEntries> gatherDraws(const DrawLogContents& contents,
                                                const std::string& logPath) {
    std::map<std::int64_t, DrawEntries> draws;
    std::int64_t before = 0;  // draws-begun of the entry before
    for (std::size_t i = 0; i < contents.entries.size(); ++i) {
        const DrawLogEntry& entry = contents.entries[i];
        DrawEntries& d = draws[entry.draw];
        const bool first = d.all.empty();
        d.all.push_back(&entry);
        const std::string where = "its " + entry.kind + " entry at line " +
                                  std::to_string(entry.lineNumber) + " of " + logPath;
        const auto misplaced = [&](const std::string& why) {
            if (d.misplaced.empty()) d.misplaced = where + " " + why;
        };
        if (!knownKind(entry.kind))
            misplaced("is of a kind a draw log does not hold (\"" + entry.kind + "\").");
        // What draws-begun must say here. Once a value is found wrong, the
        // entries after it are held to what it should have been, so that a
        // forged value fails its own draw only.
        const std::int64_t expected = first ? entry.draw : before;
        if (first && entry.draw != before + 1)
            misplaced("starts draw " + std::to_string(entry.draw) + ", but the last draw begun "
                      "before it is draw " + std::to_string(before) + ": draws are numbered one "
                      "after another, without gaps.");
        else if (entry.begun != expected)
            misplaced("says draws-begun " +
                      (entry.begun < 0 ? std::string("nothing readable")
                                       : std::to_string(entry.begun)) +
                      "; after the entry before it, it can only be " + std::to_string(expected) +
                      ".");
        before = std::max(before, expected);

        if (entry.kind == kSealedEntryKind) {
            if (!first) misplaced("seals a draw the log already holds entries of.");
            else d.sealed = &entry;
        } else if (entry.kind == "begin") {
            if (d.begin != nullptr) {
                if (d.secondBegin == nullptr) d.secondBegin = &entry;
            } else {
                if (!first && !(d.sealed != nullptr && d.all.size() == 2))
                    misplaced("comes after other entries of the draw; a draw starts with it.");
                d.begin = &entry;
            }
        } else if (entry.kind == "end") {
            if (d.end != nullptr) misplaced("is a second end entry of the draw; a draw ends once.");
            else if (d.begin == nullptr) misplaced("comes before the draw's begin entry.");
            else d.end = &entry;
        } else if (entry.kind == "batch" || entry.kind == "completed") {
            if (d.begin == nullptr) misplaced("comes before the draw's begin entry.");
            else if (d.end != nullptr) misplaced("comes after the draw's end entry.");
            if (entry.kind == "completed") d.completed = true;
        }
    }
    return draws;
}

// What the first entry of a draw (its seal, then its begin entry) says that
// does not follow from the rest of it: the algorithm, survey-after, a count
// asked for above the records. Empty when all of it follows.
std::string underivable(const DrawEntries& entries, const std::string& logPath) {
    for (const DrawLogEntry* entry : {entries.sealed, entries.begin}) {
        if (entry == nullptr) continue;
        const std::string where = "its " + entry->kind + " entry at line " +
                                  std::to_string(entry->lineNumber) + " of " + logPath;
        const std::string algorithm = entry->value("algorithm");
        if (entries.sealed == nullptr && algorithm == kSealedAlgorithmName)
            return "its first entry says it was sealed in advance, but the log holds no seal "
                   "for it.";
        const char* expected = entries.sealed != nullptr ? kSealedAlgorithmName : kDrawAlgorithmName;
        if (algorithm != expected)
            return where + " names the algorithm \"" + algorithm + "\"; " +
                   (entries.sealed != nullptr ? "a draw sealed in advance" : "a draw not sealed "
                                                                             "in advance") +
                   " is drawn by \"" + expected + "\".";
        const std::int64_t records = wholeNumberOf(entry->value("records"));
        const std::int64_t asked = wholeNumberOf(entry->value("asked"));
        if (records < 0 || asked <= 0)
            return where + " is damaged: its records or asked line is no count.";
        const std::int64_t surveyAfter = missesBeforeSurvey(records);
        if (entry->value("survey-after") != std::to_string(surveyAfter))
            return where + " gives survey-after " + entry->value("survey-after") +
                   "; it follows from its " + std::to_string(records) + " records: " +
                   std::to_string(surveyAfter) + ".";
        if (asked > records)
            return where + " asks for " + std::to_string(asked) + " people from " +
                   std::to_string(records) + " records; a draw never asks for more.";
        if (entry == entries.sealed) {
            const std::optional<PublicLimits> limits =
                readPublicLimits([entry](std::string_view key) { return entry->value(key); });
            const std::string problem =
                limits ? publicLimitsProblem(wholeNumberOf(entry->value("public-numbers")), *limits)
                       : "they are no numbers";
            if (!problem.empty())
                return where + " states rules for the public value that cannot hold: " + problem +
                       ".";
        }
    }
    return {};
}

std::string people(std::int64_t n) {
    return n == 1 ? "the 1 person drawn follows" : "the " + std::to_string(n) + " people drawn follow";
}

// The files a check reads, each named once.
class FilesRead {
public:
    explicit FilesRead(std::vector<std::string>& names) : names_(names) {}
    void add(const std::string& path) {
        if (std::find(names_.begin(), names_.end(), path) == names_.end()) names_.push_back(path);
    }

private:
    std::vector<std::string>& names_;
};

// True when `onFile` is the pick on `pickDate` of the person whose result
// line is `line`: its date, Code's first 6 bytes, and names and place that
// trim to the line's. Its MI is no part of the line; the history's digest
// binds it.
bool isPickOf(const HistoryRecord& onFile, const std::string& line, std::string_view pickDate) {
    if (line.size() < kCodeField.width) return false;
    PersonRecord person;
    const auto put = [&](FieldSpec to, const char* from) {
        std::copy_n(from, to.width, person.data() + to.offset);
    };
    put(kCodeField, line.data());
    put(kLastNameField, onFile.data() + kHistoryLastNameField.offset);
    put(kFirstNameField, onFile.data() + kHistoryFirstNameField.offset);
    put(kMiField, onFile.data() + kHistoryMiField.offset);
    put(kCityField, onFile.data() + kHistoryCityField.offset);
    put(kStateField, onFile.data() + kHistoryStateField.offset);
    put(kZipField, onFile.data() + kHistoryZipField.offset);
    return HistoryRecord(person, pickDate) == onFile && resultLine(person) == line;
}

// The rosters kept beside the log, each read and checked against its name
// once, however many draws it serves.
class KeptRosters {
public:
    KeptRosters(FileSystem& files, std::string logPath)
        : files_(files), logPath_(std::move(logPath)) {}

    // The roster of the digest `digest` (as logged): none when there is
    // none; else the roster, or why it is not used. Its path in `path`.
    const RosterRead* find(const std::string& digest, FilesRead& read, std::string& path) {
        path = rosterFilePath(logPath_, digest);
        // A digest that is no digest names no roster (nor any other file).
        if (!isRosterFileName(fileNameOf(path)))
            return nullptr;
        auto found = rosters_.find(digest);
        if (found == rosters_.end()) {
            found = rosters_.emplace(digest, std::nullopt).first;
            if (files_.fileExists(path)) {
                read.add(path);
                found->second.emplace(readRoster(files_, path, digest));
            }
        }
        return found->second ? &*found->second : nullptr;
    }

private:
    FileSystem& files_;
    std::string logPath_;
    std::map<std::string, std::optional<RosterRead>> rosters_;
};

// How the database differs from what a draw was drawn from, in the words
// of a verdict.
std::string changedSince(std::int64_t now, std::int64_t then) {
    const auto someone = [](std::int64_t n) {
        return std::to_string(n) + (n == 1 ? " person" : " people");
    };
    if (now > then) return "the database has changed since (" + someone(now - then) + " added)";
    if (now < then) return "the database has changed since (" + someone(then - now) + " removed)";
    return "the database has changed since (records changed)";
}

// Where a finished draw's files are.
struct DrawFiles {
    std::string database;  // to read
    std::string logged;    // the database's path as the draw logged it
    std::string history;   // to read
};

// Checks one finished draw against its files; the verdict's text after
// "Draw N ".
bool checkFinished(FileSystem& files, const DrawEntries& entries, const DrawFiles& where,
                   FilesRead& read, KeptRosters& rosters, std::string& verdict,
                   bool& databaseChanged, bool& databaseMissing, std::string& rosterUsed) {
    const DrawLogEntry& begin = *entries.begin;
    const DrawLogEntry& end = *entries.end;
    DrawSeed seed{};
    if (!fromHex(end.value("seed"), seed.data(), seed.size())) {
        verdict = "fails: its closing entry has no readable seed.";
        return false;
    }
    const std::string commitment = seedCommitment(seed);
    if (commitment != begin.value("commitment")) {
        verdict = "fails: its seed is not the one sealed before the draw (the SHA-256 of the seed "
                  "is " + commitment + ", the first entry sealed " + begin.value("commitment") +
                  ").";
        return false;
    }
    // A draw sealed in advance ran as sealed, its stream keyed by the seed
    // and the public value.
    DrawSeed streamKey = seed;
    if (entries.sealed != nullptr) {
        const DrawLogEntry& seal = *entries.sealed;
        for (const char* key : {"algorithm", "database", "history", "records", "survey-after",
                                "digest", "asked", "commitment"})
            if (begin.value(key) != seal.value(key)) {
                verdict = std::string("fails: its run does not match its seal: the seal has ") +
                          key + " \"" + seal.value(key) + "\", the run \"" + begin.value(key) +
                          "\".";
                return false;
            }
        const std::string value = begin.value("public-value");
        const PublicValue again = publicValue(value, wholeNumberOf(seal.value("public-numbers")));
        Digest digest{};
        if (!again.problem.empty() || again.canonical != value ||
            !fromHex(begin.value("digest"), digest.data(), digest.size())) {
            verdict = "fails: its public value \"" + value + "\" is not " +
                      seal.value("public-numbers") + " numbers as its seal asks.";
            return false;
        }
        const std::string broken = brokenPublicLimit(
            value, readPublicLimits([&seal](std::string_view key) { return seal.value(key); })
                       .value_or(PublicLimits{}));
        if (!broken.empty()) {
            verdict = "fails: its public value \"" + value + "\" breaks a rule of its seal: " +
                      broken + ".";
            return false;
        }
        streamKey = sealedStreamKey(seed, value, digest, wholeNumberOf(begin.value("asked")));
    }
    std::vector<Pick> picks;
    Ranges ranges;
    if (!readEnd(end, picks, ranges)) {
        verdict = "fails: its closing entry (line " + std::to_string(end.lineNumber) +
                  " of the log) is damaged.";
        return false;
    }
    const std::int64_t asked = wholeNumberOf(begin.value("asked"));
    const std::int64_t surveyAfter = wholeNumberOf(begin.value("survey-after"));
    const std::int64_t logged = wholeNumberOf(begin.value("records"));
    const std::int64_t historyBefore = wholeNumberOf(begin.value("history-before"));
    if (asked <= 0 || surveyAfter <= 0 || logged < 0 || historyBefore < 0) {
        verdict = "fails: its first entry (line " + std::to_string(begin.lineNumber) +
                  " of the log) is damaged.";
        return false;
    }
    if (static_cast<std::int64_t>(picks.size()) > asked) {
        verdict = "fails: it lists " + std::to_string(picks.size()) + " picks, but " +
                  std::to_string(asked) + " were asked for.";
        return false;
    }

    // The database, as it is now; when it is not there or no longer what
    // the draw was drawn from, the roster kept with the draw.
    const std::string& databasePath = where.database;
    const bool missing = databasePath.empty() || !files.fileExists(databasePath);
    std::optional<RecordFile> database;
    std::optional<FileView> view;
    std::int64_t total = 0;
    bool sameDigest = false;
    std::string changed;
    if (!missing) {
        read.add(databasePath);
        database.emplace(openPeople(files, databasePath, File::Mode::Read));
        total = database->wholeRecords();
        // The digest reads the file through a buffer; the draw again looks
        // at a few of its records, in the view.
        view.emplace(FileView::map(database->file(), false));
        sameDigest = total == logged &&
                     toHex(drawDigest(database->file(), total)) == begin.value("digest");
        if (total != logged)
            changed = "the database " + databasePath + " now holds " + std::to_string(total) +
                      " records, the draw was made from " + std::to_string(logged);
        else if (!sameDigest)
            changed = "the Omit marks or result lines of the database " + databasePath +
                      " are not those the draw was sealed with";
    }
    databaseMissing = missing;
    databaseChanged = !missing && !sameDigest;
    const RosterRead* kept = nullptr;
    std::string rosterPath;
    if (!sameDigest) kept = rosters.find(begin.value("digest"), read, rosterPath);
    if (kept != nullptr && !kept->roster) {
        verdict = "fails: " +
                  (missing ? "the database " + databasePath + " is not there" : changed) + "; " +
                  kept->problem + ".";
        return false;
    }
    std::optional<DatabaseRecords> databaseRecords;
    std::optional<RosterRecords> rosterRecords;
    std::string since;  // how the database differs from the roster used
    if (kept != nullptr) {
        if (kept->roster->total() != logged) {
            verdict = "fails: the roster " + rosterPath + " kept with it holds " +
                      std::to_string(kept->roster->total()) + " records, the draw says it was "
                      "made from " + std::to_string(logged) + ".";
            return false;
        }
        rosterUsed = rosterPath;
        databaseMissing = databaseChanged = false;
        rosterRecords.emplace(*kept->roster);
        since = missing ? "the database is not there (" + databasePath + ")"
                        : changedSince(total, logged);
        total = logged;
        changed.clear();
    } else if (missing) {
        verdict = "cannot be checked: the database " +
                  (databasePath.empty() ? std::string("it names") : databasePath) +
                  " is not there" +
                  (where.logged != databasePath ? " (the draw was made from " + where.logged + ")"
                                                : std::string()) +
                  ".";
        return false;
    } else {
        databaseRecords.emplace(view->data());
    }
    const DrawnFrom& from = rosterRecords ? static_cast<const DrawnFrom&>(*rosterRecords)
                                          : *databaseRecords;

    // The draw again, from the seed; over another number of records than
    // the draw's only the logged lines are compared. One pick more than
    // logged shows whether the draw ran out where it says.
    const auto pickCount = static_cast<std::int64_t>(picks.size());
    const std::vector<std::int64_t> again =
        total == logged ? replayOver(streamKey, from, total, asked, surveyAfter, pickCount + 1)
                        : std::vector<std::int64_t>();
    for (std::size_t i = 0; i < picks.size(); ++i) {
        const std::int64_t n = picks[i].record;
        if (n > total) {
            verdict = "fails: its " + ordinal(i + 1) + " pick, record " + std::to_string(n) +
                      ", is past the end of the database" +
                      (changed.empty() ? std::string() : " (" + changed + ")") + ".";
            return false;
        }
        const std::string lineNow = logText(from.line(n));
        if (lineNow != picks[i].line) {
            verdict = "fails: record " + std::to_string(n) + ", its " + ordinal(i + 1) +
                      " pick, now reads \"" + lineNow + "\", the log has \"" + picks[i].line + "\".";
            return false;
        }
        if (from.omitted(n)) {
            verdict = "fails: record " + std::to_string(n) + ", its " + ordinal(i + 1) +
                      " pick, is now marked Omit.";
            return false;
        }
        if (total != logged) continue;
        if (i >= again.size() || again[i] != n) {
            verdict = "fails: its " + ordinal(i + 1) + " pick is record " + std::to_string(n) +
                      " in the log, but the seed over the database gives " +
                      (i < again.size() ? "record " + std::to_string(again[i]) : "no more picks") +
                      (changed.empty() ? std::string() : " (" + changed + ")") + ".";
            return false;
        }
    }
    const std::string outcome = end.value("outcome");
    if ((outcome == "all picked") != (pickCount == asked) ||
        (outcome != "all picked" && outcome != "ran out" && outcome != "stopped" &&
         outcome != "failed")) {
        verdict = "fails: it says \"" + outcome + "\" after " + std::to_string(picks.size()) +
                  " of " + std::to_string(asked) + " picks.";
        return false;
    }
    if (outcome == "ran out" && total == logged &&
        static_cast<std::int64_t>(again.size()) > pickCount) {
        verdict = "fails: it says it ran out after " + std::to_string(picks.size()) +
                  " picks, but the seed over the database gives more.";
        return false;
    }

    // The history records it appended.
    std::int64_t inRanges = 0;
    for (const auto& [first, last] : ranges) {
        if (first <= historyBefore) {
            verdict = "fails: it lists history record " + std::to_string(first) +
                      " as appended, but the history held " + std::to_string(historyBefore) +
                      " records when it began.";
            return false;
        }
        // Counted no further than the picks: the ranges must add up to them.
        inRanges += std::min(last - first + 1, pickCount + 1);
        if (inRanges > pickCount) break;
    }
    if (inRanges != pickCount) {
        verdict = "fails: it lists " + std::to_string(picks.size()) + " picks but " +
                  (inRanges > pickCount ? std::string("more") : std::to_string(inRanges)) +
                  " history records.";
        return false;
    }
    const std::string& historyPath = where.history;
    const std::string pickDate = begin.value("pick-date");
    if (!ranges.empty()) {
        if (!files.fileExists(historyPath)) {
            verdict = "cannot be checked: the history " + historyPath + " is not there.";
            return false;
        }
        read.add(historyPath);
        RecordFile history = RecordFile::open(files, historyPath, kHistoryRecordSize, File::Mode::Read);
        const std::int64_t whole = history.wholeRecords();
        Sha256 digest;
        std::size_t pick = 0;
        for (const auto& [first, last] : ranges) {
            for (std::int64_t h = first; h <= last; ++h, ++pick) {
                if (h > whole) {
                    verdict = "fails: the history " + historyPath + " ends at record " +
                              std::to_string(whole) + ", before record " + std::to_string(h) +
                              " it appended.";
                    return false;
                }
                HistoryRecord onFile;
                history.read(h, onFile.data());
                digest.update(onFile.data(), kHistoryRecordSize);
                if (!isPickOf(onFile, from.line(picks[pick].record), pickDate)) {
                    verdict = "fails: history record " + std::to_string(h) + " of " + historyPath +
                              " is not the pick of record " + std::to_string(picks[pick].record) +
                              " (\"" + picks[pick].line + "\") on " + pickDate + ".";
                    return false;
                }
            }
        }
        if (toHex(digest.finish()) != end.value("history-digest")) {
            verdict = "fails: the bytes of the history records it appended are not those it sealed.";
            return false;
        }
    }
    if (!changed.empty()) {
        verdict = "fails: " + changed +
                  (total == logged ? "; its picks still follow from its seed, but the database "
                                     "is not the one it was drawn from."
                                   : ".") +
                  " Check it against a copy of the database from before the draw.";
        return false;
    }
    if (!since.empty()) {
        verdict = "checks out against the roster kept with it; " + since + ": " +
                  people(pickCount) + " from its sealed seed" +
                  (entries.sealed != nullptr
                       ? " and the public value " + begin.value("public-value") + " typed at the draw"
                       : std::string()) +
                  ".";
        return true;
    }
    verdict = "checks out: " + people(pickCount) + " from its sealed seed" +
              (entries.sealed != nullptr
                   ? ", the public value " + begin.value("public-value") + " typed at the draw,"
                   : std::string()) +
              " and the database as it was.";
    return true;
}

// The history records appended after the log's first begin entry that no
// draw of the log appended (its end entry's ranges, or a batch entry of a
// draw that never finished): the first run of them, in words; empty when
// there is none.
std::string unloggedHistory(const DrawLogContents& contents, const std::string& historyPath,
                            std::int64_t whole) {
    std::int64_t from = -1;  // the history's records when the first draw began
    Ranges appended;
    for (const DrawLogEntry& entry : contents.entries) {
        if (entry.kind == "begin" && from < 0) from = wholeNumberOf(entry.value("history-before"));
        if (entry.kind == "end") readRanges(entry.value("history-records"), appended);
        if (entry.kind == "batch")
            if (const auto range = batchRange(entry)) appended.push_back(*range);
    }
    if (from < 0) return {};
    std::sort(appended.begin(), appended.end());
    std::int64_t next = from + 1;  // the first record not yet accounted for
    for (const auto& [first, last] : appended) {
        if (next > whole) break;
        if (first > next) break;
        next = std::max(next, last == std::numeric_limits<std::int64_t>::max() ? last : last + 1);
    }
    if (next > whole) return {};
    std::int64_t to = whole;
    for (const auto& [first, last] : appended)
        if (first > next) {
            to = std::min(to, first - 1);
            break;
        }
    return (next == to ? "History record " + std::to_string(next)
                       : "History records " + std::to_string(next) + " to " + std::to_string(to)) +
           " of " + historyPath + (next == to ? " was" : " were") +
           " appended after the log's first draw began, but no draw of the log appended " +
           (next == to ? "it." : "them.");
}

}  // namespace

DrawCheckFiles drawCheckFilesIn(const std::string& folder) {
    return {joinPath(folder, kDrawLogName), joinPath(folder, kHistoryFileName), folder, {}};
}

std::string databaseToCheck(const DrawCheckFiles& files, const std::string& logged) {
    if (!files.database.empty()) return files.database;
    // The name after the last separator of either system: a log written on
    // Windows is checked anywhere.
    const std::size_t slash = logged.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? logged : logged.substr(slash + 1);
    return name.empty() ? std::string() : joinPath(files.folder, name);
}

std::optional<std::string> readFingerprint(std::string_view typed) {
    std::string digits;
    for (const char c : typed) {
        if (c == ' ' || c == '\t') continue;
        const char lower = (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
        if (!((lower >= '0' && lower <= '9') || (lower >= 'a' && lower <= 'f'))) return std::nullopt;
        digits += lower;
    }
    if (digits.size() != 16) return std::nullopt;
    return digits;
}

FingerprintPlace findFingerprint(const DrawLogCheck& check, std::string_view digits) {
    FingerprintPlace place;
    const auto& entries = check.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].chain.substr(0, digits.size()) != digits) continue;
        place.found = true;
        place.entry = entries[i];
        place.entriesAfter = static_cast<std::int64_t>(entries.size() - i - 1);
        std::int64_t begun = 0;  // the highest draw number up to it
        for (std::size_t j = 0; j <= i; ++j) begun = std::max(begun, entries[j].draw);
        for (std::size_t j = i + 1; j < entries.size(); ++j)
            if (entries[j].draw > begun) {
                begun = entries[j].draw;
                ++place.drawsAfter;
            }
        return place;
    }
    return place;
}

bool DrawLogCheck::passed() const {
    return problems.empty() &&
           std::all_of(draws.begin(), draws.end(), [](const DrawCheck& d) { return d.passed; });
}

DrawLogCheck checkDrawLog(FileSystem& files, const std::string& logPath,
                          const std::function<std::string(std::int64_t)>& databaseFor,
                          std::int64_t only) {
    return checkDrawLog(files, drawCheckFilesIn(folderOf(files.absolutePath(logPath))),
                        databaseFor, only);
}

DrawLogCheck checkDrawLog(FileSystem& files, const DrawCheckFiles& checked,
                          const std::function<std::string(std::int64_t)>& databaseFor,
                          std::int64_t only) {
    DrawLogCheck result;
    FilesRead read(result.filesRead);
    const std::string& logPath = checked.log;
    // The history's length before the log is read: a pick running meanwhile
    // logs its batch before it appends to the history.
    if (files.fileExists(logPath)) read.add(logPath);
    std::int64_t historyRecords = 0;
    std::string historyProblem;
    if (only >= 0 && files.fileExists(checked.history)) {
        try {
            historyRecords = RecordFile::open(files, checked.history, kHistoryRecordSize,
                                              File::Mode::Read)
                                 .wholeRecords();
            read.add(checked.history);
        } catch (const FileError& error) {
            historyProblem = "The history could not be read: " + error.path() + ": " +
                             error.reason() + ".";
        }
    }
    const DrawLogContents contents = readDrawLog(files, logPath);
    for (std::string& problem : drawLogDamage(contents, logPath))
        result.problems.push_back(std::move(problem));
    const std::map<std::int64_t, DrawEntries> draws =
        gatherDraws(contents, logPath);
    for (const DrawLogEntry& entry : contents.entries)
        result.entries.push_back({entry.draw, entry.kind, entry.lineNumber, entry.chain});
    KeptRosters rosters(files, logPath);
    for (const auto& [number, entries] : draws) {
        DrawCheck check;
        check.draw = number;
        check.lastFingerprint = sealFingerprint(entries.all.back()->chain);
        const std::string name = "Draw " + std::to_string(number) + " ";
        if (const DrawLogEntry* first = entries.begin ? entries.begin : entries.sealed) {
            check.time = first->value("time");
            check.database = first->value("database");
            check.asked = wholeNumberOf(first->value("asked"));
        }
        check.databaseRead = databaseFor ? databaseFor(number) : std::string();
        if (check.databaseRead.empty()) check.databaseRead = databaseToCheck(checked, check.database);
        if (entries.sealed != nullptr) check.fingerprint = sealFingerprint(entries.sealed->chain);
        check.waiting = entries.sealed != nullptr && entries.all.size() == 1;
        if (entries.end != nullptr) check.outcome = entries.end->value("outcome");
        if (only != 0 && only != number) {
            result.draws.push_back(std::move(check));
            continue;
        }
        check.checked = true;
        const auto broken = std::find_if(entries.all.begin(), entries.all.end(),
                                         [](const DrawLogEntry* e) { return !e->chainHolds; });
        const std::string derived = underivable(entries, logPath);
        if (broken != entries.all.end()) {
            check.verdict = name + "fails: its " + (*broken)->kind + " entry at line " +
                            std::to_string((*broken)->lineNumber) + " of " + logPath +
                            " has been changed, or an entry before it removed or changed.";
        } else if (entries.secondBegin != nullptr) {
            check.verdict = name + "fails: the log holds more than one run of it (a second begin "
                                   "entry at line " +
                            std::to_string(entries.secondBegin->lineNumber) + " of " + logPath +
                            ").";
        } else if (entries.begin == nullptr && entries.sealed == nullptr) {
            check.verdict = name + "fails: the log has no first entry for it.";
        } else if (!entries.misplaced.empty()) {
            check.verdict = name + "fails: " + entries.misplaced;
        } else if (!derived.empty()) {
            check.verdict = name + "fails: " + derived;
        } else if (check.waiting) {
            check.passed = true;
            check.verdict = name + "is sealed (fingerprint " + check.fingerprint + ", on " +
                            check.time + ") and waits for its public value; nothing has been "
                            "drawn yet.";
        } else if (entries.end == nullptr) {
            check.verdict = name + "started and never finished" +
                            (entries.completed ? " (the program stopped while writing its picks; "
                                                 "they were completed on the next start)."
                                               : ".");
        } else {
            const DrawFiles where{check.databaseRead, check.database, checked.history};
            std::string verdict;
            try {
                check.passed = checkFinished(files, entries, where, read, rosters, verdict,
                                             check.databaseChanged, check.databaseMissing,
                                             check.roster);
            } catch (const FileError& error) {
                verdict = "cannot be checked: " + error.path() + ": " + error.reason() + ".";
            } catch (const std::exception& error) {
                verdict = std::string("cannot be checked: ") + error.what() + ".";
            }
            check.uncheckable = !check.passed && verdict.rfind("cannot be checked", 0) == 0;
            check.verdict = name + verdict;
        }
        result.draws.push_back(std::move(check));
    }
    if (!historyProblem.empty()) {
        result.problems.push_back(historyProblem);
    } else if (only >= 0) {
        const std::string unlogged = unloggedHistory(contents, checked.history, historyRecords);
        if (!unlogged.empty()) result.problems.push_back(unlogged);
    }
    return result;
}

}  // namespace raffolo
