#include "commands/historysearch.h"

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

bool pickDateWithin(const HistoryRecord& pick, std::string_view from, std::string_view to) {
    // string_view compares by unsigned character code, a prefix first.
    const std::string_view date = pick.pickDate();
    return date >= from && date <= to;
}

std::optional<std::vector<std::string>> searchHistory(FileSystem& files, const std::string& path,
                                                      std::string_view from, std::string_view to) {
    const std::vector<HistoryRecord> history = readHistory(files, path);
    if (history.empty()) return std::nullopt;
    const bool whole = listsWholeHistory(from, to);
    std::vector<std::string> lines;
    for (const HistoryRecord& pick : history) {
        if (!whole && !pickDateWithin(pick, from, to)) continue;
        for (std::string& line : historyItemLines(pick)) lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace raffolo
