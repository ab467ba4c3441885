#pragma once
// Sequential writing to a File through one memory buffer, so a report of a
// million lines costs a few hundred writes rather than a million.

#include <string>
#include <string_view>

#include "store/filesystem.h"

namespace raffolo {

class BufferedWriter {
public:
    // Creates or empties the file at `path`.
    BufferedWriter(FileSystem& files, const std::string& path);

    void write(std::string_view text);
    // `text` followed by a carriage return and a line feed.
    void line(std::string_view text);
    // Writes what is buffered and closes the file; failures are FileErrors.
    void close();

private:
    void flush();

    static constexpr std::size_t kBufferSize = 1 << 16;
    File file_;
    std::string buffer_;
    std::uint64_t written_ = 0;
};

}  // namespace raffolo
