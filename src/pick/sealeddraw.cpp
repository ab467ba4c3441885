#include "pick/sealeddraw.h"

#include <algorithm>
#include <vector>

#include "files/fileerror.h"
#include "files/filepath.h"
#include "pick/drawjournal.h"
#include "pick/drawlog.h"
#include "pick/randompick.h"
#include "records/programfiles.h"
#include "records/recordfile.h"
#include "text/datetext.h"
#include "text/numbers.h"

namespace raffolo {

namespace {

constexpr std::string_view kSeedFileHeader = "Raffolo sealed draw seed\n";
static_assert(kSeedFileHeader.substr(0, kKeyHeaderStart.size()) == kKeyHeaderStart);

// The seed's file: beside the log, named by the start of the commitment.
std::string seedPath(const std::string& logPath, const std::string& commitment) {
    return keyFilePath(logPath, kSealKeyKind, commitment);
}

}  // namespace

SealedDraw sealDraw(const SealRequest& request) {
    FileSystem& files = *request.files;
    if (request.publicNumbers < 1 || request.publicNumbers > kMostPublicNumbers)
        throw FileError("seal a draw of", files.absolutePath(request.databasePath),
                        "The public value must have from 1 to " +
                            std::to_string(kMostPublicNumbers) + " numbers",
                        FileError::Kind::Refused);
    DrawStart start;
    start.time = utcTimeText();
    start.program = request.program;
    start.databasePath = files.absolutePath(request.databasePath);
    start.historyPath = files.absolutePath(request.historyPath);
    {
        RecordFile database = openPeople(files, request.databasePath, File::Mode::Read);
        start.records = database.wholeRecords();
        if (request.count < 1 || request.count > start.records)
            throw FileError("seal a draw of", start.databasePath,
                            "It holds " + std::to_string(start.records) +
                                " records; a draw may pick from 1 to that many people",
                            FileError::Kind::Refused);
        start.digest = drawDigest(database.file(), start.records);
        database.close();
    }
    start.surveyAfter = missesBeforeSurvey(start.records);
    start.asked = request.count;
    start.seed = request.seed;

    // The seed first: a seal in the log whose seed was lost could never run.
    const std::string commitment = seedCommitment(start.seed);
    const std::string keyPath = seedPath(request.logPath, commitment);
    {
        File key = files.open(keyPath, File::Mode::CreatePrivate);
        const std::string text = std::string(kSeedFileHeader) +
                                 toHex(start.seed.data(), start.seed.size()) + "\n";
        key.writeAt(0, text.data(), text.size());
        if (request.flushToDisk) key.sync();
        key.close();
    }
    DrawJournal journal(files, request.logPath, request.flushToDisk);
    std::string chain;
    try {
        chain = journal.seal(start, request.publicSource, request.publicNumbers);
    } catch (const FileError&) {
        files.removeFile(keyPath, true);
        throw;
    }
    std::optional<SealedDraw> sealed = findSealedDraw(files, request.logPath, journal.draw());
    if (!sealed)
        throw FileError("read", files.absolutePath(request.logPath),
                        "The draw just sealed is not in it", FileError::Kind::Damaged);
    return *sealed;
}

std::optional<SealedDraw> findSealedDraw(FileSystem& files, const std::string& logPath,
                                         std::int64_t draw) {
    const DrawLogContents contents = readDrawLog(files, logPath);
    std::optional<SealedDraw> found;
    for (const DrawLogEntry& entry : contents.entries) {
        if (entry.draw != draw) continue;
        if (entry.kind != kSealedEntryKind) {
            if (found) found->run = true;
            continue;
        }
        if (found) continue;
        SealedDraw& sealed = found.emplace();
        sealed.draw = draw;
        sealed.time = entry.value("time");
        sealed.database = entry.value("database");
        sealed.history = entry.value("history");
        sealed.records = wholeNumberOf(entry.value("records"));
        sealed.surveyAfter = wholeNumberOf(entry.value("survey-after"));
        sealed.digest = entry.value("digest");
        sealed.asked = wholeNumberOf(entry.value("asked"));
        sealed.publicSource = entry.value("public-source");
        sealed.publicNumbers = wholeNumberOf(entry.value("public-numbers"));
        sealed.commitment = entry.value("commitment");
        sealed.fingerprint = sealFingerprint(entry.chain);
    }
    return found;
}

PublicValue publicValue(std::string_view typed, std::int64_t numbers) {
    PublicValue result;
    std::vector<std::string> found;
    std::string current;
    const auto close = [&] {
        if (current.empty()) return;
        const std::size_t first = current.find_first_not_of('0');
        found.push_back(first == std::string::npos ? "0" : current.substr(first));
        current.clear();
    };
    for (const char c : typed) {
        if (c >= '0' && c <= '9') {
            current += c;
        } else if (std::string_view(" \t,;./-").find(c) != std::string_view::npos) {
            close();
        } else {
            result.problem = "Type only the numbers, separated by spaces or commas.";
            return result;
        }
    }
    close();
    if (static_cast<std::int64_t>(found.size()) != numbers) {
        result.problem = "The public value must have " + std::to_string(numbers) +
                         (numbers == 1 ? " number" : " numbers") + "; " +
                         std::to_string(found.size()) + " were typed.";
        return result;
    }
    for (const std::string& number : found)
        if (number.size() > kMostPublicDigits) {
            result.problem = "A number of the public value may have at most " +
                             std::to_string(kMostPublicDigits) + " digits.";
            return result;
        }
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const std::string& number : found) result.canonical += number + ".";
    result.canonical += "/";
    return result;
}

DrawSeed sealedStreamKey(const DrawSeed& seed, std::string_view canonicalValue, const Digest& digest,
                         std::int64_t count) {
    std::string message(canonicalValue);
    message += '\0';
    message.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    for (int shift = 56; shift >= 0; shift -= 8)
        message += static_cast<char>(static_cast<std::uint64_t>(count) >> shift);
    HmacSha256 mac(seed.data(), seed.size());
    const Digest key = mac.mac(message.data(), message.size());
    DrawSeed result{};
    std::copy(key.begin(), key.end(), result.begin());
    return result;
}

std::string sealFingerprint(std::string_view chain) {
    std::string text;
    for (std::size_t i = 0; i < 16 && i < chain.size(); ++i) {
        if (i > 0 && i % 4 == 0) text += ' ';
        text += chain[i];
    }
    return text;
}

std::optional<std::string> drawLogFingerprint(FileSystem& files, const std::string& logPath,
                                              LogFingerprintCache* cache) {
    if (cache == nullptr || !files.fileExists(logPath)) {
        const std::optional<DrawLogEntry> last = lastDrawLogEntry(files, logPath);
        if (!last) return std::nullopt;
        return sealFingerprint(last->chain);
    }
    LogFingerprintCache now;
    now.path = files.absolutePath(logPath);
    {
        const File log = files.open(logPath, File::Mode::Read);
        now.identity = log.identity();
        now.size = log.size();
    }
    if (now.path == cache->path && now.identity == cache->identity && now.size == cache->size)
        return cache->fingerprint;
    now.fingerprint = drawLogFingerprint(files, logPath);
    *cache = now;
    return now.fingerprint;
}

DrawSeed sealedSeed(FileSystem& files, const std::string& logPath, const std::string& commitment) {
    const std::string path = seedPath(logPath, commitment);
    if (!files.fileExists(path))
        throw FileError("read", files.absolutePath(path),
                        "The seed of the sealed draw is not there; without it the draw cannot run");
    File key = files.open(path, File::Mode::Read);
    std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(key.size(), 4096)), '\0');
    if (!text.empty()) key.readAt(0, text.data(), text.size());
    key.close();
    DrawSeed seed{};
    const std::size_t hexStart = kSeedFileHeader.size();
    if (text.rfind(kSeedFileHeader, 0) != 0 || text.size() < hexStart + 64 ||
        !fromHex(std::string_view(text).substr(hexStart, 64), seed.data(), seed.size()))
        throw FileError("read", files.absolutePath(path), "It is not a sealed draw's seed",
                        FileError::Kind::Damaged);
    if (seedCommitment(seed) != commitment)
        throw FileError("read", files.absolutePath(path),
                        "Its seed is not the one the draw was sealed with",
                        FileError::Kind::Damaged);
    return seed;
}

SealedRun prepareSealedRun(FileSystem& files, const std::string& logPath, std::int64_t draw,
                           const std::string& databasePath, std::string_view typedValue,
                           std::int64_t count, std::int64_t records, const Digest& digest) {
    const std::string name = "Draw " + std::to_string(draw);
    const std::string database = files.absolutePath(databasePath);
    std::optional<SealedDraw> sealed = findSealedDraw(files, logPath, draw);
    if (!sealed)
        throw FileError("read", files.absolutePath(logPath),
                        "It holds no draw " + std::to_string(draw) + " sealed in advance",
                        FileError::Kind::Refused);
    if (sealed->run)
        throw FileError("read", files.absolutePath(logPath),
                        name + " has already been run; a sealed draw runs once only",
                        FileError::Kind::Refused);
    if (database != sealed->database)
        throw FileError("draw from", database,
                        name + " was sealed for the database " + sealed->database +
                            "; choose that database to run it",
                        FileError::Kind::Refused);
    if (records != sealed->records || toHex(digest) != sealed->digest)
        throw FileError("draw from", database,
                        "It has changed since " + name + " was sealed on " + sealed->time + " (" +
                            (records != sealed->records
                                 ? "it held " + std::to_string(sealed->records) + " records, now " +
                                       std::to_string(records)
                                 : std::string("the Omit marks or result lines of its records "
                                               "are not those sealed")) +
                            "), so the sealed draw cannot run",
                        FileError::Kind::Refused);
    if (count != sealed->asked)
        throw FileError("draw from", database,
                        name + " was sealed to pick " + std::to_string(sealed->asked) +
                            " people, not " + std::to_string(count),
                        FileError::Kind::Refused);
    const PublicValue value = publicValue(typedValue, sealed->publicNumbers);
    if (!value.problem.empty())
        throw FileError("draw from", database, name + ": " + value.problem,
                        FileError::Kind::Refused);
    SealedRun run;
    run.seed = sealedSeed(files, logPath, sealed->commitment);
    run.publicValue = value.canonical;
    run.streamKey = sealedStreamKey(run.seed, value.canonical, digest, count);
    run.sealed = std::move(*sealed);
    return run;
}

std::string sealedSeedPath(const std::string& logPath, const std::string& commitment) {
    return seedPath(logPath, commitment);
}

void removeSealedSeed(FileSystem& files, const std::string& logPath, const std::string& commitment) {
    files.removeFile(seedPath(logPath, commitment), true);
}

}  // namespace raffolo
