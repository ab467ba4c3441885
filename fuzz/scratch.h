#pragma once
// Where a fuzz target keeps its files: in memory (MemoryFiles), or, with
// RAFFOLO_FUZZ_ON_DISK=1 in the environment, on the system's file layer in
// a fresh folder (on a memory file system where there is one, removed at the
// end), to replay an input there.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/filesystem.h"
#include "testing/memoryfiles.h"

namespace raffolo::fuzzcheck {

struct Scratch {
    FileSystem& files;
    std::filesystem::path folder;
};

inline Scratch& scratch() {
    static Scratch where = []() -> Scratch {
        const char* onDisk = std::getenv("RAFFOLO_FUZZ_ON_DISK");
        if (!onDisk || std::string(onDisk) != "1") {
            // A short folder name keeps every path the checks use within a
            // string's own storage: no allocation for a path, thousands of
            // times a second.
            static MemoryFiles memory;
            return {memory, "/f"};
        }
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "raffolo-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        static const std::filesystem::path made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return {systemFiles(), made};
    }();
    return where;
}

}  // namespace raffolo::fuzzcheck
