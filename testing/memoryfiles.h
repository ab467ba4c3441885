#pragma once
// A file system held in memory, for tests and fuzzers that run a command
// thousands of times a second: files are byte vectors keyed by their path,
// folders are implied by the paths, a rename is one step, locks belong to
// the handle they were taken through (two handles conflict as two copies of
// the program would), and flushing does nothing. Paths are used as given:
// "a/b" and "./a/b" are two files. It must outlive every File it opens.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "files/filesystem.h"

namespace raffolo {

class MemoryFiles : public FileSystem {
public:
    // `workingFolder` is what relative paths are taken from.
    explicit MemoryFiles(std::string workingFolder = "/");
    ~MemoryFiles() override;

    // Puts `bytes` at `path` as a whole new file (open handles keep the old).
    void put(const std::string& path, const std::string& bytes);
    // The bytes at `path`; no value when there is no file there.
    std::optional<std::string> contents(const std::string& path) const;
    // Every file's path, in order.
    std::vector<std::string> paths() const;

    std::unique_ptr<OpenFile> openFile(const std::string& path, File::Mode mode) override;
    bool fileExists(const std::string& path) override;
    bool sameFile(const std::string& a, const std::string& b) override;
    std::optional<FileIdentity> identityOf(const std::string& path) override;
    void removeFile(const std::string& path, bool missingOk = false) override;
    void discardFile(const std::string& path) noexcept override;
    void checkWritable(const std::string& path) override;
    LinkOwner linkOwner(const std::string& path) override;
    std::string followLinks(const std::string& path) override;
    void renameFile(const std::string& from, const std::string& to) override;
    void syncFolder(const std::string& folder) override;
    std::string workingDirectory() override;
    std::string absolutePath(const std::string& path) override;

    // One file's bytes and the locks its handles hold (memoryfiles.cpp).
    struct Node;

private:
    friend class MemoryFile;
    bool isFolder(const std::string& path) const;
    std::string workingFolder_;
    // One lock for the map and every node: handles may be used and closed
    // on other threads.
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Node>> files_;
    std::uint64_t lastIndex_ = 0;  // the identity of the file made last
};

}  // namespace raffolo
