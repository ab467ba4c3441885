#pragma once
// A read-only view of a whole open file in memory, for passes over a large
// database that look at a few bytes of each record or gather records in
// another order without copying the file through a buffer first. The view
// follows later writes to the file and stays valid after the File closes.
// Another program may shorten the file meanwhile: the bytes past its new end
// then read as zeros instead of ending the program, and the view says so
// (intact(), checkWhole()), so that nothing read from it after that point is
// shown or written back.

#include <atomic>
#include <cstdint>
#include <memory>

#include "files/file.h"

namespace raffolo {

class FileView {
public:
    // Maps all of `file` (an empty file gives an empty view): `sequential`
    // when it will be read from start to end (loaded at once, with a large
    // read-ahead), else for reads of a few records at scattered places.
    static FileView map(const File& file, bool sequential = true);
    // For a FileSystem: `size` bytes at `data`, kept readable for as long
    // as `keeper` lives (its deleter lets them go).
    // `shortened`, when given, turns true (and stays valid) as keeper does
    // once a read finds the file shorter than the view.
    FileView(const char* data, std::uint64_t size, std::shared_ptr<const void> keeper,
             const std::atomic<bool>* shortened = nullptr)
        : data_(data), size_(size), keeper_(std::move(keeper)), shortened_(shortened) {}
    FileView() = default;
    FileView(FileView&& other) noexcept;
    FileView& operator=(FileView&&) = delete;
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

    const char* data() const { return data_; }
    std::uint64_t size() const { return size_; }

    // The reason given when the file was shortened under a command reading it.
    static constexpr const char* kShortenedReason =
        "It was shortened by another program while it was being read";
    // False once a read met the end of the file shortened under the view:
    // from then on some of what it shows are zeros, not the file's bytes.
    bool intact() const { return shortened_ == nullptr || !shortened_->load(); }
    // Throws a FileError naming `file` (the file viewed) when the view is not
    // intact() or the file is now shorter than the view: what was read is
    // then not what the file holds.
    void checkWhole(const File& file) const;

private:
    const char* data_ = nullptr;
    std::uint64_t size_ = 0;
    std::shared_ptr<const void> keeper_;
    const std::atomic<bool>* shortened_ = nullptr;
};

// Copies `size` bytes at `fromOffset` of `from` to `toOffset` of `to` (two
// files of one FileSystem) inside the system where it can (no trip through
// the program's memory), else through a buffer. A short copy is a failure.
void copyBetween(const File& from, std::uint64_t fromOffset, std::uint64_t size, File& to,
                 std::uint64_t toOffset);

}  // namespace raffolo
