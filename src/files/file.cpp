// The handle every command holds: whole reads built on partial ones, and
// waiting for a lock; the rest goes to the FileSystem's open file.

#include "files/file.h"

#include <algorithm>
#include <thread>

#include "files/fileerror.h"

namespace raffolo {

File::File(std::unique_ptr<OpenFile> open, std::string path)
    : open_(std::move(open)), path_(std::move(path)) {}

File::~File() = default;
File::File(File&& other) noexcept = default;
File& File::operator=(File&& other) noexcept = default;

OpenFile& File::impl() const {
    if (!open_) throw FileError("use", path_, "The file is not open");
    return *open_;
}

std::uint64_t File::size() const {
    seenLength_ = impl().size();
    return *seenLength_;
}

std::size_t File::readSomeAt(std::uint64_t offset, char* buffer, std::size_t size) const {
    return impl().readSomeAt(offset, buffer, size);
}

void File::readAt(std::uint64_t offset, char* buffer, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        const std::size_t got = readSomeAt(offset + done, buffer + done, size - done);
        if (got == 0) throw FileError("read", path_, "The file ended before the record did");
        done += got;
    }
}

void File::checkLength(std::uint64_t offset, std::uint64_t size) const {
    // One look at the length per write: a file cut short between that look
    // and the write is the only case left, for a moment instead of a command.
    const std::uint64_t now = impl().size();
    if (!seenLength_) seenLength_ = now;
    if (now < *seenLength_) throw FileError("write", path_, kShortenedReason);
    if (now > *seenLength_) throw FileError("write", path_, kLengthenedReason);
    if (offset > now && size > 0)
        throw FileError("write", path_,
                        "The write would begin past its end and leave a gap of zeros in it");
}

void File::wrote(std::optional<std::uint64_t> end) {
    if (end) {
        seenLength_ = std::max(seenLength_.value_or(0), *end);
        return;
    }
    // A failed write may have lengthened the file part-way.
    try {
        seenLength_ = impl().size();
    } catch (const FileError&) {
        seenLength_.reset();
    }
}

void File::writeAt(std::uint64_t offset, const char* data, std::size_t size) {
    checkLength(offset, size);
    try {
        impl().writeAt(offset, data, size);
    } catch (const FileError&) {
        wrote(std::nullopt);
        throw;
    }
    wrote(offset + size);
}

void File::restoreAt(std::uint64_t offset, const char* data, std::size_t size) {
    const std::uint64_t now = impl().size();
    if (offset >= now) return;
    impl().restoreAt(offset, data,
                     static_cast<std::size_t>(std::min<std::uint64_t>(size, now - offset)));
}

void File::cutBack(std::uint64_t size) {
    if (impl().size() > size) impl().cutBack(size);
    seenLength_ = impl().size();
}

void File::sync() {
    impl().sync();
}

void File::close() {
    if (!open_) return;
    // Closed even when the close fails: the handle is gone either way.
    const std::unique_ptr<OpenFile> open = std::move(open_);
    open->close();
}

bool File::tryLock(LockKind kind) {
    return impl().tryLock(kind);
}

bool File::lockWithin(LockKind kind, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // Short pauses: the holder may let go for moments only (a pick between
    // two draws), and a waiter that sleeps long would keep missing them.
    auto pause = std::chrono::milliseconds(1);
    while (!tryLock(kind)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(5));
    }
    return true;
}

void File::unlock() noexcept {
    if (open_) open_->unlock();
}

bool File::isAt(const std::string& path) const {
    return open_ && open_->isAt(path);
}

FileIdentity File::identity() const {
    return impl().identity();
}

void File::takeAccessOf(const std::string& path) {
    impl().takeAccessOf(path);
}

}  // namespace raffolo
