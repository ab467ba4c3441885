#pragma once
// What a pick writes to the draw log (drawlog.h), and the completion of a
// pick stopped in the middle of writing a batch.
//
// A pick's entries, in order:
//   begin      before the first draw, on the disk before anything is drawn:
//              time, program, algorithm, database and its record count, the
//              digest of what the draw depends on, the count asked for, the
//              history's record count, the pick date, the seed's commitment
//   batch      before each batch of picks is written: where in the history
//              it goes, and each picked record's stamp as it was
//   end        after the run: the seed, how it ended, the picks, the
//              history records appended and their digest
// A run stopped between its batch entry and the end leaves the batch
// possibly half written; completeInterruptedDraws() writes the rest and logs
// a "completed" entry.
//
// From before its begin entry until its end entry is in the log, a run
// keeps its seed in a file beside the log, readable by its owner only
// ("run-" and the first 16 hex digits of the commitment, ".key"; a draw
// sealed in advance has its seal's key file), and holds a lock on that file:
// while the lock is held the run's copy is alive, and no other copy touches
// the draw. A run whose end entry could not be written leaves the file, with
// how it ended, and the next start writes the end entry from it.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "crypto/crypto.h"
#include "files/filesystem.h"
#include "pick/drawlog.h"
#include "pick/drawrules.h"
#include "pick/drawstream.h"
#include "pick/prizelist.h"
#include "pick/publicvalue.h"
#include "pick/replayeddraw.h"
#include "records/recordformat.h"

namespace raffolo {

// What the draw depends on: for each record in order, its Omit byte, its
// result line's length as 4 bytes (most significant first) and the line.
Digest drawDigest(const char* records, std::int64_t total);
// The same over the first `total` records of `file`, read a piece at a time;
// a file shorter than that is a FileError.
Digest drawDigest(const File& file, std::int64_t total);
// The bytes drawDigest() hashes over the first `total` records of `file`,
// handed to `take` in order, a few hundred kilobytes at a time; a file
// shorter than that is a FileError.
void readDigestInput(const File& file, std::int64_t total,
                     const std::function<void(std::string_view)>& take);

// How a run ended, as the log writes it.
enum class DrawEnd { AllPicked, RanOut, Stopped, Failed };
const char* drawEndText(DrawEnd end);

struct DrawStart {
    std::string time;  // UTC, yyyy-mm-ddThh:mm:ssZ
    std::string program;
    std::string databasePath;  // full
    std::string historyPath;   // full
    std::int64_t records = 0;
    std::int64_t surveyAfter = 0;
    Digest digest{};
    std::int64_t asked = 0;
    std::int64_t historyBefore = 0;
    std::string pickDate;
    DrawSeed seed{};
    // A draw sealed in advance that this run carries out: its number, and
    // its public value in the form the stream's key takes (sealeddraw.h).
    std::int64_t sealedDraw = 0;
    std::string publicValue;
    // A prize draw's list (prizedraw.h); empty for a pick.
    PrizeList prizes;
};

// The start of a draw of `asked` people from the `records` records of the
// database at `databasePath`, whose digest is `digest`: the time now, the
// full paths, the usual survey threshold. A run adds the history's length,
// its pick date and what a seal fixed.
DrawStart drawStart(FileSystem& files, const std::string& program, const std::string& databasePath,
                    const std::string& historyPath, std::int64_t records, const Digest& digest,
                    std::int64_t asked, const DrawSeed& seed);

// The prize list a prize draw's first entry (begin or sealed) holds, its
// names back in the file code page; empty for a pick's.
PrizeList prizeListOf(const DrawLogEntry& entry);

class DrawJournal {
public:
    DrawJournal(FileSystem& files, const std::string& logPath, bool flush);

    // The begin entry; a failure is thrown, and nothing may be drawn. For a
    // sealed draw, `mayRun` runs first under the log's lock (so that two
    // copies cannot both run it); what it throws is thrown.
    void begin(const DrawStart& start, const std::function<void()>& mayRun = {});
    // The "sealed" entry of a draw sealed in advance (history-before and
    // pick-date are not known yet); returns the entry's chain.
    std::string seal(const DrawStart& start, std::string_view publicSource,
                     std::int64_t publicNumbers, const PublicLimits& limits = {});
    // The batch entry for picks of `records` (draw order) whose stamps are
    // `stamps`, going to the history from record `historyFrom`.
    void batch(std::int64_t historyFrom, const std::vector<std::int64_t>& records,
               const std::vector<StampBytes>& stamps);
    // A prize draw's reserve, record `record` with result line `line`, in
    // rank order: listed in the end entry, never written.
    void reserve(std::int64_t record, const std::string& line);
    // A batch is on file: its picks and history records.
    void written(std::int64_t historyFrom, const std::vector<std::int64_t>& records,
                 const std::vector<std::string>& lines, const std::string& historyBytes);
    // The end entry; once it is in the log, the run's seed file goes. When
    // it cannot be written, the file stays with `how` and the number picked
    // (as far as the disk allows) and the failure is thrown.
    void end(DrawEnd how);

    std::int64_t draw() const { return draw_; }
    // The file that keeps the seed until the end entry is in the log.
    const std::string& seedPath() const { return seedPath_; }
    // Text the log held after its last whole entry, kept (DrawLog::keptText).
    const std::string& keptText() const { return log_.keptText(); }

private:
    void keepSeed(const DrawStart& start);
    FileSystem& files_;
    std::string logPath_;
    bool flush_;
    std::string seedPath_;
    File seedFile_;  // open and locked while the run is alive
    DrawLog log_;
    std::int64_t draw_ = 0;
    DrawSeed seed_{};
    std::string batchFiles_;  // the lines naming the files, for batch entries
    std::string picks_;  // "pick <record> <line>" lines
    std::string reserves_;  // "reserve <record> <line>" lines
    std::string awards_;    // "award <prize> <record>" lines
    PrizeList prizes_;
    std::int64_t picked_ = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges_;  // history first, last
    Sha256 historyDigest_;
};

// The file beside the log at `logPath` that keeps an unsealed run's seed.
std::string runSeedPath(const std::string& logPath, const std::string& commitment);
// The file beside the log that keeps the seed of a draw sealed in advance
// (sealeddraw.h), named by the start of its commitment.
std::string sealedSeedPath(const std::string& logPath, const std::string& commitment);

// A logged draw run again from its begin entry and its run's seed, `count`
// asked for (replayAsDrawn(), drawreplay.h).
using DrawReplayer = std::function<ReplayedDraw(const DrawLogEntry& begin, const DrawSeed& seed,
                                                std::int64_t count)>;

// Completes every batch the log shows begun but not finished: writes the
// history records and stamps it did not get to, and logs that; then writes
// the end entry of each run whose seed is still kept, a prize draw's
// reserves drawn again by `replay`. A draw whose run's copy is alive (it
// holds its seed file's lock) is left alone. Returns a line for each draw
// it completed or could not complete. `wholeLog`: looks through the whole
// log, a piece at a time (at start); else only at its last entry (before a
// pick: a pick stopped since, with no copy writing after it). Called through
// completeInterruptedDraws() (drawcompletion.h).
std::vector<std::string> completeUnendedDraws(FileSystem& files, const std::string& logPath,
                                              bool flush, bool wholeLog,
                                              const DrawReplayer& replay);


}  // namespace raffolo
