#include "reports/listingreport.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "reports/bufferedwriter.h"
#include "reports/listreport.h"
#include "store/recordfile.h"

namespace raffolo {

namespace {

// Records read from the database per call.
constexpr std::int64_t kRecordsPerRead = 256;

// Appends the listing line of the 520-byte record at `record` to `out`.
void appendListingLine(const char* record, std::string& out) {
    const auto put = [&](FieldSpec spec) { out.append(record + spec.offset, spec.width); };
    put(kCodeField);
    out += ' ';
    put(kLastNameField);
    out += ' ';
    put(kFirstNameField);
    out += ' ';
    put(kCityField);
    out += ", ";
    put(kStateField);
    out += ' ';
    put(kZipField);
}

}  // namespace

std::string listingLine(const PersonRecord& person) {
    std::string line;
    line.reserve(kListingLineWidth);
    appendListingLine(person.data(), line);
    return line;
}

std::int64_t writeListingReport(const std::string& reportPath, const std::string& databasePath,
                                PersonRecord& current) {
    RecordFile database = openPeople(databasePath, File::Mode::Read);
    const std::int64_t count = database.wholeRecords();
    BufferedWriter report(reportPath);
    report.line(kListingTitle);
    report.line(std::string(kReportRuleWidth, '='));
    report.line("");

    std::vector<char> chunk(kRecordsPerRead * kPersonRecordSize);
    std::string lines;
    lines.reserve(kRecordsPerRead * (kListingLineWidth + 2));
    for (std::int64_t first = 1; first <= count; first += kRecordsPerRead) {
        const std::int64_t n = std::min(kRecordsPerRead, count - first + 1);
        database.file().readAt(static_cast<std::uint64_t>(first - 1) * kPersonRecordSize,
                               chunk.data(), static_cast<std::size_t>(n) * kPersonRecordSize);
        lines.clear();
        for (std::int64_t i = 0; i < n; ++i) {
            appendListingLine(chunk.data() + i * kPersonRecordSize, lines);
            lines += "\r\n";
        }
        report.write(lines);
        std::memcpy(current.data(), chunk.data() + (n - 1) * kPersonRecordSize, kPersonRecordSize);
    }

    report.line("");
    report.close();
    database.close();
    return count;
}

}  // namespace raffolo
