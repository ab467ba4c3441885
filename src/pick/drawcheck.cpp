#include "pick/drawcheck.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <unordered_set>

#include "crypto/crypto.h"
#include "files/fileerror.h"
#include "files/fileview.h"
#include "pick/drawjournal.h"
#include "pick/drawlog.h"
#include "pick/resultline.h"
#include "pick/sealeddraw.h"
#include "records/historyrecord.h"
#include "records/personrecord.h"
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

PersonRecord personAt(const char* records, std::int64_t n) {
    PersonRecord person;
    std::copy_n(records + static_cast<std::size_t>(n - 1) * kPersonRecordSize, kPersonRecordSize,
                person.data());
    return person;
}

struct Pick {
    std::int64_t record = 0;
    std::string line;  // as logged
};

// One draw's entries, gathered from the log.
struct DrawEntries {
    const DrawLogEntry* sealed = nullptr;  // for a draw sealed in advance
    const DrawLogEntry* begin = nullptr;
    const DrawLogEntry* end = nullptr;
    bool completed = false;
    bool runAgain = false;  // a second begin entry
    std::vector<const DrawLogEntry*> all;
};

// The logged picks and history ranges of an end entry; false when damaged.
bool readEnd(const DrawLogEntry& end, std::vector<Pick>& picks,
             std::vector<std::pair<std::int64_t, std::int64_t>>& ranges) {
    for (const std::string& text : end.lines) {
        if (text.rfind("pick ", 0) != 0) continue;
        const std::size_t space = text.find(' ', 5);
        if (space == std::string::npos) return false;
        Pick pick{wholeNumberOf(std::string_view(text).substr(5, space - 5)), text.substr(space + 1)};
        if (pick.record <= 0) return false;
        picks.push_back(std::move(pick));
    }
    const std::string rangeText = end.value("history-records");
    if (rangeText != "none") {
        std::size_t at = 0;
        while (at < rangeText.size()) {
            std::size_t stop = rangeText.find(' ', at);
            if (stop == std::string::npos) stop = rangeText.size();
            const std::string_view range(rangeText.data() + at, stop - at);
            const std::size_t dash = range.find('-');
            if (dash == std::string_view::npos) return false;
            const std::int64_t first = wholeNumberOf(range.substr(0, dash));
            const std::int64_t last = wholeNumberOf(range.substr(dash + 1));
            if (first <= 0 || last < first) return false;
            ranges.emplace_back(first, last);
            at = stop + 1;
        }
    }
    return wholeNumberOf(end.value("picked")) == static_cast<std::int64_t>(picks.size());
}

std::string people(std::int64_t n) {
    return n == 1 ? "the 1 person drawn follows" : "the " + std::to_string(n) + " people drawn follow";
}

// Checks one finished draw against its files; the verdict's text after
// "Draw N ".
bool checkFinished(FileSystem& files, const DrawEntries& entries, const std::string& databasePath,
                   std::string& verdict, bool& databaseChanged) {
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
        for (const char* key : {"database", "history", "records", "survey-after", "digest", "asked",
                                "commitment"})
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
        streamKey = sealedStreamKey(seed, value, digest, wholeNumberOf(begin.value("asked")));
    } else if (begin.value("algorithm") == kSealedAlgorithmName) {
        verdict = "fails: its first entry says it was sealed in advance, but the log holds no "
                  "seal for it.";
        return false;
    }
    std::vector<Pick> picks;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    if (!readEnd(end, picks, ranges)) {
        verdict = "fails: its closing entry (line " + std::to_string(end.lineNumber) +
                  " of the log) is damaged.";
        return false;
    }
    const std::int64_t asked = wholeNumberOf(begin.value("asked"));
    const std::int64_t surveyAfter = wholeNumberOf(begin.value("survey-after"));
    const std::int64_t logged = wholeNumberOf(begin.value("records"));
    if (asked <= 0 || surveyAfter <= 0 || logged < 0) {
        verdict = "fails: its first entry (line " + std::to_string(begin.lineNumber) +
                  " of the log) is damaged.";
        return false;
    }

    // The database, as it is now.
    if (!files.fileExists(databasePath)) {
        verdict = "cannot be checked: the database " + databasePath + " is not there.";
        return false;
    }
    RecordFile database = openPeople(files, databasePath, File::Mode::Read);
    const std::int64_t total = database.wholeRecords();
    // The digest reads the file through a buffer; the draw again looks at a
    // few of its records, in the view.
    const FileView view = FileView::map(database.file(), false);
    const char* records = view.data();
    const bool sameDigest =
        total == logged && toHex(drawDigest(database.file(), total)) == begin.value("digest");
    std::string changed;
    databaseChanged = !sameDigest;
    if (total != logged)
        changed = "the database " + databasePath + " now holds " + std::to_string(total) +
                  " records, the draw was made from " + std::to_string(logged);
    else if (!sameDigest)
        changed = "the Omit marks or result lines of the database " + databasePath +
                  " are not those the draw was sealed with";

    // The draw again, from the seed.
    const std::vector<std::int64_t> again =
        replayDraw(streamKey, records, total, asked, surveyAfter, static_cast<std::int64_t>(picks.size()));
    for (std::size_t i = 0; i < picks.size(); ++i) {
        const std::int64_t n = picks[i].record;
        if (n > total) {
            verdict = "fails: its " + ordinal(i + 1) + " pick, record " + std::to_string(n) +
                      ", is past the end of the database" +
                      (changed.empty() ? std::string() : " (" + changed + ")") + ".";
            return false;
        }
        const std::string lineNow = logText(resultLine(personAt(records, n)));
        if (lineNow != picks[i].line) {
            verdict = "fails: record " + std::to_string(n) + ", its " + ordinal(i + 1) +
                      " pick, now reads \"" + lineNow + "\", the log has \"" + picks[i].line + "\".";
            return false;
        }
        if (records[static_cast<std::size_t>(n - 1) * kPersonRecordSize + kOmitField.offset] == 'Y') {
            verdict = "fails: record " + std::to_string(n) + ", its " + ordinal(i + 1) +
                      " pick, is now marked Omit.";
            return false;
        }
        if (i >= again.size() || again[i] != n) {
            verdict = "fails: its " + ordinal(i + 1) + " pick is record " + std::to_string(n) +
                      " in the log, but the seed over the database gives " +
                      (i < again.size() ? "record " + std::to_string(again[i]) : "no more picks") +
                      (changed.empty() ? std::string() : " (" + changed + ")") + ".";
            return false;
        }
    }
    const std::string outcome = end.value("outcome");
    if ((outcome == "all picked") != (static_cast<std::int64_t>(picks.size()) == asked) ||
        (outcome == "ran out" && again.size() > picks.size())) {
        verdict = "fails: it says \"" + outcome + "\" after " + std::to_string(picks.size()) +
                  " of " + std::to_string(asked) + " picks.";
        return false;
    }
    if (outcome == "ran out") {
        const std::vector<std::int64_t> more =
            replayDraw(streamKey, records, total, asked, surveyAfter, asked);
        if (more.size() != picks.size()) {
            verdict = "fails: it says it ran out after " + std::to_string(picks.size()) +
                      " picks, but the seed over the database gives " + std::to_string(more.size()) + ".";
            return false;
        }
    }

    // The history records it appended.
    std::int64_t inRanges = 0;
    for (const auto& [first, last] : ranges) inRanges += last - first + 1;
    if (inRanges != static_cast<std::int64_t>(picks.size())) {
        verdict = "fails: it lists " + std::to_string(picks.size()) + " picks but " +
                  std::to_string(inRanges) + " history records.";
        return false;
    }
    const std::string historyPath = begin.value("history");
    const std::string pickDate = begin.value("pick-date");
    if (!ranges.empty()) {
        if (!files.fileExists(historyPath)) {
            verdict = "cannot be checked: the history " + historyPath + " is not there.";
            return false;
        }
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
                const HistoryRecord expected(personAt(records, picks[pick].record), pickDate);
                if (onFile != expected) {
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
                  "; its picks still follow from its seed, but the database is not the one it "
                  "was drawn from. Check it against a copy of the database from before the draw.";
        return false;
    }
    verdict = "checks out: " + people(static_cast<std::int64_t>(picks.size())) +
              " from its sealed seed" +
              (entries.sealed != nullptr
                   ? ", the public value " + begin.value("public-value") + " typed at the draw,"
                   : std::string()) +
              " and the database as it was.";
    return true;
}

}  // namespace

bool DrawLogCheck::passed() const {
    return problems.empty() &&
           std::all_of(draws.begin(), draws.end(), [](const DrawCheck& d) { return d.passed; });
}

std::vector<std::int64_t> replayDraw(const DrawSeed& seed, const char* records, std::int64_t total,
                                     std::int64_t count, std::int64_t surveyAfter,
                                     std::int64_t most) {
    std::vector<std::int64_t> accepted;
    if (total <= 0) return accepted;
    DrawStream stream(seed);
    std::unordered_set<std::string> listed;
    std::optional<std::vector<std::int64_t>> candidates;
    std::int64_t misses = 0;
    const auto omitted = [&](std::int64_t n) {
        return records[static_cast<std::size_t>(n - 1) * kPersonRecordSize + kOmitField.offset] == 'Y';
    };
    const std::int64_t goal = std::min(count, most);
    while (static_cast<std::int64_t>(accepted.size()) < goal) {
        if (!candidates && misses >= surveyAfter) {
            candidates.emplace();
            for (std::int64_t n = 1; n <= total; ++n)
                if (!omitted(n) && !listed.contains(resultLine(personAt(records, n))))
                    candidates->push_back(n);
        }
        if (candidates && candidates->empty()) break;
        std::size_t slot = 0;
        std::int64_t n = 0;
        if (candidates) {
            slot = static_cast<std::size_t>(stream.uniform(static_cast<std::int64_t>(candidates->size())) - 1);
            n = (*candidates)[slot];
        } else {
            n = stream.uniform(total);
        }
        const bool taken = !omitted(n) && listed.insert(resultLine(personAt(records, n))).second;
        if (candidates) {
            (*candidates)[slot] = candidates->back();
            candidates->pop_back();
        }
        misses = taken ? 0 : misses + 1;
        if (taken) accepted.push_back(n);
    }
    return accepted;
}

DrawLogCheck checkDrawLog(FileSystem& files, const std::string& logPath,
                          const std::function<std::string(std::int64_t)>& databaseFor,
                          std::int64_t only) {
    DrawLogCheck result;
    const DrawLogContents contents = readDrawLog(files, logPath);
    result.problems = drawLogDamage(contents, logPath);
    std::map<std::int64_t, DrawEntries> draws;
    for (const DrawLogEntry& entry : contents.entries) {
        DrawEntries& d = draws[entry.draw];
        d.all.push_back(&entry);
        if (entry.kind == kSealedEntryKind && d.sealed == nullptr) d.sealed = &entry;
        if (entry.kind == "begin") {
            if (d.begin == nullptr) d.begin = &entry;
            else d.runAgain = true;
        }
        if (entry.kind == "end" && d.end == nullptr) d.end = &entry;
        if (entry.kind == "completed") d.completed = true;
    }
    for (const auto& [number, entries] : draws) {
        DrawCheck check;
        check.draw = number;
        const std::string name = "Draw " + std::to_string(number) + " ";
        if (const DrawLogEntry* first = entries.begin ? entries.begin : entries.sealed) {
            check.time = first->value("time");
            check.database = first->value("database");
            check.asked = wholeNumberOf(first->value("asked"));
        }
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
        if (broken != entries.all.end()) {
            check.verdict = name + "fails: its " + (*broken)->kind + " entry at line " +
                            std::to_string((*broken)->lineNumber) + " of " + logPath +
                            " has been changed, or an entry before it removed or changed.";
        } else if (check.waiting) {
            check.passed = true;
            check.verdict = name + "is sealed (fingerprint " + check.fingerprint + ", on " +
                            check.time + ") and waits for its public value; nothing has been "
                            "drawn yet.";
        } else if (entries.runAgain) {
            check.verdict = name + "fails: the log holds more than one run of it.";
        } else if (entries.begin == nullptr) {
            check.verdict = name + "fails: the log has no first entry for it.";
        } else if (entries.end == nullptr) {
            check.verdict = name + "started and never finished" +
                            (entries.completed ? " (the program stopped while writing its picks; "
                                                 "they were completed on the next start)."
                                               : ".");
        } else {
            std::string path = databaseFor ? databaseFor(number) : std::string();
            if (path.empty()) path = check.database;
            std::string verdict;
            try {
                check.passed = checkFinished(files, entries, path, verdict, check.databaseChanged);
            } catch (const FileError& error) {
                verdict = "cannot be checked: " + error.path() + ": " + error.reason() + ".";
            } catch (const std::exception& error) {
                verdict = std::string("cannot be checked: ") + error.what() + ".";
            }
            check.verdict = name + verdict;
        }
        result.draws.push_back(std::move(check));
    }
    return result;
}

std::vector<std::string> drawCertificate(FileSystem& files, const std::string& logPath,
                                         std::int64_t draw, const std::string& verdict) {
    const DrawLogContents contents = readDrawLog(files, logPath);
    std::vector<std::string> lines;
    lines.push_back("Raffolo draw certificate: draw " + std::to_string(draw));
    lines.emplace_back();
    lines.push_back("Verdict: " + verdict);
    lines.emplace_back();
    lines.push_back("Draw log: " + logPath);
    bool sealed = false;
    for (const DrawLogEntry& entry : contents.entries) {
        if (entry.draw != draw) continue;
        if (entry.kind == kSealedEntryKind && !sealed) {
            sealed = true;
            lines.push_back("Sealed in advance; the fingerprint of its seal: " +
                            sealFingerprint(entry.chain));
        }
        lines.emplace_back();
        lines.push_back("Entry \"" + entry.kind + "\" at line " + std::to_string(entry.lineNumber) +
                        " of the log:");
        for (const std::string& text : entry.lines) {
            // The batch entries' stamps are for completing a stopped pick only.
            if (text.rfind("stamp ", 0) == 0) continue;
            lines.push_back("    " + text);
        }
    }
    lines.emplace_back();
    lines.push_back("How to check this draw:");
    lines.push_back("1. Take the draw log, the history and the database named above (or a copy");
    lines.push_back("   of the database from before the draw).");
    lines.push_back("2. SHA-256 of the seed must equal the commitment, which was written to the");
    lines.push_back("   log, and flushed to the disk, before anything was drawn.");
    lines.push_back("3. Run the draw again from the seed: HMAC-SHA-256 of the seed over a");
    lines.push_back("   counter gives the stream, 8 bytes at a time give the record numbers,");
    lines.push_back("   as docs/draw-algorithm.md in Raffolo's sources describes step by step");
    lines.push_back("   (with test vectors). The people drawn must be those listed above.");
    lines.push_back("4. The history records listed must be these people's picks on the pick date,");
    lines.push_back("   and SHA-256 of their bytes the history digest.");
    lines.push_back("5. Each entry's chain is SHA-256 of the chain before it and the entry.");
    if (sealed) {
        lines.push_back("6. This draw was sealed in advance. Its fingerprint, shown and published");
        lines.push_back("   when it was sealed, is the first 16 hex digits of the chain of its");
        lines.push_back("   \"sealed\" entry. Its stream is keyed not by the seed itself but by");
        lines.push_back("   HMAC-SHA-256(seed, public value, a zero byte, the digest's 32 bytes, the");
        lines.push_back("   count as 8 bytes), the public value written as its numbers in");
        lines.push_back("   ascending order, each followed by \".\", then \"/\".");
    }
    lines.push_back("Or run: raffolo --check-draws FOLDER   (FOLDER holding draws.log and");
    lines.push_back("history.dat); it prints a line for each draw of the log.");
    return lines;
}

}  // namespace raffolo
