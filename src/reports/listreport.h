#pragma once
// The two list reports: the last pick's results and the history window's
// list. A report is a title line, 80 equals signs, an empty line, the list's
// lines unchanged and an empty line, each ended by CR LF.

#include <string>
#include <string_view>
#include <vector>

#include "files/filesystem.h"
#include "records/programfiles.h"

namespace raffolo {

inline constexpr const char* kResultsTitle = "Raffolo 2.00 Random Pick Results For ";
inline constexpr const char* kHistoryTitle = "Raffolo 2.00 Random Pick Results History";
inline constexpr std::size_t kReportRuleWidth = 80;

// Creates or replaces `path` with a report titled `title` over `lines`.
// A `path` that names `databasePath`, the current database, is refused
// (FileError) and left as it is.
void writeListReport(FileSystem& files, const std::string& path, std::string_view title,
                     const std::vector<std::string>& lines, const std::string& databasePath = {});

// The results report, titled with `dateText` (today when it is written).
void writeResultsReport(FileSystem& files, const std::string& path, std::string_view dateText,
                        const std::vector<std::string>& lines,
                        const std::string& databasePath = {});

// The history report.
void writeHistoryReport(FileSystem& files, const std::string& path,
                        const std::vector<std::string>& lines,
                        const std::string& databasePath = {});

}  // namespace raffolo
