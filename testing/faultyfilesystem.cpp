/*
 * Wraps another FileSystem so that a test can make one chosen operation fail, or that one and
 * every later one. Each counted call goes through next(): opening, removing, renaming, syncing a
 * folder and checkWritable on the file system, and read, map, write, copy, flush, close, lock and
 * permission copy on a FaultyFile handle. next() advances one shared counter and returns the
 * planned error number once the counter reaches the planned operation. A FaultyFile holds a
 * reference to its FaultyFileSystem, so the file system has to outlive every handle it opens. A
 * failed write or close still reaches the inner file, partly or fully, before the error is thrown.
 */
#include "testing/faultyfilesystem.h"

#include "files/fileerror.h"
#include "files/fileview.h"

namespace raffolo::testing {

namespace {

// An open file of the wrapped file system, counted as FaultyFileSystem says.
class FaultyFile final : public OpenFile {
public:
    // Members are initialised in declaration order, and the base first, so the base takes inner's
    // path before inner is moved into inner_.
    FaultyFile(FaultyFileSystem& files, std::unique_ptr<OpenFile> inner)
        : OpenFile(inner->path()), files_(files), inner_(std::move(inner)) {}

    std::uint64_t size() const override { return inner_->size(); }

    std::size_t readSomeAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
        // The read is counted before the inner read, so a failed read delivers no bytes.
        files_.check("read", path());
        return inner_->readSomeAt(offset, buffer, size);
    }

    void writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
        // On the chosen write, half the data, rounded down, goes to the file first: a 7-byte write
        // stores 3 bytes and then throws, and a 1-byte write stores nothing. An error from that
        // partial write is dropped, so the caller sees the injected one.
        if (const int error = files_.next()) {
            // Like a full disk: part of the data may reach the file first.
            if (size >= 2) {
                try {
                    inner_->writeAt(offset, data, size / 2);
                } catch (...) {
                }
            }
            throw systemError("write", path(), error);
        }
        inner_->writeAt(offset, data, size);
    }

    // Not counted, like cutBack and unlock, so repair steps after an injected failure are not
    // failed themselves.
    void restoreAt(std::uint64_t offset, const char* data, std::size_t size) override {
        inner_->restoreAt(offset, data, size);
    }

    void cutBack(std::uint64_t size) override { inner_->cutBack(size); }

    void sync() override {
        files_.check("flush", path());
        inner_->sync();
    }

    void close() override {
        // Even a failed close closes the inner file, so the handle does not stay open; the inner
        // close's own error is dropped.
        if (const int error = files_.next()) {
            try {
                inner_->close();
            } catch (...) {
            }
            throw systemError("close", path(), error);
        }
        inner_->close();
    }

    bool tryLock(File::LockKind kind) override {
        files_.check("lock", path());
        return inner_->tryLock(kind);
    }

    void unlock() noexcept override { inner_->unlock(); }

    bool isAt(const std::string& other) const override { return inner_->isAt(other); }

    FileIdentity identity() const override { return inner_->identity(); }

    void takeAccessOf(const std::string& other) override {
        // When the other file is missing, nothing is done and no operation is counted, so the
        // count depends on that file existing; the existence check goes to the inner file system
        // and is not counted.
        if (!files_.inner().fileExists(other)) return;
        files_.check("set the permissions of", path());
        inner_->takeAccessOf(other);
    }

    FileView map(bool sequential) const override {
        files_.check("read", path());
        return inner_->map(sequential);
    }

    std::size_t copyFrom(const OpenFile& from, std::uint64_t fromOffset, std::size_t size,
                         std::uint64_t toOffset) override {
        files_.check("write", path());
        // When the source is also a FaultyFile, its inner handle is passed, so the inner copy sees
        // a handle of its own kind.
        const auto* faulty = dynamic_cast<const FaultyFile*>(&from);
        return inner_->copyFrom(faulty ? *faulty->inner_ : from, fromOffset, size, toOffset);
    }

private:
    FaultyFileSystem& files_;
    std::unique_ptr<OpenFile> inner_;
};

}  // namespace

void FaultyFileSystem::failOperation(int nth, int errorNumber, bool persistent) {
    // Counts from where the counter stands now: with 5 operations done and nth 1, the sixth fails.
    // failAt_ 0 means no failure is planned.
    failAt_ = counter_ + nth;
    failError_ = errorNumber;
    failPersistent_ = persistent;
}

void FaultyFileSystem::clear() {
    counter_ = 0;
    failAt_ = 0;
    failError_ = 0;
    failPersistent_ = false;
}

// The counter advances even when nothing is planned, so operationCount() gives every operation.
// Example: with failAt_ 3 and persistent set, operations 1 and 2 pass and 3, 4 and so on fail.
int FaultyFileSystem::next() {
    ++counter_;
    if (failAt_ == 0) return 0;
    if (counter_ == failAt_ || (failPersistent_ && counter_ > failAt_)) return failError_;
    return 0;
}

void FaultyFileSystem::check(const char* operation, const std::string& path) {
    if (const int error = next()) throw systemError(operation, path, error);
}

std::unique_ptr<OpenFile> FaultyFileSystem::openFile(const std::string& path, File::Mode mode) {
    // Opening counts before the inner open. The handle is wrapped so that its own operations are
    // counted too.
    check("open", path);
    return std::make_unique<FaultyFile>(*this, FileSystemWrapper::openFile(path, mode));
}

void FaultyFileSystem::removeFile(const std::string& path, bool missingOk) {
    check("remove", path);
    FileSystemWrapper::removeFile(path, missingOk);
}

void FaultyFileSystem::checkWritable(const std::string& path) {
    check("open", path);
    FileSystemWrapper::checkWritable(path);
}

void FaultyFileSystem::renameFile(const std::string& from, const std::string& to) {
    // A failed rename is reported on the source path.
    check("rename", from);
    FileSystemWrapper::renameFile(from, to);
}

void FaultyFileSystem::syncFolder(const std::string& folder) {
    check("flush", folder);
    FileSystemWrapper::syncFolder(folder);
}

}  // namespace raffolo::testing
