#include "store/wholefilereplace.h"

#include "store/fileerror.h"

namespace raffolo {

std::optional<FileError> replaceWholeFile(const std::string& targetPath,
                                          const std::string& tempPath,
                                          const std::function<void(File& temp)>& write) {
    try {
        // A leftover is removed rather than opened and emptied: were it a
        // link, the new content would land in whatever file it shares.
        removeFile(tempPath, true);
        File temp = File::open(tempPath, File::Mode::Replace);
        write(temp);
        temp.sync();
        temp.close();
        renameFile(tempPath, targetPath);
    } catch (...) {
        // The first failure is the one worth reporting.
        discardFile(tempPath);
        throw;
    }
    // The rename is done; making it durable can still fail, but the target
    // already holds the complete new content.
    try {
        syncFolderOf(targetPath);
    } catch (const FileError& error) {
        return error;
    }
    return std::nullopt;
}

BlockWriter::BlockWriter(File& file, std::size_t blockSize) : file_(file), blockSize_(blockSize) {
    pending_.reserve(blockSize_);
}

void BlockWriter::append(const char* data, std::size_t size) {
    while (size > 0) {
        const std::size_t room = blockSize_ - pending_.size();
        const std::size_t take = size < room ? size : room;
        pending_.append(data, take);
        data += take;
        size -= take;
        if (pending_.size() == blockSize_) flush();
    }
}

void BlockWriter::flush() {
    if (pending_.empty()) return;
    file_.writeAt(offset_, pending_.data(), pending_.size());
    offset_ += pending_.size();
    pending_.clear();
}

}  // namespace raffolo
