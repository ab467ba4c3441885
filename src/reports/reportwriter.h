#pragma once
// A report file, written line by line through one buffer (so a report of a
// million lines costs a few hundred writes) into a new file that takes the
// old one's place whole when it is closed (wholefilereplace.h). The report
// holds its text in the system's encoding (text/systemtext.h), for the text
// editor that shows it.

#include <string>
#include <string_view>

#include "files/blockwriter.h"
#include "files/filesystem.h"
#include "files/wholefilereplace.h"

namespace raffolo {

// What the text a report is given is in.
enum class ReportText { FileCodePage, Utf8 };

class ReportWriter {
public:
    // Starts the new content of the file at `path`; the file itself is
    // left as it is until close().
    ReportWriter(FileSystem& files, const std::string& path,
                 ReportText given = ReportText::FileCodePage);
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    void write(std::string_view text);
    // `text` followed by a carriage return and a line feed.
    void line(std::string_view text);
    // Writes what is buffered and puts the report in place; failures are
    // FileErrors, and leave the old file as it was.
    void close();

private:
    // Bytes as they go to the file; a failure names the report, not its
    // temporary file.
    void append(std::string_view bytes);
    static constexpr std::size_t kBufferSize = 1 << 16;
    WholeFileReplacement replacement_;
    BlockWriter out_;
    ReportText given_;
};

// Refuses, with a FileError naming the report, to write the report
// `reportPath` over `databasePath`, the current database (the same file by
// any name or link); an empty `databasePath` is none.
void refuseCurrentDatabase(FileSystem& files, const std::string& reportPath,
                           const std::string& databasePath);

}  // namespace raffolo
