#pragma once
// The file system the commands are given (AppState::files, or their
// request's `files`): every open and every operation on a path of the
// program goes through one. systemFiles() is the platform's; the tests keep
// files in memory (testing/memoryfiles.h) and wrap either to make chosen
// operations fail (FileSystemWrapper below). Failures throw FileError naming the file and the reason.

#include <memory>
#include <optional>
#include <string>

#include "files/file.h"

namespace raffolo {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens `path` in `mode` (File::Mode says what each allows).
    File open(const std::string& path, File::Mode mode) { return File(openFile(path, mode), path); }
    // What open() is made of: the backend's own open file.
    virtual std::unique_ptr<OpenFile> openFile(const std::string& path, File::Mode mode) = 0;

    virtual bool fileExists(const std::string& path) = 0;
    // True when both paths exist and name the same file (links included).
    virtual bool sameFile(const std::string& a, const std::string& b) = 0;
    // The identity (file.h) of the file `path` names, links followed; no
    // value when there is none there (or it cannot be looked at).
    virtual std::optional<FileIdentity> identityOf(const std::string& path) = 0;
    // Removes `path`; a missing file is no error when `missingOk`.
    virtual void removeFile(const std::string& path, bool missingOk = false) = 0;
    // Removes a temporary file after a failure, as far as it can; never
    // throws. A clean-up step like File::cutBack: the test seam leaves it alone.
    virtual void discardFile(const std::string& path) noexcept = 0;
    // Throws the FileError that opening the existing file `path` for writing
    // would give (no permission, a read-only medium, not a plain file); opens
    // it without changing it. A missing file passes.
    virtual void checkWritable(const std::string& path) = 0;
    // Whose the symbolic link at `path` is: the user running the program's,
    // the owner's of the folder holding it, or someone else's (NotALink
    // when `path` is no link or missing). Only the first two are followed
    // where the program replaces a file: a link planted in a shared folder
    // by another user would otherwise make it write that user's choice.
    enum class LinkOwner { NotALink, User, FolderOwner, Other };
    virtual LinkOwner linkOwner(const std::string& path) = 0;
    // The reason given for a link that is not followed.
    static constexpr const char* kForeignLinkReason =
        "It is a symbolic link that belongs to another user, not to you or to the owner of "
        "its folder, so it is not followed";
    // The file `path` names once every symbolic link on the way is followed
    // (`path` itself when it is no link); the file need not exist. A link
    // on the way whose linkOwner() is Other is a FileError naming it.
    virtual std::string followLinks(const std::string& path) = 0;
    // Renames `from` over `to` in one step (both in the same folder).
    virtual void renameFile(const std::string& from, const std::string& to) = 0;
    // Flushes a folder's entries (after a rename into it) to the disk.
    virtual void syncFolder(const std::string& folder) = 0;
    // Flushes the entry of `path` in its folder (after a rename) to the disk;
    // a failure names `path`, the file whose replacement is not yet durable.
    void syncFolderOf(const std::string& path);
    // Opens `path` to hold a lock on it: in `writeMode` for an exclusive
    // lock, or, where it may not be written, read only for a shared one (which
    // still keeps a writing copy away). No value when it opens neither way.
    struct Lockable {
        File file;
        File::LockKind kind;
    };
    std::optional<Lockable> openLockable(const std::string& path, File::Mode writeMode);
    // The current working directory.
    virtual std::string workingDirectory() = 0;
    // `path` as a full path: a relative one is taken from the working directory.
    virtual std::string absolutePath(const std::string& path) = 0;
};

// A file system that hands every operation to another one; a test file
// system derives from it and overrides only what it changes.
class FileSystemWrapper : public FileSystem {
public:
    explicit FileSystemWrapper(FileSystem& inner) : inner_(inner) {}

    FileSystem& inner() { return inner_; }

    std::unique_ptr<OpenFile> openFile(const std::string& path, File::Mode mode) override {
        return inner_.openFile(path, mode);
    }
    bool fileExists(const std::string& path) override { return inner_.fileExists(path); }
    bool sameFile(const std::string& a, const std::string& b) override {
        return inner_.sameFile(a, b);
    }
    std::optional<FileIdentity> identityOf(const std::string& path) override {
        return inner_.identityOf(path);
    }
    void removeFile(const std::string& path, bool missingOk = false) override {
        inner_.removeFile(path, missingOk);
    }
    void discardFile(const std::string& path) noexcept override { inner_.discardFile(path); }
    void checkWritable(const std::string& path) override { inner_.checkWritable(path); }
    LinkOwner linkOwner(const std::string& path) override { return inner_.linkOwner(path); }
    std::string followLinks(const std::string& path) override { return inner_.followLinks(path); }
    void renameFile(const std::string& from, const std::string& to) override {
        inner_.renameFile(from, to);
    }
    void syncFolder(const std::string& folder) override { inner_.syncFolder(folder); }
    std::string workingDirectory() override { return inner_.workingDirectory(); }
    std::string absolutePath(const std::string& path) override { return inner_.absolutePath(path); }

private:
    FileSystem& inner_;
};

// The platform's file system (file_posix.cpp, file_windows.cpp).
FileSystem& systemFiles();

// Sends standard output and error to the console the program was started
// from, when they go nowhere: a Windows program with windows has none of its
// own. Elsewhere, and when they are sent to a file or a pipe, nothing changes.
void printToStartingConsole();

}  // namespace raffolo
