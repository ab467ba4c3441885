#include "files/wholefilereplace.h"

#include "files/fileerror.h"
#include "files/tempname.h"

namespace raffolo {

namespace {

// Locks a temporary file; true also where the file system has no locks, as
// the replacement is still safe from everything but a second copy there.
bool lockTemporary(File& file, File::LockKind kind = File::LockKind::Exclusive) {
    try {
        return file.tryLock(kind);
    } catch (const FileError&) {
        return true;
    }
}

}  // namespace

void removeLeftover(FileSystem& files, const std::string& tempPath) {
    const std::optional<FileIdentity> found = files.identityOf(tempPath);
    if (!found) return;
    // Only what is held locked is removed, and it stays held until it is
    // gone: another copy may make the name its own new file at any moment,
    // and that file must not be lost to this removal.
    // When it is gone meanwhile (and perhaps made again by another copy
    // since), or not writable, a shared lock through a read-only handle
    // still tells a leftover from another copy's new file.
    std::optional<FileSystem::Lockable> opened =
        files.openLockable(tempPath, File::Mode::ReadWriteExisting);
    if (!opened) {
        // Neither readable nor writable: removed by its name, unless it went
        // meanwhile. The name may then hold another copy's new file already,
        // which is not this copy's to remove.
        if (files.identityOf(tempPath) == found) files.removeFile(tempPath, true);
        return;
    }
    File& leftover = opened->file;
    if (!lockTemporary(leftover, opened->kind))
        throw FileError("create", tempPath, File::kInUseReason);
    // Renamed or removed since it was opened: what the name holds now is
    // another copy's.
    if (!leftover.isAt(tempPath)) return;
    files.removeFile(tempPath, true);
}

namespace {

// Creates `tempPath` afresh and locks it before anything is written to it.
File createLockedTemporary(FileSystem& files, const std::string& tempPath) {
    // A leftover is removed rather than opened and emptied: were it a link,
    // the new content would land in whatever file it shares.
    removeLeftover(files, tempPath);
    File temp;
    try {
        temp = files.open(tempPath, File::Mode::CreateNew);
    } catch (const FileError& error) {
        // Made again since the leftover went: another copy's replacement
        // has just begun under the same name.
        if (error.reason() == File::kExistsReason)
            throw FileError("create", tempPath, File::kInUseReason);
        throw;
    }
    if (!lockTemporary(temp) || !temp.isAt(tempPath)) {
        // Another copy took or replaced the new file in between; what is
        // at the name now is its business.
        throw FileError("create", tempPath, File::kInUseReason);
    }
    return temp;
}

// `tempPath`'s name beside `target`, never `target` itself.
std::string temporaryBeside(const std::string& target, const std::string& tempPath) {
    const std::string beside = joinPath(folderOf(target), fileNameOf(tempPath));
    return beside == target ? beside + ".new" : beside;
}

}  // namespace

WholeFileReplacement::WholeFileReplacement(FileSystem& files, const std::string& targetPath,
                                           const std::string& tempPath)
    : files_(files) {
    // A link stays a link: the file it names is the one replaced, and the
    // temporary file is made beside that file, on its file system. Only a
    // link of the user's own or of its folder's owner is followed.
    if (files.linkOwner(targetPath) == FileSystem::LinkOwner::Other)
        throw FileError("write", targetPath, FileSystem::kForeignLinkReason);
    target_ = files.followLinks(targetPath);
    temporary_ = target_ == targetPath ? tempPath : temporaryBeside(target_, tempPath);
    if (tempPath == processTempPath(targetPath)) shownTarget_ = files.absolutePath(targetPath);
    // Renaming over a file needs no permission on the file itself; the
    // replacement asks for what writing it in place would need.
    files.checkWritable(target_);
    try {
        temp_ = createLockedTemporary(files, temporary_);
    } catch (const FileError& error) {
        // A name made of this process's number means nothing to the user:
        // the file the user knows is named instead.
        if (tempPath != processTempPath(targetPath) || error.reason() == File::kInUseReason) throw;
        throw FileError("write", targetPath,
                        "No temporary file can be made in its folder to replace it safely (" +
                            error.reason() + ")");
    }
}

WholeFileReplacement::~WholeFileReplacement() {
    // Still open and locked while it goes.
    if (!committed_) files_.discardFile(temporary_);
}

FileError WholeFileReplacement::named(const FileError& error) const {
    if (shownTarget_.empty() || error.path() != temporary_) return error;
    return FileError("write", shownTarget_,
                     error.reason() + " (while its new content was written to a temporary file "
                                      "beside it; the file itself is as it was)");
}

std::optional<FileError> WholeFileReplacement::commit(const ReplacedHandler& onReplaced) {
    try {
        temp_.takeAccessOf(target_);
        temp_.sync();
        // The handle, and with it the lock, stays open through the rename:
        // the new file is guarded from its creation on.
        files_.renameFile(temporary_, target_);
    } catch (const FileError& error) {
        throw named(error);
    }
    committed_ = true;
    if (onReplaced) onReplaced(std::move(temp_));
    // The rename is done; making it durable can still fail, but the target
    // already holds the complete new content.
    try {
        files_.syncFolderOf(target_);
    } catch (const FileError& error) {
        return error;
    }
    return std::nullopt;
}

std::optional<FileError> replaceWholeFile(FileSystem& files, const std::string& targetPath,
                                          const std::string& tempPath,
                                          const std::function<void(File& temp)>& write,
                                          const ReplacedHandler& onReplaced) {
    // A failure before the rename discards the temporary file; the first
    // failure is the one reported.
    WholeFileReplacement replacement(files, targetPath, tempPath);
    try {
        write(replacement.temp());
    } catch (const FileError& error) {
        throw replacement.named(error);
    }
    return replacement.commit(onReplaced);
}

}  // namespace raffolo
