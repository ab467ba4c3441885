/*
 * Exports a database to an exchange file. It refuses program files and the database itself, then
 * reads whole records in batches of kExportBatchRecords and turns each into a line. The lines are
 * buffered through a BlockWriter into a temporary file, which replaceWholeFile puts in place of
 * the target. The outcome counts lines, keeps the last record read and totals formula-like values.
 */
#include "exchange/exportpeople.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "exchange/columnmap.h"
#include "exchange/exchangeline.h"
#include "files/blockwriter.h"
#include "files/file.h"
#include "files/fileerror.h"
#include "records/programfiles.h"
#include "records/recordfile.h"
#include "files/tempname.h"
#include "files/wholefilereplace.h"

namespace raffolo {

namespace {

// Lines are buffered up to 1 MiB before each write to the temporary file.
constexpr std::size_t kExportBlockBytes = 1 << 20;

}  // namespace

std::string exportTemporaryPath(const std::string& exportPath) {
    return processTempPath(exportPath);
}

ExportOutcome exportPeople(const ExportRequest& request, const Progress& progress) {
    refuseProgramFile(*request.files, request.exportPath, ProgramFileUse::Export);
    if (request.files->sameFile(request.exportPath, request.databasePath))
        throw FileError("write", request.exportPath,
                        "It is the current database; choose another file for the export");
    const ColumnMap columns = assignColumns(request.ticks);
    RecordFile database = openPeople(*request.files, request.databasePath, File::Mode::Read);
    const std::int64_t total = database.wholeRecords();

    ExportOutcome outcome;
    outcome.unconfirmed = replaceWholeFile(
        *request.files, request.exportPath, exportTemporaryPath(request.exportPath),
        [&](File& out) {
            progress.begin(total);
            // Room for one batch, and no more than the file holds.
            std::vector<char> records(
                static_cast<std::size_t>(std::min(kExportBatchRecords, total)) * kPersonRecordSize);
            BlockWriter text(out, kExportBlockBytes);
            std::string line;
            for (std::int64_t first = 1; first <= total; first += kExportBatchRecords) {
                // The last batch takes the remainder: 5000 records give batches starting at 1,
                // 2049 and 4097, the last one reading 904.
                const std::int64_t count = std::min(kExportBatchRecords, total - first + 1);
                // Record k (1-based) starts at byte (k-1) * kPersonRecordSize.
                database.file().readAt(static_cast<std::uint64_t>(first - 1) * kPersonRecordSize,
                                       records.data(),
                                       static_cast<std::size_t>(count) * kPersonRecordSize);
                for (std::int64_t i = 0; i < count; ++i) {
                    std::memcpy(outcome.lastRead.data(), records.data() + i * kPersonRecordSize,
                                kPersonRecordSize);
                    line.clear();
                    appendExchangeLine(line, outcome.lastRead, columns);
                    outcome.formulaLike += formulaLikeValues(outcome.lastRead, columns);
                    text.append(line);
                    // The result of reach is ignored, so a request to stop does not end the
                    // export.
                    progress.reach(outcome.written + i + 1);
                }
                outcome.written += count;
            }
            // Flushing inside the callback makes a failing last write a failure of the
            // replacement, so the target keeps its old content.
            text.flush();
            database.close();
        });
    return outcome;
}

}  // namespace raffolo
