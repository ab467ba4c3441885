#pragma once
// A draw sealed in advance, for a draw held in public. Sealing fixes, in the
// draw log, the database (its path, record count and digest), the number of
// people to draw, what public value will be mixed in (the numbers of a named
// lottery drawing, say) and the commitment to a fresh seed; the seed itself
// waits in a file of its own. At the event the public value is typed and the
// pick runs once, its stream keyed by
//     HMAC-SHA-256(key = seed, message = public value || 0x00 || digest || count)
// (the digest as its 32 bytes, the count as 8 bytes, most significant
// first), so neither the operator, bound by the commitment, nor whoever
// knows the public value, who does not know the seed, could choose the
// people drawn. docs/draw-algorithm.md describes it for outside checkers.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "crypto/crypto.h"
#include "files/fileerror.h"
#include "files/filesystem.h"
#include "pick/drawstream.h"
#include "pick/prizelist.h"
#include "pick/publicvalue.h"

namespace raffolo {

struct SealRequest {
    std::string databasePath;
    std::string historyPath;
    std::string logPath;
    std::int64_t count = 0;        // people to draw, 1 or more
    std::string publicSource;      // what the public value will be (file code page)
    std::int64_t publicNumbers = 0;  // how many numbers it will have
    DrawSeed seed{};               // newDrawSeed() in the program
    std::string program = "Raffolo";
    bool flushToDisk = true;
    FileSystem* files = &systemFiles();
    PublicLimits publicLimits = {};  // what else the public value must be, as stated
    PrizeList prizes = {};  // a prize draw's list (`count` its people()); empty for a pick
};

// A sealed draw as its "sealed" entry in the log has it.
struct SealedDraw {
    std::int64_t draw = 0;
    std::string time;        // UTC, when it was sealed
    std::string database;    // full path
    std::string history;     // full path
    std::int64_t records = 0;
    std::int64_t surveyAfter = 0;
    std::string digest;      // hex
    std::int64_t asked = 0;
    std::string publicSource;  // as logged (UTF-8)
    std::int64_t publicNumbers = 0;
    PublicLimits publicLimits;
    std::string commitment;  // hex
    PrizeList prizes;  // a prize draw's list; empty for a pick
    // The first 16 hex digits of the entry's chain, in groups of four: what
    // the audience photographs, the notice prints.
    std::string fingerprint;
    bool run = false;  // the log holds an entry of its run
};

// Seals a draw of the database: the seed goes to its own file beside the
// log (readable by its owner only), then the "sealed" entry to the log,
// both on the disk. Failures are FileErrors; a count above the database's
// records is one too. Returns the draw as sealed.
SealedDraw sealDraw(const SealRequest& request);

struct DrawLogEntry;
// The sealed draw a "sealed" entry of the log gives.
SealedDraw sealedDrawFrom(const DrawLogEntry& entry);

// Draw `draw` of the log at `logPath`, when it was sealed in advance.
std::optional<SealedDraw> findSealedDraw(FileSystem& files, const std::string& logPath,
                                         std::int64_t draw);

// The public value typed for `sealed`, read: its form, or the problem when
// it is not what the seal asks for (how many numbers, the limits stated),
// naming the rule it breaks.
PublicValue sealedPublicValue(const SealedDraw& sealed, std::string_view typed);

// The key of a sealed draw's stream.
DrawSeed sealedStreamKey(const DrawSeed& seed, std::string_view canonicalValue, const Digest& digest,
                         std::int64_t count);

// "1a2b 3c4d 5e6f 7a8b" from an entry's chain (hex).
std::string sealFingerprint(std::string_view chain);

// What drawLogFingerprint() found last: the log it read, as it was then.
struct LogFingerprintCache {
    std::string path;  // full
    FileIdentity identity;
    std::uint64_t size = 0;
    std::optional<std::string> fingerprint;
};

// The fingerprint of the log at `logPath` now, that of its last whole entry,
// read from the log's end; none when the log holds no entry yet. Failures
// are FileErrors. With `cache`, a log of the same identity and length as
// when it was last read is not read again (a large pick's last entry runs
// to megabytes).
std::optional<std::string> drawLogFingerprint(FileSystem& files, const std::string& logPath,
                                              LogFingerprintCache* cache = nullptr);

// How a database of `records` records now differs from what `sealed` fixed,
// in a few words ("it holds 13 records now, 12 when sealed"); empty when it
// does not. `digestNow` (hex) is asked only when the count is the sealed one.
std::string sealedDatabaseChange(const SealedDraw& sealed, std::int64_t records,
                                 const std::function<std::string()>& digestNow);

// The one check that sealed draw `draw` of the log at `logPath` may run now
// from the database at `databasePath`: sealed, not run yet, sealed for that
// database, which holds what it held then (records and digest), its seed
// beside the log. The Draws window shows it before it asks for anything;
// the run makes it again, under the log's lock, before its first entry.
struct SealedRunCheck {
    std::optional<SealedDraw> sealed;  // none when the log holds no such seal
    std::string refusal;  // why the draw may not run, a sentence; empty when it may
    // A rule's refusal, or a file the run needs missing (its seed).
    FileError::Kind refusalKind = FileError::Kind::Refused;
};
// With the database's records and digest as the run has them.
SealedRunCheck checkSealedRun(FileSystem& files, const std::string& logPath, std::int64_t draw,
                              const std::string& databasePath, std::int64_t records,
                              const Digest& digest);
// Reading them itself, once the seal and the database's name allow the run.
SealedRunCheck checkSealedRun(FileSystem& files, const std::string& logPath, std::int64_t draw,
                              const std::string& databasePath);
// A FileError for the database at `databasePath` when `check` refuses.
void requireSealedRun(const SealedRunCheck& check, FileSystem& files,
                      const std::string& databasePath);

// What a pick carrying out sealed draw `draw` of the log needs, once
// checkSealedRun() allows it: a FileError says why not (that check's
// refusal, another count, another prize list (`prizes` empty takes the
// sealed one), the public value not what the seal asks for, the seed
// damaged).
struct SealedRun {
    SealedDraw sealed;
    DrawSeed seed{};        // the sealed one, for the log
    std::string publicValue;  // canonical
    DrawSeed streamKey{};
};
SealedRun prepareSealedRun(FileSystem& files, const std::string& logPath, std::int64_t draw,
                           const std::string& databasePath, std::string_view typedValue,
                           std::int64_t count, std::int64_t records, const Digest& digest,
                           const PrizeList& prizes = {});

// The seed a sealed draw waits with, from its file beside the log; a
// FileError when it is missing, damaged or not the one committed to.
DrawSeed sealedSeed(FileSystem& files, const std::string& logPath, const std::string& commitment);
// That file's path, beside the log, is sealedSeedPath() (drawjournal.h).
// Removes that file once the seed is in the log.
void removeSealedSeed(FileSystem& files, const std::string& logPath, const std::string& commitment);

}  // namespace raffolo
