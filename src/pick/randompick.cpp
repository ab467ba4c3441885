#include "pick/randompick.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "pick/drawcompletion.h"
#include "pick/drawjournal.h"
#include "pick/drawstream.h"
#include "pick/resultline.h"
#include "pick/roster.h"
#include "pick/sealeddraw.h"
#include "files/fileerror.h"
#include "files/fileview.h"
#include "records/historyrecord.h"
#include "records/recordfile.h"
#include "text/datetext.h"

namespace raffolo {

namespace {

// Accepted picks written to the files together: one append to the history
// and the people in record order, rather than two writes per pick. About
// 150 bytes of memory each while they wait.
constexpr std::size_t kUsualPicksPerBatch = 65536;
// The unit in which the system keeps a file's pages.
constexpr std::uint64_t kPageSize = 4096;
// Picks this many pages apart or closer go to the file in one write, the
// records between them written back as they are. The final flush then sends
// the disk long stretches instead of scattered pages, which costs it far
// less than the unchanged bytes it also writes.
constexpr std::uint64_t kRunGapPages = 2;
// The longest of those writes (and the buffer that holds it).
constexpr std::uint64_t kMaxRunBytes = std::uint64_t{4} << 20;

bool isOmitted(const char* record) {
    return record[kOmitField.offset] == 'Y';
}

// Bytes of record n, from 1.
std::uint64_t offsetOf(std::int64_t n) {
    return static_cast<std::uint64_t>(n - 1) * kPersonRecordSize;
}

// True when a write from record `first` can take in record `b` (`first` <=
// `a` < `b`, `a` the last one it takes so far): `b` starts at most
// kRunGapPages pages past the page where `a` ends, and the write stays
// within kMaxRunBytes.
bool joins(std::int64_t first, std::int64_t a, std::int64_t b) {
    const std::uint64_t lastPageOfA = (offsetOf(a) + kPersonRecordSize - 1) / kPageSize;
    return offsetOf(b) / kPageSize <= lastPageOfA + kRunGapPages &&
           offsetOf(b) + kPersonRecordSize - offsetOf(first) <= kMaxRunBytes;
}

// True when a pick of `count` from `total` records will look at a good part
// of the file's pages: then the whole file is mapped at once, which costs
// less than taking each page as a draw first touches it.
bool drawsManyPages(std::int64_t count, std::int64_t total) {
    return count >= total / 32;
}

// Reads a byte of each page of a view, from its start, on another thread
// until done or destroyed (which waits for the thread). A mapped page costs
// the program far more the first time it reads it than afterwards, even
// loaded, the more so on a virtual machine; a pick that will look at a good
// part of the file has that paid on the other core meanwhile, while it
// seals the draw and draws. A file shortened under the view meanwhile is
// noticed as for any read of the view (FileView::intact()).
class PageWarmer {
public:
    explicit PageWarmer(const FileView& view)
        : thread_([&view](const std::stop_token& stop) {
              const volatile char* const data = view.data();
              char sink = 0;
              for (std::uint64_t at = 0; at < view.size() && !stop.stop_requested(); at += kPageSize)
                  sink = static_cast<char>(sink ^ data[at]);
              static_cast<void>(sink);
          }) {}

private:
    std::jthread thread_;
};

class RandomPick {
public:
    // `view` maps `database`, `total` records long or more.
    RandomPick(const PickRequest& request, RecordFile& database, const FileView& view,
               std::int64_t total, RecordFile& history, PersonRecord& current,
               const PickSink& onAccepted, DrawJournal* journal)
        : request_(request),
          database_(database),
          history_(history),
          current_(current),
          onAccepted_(onAccepted),
          total_(total),
          view_(view),
          stream_(request.seed),
          journal_(journal),
          winners_(request.prizes.empty() ? request.count : request.prizes.winners()),
          picksPerBatch_(request.picksPerBatch > 0 ? request.picksPerBatch : kUsualPicksPerBatch) {
        listed_.reserve(static_cast<std::size_t>(std::min(request.count, total_)));
        pending_.reserve(std::min(picksPerBatch_, static_cast<std::size_t>(request.count)));
        pendingMark_.resize(static_cast<std::size_t>(total_) + 1);
    }

    // Draws until `count` are accepted or nobody eligible is left; returns
    // the number accepted.
    std::int64_t run() {
        const std::int64_t missLimit = surveyThreshold(request_, total_);
        std::int64_t misses = 0;
        while (accepted() < request_.count) {
            if (!candidates_ && misses >= missLimit) survey();
            if (candidates_ && candidates_->empty()) break;
            const std::size_t slot = candidates_ ? drawSlot() : 0;
            const std::int64_t n = candidates_ ? (*candidates_)[slot] : drawRecord();
            std::copy_n(recordAt(n), kPersonRecordSize, current_.data());
            lastRead_ = n;
            ++examined_;
            const bool taken = tryAccept(n);
            if (candidates_) dropSlot(slot);  // accepted or not, it cannot come again
            misses = taken ? 0 : misses + 1;
            if (!request_.progress.reach(accepted())) {
                stopped_ = true;
                break;
            }
        }
        writePending();
        return accepted();
    }
    // The people stamped and in the history: all accepted but a prize
    // draw's reserves.
    std::int64_t picked() const { return picked_; }
    std::int64_t examined() const { return examined_; }
    bool stopped() const { return stopped_; }

private:
    std::int64_t drawRecord() {
        return stream_.uniform(total_);
    }
    // Picks on file and those waiting to be written.
    std::int64_t stamped() const { return picked_ + static_cast<std::int64_t>(pending_.size()); }
    // Everyone accepted: the picks, and a prize draw's reserves.
    std::int64_t accepted() const { return stamped() + reserves_; }
    // Record n as the file will hold it once the pending picks are written
    // (the view follows every write; a pending pick is not on file yet).
    const char* recordAt(std::int64_t n) const {
        const char* onFile = view_.data() + offsetOf(n);
        if (!pendingMark_[static_cast<std::size_t>(n)]) return onFile;
        std::copy_n(onFile, kPersonRecordSize, stamped_.data());
        stampPerson(stamped_, request_.pickDate);
        return stamped_.data();
    }
    std::size_t drawSlot() {
        return static_cast<std::size_t>(
            stream_.uniform(static_cast<std::int64_t>(candidates_->size())) - 1);
    }
    void dropSlot(std::size_t slot) {
        (*candidates_)[slot] = candidates_->back();
        candidates_->pop_back();
    }

    // Accepts `current_` (record n) unless omitted or already listed: it
    // joins the pending picks, stamped; once a prize draw has its winners,
    // it is a reserve, only listed.
    bool tryAccept(std::int64_t n) {
        if (isOmitted(current_.data())) return false;
        const auto [line, isNew] = listed_.insert(resultLine(current_));
        if (!isNew) return false;
        if (stamped() >= winners_) {
            if (journal_) journal_->reserve(n, *line);
            ++reserves_;
            return true;
        }

        const HistoryRecord pick(current_, request_.pickDate);
        pendingHistory_.append(pick.data(), kHistoryRecordSize);
        PendingPick& pending = pending_.emplace_back(PendingPick{n, {}, &*line});
        std::copy_n(current_.data() + kStampOffset, kStampSize, pending.stampOnFile.data());
        pendingMark_[static_cast<std::size_t>(n)] = true;
        stampPerson(current_, request_.pickDate);
        if (pending_.size() == picksPerBatch_) writePending();
        return true;
    }

    // Writes the pending picks: their history records in one append, then
    // the people in record order, those close together in the file in one
    // write. A pick is its history record and its stamped person
    // together: when a write fails, the whole batch is taken back, so the
    // files hold exactly the picks listed before it.
    void writePending() {
        if (pending_.empty()) return;
        const auto count = static_cast<std::int64_t>(pending_.size());
        // Picks read from a file shortened meanwhile are not what it held.
        try {
            view_.checkWhole(database_.file());
        } catch (const FileError&) {
            dropPending();
            throw;
        }
        // Other copies append to the same history: the batch goes at its end
        // as found under the lock, held until the batch is whole (taking it
        // back must not cut another copy's records).
        std::optional<HistoryAppendLock> lock;
        try {
            lock.emplace(*request_.files, history_);
        } catch (const FileError&) {
            dropPending();
            throw;
        }
        nextHistory_ = nextHistoryRecord(history_);
        const std::vector<std::int64_t> records = logBatch();
        appendHistory();
        writePeople();
        picked_ += count;
        if (journal_) {
            std::vector<std::string> lines;
            lines.reserve(pending_.size());
            for (const PendingPick& pick : pending_) lines.push_back(*pick.line);
            journal_->written(nextHistory_, records, lines, pendingHistory_);
        }
        for (const PendingPick& pick : pending_) onAccepted_(*pick.line);
        clearPending();
    }

    // The batch is logged before it is written, so that a stop of the
    // program while it is written leaves what to complete; returns the
    // batch's records (none without a log).
    std::vector<std::int64_t> logBatch() {
        std::vector<std::int64_t> records;
        if (!journal_) return records;
        records.reserve(pending_.size());
        std::vector<StampBytes> stamps;
        stamps.reserve(pending_.size());
        for (const PendingPick& pick : pending_) {
            records.push_back(pick.n);
            stamps.push_back(pick.stampOnFile);
        }
        try {
            journal_->batch(nextHistory_, records, stamps);
        } catch (const FileError&) {
            dropPending();
            throw;
        }
        return records;
    }

    // The pending people, stamped, in record order: those close together in
    // the file in one write. A failure takes back the whole batch.
    void writePeople() {
        std::vector<std::size_t> order(pending_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [this](std::size_t a, std::size_t b) { return pending_[a].n < pending_[b].n; });
        std::size_t written = 0;
        try {
            while (written < order.size()) {
                std::size_t end = written + 1;
                while (end < order.size() &&
                       joins(pending_[order[written]].n, pending_[order[end - 1]].n,
                             pending_[order[end]].n))
                    ++end;
                writeRun(order, written, end);
                written = end;
            }
        } catch (const FileError&) {
            takeBack(order, written);
            throw;
        }
    }

    // Writes the picks order[from] to order[to - 1], close together in the
    // file, in one write from the first to the last, the records between
    // them as the file holds them. A failed write puts the span back itself.
    void writeRun(const std::vector<std::size_t>& order, std::size_t from, std::size_t to) {
        const std::int64_t first = pending_[order[from]].n;
        const std::uint64_t start = offsetOf(first);
        const std::size_t bytes =
            static_cast<std::size_t>(offsetOf(pending_[order[to - 1]].n) - start) +
            kPersonRecordSize;
        run_.assign(view_.data() + start, bytes);
        for (std::size_t i = from; i < to; ++i) {
            char* record = run_.data() + (offsetOf(pending_[order[i]].n) - start);
            std::copy_n(record, kPersonRecordSize, stamped_.data());
            stampPerson(stamped_, request_.pickDate);
            std::copy_n(stamped_.data() + kStampOffset, kStampSize, record + kStampOffset);
        }
        // Writing past the end of a file shortened meanwhile would lengthen
        // it again with zeros. The batch began with the file whole; a read
        // that has met its end since says it is no longer, and the file
        // layer refuses a write to a file whose length changed (file.h).
        if (!view_.intact())
            throw FileError("read", database_.path(), FileView::kShortenedReason);
        try {
            database_.file().writeAt(start, run_.data(), bytes);
        } catch (const FileError&) {
            // Only the picks' stamps differ from what the file held: with
            // them as they were, the span is the file's old bytes.
            try {
                for (std::size_t i = from; i < to; ++i) {
                    const PendingPick& pick = pending_[order[i]];
                    std::copy_n(pick.stampOnFile.data(), kStampSize,
                                run_.data() + (offsetOf(pick.n) - start) + kStampOffset);
                }
                database_.file().restoreAt(start, run_.data(), bytes);
            } catch (const FileError&) {
                // The first failure is the one worth reporting.
            }
            throw;
        }
    }

    // The one place the history grows: the pending picks' records, appended
    // after those already on file.
    void appendHistory() {
        try {
            history_.writeRecords(nextHistory_, pendingHistory_.data(),
                                  static_cast<std::int64_t>(pending_.size()));
        } catch (const FileError&) {
            dropPending();
            throw;
        }
    }

    // The batch is not written: it is forgotten, and the buffer holds the
    // last record read as the file has it.
    void dropPending() {
        clearPending();
        std::copy_n(recordAt(lastRead_), kPersonRecordSize, current_.data());
    }

    // After a failed write: the first `written` people of `order` go back to
    // their bytes before the batch, and the batch's history records are cut
    // off. The failed write has already put back its own record.
    void takeBack(const std::vector<std::size_t>& order, std::size_t written) {
        try {
            const std::uint64_t size = database_.file().size();  // perhaps shortened meanwhile
            for (std::size_t i = 0; i < written; ++i) {
                const PendingPick& pick = pending_[order[i]];
                if (offsetOf(pick.n) + kPersonRecordSize > size) continue;
                database_.file().restoreAt(offsetOf(pick.n) + kStampOffset, pick.stampOnFile.data(),
                                           kStampSize);
            }
            history_.withdraw(nextHistory_);
        } catch (const FileError&) {
            // The first failure is the one worth reporting.
        }
        dropPending();
    }

    void clearPending() {
        for (const PendingPick& pick : pending_)
            pendingMark_[static_cast<std::size_t>(pick.n)] = false;
        pending_.clear();
        pendingHistory_.clear();
    }

    // Many draws in a row were rejected: find, in one pass, every record that
    // can still be accepted, and draw only among those from now on. Drawing
    // uniformly among them gives each the same chance as drawing over the
    // whole file and rejecting the rest, and the run ends when none is left.
    void survey() {
        writePending();
        candidates_.emplace();
        PersonRecord person;
        for (std::int64_t n = 1; n <= total_; ++n) {
            const char* record = recordAt(n);
            if (isOmitted(record)) continue;
            std::copy_n(record, kPersonRecordSize, person.data());
            if (listed_.contains(resultLine(person))) continue;
            candidates_->push_back(n);
        }
        examined_ += total_;
    }

    const PickRequest& request_;
    RecordFile& database_;
    RecordFile& history_;
    PersonRecord& current_;
    const PickSink& onAccepted_;
    const std::int64_t total_;
    const FileView& view_;
    DrawStream stream_;
    DrawJournal* journal_;
    const std::int64_t winners_;  // those accepted first, who are stamped
    std::int64_t reserves_ = 0;
    // Where the batch being written starts in the history, taken under its
    // lock.
    std::int64_t nextHistory_ = 0;
    const std::size_t picksPerBatch_;
    std::int64_t picked_ = 0;
    std::int64_t examined_ = 0;
    std::unordered_set<std::string> listed_;  // never shrinks: pending picks point into it
    std::optional<std::vector<std::int64_t>> candidates_;

    // Accepted picks not yet on file, in draw order.
    struct PendingPick {
        std::int64_t n;
        StampBytes stampOnFile;  // its stamp's bytes before the pick
        const std::string* line;                   // in listed_
    };
    std::vector<PendingPick> pending_;
    std::vector<bool> pendingMark_;  // by record number: among the pending picks
    std::string pendingHistory_;
    std::int64_t lastRead_ = 0;
    bool stopped_ = false;
    mutable PersonRecord stamped_;  // a pending pick as recordAt() shows or writeRun() writes it
    std::string run_;               // the span writeRun() writes
};

}  // namespace

std::int64_t surveyThreshold(const PickRequest& request, std::int64_t total) {
    return request.surveyAfterMisses > 0 ? request.surveyAfterMisses : missesBeforeSurvey(total);
}

namespace {

// One pick from its start to its end, a step at a time: open the files,
// begin the log (with the seal's preparation), draw and write, close the
// files, end the log (and let the seed's file go).
class PickRun {
public:
    explicit PickRun(const PickRequest& request)
        : request_(request), files_(*request.files), drawing_(request) {}

    // Opens the database and the history and maps the database; false when
    // more are asked for than it holds (nothing drawn).
    bool open() {
        refuseUnfitPrizes();
        if (!request_.logPath.empty())
            outcome_.completedEarlier =
                completeInterruptedDraws(files_, request_.logPath, request_.flushToDisk, false);
        database_.emplace(openPeople(files_, request_.databasePath));
        outcome_.total = database_->wholeRecords();
        if (outcome_.total < request_.count && request_.sealedDraw == 0) {
            outcome_.kind = PickOutcome::Kind::TooMany;
            database_->close();
            return false;
        }
        history_.emplace(RecordFile::open(files_, request_.historyPath, kHistoryRecordSize));
        // One view for the whole run. Sealing the draw reads the file through
        // a buffer, which the system serves faster than a fresh view.
        const bool manyPages = drawsManyPages(request_.count, outcome_.total);
        view_.emplace(FileView::map(database_->file(), manyPages));
        if (view_->size() < static_cast<std::uint64_t>(outcome_.total) * kPersonRecordSize)
            throw FileError("read", database_->path(), FileView::kShortenedReason);
        // Under a megabyte a thread would cost more than it saves.
        if (manyPages && view_->size() >= (std::uint64_t{1} << 20)) {
            try {
                warmer_.emplace(*view_);
            } catch (const std::system_error&) {
                // No thread to spare: the draws read the pages themselves.
            }
        }
        return true;
    }

    // Sealed before the first draw: what the draw depends on and the seed's
    // commitment, on the disk. A sealed draw's stream has a key of its own.
    void beginLog() {
        if (request_.sealedDraw > 0 && request_.logPath.empty())
            throw FileError("draw from", files_.absolutePath(request_.databasePath),
                            "A sealed draw runs only with its draw log", FileError::Kind::Refused);
        if (request_.logPath.empty()) return;
        const RosterDigest drawnFrom = rosterDigest(database_->file(), outcome_.total);
        DrawStart start = drawStart(files_, request_.program, request_.databasePath,
                                    request_.historyPath, outcome_.total, drawnFrom.digest,
                                    request_.count, request_.seed);
        start.surveyAfter = surveyThreshold(request_, outcome_.total);
        start.historyBefore = history_->wholeRecords();
        start.pickDate = request_.pickDate;
        start.prizes = request_.prizes;
        if (request_.sealedDraw > 0) prepareSeal(start);
        // What it is drawn from stays beside the log, so that the draw can
        // be checked after the database changes.
        keepRoster(files_, request_.logPath, database_->file(), outcome_.total, drawnFrom);
        journal_.emplace(files_, request_.logPath, request_.flushToDisk);
        // Checked again under the log's lock: another copy may have run it
        // meanwhile.
        const auto mayRun = [&] {
            requireSealedRun(checkSealedRun(files_, request_.logPath, request_.sealedDraw,
                                            request_.databasePath, outcome_.total, start.digest),
                             files_, request_.databasePath);
        };
        journal_->begin(start, sealed_ ? std::function<void()>(mayRun) : std::function<void()>());
        outcome_.draw = journal_->draw();
        outcome_.logKeptText = journal_->keptText();
    }

    // Draws, writing the picks in batches as they are made. Whatever was
    // picked before a failure stays on file, and the log says the run failed.
    void draw(PersonRecord& current, const PickSink& onAccepted) {
        try {
            RandomPick pick(drawing_, *database_, *view_, outcome_.total, *history_, current,
                            onAccepted, log());
            drawn_ = pick.run();
            outcome_.picked = pick.picked();
            outcome_.recordsExamined = pick.examined();
            stopped_ = pick.stopped();
        } catch (...) {
            try {
                history_->sync();
                database_->sync();
                if (log()) log()->end(DrawEnd::Failed);
            } catch (...) {
            }
            throw;
        }
    }

    // Each pick reached the files as it was made; one flush to the disk for
    // the whole run keeps a large pick quick.
    void closeFiles() {
        if (request_.flushToDisk) {
            history_->sync();
            database_->sync();
        }
        history_->close();
        database_->close();
        if (drawn_ == request_.count)
            outcome_.kind = PickOutcome::Kind::Picked;
        else
            outcome_.kind = stopped_ ? PickOutcome::Kind::Stopped : PickOutcome::Kind::RanOut;
    }

    void endLog() {
        if (!log()) return;
        try {
            log()->end(outcome_.kind == PickOutcome::Kind::Picked ? DrawEnd::AllPicked
                       : stopped_                                 ? DrawEnd::Stopped
                                                                  : DrawEnd::RanOut);
        } catch (const FileError& error) {
            outcome_.unconfirmed = error;
            outcome_.keptSeed = files_.absolutePath(log()->seedPath());
        }
        // Once the seed is in the log, its own file has done its work.
        if (sealed_ && !outcome_.unconfirmed) {
            try {
                removeSealedSeed(files_, request_.logPath, sealed_->sealed.commitment);
            } catch (const FileError&) {
                // Left behind, it holds nothing the log does not.
            }
        }
    }

    const PickOutcome& outcome() const { return outcome_; }

private:
    DrawJournal* log() { return journal_ ? &*journal_ : nullptr; }

    // A prize draw's list must be one that can be drawn, for as many people
    // as asked, with a log to record who takes which prize.
    void refuseUnfitPrizes() const {
        if (request_.prizes.empty()) return;
        const auto refuse = [this](const std::string& reason) {
            throw FileError("draw from", files_.absolutePath(request_.databasePath), reason,
                            FileError::Kind::Refused);
        };
        if (const std::string problem = prizeDrawProblem(request_.prizes, request_.count);
            !problem.empty())
            refuse(problem);
        if (request_.logPath.empty()) refuse("A prize draw runs only with its draw log");
    }

    // The seal's part of the start: its seed, public value and threshold,
    // and the stream's key the draw runs with.
    void prepareSeal(DrawStart& start) {
        sealed_ = prepareSealedRun(files_, request_.logPath, request_.sealedDraw,
                                   request_.databasePath, request_.publicValue, request_.count,
                                   outcome_.total, start.digest, request_.prizes);
        start.seed = sealed_->seed;
        start.sealedDraw = request_.sealedDraw;
        start.publicValue = sealed_->publicValue;
        start.surveyAfter = sealed_->sealed.surveyAfter;
        drawing_.seed = sealed_->streamKey;
        drawing_.surveyAfterMisses = sealed_->sealed.surveyAfter;
        // The run takes the list sealed (a request may carry it or none).
        start.prizes = sealed_->sealed.prizes;
        drawing_.prizes = sealed_->sealed.prizes;
    }

    const PickRequest& request_;
    FileSystem& files_;
    PickRequest drawing_;  // the request as the draw runs it
    PickOutcome outcome_;
    std::optional<RecordFile> database_;
    std::optional<RecordFile> history_;
    std::optional<FileView> view_;
    std::optional<PageWarmer> warmer_;  // declared after the view it reads
    std::optional<DrawJournal> journal_;
    std::optional<SealedRun> sealed_;
    bool stopped_ = false;
    std::int64_t drawn_ = 0;  // accepted: the picks and a prize draw's reserves
};

}  // namespace

PickOutcome runPick(const PickRequest& request, PersonRecord& current, const PickSink& onAccepted) {
    PickRun run(request);
    if (!run.open()) return run.outcome();
    run.beginLog();
    run.draw(current, onAccepted);
    run.closeFiles();
    run.endLog();
    return run.outcome();
}

}  // namespace raffolo
