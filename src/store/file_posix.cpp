/*
 * POSIX side of the file layer. Each operation first takes one step of the fault seam, then calls
 * the system and turns a failure into a FileError carrying errno's text. Reads and writes are
 * positioned (pread, pwrite), so they share no file position and their order does not matter.
 * Locks are open-file-description locks on the single byte at kLockOffset. cutBack, unlock,
 * discardFile, writeAll and writeTorn skip the seam here; writeAt, in the shared code, counts
 * before calling writeAll.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>
#include <vector>

#include "store/faultinjection.h"
#include "store/file.h"
#include "store/fileerror.h"

namespace raffolo {

namespace {

// Runs the fault seam for one operation; throws the injected error if any.
void checkFault(const char* operation, const std::string& path) {
    if (const int error = faults::next()) throw systemError(operation, path, error);
}

}  // namespace

File File::open(const std::string& path, Mode mode) {
    // The seam counts before the name is checked, so an empty name still uses up one operation.
    checkFault("open", path);
    int flags = O_CLOEXEC;
    switch (mode) {
        case Mode::Read:
            flags |= O_RDONLY;
            break;
        case Mode::ReadWrite:
            flags |= O_RDWR | O_CREAT;
            break;
        case Mode::ReadWriteExisting:
            flags |= O_RDWR;
            break;
        case Mode::Replace:
            flags |= O_RDWR | O_CREAT | O_TRUNC;
            break;
        case Mode::ReadOrCreate:
            flags |= O_RDONLY | O_CREAT;
            break;
        case Mode::CreateNew:
            flags |= O_RDWR | O_CREAT | O_EXCL;
            break;
    }
    if (path.empty()) throw FileError("open", path, "No file name was given");
    // The process umask still trims 0666 for a newly created file.
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        // Only CreateNew's EEXIST is reported with the verb "create" and kExistsReason, so callers
        // can tell an existing file apart from other failures.
        if (mode == Mode::CreateNew && errno == EEXIST)
            throw FileError("create", path, kExistsReason);
        throw systemError("open", path, errno);
    }
    struct stat info {};
    // Opening a folder read-only succeeds, so a folder is refused here with EISDIR. If fstat
    // itself fails, the open stands.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        throw systemError("open", path, EISDIR);
    }
    return File(fd, path);
}

File::~File() {
    if (fd_ >= 0) ::close(fd_);
}

// The moved-from File is left at -1, so its destructor closes nothing.
File::File(File&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // The handle this File already held is closed before it takes the other's.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

std::uint64_t File::size() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) throw systemError("read the size of", path_, errno);
    return static_cast<std::uint64_t>(info.st_size);
}

std::size_t File::readSomeAt(std::uint64_t offset, char* buffer, std::size_t size) const {
    checkFault("read", path_);
    for (;;) {
        // Retried on EINTR. A return of 0 means the end of the file, which readAt turns into an
        // error.
        const ssize_t got = ::pread(fd_, buffer, size, static_cast<off_t>(offset));
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw systemError("read", path_, errno);
    }
}

void File::writeTorn(std::uint64_t offset, const char* data, std::size_t size) noexcept {
    // Writes the first size/2 bytes and ignores the result: 10 bytes put 5 at offset, while 0 or 1
    // bytes put nothing.
    if (size < 2) return;
    [[maybe_unused]] const ssize_t partial =
        ::pwrite(fd_, data, size / 2, static_cast<off_t>(offset));
}

void File::writeAll(std::uint64_t offset, const char* data, std::size_t size) {
    std::size_t done = 0;
    // pwrite may take less than asked, so the loop continues from where the last call stopped.
    while (done < size) {
        const ssize_t put =
            ::pwrite(fd_, data + done, size - done, static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR) continue;
            throw systemError("write", path_, errno);
        }
        // A write taking no bytes is reported as a full disk rather than retried forever.
        if (put == 0) throw systemError("write", path_, ENOSPC);
        done += static_cast<std::size_t>(put);
    }
}

void File::truncate(std::uint64_t size) {
    checkFault("truncate", path_);
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        throw systemError("truncate", path_, errno);
}

void File::cutBack(std::uint64_t size) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        throw systemError("truncate", path_, errno);
}

void File::sync() {
    checkFault("flush", path_);
    if (::fsync(fd_) != 0) throw systemError("flush", path_, errno);
}

void File::close() {
    if (fd_ < 0) return;
    const int fd = fd_;
    // The handle is marked closed before any throw, so a failed close never leads the destructor
    // to close it again.
    fd_ = -1;
    // An injected failure still closes the real descriptor before throwing.
    if (const int error = faults::next()) {
        ::close(fd);
        throw systemError("close", path_, error);
    }
    // EINTR from close is not reported as a failure.
    if (::close(fd) != 0 && errno != EINTR) throw systemError("close", path_, errno);
}

// Open-file-description locks (Linux): unlike classic record locks they
// belong to the descriptor they were taken through, so the program's habit of
// opening and closing the same file in every command does not drop them.
namespace {

// F_OFD_SETLK does not wait. On failure it returns false and leaves errno for tryLock to inspect.
bool setLock(int fd, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(File::kLockOffset);
    range.l_len = 1;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return true;
        if (errno == EINTR) continue;
        return false;
    }
}

}  // namespace

bool File::tryLock(LockKind kind) {
    checkFault("lock", path_);
    if (setLock(fd_, kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK)) return true;
    // EAGAIN and EACCES mean another handle holds a conflicting lock; any other error throws.
    if (errno == EAGAIN || errno == EACCES) return false;
    throw systemError("lock", path_, errno);
}

void File::unlock() noexcept {
    // The result is ignored, so unlock never throws.
    if (fd_ >= 0) setLock(fd_, F_UNLCK);
}

bool File::isAt(const std::string& path) const {
    struct stat open {};
    struct stat named {};
    // Same device and same inode means the open handle and the path are one file.
    return ::fstat(fd_, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void File::takeAccessOf(const std::string& path) {
    struct stat old {};
    // When `path` is missing, nothing is counted by the seam and nothing changes.
    if (::stat(path.c_str(), &old) != 0) return;
    checkFault("set the permissions of", path_);
    // The owner first: changing it clears the set-user and set-group bits,
    // which the permissions then put back. Only the superuser may give a
    // file away; others keep at least the group where they may.
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
        // When fchown fails, only the group is tried, leaving the owner as is; this result is
        // ignored.
        [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
    }
    // The mask 07777 keeps the permission bits and the set-user, set-group and sticky bits, and
    // drops the file-type bits.
    if (::fchmod(fd_, old.st_mode & 07777) != 0)
        throw systemError("set the permissions of", path_, errno);
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void removeFile(const std::string& path, bool missingOk) {
    checkFault("remove", path);
    if (::unlink(path.c_str()) != 0) {
        if (missingOk && errno == ENOENT) return;
        throw systemError("remove", path, errno);
    }
}

void discardFile(const std::string& path) noexcept {
    ::unlink(path.c_str());
}

void checkWritable(const std::string& path) {
    checkFault("open", path);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return;
        throw systemError("write", path, errno);
    }
    // A pipe or a device would be swapped for a plain file, not written.
    if (!S_ISREG(info.st_mode)) throw FileError("write", path, "It is not an ordinary file");
    // Opened write-only and closed at once, without writing, to learn whether writing would be
    // refused.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw systemError("write", path, errno);
    ::close(fd);
}

std::string followLinks(const std::string& path) {
    std::string current = path;
    // After 40 links it gives up with ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        // One byte beyond the link's length, or 256 bytes when lstat reports a size of 0, so that
        // a full buffer reveals a truncated target.
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) +
                                 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) throw systemError("follow the link", current, errno);
        // A target that fills the buffer may be cut short, so the same link is read again. This
        // retry counts as a hop.
        if (static_cast<std::size_t>(length) == target.size()) continue;  // grew meanwhile
        const std::string next(target.data(), static_cast<std::size_t>(length));
        // A relative target is taken from the folder of the link: "a/l" pointing to "x" gives a/x.
        current = !next.empty() && next.front() == '/' ? next : joinPath(folderOf(current), next);
    }
    throw systemError("follow the link", path, ELOOP);
}

void renameFile(const std::string& from, const std::string& to) {
    checkFault("rename", from);
    if (::rename(from.c_str(), to.c_str()) != 0) throw systemError("rename", from, errno);
}

void syncFolder(const std::string& folder) {
    checkFault("flush", folder);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw systemError("open", folder, errno);
    const int result = ::fsync(fd);
    // errno is saved before close can change it.
    const int error = errno;
    ::close(fd);
    // EINVAL, which fsync gives for a handle that cannot be flushed, is not treated as a failure.
    if (result != 0 && error != EINVAL) throw systemError("flush", folder, error);
}

std::string workingDirectory() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) throw systemError("find the working folder", ".", errno);
        // The buffer doubles on ERANGE: 4096, then 8192, and so on.
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

std::string absolutePath(const std::string& path) {
    // Only a path starting with '/' counts as already absolute.
    if (!path.empty() && path.front() == '/') return path;
    return joinPath(workingDirectory(), path);
}

}  // namespace raffolo
