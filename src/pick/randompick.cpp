#include "pick/randompick.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <random>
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
          generator_(request.seed) {
        listed_.reserve(static_cast<std::size_t>(std::min(request.count, total_)));
    }

    // Draws until `count` are accepted or nobody eligible is left; returns
    // the number accepted.
    std::int64_t run() {
        const std::int64_t missLimit = request_.surveyAfterMisses > 0 ? request_.surveyAfterMisses
                                                                      : missesBeforeSurvey(total_);
        std::int64_t misses = 0;
        while (picked_ < request_.count) {
            if (!candidates_ && misses >= missLimit) survey();
            if (candidates_ && candidates_->empty()) break;
            const std::size_t slot = candidates_ ? drawSlot() : 0;
            const std::int64_t n = candidates_ ? (*candidates_)[slot] : drawRecord();
            std::copy_n(recordAt(n), kPersonRecordSize, current_.data());
            ++examined_;
            const bool accepted = tryAccept(n);
            if (candidates_) dropSlot(slot);  // accepted or not, it cannot come again
            misses = accepted ? 0 : misses + 1;
        }
        return picked_;
    }
    std::int64_t examined() const { return examined_; }

private:
    std::int64_t drawRecord() {
        return std::uniform_int_distribution<std::int64_t>(1, total_)(generator_);
    }
    // Record n as the file holds it now (the view follows every write).
    const char* recordAt(std::int64_t n) const {
        return view_.data() + static_cast<std::uint64_t>(n - 1) * kPersonRecordSize;
    }
    std::size_t drawSlot() {
        return std::uniform_int_distribution<std::size_t>(0, candidates_->size() - 1)(generator_);
    }
    void dropSlot(std::size_t slot) {
        (*candidates_)[slot] = candidates_->back();
        candidates_->pop_back();
    }

    // Accepts `current_` (record n) unless omitted or already listed.
    bool tryAccept(std::int64_t n) {
        if (isOmitted(current_.data())) return false;
        std::string line = resultLine(current_);
        if (listed_.contains(line)) return false;

        record(n, HistoryRecord(current_, request_.pickDate));
        ++picked_;
        onAccepted_(line);
        listed_.insert(std::move(line));
        return true;
    }

    // Appends the pick to the history and stamps record n, both or neither.
    void record(std::int64_t n, const HistoryRecord& pick) {
        // Other copies append to the same history: the record goes at the
        // end as found under the lock, held until the pick is whole (its
        // withdrawal below must not cut another copy's record).
        const HistoryAppendLock lock(history_);
        const std::int64_t at = nextHistoryRecord(history_);
        history_.write(at, pick.data());
        const PersonRecord onFile = current_;
        current_.setField(PersonField::LastPicked, request_.pickDate);
        // A count already at the largest value stays there rather than wrap.
        const std::int32_t times = current_.timesPicked();
        if (times < std::numeric_limits<std::int32_t>::max()) current_.setTimesPicked(times + 1);
        try {
            database_.write(n, current_.data(), onFile.data());
        } catch (const FileError&) {
            // A pick is its history record and its stamped person together:
            // without the one, the other is taken back.
            current_ = onFile;
            try {
                history_.withdraw(at);
            } catch (const FileError&) {
                // The first failure is the one worth reporting.
            }
            throw;
        }
    }

    // Many draws in a row were rejected: find, in one pass, every record that
    // can still be accepted, and draw only among those from now on. Drawing
    // uniformly among them gives each the same chance as drawing over the
    // whole file and rejecting the rest, and the run ends when none is left.
    void survey() {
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
    std::int64_t picked_ = 0;
    std::int64_t examined_ = 0;
    std::unordered_set<std::string> listed_;
    std::optional<std::vector<std::int64_t>> candidates_;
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
