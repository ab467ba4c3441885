#pragma once
// The folder a fuzz target keeps its files in for the whole run: a fresh one
// on a memory file system where there is one, as the commands flush files.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace raffolo::fuzzcheck {

inline std::filesystem::path scratchFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "raffolo-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

}  // namespace raffolo::fuzzcheck
