#pragma once
// The history window's search: the four lines of each listed pick, and the
// From/To filter, which compares PickDate with the typed texts as texts
// (character codes, first difference decides) and never reads a date.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/filesystem.h"
#include "records/historyrecord.h"

namespace raffolo {

inline constexpr std::size_t kHistoryItemRuleWidth = 38;

// PickDate; "LastName, FirstName" trimmed; "City, " State Zip at full
// width; 38 equals signs.
std::array<std::string, 4> historyItemLines(const HistoryRecord& pick);

// True when either text, trimmed of spaces, is empty: the whole history is
// listed.
bool listsWholeHistory(std::string_view from, std::string_view to);

// From <= PickDate <= To, both texts taken as typed.
bool pickDateWithin(const HistoryRecord& pick, std::string_view from, std::string_view to);

// The most picks the history window lists at once (four lines each): a
// list of that many takes some tens of megabytes.
inline constexpr std::int64_t kMostListedPicks = 50000;

// The lines of the picks in the history at `path` that the texts select, in
// file order, at most `most` of them; empty (no value) when the history
// holds no whole record. `matched`, when given, receives how many picks the
// texts select in all. The history is read a piece at a time, and no
// further than the listed picks need when the whole history is listed. A
// missing history is created empty.
std::optional<std::vector<std::string>> searchHistory(FileSystem& files, const std::string& path,
                                                      std::string_view from, std::string_view to,
                                                      std::int64_t* matched = nullptr,
                                                      std::int64_t most = kMostListedPicks);

}  // namespace raffolo
