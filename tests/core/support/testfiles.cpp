/*
 * Gives a test one folder either on disk, through a TempFolder, or in MemoryFiles at a fixed
 * absolute path, and sends reads and writes through the chosen FileSystem so one test body runs on
 * both. Whichever of disk_ or memory_ is set decides how makeFolder and snapshot reach the folder,
 * since those two go around the FileSystem interface.
 */
#include "testfiles.h"

#include <filesystem>

namespace raffolo::testing {

namespace {
// Where the memory backend's folder lies: any absolute path will do.
const std::string kMemoryFolder = joinPath(joinPath("/", "memory"), "folder");
}  // namespace

TestFiles::TestFiles(Backend backend) {
    if (backend == Backend::System) {
        disk_.emplace();
        folder_ = disk_->path().string();
        files_ = &systemFiles();
    } else {
        // MemoryFiles is created over the same path that folder_ holds, so file() builds paths it
        // recognises.
        memory_ = std::make_unique<MemoryFiles>(kMemoryFolder);
        folder_ = kMemoryFolder;
        files_ = memory_.get();
    }
}

std::string TestFiles::file(const std::string& name) const {
    return joinPath(folder_, name);
}

void TestFiles::write(const std::string& name, const std::string& bytes) {
    File out = files_->open(file(name), File::Mode::Replace);
    out.writeAt(0, bytes.data(), bytes.size());
    out.close();
}

std::string TestFiles::read(const std::string& name) {
    const File in = files_->open(file(name), File::Mode::Read);
    // The buffer is sized from the open file before reading, so an empty file gives an empty
    // string.
    std::string bytes(in.size(), '\0');
    in.readAt(0, bytes.data(), bytes.size());
    return bytes;
}

bool TestFiles::exists(const std::string& name) {
    return files_->fileExists(file(name));
}

std::uint64_t TestFiles::size(const std::string& name) {
    return files_->open(file(name), File::Mode::Read).size();
}

void TestFiles::makeFolder(const std::string& name) {
    // The memory backend gets an empty file inside the new name, and snapshot then reports that
    // name as a folder.
    if (disk_)
        std::filesystem::create_directory(disk_->path() / name);
    else
        memory_->put(joinPath(file(name), "inside.dat"), "");
}

std::map<std::string, std::string> TestFiles::snapshot() const {
    std::map<std::string, std::string> entries;
    if (disk_) {
        for (const auto& entry : std::filesystem::directory_iterator(disk_->path())) {
            const std::string name = entry.path().filename().string();
            entries[name] = entry.is_regular_file() ? disk_->read(name) : "<folder>";
        }
        return entries;
    }
    const std::string inside = joinPath(folder_, "");
    // Paths more than one level deep collapse to their first name and show as a folder, so
    // folder/sub/inside.dat becomes the entry sub with "<folder>".
    for (const std::string& path : memory_->paths()) {
        if (path.rfind(inside, 0) != 0) continue;
        const std::string rest = path.substr(inside.size());
        const std::size_t nameEnd = rest.find_first_of(std::string("/\\").c_str());
        if (nameEnd == std::string::npos)
            entries[rest] = *memory_->contents(path);
        else
            entries[rest.substr(0, nameEnd)] = "<folder>";
    }
    return entries;
}

// These become the suffixes gtest gives each instantiated test, such as System and Memory.
std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::System ? "System" : "Memory";
}

}  // namespace raffolo::testing
