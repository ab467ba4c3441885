#pragma once
// The file layer: every open, read, write, flush, rename and remove of the
// program goes through here. Each call checks its result (short reads and
// writes included) and throws FileError naming the file and the reason.
// Paths are UTF-8 on Windows (file_windows.cpp) and the system's bytes
// elsewhere (file_posix.cpp).

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace raffolo {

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

    File() = default;
    static File open(const std::string& path, Mode mode);
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    const std::string& path() const { return path_; }
    bool isOpen() const { return fd_ >= 0; }
    std::uint64_t size() const;

    // Reads exactly `size` bytes at `offset`; fails on a short read.
    void readAt(std::uint64_t offset, char* buffer, std::size_t size) const;
    // Reads up to `size` bytes at `offset`; returns how many (0 at the end).
    std::size_t readSomeAt(std::uint64_t offset, char* buffer, std::size_t size) const;
    // Writes all `size` bytes at `offset`; a short write is a failure.
    void writeAt(std::uint64_t offset, const char* data, std::size_t size);
    void truncate(std::uint64_t size);
    // Cuts the file back to `size` after a failed append. Shrinking needs no
    // space, so the test seam leaves this repair step alone.
    void cutBack(std::uint64_t size);
    // Puts back bytes that a failed write overwrote, as they were read before
    // it. A repair step like cutBack: the test seam leaves it alone.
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

    // Gives this file the permissions of the existing file `path`, and its
    // owner where the system allows; nothing when `path` does not exist.
    void takeAccessOf(const std::string& path);

private:
    // Bulk access for the whole-file passes (fileview.h).
    friend class FileView;
    friend void copyBetween(const File& from, std::uint64_t fromOffset, std::uint64_t size,
                            File& to, std::uint64_t toOffset);
    File(std::intptr_t fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    void writeAll(std::uint64_t offset, const char* data, std::size_t size);
    // Writes what it can of the first half of `data` and says nothing of how
    // it went: the part a full disk may take before a write fails.
    void writeTorn(std::uint64_t offset, const char* data, std::size_t size) noexcept;
    // The system's handle: a file descriptor, or a Windows HANDLE; -1 when
    // closed (INVALID_HANDLE_VALUE on Windows).
    std::intptr_t fd_ = -1;
    std::string path_;
};

bool fileExists(const std::string& path);
// True when both paths exist and name the same file (links included).
bool sameFile(const std::string& a, const std::string& b);
// Removes `path`; a missing file is no error when `missingOk`.
void removeFile(const std::string& path, bool missingOk = false);
// Removes a temporary file after a failure, as far as it can; never throws.
// A clean-up step like File::cutBack: the test seam leaves it alone.
void discardFile(const std::string& path) noexcept;
// Throws the FileError that opening the existing file `path` for writing
// would give (no permission, a read-only medium, not a plain file); opens it
// without changing it. A missing file passes.
void checkWritable(const std::string& path);
// The file `path` names once every symbolic link on the way is followed
// (`path` itself when it is no link); the file need not exist.
std::string followLinks(const std::string& path);
// Renames `from` over `to` in one step (both in the same folder).
void renameFile(const std::string& from, const std::string& to);
// Flushes a folder's entries (after a rename into it) to the disk.
void syncFolder(const std::string& folder);
// Flushes the entry of `path` in its folder (after a rename) to the disk; a
// failure names `path`, the file whose replacement is not yet durable.
void syncFolderOf(const std::string& path);
// The folder part of `path` ("." when it has none).
std::string folderOf(const std::string& path);
// The name part of `path`: all of it when it has no folder part.
std::string fileNameOf(const std::string& path);
// `folder` joined with `name` by the platform's separator.
std::string joinPath(const std::string& folder, const std::string& name);
// The current working directory.
std::string workingDirectory();
// `path` as a full path: a relative one is taken from the working directory.
std::string absolutePath(const std::string& path);

}  // namespace raffolo
