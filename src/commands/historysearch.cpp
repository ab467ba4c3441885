/*
 * Turns history records into four listing lines each and selects them by the From/To texts.
 * searchHistory opens the history file, reads it in pieces of up to 8192 records, and filters each
 * record with listsWholeHistory and pickDateWithin. It gathers historyItemLines for at most `most`
 * picks while still counting every match.
 */
#include "commands/historysearch.h"

#include <algorithm>

#include "records/recordfile.h"
#include "text/fixedtext.h"

namespace raffolo {

std::array<std::string, 4> historyItemLines(const HistoryRecord& pick) {
    std::string name(trimmed(pick.lastName()));
    name += ", ";
    name += trimmed(pick.firstName());
    std::string place(trimmed(pick.city()));
    place += ", ";
    place += pick.state();
    place += ' ';
    place += pick.zip();
    return {std::string(pick.pickDate()), std::move(name), std::move(place),
            std::string(kHistoryItemRuleWidth, '=')};
}

bool listsWholeHistory(std::string_view from, std::string_view to) {
    return trimmed(from).empty() || trimmed(to).empty();
}

// Example: with From "2023" and To "2023-12", the text "2023-05-01" passes, since "2023" sorts
// first as a prefix and '0' sorts before '1' at the sixth character.
bool pickDateWithin(const HistoryRecord& pick, std::string_view from, std::string_view to) {
    // string_view compares by unsigned character code, a prefix first.
    const std::string_view date = pick.pickDate();
    return date >= from && date <= to;
}

std::optional<std::vector<std::string>> searchHistory(FileSystem& files, const std::string& path,
                                                      std::string_view from, std::string_view to,
                                                      std::int64_t* matched, std::int64_t most) {
    // Only read: an existing history needs no write permission to be listed.
    RecordFile history =
        RecordFile::open(files, path, kHistoryRecordSize,
                         files.fileExists(path) ? File::Mode::Read : File::Mode::ReadWrite);
    const std::int64_t count = history.wholeRecords();
    if (count < 1) return std::nullopt;
    const bool whole = listsWholeHistory(from, to);
    // With the whole history listed, only the listed records are read.
    const std::int64_t toRead = whole ? std::min(count, most) : count;
    constexpr std::int64_t kPieceRecords = 8192;
    // The buffer holds one piece. It is empty when `most` is 0 and the whole history is listed,
    // and then the loop never runs.
    std::vector<HistoryRecord> piece(static_cast<std::size_t>(std::min(toRead, kPieceRecords)));
    std::vector<std::string> lines;
    std::int64_t found = 0;
    for (std::int64_t first = 0; first < toRead; first += kPieceRecords) {
        const std::int64_t n = std::min(kPieceRecords, toRead - first);
        history.file().readAt(static_cast<std::uint64_t>(first) * kHistoryRecordSize,
                              piece.front().data(), static_cast<std::size_t>(n) * kHistoryRecordSize);
        for (std::int64_t i = 0; i < n; ++i) {
            const HistoryRecord& pick = piece[static_cast<std::size_t>(i)];
            if (!whole && !pickDateWithin(pick, from, to)) continue;
            // found keeps counting past `most`, so the total reported through `matched` covers
            // every selected pick, while the lines stop growing.
            if (found++ >= most) continue;
            for (std::string& line : historyItemLines(pick)) lines.push_back(std::move(line));
        }
    }
    history.close();
    // With the whole history listed, reading stopped at `most`, so found can fall short and the
    // record count is the total instead.
    if (matched != nullptr) *matched = whole ? count : found;
    return lines;
}

}  // namespace raffolo
