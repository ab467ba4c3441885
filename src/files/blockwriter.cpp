#include "files/blockwriter.h"

#include <algorithm>

#include "files/fileerror.h"

namespace raffolo {

namespace {
// Room for a small report or listing at once.
constexpr std::size_t kFirstReserve = 8 << 10;
}  // namespace

BlockWriter::BlockWriter(File& file, std::size_t blockSize, std::uint64_t start,
                         std::uint64_t length)
    : file_(file), blockSize_(blockSize), start_(start), offset_(start), length_(length) {
    // The buffer grows to a block only as far as the output does (or at once
    // to what the caller expects): a small file never costs a whole block.
    pending_.reserve(std::min(blockSize_, kFirstReserve));
}

void BlockWriter::expect(std::uint64_t bytes) {
    pending_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(bytes, blockSize_)));
}

void BlockWriter::append(const char* data, std::size_t size) {
    if (pending_.size() + size > blockSize_) flush();
    // A block or more at once goes straight to the file.
    if (size >= blockSize_) {
        writeBlock(data, size);
        return;
    }
    pending_.append(data, size);
    if (pending_.size() == blockSize_) flush();
}

void BlockWriter::flush() {
    if (pending_.empty()) return;
    try {
        writeBlock(pending_.data(), pending_.size());
    } catch (const FileError&) {
        pending_.clear();
        throw;
    }
    pending_.clear();
}

void BlockWriter::writeBlock(const char* data, std::size_t size) {
    writeOrRestore(file_, offset_, data, size, length_);
    offset_ += size;
    length_ = std::max(length_, offset_);
}

void writeOrRestore(File& file, std::uint64_t offset, const char* data, std::size_t size,
                    std::uint64_t length, const char* old) {
    const std::uint64_t end = offset + size;
    // The bytes this write covers that are already on file.
    const std::size_t overlap =
        offset < length ? static_cast<std::size_t>(std::min(end, length) - offset) : 0;
    if (overlap != size) old = nullptr;
    std::string fromFile;
    if (overlap > 0 && !old) {
        fromFile.resize(overlap);
        file.readAt(offset, fromFile.data(), overlap);
        old = fromFile.data();
    }
    try {
        file.writeAt(offset, data, size);
    } catch (const FileError&) {
        try {
            if (overlap > 0) file.restoreAt(offset, old, overlap);
            if (end > length) file.cutBack(length);
        } catch (const FileError&) {
            // The write's own error is the one worth reporting.
        }
        throw;
    }
}

}  // namespace raffolo
