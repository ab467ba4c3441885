#include "commands/clearomits.h"

#include <algorithm>
#include <vector>

#include "files/fileerror.h"
#include "files/fileview.h"
#include "records/recordfile.h"

namespace raffolo {

namespace {

constexpr char kNotOmitted = 'N';
constexpr char kOmitted = 'Y';
constexpr std::uint64_t kPage = 4096;
constexpr std::uint64_t kLongestRun = 8 << 20;

// A stretch of the file, whole pages, holding at least one mark to change.
struct Run {
    std::uint64_t from;
    std::uint64_t to;
};

// The page-aligned runs that hold an Omit byte other than "N", neighbouring
// pages joined into one run of at most kLongestRun bytes.
std::vector<Run> runsToRewrite(const FileView& view, std::int64_t whole) {
    std::vector<Run> runs;
    for (std::int64_t i = 0; i < whole; ++i) {
        const std::uint64_t at =
            static_cast<std::uint64_t>(i) * kPersonRecordSize + kOmitField.offset;
        if (view.data()[at] == kNotOmitted) continue;
        const std::uint64_t page = at / kPage * kPage;
        const std::uint64_t end = std::min(page + kPage, view.size());
        if (!runs.empty() && runs.back().to >= page && end - runs.back().from <= kLongestRun)
            runs.back().to = std::max(runs.back().to, end);
        else
            runs.push_back({std::max(page, runs.empty() ? 0 : runs.back().to), end});
    }
    return runs;
}

}  // namespace

std::int64_t countOmitted(FileSystem& files, const std::string& databasePath) {
    RecordFile database = openPeople(files, databasePath, File::Mode::Read);
    const std::int64_t whole = database.wholeRecords();
    if (whole == 0) return 0;
    const FileView view = FileView::map(database.file());
    std::int64_t omitted = 0;
    for (std::int64_t i = 0; i < whole; ++i)
        if (view.data()[static_cast<std::uint64_t>(i) * kPersonRecordSize + kOmitField.offset] ==
            kOmitted)
            ++omitted;
    view.checkWhole(database.file());
    return omitted;
}

ChangeOutcome clearOmits(AppState& state) {
    ChangeOutcome outcome;
    if (state.currentRecord == 0) return outcome;
    RecordFile database = openPeople(*state.files, state.databasePath);
    const std::int64_t whole = database.wholeRecords();
    const FileView view = FileView::map(database.file());
    const std::uint64_t recordsEnd = static_cast<std::uint64_t>(whole) * kPersonRecordSize;
    // Every record is set to "N"; the bytes of a record already marked "N"
    // would be written back as they are, so only the pages holding another
    // mark are rewritten, each with all its marks set.
    // The marks to change, with their old values: a write that fails
    // part-way puts every one back, so a failure leaves the database as it
    // was rather than with some marks cleared and some not.
    std::vector<std::pair<std::uint64_t, char>> changed;
    for (std::int64_t i = 0; i < whole; ++i) {
        const std::uint64_t at =
            static_cast<std::uint64_t>(i) * kPersonRecordSize + kOmitField.offset;
        if (view.data()[at] != kNotOmitted) changed.emplace_back(at, view.data()[at]);
    }
    view.checkWhole(database.file());
    std::vector<char> buffer;
    try {
        for (const Run& run : runsToRewrite(view, whole)) {
            buffer.assign(view.data() + run.from, view.data() + run.to);
            // What goes back to the file must be what the file held.
            view.checkWhole(database.file());
            const std::uint64_t firstRecord = run.from / kPersonRecordSize;
            for (std::uint64_t at = firstRecord * kPersonRecordSize + kOmitField.offset;
                 at < run.to && at < recordsEnd; at += kPersonRecordSize)
                if (at >= run.from) buffer[at - run.from] = kNotOmitted;
            database.file().writeAt(run.from, buffer.data(), buffer.size());
        }
    } catch (const FileError&) {
        try {
            // Never past the end of a file shortened meanwhile.
            const std::uint64_t size = database.file().size();
            for (const auto& [at, mark] : changed)
                if (at < size) database.file().restoreAt(at, &mark, 1);
        } catch (const FileError&) {
            // The first failure is the one worth reporting.
        }
        throw;
    }
    // The last write was the commit point: the marks stay cleared whatever
    // the flush says.
    outcome.changed = true;
    if (whole > 0)
        std::copy_n(view.data() + recordsEnd - kPersonRecordSize, kPersonRecordSize,
                    state.currentPerson.data());
    outcome.unconfirmed = flushAfterCommit(database);
    return outcome;
}

}  // namespace raffolo
