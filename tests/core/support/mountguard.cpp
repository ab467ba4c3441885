/*
 * Builds MountGuard values in three ways: a tmpfs, a read-only bind, or an ext4 image mounted
 * through a loop device. Each uses the Linux mount call or the mkfs.ext4 and mount tools, and
 * records either the mounted target or why mounting failed. The destructor unmounts whatever
 * target was recorded, and the move constructor clears the source's target so only one guard
 * unmounts it. On other platforms every factory returns an unmounted guard with no failure text,
 * and setImmutable returns false.
 */
#include "mountguard.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace raffolo::testing {

namespace {
// Single quotes make the shell run by std::system take a path holding spaces as one word.
std::string quoted(const std::string& text) {
    return "'" + text + "'";
}
}  // namespace

#ifdef __linux__

std::string mountUnavailableReason() {
    // Only the effective user id is checked: an empty answer means mounting may be tried, not that
    // it will succeed.
    if (::geteuid() != 0) return "needs root to mount file systems";
    return {};
}

MountGuard MountGuard::tmpfs(const std::string& target, std::size_t bytes) {
    MountGuard guard;
    // For bytes 1048576 the options are "size=1048576,mode=0777", which makes the mount's root
    // writable by every user.
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    // target_ is set only on success, so the destructor unmounts only a path this guard mounted.
    if (::mount("tmpfs", target.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
        guard.target_ = target;
    else
        guard.failure_ = std::string("mounting a tmpfs failed: ") + std::strerror(errno);
    return guard;
}

MountGuard MountGuard::readOnlyBind(const std::string& source, const std::string& target) {
    MountGuard guard;
    if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        guard.failure_ = std::string("a bind mount failed: ") + std::strerror(errno);
        return guard;
    }
    // target_ is set before the remount, so a failed read-only remount still leaves a mounted
    // guard whose destructor undoes the bind; a caller must check failure() as well as mounted().
    guard.target_ = target;
    // Linux makes a bind mount read-only only through a second, remounting call.
    if (::mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        guard.failure_ = std::string("remounting read-only failed: ") + std::strerror(errno);
    return guard;
}

MountGuard MountGuard::ext4Image(const std::string& image, const std::string& target,
                                 std::size_t bytes) {
    MountGuard guard;
    std::error_code error;
    // Creates or empties the image file so that resize_file can then give it exactly `bytes` bytes
    // for mkfs.ext4.
    std::ofstream(image, std::ios::binary | std::ios::trunc).close();
    std::filesystem::resize_file(image, bytes, error);
    if (error) {
        guard.failure_ = "cannot make the image file: " + error.message();
        return guard;
    }
    // -F lets mkfs.ext4 format a plain file without asking; all output is discarded, so a missing
    // tool and a failed run give the same failure text.
    if (std::system(("mkfs.ext4 -q -F " + quoted(image) + " >/dev/null 2>&1").c_str()) != 0) {
        guard.failure_ = "mkfs.ext4 is missing or failed";
        return guard;
    }
    if (std::system(("mount -o loop " + quoted(image) + " " + quoted(target) + " >/dev/null 2>&1")
                        .c_str()) != 0) {
        guard.failure_ = "mounting the ext4 image through a loop device failed";
        return guard;
    }
    guard.target_ = target;
    return guard;
}

MountGuard::~MountGuard() {
    if (target_.empty()) return;
    // When a plain unmount fails, for instance because a file in the mount is still open,
    // MNT_DETACH detaches it lazily instead of leaving it mounted.
    if (::umount(target_.c_str()) != 0) ::umount2(target_.c_str(), MNT_DETACH);
}

bool setImmutable(const std::string& path, bool immutable) {
    // O_NONBLOCK keeps the open from blocking on a special file; the flag ioctls need only a
    // read-only descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    // The current flags are read first so that only the immutable bit changes; if either ioctl
    // fails, as on a file system without these flags, the result is false and the descriptor is
    // still closed.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

#else

// Without Linux nothing is mounted, so each guard below reports neither a mount nor a failure.
std::string mountUnavailableReason() {
    return "mounting file systems is tested on Linux only";
}
MountGuard MountGuard::tmpfs(const std::string&, std::size_t) {
    return {};
}
MountGuard MountGuard::readOnlyBind(const std::string&, const std::string&) {
    return {};
}
MountGuard MountGuard::ext4Image(const std::string&, const std::string&, std::size_t) {
    return {};
}
MountGuard::~MountGuard() = default;
bool setImmutable(const std::string&, bool) {
    return false;
}

#endif

// Clearing other's target makes the moved-from guard's destructor return at once; the failure text
// moves with the guard.
MountGuard::MountGuard(MountGuard&& other) noexcept
    : target_(std::move(other.target_)), failure_(std::move(other.failure_)) {
    other.target_.clear();
}

}  // namespace raffolo::testing
