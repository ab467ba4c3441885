#include "pick/randompick.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pick/resultline.h"
#include "store/fileerror.h"
#include "store/fileview.h"
#include "store/historyrecord.h"
#include "store/recordfile.h"

namespace raffolo {

namespace {

constexpr std::int64_t kMinMissesBeforeSurvey = 1024;
// Accepted picks written to the files together: one append to the history
// and the people in record order, rather than two writes per pick.
constexpr std::size_t kUsualPicksPerBatch = 8192;

bool isOmitted(const char* record) {
    return record[kOmitField.offset] == 'Y';
}

class RandomPick {
public:
    RandomPick(const PickRequest& request, RecordFile& database, RecordFile& history,
               PersonRecord& current, const PickSink& onAccepted)
        : request_(request),
          database_(database),
          history_(history),
          current_(current),
          onAccepted_(onAccepted),
          total_(database.wholeRecords()),
          view_(FileView::map(database.file(), false)),
          generator_(request.seed),
          nextHistory_(nextHistoryRecord(history)),
          picksPerBatch_(request.picksPerBatch > 0 ? request.picksPerBatch : kUsualPicksPerBatch) {
        listed_.reserve(static_cast<std::size_t>(std::min(request.count, total_)));
        pending_.reserve(std::min(picksPerBatch_, static_cast<std::size_t>(request.count)));
    }

    // Draws until `count` are accepted or nobody eligible is left; returns
    // the number accepted.
    std::int64_t run() {
        const std::int64_t missLimit = request_.surveyAfterMisses > 0 ? request_.surveyAfterMisses
                                                                      : missesBeforeSurvey(total_);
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
        }
        writePending();
        return picked_;
    }
    std::int64_t examined() const { return examined_; }

private:
    std::int64_t drawRecord() {
        return std::uniform_int_distribution<std::int64_t>(1, total_)(generator_);
    }
    // Picks on file and those waiting to be written.
    std::int64_t accepted() const {
        return picked_ + static_cast<std::int64_t>(pending_.size());
    }
    // Record n as the file will hold it once the pending picks are written
    // (the view follows every write).
    const char* recordAt(std::int64_t n) const {
        if (!pendingAt_.empty()) {
            const auto found = pendingAt_.find(n);
            if (found != pendingAt_.end()) return pending_[found->second].stamped.data();
        }
        return view_.data() + static_cast<std::uint64_t>(n - 1) * kPersonRecordSize;
    }
    std::size_t drawSlot() {
        return std::uniform_int_distribution<std::size_t>(0, candidates_->size() - 1)(generator_);
    }
    void dropSlot(std::size_t slot) {
        (*candidates_)[slot] = candidates_->back();
        candidates_->pop_back();
    }

    // Accepts `current_` (record n) unless omitted or already listed: it
    // joins the pending picks, stamped.
    bool tryAccept(std::int64_t n) {
        if (isOmitted(current_.data())) return false;
        std::string line = resultLine(current_);
        if (listed_.contains(line)) return false;

        const HistoryRecord pick(current_, request_.pickDate);
        pendingHistory_.append(pick.data(), kHistoryRecordSize);
        PendingPick& pending = pending_.emplace_back(PendingPick{n, current_, current_, line});
        pending.stamped.setField(PersonField::LastPicked, request_.pickDate);
        // A count already at the largest value stays there rather than wrap.
        const std::int32_t times = pending.stamped.timesPicked();
        if (times < std::numeric_limits<std::int32_t>::max())
            pending.stamped.setTimesPicked(times + 1);
        current_ = pending.stamped;
        pendingAt_.emplace(n, pending_.size() - 1);
        listed_.insert(std::move(line));
        if (pending_.size() == picksPerBatch_) writePending();
        return true;
    }

    // Writes the pending picks: their history records in one append, then
    // the people in record order. A pick is its history record and its
    // stamped person together: when a write fails, the whole batch is taken
    // back, so the files hold exactly the picks listed before it.
    void writePending() {
        if (pending_.empty()) return;
        const auto count = static_cast<std::int64_t>(pending_.size());
        appendHistory();
        std::vector<std::size_t> order(pending_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [this](std::size_t a, std::size_t b) { return pending_[a].n < pending_[b].n; });
        std::size_t written = 0;
        try {
            for (; written < order.size(); ++written) {
                const PendingPick& pick = pending_[order[written]];
                database_.write(pick.n, pick.stamped.data(), pick.onFile.data());
            }
        } catch (const FileError&) {
            takeBack(order, written);
            throw;
        }
        nextHistory_ += count;
        picked_ += count;
        for (const PendingPick& pick : pending_) onAccepted_(pick.line);
        clearPending();
    }

    // The one place the history grows: the pending picks' records, appended
    // after those already on file.
    void appendHistory() {
        try {
            history_.writeRecords(nextHistory_, pendingHistory_.data(),
                                  static_cast<std::int64_t>(pending_.size()));
        } catch (const FileError&) {
            clearPending();
            std::copy_n(recordAt(lastRead_), kPersonRecordSize, current_.data());
            throw;
        }
    }

    // After a failed write: the first `written` people of `order` go back to
    // their bytes before the batch, and the batch's history records are cut
    // off. The failed write has already put back its own record.
    void takeBack(const std::vector<std::size_t>& order, std::size_t written) {
        try {
            for (std::size_t i = 0; i < written; ++i) {
                const PendingPick& pick = pending_[order[i]];
                database_.file().restoreAt(
                    static_cast<std::uint64_t>(pick.n - 1) * kPersonRecordSize,
                    pick.onFile.data(), kPersonRecordSize);
            }
            history_.withdraw(nextHistory_);
        } catch (const FileError&) {
            // The first failure is the one worth reporting.
        }
        clearPending();
        std::copy_n(recordAt(lastRead_), kPersonRecordSize, current_.data());
    }

    void clearPending() {
        pending_.clear();
        pendingAt_.clear();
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
    const FileView view_;
    std::mt19937_64 generator_;
    std::int64_t nextHistory_;
    const std::size_t picksPerBatch_;
    std::int64_t picked_ = 0;
    std::int64_t examined_ = 0;
    std::unordered_set<std::string> listed_;
    std::optional<std::vector<std::int64_t>> candidates_;

    // Accepted picks not yet on file, in draw order.
    struct PendingPick {
        std::int64_t n;
        PersonRecord onFile;   // as the file holds it before the pick
        PersonRecord stamped;  // as the pick writes it
        std::string line;
    };
    std::vector<PendingPick> pending_;
    std::unordered_map<std::int64_t, std::size_t> pendingAt_;  // record number -> pending_
    std::string pendingHistory_;
    std::int64_t lastRead_ = 0;
};

}  // namespace

std::int64_t missesBeforeSurvey(std::int64_t total) {
    // A pass reads the whole file; drawing on costs one read per draw. Spend
    // about as much on draws as the pass would cost before making it.
    return std::max(kMinMissesBeforeSurvey, total / 8);
}

PickOutcome runPick(const PickRequest& request, PersonRecord& current, const PickSink& onAccepted) {
    RecordFile database = openPeople(request.databasePath);
    PickOutcome outcome;
    outcome.total = database.wholeRecords();
    if (outcome.total < request.count) {
        outcome.kind = PickOutcome::Kind::TooMany;
        database.close();
        return outcome;
    }
    RecordFile history = RecordFile::open(request.historyPath, kHistoryRecordSize);
    try {
        RandomPick pick(request, database, history, current, onAccepted);
        outcome.picked = pick.run();
        outcome.recordsExamined = pick.examined();
    } catch (...) {
        // Whatever was picked before the failure stays on file.
        try {
            history.sync();
            database.sync();
        } catch (...) {
        }
        throw;
    }
    // Each pick reached the files as it was made; one flush to the disk for
    // the whole run keeps a large pick quick.
    if (request.flushToDisk) {
        history.sync();
        database.sync();
    }
    history.close();
    database.close();
    outcome.kind =
        outcome.picked == request.count ? PickOutcome::Kind::Picked : PickOutcome::Kind::RanOut;
    return outcome;
}

}  // namespace raffolo
