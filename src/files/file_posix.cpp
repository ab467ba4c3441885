// The file layer on POSIX systems: descriptors, positioned reads and writes,
// open-file-description locks, mapped views and copies inside the kernel.

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "files/fileerror.h"
#include "files/filesystem.h"
#include "files/fileview.h"
#include "files/tempname.h"

namespace raffolo {

namespace {

// Open-file-description locks (Linux): unlike classic record locks they
// belong to the descriptor they were taken through, so the program's habit of
// opening and closing the same file in every command does not drop them.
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

// Mapped views guarded against a file shortened under them: reading a page
// past the new end of a mapped file raises SIGBUS, which would end the
// program. The handler puts zero pages in place of the rest of the view
// and marks it; the read then goes on and the command checks the mark
// before it uses what it read (FileView::checkWhole). A fault anywhere else
// gets the action that was there before.
struct MappedRange {
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> start{0};  // 0 while not guarded
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> shortened{false};
};
constexpr std::size_t kGuardedRanges = 64;
MappedRange guardedRanges[kGuardedRanges];
struct sigaction faultBefore {};
std::uintptr_t pageBytes = 4096;

void onBusFault(int, siginfo_t* info, void*) {
    const int savedErrno = errno;
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (MappedRange& range : guardedRanges) {
        const std::uintptr_t start = range.start.load();
        if (start == 0 || at < start || at >= range.end.load()) continue;
        const std::uintptr_t from = at / pageBytes * pageBytes;
        range.shortened.store(true);
        if (::mmap(reinterpret_cast<void*>(from), range.end.load() - from, PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            errno = savedErrno;
            return;
        }
        break;
    }
    // Not a guarded view: the fault comes again under the earlier action.
    ::sigaction(SIGBUS, &faultBefore, nullptr);
    errno = savedErrno;
}

// A slot guarding `length` bytes mapped at `data`; null when all are taken.
MappedRange* guardRange(const void* data, std::uint64_t length) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        pageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = onBusFault;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &faultBefore);
    });
    for (MappedRange& range : guardedRanges) {
        if (range.taken.exchange(true)) continue;
        const auto start = reinterpret_cast<std::uintptr_t>(data);
        range.shortened.store(false);
        range.end.store((start + length + pageBytes - 1) / pageBytes * pageBytes);
        range.start.store(start);
        return &range;
    }
    return nullptr;
}

// Why a file of this kind cannot serve as one of the program's files: they
// are all files of records or lines, which only an ordinary file keeps.
std::string notOrdinaryReason(mode_t mode) {
    if (S_ISFIFO(mode)) return "It is a pipe (FIFO), not an ordinary file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "It is a device, not an ordinary file";
    if (S_ISSOCK(mode)) return "It is a socket, not an ordinary file";
    return "It is not an ordinary file";
}

FileIdentity identityFrom(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

class PosixFile final : public OpenFile {
public:
    PosixFile(int fd, std::string path) : OpenFile(std::move(path)), fd_(fd) {}
    ~PosixFile() override {
        if (fd_ >= 0) ::close(fd_);
    }

    // The end as a seek finds it: the same length as fstat() gives, for a
    // fraction of its cost, which counts now that every write asks for it.
    // Reads and writes name their offsets, so the seek moves nothing they use.
    std::uint64_t size() const override {
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        if (end < 0) throw systemError("read the size of", path(), errno);
        return static_cast<std::uint64_t>(end);
    }

    std::size_t readSomeAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
        for (;;) {
            const ssize_t got = ::pread(fd_, buffer, size, static_cast<off_t>(offset));
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) throw systemError("read", path(), errno);
        }
    }

    void writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t put =
                ::pwrite(fd_, data + done, size - done, static_cast<off_t>(offset + done));
            if (put < 0) {
                if (errno == EINTR) continue;
                throw systemError("write", path(), errno);
            }
            if (put == 0) throw systemError("write", path(), ENOSPC);
            done += static_cast<std::size_t>(put);
        }
    }

    void cutBack(std::uint64_t size) override {
        if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
            throw systemError("truncate", path(), errno);
    }

    void sync() override {
        if (::fsync(fd_) != 0) throw systemError("flush", path(), errno);
    }

    void close() override {
        if (fd_ < 0) return;
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) throw systemError("close", path(), errno);
    }

    bool tryLock(File::LockKind kind) override {
        if (setLock(fd_, kind == File::LockKind::Exclusive ? F_WRLCK : F_RDLCK)) return true;
        if (errno == EAGAIN || errno == EACCES) return false;
        throw systemError("lock", path(), errno);
    }

    void unlock() noexcept override {
        if (fd_ >= 0) setLock(fd_, F_UNLCK);
    }

    bool isAt(const std::string& other) const override {
        struct stat open {};
        struct stat named {};
        return ::fstat(fd_, &open) == 0 && ::stat(other.c_str(), &named) == 0 &&
               open.st_dev == named.st_dev && open.st_ino == named.st_ino;
    }

    FileIdentity identity() const override {
        struct stat info {};
        if (::fstat(fd_, &info) != 0) throw systemError("read the identity of", path(), errno);
        return identityFrom(info);
    }

    void takeAccessOf(const std::string& other) override {
        struct stat old {};
        if (::stat(other.c_str(), &old) != 0) return;
        // The owner first: changing it clears the set-user and set-group bits,
        // which the permissions then put back. Only the superuser may give a
        // file away; others keep at least the group where they may.
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
        }
        if (::fchmod(fd_, old.st_mode & 07777) != 0)
            throw systemError("set the permissions of", path(), errno);
    }

    FileView map(bool sequential) const override {
        const std::uint64_t length = size();
        if (length == 0) return FileView();
        // Loading the pages at once stops quietly at a shortened end.
        void* data = ::mmap(nullptr, length, PROT_READ,
                            MAP_SHARED | (sequential ? MAP_POPULATE : 0), fd_, 0);
        if (data == MAP_FAILED) throw systemError("read", path(), errno);
        MappedRange* guard = guardRange(data, length);
        if (guard == nullptr) {
            ::munmap(data, length);
            return copiedView(length);
        }
        ::madvise(data, length, sequential ? MADV_SEQUENTIAL : MADV_RANDOM);
        return FileView(static_cast<const char*>(data), length,
                        std::shared_ptr<const void>(data,
                                                    [length, guard](const void* mapped) {
                                                        guard->start.store(0);
                                                        ::munmap(const_cast<void*>(mapped), length);
                                                        guard->taken.store(false);
                                                    }),
                        &guard->shortened);
    }

    // Every guard taken (views are few; this is a last resort): the file
    // read into memory instead, a copy that does not follow later writes.
    FileView copiedView(std::uint64_t length) const {
        auto bytes = std::make_shared<std::vector<char>>(static_cast<std::size_t>(length));
        std::uint64_t done = 0;
        while (done < length) {
            const std::size_t got =
                readSomeAt(done, bytes->data() + done, static_cast<std::size_t>(length - done));
            if (got == 0) throw FileError("read", path(), FileView::kShortenedReason);
            done += got;
        }
        return FileView(bytes->data(), length, bytes);
    }

    std::size_t copyFrom(const OpenFile& from, std::uint64_t fromOffset, std::size_t size,
                         std::uint64_t toOffset) override {
        const auto* source = dynamic_cast<const PosixFile*>(&from);
        if (source == nullptr) return 0;
        for (;;) {
            auto in = static_cast<loff_t>(fromOffset);
            auto out = static_cast<loff_t>(toOffset);
            const ssize_t done = ::copy_file_range(source->fd_, &in, fd_, &out, size, 0);
            if (done > 0) return static_cast<std::size_t>(done);
            if (done == 0)
                throw FileError("read", from.path(), "The file ended before the copy did");
            if (errno == EINTR) continue;
            // No copy inside the system here: the caller uses a buffer.
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
                return 0;
            throw systemError("write", path(), errno);
        }
    }

private:
    int fd_;
};

class PosixFiles final : public FileSystem {
public:
    std::unique_ptr<OpenFile> openFile(const std::string& path, File::Mode mode) override {
        int flags = O_CLOEXEC;
        switch (mode) {
            case File::Mode::Read:
                flags |= O_RDONLY;
                break;
            case File::Mode::ReadWrite:
                flags |= O_RDWR | O_CREAT;
                break;
            case File::Mode::ReadWriteExisting:
                flags |= O_RDWR;
                break;
            case File::Mode::Replace:
                flags |= O_RDWR | O_CREAT | O_TRUNC;
                break;
            case File::Mode::ReadOrCreate:
                flags |= O_RDONLY | O_CREAT;
                break;
            case File::Mode::CreateNew:
            case File::Mode::CreatePrivate:
                flags |= O_RDWR | O_CREAT | O_EXCL;
                break;
        }
        if (path.empty()) throw FileError("open", path, "No file name was given");
        const int fd = openFollowingOwnLinks(path, flags, mode);
        if (fd < 0) {
            if ((mode == File::Mode::CreateNew || mode == File::Mode::CreatePrivate) &&
                errno == EEXIST)
                throw FileError("create", path, File::kExistsReason);
            throw systemError("open", path, errno);
        }
        struct stat info {};
        int error = ::fstat(fd, &info) == 0 ? 0 : errno;
        if (error == 0 && S_ISREG(info.st_mode)) {
            const int status = ::fcntl(fd, F_GETFL);
            if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) error = errno;
        }
        if (error != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            if (error != 0) throw systemError("open", path, error);
            if (S_ISDIR(info.st_mode)) throw systemError("open", path, EISDIR);
            throw FileError("open", path, notOrdinaryReason(info.st_mode));
        }
        return std::make_unique<PosixFile>(fd, path);
    }

    // Opens `path` as ::open would, except that a file opened to be written
    // (or created) is reached through a symbolic link only when the link is
    // the user's or its folder owner's (linkOwner): the links are followed
    // here, and the file they lead to is opened without following another,
    // so one planted after the look is refused too. A new file (CreateNew,
    // CreatePrivate) is never made through a link at all. A failure is -1
    // with errno set; a refused link is a FileError.
    int openFollowingOwnLinks(const std::string& path, int flags, File::Mode mode) {
        // Without blocking: opening a pipe waits for its other end, which may
        // never come. Only an ordinary file is kept, so the flag has done its
        // work once the kind is known.
        flags |= O_NONBLOCK | O_NOCTTY;
        const mode_t access = mode == File::Mode::CreatePrivate ? 0600 : 0666;
        if (mode == File::Mode::Read || (flags & O_EXCL) != 0)
            return ::open(path.c_str(), flags, access);
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::string target = followLinks(path);
            const int fd = ::open(target.c_str(), flags | O_NOFOLLOW, access);
            if (fd >= 0 || errno != ELOOP) return fd;
            // A link put there since the look: look again.
        }
        errno = ELOOP;
        return -1;
    }

    bool fileExists(const std::string& path) override {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0;
    }

    bool sameFile(const std::string& a, const std::string& b) override {
        struct stat first {};
        struct stat second {};
        return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
               first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }

    std::optional<FileIdentity> identityOf(const std::string& path) override {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return std::nullopt;
        return identityFrom(info);
    }

    void removeFile(const std::string& path, bool missingOk) override {
        if (::unlink(path.c_str()) != 0) {
            if (missingOk && errno == ENOENT) return;
            throw systemError("remove", path, errno);
        }
    }

    void discardFile(const std::string& path) noexcept override { ::unlink(path.c_str()); }

    void checkWritable(const std::string& path) override {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            if (errno == ENOENT) return;
            throw systemError("write", path, errno);
        }
        if (S_ISDIR(info.st_mode)) throw systemError("write", path, EISDIR);
        // A pipe or a device would be swapped for a plain file, not written.
        if (!S_ISREG(info.st_mode)) throw FileError("write", path, "It is not an ordinary file");
        const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) throw systemError("write", path, errno);
        ::close(fd);
    }

    LinkOwner linkOwner(const std::string& path) override {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return LinkOwner::NotALink;
        if (link.st_uid == ::geteuid()) return LinkOwner::User;
        struct stat folder {};
        if (::stat(folderOf(path).c_str(), &folder) == 0 && folder.st_uid == link.st_uid)
            return LinkOwner::FolderOwner;
        return LinkOwner::Other;
    }

    std::string followLinks(const std::string& path) override {
        std::string current = path;
        for (int hops = 0; hops < 40; ++hops) {
            struct stat info {};
            if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
            if (linkOwner(current) == LinkOwner::Other)
                throw FileError("write", current, kForeignLinkReason);
            std::vector<char> target(
                static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
            const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
            if (length < 0) throw systemError("follow the link", current, errno);
            if (static_cast<std::size_t>(length) == target.size()) continue;  // grew meanwhile
            const std::string next(target.data(), static_cast<std::size_t>(length));
            current = isAbsolutePath(next) ? next : joinPath(folderOf(current), next);
        }
        throw systemError("follow the link", path, ELOOP);
    }

    void renameFile(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) throw systemError("rename", from, errno);
    }

    void syncFolder(const std::string& folder) override {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) throw systemError("open", folder, errno);
        const int result = ::fsync(fd);
        const int error = errno;
        ::close(fd);
        if (result != 0 && error != EINVAL) throw systemError("flush", folder, error);
    }

    std::string workingDirectory() override {
        std::vector<char> buffer(4096);
        while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
            if (errno != ERANGE) throw systemError("find the working folder", ".", errno);
            buffer.resize(buffer.size() * 2);
        }
        return std::string(buffer.data());
    }

    std::string absolutePath(const std::string& path) override {
        if (isAbsolutePath(path)) return path;
        return joinPath(workingDirectory(), path);
    }
};

}  // namespace

unsigned long currentProcessId() {
    return static_cast<unsigned long>(::getpid());
}

FileSystem& systemFiles() {
    static PosixFiles files;
    return files;
}

void printToStartingConsole() {}

}  // namespace raffolo
