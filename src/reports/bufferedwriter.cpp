/*
 * Collects text in a 64 KiB buffer and writes it at the running offset written_, so the file is
 * filled in order from its first byte.
 */
#include "reports/bufferedwriter.h"

namespace raffolo {

BufferedWriter::BufferedWriter(FileSystem& files, const std::string& path)
    : file_(files.open(path, File::Mode::Replace)) {
    buffer_.reserve(kBufferSize);
}

void BufferedWriter::write(std::string_view text) {
    // Flushing first keeps buffered text ahead of the new text. Text the size of the buffer or
    // larger then goes straight to the file.
    if (buffer_.size() + text.size() > kBufferSize) flush();
    if (text.size() >= kBufferSize) {
        file_.writeAt(written_, text.data(), text.size());
        written_ += text.size();
        return;
    }
    buffer_.append(text);
}

void BufferedWriter::line(std::string_view text) {
    write(text);
    write("\r\n");
}

void BufferedWriter::flush() {
    if (buffer_.empty()) return;
    file_.writeAt(written_, buffer_.data(), buffer_.size());
    written_ += buffer_.size();
    buffer_.clear();
}

void BufferedWriter::close() {
    flush();
    file_.close();
}

}  // namespace raffolo
