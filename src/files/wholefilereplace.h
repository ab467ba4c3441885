#pragma once
// Safe replacement of a whole file: the new content is written to a temporary
// file beside the target (same folder, same file system), flushed to disk and
// renamed over the target in one step, so the target always holds either its
// complete old or its complete new content. The temporary file is removed on
// any failure and the failure is thrown on. It is locked (file.h) from its
// creation, so two copies of the program never share one temporary name.
// The new file gets the old one's permissions (and owner, where allowed); a
// target that could not be opened for writing is refused, unchanged; and a
// symbolic link is kept, the file it names being the one replaced, when the
// link is the user's own or its folder owner's (another's is refused).

#include <functional>
#include <optional>
#include <string>

#include "files/fileerror.h"
#include "files/filesystem.h"
#include "files/fileview.h"

namespace raffolo {

// Receives a handle on the new file, still locked, as soon as it is renamed
// into place (before the folder flush, which can still fail).
using ReplacedHandler = std::function<void(File locked)>;

// Writes the new content of `targetPath` through `write` into `tempPath`
// (a leftover of that name is removed first, unless another copy holds it
// locked), then replaces the target with it. `tempPath` must lie in the
// target's folder (when the target is a link, its name is used beside the
// file the link names). The rename is the commit point: a failure before it
// is thrown with the target untouched; the one step after it, flushing the
// folder entry to the disk, returns its failure instead, since the target
// then already holds the complete new content.
[[nodiscard]] std::optional<FileError> replaceWholeFile(
    FileSystem& files, const std::string& targetPath, const std::string& tempPath,
    const std::function<void(File& temp)>& write, const ReplacedHandler& onReplaced = {});

// replaceWholeFile in steps, for a writer that streams its content: the
// constructor makes the locked temporary file (or throws), the caller writes
// to temp(), and commit() puts it in the target's place. One destroyed
// before its commit removes the temporary file and leaves the target as it
// was.
class WholeFileReplacement {
public:
    WholeFileReplacement(FileSystem& files, const std::string& targetPath,
                         const std::string& tempPath);
    ~WholeFileReplacement();
    WholeFileReplacement(const WholeFileReplacement&) = delete;
    WholeFileReplacement& operator=(const WholeFileReplacement&) = delete;

    File& temp() { return temp_; }
    // Flushes the new content and renames it over the target: the commit
    // point. What replaceWholeFile returns after it, it returns.
    [[nodiscard]] std::optional<FileError> commit(const ReplacedHandler& onReplaced = {});

    // `error` as the user is to read it: a failure of a temporary file
    // named after this process's number (which means nothing to the user)
    // names the file being replaced, with the reason; others are as they are.
    FileError named(const FileError& error) const;

private:
    FileSystem& files_;
    std::string target_;
    std::string temporary_;
    std::string shownTarget_;  // the target as the user named it, in full; empty when the temporary file's own name is shown
    File temp_;
    bool committed_ = false;
};

// Removes a leftover temporary file `tempPath`, if any. One that another copy
// holds locked is that copy's replacement in progress: it is left alone and
// a FileError says so.
void removeLeftover(FileSystem& files, const std::string& tempPath);

// The file a replacement took the place of, still open (and mapped): the
// system frees its space when the last handle goes, which for a large file
// can take a noticeable time. A command hands it back so that the caller can
// let it go later, off the path the user waits on.
struct ReplacedFile {
    File file;
    std::optional<FileView> view;
};

}  // namespace raffolo
