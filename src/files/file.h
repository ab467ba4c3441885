#pragma once
// An open file: every read, write, flush and lock of the program goes through
// a File, which a FileSystem (filesystem.h) opens. Each call checks its result
// (short reads and writes included) and throws FileError naming the file and
// the reason. The path functions of filepath.h come along.
//
// A File keeps the length its holder last saw (through size() or its own
// writes), and no write goes to a file whose length another program has
// changed since: a write past the end of a file cut short meanwhile would
// lengthen it again with zeros, and one into a file grown meanwhile would
// overwrite what the other program put there. A write lengthens the file
// only as an append at the end its holder knows.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/filepath.h"

namespace raffolo {

class FileView;
class OpenFile;

// Which file a handle or a path leads to, however it is reached (links
// included): the device and file number on POSIX systems, the volume serial
// number and file index on Windows. Two equal identities are one file.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class File {
public:
    enum class Mode {
        Read,               // existing file, read only
        ReadWrite,          // created empty when missing
        ReadWriteExisting,  // must exist
        Replace,            // created, or emptied when it exists
        ReadOrCreate,       // read only; created empty when missing (so a
                            // file on a read-only medium can still be read)
        CreateNew,          // read and write; must not exist yet (when it
                            // does, the FileError's reason is kExistsReason)
        CreatePrivate,      // as CreateNew, for a secret: only its owner
                            // (and on Windows the system) may open it
    };

    // Locks between copies of the program (advisory). A lock belongs to the
    // File it was taken through and lasts until unlock() or that File's
    // close, however many other handles on the same file open and close
    // meanwhile. It covers the one byte at kLockOffset, far past any data, so
    // it never stops this or another copy reading or writing the content.
    // An exclusive lock needs a handle open for writing. The whole-file
    // replacement renames a new file over one whose lock handle stays open,
    // so every handle must allow that (FILE_SHARE_DELETE on Windows).
    enum class LockKind { Shared, Exclusive };
    static constexpr std::uint64_t kLockOffset = std::uint64_t{1} << 62;
    // The reason given when another copy holds a lock a command needs.
    static constexpr const char* kInUseReason = "It is in use by another copy of Raffolo";
    // The reason given when a file opened with CreateNew is already there.
    static constexpr const char* kExistsReason = "It already exists";
    // The reasons a write is refused when the file's length changed under it.
    static constexpr const char* kShortenedReason =
        "It was shortened by another program while it was being written, so nothing more was "
        "written to it";
    static constexpr const char* kLengthenedReason =
        "It was lengthened by another program while it was being written, so nothing more was "
        "written to it";

    File() = default;
    // Takes over a file a FileSystem has opened at `path`.
    File(std::unique_ptr<OpenFile> open, std::string path);
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    const std::string& path() const { return path_; }
    bool isOpen() const { return open_ != nullptr; }
    // The file's length now; the holder has seen it from here on.
    std::uint64_t size() const;

    // Reads exactly `size` bytes at `offset`; fails on a short read.
    void readAt(std::uint64_t offset, char* buffer, std::size_t size) const;
    // Reads up to `size` bytes at `offset`; returns how many (0 at the end).
    std::size_t readSomeAt(std::uint64_t offset, char* buffer, std::size_t size) const;
    // Writes all `size` bytes at `offset`; a short write is a failure. Refused
    // (kShortenedReason, kLengthenedReason) when the file is no longer the
    // length last seen, and when it would leave a gap past the end.
    void writeAt(std::uint64_t offset, const char* data, std::size_t size);
    // Cuts the file back to `size` after a failed append; a file already
    // shorter (cut by another program) is left as it is, never lengthened.
    // Shrinking needs no space, so the test seam leaves this repair step alone.
    void cutBack(std::uint64_t size);
    // Puts back bytes that a failed write overwrote, as they were read before
    // it; what now lies past the end is not put back, so the file never
    // grows. A repair step like cutBack: the test seam leaves it alone.
    void restoreAt(std::uint64_t offset, const char* data, std::size_t size);
    // Flushes the file's data to the disk.
    void sync();
    // Closes and reports a failing close; the destructor closes silently.
    void close();

    // Takes the lock without waiting; false when another copy holds a
    // conflicting one. Other failures (no locks on this file system) throw.
    bool tryLock(LockKind kind);
    // Tries for up to `patience`; false when another copy still holds it.
    bool lockWithin(LockKind kind, std::chrono::milliseconds patience);
    // Lets the lock go; never throws (a release step, left alone by the seam).
    void unlock() noexcept;
    // True when `path` still names the file open here, not one renamed over
    // it since (checked after taking a lock on a file that may be replaced).
    bool isAt(const std::string& path) const;
    // The identity of the file open here.
    FileIdentity identity() const;

    // Gives this file the permissions of the existing file `path`, and its
    // owner where the system allows; nothing when `path` does not exist.
    void takeAccessOf(const std::string& path);

private:
    // Bulk access for the whole-file passes (fileview.h).
    friend class FileView;
    friend void copyBetween(const File& from, std::uint64_t fromOffset, std::uint64_t size,
                            File& to, std::uint64_t toOffset);
    OpenFile& impl() const;
    // Refuses a write of `size` bytes at `offset` that the length rule forbids.
    void checkLength(std::uint64_t offset, std::uint64_t size) const;
    // After a write that reached `end`, or failed (no value): the length now.
    void wrote(std::optional<std::uint64_t> end);
    std::unique_ptr<OpenFile> open_;
    std::string path_;
    mutable std::optional<std::uint64_t> seenLength_;
};

// What a FileSystem implements for each file it opens; File is its handle.
// Failures throw FileError naming path(). The destructor closes silently,
// letting go of any lock.
class OpenFile {
public:
    explicit OpenFile(std::string path) : path_(std::move(path)) {}
    virtual ~OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    const std::string& path() const { return path_; }

    virtual std::uint64_t size() const = 0;
    virtual std::size_t readSomeAt(std::uint64_t offset, char* buffer, std::size_t size) const = 0;
    // Writes all of `data`; a short write is a failure.
    virtual void writeAt(std::uint64_t offset, const char* data, std::size_t size) = 0;
    // writeAt as a repair step (File::restoreAt), which a wrapper leaves alone.
    virtual void restoreAt(std::uint64_t offset, const char* data, std::size_t size) {
        writeAt(offset, data, size);
    }
    virtual void cutBack(std::uint64_t size) = 0;
    virtual void sync() = 0;
    // Closes and reports a failing close; later calls find the file closed.
    virtual void close() = 0;
    virtual bool tryLock(File::LockKind kind) = 0;
    virtual void unlock() noexcept = 0;
    virtual bool isAt(const std::string& path) const = 0;
    virtual FileIdentity identity() const = 0;
    virtual void takeAccessOf(const std::string& path) = 0;
    // The whole file as FileView::map gives it.
    virtual FileView map(bool sequential) const = 0;
    // Copies up to `size` bytes at `fromOffset` of `from` (a file of the
    // same FileSystem) to `toOffset` here without a trip through the
    // program's memory; returns how many, or 0 when it cannot, and the
    // caller then copies through a buffer.
    virtual std::size_t copyFrom(const OpenFile& from, std::uint64_t fromOffset, std::size_t size,
                                 std::uint64_t toOffset) = 0;

private:
    std::string path_;
};

}  // namespace raffolo
