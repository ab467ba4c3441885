#pragma once
// Replays every seed input of one fuzz target's corpus through the fuzzer's
// own check, on the system's files (as the program runs) and in memory (as
// the fuzzer does), so the corpus guards the ordinary test run too.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "files/filesystem.h"
#include "testing/memoryfiles.h"
#include "tempfolder.h"

namespace raffolo::testing {

// `check(data, size, files, folder)` throws the target's CheckFailure on a
// finding; `target` names the corpus folder under fuzz/corpus.
template <typename Failure, typename Check>
void replayCorpus(const std::string& target, const Check& check) {
    const std::filesystem::path corpus = std::filesystem::path(RAFFOLO_FUZZ_CORPUS) / target;
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        TempFolder folder;
        MemoryFiles memory;
        const std::pair<FileSystem*, std::filesystem::path> backends[] = {
            {&systemFiles(), folder.path()}, {&memory, "/corpus"}};
        for (const auto& [files, where] : backends) {
            try {
                check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), *files,
                      where);
            } catch (const Failure& failure) {
                ADD_FAILURE() << entry.path().filename() << " in " << where << ": "
                              << failure.what();
            }
        }
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace raffolo::testing
