#include "reports/listreport.h"

#include "reports/reportwriter.h"

namespace raffolo {

void writeListReport(const std::string& path, std::string_view title,
                     const std::vector<std::string>& lines) {
    ReportWriter report(path);
    report.line(title);
    report.line(std::string(kReportRuleWidth, '='));
    report.line("");
    for (const std::string& text : lines) report.line(text);
    report.line("");
    report.close();
}

void writeResultsReport(const std::string& path, std::string_view dateText,
                        const std::vector<std::string>& lines) {
    writeListReport(path, std::string(kResultsTitle) + std::string(dateText), lines);
}

void writeHistoryReport(const std::string& path, const std::vector<std::string>& lines) {
    writeListReport(path, kHistoryTitle, lines);
}

}  // namespace raffolo
