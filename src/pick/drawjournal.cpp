#include "pick/drawjournal.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>

#include "files/fileerror.h"
#include "files/fileview.h"
#include "pick/resultline.h"
#include "pick/sealeddraw.h"
#include "records/historyrecord.h"
#include "records/personrecord.h"
#include "records/recordfile.h"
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
        throw FileError("write", path, "Its name holds a line break, which the draw log cannot record");
    return path;
}

std::string line(std::string_view key, std::int64_t value) {
    return line(key, std::to_string(value));
}

}  // namespace

StampBytes stampedBytes(const StampBytes& stamp, std::string_view pickDate) {
    StampBytes result = stamp;
    const std::size_t dateWidth = kLastPickedField.width;
    std::fill_n(result.data(), dateWidth, ' ');
    std::copy_n(pickDate.data(), std::min(pickDate.size(), dateWidth), result.data());
    const std::int32_t times = decodeInt32(stamp.data() + dateWidth);
    if (times < std::numeric_limits<std::int32_t>::max())
        encodeInt32(result.data() + dateWidth, times + 1);
    return result;
}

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
    // Read through a small buffer rather than a view of the whole file: the
    // system copies it out faster than the program could first touch each
    // page of a fresh view.
    Sha256 hash;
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
        hash.update(pieces.data(), digestPieces(records.data(), count, pieces.data()));
    }
    return hash.finish();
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

DrawJournal::DrawJournal(FileSystem& files, const std::string& logPath, bool flush)
    : log_(files, logPath, flush) {}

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
    return body;
}

}  // namespace

void DrawJournal::begin(const DrawStart& start) {
    seed_ = start.seed;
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
    if (sealed) {
        log_.appendFirstRun(start.sealedDraw, "begin", body);
        draw_ = start.sealedDraw;
    } else {
        draw_ = log_.beginDraw("begin", body);
    }
}

std::string DrawJournal::seal(const DrawStart& start, std::string_view publicSource,
                              std::int64_t publicNumbers) {
    std::string body = drawnFrom(start, true);
    body += line("public-source", logText(publicSource));
    body += line("public-numbers", publicNumbers);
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

void DrawJournal::written(std::int64_t historyFrom, const std::vector<std::int64_t>& records,
                          const std::vector<std::string>& lines, const std::string& historyBytes) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        picks_ += "pick ";
        picks_ += std::to_string(records[i]);
        picks_ += ' ';
        picks_ += logText(lines[i]);
        picks_ += '\n';
    }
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
    body.reserve(picks_.size() + 300);
    body += line("seed", toHex(seed_.data(), seed_.size()));
    body += line("outcome", drawEndText(how));
    body += line("picked", picked_);
    body += picks_;
    std::string ranges;
    for (const auto& [first, last] : ranges_) {
        if (!ranges.empty()) ranges += ' ';
        ranges += std::to_string(first) + "-" + std::to_string(last);
    }
    body += line("history-records", ranges.empty() ? std::string("none") : ranges);
    body += line("history-digest", toHex(historyDigest_.finish()));
    log_.append(draw_, "end", body);
}

namespace {

// Writes what `batch` did not get to; returns what it did, for the log.
std::string completeBatch(FileSystem& files, const std::string& logPath, const DrawLogEntry& batch,
                          bool flush) {
    const std::string databasePath = batch.value("database");
    const std::string historyPath = batch.value("history");
    const std::string pickDate = batch.value("pick-date");
    const std::int64_t from = wholeNumberOf(batch.value("history-from"));
    std::vector<std::pair<std::int64_t, StampBytes>> stamps;
    for (const std::string& text : batch.lines) {
        if (text.rfind("stamp ", 0) != 0) continue;
        const std::size_t space = text.find(' ', 6);
        StampBytes old{};
        const std::int64_t n = wholeNumberOf(std::string_view(text).substr(6, space - 6));
        if (space == std::string::npos || n <= 0 ||
            !fromHex(std::string_view(text).substr(space + 1),
                     reinterpret_cast<unsigned char*>(old.data()), kStampSize))
            throw FileError("read", logPath, "Its entry of the interrupted pick is damaged");
        stamps.emplace_back(n, old);
    }
    if (from <= 0 || pickDate.size() != kLastPickedField.width)
        throw FileError("read", logPath, "Its entry of the interrupted pick is damaged");

    RecordFile database = openPeople(files, databasePath, File::Mode::ReadWriteExisting);
    RecordFile history = RecordFile::open(files, historyPath, kHistoryRecordSize);
    const HistoryAppendLock lock(files, history);
    const std::int64_t total = database.wholeRecords();
    // The history records the batch writes, from its people as they are.
    std::string expected;
    for (const auto& [n, old] : stamps) {
        if (n > total)
            throw FileError("read", databasePath, "It has fewer records than the interrupted pick");
        const HistoryRecord record(readPerson(database, n), pickDate);
        expected.append(record.data(), kHistoryRecordSize);
    }
    const auto count = static_cast<std::int64_t>(stamps.size());
    const std::int64_t whole = history.wholeRecords();
    if (whole < from - 1)
        throw FileError("read", historyPath, "It is shorter than before the interrupted pick");
    // Those already there must be the batch's own.
    const std::int64_t present = std::min(whole - (from - 1), count);
    if (present > 0) {
        std::string onFile(static_cast<std::size_t>(present) * kHistoryRecordSize, '\0');
        history.file().readAt(static_cast<std::uint64_t>(from - 1) * kHistoryRecordSize,
                              onFile.data(), onFile.size());
        if (onFile != expected.substr(0, onFile.size()))
            throw FileError("read", historyPath,
                            "Its records after record " + std::to_string(from - 1) +
                                " are not those of the interrupted pick");
    }
    std::int64_t historyWritten = 0;
    if (present < count) {
        historyWritten = count - present;
        history.writeRecords(from + present,
                             expected.data() + static_cast<std::size_t>(present) * kHistoryRecordSize,
                             historyWritten);
    }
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
    if (flush) {
        history.sync();
        database.sync();
    }
    history.close();
    database.close();
    return line("history-from", from) + line("history-written", historyWritten) +
           line("people-stamped", stamped);
}

}  // namespace

std::vector<std::string> completeInterruptedDraws(FileSystem& files, const std::string& logPath,
                                                  bool flush, bool wholeLog) {
    std::vector<std::string> notes;
    if (!files.fileExists(logPath)) return notes;
    // Each draw's batch entry that no entry of the draw follows.
    std::map<std::int64_t, DrawLogEntry> open;
    if (wholeLog) {
        DrawLogContents contents = readDrawLog(files, logPath);
        for (DrawLogEntry& entry : contents.entries) {
            if (entry.kind == "batch")
                open[entry.draw] = std::move(entry);
            else
                open.erase(entry.draw);
        }
    } else if (std::optional<DrawLogEntry> last = lastDrawLogEntry(files, logPath);
               last && last->kind == "batch") {
        open[last->draw] = std::move(*last);
    }
    if (open.empty()) return notes;
    DrawLog log(files, logPath, flush);
    for (const auto& [draw, batch] : open) {
        try {
            log.append(draw, "completed", completeBatch(files, logPath, batch, flush));
            notes.push_back("Draw " + std::to_string(draw) +
                            " was stopped while its picks were written; they have been completed.");
        } catch (const FileError& error) {
            notes.push_back("Draw " + std::to_string(draw) +
                            " was stopped while its picks were written, and they could not be "
                            "completed: " + error.path() + ": " + error.reason());
        }
    }
    return notes;
}

}  // namespace raffolo
