#pragma once
// Sequential appends to an open File through one buffer, written with
// File::writeAt in large blocks; the caller flushes (and syncs) at the end.
// A write that fails leaves the file as it was before that write.

#include <cstdint>
#include <string>
#include <string_view>

#include "files/file.h"

namespace raffolo {

class BlockWriter {
public:
    static constexpr std::size_t kDefaultBlockSize = 8 << 20;

    // Appends at `start` on in `file`, which is `length` bytes long (both 0
    // for a new file). Pending bytes are written as soon as they fill a
    // block, or before an append that would overfill it; an append of a
    // block or more is written at once.
    explicit BlockWriter(File& file, std::size_t blockSize = kDefaultBlockSize,
                         std::uint64_t start = 0, std::uint64_t length = 0);
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // Makes room at once for `bytes` more (up to a block), for a caller that
    // knows how much it will append: the buffer then never grows by copying.
    void expect(std::uint64_t bytes);
    void append(const char* data, std::size_t size);
    void append(std::string_view text) { append(text.data(), text.size()); }
    // Writes what is pending. A failure drops it, leaves the file as it was
    // before this write (writeOrRestore) and is thrown on.
    void flush();

    // The bytes appended so far and written to the file (pending ones not).
    std::uint64_t written() const { return offset_ - start_; }

private:
    void writeBlock(const char* data, std::size_t size);

    File& file_;
    std::size_t blockSize_;
    std::uint64_t start_;
    std::uint64_t offset_;  // where the pending bytes go
    std::uint64_t length_;  // the file's length as far as this writer knows
    std::string pending_;
};

// Writes `size` bytes at `offset` of `file`, which is `length` bytes long. A
// write that fails part-way puts back the bytes it covered, read before it,
// and cuts the file back to `length`, so the file never holds a record half
// old and half new; the write's own FileError is thrown on. `old`, when the
// caller holds them, are the `size` bytes now at `offset` of a write that
// lies wholly inside the file, which spares reading them.
void writeOrRestore(File& file, std::uint64_t offset, const char* data, std::size_t size,
                    std::uint64_t length, const char* old = nullptr);

}  // namespace raffolo
