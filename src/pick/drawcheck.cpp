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
#include "pick/prizecheck.h"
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

using Pick = LoggedPerson;

using Ranges = std::vector<std::pair<std::int64_t, std::int64_t>>;

// The entry kinds a pick, a seal and a prize draw's replacement write
// (drawjournal.h, prizedraw.h).
bool knownKind(std::string_view kind) {
    return kind == kSealedEntryKind || kind == "begin" || kind == "batch" || kind == "end" ||
           kind == "completed" || kind == "absent" || kind == "replaced";
}

// One draw's entries, gathered from the log.
struct DrawEntries {
    const DrawLogEntry* sealed = nullptr;  // for a draw sealed in advance
    const DrawLogEntry* begin = nullptr;
    const DrawLogEntry* end = nullptr;
    const DrawLogEntry* secondBegin = nullptr;
    bool completed = false;
    // A prize draw's absent winners, each with the replaced entry after it.
    std::vector<AbsenceEntries> absences;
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

// Notes `entry` among its draw's entries `d` (`first` when it is the
// draw's first), saying through `misplaced` why it cannot stand where it
// does: one begin after the seal, batches, one end, then absences each
// followed by its replaced entry.
void placeEntry(DrawEntries& d, const DrawLogEntry& entry, bool first,
                const std::function<void(const std::string&)>& misplaced) {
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
    } else if (entry.kind == "absent") {
        if (d.end == nullptr) misplaced("comes before the draw's end entry.");
        else d.absences.push_back({&entry, nullptr});
    } else if (entry.kind == "replaced") {
        if (d.absences.empty() || d.absences.back().replaced != nullptr)
            misplaced("follows no absent entry of the draw.");
        else d.absences.back().replaced = &entry;
    }
}

// Gathers the entries of each draw, in the log's order, and notes in each
// draw the first entry that could not have been written where it stands:
// numbers of new draws follow one another, draws-begun follows from the
// entry before, a draw has one begin entry after its seal (if sealed), then
// batches, at most one end, and after it only a prize draw's absences;
// only known kinds.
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

        placeEntry(d, entry, first, misplaced);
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
        if (const std::string prizes = loggedPrizes(*entry).problem; !prizes.empty())
            return where + " " + prizes + ".";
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
    std::string log;       // to name in verdicts
};

// The key of a finished draw's stream: its seed, checked against its
// commitment, and for a draw sealed in advance the key of the seed and the
// public value typed at the run, the run checked against its seal.
struct StreamKey {
    DrawSeed key{};
    std::string problem;  // the verdict's text when there is no key
};

StreamKey sealedKey(const DrawEntries& entries, const DrawSeed& seed) {
    const DrawLogEntry& begin = *entries.begin;
    const DrawLogEntry& seal = *entries.sealed;
    for (const char* key : {"algorithm", "database", "history", "records", "survey-after",
                            "digest", "asked", "commitment"})
        if (begin.value(key) != seal.value(key))
            return {{}, std::string("fails: its run does not match its seal: the seal has ") +
                            key + " \"" + seal.value(key) + "\", the run \"" + begin.value(key) +
                            "\"."};
    const auto prizesOf = [](const DrawLogEntry& entry) {
        std::string lines;
        for (const std::string& line : loggedPrizes(entry).lines)
            lines += (lines.empty() ? "" : "; ") + line;
        return lines;
    };
    if (prizesOf(begin) != prizesOf(seal))
        return {{}, "fails: its run does not match its seal: the seal has the prizes \"" +
                        prizesOf(seal) + "\", the run \"" + prizesOf(begin) + "\"."};
    const std::string value = begin.value("public-value");
    const PublicValue again = publicValue(value, wholeNumberOf(seal.value("public-numbers")));
    Digest digest{};
    if (!again.problem.empty() || again.canonical != value ||
        !fromHex(begin.value("digest"), digest.data(), digest.size()))
        return {{}, "fails: its public value \"" + value + "\" is not " +
                        seal.value("public-numbers") + " numbers as its seal asks."};
    const std::string broken = brokenPublicLimit(
        value, readPublicLimits([&seal](std::string_view key) { return seal.value(key); })
                   .value_or(PublicLimits{}));
    if (!broken.empty())
        return {{}, "fails: its public value \"" + value + "\" breaks a rule of its seal: " +
                        broken + "."};
    return {sealedStreamKey(seed, value, digest, wholeNumberOf(begin.value("asked"))), {}};
}

StreamKey streamKeyOf(const DrawEntries& entries) {
    DrawSeed seed{};
    if (!fromHex(entries.end->value("seed"), seed.data(), seed.size()))
        return {{}, "fails: its closing entry has no readable seed."};
    const std::string commitment = seedCommitment(seed);
    const std::string logged = entries.begin->value("commitment");
    if (commitment != logged)
        return {{}, "fails: its seed is not the one sealed before the draw (the SHA-256 of the "
                    "seed is " + commitment + ", the first entry sealed " + logged + ")."};
    if (entries.sealed != nullptr) return sealedKey(entries, seed);
    return {seed, {}};
}

// What a finished draw's entries say it asked for and drew.
struct LoggedRun {
    std::vector<Pick> picks;
    LoggedPrizes prizes;        // of a prize draw
    std::vector<Pick> reserves;  // of a prize draw, in rank order
    Ranges ranges;  // the history records it appended
    std::int64_t asked = 0;
    std::int64_t surveyAfter = 0;
    std::int64_t records = 0;
    std::int64_t historyBefore = 0;
    std::string problem;  // the verdict's text when the entries are damaged

    // Everyone the draw accepted, in order: its picks, then its reserves.
    std::vector<Pick> drawn() const {
        std::vector<Pick> all = picks;
        all.insert(all.end(), reserves.begin(), reserves.end());
        return all;
    }
};

LoggedRun loggedRun(const DrawEntries& entries) {
    const DrawLogEntry& begin = *entries.begin;
    const DrawLogEntry& end = *entries.end;
    LoggedRun run;
    run.prizes = loggedPrizes(begin);
    if (!readEnd(end, run.picks, run.ranges) ||
        (run.prizes.prizeDraw && !readReserves(end, run.reserves))) {
        run.problem = "fails: its closing entry (line " + std::to_string(end.lineNumber) +
                      " of the log) is damaged.";
        return run;
    }
    run.asked = wholeNumberOf(begin.value("asked"));
    run.surveyAfter = wholeNumberOf(begin.value("survey-after"));
    run.records = wholeNumberOf(begin.value("records"));
    run.historyBefore = wholeNumberOf(begin.value("history-before"));
    if (run.asked <= 0 || run.surveyAfter <= 0 || run.records < 0 || run.historyBefore < 0)
        run.problem = "fails: its first entry (line " + std::to_string(begin.lineNumber) +
                      " of the log) is damaged.";
    else if (static_cast<std::int64_t>(run.picks.size() + run.reserves.size()) > run.asked)
        run.problem = "fails: it lists " + std::to_string(run.picks.size() + run.reserves.size()) +
                      (run.prizes.prizeDraw ? " winners and reserves" : " picks") + ", but " +
                      std::to_string(run.asked) + " were asked for.";
    return run;
}

// The records a finished draw is run again over: the database as it is
// now, or, when it is not there or no longer what the draw was drawn from,
// the roster kept with the draw.
struct Source {
    std::optional<RecordFile> file;
    std::optional<FileView> view;
    std::optional<DatabaseRecords> database;
    std::optional<RosterRecords> roster;
    std::int64_t total = 0;  // its records
    // How the database differs from what the draw was drawn from, when it
    // is used all the same; else empty.
    std::string changed;
    // How the database differs from the roster used; empty when none is.
    std::string since;
    bool databaseChanged = false;
    bool databaseMissing = false;
    std::string rosterPath;  // of the roster used
    std::string problem;     // the verdict's text when there is nothing to run over

    const DrawnFrom& from() const {
        return roster ? static_cast<const DrawnFrom&>(*roster) : *database;
    }
};

// The database at `path` as it is now, against the `logged` records and
// `digest` of the draw.
void readDatabase(FileSystem& files, const std::string& path, std::int64_t logged,
                  const std::string& digest, Source& source) {
    source.file.emplace(openPeople(files, path, File::Mode::Read));
    source.total = source.file->wholeRecords();
    // The digest reads the file through a buffer; the draw again looks at a
    // few of its records, in the view.
    source.view.emplace(FileView::map(source.file->file(), false));
    const bool same = source.total == logged &&
                      toHex(drawDigest(source.file->file(), source.total)) == digest;
    source.databaseChanged = !same;
    if (source.total != logged)
        source.changed = "the database " + path + " now holds " + std::to_string(source.total) +
                         " records, the draw was made from " + std::to_string(logged);
    else if (!same)
        source.changed = "the Omit marks or result lines of the database " + path +
                         " are not those the draw was sealed with";
}

Source sourceOf(FileSystem& files, const DrawEntries& entries, const DrawFiles& where,
                FilesRead& read, KeptRosters& rosters, std::int64_t logged) {
    const std::string& path = where.database;
    const std::string digest = entries.begin->value("digest");
    Source source;
    source.databaseMissing = path.empty() || !files.fileExists(path);
    if (!source.databaseMissing) {
        read.add(path);
        readDatabase(files, path, logged, digest, source);
        if (!source.databaseChanged) {
            source.database.emplace(source.view->data());
            return source;
        }
    }
    std::string rosterPath;
    const RosterRead* kept = rosters.find(digest, read, rosterPath);
    const std::string gone = source.databaseMissing ? "the database " + path + " is not there"
                                                    : source.changed;
    if (kept != nullptr && !kept->roster) {
        source.problem = "fails: " + gone + "; " + kept->problem + ".";
    } else if (kept != nullptr && kept->roster->total() != logged) {
        source.problem = "fails: the roster " + rosterPath + " kept with it holds " +
                         std::to_string(kept->roster->total()) + " records, the draw says it "
                         "was made from " + std::to_string(logged) + ".";
    } else if (kept != nullptr) {
        source.since = source.databaseMissing ? "the database is not there (" + path + ")"
                                              : changedSince(source.total, logged);
        source.rosterPath = rosterPath;
        source.databaseMissing = source.databaseChanged = false;
        source.roster.emplace(*kept->roster);
        source.total = logged;
        source.changed.clear();
    } else if (source.databaseMissing) {
        source.problem = "cannot be checked: the database " +
                         (path.empty() ? std::string("it names") : path) + " is not there" +
                         (where.logged != path ? " (the draw was made from " + where.logged + ")"
                                               : std::string()) +
                         ".";
    } else {
        source.database.emplace(source.view->data());
    }
    return source;
}

// The draw again, from its stream's key: the logged picks must be those it
// accepts, and the outcome what it came to. Over another number of records
// than the draw's only the logged lines are compared. One pick more than
// logged shows whether the draw ran out where it says.
std::string replayProblem(const Source& source, const LoggedRun& run, const DrawSeed& key,
                          const std::string& outcome) {
    const DrawnFrom& from = source.from();
    const bool same = source.total == run.records;
    const std::vector<Pick> drawn = run.drawn();
    const auto count = static_cast<std::int64_t>(drawn.size());
    const std::string changed =
        source.changed.empty() ? std::string() : " (" + source.changed + ")";
    const std::vector<std::int64_t> again =
        same ? replayOver(key, from, source.total, run.asked, run.surveyAfter, count + 1)
             : std::vector<std::int64_t>();
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const std::int64_t n = drawn[i].record;
        const std::string nth = i < run.picks.size()
                                    ? ordinal(static_cast<std::int64_t>(i) + 1) + " pick"
                                    : ordinal(static_cast<std::int64_t>(i - run.picks.size()) + 1) +
                                          " reserve";
        if (n > source.total)
            return "fails: its " + nth + ", record " + std::to_string(n) +
                   ", is past the end of the database" + changed + ".";
        const std::string lineNow = logText(from.line(n));
        if (lineNow != drawn[i].line)
            return "fails: record " + std::to_string(n) + ", its " + nth + ", now reads \"" +
                   lineNow + "\", the log has \"" + drawn[i].line + "\".";
        if (from.omitted(n))
            return "fails: record " + std::to_string(n) + ", its " + nth + ", is now marked Omit.";
        if (same && (i >= again.size() || again[i] != n))
            return "fails: its " + nth + " is record " + std::to_string(n) +
                   " in the log, but the seed over the database gives " +
                   (i < again.size() ? "record " + std::to_string(again[i]) : "no more picks") +
                   changed + ".";
    }
    if ((outcome == "all picked") != (count == run.asked) ||
        (outcome != "all picked" && outcome != "ran out" && outcome != "stopped" &&
         outcome != "failed"))
        return "fails: it says \"" + outcome + "\" after " + std::to_string(count) + " of " +
               std::to_string(run.asked) + " picks.";
    if (outcome == "ran out" && same && static_cast<std::int64_t>(again.size()) > count)
        return "fails: it says it ran out after " + std::to_string(count) +
               " picks, but the seed over the database gives more.";
    return {};
}

// A prize draw's winners, reserves and awards against its prize list, and
// each replacement the next in line, the draw's stream continued past what
// it asked for as far as there are absences.
Replacements prizeStep(const DrawEntries& entries, const LoggedRun& run, const Source& source,
                       const DrawSeed& key, const std::string& logPath) {
    Replacements replacements;
    if (!run.prizes.prizeDraw) {
        if (!entries.absences.empty())
            replacements.problem = "fails: its absent entry at line " +
                                   std::to_string(entries.absences.front().absent->lineNumber) +
                                   " of " + logPath + " marks a winner absent, but it is no "
                                   "prize draw.";
        return replacements;
    }
    const std::string awards =
        awardsProblem(*entries.end, run.prizes.list, run.picks, run.reserves);
    // Over another number of records than the draw's, the draw fails as
    // changed; nobody's place in line can be worked out.
    if (!awards.empty() || source.total != run.records) {
        replacements.problem = awards.empty() ? std::string() : "fails: " + awards;
        return replacements;
    }
    const DrawnFrom& from = source.from();
    const std::int64_t most = run.asked + static_cast<std::int64_t>(entries.absences.size());
    const std::vector<std::int64_t> accepted =
        entries.absences.empty()
            ? std::vector<std::int64_t>()
            : replayOver(key, from, source.total, most, run.surveyAfter, most);
    replacements = replacementsOf(entries.absences, run.prizes.list, run.picks, run.reserves,
                                  accepted, run.asked,
                                  [&from](std::int64_t n) { return logText(from.line(n)); },
                                  logPath);
    if (!replacements.problem.empty()) replacements.problem = "fails: " + replacements.problem;
    return replacements;
}

// The logged history ranges against the picks: after the history the draw
// began with, and one record per pick.
std::string rangesProblem(const LoggedRun& run) {
    const auto pickCount = static_cast<std::int64_t>(run.picks.size());
    std::int64_t inRanges = 0;
    for (const auto& [first, last] : run.ranges) {
        if (first <= run.historyBefore)
            return "fails: it lists history record " + std::to_string(first) +
                   " as appended, but the history held " + std::to_string(run.historyBefore) +
                   " records when it began.";
        // Counted no further than the picks: the ranges must add up to them.
        inRanges += std::min(last - first + 1, pickCount + 1);
        if (inRanges > pickCount) break;
    }
    if (inRanges != pickCount)
        return "fails: it lists " + std::to_string(pickCount) + " picks but " +
               (inRanges > pickCount ? std::string("more") : std::to_string(inRanges)) +
               " history records.";
    return {};
}

// The history records in `ranges`, one for each of `people` in turn: each
// the pick of its person on `pickDate`, their bytes those `digest` sealed.
std::string appendedProblem(RecordFile& history, const std::string& historyPath,
                            const Ranges& ranges, const std::vector<Pick>& people,
                            const std::string& digest, const std::string& pickDate,
                            const DrawnFrom& from) {
    const std::int64_t whole = history.wholeRecords();
    Sha256 bytes;
    std::size_t pick = 0;
    for (const auto& [first, last] : ranges) {
        for (std::int64_t h = first; h <= last; ++h, ++pick) {
            if (h > whole)
                return "fails: the history " + historyPath + " ends at record " +
                       std::to_string(whole) + ", before record " + std::to_string(h) +
                       " it appended.";
            HistoryRecord onFile;
            history.read(h, onFile.data());
            bytes.update(onFile.data(), kHistoryRecordSize);
            const Pick& p = people[pick];
            if (!isPickOf(onFile, from.line(p.record), pickDate))
                return "fails: history record " + std::to_string(h) + " of " + historyPath +
                       " is not the pick of record " + std::to_string(p.record) + " (\"" +
                       p.line + "\") on " + pickDate + ".";
        }
    }
    if (toHex(bytes.finish()) != digest)
        return "fails: the bytes of the history records it appended are not those it sealed.";
    return {};
}

// The history record a called replacement appended, as its replaced entry
// names it: one record, after those the draw began with.
std::optional<Ranges> replacementRecord(const CalledReplacement& called,
                                        std::int64_t historyBefore) {
    Ranges ranges;
    if (!readRanges(called.replaced->value("history-records"), ranges) || ranges.size() != 1 ||
        ranges.front().first != ranges.front().second || ranges.front().first <= historyBefore)
        return std::nullopt;
    return ranges;
}

// The history records a finished draw appended, for its picks and for the
// replacements it called.
std::string historyProblem(FileSystem& files, const std::string& historyPath, FilesRead& read,
                           const LoggedRun& run, const Source& source, const DrawLogEntry& end,
                           const std::string& pickDate, const Replacements& replacements) {
    if (const std::string problem = rangesProblem(run); !problem.empty()) return problem;
    if (run.ranges.empty() && replacements.called.empty()) return {};
    if (!files.fileExists(historyPath))
        return "cannot be checked: the history " + historyPath + " is not there.";
    read.add(historyPath);
    RecordFile history = RecordFile::open(files, historyPath, kHistoryRecordSize, File::Mode::Read);
    if (!run.ranges.empty())
        if (std::string problem = appendedProblem(history, historyPath, run.ranges, run.picks,
                                                  end.value("history-digest"), pickDate,
                                                  source.from());
            !problem.empty())
            return problem;
    for (const CalledReplacement& called : replacements.called) {
        const std::optional<Ranges> record = replacementRecord(called, run.historyBefore);
        if (!record)
            return "fails: its replaced entry at line " +
                   std::to_string(called.replaced->lineNumber) + " of the log does not name the "
                   "one history record its replacement appended.";
        if (std::string problem = appendedProblem(
                history, historyPath, *record, {called.person},
                called.replaced->value("history-digest"), called.pickDate, source.from());
            !problem.empty())
            return problem;
    }
    return {};
}

// The verdict of a finished draw whose picks and history hold, run again
// over a database that has changed since: it fails, and says how.
std::string changedVerdict(const LoggedRun& run, const Source& source) {
    return "fails: " + source.changed +
           (source.total == run.records
                ? "; its picks still follow from its seed, but the database is not the one it "
                  "was drawn from."
                : ".") +
           " Check it against a copy of the database from before the draw.";
}

// The verdict of a finished draw that checks out.
std::string passedVerdict(const DrawEntries& entries, const LoggedRun& run, const Source& source) {
    const auto pickCount = static_cast<std::int64_t>(run.picks.size() + run.reserves.size());
    const std::string value = entries.begin->value("public-value");
    if (!source.since.empty())
        return "checks out against the roster kept with it; " + source.since + ": " +
               people(pickCount) + " from its sealed seed" +
               (entries.sealed != nullptr ? " and the public value " + value + " typed at the draw"
                                          : std::string()) +
               ".";
    return "checks out: " + people(pickCount) + " from its sealed seed" +
           (entries.sealed != nullptr ? ", the public value " + value + " typed at the draw,"
                                      : std::string()) +
           " and the database as it was.";
}

// What a prize draw that checks out was found to hold, after the verdict's
// first sentence; empty for a draw without prizes.
std::string prizesVerdict(const LoggedRun& run, const Replacements& replacements) {
    if (!run.prizes.prizeDraw) return {};
    const auto some = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    const std::size_t called = replacements.called.size();
    const std::string text =
        " Its " + some(run.prizes.list.prizes.size(), "prize", "prizes") + " went to its " +
        some(run.picks.size(), "winner", "winners") + " in list order, " +
        (run.reserves.empty() ? std::string("it has no reserves")
                              : "its " + some(run.reserves.size(), "reserve is", "reserves are") +
                                    " in rank order");
    if (called == 0) return text + ", and no winner was replaced.";
    return text + ", and " +
           (called == 1 ? std::string("its replacement was")
                        : "each of its " + std::to_string(called) + " replacements was") +
           " the next in line (" +
           some(static_cast<std::size_t>(replacements.fromReserves), "reserve", "reserves") +
           ", " + std::to_string(replacements.fromStream) + " from the stream continued).";
}

// What the check of a finished draw found.
struct FinishedCheck {
    bool passed = false;
    std::string verdict;  // after "Draw N "
    bool uncheckable = false;
    bool databaseChanged = false;
    bool databaseMissing = false;
    std::string roster;  // the roster it was checked against, if any
};

// Checks one finished draw against its files, step by step, each step
// stopping at the first problem it finds: the seed, what the draw was drawn
// from, the draw again, the history. A file that cannot be read makes it
// uncheckable.
FinishedCheck checkFinished(FileSystem& files, const DrawEntries& entries, const DrawFiles& where,
                            FilesRead& read, KeptRosters& rosters) {
    FinishedCheck result;
    try {
        const StreamKey key = streamKeyOf(entries);
        const LoggedRun run = loggedRun(entries);
        if (!key.problem.empty() || !run.problem.empty()) {
            result.verdict = key.problem.empty() ? run.problem : key.problem;
            return result;
        }
        const Source source = sourceOf(files, entries, where, read, rosters, run.records);
        result.databaseChanged = source.databaseChanged;
        result.databaseMissing = source.databaseMissing;
        result.roster = source.rosterPath;
        result.verdict = source.problem;
        if (result.verdict.empty())
            result.verdict = replayProblem(source, run, key.key, entries.end->value("outcome"));
        Replacements replacements;
        if (result.verdict.empty()) {
            replacements = prizeStep(entries, run, source, key.key, where.log);
            result.verdict = replacements.problem;
        }
        if (result.verdict.empty())
            result.verdict = historyProblem(files, where.history, read, run, source, *entries.end,
                                            entries.begin->value("pick-date"), replacements);
        if (result.verdict.empty() && !source.changed.empty())
            result.verdict = changedVerdict(run, source);
        result.passed = result.verdict.empty();
        if (result.passed)
            result.verdict = passedVerdict(entries, run, source) + prizesVerdict(run, replacements);
    } catch (const FileError& error) {
        result.verdict = "cannot be checked: " + error.path() + ": " + error.reason() + ".";
    } catch (const std::exception& error) {
        result.verdict = std::string("cannot be checked: ") + error.what() + ".";
    }
    result.uncheckable = !result.passed && result.verdict.rfind("cannot be checked", 0) == 0;
    return result;
}

// The history's whole records, or why it could not be read; none when
// it is not there.
struct HistoryLength {
    std::int64_t records = 0;
    std::string problem;
};

HistoryLength historyLength(FileSystem& files, const std::string& path, FilesRead& read) {
    if (!files.fileExists(path)) return {};
    try {
        const std::int64_t records =
            RecordFile::open(files, path, kHistoryRecordSize, File::Mode::Read).wholeRecords();
        read.add(path);
        return {records, {}};
    } catch (const FileError& error) {
        return {0, "The history could not be read: " + error.path() + ": " + error.reason() + "."};
    }
}

// A draw of the log as listed, before it is checked: its number, time,
// database, fingerprints and outcome.
DrawCheck listedDraw(std::int64_t number, const DrawEntries& entries,
                     const DrawCheckFiles& checked,
                     const std::function<std::string(std::int64_t)>& databaseFor) {
    DrawCheck check;
    check.draw = number;
    check.lastFingerprint = sealFingerprint(entries.all.back()->chain);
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
    return check;
}

// Why a draw's entries, from the log alone, cannot have been written as
// they stand; empty when they can.
std::string entriesProblem(const DrawEntries& entries, const std::string& logPath) {
    const auto broken = std::find_if(entries.all.begin(), entries.all.end(),
                                     [](const DrawLogEntry* e) { return !e->chainHolds; });
    if (broken != entries.all.end())
        return "fails: its " + (*broken)->kind + " entry at line " +
               std::to_string((*broken)->lineNumber) + " of " + logPath +
               " has been changed, or an entry before it removed or changed.";
    if (entries.secondBegin != nullptr)
        return "fails: the log holds more than one run of it (a second begin entry at line " +
               std::to_string(entries.secondBegin->lineNumber) + " of " + logPath + ").";
    if (entries.begin == nullptr && entries.sealed == nullptr)
        return "fails: the log has no first entry for it.";
    if (!entries.misplaced.empty()) return "fails: " + entries.misplaced;
    if (const std::string derived = underivable(entries, logPath); !derived.empty())
        return "fails: " + derived;
    return {};
}

// The draw `listed` (listedDraw()) with its verdict.
DrawCheck checkedDraw(DrawCheck check, const DrawEntries& entries, FileSystem& files,
                      const DrawCheckFiles& checked, FilesRead& read, KeptRosters& rosters) {
    check.checked = true;
    const std::string name = "Draw " + std::to_string(check.draw) + " ";
    if (const std::string problem = entriesProblem(entries, checked.log); !problem.empty()) {
        check.verdict = name + problem;
    } else if (check.waiting) {
        check.passed = true;
        check.verdict = name + "is sealed (fingerprint " + check.fingerprint + ", on " +
                        check.time + ") and waits for its public value; nothing has been drawn "
                        "yet.";
    } else if (entries.end == nullptr) {
        check.verdict = name + "started and never finished" +
                        (entries.completed ? " (the program stopped while writing its picks; "
                                             "they were completed on the next start)."
                                           : ".");
    } else {
        const DrawFiles where{check.databaseRead, check.database, checked.history, checked.log};
        FinishedCheck finished = checkFinished(files, entries, where, read, rosters);
        check.passed = finished.passed;
        check.uncheckable = finished.uncheckable;
        check.databaseChanged = finished.databaseChanged;
        check.databaseMissing = finished.databaseMissing;
        check.roster = std::move(finished.roster);
        check.verdict = name + finished.verdict;
    }
    return check;
}

// The history records appended after the log's first begin entry that no
// draw of the log appended (its end entry's ranges, a batch entry of a draw
// that never finished, a replacement's replaced entry): the first run of them, in words; empty when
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
        if (entry.kind == "replaced") readRanges(entry.value("history-records"), appended);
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
    const HistoryLength history =
        only >= 0 ? historyLength(files, checked.history, read) : HistoryLength{};
    const DrawLogContents contents = readDrawLog(files, logPath);
    for (std::string& problem : drawLogDamage(contents, logPath))
        result.problems.push_back(std::move(problem));
    const std::map<std::int64_t, DrawEntries> draws = gatherDraws(contents, logPath);
    for (const DrawLogEntry& entry : contents.entries)
        result.entries.push_back({entry.draw, entry.kind, entry.lineNumber, entry.chain});
    KeptRosters rosters(files, logPath);
    for (const auto& [number, entries] : draws) {
        DrawCheck check = listedDraw(number, entries, checked, databaseFor);
        if (only == 0 || only == number)
            check = checkedDraw(std::move(check), entries, files, checked, read, rosters);
        result.draws.push_back(std::move(check));
    }
    if (!history.problem.empty()) {
        result.problems.push_back(history.problem);
    } else if (only >= 0) {
        const std::string unlogged = unloggedHistory(contents, checked.history, history.records);
        if (!unlogged.empty()) result.problems.push_back(unlogged);
    }
    return result;
}

}  // namespace raffolo
