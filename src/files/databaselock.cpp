#include "files/databaselock.h"

#include "files/fileerror.h"

namespace raffolo {

namespace {

// Delete and Alphabetize rename a new file over the database, and hand their
// lock over to it (carryTo). A copy that opened the old file just before the
// rename may lock it just after the hand-over: it then holds a file that is
// no longer at the path, so it looks again.
constexpr int kAttempts = 3;

}  // namespace

DatabaseLock DatabaseLock::take(FileSystem& files, const std::string& path) {
    DatabaseLock lock;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // A file this copy cannot write it cannot change either; a shared
        // lock still keeps a writing copy away while this one reads it.
        std::optional<FileSystem::Lockable> opened = files.openLockable(path, File::Mode::ReadWrite);
        if (!opened) return lock;
        File& file = opened->file;
        try {
            if (!file.tryLock(opened->kind)) {
                lock.state_ = State::InUse;
                return lock;
            }
        } catch (const FileError&) {
            // No locks on this file system: the program still works on it.
            return lock;
        }
        if (file.isAt(path)) {
            lock.file_ = std::move(file);
            lock.state_ = State::Owned;
            return lock;
        }
    }
    // Replaced again and again under this copy's hands: another copy is busy
    // with it.
    lock.state_ = State::InUse;
    return lock;
}

bool DatabaseLock::holds(const std::string& path) const {
    return state_ == State::Owned && file_.isAt(path);
}

std::optional<FileIdentity> DatabaseLock::identity() const {
    if (state_ != State::Owned) return std::nullopt;
    try {
        return file_.identity();
    } catch (const FileError&) {
        return std::nullopt;
    }
}

void DatabaseLock::carryTo(File replacement) noexcept {
    if (state_ == State::Owned) file_ = std::move(replacement);
}

}  // namespace raffolo
