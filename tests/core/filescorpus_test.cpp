// Replays every seed input of the people/history file fuzzer through the
// fuzzer's own check, so the corpus guards the ordinary test run too.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/filescheck.h"
#include "store/memoryfiles.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

TEST(FilesCorpusTest, EveryCorpusInputPassesTheFuzzCheck) {
    const std::filesystem::path corpus = std::filesystem::path(RAFFOLO_FUZZ_CORPUS) / "fuzz_files";
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // On the system's files, as the program runs, and in memory, as the
        // fuzzer does.
        testing::TempFolder folder;
        MemoryFiles memory;
        const std::pair<FileSystem*, std::filesystem::path> backends[] = {
            {&systemFiles(), folder.path()}, {&memory, "/corpus"}};
        for (const auto& [files, where] : backends) {
            try {
                fuzzcheck::checkFilesInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size(), *files, where);
            } catch (const fuzzcheck::CheckFailure& failure) {
                ADD_FAILURE() << entry.path().filename() << " in " << where << ": "
                              << failure.what();
            }
        }
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace raffolo
