/*
 * Maps a File through its backend, moves views, and copies byte ranges between files. copyBetween
 * asks the target's backend for an in-system copy in blocks of up to 1 GiB. When that copies
 * nothing, it moves the bytes through a buffer of at most 4 MiB.
 */
#include "files/fileview.h"

#include <algorithm>
#include <vector>

#include "files/fileerror.h"

namespace raffolo {

FileView FileView::map(const File& file, bool sequential) {
    return file.impl().map(sequential);
}

FileView::FileView(FileView&& other) noexcept
    : data_(other.data_),
      size_(other.size_),
      keeper_(std::move(other.keeper_)),
      shortened_(other.shortened_) {
    // The emptied source then reads as an empty, intact view.
    other.data_ = nullptr;
    other.size_ = 0;
    other.shortened_ = nullptr;
}

void FileView::checkWhole(const File& file) const {
    if (!intact() || file.size() < size_) throw FileError("read", file.path(), kShortenedReason);
}

void copyBetween(const File& from, std::uint64_t fromOffset, std::uint64_t size, File& to,
                 std::uint64_t toOffset) {
    // Blocks the system copies in one call; a buffer takes smaller ones.
    constexpr std::uint64_t kBlock = std::uint64_t{1} << 30;
    constexpr std::uint64_t kBufferBlock = std::uint64_t{4} << 20;
    std::vector<char> buffer;
    while (size > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min(size, kBlock));
        to.checkLength(toOffset, want);
        std::size_t done = 0;
        try {
            done = to.impl().copyFrom(from.impl(), fromOffset, want, toOffset);
        } catch (const FileError&) {
            // The target is told its written end is unknown before the error goes on.
            to.wrote(std::nullopt);
            throw;
        }
        if (done > 0) to.wrote(toOffset + done);
        // Each pass tries the system copy again; with 10 MiB left and no system copy, the buffer
        // moves 4, 4, then 2 MiB.
        if (done == 0) {
            // No copy inside the system here: through a buffer instead.
            done = static_cast<std::size_t>(std::min<std::uint64_t>(want, kBufferBlock));
            buffer.resize(done);
            from.readAt(fromOffset, buffer.data(), done);
            to.writeAt(toOffset, buffer.data(), done);
        }
        fromOffset += done;
        toOffset += done;
        size -= done;
    }
}

}  // namespace raffolo
