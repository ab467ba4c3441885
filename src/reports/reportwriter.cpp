#include "reports/reportwriter.h"

namespace raffolo {

ReportWriter::ReportWriter(const std::string& path)
    : file_(File::open(path, File::Mode::Replace)), out_(file_, kBufferSize) {}

void ReportWriter::line(std::string_view text) {
    out_.append(text);
    out_.append("\r\n");
}

void ReportWriter::close() {
    out_.flush();
    file_.close();
}

}  // namespace raffolo
