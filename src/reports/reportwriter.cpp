#include "reports/reportwriter.h"

#include "files/fileerror.h"
#include "files/tempname.h"
#include "text/systemtext.h"

namespace raffolo {

ReportWriter::ReportWriter(FileSystem& files, const std::string& path, ReportText given)
    : replacement_(files, path, processTempPath(path)),
      out_(replacement_.temp(), kBufferSize),
      given_(given) {}

void ReportWriter::write(std::string_view text) {
    append(given_ == ReportText::Utf8 ? systemTextFromUtf8(text) : systemTextFromFileText(text));
}

void ReportWriter::line(std::string_view text) {
    write(text);
    append("\r\n");
}

void ReportWriter::append(std::string_view bytes) {
    try {
        out_.append(bytes);
    } catch (const FileError& error) {
        throw replacement_.named(error);
    }
}

void ReportWriter::close() {
    try {
        out_.flush();
    } catch (const FileError& error) {
        throw replacement_.named(error);
    }
    // A report is written afresh each time and never read back: that its
    // folder entry is not yet on the disk is no reason to hold it back.
    static_cast<void>(replacement_.commit());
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
