/*
 * Two helpers built on the virtual operations: syncFolderOf reports a folder flush failure under
 * the file's own path, and openLockable tries writing for an exclusive lock, then reading for a
 * shared one.
 */
#include "files/filesystem.h"

#include "files/fileerror.h"

namespace raffolo {

void FileSystem::syncFolderOf(const std::string& path) {
    try {
        syncFolder(folderOf(path));
    } catch (const FileError& error) {
        throw FileError("flush", path, error.reason());
    }
}

std::optional<FileSystem::Lockable> FileSystem::openLockable(const std::string& path,
                                                            File::Mode writeMode) {
    try {
        return Lockable{open(path, writeMode), File::LockKind::Exclusive};
    } catch (const FileError&) {
    }
    try {
        return Lockable{open(path, File::Mode::Read), File::LockKind::Shared};
    } catch (const FileError&) {
        return std::nullopt;
    }
}

}  // namespace raffolo
