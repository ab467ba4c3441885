#pragma once
// Export: writes the chosen fields of every whole record of a database, in
// record order (omitted people too), one exchange line each. The file is
// replaced whole (wholefilereplace.h): the target holds either its old
// content or the complete new one, keeps its permissions, stays a link when
// it is one (a link of the user's own or of its folder's owner; another's is
// refused), and is refused when it could not be written or no temporary file
// can be made beside it. The database and the program's own files
// (records/programfiles.h) are refused as the file to export to. Failures
// are FileErrors; the temporary file is then removed.

#include <cstdint>
#include <optional>
#include <string>

#include "exchange/exchangefields.h"
#include "files/progress.h"
#include "files/changeoutcome.h"
#include "files/fileerror.h"
#include "files/filesystem.h"
#include "records/personrecord.h"

namespace raffolo {

struct ExportRequest {
    std::string databasePath;
    std::string exportPath;  // as typed
    ExchangeTicks ticks{};   // at least one ticked
    FileSystem* files = &systemFiles();
};

struct ExportOutcome : ChangeOutcome {
    std::int64_t written = 0;  // lines written
    PersonRecord lastRead;     // the last record read, if any
    // Values written that begin with = + - or @ (exchangeline.h); the
    // bytes are written as they are.
    std::int64_t formulaLike = 0;
};

inline constexpr std::int64_t kExportBatchRecords = 2048;

ExportOutcome exportPeople(const ExportRequest& request, const Progress& progress = {});

// The temporary name the export writes `exportPath` under.
std::string exportTemporaryPath(const std::string& exportPath);

}  // namespace raffolo
