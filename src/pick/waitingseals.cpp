/*
 * Finds the draws the draw log has sealed but not yet run, and checks whether the database each
 * seal names still matches what was sealed. waitingSeals reads the log into a map keyed by draw
 * number and returns the draws still waiting. SealedDatabase opens one database on first use and
 * keeps its record count and digest for every later seal. WaitingSealWatch keeps the waiting list
 * between calls and rebuilds it only when the log's path, identity or size has moved.
 */
#include "pick/waitingseals.h"

#include <map>
#include <utility>

#include "files/fileerror.h"
#include "pick/drawjournal.h"
#include "pick/drawlog.h"
#include "pick/resultline.h"
#include "records/recordfile.h"
#include "records/recordformat.h"

namespace raffolo {

std::vector<SealedDraw> waitingSeals(FileSystem& files, const std::string& logPath) {
    // Keyed by draw number, so the result comes out in ascending draw order.
    std::map<std::int64_t, SealedDraw> seals;
    if (!files.fileExists(logPath)) return {};
    forEachDrawLogEntry(
        files, logPath, [](std::string_view kind) { return kind == kSealedEntryKind; },
        [&](DrawLogEntry&& entry) {
            // The first sealed entry of a draw creates its seal. Any later entry of that draw,
            // even a second sealed one, marks it run. Entries of draws that were never sealed are
            // ignored.
            if (entry.kind == kSealedEntryKind && !seals.contains(entry.draw))
                seals.emplace(entry.draw, sealedDrawFrom(entry));
            else if (const auto found = seals.find(entry.draw); found != seals.end())
                found->second.run = true;
        });
    std::vector<SealedDraw> waiting;
    for (auto& [draw, sealed] : seals)
        if (!sealed.run) waiting.push_back(std::move(sealed));
    return waiting;
}

SealStanding sealStanding(FileSystem& files, const SealedDraw& sealed) {
    return SealedDatabase(files, sealed.database).standing(sealed);
}

SealedDatabase::SealedDatabase(FileSystem& files, std::string path)
    : files_(files), path_(std::move(path)) {}

SealStanding SealedDatabase::standing(const SealedDraw& sealed) {
    // Only the first call looks for the file, so a missing database is not searched for again for
    // each seal.
    if (!opened_) {
        opened_ = true;
        if (files_.fileExists(path_)) {
            database_.emplace(openPeople(files_, path_, File::Mode::Read));
            records_ = database_->wholeRecords();
        }
    }
    if (!database_) return {false, "the database is not there"};
    // The lambda hashes the file only if sealedDatabaseChange asks for the digest, and digest_
    // keeps it for the seals that follow.
    std::string change = sealedDatabaseChange(sealed, records_, [this] {
        if (!digest_) digest_ = toHex(drawDigest(database_->file(), records_));
        return *digest_;
    });
    if (!change.empty()) return {false, std::move(change)};
    return {true, {}};
}

std::vector<SealedDraw> WaitingSealWatch::matchingSeals(FileSystem& files,
                                                        const std::string& logPath,
                                                        const std::string& databasePath) {
    const std::string path = files.absolutePath(logPath);
    const std::optional<FileIdentity> identity = files.identityOf(path);
    if (!identity) return {};
    std::uint64_t size = 0;
    {
        // The block closes this handle before waitingSeals opens the log itself.
        const File log = files.open(path, File::Mode::Read);
        size = log.size();
    }
    if (!read_ || path != logPath_ || !(*identity == identity_) || size != size_) {
        waiting_ = waitingSeals(files, path);
        logPath_ = path;
        identity_ = *identity;
        size_ = size;
        read_ = true;
    }
    const std::string database = files.absolutePath(databasePath);
    // All matching seals share one SealedDatabase, so the database is opened and hashed at most
    // once per call.
    SealedDatabase now(files, database);
    std::vector<SealedDraw> matching;
    for (const SealedDraw& sealed : waiting_)
        if (sealed.database == database && now.standing(sealed).matches)
            matching.push_back(sealed);
    return matching;
}

bool changesDrawInputs(const PersonRecord& before, const PersonRecord& after) {
    // Only the first byte of the Omit field is compared.
    return before.data()[kOmitField.offset] != after.data()[kOmitField.offset] ||
           resultLine(before) != resultLine(after);
}

}  // namespace raffolo
