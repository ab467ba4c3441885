#include "reports/listingreport.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "reports/listreport.h"
#include "reports/reportwriter.h"
#include "records/recordfile.h"

namespace raffolo {

namespace {

// Records read from the database per call; their lines go to the report in
// one write, past the writer's buffer.
constexpr std::int64_t kRecordsPerRead = 1024;

// Writes the listing line of the 520-byte record at `record` to `out`, which
// has room for kListingLineWidth characters; returns the end.
char* putListingLine(const char* record, char* out) {
    const auto put = [&](FieldSpec span, const char* after) {
        std::memcpy(out, record + span.offset, span.width);
        out += span.width;
        for (; *after; ++after) *out++ = *after;
    };
    put(kCodeField, " ");
    put(kLastNameField, " ");
    put(kFirstNameField, " ");
    put(kCityField, ", ");
    put(kStateField, " ");
    put(kZipField, "");
    return out;
}

}  // namespace

std::string listingLine(const PersonRecord& person) {
    std::string line(kListingLineWidth, ' ');
    putListingLine(person.data(), line.data());
    return line;
}

std::int64_t writeListingReport(FileSystem& files, const std::string& reportPath,
                                const std::string& databasePath, PersonRecord& current) {
    refuseCurrentDatabase(files, reportPath, databasePath);
    RecordFile database = openPeople(files, databasePath, File::Mode::Read);
    const std::int64_t count = database.wholeRecords();
    ReportWriter report(files, reportPath);
    report.line(kListingTitle);
    report.line(std::string(kReportRuleWidth, '='));
    report.line("");

    // Room for one read's records, and no more than the file holds.
    const auto perRead = static_cast<std::size_t>(std::min(count, kRecordsPerRead));
    std::vector<char> chunk(perRead * kPersonRecordSize);
    std::string lines(perRead * (kListingLineWidth + 2), ' ');
    for (std::int64_t first = 1; first <= count; first += kRecordsPerRead) {
        const std::int64_t n = std::min(kRecordsPerRead, count - first + 1);
        database.file().readAt(static_cast<std::uint64_t>(first - 1) * kPersonRecordSize,
                               chunk.data(), static_cast<std::size_t>(n) * kPersonRecordSize);
        char* end = lines.data();
        for (std::int64_t i = 0; i < n; ++i) {
            end = putListingLine(chunk.data() + i * kPersonRecordSize, end);
            *end++ = '\r';
            *end++ = '\n';
        }
        report.write(std::string_view(lines.data(), static_cast<std::size_t>(end - lines.data())));
        std::memcpy(current.data(), chunk.data() + (n - 1) * kPersonRecordSize, kPersonRecordSize);
    }

    report.line("");
    report.close();
    database.close();
    return count;
}

}  // namespace raffolo
