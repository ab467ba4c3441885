#include "reports/reportwriter.h"

#include "files/fileerror.h"

namespace raffolo {

ReportWriter::ReportWriter(FileSystem& files, const std::string& path)
    : file_(files.open(path, File::Mode::Replace)), out_(file_, kBufferSize) {}

void ReportWriter::line(std::string_view text) {
    out_.append(text);
    out_.append("\r\n");
}

void ReportWriter::close() {
    out_.flush();
    file_.close();
}

void refuseCurrentDatabase(FileSystem& files, const std::string& reportPath,
                           const std::string& databasePath) {
    if (databasePath.empty()) return;
    const std::string report = files.absolutePath(reportPath);
    if (report != files.absolutePath(databasePath) && !files.sameFile(reportPath, databasePath))
        return;
    throw FileError("write", report,
                    "It is the current database, which a report never replaces. Choose "
                    "another database first, or move this one to another name");
}

}  // namespace raffolo
