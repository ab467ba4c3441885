/*
 * Maps a whole file read-only with mmap for bulk reading. Copies byte ranges between files with
 * copy_file_range, falling back to a buffered read and write when the system cannot copy between
 * the two. The fault seam counts once per mapping and once per block copied.
 */
#include "store/fileview.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "store/faultinjection.h"
#include "store/fileerror.h"

namespace raffolo {

FileView FileView::map(const File& file, bool sequential) {
    if (const int error = faults::next()) throw systemError("read", file.path(), error);
    const std::uint64_t size = file.size();
    // mmap refuses a length of zero, so an empty file gets an empty view with no mapping.
    if (size == 0) return FileView(nullptr, 0);
    void* data =
        ::mmap(nullptr, size, PROT_READ, MAP_SHARED | (sequential ? MAP_POPULATE : 0), file.fd_, 0);
    if (data == MAP_FAILED) throw systemError("read", file.path(), errno);
    ::madvise(data, size, sequential ? MADV_SEQUENTIAL : MADV_RANDOM);
    return FileView(static_cast<const char*>(data), size);
}

FileView::~FileView() {
    if (data_) ::munmap(const_cast<char*>(data_), size_);
}

FileView::FileView(FileView&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

void copyBetween(const File& from, std::uint64_t fromOffset, std::uint64_t size, File& to,
                 std::uint64_t toOffset) {
    // Each call moves at most 1 GiB.
    constexpr std::uint64_t kBlock = std::uint64_t{1} << 30;
    while (size > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min(size, kBlock));
        if (const int error = faults::next()) throw systemError("write", to.path(), error);
        auto in = static_cast<loff_t>(fromOffset);
        auto out = static_cast<loff_t>(toOffset);
        // copy_file_range advances only the local copies `in` and `out`, so the offsets are
        // advanced by hand below.
        const ssize_t done = ::copy_file_range(from.fd_, &in, to.fd_, &out, want, 0);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0 &&
            (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            // No copy inside the system here: through a buffer instead.
            std::vector<char> buffer(want);
            // In the fallback the whole `want` moves through the buffer, after which the common
            // step below advances past it.
            from.readAt(fromOffset, buffer.data(), want);
            to.writeAt(toOffset, buffer.data(), want);
        } else if (done < 0) {
            throw systemError("write", to.path(), errno);
        } else if (done == 0) {
            throw FileError("read", from.path(), "The file ended before the copy did");
        } else if (static_cast<std::size_t>(done) < want) {
            fromOffset += static_cast<std::uint64_t>(done);
            toOffset += static_cast<std::uint64_t>(done);
            size -= static_cast<std::uint64_t>(done);
            continue;
        }
        fromOffset += want;
        toOffset += want;
        size -= want;
    }
}

}  // namespace raffolo
