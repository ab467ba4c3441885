#include "pick/drawjournal.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <optional>

#include "files/fileerror.h"
#include "files/filepath.h"
#include "files/fileview.h"
#include "pick/resultline.h"
#include "records/historyrecord.h"
#include "records/personrecord.h"
#include "records/recordfile.h"
#include "text/datetext.h"
#include "text/numbers.h"
#include "text/fixedtext.h"

namespace raffolo {

namespace {

std::string line(std::string_view key, std::string_view value) {
    std::string text(key);
    text += ' ';
    text += value;
    text += '\n';
    return text;
}

// A path as the log holds it: as it is, on one line.
const std::string& pathLine(const std::string& path) {
    if (path.find_first_of("\r\n") != std::string::npos)
        throw FileError("write", path,
                        "Its name holds a line break, which the draw log cannot record",
                        FileError::Kind::Refused);
    return path;
}

std::string line(std::string_view key, std::int64_t value) {
    return line(key, std::to_string(value));
}

// A prize draw's end entry lines: a reserve, in rank order, and the prize
// a winner takes.
std::string reserveLine(std::int64_t record, const std::string& text) {
    return "reserve " + std::to_string(record) + " " + logText(text) + "\n";
}
std::string awardLine(const PrizeList& prizes, std::int64_t winner, std::int64_t record) {
    return "award " + std::to_string(prizeOf(prizes, winner)) + " " + std::to_string(record) +
           "\n";
}

}  // namespace

namespace {

// The most bytes one record's piece of the digest takes: the Omit byte, the
// length, and the longest result line.
constexpr std::size_t kMaxPiece = 1 + 4 + kCodeField.width + 1 + kFirstNameField.width + 1 +
                                  kLastNameField.width + 1 + kCityField.width + 2 +
                                  kStateField.width + 1 + kZipField.width;
// Records whose pieces go to the hash together (about half a megabyte of
// them, read from the file in one piece).
constexpr std::int64_t kDigestRecords = 1024;

// A field as the result line shows it (spaces around it left out), copied
// to `out`; returns the end of the copy.
char* putTrimmed(char* out, const char* record, FieldSpec where) {
    const char* first = record + where.offset;
    const char* last = first + where.width;
    while (first < last && *first == ' ') ++first;
    while (last > first && last[-1] == ' ') --last;
    std::memcpy(out, first, static_cast<std::size_t>(last - first));
    return out + (last - first);
}

// Writes the pieces of `count` records to `out` (room for kMaxPiece bytes
// a record), each result line built in place as resultLine() builds it;
// returns the bytes written.
std::size_t digestPieces(const char* records, std::int64_t count, char* out) {
    char* const begin = out;
    for (std::int64_t n = 0; n < count; ++n) {
        const char* record = records + static_cast<std::size_t>(n) * kPersonRecordSize;
        char* const piece = out;
        *out = record[kOmitField.offset];
        out += 5;  // the line's length, filled in below
        std::memcpy(out, record + kCodeField.offset, kCodeField.width);
        out += kCodeField.width;
        *out++ = ' ';
        out = putTrimmed(out, record, kFirstNameField);
        *out++ = ' ';
        out = putTrimmed(out, record, kLastNameField);
        *out++ = ' ';
        out = putTrimmed(out, record, kCityField);
        *out++ = ',';
        *out++ = ' ';
        out = putTrimmed(out, record, kStateField);
        *out++ = ' ';
        out = putTrimmed(out, record, kZipField);
        const auto size = static_cast<std::uint32_t>(out - piece - 5);
        for (int i = 0; i < 4; ++i) piece[1 + i] = static_cast<char>(size >> (24 - 8 * i));
    }
    return static_cast<std::size_t>(out - begin);
}

}  // namespace

Digest drawDigest(const char* records, std::int64_t total) {
    // A million records take a good part of a second through the hash one
    // by one: their pieces go to it a few hundred kilobytes at a time.
    Sha256 hash;
    std::vector<char> pieces(static_cast<std::size_t>(kDigestRecords) * kMaxPiece);
    for (std::int64_t n = 0; n < total; n += kDigestRecords) {
        const std::int64_t count = std::min(kDigestRecords, total - n);
        hash.update(pieces.data(),
                    digestPieces(records + static_cast<std::size_t>(n) * kPersonRecordSize, count,
                                 pieces.data()));
    }
    return hash.finish();
}

Digest drawDigest(const File& file, std::int64_t total) {
    Sha256 hash;
    readDigestInput(file, total, [&hash](std::string_view pieces) { hash.update(pieces); });
    return hash.finish();
}

void readDigestInput(const File& file, std::int64_t total,
                     const std::function<void(std::string_view)>& take) {
    // Read through a small buffer rather than a view of the whole file: the
    // system copies it out faster than the program could first touch each
    // page of a fresh view.
    std::vector<char> records(static_cast<std::size_t>(kDigestRecords) * kPersonRecordSize);
    std::vector<char> pieces(static_cast<std::size_t>(kDigestRecords) * kMaxPiece);
    for (std::int64_t n = 0; n < total; n += kDigestRecords) {
        const std::int64_t count = std::min(kDigestRecords, total - n);
        const std::size_t bytes = static_cast<std::size_t>(count) * kPersonRecordSize;
        for (std::size_t done = 0; done < bytes;) {
            const std::size_t got = file.readSomeAt(
                static_cast<std::uint64_t>(n) * kPersonRecordSize + done, records.data() + done,
                bytes - done);
            if (got == 0) throw FileError("read", file.path(), FileView::kShortenedReason);
            done += got;
        }
        take(std::string_view(pieces.data(), digestPieces(records.data(), count, pieces.data())));
    }
}

const char* drawEndText(DrawEnd end) {
    switch (end) {
        case DrawEnd::AllPicked: return "all picked";
        case DrawEnd::RanOut: return "ran out";
        case DrawEnd::Stopped: return "stopped";
        case DrawEnd::Failed: return "failed";
    }
    return "failed";
}

DrawStart drawStart(FileSystem& files, const std::string& program, const std::string& databasePath,
                    const std::string& historyPath, std::int64_t records, const Digest& digest,
                    std::int64_t asked, const DrawSeed& seed) {
    DrawStart start;
    start.time = utcTimeText();
    start.program = program;
    start.databasePath = files.absolutePath(databasePath);
    start.historyPath = files.absolutePath(historyPath);
    start.records = records;
    start.surveyAfter = missesBeforeSurvey(records);
    start.digest = digest;
    start.asked = asked;
    start.seed = seed;
    return start;
}

DrawJournal::DrawJournal(FileSystem& files, const std::string& logPath, bool flush)
    : files_(files), logPath_(logPath), flush_(flush), log_(files, logPath, flush) {}

namespace {

constexpr std::string_view kRunSeedHeader = "Raffolo draw seed\n";

}  // namespace

std::string runSeedPath(const std::string& logPath, const std::string& commitment) {
    return keyFilePath(logPath, kRunKeyKind, commitment);
}

std::string sealedSeedPath(const std::string& logPath, const std::string& commitment) {
    return keyFilePath(logPath, kSealKeyKind, commitment);
}

void DrawJournal::keepSeed(const DrawStart& start) {
    const std::string commitment = seedCommitment(start.seed);
    if (start.sealedDraw > 0) {
        // A sealed draw's seed already waits in its own file.
        seedPath_ = sealedSeedPath(logPath_, commitment);
        seedFile_ = files_.open(seedPath_, File::Mode::ReadWriteExisting);
    } else {
        seedPath_ = runSeedPath(logPath_, commitment);
        try {
            seedFile_ = files_.open(seedPath_, File::Mode::CreatePrivate);
        } catch (const FileError& error) {
            // Only a run of the very same seed left it (its name is the
            // seed's commitment): it holds this seed.
            if (error.reason() != File::kExistsReason) throw;
            seedFile_ = files_.open(seedPath_, File::Mode::ReadWriteExisting);
            seedFile_.cutBack(0);
        }
        const std::string text =
            std::string(kRunSeedHeader) + toHex(start.seed.data(), start.seed.size()) + "\n";
        try {
            seedFile_.writeAt(0, text.data(), text.size());
            if (flush_) seedFile_.sync();
        } catch (const FileError&) {
            // Not kept, no draw: nothing of it stays.
            seedFile_ = File();
            files_.discardFile(seedPath_);
            throw;
        }
    }
    try {
        seedFile_.tryLock(File::LockKind::Exclusive);
    } catch (const FileError&) {
        // No locks on this file system: the run goes on unguarded.
    }
}

namespace {

// A prize draw's list as its first entry has it; nothing for a pick.
std::string prizeLines(const PrizeList& list) {
    if (list.empty()) return {};
    std::string body;
    for (const Prize& prize : list.prizes)
        body += line("prize", std::to_string(prize.winners) + " " + logText(prize.name));
    body += line("reserves", list.reserves);
    return body;
}

}  // namespace

PrizeList prizeListOf(const DrawLogEntry& entry) {
    PrizeList list;
    for (const std::string& text : entry.lines) {
        if (text.rfind("prize ", 0) != 0) continue;
        const std::size_t space = text.find(' ', 6);
        Prize& prize = list.prizes.emplace_back();
        prize.winners = wholeNumberOf(std::string_view(text).substr(6, space - 6));
        if (space != std::string::npos) prize.name = fileTextOfLog(text.substr(space + 1));
    }
    if (!list.empty()) list.reserves = wholeNumberOf(entry.value("reserves"));
    return list;
}

namespace {

// The lines a begin entry and a sealed entry share: what the draw is made
// from, up to the count asked for.
std::string drawnFrom(const DrawStart& start, bool sealed) {
    std::string body;
    body += line("time", start.time);
    body += line("program", start.program);
    body += line("algorithm", sealed ? kSealedAlgorithmName : kDrawAlgorithmName);
    body += line("database", pathLine(start.databasePath));
    body += line("history", pathLine(start.historyPath));
    body += line("records", start.records);
    body += line("survey-after", start.surveyAfter);
    body += line("digest", toHex(start.digest));
    body += line("asked", start.asked);
    body += prizeLines(start.prizes);
    return body;
}

}  // namespace

void DrawJournal::begin(const DrawStart& start, const std::function<void()>& mayRun) {
    seed_ = start.seed;
    prizes_ = start.prizes;
    keepSeed(start);
    // A batch entry names the files itself, so that completing it needs no
    // other entry.
    batchFiles_ = line("database", pathLine(start.databasePath)) +
                  line("history", pathLine(start.historyPath)) + line("pick-date", start.pickDate);
    const bool sealed = start.sealedDraw > 0;
    std::string body = drawnFrom(start, sealed);
    body += line("history-before", start.historyBefore);
    body += line("pick-date", start.pickDate);
    if (sealed) body += line("public-value", start.publicValue);
    body += line("commitment", seedCommitment(seed_));
    batchFiles_ += line("commitment", seedCommitment(seed_));
    try {
        if (sealed) {
            log_.appendFirstRun(start.sealedDraw, "begin", body, mayRun);
            draw_ = start.sealedDraw;
        } else {
            draw_ = log_.beginDraw("begin", body);
        }
    } catch (const FileError&) {
        seedFile_ = File();
        if (!sealed) files_.discardFile(seedPath_);
        throw;
    }
}

std::string DrawJournal::seal(const DrawStart& start, std::string_view publicSource,
                              std::int64_t publicNumbers, const PublicLimits& limits) {
    std::string body = drawnFrom(start, true);
    body += line("public-source", logText(publicSource));
    body += line("public-numbers", publicNumbers);
    for (const auto& [key, value] : publicLimitLines(limits)) body += line(key, value);
    body += line("commitment", seedCommitment(start.seed));
    draw_ = log_.beginDraw(kSealedEntryKind, body);
    return log_.lastChain();
}

void DrawJournal::batch(std::int64_t historyFrom, const std::vector<std::int64_t>& records,
                        const std::vector<StampBytes>& stamps) {
    std::string body;
    body.reserve(40 + records.size() * 40);
    body += batchFiles_;
    body += line("history-from", historyFrom);
    body += line("people", static_cast<std::int64_t>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        body += "stamp ";
        body += std::to_string(records[i]);
        body += ' ';
        body += toHex(reinterpret_cast<const unsigned char*>(stamps[i].data()), kStampSize);
        body += '\n';
    }
    log_.append(draw_, "batch", body);
}

void DrawJournal::reserve(std::int64_t record, const std::string& line) {
    reserves_ += reserveLine(record, line);
}

void DrawJournal::written(std::int64_t historyFrom, const std::vector<std::int64_t>& records,
                          const std::vector<std::string>& lines, const std::string& historyBytes) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        picks_ += "pick ";
        picks_ += std::to_string(records[i]);
        picks_ += ' ';
        picks_ += logText(lines[i]);
        picks_ += '\n';
    }
    for (std::size_t i = 0; i < records.size() && !prizes_.empty(); ++i)
        awards_ += awardLine(prizes_, picked_ + 1 + static_cast<std::int64_t>(i), records[i]);
    picked_ += static_cast<std::int64_t>(records.size());
    const auto last = historyFrom + static_cast<std::int64_t>(records.size()) - 1;
    if (!ranges_.empty() && ranges_.back().second + 1 == historyFrom)
        ranges_.back().second = last;
    else
        ranges_.emplace_back(historyFrom, last);
    historyDigest_.update(historyBytes);
}

void DrawJournal::end(DrawEnd how) {
    std::string body;
    body.reserve(picks_.size() + reserves_.size() + awards_.size() + 300);
    body += line("seed", toHex(seed_.data(), seed_.size()));
    body += line("outcome", drawEndText(how));
    body += line("picked", picked_);
    body += picks_;
    body += reserves_;
    body += awards_;
    std::string ranges;
    for (const auto& [first, last] : ranges_) {
        if (!ranges.empty()) ranges += ' ';
        ranges += std::to_string(first) + "-" + std::to_string(last);
    }
    body += line("history-records", ranges.empty() ? std::string("none") : ranges);
    body += line("history-digest", toHex(historyDigest_.finish()));
    try {
        log_.append(draw_, "end", body);
    } catch (const FileError&) {
        // The seed stays for the next start, with what the log could not
        // be told: how the run ended, and after how many picks.
        if (seedFile_.isOpen()) {
            try {
                const std::string said =
                    line("outcome", drawEndText(how)) + line("picked", picked_);
                seedFile_.writeAt(seedFile_.size(), said.data(), said.size());
                if (flush_) seedFile_.sync();
            } catch (const FileError&) {
                // Without them the next start finds the picks in the batches.
            }
        }
        throw;
    }
    if (!seedFile_.isOpen()) return;
    // The seed is in the log: its file has done its work. Left behind, it
    // holds nothing the log does not. A sealed draw's key file goes with
    // its seal (removeSealedSeed).
    try {
        seedFile_.close();
        if (seedPath_ == runSeedPath(logPath_, seedCommitment(seed_)))
            files_.removeFile(seedPath_, true);
    } catch (const FileError&) {
    }
}

namespace {

// The stamps a batch entry gives, by record: what each pick's record held
// before the pick.
std::vector<std::pair<std::int64_t, StampBytes>> batchStamps(const DrawLogEntry& batch,
                                                             const std::string& logPath);

// Stamps each person of `stamps` whose stamp is still the one before the
// pick on `pickDate`; returns how many it stamped.
std::int64_t stampWhereNot(RecordFile& database,
                           const std::vector<std::pair<std::int64_t, StampBytes>>& stamps,
                           const std::string& pickDate) {
    std::int64_t stamped = 0;
    for (const auto& [n, old] : stamps) {
        const std::uint64_t at = static_cast<std::uint64_t>(n - 1) * kPersonRecordSize + kStampOffset;
        StampBytes now{};
        database.file().readAt(at, now.data(), kStampSize);
        if (now != old) continue;  // stamped before the stop
        const StampBytes done = stampedBytes(old, pickDate);
        database.file().writeAt(at, done.data(), kStampSize);
        ++stamped;
    }
    return stamped;
}

// Writes what `batch` did not get to; returns what it did, for the log, or
// nothing when the batch was whole.
std::string completeBatch(FileSystem& files, const std::string& logPath, const DrawLogEntry& batch,
                          bool flush) {
    const std::string databasePath = batch.value("database");
    const std::string historyPath = batch.value("history");
    const std::string pickDate = batch.value("pick-date");
    const std::int64_t from = wholeNumberOf(batch.value("history-from"));
    const std::vector<std::pair<std::int64_t, StampBytes>> stamps = batchStamps(batch, logPath);
    if (from <= 0 || pickDate.size() != kLastPickedField.width)
        throw FileError("read", logPath, "Its entry of the interrupted pick is damaged",
                        FileError::Kind::Damaged);

    RecordFile database = openPeople(files, databasePath, File::Mode::ReadWriteExisting);
    RecordFile history = RecordFile::open(files, historyPath, kHistoryRecordSize);
    const HistoryAppendLock lock(files, history);
    const std::int64_t total = database.wholeRecords();
    // The history records the batch writes, from its people as they are.
    std::string expected;
    for (const auto& [n, old] : stamps) {
        if (n > total)
            throw FileError("read", databasePath, "It has fewer records than the interrupted pick",
                            FileError::Kind::Damaged);
        const HistoryRecord record(readPerson(database, n), pickDate);
        expected.append(record.data(), kHistoryRecordSize);
    }
    const auto count = static_cast<std::int64_t>(stamps.size());
    const std::int64_t whole = history.wholeRecords();
    if (whole < from - 1)
        throw FileError("read", historyPath, "It is shorter than before the interrupted pick",
                        FileError::Kind::Damaged);
    // Those already there must be the batch's own.
    const std::int64_t present = std::min(whole - (from - 1), count);
    if (present > 0) {
        std::string onFile(static_cast<std::size_t>(present) * kHistoryRecordSize, '\0');
        history.file().readAt(static_cast<std::uint64_t>(from - 1) * kHistoryRecordSize,
                              onFile.data(), onFile.size());
        if (onFile != expected.substr(0, onFile.size()))
            throw FileError("read", historyPath,
                            "Its records after record " + std::to_string(from - 1) +
                                " are not those of the interrupted pick",
                            FileError::Kind::Damaged);
    }
    std::int64_t historyWritten = 0;
    if (present < count) {
        historyWritten = count - present;
        history.writeRecords(from + present,
                             expected.data() + static_cast<std::size_t>(present) * kHistoryRecordSize,
                             historyWritten);
    }
    const std::int64_t stamped = stampWhereNot(database, stamps, pickDate);
    if (flush) {
        history.sync();
        database.sync();
    }
    history.close();
    database.close();
    // A batch found whole needed no repair, and the log is told nothing.
    if (historyWritten == 0 && stamped == 0) return {};
    return line("history-from", from) + line("history-written", historyWritten) +
           line("people-stamped", stamped);
}

}  // namespace

namespace {

// What a run's seed file holds: the seed, and, when its end entry could not
// be written, how the run ended and after how many picks.
constexpr DrawEnd kDrawEnds[] = {DrawEnd::AllPicked, DrawEnd::RanOut, DrawEnd::Stopped,
                                  DrawEnd::Failed};

struct KeptSeed {
    DrawSeed seed{};
    std::string outcome;       // empty when the run did not get to say
    std::int64_t picked = -1;  // -1 likewise
};

KeptSeed readKeptSeed(const File& file, const std::string& commitment) {
    std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), 4096)), '\0');
    if (!text.empty()) file.readAt(0, text.data(), text.size());
    KeptSeed kept;
    const std::size_t hexStart = text.find('\n') + 1;
    if (hexStart == 0 || text.size() < hexStart + 64 ||
        !fromHex(std::string_view(text).substr(hexStart, 64), kept.seed.data(), kept.seed.size()) ||
        seedCommitment(kept.seed) != commitment)
        throw FileError("read", file.path(),
                        "It does not hold the seed of the draw it is named after",
                        FileError::Kind::Damaged);
    // What the run said when its end entry failed, when it said it whole
    // (a full disk may have cut it short).
    std::string outcome;
    std::int64_t picked = -1;
    for (std::size_t at = hexStart + 64; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        const std::string_view said(text.data() + at, end - at);
        if (said.rfind("outcome ", 0) == 0) outcome = std::string(said.substr(8));
        if (said.rfind("picked ", 0) == 0) picked = wholeNumberOf(said.substr(7));
        at = end + 1;
    }
    const bool known = std::any_of(
        std::begin(kDrawEnds), std::end(kDrawEnds),
        [&](DrawEnd end) { return outcome == drawEndText(end); });
    if (known && picked >= 0) {
        kept.outcome = outcome;
        kept.picked = picked;
    }
    return kept;
}

// The file keeping the seed of the run whose seed's commitment is
// `commitment`: its own, or its seal's; empty when there is none.
std::string keptSeedPath(FileSystem& files, const std::string& logPath,
                         const std::string& commitment) {
    if (commitment.size() != 64) return {};
    for (const std::string& path :
         {runSeedPath(logPath, commitment), sealedSeedPath(logPath, commitment)})
        if (files.fileExists(path)) return path;
    return {};
}

// A draw without an end entry: what completing it needs.
struct UnendedDraw {
    std::optional<DrawLogEntry> begin;
    std::vector<DrawLogEntry> batches;
    bool lastIsBatch = false;  // no entry of the draw after its last batch
};

// The database draw `name` was made from, open to read, when it still holds
// what its begin entry says it was drawn from.
RecordFile openAsDrawn(FileSystem& files, const DrawLogEntry& begin, const std::string& name) {
    const std::string databasePath = begin.value("database");
    RecordFile database = openPeople(files, databasePath, File::Mode::Read);
    const std::int64_t total = database.wholeRecords();
    if (total != wholeNumberOf(begin.value("records")) ||
        toHex(drawDigest(database.file(), total)) != begin.value("digest"))
        throw FileError("read", databasePath,
                        "It has changed since " + name +
                            " was made, so the draw's closing entry cannot be written",
                        FileError::Kind::Refused);
    return database;
}

// A prize draw's reserve and award lines for its `records` picked, as its
// run would have listed them: the reserves only once every winner is
// picked, drawn again by `replay`. Why they could not be goes to `problem`.
std::string keptPrizeLines(const PrizeList& prizes, const std::vector<std::int64_t>& records,
                           const DrawLogEntry& begin, const DrawSeed& seed,
                           const DrawReplayer& replay, std::int64_t& reserves,
                           std::string& problem) {
    std::string text;
    reserves = 0;
    const auto winners = static_cast<std::size_t>(prizes.winners());
    if (records.size() == winners && prizes.reserves > 0) {
        const ReplayedDraw again = replay(begin, seed, prizes.people());
        if (!again.problem.empty())
            problem = again.problem;
        else if (again.records.size() < winners ||
                 !std::equal(records.begin(), records.end(), again.records.begin()))
            problem = "Run again from its seed, the draw does not pick the people its batches "
                      "recorded";
        for (std::size_t i = winners; problem.empty() && i < again.records.size(); ++i) {
            text += reserveLine(again.records[i], again.lines[i]);
            ++reserves;
        }
    }
    for (std::size_t i = 0; i < records.size(); ++i)
        text += awardLine(prizes, static_cast<std::int64_t>(i) + 1, records[i]);
    return text;
}

// The end entry of a run whose seed was kept, from its begin entry, the
// batches it wrote and the files as they are: each pick is checked against
// the database (which must be as the draw sealed it) and the history. A
// prize draw's reserves are drawn again by `replay`; why they could not be
// goes to `problem`.
std::string endFromKeptSeed(FileSystem& files, const std::string& logPath, std::int64_t draw,
                            const DrawLogEntry& begin, const std::vector<DrawLogEntry>& batches,
                            const KeptSeed& kept, const DrawReplayer& replay,
                            std::int64_t& picked, std::string& outcome, std::string& problem) {
    const std::string name = "draw " + std::to_string(draw);
    const std::string databasePath = begin.value("database");
    const std::string historyPath = begin.value("history");
    const std::string pickDate = begin.value("pick-date");
    RecordFile database = openAsDrawn(files, begin, name);
    const std::int64_t total = database.wholeRecords();
    RecordFile history = RecordFile::open(files, historyPath, kHistoryRecordSize, File::Mode::Read);
    std::string picks;
    std::vector<std::int64_t> records;
    std::string ranges;
    Sha256 historyDigest;
    picked = 0;
    for (const DrawLogEntry& batch : batches) {
        const std::int64_t from = wholeNumberOf(batch.value("history-from"));
        const auto stamps = batchStamps(batch, logPath);
        if (from <= 0 || from - 1 + static_cast<std::int64_t>(stamps.size()) > history.wholeRecords())
            throw FileError("read", historyPath, "It lacks records of " + name,
                            FileError::Kind::Damaged);
        std::int64_t h = from;
        for (const auto& [n, old] : stamps) {
            if (n > total)
                throw FileError("read", databasePath, "It has fewer records than " + name,
                                FileError::Kind::Damaged);
            const PersonRecord person = readPerson(database, n);
            HistoryRecord onFile;
            history.read(h, onFile.data());
            if (onFile != HistoryRecord(person, pickDate))
                throw FileError("read", historyPath,
                                "Its record " + std::to_string(h) + " is not the pick of " + name +
                                    " it should be",
                                FileError::Kind::Damaged);
            historyDigest.update(onFile.data(), kHistoryRecordSize);
            picks += "pick " + std::to_string(n) + " " + logText(resultLine(person)) + "\n";
            records.push_back(n);
            ++h;
        }
        if (!stamps.empty()) {
            if (!ranges.empty()) ranges += ' ';
            ranges += std::to_string(from) + "-" + std::to_string(h - 1);
        }
        picked += static_cast<std::int64_t>(stamps.size());
    }
    history.close();
    database.close();
    const PrizeList prizes = prizeListOf(begin);
    std::int64_t reserves = 0;
    const std::string prizeText =
        prizes.empty() ? std::string()
                       : keptPrizeLines(prizes, records, begin, kept.seed, replay, reserves, problem);
    // A prize draw whose reserves could not be drawn again is not known to
    // have drawn them all.
    const std::int64_t drawn = problem.empty() ? picked + reserves : picked;
    outcome = !kept.outcome.empty() ? kept.outcome
              : drawn == wholeNumberOf(begin.value("asked")) ? drawEndText(DrawEnd::AllPicked)
                                                             : drawEndText(DrawEnd::Failed);
    std::string body;
    body += line("seed", toHex(kept.seed.data(), kept.seed.size()));
    body += line("outcome", outcome);
    body += line("picked", picked);
    body += picks;
    body += prizeText;
    body += line("history-records", ranges.empty() ? std::string("none") : ranges);
    body += line("history-digest", toHex(historyDigest.finish()));
    body += line("recorded", "later, from the seed kept beside the log");
    return body;
}

std::vector<std::pair<std::int64_t, StampBytes>> batchStamps(const DrawLogEntry& batch,
                                                             const std::string& logPath) {
    std::vector<std::pair<std::int64_t, StampBytes>> stamps;
    for (const std::string& text : batch.lines) {
        if (text.rfind("stamp ", 0) != 0) continue;
        const std::size_t space = text.find(' ', 6);
        StampBytes old{};
        const std::int64_t n = wholeNumberOf(std::string_view(text).substr(6, space - 6));
        if (space == std::string::npos || n <= 0 ||
            !fromHex(std::string_view(text).substr(space + 1),
                     reinterpret_cast<unsigned char*>(old.data()), kStampSize))
            throw FileError("read", logPath, "Its entry of the interrupted pick is damaged",
                            FileError::Kind::Damaged);
        stamps.emplace_back(n, old);
    }
    return stamps;
}

}  // namespace

namespace {

// Each draw the log at `logPath` shows with no end entry: its begin and
// batch entries (`wholeLog`), or only a batch that is the log's last entry.
std::map<std::int64_t, UnendedDraw> unendedDraws(FileSystem& files, const std::string& logPath,
                                                 bool wholeLog) {
    std::map<std::int64_t, UnendedDraw> unended;
    if (wholeLog) {
        forEachDrawLogEntry(
            files, logPath, [](std::string_view kind) { return kind == "begin" || kind == "batch"; },
            [&](DrawLogEntry&& entry) {
                if (entry.kind == "end") {
                    unended.erase(entry.draw);
                    return;
                }
                if (entry.kind == kSealedEntryKind) return;
                UnendedDraw& d = unended[entry.draw];
                d.lastIsBatch = entry.kind == "batch";
                if (entry.kind == "begin") d.begin = std::move(entry);
                if (entry.kind == "batch") d.batches.push_back(std::move(entry));
            });
    } else if (std::optional<DrawLogEntry> last = lastDrawLogEntry(files, logPath);
               last && last->kind == "batch") {
        UnendedDraw& d = unended[last->draw];
        d.lastIsBatch = true;
        d.batches.push_back(std::move(*last));
    }
    return unended;
}

// How many of `d`'s batches its run kept: those within the picks it
// recorded (a batch it took back after a failure is not completed).
std::size_t keptBatches(const UnendedDraw& d, const std::optional<KeptSeed>& kept,
                        FileSystem& files, const std::string& logPath, std::int64_t draw) {
    if (!kept || kept->picked < 0) return d.batches.size();
    std::int64_t sum = 0;
    std::size_t inUse = 0;
    while (inUse < d.batches.size() &&
           sum + static_cast<std::int64_t>(batchStamps(d.batches[inUse], logPath).size()) <=
               kept->picked)
        sum += static_cast<std::int64_t>(batchStamps(d.batches[inUse++], logPath).size());
    if (sum != kept->picked)
        throw FileError("read", files.absolutePath(logPath),
                        "Its batches of draw " + std::to_string(draw) + " do not hold the " +
                            std::to_string(kept->picked) + " picks its run recorded",
                        FileError::Kind::Damaged);
    return inUse;
}

// What the start says of a draw whose end entry it wrote from the seed kept
// in `seedPath`.
std::string endWrittenNote(const std::string& name, const KeptSeed& kept, std::int64_t picked,
                           const std::string& asked, const std::string& seedPath) {
    const std::string written = "its closing entry has been written now from its seed, kept in " +
                                seedPath + ".";
    return kept.picked >= 0
               ? name + " picked " + std::to_string(picked) + " of " + asked +
                     " people, but its closing entry could not be written to the draw log then; " +
                     written
               : name + " ended before its closing entry was written (the program was stopped, "
                        "or the disk was full), when " +
                     std::to_string(picked) + " of " + asked +
                     " people had been picked and recorded; " + written;
}

// Completes draw `draw`, whose run's copy is gone; its notes go to `notes`.
void completeDraw(FileSystem& files, DrawLog& log, const std::string& logPath, std::int64_t draw,
                  UnendedDraw& d, bool flush, const DrawReplayer& replay,
                  std::vector<std::string>& notes) {
    const std::string name = "Draw " + std::to_string(draw);
    const std::string commitment = d.begin              ? d.begin->value("commitment")
                                   : d.batches.empty() ? std::string()
                                                        : d.batches.back().value("commitment");
    const std::string seedPath = keptSeedPath(files, logPath, commitment);
    // While the run's copy holds its seed file, the draw is its own.
    File seedFile;
    std::optional<KeptSeed> kept;
    if (!seedPath.empty()) {
        seedFile = files.open(seedPath, File::Mode::ReadWriteExisting);
        bool free = true;
        try {
            free = seedFile.tryLock(File::LockKind::Exclusive);
        } catch (const FileError&) {
            // No locks on this file system.
        }
        if (!free) return;
        kept = readKeptSeed(seedFile, commitment);
    }
    if (!d.lastIsBatch && !(kept && d.begin)) return;
    // A run that ended itself but could not log it: which of its batches it
    // kept shows only beside its other entries, which the start reads.
    if (kept && kept->picked >= 0 && !d.begin) return;
    const std::size_t inUse = keptBatches(d, kept, files, logPath, draw);
    std::string completed;
    if (d.lastIsBatch && inUse == d.batches.size())
        completed = completeBatch(files, logPath, d.batches.back(), flush);
    if (!completed.empty()) {
        log.append(draw, "completed", completed);
        if (!(kept && d.begin))
            notes.push_back(name + " was stopped while its picks were written; they have been "
                                   "completed.");
    }
    if (!(kept && d.begin)) return;
    d.batches.resize(inUse);
    std::int64_t picked = 0;
    std::string outcome;
    std::string problem;
    log.append(draw, "end",
               endFromKeptSeed(files, logPath, draw, *d.begin, d.batches, *kept, replay, picked,
                               outcome, problem));
    std::string note = endWrittenNote(name, *kept, picked, d.begin->value("asked"),
                                      files.absolutePath(seedPath));
    if (!problem.empty())
        note += " Its reserves could not be drawn again, so the entry lists none: " + problem + ".";
    notes.push_back(note);
    seedFile.close();
    files.removeFile(seedPath, true);
}

}  // namespace

std::vector<std::string> completeUnendedDraws(FileSystem& files, const std::string& logPath,
                                              bool flush, bool wholeLog,
                                              const DrawReplayer& replay) {
    std::vector<std::string> notes;
    if (!files.fileExists(logPath)) return notes;
    std::map<std::int64_t, UnendedDraw> unended = unendedDraws(files, logPath, wholeLog);
    if (unended.empty()) return notes;
    DrawLog log(files, logPath, flush);
    for (auto& [draw, d] : unended) {
        try {
            completeDraw(files, log, logPath, draw, d, flush, replay, notes);
        } catch (const FileError& error) {
            notes.push_back("Draw " + std::to_string(draw) +
                            " was not finished, and could not be completed: " + error.path() +
                            ": " + error.reason());
        }
    }
    if (!log.keptText().empty()) notes.insert(notes.begin(), log.keptText());
    return notes;
}

}  // namespace raffolo
