#pragma once
// Removes a check's files when the check ends, however it ends: an input
// leaves nothing behind for the next, as libFuzzer takes memory still held
// after an input for a possible leak and runs the input again to look.

#include <initializer_list>
#include <string>
#include <vector>

#include "files/filesystem.h"

namespace raffolo::fuzzcheck {

class RemovedAfter {
public:
    RemovedAfter(FileSystem& fs, std::initializer_list<std::string> paths)
        : fs_(fs), paths_(paths) {}
    RemovedAfter(const RemovedAfter&) = delete;
    RemovedAfter& operator=(const RemovedAfter&) = delete;
    ~RemovedAfter() {
        for (const std::string& path : paths_) fs_.discardFile(path);
    }

private:
    FileSystem& fs_;
    std::vector<std::string> paths_;
};

}  // namespace raffolo::fuzzcheck
