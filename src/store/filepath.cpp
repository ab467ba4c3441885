// The parts of the file layer that are the same on every system: whole
// reads built on partial ones, writes with the test seam's torn write,
// waiting for a lock, and the splitting and joining of paths.

#include <algorithm>
#include <thread>

#include "store/faultinjection.h"
#include "store/file.h"
#include "store/fileerror.h"

namespace raffolo {

namespace {

#ifdef _WIN32
constexpr const char* kSeparators = "\\/";
constexpr char kSeparator = '\\';
// "C:" or "C:\" at the start: a drive, whose root keeps its separator.
bool startsWithDrive(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}
#else
constexpr const char* kSeparators = "/";
constexpr char kSeparator = '/';
bool startsWithDrive(const std::string&) {
    return false;
}
#endif

}  // namespace

void File::writeAt(std::uint64_t offset, const char* data, std::size_t size) {
    if (const int error = faults::next()) {
        // An injected failure behaves like a full disk: part of the data may
        // reach the file before the error.
        writeTorn(offset, data, size);
        throw systemError("write", path_, error);
    }
    writeAll(offset, data, size);
}

void File::restoreAt(std::uint64_t offset, const char* data, std::size_t size) {
    writeAll(offset, data, size);
}

void File::readAt(std::uint64_t offset, char* buffer, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        const std::size_t got = readSomeAt(offset + done, buffer + done, size - done);
        if (got == 0) throw FileError("read", path_, "The file ended before the record did");
        done += got;
    }
}

bool File::lockWithin(LockKind kind, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // Short pauses: the holder may let go for moments only (a pick between
    // two draws), and a waiter that sleeps long would keep missing them.
    auto pause = std::chrono::milliseconds(1);
    while (!tryLock(kind)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(5));
    }
    return true;
}

void syncFolderOf(const std::string& path) {
    try {
        syncFolder(folderOf(path));
    } catch (const FileError& error) {
        throw FileError("flush", path, error.reason());
    }
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of(kSeparators);
    const bool drive = startsWithDrive(path);
    if (slash == std::string::npos) return drive ? path.substr(0, 2) : ".";
    if (slash == 0 || (drive && slash == 2)) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    const auto slash = path.find_last_of(kSeparators);
    if (slash != std::string::npos) return path.substr(slash + 1);
    return startsWithDrive(path) ? path.substr(2) : path;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (std::string(kSeparators).find(folder.back()) != std::string::npos) return folder + name;
    if (startsWithDrive(folder) && folder.size() == 2) return folder + name;
    return folder + kSeparator + name;
}

}  // namespace raffolo
