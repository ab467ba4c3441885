// libFuzzer target: feeds bytes to the value reader and the import (the first
// byte picks the fields), checking that nothing crashes or hangs and that
// export followed by import gives back the same people.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "exchangecheck.h"

namespace {

std::filesystem::path scratch() {
    static const std::filesystem::path folder = [] {
        // A memory file system where there is one: the export flushes its file.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "raffolo-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        raffolo::fuzzcheck::checkExchangeInput(data, size, scratch());
    } catch (const raffolo::fuzzcheck::CheckFailure& failure) {
        std::fprintf(stderr, "check failed: %s\n", failure.what());
        std::abort();
    }
    return 0;
}
