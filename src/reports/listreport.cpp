/*
 * writeListReport lays out every list report. The results and history reports only supply their
 * titles and pass the rest through unchanged.
 */
#include "reports/listreport.h"

#include "reports/reportwriter.h"

namespace raffolo {

void writeListReport(FileSystem& files, const std::string& path, std::string_view title,
                     const std::vector<std::string>& lines, const std::string& databasePath) {
    // The check runs before the writer is built, so a refused report starts nothing.
    refuseCurrentDatabase(files, path, databasePath);
    ReportWriter report(files, path);
    report.line(title);
    report.line(std::string(kReportRuleWidth, '='));
    report.line("");
    for (const std::string& text : lines) report.line(text);
    report.line("");
    // Only close() puts the report in place. An error thrown before it leaves the old file as it
    // was.
    report.close();
}

void writeResultsReport(FileSystem& files, const std::string& path, std::string_view dateText,
                        const std::vector<std::string>& lines, const std::string& databasePath) {
    // The title and date are joined with no separator, because kResultsTitle already ends in a
    // space.
    writeListReport(files, path, std::string(kResultsTitle) + std::string(dateText), lines,
                    databasePath);
}

void writeHistoryReport(FileSystem& files, const std::string& path,
                        const std::vector<std::string>& lines, const std::string& databasePath) {
    writeListReport(files, path, kHistoryTitle, lines, databasePath);
}

}  // namespace raffolo
