#pragma once
// File systems mounted for a test (Linux, as root) and always unmounted
// again, even when the test fails.

#include <string>

namespace raffolo::testing {

// Empty when this process may mount file systems; else why not.
std::string mountUnavailableReason();

class MountGuard {
public:
    // A tmpfs of `bytes` bytes at `target`.
    static MountGuard tmpfs(const std::string& target, std::size_t bytes);
    // `source` seen read-only at `target`.
    static MountGuard readOnlyBind(const std::string& source, const std::string& target);
    // A fresh ext4 file system of `bytes` bytes in `image`, mounted through a
    // loop device at `target`.
    static MountGuard ext4Image(const std::string& image, const std::string& target,
                                std::size_t bytes);

    MountGuard(MountGuard&& other) noexcept;
    MountGuard& operator=(MountGuard&&) = delete;
    MountGuard(const MountGuard&) = delete;
    ~MountGuard();

    bool mounted() const { return !target_.empty(); }
    // Why mounting failed, when it did.
    const std::string& failure() const { return failure_; }

private:
    MountGuard() = default;
    std::string target_;
    std::string failure_;
};

// Sets or clears the immutable attribute (chattr +i / -i) of `path`;
// returns false when the file system does not support it.
bool setImmutable(const std::string& path, bool immutable);

// Clears the immutable attribute when it goes out of scope.
class ImmutableGuard {
public:
    explicit ImmutableGuard(std::string path) : path_(std::move(path)) {}
    ~ImmutableGuard() { setImmutable(path_, false); }
    ImmutableGuard(const ImmutableGuard&) = delete;
    ImmutableGuard& operator=(const ImmutableGuard&) = delete;

private:
    std::string path_;
};

}  // namespace raffolo::testing
