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

}  // namespace raffolo
