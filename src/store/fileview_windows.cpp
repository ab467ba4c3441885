// Whole-file views on Windows: a read-only mapping of the file, and copies
// between files through a buffer (Windows has no positioned copy between two
// open handles).

#include "store/fileview.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <vector>

#include "store/faultinjection.h"
#include "store/fileerror.h"

namespace raffolo {

FileView FileView::map(const File& file, bool sequential) {
    if (const int error = faults::next()) throw systemError("read", file.path(), error);
    const std::uint64_t size = file.size();
    if (size == 0) return FileView(nullptr, 0);
    // The mapping object may close at once: the view keeps it alive. Views
    // of a local file see the writes made through its handles.
    const HANDLE mapping = CreateFileMappingW(reinterpret_cast<HANDLE>(file.fd_), nullptr,
                                              PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) throw windowsError("read", file.path(), GetLastError());
    void* data = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    const DWORD error = GetLastError();
    CloseHandle(mapping);
    if (data == nullptr) throw windowsError("read", file.path(), error);
    // Windows reads ahead on its own from the access pattern; `sequential`
    // has no separate hint here.
    static_cast<void>(sequential);
    return FileView(static_cast<const char*>(data), size);
}

FileView::~FileView() {
    if (data_) UnmapViewOfFile(data_);
}

FileView::FileView(FileView&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

void copyBetween(const File& from, std::uint64_t fromOffset, std::uint64_t size, File& to,
                 std::uint64_t toOffset) {
    constexpr std::uint64_t kBlock = std::uint64_t{4} << 20;
    std::vector<char> buffer(static_cast<std::size_t>(std::min(size, kBlock)));
    while (size > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min(size, kBlock));
        if (const int error = faults::next()) throw systemError("write", to.path(), error);
        from.readAt(fromOffset, buffer.data(), want);
        to.writeAt(toOffset, buffer.data(), want);
        fromOffset += want;
        toOffset += want;
        size -= want;
    }
}

}  // namespace raffolo
