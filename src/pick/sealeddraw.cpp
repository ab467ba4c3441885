/*
 * Seals a draw in advance and later checks and prepares its single run. sealDraw validates the
 * request, measures the database and keeps its roster, then writes the seed to its own file before
 * appending the seal through DrawJournal and reading it back. At run time checkRun refuses in a
 * fixed order: no seal, already run, another database, a changed database, a missing seed.
 * prepareSealedRun then checks the count, the prize list and the public value, loads the seed and
 * derives the stream key. Besides the log, the seed file is the state these calls share, and
 * removeSealedSeed deletes it once the seed is in the log.
 */
#include "pick/sealeddraw.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "files/fileerror.h"
#include "files/filepath.h"
#include "pick/drawjournal.h"
#include "pick/drawlog.h"
#include "pick/drawrules.h"
#include "pick/roster.h"
#include "records/programfiles.h"
#include "records/recordfile.h"
#include "text/datetext.h"
#include "text/numbers.h"

namespace raffolo {

namespace {

constexpr std::string_view kSeedFileHeader = "Raffolo sealed draw seed\n";
// The seed file's header must begin with kKeyHeaderStart; the static_assert keeps the two in step
// at compile time.
static_assert(kSeedFileHeader.substr(0, kKeyHeaderStart.size()) == kKeyHeaderStart);

}  // namespace

SealedDraw sealDraw(const SealRequest& request) {
    FileSystem& files = *request.files;
    // The public-value rules are checked before any file is opened, so a refused request touches
    // neither the database nor the log.
    if (request.publicNumbers < 1 || request.publicNumbers > kMostPublicNumbers)
        throw FileError("seal a draw of", files.absolutePath(request.databasePath),
                        "The public value must have from 1 to " +
                            std::to_string(kMostPublicNumbers) + " numbers",
                        FileError::Kind::Refused);
    if (const std::string problem = publicLimitsProblem(request.publicNumbers, request.publicLimits);
        !problem.empty())
        throw FileError("seal a draw of", files.absolutePath(request.databasePath), problem,
                        FileError::Kind::Refused);
    const std::string databasePath = files.absolutePath(request.databasePath);
    // A prize list is checked only when one is given, and its people() must equal count; for
    // example, a list of 3 winners and 2 reserves needs a count of 5.
    if (!request.prizes.empty()) {
        std::string problem = prizeListProblem(request.prizes);
        if (problem.empty() && request.count != request.prizes.people())
            problem = "The prize list asks for " + std::to_string(request.prizes.people()) +
                      " people (winners and reserves), not " + std::to_string(request.count);
        if (!problem.empty())
            throw FileError("seal a draw of", databasePath, problem, FileError::Kind::Refused);
    }
    std::int64_t records = 0;
    RosterDigest drawnFrom;
    {
        RecordFile database = openPeople(files, request.databasePath, File::Mode::Read);
        records = database.wholeRecords();
        // A count of 0, or a count above the records (13 asked of 12 records), is refused before
        // anything is written.
        if (request.count < 1 || request.count > records)
            throw FileError("seal a draw of", databasePath,
                            "It holds " + std::to_string(records) +
                                " records; a draw may pick from 1 to that many people",
                            FileError::Kind::Refused);
        drawnFrom = rosterDigest(database.file(), records);
        // Kept with the seal: what it binds, for anyone to see before the draw.
        keepRoster(files, request.logPath, database.file(), records, drawnFrom);
        database.close();
    }
    DrawStart start = drawStart(files, request.program, request.databasePath, request.historyPath,
                                records, drawnFrom.digest, request.count, request.seed);
    start.prizes = request.prizes;

    // The seed first: a seal in the log whose seed was lost could never run.
    const std::string commitment = seedCommitment(start.seed);
    const std::string keyPath = sealedSeedPath(request.logPath, commitment);
    {
        File key = files.open(keyPath, File::Mode::CreatePrivate);
        // The header, the seed in hex and a newline; sealedSeed reads it back as 64 hex digits
        // right after the header.
        const std::string text = std::string(kSeedFileHeader) +
                                 toHex(start.seed.data(), start.seed.size()) + "\n";
        key.writeAt(0, text.data(), text.size());
        // The seed reaches the disk before the seal is logged, matching the rule stated above.
        if (request.flushToDisk) key.sync();
        key.close();
    }
    DrawJournal journal(files, request.logPath, request.flushToDisk);
    std::string chain;
    try {
        chain = journal.seal(start, request.publicSource, request.publicNumbers,
                             request.publicLimits);
    } catch (const FileError&) {
        // A seal that failed to reach the log must not leave its seed file behind.
        files.removeFile(keyPath, true);
        throw;
    }
    // The draw is returned as it is parsed back from the log, so its fields and fingerprint are
    // those a later findSealedDraw would give.
    std::optional<SealedDraw> sealed = findSealedDraw(files, request.logPath, journal.draw());
    if (!sealed)
        throw FileError("read", files.absolutePath(request.logPath),
                        "The draw just sealed is not in it", FileError::Kind::Damaged);
    return *sealed;
}

SealedDraw sealedDrawFrom(const DrawLogEntry& entry) {
    SealedDraw sealed;
    sealed.draw = entry.draw;
    sealed.time = entry.value("time");
    sealed.database = entry.value("database");
    sealed.history = entry.value("history");
    sealed.records = wholeNumberOf(entry.value("records"));
    sealed.surveyAfter = wholeNumberOf(entry.value("survey-after"));
    sealed.digest = entry.value("digest");
    sealed.asked = wholeNumberOf(entry.value("asked"));
    sealed.publicSource = entry.value("public-source");
    sealed.publicNumbers = wholeNumberOf(entry.value("public-numbers"));
    // Damaged limits hold the run to none; the check fails the seal.
    sealed.publicLimits =
        readPublicLimits([&entry](std::string_view key) { return entry.value(key); })
            .value_or(PublicLimits{});
    sealed.commitment = entry.value("commitment");
    sealed.prizes = prizeListOf(entry);
    // The fingerprint comes from the entry's chain, not from its fields.
    sealed.fingerprint = sealFingerprint(entry.chain);
    return sealed;
}

std::optional<SealedDraw> findSealedDraw(FileSystem& files, const std::string& logPath,
                                         std::int64_t draw) {
    std::optional<SealedDraw> found;
    // Only the seal's lines are kept: a large pick's entries run to megabytes.
    forEachDrawLogEntry(
        files, logPath, [](std::string_view kind) { return kind == kSealedEntryKind; },
        [&](DrawLogEntry&& entry) {
            if (entry.draw != draw) return;
            // Any other entry of the same draw marks it as run; one that comes before its seal is
            // ignored, because found is still empty.
            if (entry.kind != kSealedEntryKind) {
                if (found) found->run = true;
                return;
            }
            // The first seal found for a draw number wins; later seals with that number are
            // ignored.
            if (found) return;
            found = sealedDrawFrom(entry);
        });
    return found;
}

PublicValue sealedPublicValue(const SealedDraw& sealed, std::string_view typed) {
    PublicValue value = publicValue(typed, sealed.publicNumbers);
    if (!value.problem.empty()) return value;
    // The limits are checked only after the form of the value is accepted; a broken limit clears
    // canonical so that no value can be used.
    if (std::string broken = brokenPublicLimit(value.canonical, sealed.publicLimits);
        !broken.empty()) {
        value.problem = "The public value breaks a rule of its seal: " + broken + ".";
        value.canonical.clear();
    }
    return value;
}

DrawSeed sealedStreamKey(const DrawSeed& seed, std::string_view canonicalValue, const Digest& digest,
                         std::int64_t count) {
    // The message is the value, a NUL byte, the 32 digest bytes and the count as 8 bytes, most
    // significant first; a count of 5 adds seven zero bytes and then 05.
    std::string message(canonicalValue);
    message += '\0';
    message.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    for (int shift = 56; shift >= 0; shift -= 8)
        message += static_cast<char>(static_cast<std::uint64_t>(count) >> shift);
    HmacSha256 mac(seed.data(), seed.size());
    const Digest key = mac.mac(message.data(), message.size());
    DrawSeed result{};
    // The HMAC output becomes the stream key as it stands.
    std::copy(key.begin(), key.end(), result.begin());
    return result;
}

std::string sealFingerprint(std::string_view chain) {
    std::string text;
    // Takes at most 16 characters and puts a space before every fourth one after the first, so
    // "0123456789abcdef" becomes "0123 4567 89ab cdef"; a shorter chain gives fewer groups, and an
    // empty one gives an empty string.
    for (std::size_t i = 0; i < 16 && i < chain.size(); ++i) {
        if (i > 0 && i % 4 == 0) text += ' ';
        text += chain[i];
    }
    return text;
}

std::optional<std::string> drawLogFingerprint(FileSystem& files, const std::string& logPath,
                                              LogFingerprintCache* cache) {
    // Without a cache, or with no log file yet, the chain is read directly, and an empty log gives
    // none.
    if (cache == nullptr || !files.fileExists(logPath)) {
        const std::optional<std::string> chain = lastDrawLogChain(files, logPath);
        if (!chain) return std::nullopt;
        return sealFingerprint(*chain);
    }
    LogFingerprintCache now;
    now.path = files.absolutePath(logPath);
    {
        const File log = files.open(logPath, File::Mode::Read);
        now.identity = log.identity();
        now.size = log.size();
    }
    // Path, identity and size must all match for the stored fingerprint to be reused; a log that
    // grew or was replaced is read again.
    if (now.path == cache->path && now.identity == cache->identity && now.size == cache->size)
        return cache->fingerprint;
    // The call without a cache does the actual read, and the cache is replaced even when the
    // result is none.
    now.fingerprint = drawLogFingerprint(files, logPath);
    *cache = now;
    return now.fingerprint;
}

DrawSeed sealedSeed(FileSystem& files, const std::string& logPath, const std::string& commitment) {
    const std::string path = sealedSeedPath(logPath, commitment);
    if (!files.fileExists(path))
        throw FileError("read", files.absolutePath(path),
                        "The seed of the sealed draw is not there; without it the draw cannot run");
    File key = files.open(path, File::Mode::Read);
    // At most 4096 bytes are read; the header and 64 hex digits fit well within that.
    std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(key.size(), 4096)), '\0');
    if (!text.empty()) key.readAt(0, text.data(), text.size());
    key.close();
    DrawSeed seed{};
    const std::size_t hexStart = kSeedFileHeader.size();
    // The header must start at offset 0 and be followed by 64 hex digits; anything after them is
    // ignored.
    if (text.rfind(kSeedFileHeader, 0) != 0 || text.size() < hexStart + 64 ||
        !fromHex(std::string_view(text).substr(hexStart, 64), seed.data(), seed.size()))
        throw FileError("read", files.absolutePath(path), "It is not a sealed draw's seed",
                        FileError::Kind::Damaged);
    // Checking the seed against its commitment means a seed file swapped after sealing cannot run
    // the draw.
    if (seedCommitment(seed) != commitment)
        throw FileError("read", files.absolutePath(path),
                        "Its seed is not the one the draw was sealed with",
                        FileError::Kind::Damaged);
    return seed;
}

std::string sealedDatabaseChange(const SealedDraw& sealed, std::int64_t records,
                                 const std::function<std::string()>& digestNow) {
    // The count is compared first, so the costly digest is computed only when the counts agree.
    if (records != sealed.records)
        return "it holds " + std::to_string(records) + " records now, " +
               std::to_string(sealed.records) + " when sealed";
    if (digestNow() != sealed.digest)
        return "the Omit marks or result lines of its records have changed";
    return {};
}

namespace {

// How the database measured now differs from what `sealed` fixed.
std::string changeSince(const SealedDraw& sealed,
                        const std::function<std::pair<std::int64_t, Digest>()>& measure) {
    const std::pair<std::int64_t, Digest> now = measure();
    return sealedDatabaseChange(sealed, now.first, [&now] { return toHex(now.second); });
}

// The check, with the database's records and digest measured only once the
// seal and the database's name allow the run.
SealedRunCheck checkRun(FileSystem& files, const std::string& logPath, std::int64_t draw,
                        const std::string& databasePath,
                        const std::function<std::pair<std::int64_t, Digest>()>& measure) {
    SealedRunCheck check;
    const std::string name = "Draw " + std::to_string(draw);
    const std::string database = files.absolutePath(databasePath);
    check.sealed = findSealedDraw(files, logPath, draw);
    const std::optional<SealedDraw>& sealed = check.sealed;
    // Each branch runs only when the ones before it pass, so measure() reads the database only for
    // a draw that is sealed, not yet run and sealed for this path.
    if (!sealed) {
        check.refusal = "The draw log " + files.absolutePath(logPath) + " holds no draw " +
                        std::to_string(draw) +
                        " sealed in advance; only a sealed draw runs with a public value";
    } else if (sealed->run) {
        check.refusal = name + " has already been run; a sealed draw runs once only";
    } else if (database != sealed->database) {
        check.refusal = name + " was sealed for the database " + sealed->database +
                        ", but the current database is " + database +
                        "; choose the database it was sealed for to run it";
    } else if (const std::string change = changeSince(*sealed, measure); !change.empty()) {
        check.refusal = "The database " + database + " is not as it was sealed. It has changed "
                        "since " + name + " was sealed on " + sealed->time + " (" + change +
                        "), so the sealed draw cannot run";
    } else if (!files.fileExists(sealedSeedPath(logPath, sealed->commitment))) {
        check.refusal = "The seed of " + name + ", kept in " +
                        files.absolutePath(sealedSeedPath(logPath, sealed->commitment)) +
                        ", is not there; without it the sealed draw cannot run";
        // Only a missing seed is reported as a Failure; every other refusal keeps the Refused
        // kind.
        check.refusalKind = FileError::Kind::Failure;
    }
    return check;
}

}  // namespace

SealedRunCheck checkSealedRun(FileSystem& files, const std::string& logPath, std::int64_t draw,
                              const std::string& databasePath, std::int64_t records,
                              const Digest& digest) {
    // The records and digest the caller has already measured are used without reading the database
    // again.
    return checkRun(files, logPath, draw, databasePath, [&] { return std::pair{records, digest}; });
}

SealedRunCheck checkSealedRun(FileSystem& files, const std::string& logPath, std::int64_t draw,
                              const std::string& databasePath) {
    return checkRun(files, logPath, draw, databasePath, [&] {
        RecordFile database = openPeople(files, databasePath, File::Mode::Read);
        const std::int64_t records = database.wholeRecords();
        // This compares the same digest kind the seal stored as hex, over every whole record the
        // file holds now.
        const Digest digest = drawDigest(database.file(), records);
        database.close();
        return std::pair{records, digest};
    });
}

void requireSealedRun(const SealedRunCheck& check, FileSystem& files,
                      const std::string& databasePath) {
    if (!check.refusal.empty())
        throw FileError("draw from", files.absolutePath(databasePath), check.refusal,
                        check.refusalKind);
}

SealedRun prepareSealedRun(FileSystem& files, const std::string& logPath, std::int64_t draw,
                           const std::string& databasePath, std::string_view typedValue,
                           std::int64_t count, std::int64_t records, const Digest& digest,
                           const PrizeList& prizes) {
    // The check is made again with the caller's records and digest, and requireSealedRun throws on
    // any refusal, so sealed is present below.
    SealedRunCheck check = checkSealedRun(files, logPath, draw, databasePath, records, digest);
    requireSealedRun(check, files, databasePath);
    SealedDraw& sealed = *check.sealed;
    const std::string database = files.absolutePath(databasePath);
    const std::string name = "Draw " + std::to_string(draw);
    if (count != sealed.asked)
        throw FileError("draw from", database,
                        name + " was sealed to pick " + std::to_string(sealed.asked) +
                            " people, not " + std::to_string(count),
                        FileError::Kind::Refused);
    // An empty prizes argument accepts the sealed list; a non-empty one must equal it exactly.
    if (!prizes.empty() && !(prizes == sealed.prizes))
        throw FileError("draw from", database,
                        sealed.prizes.empty()
                            ? name + " was sealed as a pick, without prizes"
                            : name + " was sealed with another prize list; it runs with the "
                                     "list sealed",
                        FileError::Kind::Refused);
    const PublicValue value = sealedPublicValue(sealed, typedValue);
    if (!value.problem.empty())
        throw FileError("draw from", database, name + ": " + value.problem,
                        FileError::Kind::Refused);
    SealedRun run;
    // The seed is loaded only after every rule has passed, and sealedSeed also checks it against
    // the commitment.
    run.seed = sealedSeed(files, logPath, sealed.commitment);
    run.publicValue = value.canonical;
    // The key binds the digest the run checked against the seal, together with the asked count and
    // the canonical value.
    run.streamKey = sealedStreamKey(run.seed, value.canonical, digest, count);
    run.sealed = std::move(sealed);
    return run;
}

void removeSealedSeed(FileSystem& files, const std::string& logPath, const std::string& commitment) {
    // The path is built the same way sealDraw built it, from the log path and the commitment.
    files.removeFile(sealedSeedPath(logPath, commitment), true);
}

}  // namespace raffolo
