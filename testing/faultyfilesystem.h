#pragma once
// A file system that makes chosen operations of another one fail, for the
// tests: every open, read, write, flush, close, rename, remove and lock counts
// as one operation, and a test can make the Nth fail (once, or that one and
// every later one) with a chosen error number. A failing write behaves like a
// full disk: the first half of its data may land first. The repair and
// clean-up steps (File::cutBack, File::restoreAt, File::unlock,
// discardFile) are left alone. Hand it to a command as its FileSystem.

#include "files/filesystem.h"

namespace raffolo::testing {

class FaultyFileSystem final : public FileSystemWrapper {
public:
    explicit FaultyFileSystem(FileSystem& inner = systemFiles()) : FileSystemWrapper(inner) {}

    // Fails operation number `nth` (1 = the next one) with `errorNumber`;
    // when `persistent`, every operation after it fails too.
    void failOperation(int nth, int errorNumber, bool persistent = false);
    // Back to normal running; the operation counter starts again from 0.
    void clear();
    // Operations counted since the last clear().
    int operationCount() const { return counter_; }

    // Counts one operation; throws the injected error, if any, as a
    // FileError for `operation` on `path`.
    void check(const char* operation, const std::string& path);
    // Counts one operation; returns the error number to fail it with, or 0.
    int next();

    std::unique_ptr<OpenFile> openFile(const std::string& path, File::Mode mode) override;
    void removeFile(const std::string& path, bool missingOk = false) override;
    void checkWritable(const std::string& path) override;
    void renameFile(const std::string& from, const std::string& to) override;
    void syncFolder(const std::string& folder) override;

private:
    int counter_ = 0;
    int failAt_ = 0;
    int failError_ = 0;
    bool failPersistent_ = false;
};

}  // namespace raffolo::testing
