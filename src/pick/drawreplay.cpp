/*
 * Runs a logged draw again. replayOver walks a DrawStream over a DrawnFrom and rejects omitted
 * records and result lines already accepted. After surveyAfter rejections in a row it draws from a
 * shrinking list of the records still eligible. replayAsDrawn keys the stream from the begin entry
 * and replays over the database only while it still matches that entry; otherwise it uses the
 * roster kept under the digest.
 */
#include "pick/drawreplay.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "crypto/crypto.h"
#include "files/fileerror.h"
#include "files/fileview.h"
#include "pick/drawjournal.h"
#include "pick/resultline.h"
#include "pick/sealeddraw.h"
#include "records/personrecord.h"
#include "records/programfiles.h"
#include "records/recordfile.h"
#include "records/recordformat.h"
#include "text/numbers.h"

namespace raffolo {

bool DatabaseRecords::omitted(std::int64_t n) const {
    // Record n starts (n - 1) * kPersonRecordSize bytes in, and n must lie in 1..total. Only a 'Y'
    // in the omit field marks it omitted.
    return records_[static_cast<std::size_t>(n - 1) * kPersonRecordSize + kOmitField.offset] == 'Y';
}

std::string DatabaseRecords::line(std::int64_t n) const {
    PersonRecord person;
    std::copy_n(records_ + static_cast<std::size_t>(n - 1) * kPersonRecordSize, kPersonRecordSize,
                person.data());
    return resultLine(person);
}

std::vector<std::int64_t> replayOver(const DrawSeed& seed, const DrawnFrom& from,
                                     std::int64_t total, std::int64_t count,
                                     std::int64_t surveyAfter, std::int64_t most) {
    std::vector<std::int64_t> accepted;
    if (total <= 0) return accepted;
    DrawStream stream(seed);
    // Result lines accepted so far. A second record with the same line is rejected like an omitted
    // one, so each line is accepted at most once.
    std::unordered_set<std::string> listed;
    std::optional<std::vector<std::int64_t>> candidates;
    std::int64_t misses = 0;
    const std::int64_t goal = std::min(count, most);
    while (static_cast<std::int64_t>(accepted.size()) < goal) {
        // After surveyAfter rejections in a row (at once when it is 0 or less), the eligible
        // records are listed once, in ascending order. Every later draw comes from that list. E.g.
        // with surveyAfter 3, the third rejection in a row builds it.
        if (!candidates && misses >= surveyAfter) {
            candidates.emplace();
            for (std::int64_t n = 1; n <= total; ++n)
                if (!from.omitted(n) && !listed.contains(from.line(n))) candidates->push_back(n);
        }
        // No eligible record is left, so fewer than goal are returned.
        if (candidates && candidates->empty()) break;
        std::size_t slot = 0;
        std::int64_t n = 0;
        if (candidates) {
            // The stream's draw counts from 1 and the slot from 0.
            slot = static_cast<std::size_t>(
                stream.uniform(static_cast<std::int64_t>(candidates->size())) - 1);
            n = (*candidates)[slot];
        } else {
            n = stream.uniform(total);
        }
        const bool taken = !from.omitted(n) && listed.insert(from.line(n)).second;
        // The slot is dropped whether or not it was taken, because two records can share a line.
        // The last candidate moves into it, and this reordering decides which record later slots
        // map to.
        if (candidates) {
            (*candidates)[slot] = candidates->back();
            candidates->pop_back();
        }
        misses = taken ? 0 : misses + 1;
        if (taken) accepted.push_back(n);
    }
    return accepted;
}


std::vector<std::int64_t> replayDraw(const DrawSeed& seed, const char* records, std::int64_t total,
                                     std::int64_t count, std::int64_t surveyAfter,
                                     std::int64_t most) {
    return replayOver(seed, DatabaseRecords(records), total, count, surveyAfter, most);
}

ReplayedDraw replayAsDrawn(FileSystem& files, const std::string& logPath,
                           const std::string& databasePath, const DrawLogEntry& begin,
                           const DrawSeed& seed, std::int64_t count) {
    ReplayedDraw replayed;
    const std::string name = "Draw " + std::to_string(begin.draw);
    const std::string digestHex = begin.value("digest");
    Digest digest{};
    if (!fromHex(digestHex, digest.data(), digest.size()))
        throw FileError("read", logPath, "Its begin entry of " + name + " is damaged",
                        FileError::Kind::Damaged);
    const DrawSeed key = begin.value("algorithm") == kSealedAlgorithmName
                             ? sealedStreamKey(seed, begin.value("public-value"), digest,
                                               wholeNumberOf(begin.value("asked")))
                             : seed;
    const std::int64_t total = wholeNumberOf(begin.value("records"));
    const std::int64_t surveyAfter = wholeNumberOf(begin.value("survey-after"));
    const auto run = [&](const DrawnFrom& from) {
        replayed.records = replayOver(key, from, total, count, surveyAfter, count);
        for (const std::int64_t n : replayed.records) replayed.lines.push_back(from.line(n));
    };
    RecordFile database = openPeople(files, databasePath, File::Mode::Read);
    // The database is used only when it holds exactly the logged number of whole records and its
    // digest over them is the logged one.
    if (database.wholeRecords() == total && toHex(drawDigest(database.file(), total)) == digestHex) {
        const FileView view = FileView::map(database.file(), true);
        run(DatabaseRecords(view.data()));
        return replayed;
    }
    // What it was drawn from stays beside the log.
    const RosterRead read = readRoster(files, rosterFilePath(logPath, digestHex), digestHex);
    if (!read.roster) {
        replayed.problem = "The database has changed since " + name +
                           ", and the roster kept with it cannot be read: " + read.problem;
        return replayed;
    }
    run(RosterRecords(*read.roster));
    return replayed;
}

}  // namespace raffolo
